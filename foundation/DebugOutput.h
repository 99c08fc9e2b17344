// Lines for the debugger: the library reports what it cannot bind this way.
#pragma once

#include "BaseTypes.h"

// Receives each line; by default the line goes to the system debugger output.
using TDebugOutputSink = void (*)(const String& Line);

void DebugOutput(const String& Line);
// Installs a sink and returns the previous one; nullptr brings back the
// system debugger output.
TDebugOutputSink SetDebugOutputSink(TDebugOutputSink Sink);
