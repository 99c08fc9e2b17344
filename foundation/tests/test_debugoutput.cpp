/*
 * Checks that a debug-output sink gets a line while it is set, and that setting another one
 * returns the previous pointer, so a caller can put it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "DebugOutput.h"

namespace {
std::vector<String> Lines;
void Record(const String& line) {
    Lines.push_back(line);
}
} // namespace

TEST(DebugOutput, SinkReceivesLinesUntilRemoved) {
    Lines.clear();
    TDebugOutputSink old = SetDebugOutputSink(Record);
    DebugOutput(L"IPP function not found: ippsZero_8u");
    EXPECT_EQ(SetDebugOutputSink(old), &Record);
    DebugOutput(L"to the debugger"); // no longer recorded
    ASSERT_EQ(Lines.size(), 1u);
    EXPECT_EQ(Lines[0], L"IPP function not found: ippsZero_8u");
}
