/*
 * Plays the host for a plug-in library: it loads the module, creates plug-ins, answers and logs
 * their calls, and renders audio on a thread of its own. Load must come before Create, and Release
 * or Unload ends what Create made. Calls from the plug-in arrive in methods such as Dispatch and
 * Lock, which go through Record into a log guarded by a mutex. AudioLoop renders under the same
 * critical section that Lock and Unlock give the plug-in, so the two exclude each other. The
 * remaining helpers handle saved state, windows, messages and pictures.
 */
#include "TestHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace testhost {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// The field must directly follow the 8-byte table pointer, because the plug-in module gets this
// object by address and relies on its layout. A field or base placed before it would stop the
// build here.
static_assert(offsetof(IHostObject, AppWindow) == 8);
#pragma GCC diagnostic pop

namespace {
const wchar_t* const CloseProp = L"LumacrestTestHostClose";

LRESULT CALLBACK HostWindowProc(HWND W, UINT M, WPARAM Wp, LPARAM Lp) {
    // The default handling would destroy the window while the host still holds its handle. A
    // top-level window is therefore only hidden and marked with a property, which CloseRequested
    // reads on the main window. The value 1 just has to differ from null.
    if (M == WM_CLOSE && !GetParent(W)) {
        ShowWindow(W, SW_HIDE);
        SetPropW(W, CloseProp, reinterpret_cast<HANDLE>(1));
        return 0;
    }
    return DefWindowProcW(W, M, Wp, Lp);
}

HWND MakeWindow(const wchar_t* Title, DWORD Style, HWND Parent) {
    // The static initializer registers the class on the first call only; a second registration
    // under the same name would fail.
    static ATOM cls = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LumacrestTestHostWindow";
        return RegisterClassW(&wc);
    }();
    (void)cls;
    return CreateWindowExW(0, L"LumacrestTestHostWindow", Title, Style, 0, 0, 640, 480, Parent, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

} // namespace

double NowSeconds() {
    // The frequency is fixed while the system runs, so it is asked for once. At 10,000,000 ticks a
    // second, a count of 25,000,000 gives 2.5.
    static const double freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return double(f.QuadPart);
    }();
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / freq;
}

// Construct on the thread that will run the windows: ViewWindow later searches the windows of
// FGuiThread. The main window has to exist before the frame, which is its child.
TTestHost::TTestHost() : FGuiThread(GetCurrentThreadId()) {
    InitializeCriticalSection(&FAudioLock);
    FMainWindow = MakeWindow(L"Host main window", WS_OVERLAPPEDWINDOW, nullptr);
    AppWindow = reinterpret_cast<std::uintptr_t>(MakeWindow(L"Host application", WS_POPUP, nullptr));
    FHostWindow = MakeWindow(L"Host plug-in frame", WS_CHILD | WS_VISIBLE, FMainWindow);
}

// The audio thread uses the plug-ins and the lock, so it ends first. Plug-ins are released while
// their host windows still exist, and the lock goes last.
TTestHost::~TTestHost() {
    StopAudio();
    Unload();
    DestroyWindow(FHostWindow);
    DestroyWindow(reinterpret_cast<HWND>(AppWindow));
    DestroyWindow(FMainWindow);
    DeleteCriticalSection(&FAudioLock);
}

bool TTestHost::Load(const std::wstring& Path) {
    FModule = LoadLibraryW(Path.c_str());
    if (!FModule) return false;
    FCreate = reinterpret_cast<TCreate>(reinterpret_cast<void*>(GetProcAddress(FModule, "CreatePlugInstance")));
    // If the export is missing the module stays loaded, and Unload still frees it.
    return FCreate != nullptr;
}

void TTestHost::Unload() {
    StopAudio();
    while (!FPlugs.empty()) Release(FPlugs.back());
    // Plug-in code lives in the module, so this comes after the last Release. Release removes the
    // plug-in from FPlugs, which is what ends the loop above.
    if (FModule) FreeLibrary(FModule);
    FModule = nullptr;
    FCreate = nullptr;
}

