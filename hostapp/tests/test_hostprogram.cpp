// The host program as a user runs it: its own process, its arguments, its
// output, its exit status and the files it writes. The picture moves the
// pointer off the window (SetCursorPos), so this program takes the
// desktop's turn.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HostBlock.h"
#include "TestHost.h"
#include "TestSupport.h"

namespace {

struct TRun {
    DWORD Exit = 0xFFFFFFFF;
    std::string Out, Err;
};

std::wstring HostExe() { return lctest::BuildDir() + L"\\bin\\LumacrestHost.exe"; }
std::wstring PlugPath() { return lctest::BuildDir() + L"\\bin\\Lumacrest.dll"; }

std::string ReadAll(const std::wstring& Path) {
    std::ifstream f(std::filesystem::path(Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Starts the host program with Args; OnStarted runs while it runs (it may
// end it). Output goes to files, so a full pipe never stalls the program.
TRun RunHost(const std::wstring& Args, DWORD TimeoutMs = 60000,
         const std::function<void(const PROCESS_INFORMATION&)>& OnStarted = {}) {
    static int n = 0;
    const std::wstring dir = lctest::TempDir(L"hostprogram-run" + std::to_wstring(++n));
    const std::wstring out = dir + L"\\out.txt", err = dir + L"\\err.txt";
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE o = CreateFileW(out.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    HANDLE e = CreateFileW(err.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = o;
    si.hStdError = e;
    std::wstring cmd = L"\"" + HostExe() + L"\" \"" + PlugPath() + L"\" " + Args;
    PROCESS_INFORMATION pi{};
    TRun r;
    if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        if (OnStarted) OnStarted(pi);
        if (WaitForSingleObject(pi.hProcess, TimeoutMs) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 99);
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &r.Exit);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    CloseHandle(o);
    CloseHandle(e);
    r.Out = ReadAll(out);
    r.Err = ReadAll(err);
    return r;
}

std::string LastLine(const std::string& S) {
    std::string t = S;
    while (!t.empty() && (t.back() == '\n' || t.back() == '\r')) t.pop_back();
    const size_t k = t.find_last_of('\n');
    return k == std::string::npos ? t : t.substr(k + 1);
}

// The host's main window of the process, once it is shown.
HWND ShownHostWindow(DWORD Pid, DWORD WaitMs) {
    for (DWORD waited = 0; waited < WaitMs; waited += 50) {
        for (HWND w = FindWindowW(L"LumacrestTestHostWindow", L"Host main window"); w;
             w = FindWindowExW(nullptr, w, L"LumacrestTestHostWindow", L"Host main window")) {
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == Pid && IsWindowVisible(w)) return w;
        }
        Sleep(50);
    }
    return nullptr;
}

TEST(HostProgram, PictureIsTakenOnceTheWindowIsFullyShownWithAudio) {
    const std::wstring dir = lctest::TempDir(L"hostprogram-picture");
    const std::wstring bmp = dir + L"\\window.bmp";
    const TRun r = RunHost(L"--picture \"" + bmp + L"\" --size 300 120");
    ASSERT_EQ(r.Exit, 0u) << r.Err;
    const std::string b = ReadAll(bmp);
    ASSERT_GE(b.size(), 54u + 300u * 120u * 3u);
    std::int32_t w = 0, h = 0;
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 120);
    // Fully shown, the trace of the tone is drawn at full brightness; in the
    // show effect the whole picture is dimmed and blurred.
    int brightest = 0, lit = 0;
    for (size_t i = 54; i + 2 < b.size(); i += 3) {
        const int v = std::max({(unsigned char)b[i], (unsigned char)b[i + 1], (unsigned char)b[i + 2]});
        brightest = std::max(brightest, v);
        lit += v >= 240;
    }
    EXPECT_GE(brightest, 250);
    EXPECT_GE(lit, 100) << "a few bright pixels only: the trace is not there";
}

TEST(HostProgram, BadArgumentsAndUnwritablePicturesEndNonZeroNamingThePath) {
    struct TCase {
        const wchar_t* Args;
        DWORD Exit;
        const char* Said;
    } cases[] = {
        {L"--picture no-such-folder\\window.bmp", 1, "cannot write no-such-folder\\window.bmp"},
        {L"--frobnicate", 2, "unknown option --frobnicate"},
        {L"--seconds soon", 2, "--seconds wants a number"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.Args, c.Args + wcslen(c.Args)));
        const TRun r = RunHost(c.Args);
        EXPECT_EQ(r.Exit, c.Exit);
        EXPECT_NE(r.Err.find(c.Said), std::string::npos) << r.Err;
    }
    const TRun help = RunHost(L"--help");
    EXPECT_EQ(help.Exit, 0u);
    EXPECT_NE(help.Out.find("--editor"), std::string::npos);
}

TEST(HostProgram, CheckEndsWithAVerdictAndCountsOnlyWhenAsked) {
    const TRun checked = RunHost(L"--check --blocks 300");
    const std::string verdict = LastLine(checked.Out);
    EXPECT_EQ(verdict.rfind("audio thread: ", 0), 0u) << checked.Out;
    // The plug-in meets the goal: no allocation, no free, no lock but the
    // monitor's on the audio thread (the runtimes' locks when the thread ends
    // are not counted).
    EXPECT_EQ(verdict, "audio thread: 0 allocations, 0 frees, waits only on the monitor's lock: ok") << checked.Out;
    EXPECT_EQ(checked.Exit, 0u);

    const TRun plain = RunHost(L"--blocks 300");
    EXPECT_EQ(plain.Exit, 0u) << plain.Err;
    EXPECT_EQ(plain.Out.find("allocations"), std::string::npos) << plain.Out;
    EXPECT_EQ(plain.Out.find("waits"), std::string::npos) << plain.Out;
    EXPECT_NE(plain.Out.find("300 blocks"), std::string::npos) << plain.Out;
}

TEST(HostProgram, EditorStaysOpenUntilItsWindowIsClosed) {
    bool openAfterSeconds = false, closed = false;
    const TRun r = RunHost(L"--editor", 60000, [&](const PROCESS_INFORMATION& P) {
        const HWND w = ShownHostWindow(P.dwProcessId, 20000);
        if (!w) return;
        openAfterSeconds = WaitForSingleObject(P.hProcess, 3000) == WAIT_TIMEOUT;
        closed = PostMessageW(w, WM_CLOSE, 0, 0);
    });
    EXPECT_TRUE(openAfterSeconds);
    EXPECT_TRUE(closed);
    EXPECT_EQ(r.Exit, 0u) << r.Err;
    EXPECT_NE(r.Out.find("embedded in the host's window"), std::string::npos) << r.Out;

    // With --seconds it closes by itself.
    const DWORD t0 = GetTickCount();
    const TRun timed = RunHost(L"--editor --seconds 1", 30000);
    EXPECT_EQ(timed.Exit, 0u) << timed.Err;
    EXPECT_LT(GetTickCount() - t0, 20000u);
}

// The demo's settings reach the plug-in through its state block: what the
// host patched is what the plug-in saves again, so its knobs took it.
TEST(HostProgram, ViewAndFrequencyCurveGoThroughTheStateBlock) {
    testhost::TTestHost host;
    ASSERT_TRUE(host.Load(PlugPath()));
    testhost::TPlug* plug = host.Create(0x77);
    ASSERT_NE(plug, nullptr);
    plug->Command(4, 0, 48000);
    std::vector<std::uint8_t> block = testhost::TTestHost::SaveState(plug);
    const long long rec = testhost::SettingsRecordOffset(block);
    ASSERT_GE(rec, 0);
    for (int curve : {256, 77, 0}) {
        SCOPED_TRACE(curve);
        ASSERT_TRUE(testhost::SetBlockView(block, 1, 0));
        ASSERT_TRUE(testhost::SetBlockFrequencyCurve(block, curve));
        testhost::TTestHost::LoadState(plug, block);
        const std::vector<std::uint8_t> again = testhost::TTestHost::SaveState(plug);
        ASSERT_EQ(testhost::SettingsRecordOffset(again), rec);
        std::int32_t view = -1, got = -1;
        std::memcpy(&view, &again[size_t(rec)], 4);
        std::memcpy(&got, &again[size_t(rec) + 36], 4);
        EXPECT_EQ(view, 1);
        EXPECT_EQ(got, curve);
    }
    host.Release(plug);
    host.Unload();
}

} // namespace
