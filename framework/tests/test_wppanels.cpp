// The wallpaper painters, the panel's painted frame, the hosted panel's
// keys and wheel, and the docked child forms of a panel.
#include <gtest/gtest.h>

#include "AllTools.h"
#include "FormTestKit.h"
#include "WPControl_Forms.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Env2 = testing::AddGlobalTestEnvironment(new WorkAreasEnvironment);

// A bitmap whose every pixel names its own place: blue x, green y.
TDIBmp* CoordBitmap(Int32 W, Int32 H) {
    TDIBmp* b = New<TDIBmp>(W, H, 32, false);
    for (Int32 y = 0; y < H; ++y)
        for (Int32 x = 0; x < W; ++x) *reinterpret_cast<TPixel*>(b->PixelAddress(x, y)) = 0xFF000000u | (y << 8) | x;
    return b;
}
TPixel Coord(Int32 X, Int32 Y) { return 0xFF000000u | (Y << 8) | X; }

// The source column of target column X of the 30-pixel bitmap with
// margins 10 over E pixels: the first 20, then the middle repeated, the
// right margin in the last 10.
Int32 Source30(Int32 X, Int32 E) { return X < 20 ? X : X < E - 10 ? 10 + (X - 20) % 10 : 20 + (X - (E - 10)); }

struct PainterTest : testing::Test {
    TWPControl* Owner = New<TWPControl>(nullptr);
    TDIBmp* Bmp = CoordBitmap(30, 30);
    TWallpaper W;
    void SetUp() override {
        W.Bitmap = Bmp;
        W.Margins = TRect{10, 10, 10, 10};
        W.Owner = Owner;
    }
    void TearDown() override {
        FreeAndNil(Bmp);
        FreeAndNil(Owner);
    }
};
} // namespace