TPlug* TTestHost::Create(intptr Tag) {
    if (!FCreate) return nullptr;
    void* obj = FCreate(this, Tag);
    if (!obj) return nullptr;
    auto* p = new TPlug(this, obj, Tag);
    FPlugs.push_back(p);
    return p;
}

// Looks the pointer up before using it, so null or a plug-in already released is ignored.
// AudioLoop holds a bare pointer to its plug-in, so stop the audio before releasing that one.
void TTestHost::Release(TPlug* Plug) {
    if (!Plug) return;
    auto it = std::find(FPlugs.begin(), FPlugs.end(), Plug);
    if (it == FPlugs.end()) return;
    // Taken off the list before the plug-in is called, so a nested Release of the same pointer
    // finds nothing and returns.
    FPlugs.erase(it);
    Plug->Call<void>(PS_Release);
    delete Plug;
}

// ---------------------------------------------------------------------------

void TTestHost::Record(TLogEntry E) {
    // The entries are built with 0 for the thread; the real id is filled in here, on the calling
    // thread. The mutex is needed because the GUI and audio threads both log.
    E.Thread = GetCurrentThreadId();
    std::lock_guard<std::mutex> g(FLogLock);
    FLog.push_back(std::move(E));
}

std::vector<TLogEntry> TTestHost::Log() {
    std::lock_guard<std::mutex> g(FLogLock);
    // Returns a copy, so the caller can walk it while other threads go on logging.
    return FLog;
}

void TTestHost::ClearLog() {
    std::lock_guard<std::mutex> g(FLogLock);
    FLog.clear();
}

// Lists the commands that came through Dispatch, logged as slot 0, in order of arrival. A Tag of 0
// selects those of every plug-in.
std::vector<std::int32_t> TTestHost::Commands(intptr Tag) {
    std::vector<std::int32_t> r;
    for (const TLogEntry& e : Log())
        if (e.Slot == 0 && (Tag == 0 || e.Tag == Tag)) r.push_back(e.Command);
    return r;
}

intptr TTestHost::Dispatch(intptr Tag, std::int32_t Command, std::int32_t Index, intptr Value) {
    TLogEntry e{0, Tag, Command, Index, Value, {}, 0};
    // For this command Value is the address of a text, which is copied now because it need not
    // outlive the call. For the others the bare number is logged.
    if (Command == 22 && Value) e.Text = reinterpret_cast<const char*>(Value);
    Record(e);
    switch (Command) {
    case 46:
        return reinterpret_cast<intptr>(FMainWindow);
    case 71:
        return reinterpret_cast<intptr>(FPathManager);
    case 29:
        return reinterpret_cast<intptr>(HostText.c_str());
    case 18: {
        auto it = ParamMenus.find(Index);
        // An index outside the list gives 0, so a caller can count up until it gets 0: with three
        // items, 0 to 2 give pointers and 3 gives 0. Negative values are turned away before the
        // cast would make them huge.
        if (it == ParamMenus.end() || Value < 0 || size_t(Value) >= it->second.size()) return 0;
        return reinterpret_cast<intptr>(&it->second[size_t(Value)]);
    }
    default:
        return 0;
    }
}

void TTestHost::ParamChanged(intptr Tag, std::int32_t Index, std::int32_t Value) {
    Record({1, Tag, 0, Index, Value, {}, 0});
}

void TTestHost::ShowHint(intptr Tag, const char* Text) { Record({2, Tag, 0, 0, 0, Text ? Text : "", 0}); }

void TTestHost::Lock(intptr Tag) {
    // A critical section can be entered again by its owner, so a plug-in may call this from inside
    // Render, where AudioLoop already holds it. The depth is changed only once the lock is held.
    EnterCriticalSection(&FAudioLock);
    ++FLockDepth;
    ++FLockCalls;
    Record({7, Tag, 0, 0, 0, {}, 0});
}

