#include <gtest/gtest.h>
#include <windows.h>

#include <xmmintrin.h>

#include <atomic>

#include "DIB.h"
#include "FontUnits.h"
#include "Forms.h"
#include "LayeredTestKit.h"
#include "QuickAnimTimer.h"
#include "QuickFont.h"
#include "SysTools.h"
#include "ThreadedLayeredControl.h"

using lctest::TPushSpy;

namespace {
std::atomic<int> Destroyed{0};

class TLightPopup : public TLightweightLayeredControl {
  public:
    explicit TLightPopup(TComponent* AOwner) : TLightweightLayeredControl(AOwner) {}
    void Paint() override {
        ++Paints;
        if (Bitmap()) Bitmap()->FillRect(Bitmap()->BoundsRect(), 0x80402010, 256);
    }
    std::atomic<int> Paints{0};

  protected:
    ~TLightPopup() override { ++Destroyed; }
};

// Paints a known colour and counts what happens to it.
class TTestPopup : public TThreadedLayeredControl {
  public:
    explicit TTestPopup(TComponent* AOwner) : TThreadedLayeredControl(AOwner) {}
    void Paint() override {
        ++Paints;
        if (Bitmap()) Bitmap()->FillRect(Bitmap()->BoundsRect(), 0x80402010, 256);
    }
    void Animate() override {
        if (!Ticks++) {
            Csr = _mm_getcsr() & ~0x3Fu;
            Word cw;
            asm volatile("fnstcw %0" : "=m"(cw));
            Cw = cw & ~0x40;
            TickThread = GetCurrentThreadId();
        }
        Redraw();
    }
    std::atomic<int> Paints{0};
    std::atomic<int> Ticks{0};
    std::atomic<unsigned> Csr{0};
    std::atomic<unsigned> Cw{0};
    std::atomic<DWORD> TickThread{0};

  protected:
    ~TTestPopup() override { ++Destroyed; }
};

const auto* const Env = testing::AddGlobalTestEnvironment(new lctest::TLayeredTestEnvironment);

// A plain top-level window that counts the clicks it gets.
std::atomic<int> ClicksBelow{0};
LRESULT CALLBACK BelowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
    if (Msg == WM_LBUTTONDOWN) ++ClicksBelow;
    return DefWindowProcW(Wnd, Msg, W, L);
}
HWND MakePlainWindow(const TRect& R, const wchar_t* Title = L"below") {
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = BelowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LayeredTestBelow";
        return RegisterClassW(&wc) != 0;
    }();
    if (!registered) return nullptr;
    return CreateWindowExW(0, L"LayeredTestBelow", Title, WS_POPUP | WS_VISIBLE, R.Left, R.Top, R.Right - R.Left,
                           R.Bottom - R.Top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

template <class T> struct THolder {
    T* P = New<T>(nullptr);
    ~THolder() {
        if (P) P->Free();
    }
};
using TPopupHolder = THolder<TLightPopup>;
using TThreadedHolder = THolder<TTestPopup>;
} // namespace

