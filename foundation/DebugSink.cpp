/*
 * Hands each line to one replaceable sink; passing SetDebugSink's result back later restores the
 * earlier sink.
 */
#include "DebugSink.h"

#include <windows.h>

namespace {
TDebugSink CurrentSink = nullptr;
}

void DebugOutput(const String& Line) {
    if (CurrentSink)
        CurrentSink(Line);
    else
        OutputDebugStringW(Line.c_str());
}

TDebugSink SetDebugSink(TDebugSink Sink) {
    TDebugSink previous = CurrentSink;
    CurrentSink = Sink;
    return previous;
}