TEST_F(PainterTest, NinePatchIntoABitmapPixelExact) {
    struct Case {
        const char* Name;
        TPoint Offset;
        TRect Clip;
    };
    const Case cases[] = {
        {"whole", {0, 0}, {0, 0, 100, 50}},
        {"clip", {0, 0}, {25, 12, 71, 33}},
        {"offset -4", {-4, -4}, {0, 0, 100, 50}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDIB* t = NewTarget(110, 60, 0xFF123456);
        t->SetClipRect(c.Clip, 0);
        W.Offset = c.Offset;
        PaintWallpaperToDIB(W, t, 100, 50, 256);
        Int32 bad = 0;
        for (Int32 y = 0; y < 60; ++y)
            for (Int32 x = 0; x < 110; ++x) {
                const bool in = x >= c.Clip.Left && x < c.Clip.Right && y >= c.Clip.Top && y < c.Clip.Bottom;
                // With the offset the first piece starts 4 pixels into the bitmap.
                const Int32 sx = c.Offset.X && x < 16 ? x + 4 : c.Offset.X ? Source30(x + 4, 104) : Source30(x, 100);
                const Int32 sy = c.Offset.Y && y < 16 ? y + 4 : c.Offset.Y ? Source30(y + 4, 54) : Source30(y, 50);
                const TPixel want = in ? Coord(sx, sy) : 0xFF123456;
                if (PixelAt(t, x, y) != want && bad++ < 5) ADD_FAILURE() << x << "," << y;
            }
        EXPECT_EQ(bad, 0);
        FreeAndNil(t);
    }
}

TEST_F(PainterTest, TargetsSmallerThanTheMarginsAndNoMiddle) {
    // 6 x 6: narrower than the right margin, which shows from its start.
    TDIB* t = NewTarget(8, 8, 0);
    PaintWallpaperToDIB(W, t, 6, 6, 256);
    EXPECT_EQ(PixelAt(t, 0, 0), Coord(20, 20));
    EXPECT_EQ(PixelAt(t, 5, 5), Coord(25, 25));
    EXPECT_EQ(PixelAt(t, 6, 6), 0u);
    FreeAndNil(t);
    // Margins 15 of a 30-pixel bitmap over 80: the corners only, and an end.
    W.Margins = TRect{15, 15, 15, 15};
    t = NewTarget(80, 80, 0);
    PaintWallpaperToDIB(W, t, 80, 80, 256);
    EXPECT_EQ(PixelAt(t, 14, 14), Coord(14, 14));
    EXPECT_EQ(PixelAt(t, 79, 79), Coord(29, 29));
    EXPECT_EQ(PixelAt(t, 65, 0), Coord(15, 0));
    FreeAndNil(t);
}

TEST_F(PainterTest, A24BitWallpaperIsConverted) {
    TDIBmp* b24 = New<TDIBmp>(30, 30, 24, false);
    for (Int32 y = 0; y < 30; ++y)
        for (Int32 x = 0; x < 30; ++x) {
            Byte* p = b24->PixelAddress(x, y);
            p[0] = Byte(x);
            p[1] = Byte(y);
            p[2] = 0;
        }
    W.Bitmap = b24;
    TDIB* t = NewTarget(100, 50, 0);
    PaintWallpaperToDIB(W, t, 100, 50, 256);
    EXPECT_EQ(PixelAt(t, 0, 0), Coord(0, 0));
    EXPECT_EQ(PixelAt(t, 45, 25), Coord(Source30(45, 100), Source30(25, 50)));
    EXPECT_EQ(PixelAt(t, 99, 49), Coord(29, 29));
    FreeAndNil(t);
    FreeAndNil(b24);
}

TEST_F(PainterTest, NinePatchIntoADeviceContextMatchesTheBitmapPainter) {
    TDIB* a = NewTarget(100, 50, 0);
    TDIB* b = NewTarget(100, 50, 0);
    PaintWallpaperToDIB(W, a, 100, 50, 256);
    PaintWallpaper(W, b->DC(), 100, 50);
    GdiFlush();
    for (Int32 y = 0; y < 50; ++y)
        for (Int32 x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(b, x, y) & 0xFFFFFF, PixelAt(a, x, y) & 0xFFFFFF) << x << "," << y;
    FreeAndNil(a);
    FreeAndNil(b);
}

TEST_F(PainterTest, WithoutABitmapTheOwnersColourAtTheFillOpacity) {
    Owner->SetColor(static_cast<TColor>(0x00FF0000)); // blue, red in the low byte
    W.Bitmap = nullptr;
    for (Int32 opacity : {0, 128, 256}) {
        SCOPED_TRACE(opacity);
        TDIB* t = NewTarget(10, 10, 0xFF000000);
        PaintWallpaperToDIB(W, t, 10, 10, opacity);
        const TPixel want = opacity == 0 ? 0xFF000000u : opacity == 128 ? 0xFF00007Fu : 0xFF0000FFu;
        EXPECT_EQ(PixelAt(t, 3, 3) & 0xFFFFFF, want & 0xFFFFFF);
        FreeAndNil(t);
    }
    // A bitmap without pixels counts as none.
    TDIBmp* empty = New<TDIBmp>();
    W.Bitmap = empty;
    TDIB* t = NewTarget(4, 4, 0);
    PaintWallpaperToDIB(W, t, 4, 4, 256);
    EXPECT_EQ(PixelAt(t, 1, 1) & 0xFFFFFF, 0x0000FFu);
    FreeAndNil(t);
    FreeAndNil(empty);
}

namespace {
// A top-level wallpaper panel shown at (X, Y).
template <class T> T* ShowPanel(Int32 X, Int32 Y, Int32 W, Int32 H) {
    T* p = New<T>(nullptr);
    p->SetBounds(X, Y, W, H);
    p->HandleNeeded();
    ShowWindow(p->Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(p->Handle());
    return p;
}
} // namespace

TEST(WPPanel, OnPaintReplacesTheWallpaper) {
    TWPControlForm* p = ShowPanel<TWPControlForm>(300, 10, 40, 30);
    p->SetColor(static_cast<TColor>(0x000000FF));
    Int32 calls = 0;
    struct Counter {
        Int32* N;
        void Hit(TObject*) { ++*N; }
    } counter{&calls};
    p->OnPaint = TNotifyEvent(&counter, &Counter::Hit);
    TDIB* t = NewTarget(40, 30, 0xFF00FF00);
    PaintRootInto(p, t);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(PixelAt(t, 20, 15), 0xFF00FF00u);
    p->OnPaint = TNotifyEvent();
    PaintRootInto(p, t);
    EXPECT_EQ(PixelAt(t, 20, 15), 0xFFFF0000u);
    FreeAndNil(t);
    FreeAndNil(p);
}

TEST(WPPanel, PaintedFrameWithoutABitmap) {
    TWPControlForm* p = New<TWPControlForm>(nullptr);
    p->SetColor(static_cast<TColor>(0x00406080));
    p->SetWindowBorder(TRect{4, 4, 4, 4});
    p->SetBounds(360, 10, 40, 30);
    p->HandleNeeded();
    SetWindowPos(p->Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOACTIVATE);
    ShowWindow(p->Handle(), SW_SHOWNOACTIVATE);
    RedrawWindow(p->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    RECT cr;
    GetClientRect(p->Handle(), &cr);
    EXPECT_EQ(cr.right, 32);
    EXPECT_EQ(cr.bottom, 22);
    TColorShades s;
    s.Init(0x406080, 86);
    HDC dc = GetWindowDC(p->Handle());
    EXPECT_EQ(GetPixel(dc, 0, 0), 0u);
    EXPECT_EQ(GetPixel(dc, 39, 29), 0u);
    EXPECT_EQ(GetPixel(dc, 5, 1), s.Lighter);
    EXPECT_EQ(GetPixel(dc, 1, 5), s.Lighter);
    EXPECT_EQ(GetPixel(dc, 5, 28), s.Darker);
    EXPECT_EQ(GetPixel(dc, 38, 5), s.Darker);
    EXPECT_EQ(GetPixel(dc, 2, 2), 0x406080u);
    EXPECT_EQ(GetPixel(dc, 3, 20), 0x406080u);
    EXPECT_EQ(GetPixel(dc, 36, 26), 0x406080u);
    ReleaseDC(p->Handle(), dc);
    FreeAndNil(p);
}

namespace {
// A plain window of another "program": records the keys it hears; it may
// send them back to the child that passed them.
struct HostWindow {
    static inline std::vector<UINT> Keys;
    static inline bool Echo = false;
    HWND Wnd = nullptr;
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_KEYDOWN || m == WM_KEYUP) {
            Keys.push_back(static_cast<UINT>(w));
            if (Echo)
                if (HWND child = GetWindow(h, GW_CHILD)) SendMessageW(child, m, w, l);
            return 0;
        }
        return DefWindowProcW(h, m, w, l);
    }
    HostWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"LcTestHost";
        RegisterClassW(&wc);
        Wnd = CreateWindowExW(0, L"LcTestHost", L"host", WS_POPUP | WS_CLIPCHILDREN, 420, 10, 200, 150, nullptr, nullptr,
                              wc.hInstance, nullptr);
        ShowWindow(Wnd, SW_SHOWNOACTIVATE);
        Keys.clear();
        Echo = false;
    }
    ~HostWindow() { DestroyWindow(Wnd); }
};

struct KeyEater {
    void Key(TObject*, Word& Key, TShiftState) {
        if (Key == 'A') Key = 0;
    }
};

class TWheelQuick : public TSolidQuick {
  public:
    using TSolidQuick::TSolidQuick;
    Int32 Wheels = 0;
    bool DoMouseWheel(TShiftState, Int32, TPoint) override { return ++Wheels, true; }

  protected:
    ~TWheelQuick() override = default;
};
} // namespace

