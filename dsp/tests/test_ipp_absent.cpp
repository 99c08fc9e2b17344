#include <gtest/gtest.h>

#include <vector>

#include "DSP_IPP.h"
#include "DebugOutput.h"

namespace {
std::vector<String> Lines;
void Collect(const String& line) { Lines.push_back(line); }
} // namespace

// A process whose first load finds no library: every entry stays nil, no
// line is written, and a later attempt can still succeed.
TEST(IppAbsent, EntriesStayNilAndALaterLoadSucceeds) {
    SetDebugOutputSink(Collect);
    IPPLibraryName = L"quorin_absent.dll";
    EXPECT_FALSE(LoadIPP());
    EXPECT_EQ(GetIPPLibraryHandle(), nullptr);
    for (const TIppEntry& e : IppEntryTable) EXPECT_EQ(*e.Entry, nullptr) << e.Name;
    EXPECT_TRUE(Lines.empty());

    IPPLibraryName = L"quorin.dll";
    EXPECT_TRUE(LoadIPP());
    EXPECT_TRUE(Lines.empty());
    SetDebugOutputSink(nullptr);
    UnloadIPP();
}