void TTestHost::Unlock(intptr Tag) {
    Record({8, Tag, 0, 0, 0, {}, 0});
    // Leaving a critical section that was not entered would damage its state, so the call is
    // counted as an error and goes no further.
    if (FLockDepth <= 0) {
        ++FLockErrors; // an unlock without its lock
        return;
    }
    --FLockDepth;
    LeaveCriticalSection(&FAudioLock);
}

std::int32_t TTestHost::PromptText(std::int32_t, std::int32_t, const char* Caption, char* Buffer,
                                   std::int32_t* Reserved) {
    Record({27, 0, 0, 0, 0, Caption ? Caption : "", 0});
    // The caller is expected to pass -1 here; anything else is added to the same error count as a
    // bad unlock.
    if (Reserved && *Reserved != -1) ++FLockErrors;
    // The text is read up to 256 bytes at most, in case the buffer has no terminator.
    LastPromptText = Buffer ? std::string(Buffer, strnlen(Buffer, 256)) : std::string();
    // An empty answer stands for a cancelled prompt: 0 is returned and the buffer stays as it was.
    if (PromptAnswer.empty() || !Buffer) return 0;
    if (PromptFillsBuffer) {
        std::string all = PromptAnswer;
        // Fills all 256 bytes and leaves no terminator: an answer of 2 characters is followed by
        // 254 times x. It shows whether the caller copes with a full buffer.
        all.resize(256, 'x');
        std::memcpy(Buffer, all.data(), 256);
        return 1;
    }
    // At most 255 characters are copied, which leaves room for the terminator.
    const size_t n = std::min<size_t>(PromptAnswer.size(), 255);
    std::memcpy(Buffer, PromptAnswer.data(), n);
    Buffer[n] = 0;
    return 1;
}

intptr TTestHost::StubCall(int Slot) {
    Record({Slot, 0, 0, 0, 0, {}, 0});
    return 0;
}

// ---------------------------------------------------------------------------

void TTestHost::StartAudio(TPlug* Plug, std::int32_t Frames, std::int64_t Blocks, int PeriodUs, TFill Fill,
                           bool InPlace, TBlockHook AfterBlock) {
    // The former run has to end before its statistics are cleared. The flags are set before the
    // thread starts, so it cannot see the old stop request.
    StopAudio();
    FStats = {};
    FAudioStop = false;
    FAudioRunning = true;
    FAudio = std::thread(&TTestHost::AudioLoop, this, Plug, Frames, Blocks, PeriodUs, std::move(Fill), InPlace,
                         std::move(AfterBlock));
}

// Ends the run after the block in progress, even if fewer than the requested blocks are done. The
// join makes FStats complete before it is read. Without a running thread it returns the last
// statistics again.
TAudioStats TTestHost::StopAudio() {
    FAudioStop = true;
    if (FAudio.joinable()) FAudio.join();
    FAudioRunning = false;
    return FStats;
}