TEST(HostedPanel, ParentedShownHiddenAndPlacedByHandle) {
    HostWindow host;
    TWPControlForm* p = New<TWPControlForm>(nullptr);
    p->SetBounds(0, 0, 80, 60);
    SetParentWindowEx(p, host.Wnd);
    EXPECT_EQ(GetParent(p->Handle()), host.Wnd);
    EXPECT_TRUE(IsWindowVisible(p->Handle()));
    SetParentWindowEx(p, nullptr);
    EXPECT_FALSE(p->Visible());
    EXPECT_EQ(p->ParentWindow(), nullptr);
    // By a form's handle, never as its child control.
    TForm* f = New<TForm>(nullptr);
    SetParentEx(p, nullptr, f);
    EXPECT_EQ(p->Parent(), nullptr);
    EXPECT_EQ(p->ParentWindow(), f->Handle());
    SetParentEx(p, host.Wnd, nullptr);
    EXPECT_EQ(p->ParentWindow(), host.Wnd);
    // A window that is gone counts as none.
    HWND dead = CreateWindowExW(0, L"LcTestHost", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(dead);
    SetParentWindowEx(p, dead);
    EXPECT_EQ(p->ParentWindow(), nullptr);
    EXPECT_FALSE(p->Visible());
    // A host that destroys its window while hosting takes the panel's
    // window with it; the panel can be taken back and hosted again.
    {
        HostWindow other;
        SetParentWindowEx(p, other.Wnd);
        ASSERT_TRUE(p->HandleAllocated());
        DestroyWindow(other.Wnd);
        other.Wnd = nullptr;
        EXPECT_FALSE(p->HandleAllocated());
        SetParentWindowEx(p, nullptr);
    }
    SetParentWindowEx(p, host.Wnd);
    EXPECT_EQ(GetParent(p->Handle()), host.Wnd);
    FreeAndNil(p);
    FreeAndNil(f);
}

// An 80 x 60 panel with one child at (10, 10, 40, 40).
template <class C> TWPControlForm* NewPanelWithChild(C*& Child) {
    auto* p = New<TWPControlForm>(nullptr);
    p->SetBounds(0, 0, 80, 60);
    Child = New<C>(nullptr);
    Child->SetBounds(10, 10, 40, 40);
    Child->SetParent(p);
    return p;
}

TEST(HostedPanel, KeysTheHostSeesAndTheWheelDuringItsCapture) {
    HostWindow host;
    TWheelQuick* child = nullptr;
    TWPControlForm* p = NewPanelWithChild(child);
    KeyEater eater;
    p->OnKeyDown = TKeyEvent(&eater, &KeyEater::Key);
    SetParentWindowEx(p, host.Wnd);
    PumpMessages();
    SendMessageW(p->Handle(), WM_KEYDOWN, 'B', 0);
    SendMessageW(p->Handle(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(HostWindow::Keys, std::vector<UINT>{'B'});
    // A host that sends the key back is not answered again.
    HostWindow::Echo = true;
    SendMessageW(p->Handle(), WM_KEYDOWN, 'C', 0);
    EXPECT_EQ(HostWindow::Keys, (std::vector<UINT>{'B', 'C'}));
    HostWindow::Echo = false;

    POINT pt{30, 30};
    ClientToScreen(p->Handle(), &pt);
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    SetCapture(host.Wnd);
    EXPECT_EQ(SendMessageW(p->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at), 1);
    EXPECT_EQ(child->Wheels, 0);
    ReleaseCapture();
    SendMessageW(p->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), at);
    EXPECT_EQ(child->Wheels, 1);
    // Where nothing of the panel's takes it, the panel has it; never the host.
    Int32 own = 0;
    struct TOwnWheel {
        Int32* N;
        void Wheel(TObject*, TShiftState, Int32, TPoint, bool& Handled) { ++*N, Handled = true; }
    } ownWheel{&own};
    p->OnMouseWheel = TMouseWheelEvent(&ownWheel, &TOwnWheel::Wheel);
    POINT edge{75, 55};
    ClientToScreen(p->Handle(), &edge);
    EXPECT_EQ(SendMessageW(p->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(edge.x, edge.y)), 1);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(child->Wheels, 1);
    FreeAndNil(p);
}

namespace {
// A windowed child that hands its key notifications to its parent's window
// first, as a panel with forwarded keys does; it keeps a key only when the
// parent's answer is 0.
class TForwardingChild : public TQuickCustomControl {
  public:
    using TQuickCustomControl::TQuickCustomControl;
    std::vector<Word> Downs, Ups;
    void WndProc(TMessage& M) override {
        if ((M.Msg == CN_KEYDOWN || M.Msg == CN_KEYUP) && Parent()) {
            if (const LRESULT r = SendMessageW(Parent()->Handle(), M.Msg, M.WParam, M.LParam)) {
                M.Result = r;
                return;
            }
        }
        TQuickCustomControl::WndProc(M);
    }
    void KeyDown(Word& Key, TShiftState) override { Downs.push_back(Key); }
    void KeyUp(Word& Key, TShiftState) override { Ups.push_back(Key); }

  protected:
    ~TForwardingChild() override = default;
};

struct KeyCounter {
    std::vector<Word> Downs, Ups;
    void Down(TObject*, Word& Key, TShiftState) {
        Downs.push_back(Key);
        if (Key == 'A') Key = 0;
    }
    void Up(TObject*, Word& Key, TShiftState) {
        Ups.push_back(Key);
        if (Key == 'A') Key = 0;
    }
};
} // namespace

TEST(HostedPanel, KeyNotificationsOfItsChildrenReachItsKeyEvents) {
    HostWindow host;
    TForwardingChild* child = nullptr;
    TWPControlForm* p = NewPanelWithChild(child);
    KeyCounter keys;
    p->OnKeyDown = TKeyEvent(&keys, &KeyCounter::Down);
    p->OnKeyUp = TKeyEvent(&keys, &KeyCounter::Up);
    SetParentWindowEx(p, host.Wnd);
    PumpMessages();
    // The panel consumes A: the child never sees it; B it leaves to the child.
    for (const UINT m : {WM_KEYDOWN, WM_KEYUP})
        for (const Word k : {Word('A'), Word('B')}) SendMessageW(child->Handle(), m, k, 0);
    EXPECT_EQ(keys.Downs, (std::vector<Word>{'A', 'B'}));
    EXPECT_EQ(keys.Ups, (std::vector<Word>{'A', 'B'}));
    EXPECT_EQ(child->Downs, std::vector<Word>{'B'});
    EXPECT_EQ(child->Ups, std::vector<Word>{'B'});
    EXPECT_TRUE(HostWindow::Keys.empty()); // the child's keys are not the host's
    // A key of the panel's own window raises its event once and goes on to
    // the host when it is left alone.
    keys.Downs.clear();
    SendMessageW(p->Handle(), WM_KEYDOWN, 'B', 0);
    SendMessageW(p->Handle(), WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(keys.Downs, (std::vector<Word>{'B', 'A'}));
    EXPECT_EQ(HostWindow::Keys, std::vector<UINT>{'B'});
    FreeAndNil(p);
}

TEST(WPPanel, DockedChildFormsFollowTheRightEdgeOrWiden) {
    TWPControl* p = ShowPanel<TWPControl>(10, 200, 100, 80);
    p->SetOptions(wpSnapChildren);
    auto child = [&](Int32 L, Int32 T, Int32 W, Int32 H, TWPControlOptions O) {
        TCustomWPForm* f = New<TCustomWPForm>(nullptr);
        f->SetBorderStyle(TFormBorderStyle::bsNone);
        f->ScreenSnap = true;
        f->SetOptions(O);
        f->SetParent(p);
        f->SetBounds(L, T, W, H);
        f->Show();
        return f;
    };
    TCustomWPForm* attached = child(60, 0, 40, 20, 0);
    TCustomWPForm* widening = child(0, 30, 100, 20, wpSnapHResize);
    TCustomWPForm* gridded = child(0, 55, 100, 20, wpSnapHResize);
    gridded->SetSizingSnap(TPoint{10, 10});
    TCustomWPForm* free = child(10, 60, 20, 10, 0);
    const TRect freeBefore = free->BoundsRect();
    p->SetBounds(10, 200, 157, 80);
    EXPECT_EQ(attached->BoundsRect(), (TRect{117, 0, 157, 20}));
    EXPECT_EQ(widening->BoundsRect(), (TRect{0, 30, 157, 50}));
    EXPECT_EQ(gridded->Width() % 10, 0); // the client width on its grid of 10
    EXPECT_GT(gridded->Width(), 100);
    EXPECT_EQ(free->BoundsRect(), freeBefore);
    FreeAndNil(p);
}

TEST(WPForm, FrameAndClientShowOneImage) {
    TDIBmp* bmp = CoordBitmap(30, 30);
    auto* f = New<TWPForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetOptions(f->Options() & ~wpPlainBackground);
    f->SetBmp(bmp);
    f->SetBounds(10, 420, 30, 30);
    f->SetWindowBorder(TRect{4, 4, 4, 4});
    f->ShowNoActivate();
    RedrawWindow(f->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpMessages();
    HDC dc = GetWindowDC(f->Handle());
    // Colours read back red low: blue x is byte 2, green y byte 1.
    auto at = [&](Int32 X, Int32 Y) { return Cardinal(GetPixel(dc, X, Y)); };
    auto want = [](Int32 X, Int32 Y) { return Cardinal((X << 16) | (Y << 8)); };
    for (const TPoint p : {TPoint{1, 10}, TPoint{10, 2}, TPoint{10, 10}, TPoint{20, 15}, TPoint{3, 3}}) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        EXPECT_EQ(at(p.X, p.Y), want(p.X, p.Y));
    }
    ReleaseDC(f->Handle(), dc);
    FreeAndNil(f);
    FreeAndNil(bmp);
}
