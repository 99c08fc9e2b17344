// Lines for the debugger, through a replaceable sink.
#include "DebugOutput.h"

#include <windows.h>

#include <atomic>

namespace {
std::atomic<TDebugOutputSink> Sink{nullptr};
}

void DebugOutput(const String& Line) {
    if (TDebugOutputSink s = Sink.load()) {
        s(Line);
        return;
    }
    OutputDebugStringW(Line.c_str());
}

TDebugOutputSink SetDebugOutputSink(TDebugOutputSink NewSink) {
    return Sink.exchange(NewSink);
}
