// The unit initialisations of the plug-in, run in link order when the
// library is loaded and finalised in reverse order when it is unloaded.
#pragma once

void RunUnitInitialisations();
void RunUnitFinalisations();
// How many units have run their initialisation and not yet their
// finalisation.
int InitialisedUnitCount();