TEST(LightweightLayeredControl, WindowNeverActivatesNorTakesTheMouse) {
    TPushSpy spy;
    HWND below = MakePlainWindow(TRect{100, 100, 300, 300});
    ASSERT_NE(below, nullptr);
    SetForegroundWindow(below);
    lctest::PumpQueued();
    const HWND foreground = GetForegroundWindow();

    TPopupHolder h;
    h.P->SetBoundsRect(TRect{150, 150, 250, 250}, false);
    h.P->Start();
    HWND w = h.P->Handle();
    ASSERT_NE(w, nullptr);
    lctest::PumpQueued();
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)), 0x080800ACu);
    EXPECT_TRUE(GetWindowLongPtrW(w, GWL_STYLE) & WS_POPUP);
    EXPECT_EQ(GetWindow(w, GW_OWNER), nullptr);
    EXPECT_TRUE(h.P->WindowCreated());
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(200, 200)), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(w, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(below), 0), MA_NOACTIVATE);
    EXPECT_EQ(SendMessageW(w, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(GetForegroundWindow(), foreground);
    // A point over the popup belongs to the window below, and so does a click.
    EXPECT_EQ(WindowFromPoint(POINT{200, 200}), below);
    ClicksBelow = 0;
    ASSERT_TRUE(SetCursorPos(200, 200));
    INPUT in[2]{};
    in[0].type = in[1].type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    EXPECT_EQ(SendInput(2, in, sizeof(INPUT)), 2u);
    EXPECT_TRUE(lctest::WaitUntil([] { return ClicksBelow.load() > 0; }, 2000));
    h.P->Free();
    h.P = nullptr;
    EXPECT_FALSE(IsWindow(w));
    DestroyWindow(below);
}

TEST(LightweightLayeredControl, OwnedByTheApplicationWindowWithOptionBit0) {
    TPushSpy spy;
    HWND app = MakePlainWindow(TRect{0, 0, 50, 50}, L"app");
    const HWND saved = Application->Handle();
    Application->SetHandle(app);
    TPopupHolder h;
    h.P->Options = lloOwnedByApplication;
    h.P->Start();
    ASSERT_NE(h.P->Handle(), nullptr);
    EXPECT_EQ(GetWindow(h.P->Handle(), GW_OWNER), app);
    h.P->Free();
    h.P = nullptr;
    Application->SetHandle(saved);
    DestroyWindow(app);
}

TEST(LightweightLayeredControl, PushesOnlyWhileVisibleWithTheBlendOfAlphaAndScale) {
    TPushSpy spy;
    TPopupHolder h;
    h.P->SetBoundsRect(TRect{40, 50, 60, 80}, false);
    EXPECT_EQ(spy.Count(), 0);
    h.P->Start();
    // Showing pushes the bitmap once, just painted.
    ASSERT_EQ(spy.Count(), 1);
    lctest::TPushRecord r = spy.Last();
    EXPECT_EQ(r.Wnd, h.P->Handle());
    EXPECT_EQ(r.Size, 80u);
    EXPECT_TRUE(r.NoDestDC);
    EXPECT_EQ(r.Dest.x, 40);
    EXPECT_EQ(r.Dest.y, 50);
    EXPECT_EQ(r.Extent.cx, 20);
    EXPECT_EQ(r.Extent.cy, 30);
    EXPECT_EQ(r.Source, h.P->Bitmap()->DC());
    EXPECT_EQ(r.SourcePoint.x, 0);
    EXPECT_EQ(r.SourcePoint.y, 0);
    EXPECT_EQ(r.Key, 0u);
    EXPECT_EQ(r.Blend.BlendOp, AC_SRC_OVER);
    EXPECT_EQ(r.Blend.BlendFlags, 0);
    EXPECT_EQ(r.Blend.SourceConstantAlpha, 255);
    EXPECT_EQ(r.Blend.AlphaFormat, AC_SRC_ALPHA);
    EXPECT_EQ(r.Flags, static_cast<DWORD>(ULW_ALPHA));
    EXPECT_TRUE(r.NoDirty);
    EXPECT_EQ(h.P->Paints.load(), 1);
    EXPECT_EQ(*reinterpret_cast<Cardinal*>(h.P->Bitmap()->PixelAddress(0, 0)), 0x80402010u);

    // Hidden: painted, not pushed.
    h.P->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(h.P->Handle()));
    h.P->Redraw();
    EXPECT_EQ(h.P->Paints.load(), 2);
    EXPECT_EQ(spy.Count(), 1);
    // Shown again: the current bitmap at once, without painting.
    h.P->SetVisible(true);
    EXPECT_EQ(spy.Count(), 2);
    EXPECT_EQ(h.P->Paints.load(), 2);

    struct {
        Int32 Alpha, Scale;
        BYTE Pushed;
    } const cases[] = {{255, 256, 255}, {128, 256, 128}, {255, 128, 127}, {200, 100, 78}, {0, 256, 0}, {1, 255, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Alpha << " x " << c.Scale);
        h.P->Alpha = c.Alpha;
        h.P->AlphaScale = c.Scale;
        h.P->UpdateLayered();
        EXPECT_EQ(spy.Last().Blend.SourceConstantAlpha, c.Pushed);
    }
}

TEST(LightweightLayeredControl, PlainPushWhenTheIndirectCellIsNil) {
    TPushSpy spy(false);
    TPopupHolder h;
    h.P->SetBoundsRect(TRect{-7, 9, 5, 12}, false);
    h.P->Alpha = 100;
    h.P->Start();
    ASSERT_EQ(spy.Count(), 1);
    const lctest::TPushRecord r = spy.Last();
    EXPECT_EQ(r.Size, 0u); // the plain call
    EXPECT_TRUE(r.NoDestDC);
    EXPECT_EQ(r.Dest.x, -7);
    EXPECT_EQ(r.Dest.y, 9);
    EXPECT_EQ(r.Extent.cx, 12);
    EXPECT_EQ(r.Extent.cy, 3);
    EXPECT_EQ(r.Source, h.P->Bitmap()->DC());
    EXPECT_EQ(r.Key, 0u);
    EXPECT_EQ(r.Blend.SourceConstantAlpha, 100);
    EXPECT_EQ(r.Blend.AlphaFormat, AC_SRC_ALPHA);
    EXPECT_EQ(r.Flags, static_cast<DWORD>(ULW_ALPHA));
}

