// Samples whose data lies in a file mapping, read through views.
#include "Forms.h"
#include "IppForTests.h"
#include "QuickBusyCursor.h"
#include "QuickControlHooks.h"
#include "TestSupport.h"
#include "WAV.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

namespace {
// Counts how often an owner object is destroyed. The count is static because it is read after the
// object itself is gone.
struct TOwnerProbe : TObject {
    static int Freed;
    void BeforeDestruction() override { ++Freed; }
};
int TOwnerProbe::Freed = 0;

constexpr Int32 Frames = 100000;
// The data starts 44 bytes into the file, which is no multiple of the mapping granularity, so a
// view has to begin earlier than the data it serves.
constexpr Int64 Header = 44;

struct WAVMapping : ::testing::Test {
    HANDLE File = INVALID_HANDLE_VALUE;
    std::unique_ptr<TWAVSample, TObjectDeleter> S;
    static void SetUpTestSuite() {
        ASSERT_TRUE(BindIppForTests());
        InitWAVMapping();
    }
    void SetUp() override {
        const std::wstring path = lctest::TempDir(L"wavmapping") + L"\\frames.bin";
        File = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        ASSERT_NE(File, INVALID_HANDLE_VALUE);
        // Channel 0 rises from 0 towards 1 and channel 1 is its negative, so a value read back
        // tells both its frame and its channel: frame 70000 holds 0.7 and -0.7.
        std::vector<Single> data(size_t(Frames) * 2);
        for (Int32 i = 0; i < Frames; ++i) {
            data[size_t(i) * 2] = Single(i) / Frames;
            data[size_t(i) * 2 + 1] = -Single(i) / Frames;
        }
        std::vector<Byte> header(Header, 0xAB);
        DWORD done = 0;
        WriteFile(File, header.data(), DWORD(header.size()), &done, nullptr);
        WriteFile(File, data.data(), DWORD(data.size() * 4), &done, nullptr);
        // The two zero sizes take the file's current length, so header and data must already be
        // written here.
        HANDLE mapping = CreateFileMappingW(File, nullptr, PAGE_READONLY, 0, 0, nullptr);
        ASSERT_NE(mapping, nullptr);
        S.reset(New<TWAVSample>());
        S->SetFormat(2, 1);
        S->Mapping = reinterpret_cast<NativeUInt>(mapping);
        S->DataOffset = Header;
        S->Length = Frames;
        S->MapOwner = New<TOwnerProbe>();
    }
    void TearDown() override {
        // The sample, which holds the mapping, goes before the file handle under it is closed.
        S.reset();
        if (File != INVALID_HANDLE_VALUE) CloseHandle(File);
    }
};
} // namespace

TEST_F(WAVMapping, ViewsAlignReuseAndRead) {
    TWAVView v;
    // Frame 70000 lies at byte 44 + 70000 * 8 = 560044. With a granularity of 65536 the nearest
    // aligned start below it is 524288, from where the frame is 35756 bytes on; the returned
    // pointer is expected at the frame itself.
    const Single* p = static_cast<const Single*>(v.Map(S.get(), 70000, 70010));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(v.Offset % WAVMapApi.Granularity, 0);
    EXPECT_GE(v.Size, 2 * WAVMapApi.Granularity);
    EXPECT_FLOAT_EQ(p[0], 70000.0f / Frames);
    EXPECT_FLOAT_EQ(p[1], -70000.0f / Frames);
    void* base = v.Base;
    EXPECT_NE(v.Map(S.get(), 70000, 70010), nullptr);
    EXPECT_EQ(v.Base, base); // the same window is reused
    v.Release();
    EXPECT_EQ(v.Base, nullptr);

    EXPECT_FLOAT_EQ(S->Peak(0, Frames - 1), Single(Frames - 1) / Frames);
    Single mono[4] = {};
    void* dest = mono;
    S->ReadFrames(v, dest, Frames - 2, Frames + 5, 1, 1); // cut at the end
    EXPECT_FLOAT_EQ(mono[0], 0);
    v.Release();
    TWAVMipMap* m = S->GetMipMap(4096, 0);
    ASSERT_NE(m, nullptr);
    // Rounds up: 24 full blocks cover 98304 frames and a 25th holds the remaining 1696.
    EXPECT_EQ(m->Count, (Frames + 4095) / 4096);
    EXPECT_EQ(m->Maxs[m->Count - 1], 16384); // the last frame, 0.99999, rounds to full scale
}

TEST_F(WAVMapping, MakeResidentCopiesAndClosesTheMapping) {
    // The count lives on from test to test, so it is cleared before the one destruction this test
    // looks for.
    TOwnerProbe::Freed = 0;
    ASSERT_TRUE(S->MakeResident());
    EXPECT_EQ(S->Mapping, 0u);
    EXPECT_EQ(TOwnerProbe::Freed, 1);
    ASSERT_NE(S->Data, nullptr);
    EXPECT_FLOAT_EQ(S->GetSample(12345, 1), -12345.0f / Frames);
    EXPECT_FLOAT_EQ(S->GetSample(Frames - 1, 0), Single(Frames - 1) / Frames);
}

namespace {
// The screen's cursor whenever the summary build maps a view of the file.
void* (*PlainMapView)(NativeUInt, Int64, Int32) = nullptr;
std::vector<TCursor> CursorsWhileMapping;
// Takes the place of the map hook, notes the cursor at that moment and passes the call on.
// PlainMapView must hold the former hook before this one is installed.
void* MapViewSeeingTheCursor(NativeUInt Mapping, Int64 Offset, Int32 Size) {
    CursorsWhileMapping.push_back(Screen->Cursor());
    return PlainMapView(Mapping, Offset, Size);
}
} // namespace

TEST_F(WAVMapping, SummaryBuildShowsTheBusyCursor) {
    const Int32 fancy = FancyAnimations;
    FancyAnimations = 2;
    InstallWAVBusyCursor();
    PlainMapView = WAVMapApi.MapView;
    WAVMapApi.MapView = &MapViewSeeingTheCursor;
    CursorsWhileMapping.clear();
    // A shape that is neither busy nor default, so the later check shows that the previous cursor
    // came back.
    Screen->SetCursor(crIBeam);
    TWAVMipMap* m = S->GetMipMap(1024, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Count, (Frames + 1023) / 1024);
    ASSERT_FALSE(CursorsWhileMapping.empty());
    for (TCursor c : CursorsWhileMapping) EXPECT_EQ(c, 213); // the cursor set's busy shape
    EXPECT_EQ(Screen->Cursor(), crIBeam);
    EXPECT_EQ(BusyCursorLevel(), 0);
    // A summary already built maps nothing and shows nothing.
    CursorsWhileMapping.clear();
    S->GetMipMap(1024, 0);
    EXPECT_TRUE(CursorsWhileMapping.empty());

    WAVMapApi.MapView = PlainMapView;
    RemoveWAVBusyCursor();
    EXPECT_EQ(WAVBeginBusy, nullptr);
    EXPECT_EQ(WAVEndBusy, nullptr);
    Screen->SetCursor(crDefault);
    FancyAnimations = fancy;
}