void TTestHost::AudioLoop(TPlug* Plug, std::int32_t Frames, std::int64_t Blocks, int PeriodUs, TFill Fill,
                          bool InPlace, TBlockHook AfterBlock) {
    FAudioThreadId = GetCurrentThreadId();
    // Two floats per frame: 512 frames take 1024. Both buffers are made before the first block, so
    // the loop does not allocate them while rendering.
    std::vector<float> src(size_t(Frames) * 2), dst(size_t(Frames) * 2);
    double start = NowSeconds();
    const double period = PeriodUs * 1e-6;
    for (std::int64_t b = 0; (Blocks == 0 || b < Blocks) && !FAudioStop.load(); ++b) {
        if (period > 0) {
            // Spin to the block's due time: the host's own waiting must not
            // show among the plug-in's.
            const double due = start + double(b) * period;
            while (NowSeconds() < due) YieldProcessor();
            // With a period of 10 ms, block 3 is due at 30 ms. If it is reached at 45 ms it is 15
            // ms late, more than a period, so the start moves by 15 ms and block 4 is due at 55
            // ms.
            const double late = NowSeconds() - due;
            FStats.MaxLateMs = std::max(FStats.MaxLateMs, late * 1000);
            // Far behind, the schedule starts again from now, as a sound
            // card's would: blocks are not rendered in a burst to catch up.
            if (late > period) start += late;
        }
        // The input is made before the lock is taken and the clock is read, so its cost counts
        // neither as rendering nor as time under the lock.
        if (Fill) Fill(src.data(), Frames, b);
        EnterCriticalSection(&FAudioLock);
        const double t0 = RenderUs.empty() ? 0 : NowSeconds();
        Plug->Render(src.data(), InPlace ? src.data() : dst.data(), Frames);
        // A time is kept only for as many blocks as RenderUs has places; size it before the run,
        // since the loop does not grow it.
        if (std::uint64_t(b) < RenderUs.size()) RenderUs[size_t(b)] = float((NowSeconds() - t0) * 1e6);
        LeaveCriticalSection(&FAudioLock);
        if (AfterBlock) AfterBlock(b);
        FStats.Blocks = b + 1;
    }
    // Read before the thread ends, because the slot of an ended thread may be given to a new one.
    FStats.Counts = rtcheck::Counts(FAudioThreadId);
    // Cleared last, so that whoever sees the run ended finds the counts filled in.
    FAudioRunning = false;
}

// ---------------------------------------------------------------------------

IStream* TTestHost::NewStream() {
    IStream* s = nullptr;
    // TRUE ties the memory to the stream, which frees it on the last Release.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &s) != S_OK) return nullptr;
    return s;
}

std::vector<std::uint8_t> TTestHost::StreamBytes(IStream* Stream) {
    std::vector<std::uint8_t> r;
    HGLOBAL h = nullptr;
    STATSTG st{};
    if (!Stream || GetHGlobalFromStream(Stream, &h) != S_OK || Stream->Stat(&st, STATFLAG_NONAME) != S_OK) return r;
    const auto* p = static_cast<const std::uint8_t*>(GlobalLock(h));
    // The length comes from Stat, since the memory block behind the stream can be larger than what
    // was written.
    if (p) r.assign(p, p + st.cbSize.QuadPart);
    GlobalUnlock(h);
    return r;
}

std::vector<std::uint8_t> TTestHost::SaveState(TPlug* Plug) {
    IStream* s = NewStream();
    if (!s) return {};
    Plug->SaveLoad(s, true);
    // The bytes are copied out before the stream is released, because its memory goes with it.
    std::vector<std::uint8_t> b = StreamBytes(s);
    s->Release();
    return b;
}

void TTestHost::LoadState(TPlug* Plug, const std::vector<std::uint8_t>& Block) {
    IStream* s = NewStream();
    if (!s) return;
    ULONG done = 0;
    s->Write(Block.data(), ULONG(Block.size()), &done);
    LARGE_INTEGER zero{};
    // Writing leaves the position at the end; without going back to the start, the plug-in would
    // find nothing to read.
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    Plug->SaveLoad(s, false);
    s->Release();
}

void TTestHost::PostMouse(HWND Window, UINT Message, int X, int Y, WPARAM Keys) {
    // X goes into the low 16 bits and Y into the high ones: 10 and 20 give 0x0014000A. The message
    // is only queued, so nothing happens until Pump runs.
    PostMessageW(Window, Message, Keys, MAKELPARAM(X, Y));
}

std::wstring TTestHost::ClipboardText() {
    std::wstring r;
    if (!OpenClipboard(nullptr)) return r;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const wchar_t*>(GlobalLock(h))) r = p;
        // The clipboard owns the handle, so it is unlocked but not freed.
        GlobalUnlock(h);
    }
    CloseClipboard();
    return r;
}

bool TTestHost::CloseRequested() const { return GetPropW(FMainWindow, CloseProp) != nullptr; }