TEST(LightweightLayeredControl, BoundsAtLeastOnePixelAndTheBitmapFollows) {
    TPopupHolder h;
    struct {
        TRect In, Out;
    } const cases[] = {
        {{10, 20, 10, 20}, {10, 20, 11, 21}},
        {{10, 20, 5, 25}, {10, 20, 11, 25}},
        {{0, 0, 16, 16}, {0, 0, 16, 16}},
        {{-100000, -100000, -99990, -99980}, {-100000, -100000, -99990, -99980}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.In.Left << "," << c.In.Top << "," << c.In.Right << "," << c.In.Bottom);
        h.P->SetBoundsRect(c.In, false);
        EXPECT_EQ(h.P->BoundsRect(), c.Out);
        ASSERT_NE(h.P->Bitmap(), nullptr);
        EXPECT_EQ(h.P->Bitmap()->GetWidth(), c.Out.Right - c.Out.Left);
        EXPECT_EQ(h.P->Bitmap()->GetHeight(), c.Out.Bottom - c.Out.Top);
    }
    EXPECT_EQ(h.P->Paints.load(), 0);
    EXPECT_FALSE(h.P->EnsureBitmap(10, 20));
    EXPECT_TRUE(h.P->EnsureBitmap(11, 20));
    EXPECT_EQ(h.P->Bitmap()->GetWidth(), 11);
    EXPECT_EQ(h.P->Bitmap()->BitCount(), 32);
}

TEST(LightweightLayeredControl, OnePixelWindowOnScreen) {
    // The real push, which gives the window its size.
    auto* indirect = VistaUtil::UpdateLayeredWindowIndirect;
    auto* plain = UpdateLayeredWindowProc;
    VistaUtil::UpdateLayeredWindowIndirect = nullptr;
    UpdateLayeredWindowProc = nullptr;
    TPopupHolder h;
    h.P->SetBoundsRect(TRect{30, 40, 30, 40}, false);
    h.P->Start();
    ASSERT_NE(h.P->Handle(), nullptr);
    RECT r{};
    GetWindowRect(h.P->Handle(), &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right - r.left, 1);
    EXPECT_EQ(r.bottom - r.top, 1);
    VistaUtil::UpdateLayeredWindowIndirect = indirect;
    UpdateLayeredWindowProc = plain;
}

TEST(LightweightLayeredControl, MoveToCursorFollowsTheCursorOnlyWhenVisibleByAlpha) {
    TPushSpy spy;
    TPopupHolder h;
    h.P->SetBoundsRect(TRect{5, 6, 25, 36}, false);
    ASSERT_TRUE(SetCursorPos(300, 200));
    POINT c;
    ASSERT_TRUE(GetCursorPos(&c));
    h.P->Alpha = 0;
    h.P->MoveToCursor(TPoint{-4, -9});
    EXPECT_EQ(h.P->BoundsRect(), (TRect{5, 6, 25, 36}));
    EXPECT_EQ(h.P->Paints.load(), 1);
    h.P->Alpha = 1;
    h.P->MoveToCursor(TPoint{-4, -9});
    EXPECT_EQ(h.P->BoundsRect(), (TRect{c.x - 4, c.y - 9, c.x + 16, c.y + 21}));
    EXPECT_EQ(h.P->Paints.load(), 2);
    EXPECT_EQ(spy.Count(), 0); // no window yet
}

TEST(LightweightLayeredControl, ReleaseTwiceFreesOnce) {
    TPushSpy spy;
    {
        SCOPED_TRACE("with a window: from its message loop");
        Destroyed = 0;
        auto* p = New<TLightPopup>(nullptr);
        p->Start();
        HWND w = p->Handle();
        ASSERT_NE(w, nullptr);
        p->Release();
        p->Release();
        EXPECT_EQ(Destroyed.load(), 0);
        lctest::PumpQueued();
        EXPECT_EQ(Destroyed.load(), 1);
        EXPECT_FALSE(IsWindow(w));
        lctest::PumpQueued();
        EXPECT_EQ(Destroyed.load(), 1);
    }
    {
        SCOPED_TRACE("without a window: at once");
        Destroyed = 0;
        auto* p = New<TLightPopup>(nullptr);
        p->Release();
        EXPECT_EQ(Destroyed.load(), 1);
    }
    {
        SCOPED_TRACE("threaded, before Start: at once instead of lost");
        Destroyed = 0;
        auto* p = New<TTestPopup>(nullptr);
        p->SetThreaded(true);
        p->Release();
        EXPECT_EQ(Destroyed.load(), 1);
    }
}

