// portable: binding of the primitive library. Its entries are the variables
// of IppEntries.h, called directly; this unit loads the library and fills them.
#pragma once

#include "BaseTypes.h"
#include "IppEntries.h"

struct HINSTANCE__; // the module handle type, without the Windows headers

// The file the binding loads through the shared-folder loader.
extern String IPPLibraryName;

// Loads the library and binds every entry; True when all were bound, or when
// the library was already loaded.
bool LoadIPP();
// Binds one entry by name, falling back to its "legacy90" name; a missing
// entry writes one debugger line and, when asked, unloads the library.
bool BindIPPFunction(void*& Entry, const String& Name, bool UnloadOnFailure);
void UnloadIPP();
HINSTANCE__* GetIPPLibraryHandle();
// True when the library is loaded and every entry that the system calls is
// bound. Those calls have no nil test: without this, nothing may run them.
bool IPPReady();

// Unit initialisation and finalisation, run when the plug-in loads and unloads.
void InitDSP_IPP();
void DoneDSP_IPP();
