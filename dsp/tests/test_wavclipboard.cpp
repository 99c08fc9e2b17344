// Audio on the clipboard under Wine: CF_WAVE, and the file route with the
// registered format "Audio clipboard file" and a wide temporary path.
#include "Classes.h"
#include "TestSupport.h"
#include "WAV.h"
#include "WAVClipboard.h"
#include "WAVFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

namespace {

// Holds 500 stereo 16-bit frames, so 1000 values. They rise by 31 from -9000 to 21969, which fits
// Int16, and no two are equal, so a shifted range or swapped channels changes the bytes.
TOwned<TWAVSample> Sample() {
    TOwned<TWAVSample> s(New<TWAVSample>());
    s->SetFormat(2, 0);
    EXPECT_TRUE(s->Allocate(500, false));
    for (Int32 i = 0; i < 1000; ++i) static_cast<Int16*>(s->Data)[i] = static_cast<Int16>(i * 31 - 9000);
    return s;
}

// The reference image comes from the same writer with flags 0, so these tests check how the bytes
// travel and not the WAVE layout itself. The vector is a copy because the stream goes away on
// return.
std::vector<Byte> Expected(TWAVSample* s, Int32 first, Int32 last) {
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    SaveWAVToStream(s, m.get(), first, last, 0, false);
    const Byte* p = static_cast<const Byte*>(m->Memory());
    return std::vector<Byte>(p, p + m->Size());
}

// Gives an empty vector when the clipboard cannot be opened or lacks the format, which the
// callers' size checks then report. The handle still belongs to the clipboard, so it is locked and
// copied but not freed.
std::vector<Byte> ClipboardBytes(UINT format) {
    std::vector<Byte> out;
    if (!OpenClipboard(nullptr)) return out;
    if (HANDLE h = GetClipboardData(format)) {
        const SIZE_T n = GlobalSize(h);
        if (const void* p = GlobalLock(h)) {
            out.assign(static_cast<const Byte*>(p), static_cast<const Byte*>(p) + n);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return out;
}

// Counts the allocations still to be refused. Each refusal lowers it, and at 0 requests go through
// to GlobalAlloc.
Int32 FailFirst = 0;
HGLOBAL WINAPI FailingAlloc(UINT flags, SIZE_T bytes) {
    if (FailFirst > 0) {
        --FailFirst;
        return nullptr;
    }
    return GlobalAlloc(flags, bytes);
}

TEST(WAVClipboard, WaveRoundTrip) {
    WAVClipboardInit();
    auto s = Sample();
    s->CopyToClipboard(10, 409, 0);
    const auto expect = Expected(s.get(), 10, 409);
    const auto got = ClipboardBytes(CF_WAVE);
    ASSERT_GE(got.size(), expect.size()); // global blocks may be rounded up
    EXPECT_EQ(std::vector<Byte>(got.begin(), got.begin() + expect.size()), expect);
}

TEST(WAVClipboard, FileRouteWithAWidePath) {
    WAVClipboardInit();
    ASSERT_NE(CF_AudioClipboardFile, 0u);
    EXPECT_EQ(CF_AudioClipboardFile, RegisterClipboardFormatW(L"Audio clipboard file"));
    const std::wstring dir = lctest::TempDir(L"clip \u00e9t\u00e9 \u0416");
    wchar_t oldTmp[MAX_PATH] = L"";
    GetEnvironmentVariableW(L"TMP", oldTmp, MAX_PATH);
    // Windows looks at TMP first when asked for the temporary directory. The setting holds for the
    // whole process, so it is put back right after the copy, or removed if it was empty before.
    SetEnvironmentVariableW(L"TMP", (dir + L"\\").c_str());
    auto s = Sample();
    WAVClipboardGlobalAlloc = FailingAlloc;
    FailFirst = 1; // CF_WAVE cannot be set
    s->CopyToClipboard(0, 499, 0);
    WAVClipboardGlobalAlloc = GlobalAlloc;
    SetEnvironmentVariableW(L"TMP", oldTmp[0] ? oldTmp : nullptr);

    const auto record = ClipboardBytes(CF_AudioClipboardFile);
    // Four zero bytes and a 264-byte field for the ANSI path make 268.
    ASSERT_GE(record.size(), 268u);
    Int32 zero;
    std::memcpy(&zero, record.data(), 4);
    EXPECT_EQ(zero, 0);
    const char* ansi = reinterpret_cast<const char*>(record.data() + 4);
    ASSERT_LT(std::strlen(ansi), 264u);
    // The named file opens and holds the whole image.
    wchar_t wide[MAX_PATH];
    ASSERT_GT(MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide, MAX_PATH), 0);
    HANDLE f = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << ansi;
    const auto expect = Expected(s.get(), 0, 499);
    // The 16 spare bytes let a file that is too long show up as a difference instead of being cut
    // to the expected size.
    std::vector<Byte> file(expect.size() + 16);
    DWORD read = 0;
    ReadFile(f, file.data(), static_cast<DWORD>(file.size()), &read, nullptr);
    CloseHandle(f);
    file.resize(read);
    EXPECT_EQ(file, expect);
    // The record can only carry an ANSI name, so the file is also looked up by its full wide path.
    const std::wstring direct = dir + L"\\Audio clipboard.wav";
    EXPECT_NE(GetFileAttributesW(direct.c_str()), INVALID_FILE_ATTRIBUTES);

    // When the block cannot be had at all, nothing is set and nothing raises.
    WAVClipboardGlobalAlloc = FailingAlloc;
    FailFirst = 1;
    TOwned<TMemoryStream> m(New<TMemoryStream>());
    m->WriteBuffer("abcd", 4);
    EXPECT_FALSE(SetClipboardStream(CF_WAVE, m.get()));
    WAVClipboardGlobalAlloc = GlobalAlloc;
}

} // namespace
