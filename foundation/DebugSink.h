// Lines for the debugger's output. Tests read them by installing a sink.
#pragma once

#include "BaseTypes.h"

using TDebugSink = void (*)(const String& Line);

// Writes Line to the debugger output, or hands it to the installed sink.
void DebugOutput(const String& Line);
// Installs Sink (nil restores the debugger output); returns the previous one.
TDebugSink SetDebugSink(TDebugSink Sink);