HWND TTestHost::ViewWindow() const {
    struct TFind {
        HWND Host, App, Found;
    } f{FMainWindow, reinterpret_cast<HWND>(AppWindow), nullptr};
    // The callback is a plain function and cannot capture, so the search travels through LPARAM.
    // The first visible layered window that is not one of the host's own is taken, and returning
    // FALSE ends the search. The result is null if there is none.
    EnumThreadWindows(FGuiThread, [](HWND W, LPARAM L) -> BOOL {
        auto* p = reinterpret_cast<TFind*>(L);
        if (W != p->Host && W != p->App && IsWindowVisible(W) && (GetWindowLongW(W, GWL_EXSTYLE) & WS_EX_LAYERED)) {
            p->Found = W;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&f));
    return f.Found;
}

void TTestHost::MovePointerOff(HWND View) {
    RECT r{};
    if (!View || !GetWindowRect(View, &r)) return;
    // The first corner of the screen that lies outside the window.
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    for (POINT p : {POINT{0, 0}, POINT{w - 1, h - 1}, POINT{w - 1, 0}, POINT{0, h - 1}})
        if (!PtInRect(&r, p)) {
            SetCursorPos(p.x, p.y);
            break;
        }
    // Posted even if every corner lies inside the window and the pointer stayed where it was, so
    // the view is told in either case.
    PostMessageW(View, WM_MOUSELEAVE, 0, 0);
    Pump();
}

// Handles messages until the queue is empty and does not wait for more. With OnDispatched set, it
// gets each message and the microseconds spent on it.
void TTestHost::Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        const double t0 = OnDispatched ? NowSeconds() : 0;
        TranslateMessage(&m);
        DispatchMessageW(&m);
        if (OnDispatched) OnDispatched(m, (NowSeconds() - t0) * 1e6);
    }
}

} // namespace testhost

namespace testhost {

bool THostImageBuffer::SaveBmp(const std::wstring& Path) const {
    const std::int32_t w = Record.WrittenWidth, h = Record.WrittenHeight;
    if (w <= 0 || h <= 0) return false;
    // A row in the file must be a multiple of 4 bytes: a width of 5 gives 15 bytes, padded to 16,
    // so one zero byte follows each row.
    const std::size_t row = std::size_t(w) * 3, padded = (row + 3) & ~std::size_t(3);
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = w;
    ih.biHeight = h; // positive: bottom-up, as the buffer holds it
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = DWORD(padded * std::size_t(h));
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = DWORD(fh.bfOffBits + ih.biSizeImage);
    FILE* f = _wfopen(Path.c_str(), L"wb");
    if (!f) return false;
    bool ok = std::fwrite(&fh, sizeof fh, 1, f) == 1 && std::fwrite(&ih, sizeof ih, 1, f) == 1;
    const std::uint8_t pad[3] = {0, 0, 0};
    for (std::int32_t y = 0; ok && y < h; ++y)
        ok = std::fwrite(Pixels.data() + std::size_t(y) * row, 1, row, f) == row &&
             std::fwrite(pad, 1, padded - row, f) == padded - row;
    // fclose stands first so that the file is closed even after a failed write, and an error while
    // flushing also makes the result false.
    return std::fclose(f) == 0 && ok;
}

std::wstring TTestHost::Diagnostic(const wchar_t* Name) const {
    using TDiagnostic = int (*)(const wchar_t*, wchar_t*, int);
    auto q = FModule ? reinterpret_cast<TDiagnostic>(reinterpret_cast<void*>(GetProcAddress(FModule, "LumacrestDiagnostic")))
                     : nullptr;
    wchar_t b[256];
    // An empty result covers a module that is not loaded, a missing export and a negative answer
    // alike.
    if (!q || q(Name, b, 256) < 0) return std::wstring();
    return b;
}

// The buffer is handed over between two calls of command 1, the first with 0x10 and the last with
// 0, so the three must stay in this order.
void TTestHost::TakePicture(TPlug* Plug, THostImageBuffer& Buffer) {
    Plug->Command(1, 0, 0x10);
    Plug->Command(35, 0, Buffer.Value());
    Plug->Command(1, 0, 0);
}

} // namespace testhost