TEST(LightweightLayeredControl, FailedWindowCreationLeavesNoWindow) {
    // A creation hook that refuses every window of this thread.
    HHOOK hook = SetWindowsHookExW(
        WH_CBT, [](int Code, WPARAM W, LPARAM L) -> LRESULT { return Code == HCBT_CREATEWND ? 1 : CallNextHookEx(nullptr, Code, W, L); },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    TPushSpy spy;
    TPopupHolder h;
    EXPECT_FALSE(h.P->CreateLayeredWindow());
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(h.P->Handle(), nullptr);
    EXPECT_EQ(h.P->Bitmap(), nullptr);
    EXPECT_EQ(spy.Count(), 0);
    // Once a window exists, a second one is not made.
    EXPECT_TRUE(h.P->CreateLayeredWindow());
    HWND w = h.P->Handle();
    EXPECT_FALSE(h.P->CreateLayeredWindow());
    EXPECT_EQ(h.P->Handle(), w);
}

TEST(ThreadedLayeredControl, NotThreadedTicksOnTheGuiThread) {
    TPushSpy spy;
    TThreadedHolder h;
    h.P->Start();
    ASSERT_NE(h.P->Handle(), nullptr);
    // The first tick runs at once.
    EXPECT_EQ(h.P->Ticks.load(), 1);
    EXPECT_EQ(h.P->TickThread.load(), GetCurrentThreadId());
    EXPECT_EQ(GetWindowThreadProcessId(h.P->Handle(), nullptr), GetCurrentThreadId());
    EXPECT_TRUE(lctest::WaitUntil([&] { return h.P->Ticks.load() >= 3; }));
    h.P->Free();
    h.P = nullptr;
    EXPECT_FALSE(RemoveAnimCallbacksOf(nullptr));
}

TEST(ThreadedLayeredControl, ThreadOwnsTheWindowAndTicksWhileTheGuiThreadSleeps) {
    ASSERT_NE(AnimTimer == nullptr && !AcquireSharedAnimTimer, true) << "no animation timer";
    TPushSpy spy;
    Destroyed = 0;
    auto* p = New<TTestPopup>(nullptr);
    p->SetThreaded(true);
    p->Start();
    ASSERT_NE(p->Thread(), nullptr);
    const DWORD tid = p->Thread()->ThreadID();
    ASSERT_TRUE(lctest::WaitUntil([&] { return p->Ticks.load() > 0; }));
    HWND w = p->Handle();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(w, nullptr), tid);
    EXPECT_NE(tid, GetCurrentThreadId());
    EXPECT_EQ(p->TickThread.load(), tid);
    EXPECT_EQ(spy.Last().Thread, tid);
    // The thread's floating-point presets.
    EXPECT_EQ(p->Csr.load(), DefaultMXCSR & ~0x3Fu);
    EXPECT_EQ(p->Cw.load(), 0x033Fu);

    const int before = spy.Count();
    Sleep(500); // the GUI thread blocked: the popup keeps going
    EXPECT_GE(spy.Count() - before, 10);

    HANDLE th = OpenThread(SYNCHRONIZE, FALSE, tid);
    ASSERT_NE(th, nullptr);
    p->Free();
    // Freeing returned after the thread destroyed its window and ended.
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(WaitForSingleObject(th, 0), WAIT_OBJECT_0);
    CloseHandle(th);
    EXPECT_EQ(Destroyed.load(), 1);
}

TEST(ThreadedLayeredControl, ReleaseFreesOnTheGuiThreadThroughTheUtilityWindow) {
    TPushSpy spy;
    Destroyed = 0;
    auto* p = New<TTestPopup>(nullptr);
    p->SetThreaded(true);
    p->Start();
    ASSERT_TRUE(lctest::WaitUntil([&] { return p->Handle() != nullptr; }));
    HWND w = p->Handle();
    p->Release();
    p->Release();
    EXPECT_EQ(Destroyed.load(), 0);
    ASSERT_TRUE(lctest::WaitUntil([&] { return Destroyed.load() > 0; }));
    EXPECT_EQ(Destroyed.load(), 1);
    EXPECT_FALSE(IsWindow(w));
}

TEST(ThreadedLayeredControl, ClockCountsFromTheReset) {
    TThreadedHolder h;
    h.P->ResetClock();
    EXPECT_EQ(h.P->Elapsed, 0);
    h.P->StartTime -= 120; // as if reset 120 ms ago
    h.P->UpdateClock();
    EXPECT_GE(h.P->Elapsed, 120);
    EXPECT_LT(h.P->Elapsed, 200);
    EXPECT_EQ(h.P->FrameTime, h.P->Elapsed);
    const Int32 e = h.P->Elapsed;
    h.P->StartTime -= 30;
    h.P->UpdateClock();
    EXPECT_GE(h.P->FrameTime, 30);
    EXPECT_EQ(h.P->Elapsed, e + h.P->FrameTime);
}
