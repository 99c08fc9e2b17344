// The windowed quick controls' services: scrolling and moving children,
// children's bounds and z-order, gestures while a menu is open, dropped
// files, touch hit testing, and a windowless control's own WM_PAINT.
#include <gtest/gtest.h>
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "QuickControlHooks.h"
#define LC_FIXTURE_SLOT 2
#include "QuickFixture.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
template <class T> using Own = TOwned<T>;

// The system's drop record (the shell header that declares it is left out).
struct TDropFiles {
    DWORD pFiles;
    POINT pt;
    BOOL fNC;
    BOOL fWide;
};

// A hand-built drop of wide file names at a client point.
HGLOBAL MakeDrop(const std::vector<std::wstring>& Names, POINT Pt) {
    size_t chars = 2; // the list ends with an empty name
    for (const auto& n : Names) chars += n.size() + 1;
    HGLOBAL h = GlobalAlloc(GHND, sizeof(TDropFiles) + chars * sizeof(wchar_t));
    auto* d = static_cast<TDropFiles*>(GlobalLock(h));
    d->pFiles = sizeof(TDropFiles);
    d->pt = Pt;
    d->fWide = TRUE;
    auto* p = reinterpret_cast<wchar_t*>(reinterpret_cast<BYTE*>(d) + sizeof(TDropFiles));
    for (const auto& n : Names) {
        std::copy(n.begin(), n.end(), p);
        p += n.size() + 1;
    }
    GlobalUnlock(h);
    return h;
}

struct TDropLog : TObject {
    std::vector<String> Names;
    TPoint Point{};
    Int32 Calls = 0;
    void Dropped(TStringList* L, TPoint P) {
        ++Calls;
        for (Int32 i = 0; i < L->Count(); ++i) Names.push_back(L->Strings(i));
        Point = P;
    }
};

// Fake touch evaluators: a score per rectangle's left edge.
struct TTouchFake {
    static inline std::vector<std::pair<LONG, UINT16>> Scores;
    static inline std::vector<LONG> Evaluated;
    static BOOL WINAPI Evaluate(const RECT* R, const TOUCH_HIT_TESTING_INPUT*, TOUCH_HIT_TESTING_PROXIMITY_EVALUATION* E) {
        Evaluated.push_back(R->left);
        E->score = 4095;
        for (auto& s : Scores)
            if (s.first == R->left) E->score = s.second;
        E->adjustedPoint = POINT{R->left, R->top};
        return TRUE;
    }
    static LRESULT WINAPI Pack(const TOUCH_HIT_TESTING_INPUT*, const TOUCH_HIT_TESTING_PROXIMITY_EVALUATION* E) {
        return LRESULT(E->score) * 100000 + E->adjustedPoint.x;
    }
};

struct TGestureFake {
    static inline std::vector<GESTURECONFIG> Configs;
    static BOOL WINAPI Set(HWND, DWORD, UINT N, PGESTURECONFIG C, UINT) {
        for (UINT i = 0; i < N; ++i) Configs.push_back(C[i]);
        return TRUE;
    }
};
} // namespace

TEST_F(QuickFixture, ScrollQuickRectFlags) {
    HWND w = Root->Handle();
    const TRect all{0, 0, 40, 40}; // the panel's, at (10, 50) of the root
    // 0x01 over a rectangle that is all pending already: nothing more.
    RECT pending{10, 50, 50, 90};
    InvalidateRect(w, &pending, FALSE);
    ScrollQuickRect(Panel, all, 0, 5, 0x01);
    EXPECT_EQ(UpdateRects(w), (std::vector<TRect>{{10, 50, 50, 90}}));
    // 0x02 invalidates the rectangle instead of moving pixels.
    ValidateAll(w);
    ScrollQuickRect(Panel, TRect{0, 0, 40, 10}, 0, 5, 0x02);
    EXPECT_EQ(UpdateRects(w), (std::vector<TRect>{{10, 50, 50, 60}}));
    // No flags: the pixels move, the uncovered strip is invalidated.
    ValidateAll(w);
    ScrollQuickRect(Panel, all, 0, 5, 0);
    EXPECT_EQ(UpdateBox(w), (TRect{10, 50, 50, 55}));
    // 0x01 with a part pending: that part moves with the pixels.
    ValidateAll(w);
    RECT part{10, 60, 50, 65};
    InvalidateRect(w, &part, FALSE);
    ScrollQuickRect(Panel, all, 0, 5, 0x01);
    EXPECT_TRUE(Covers(w, 12, 52));
    EXPECT_TRUE(Covers(w, 12, 67));
    EXPECT_FALSE(Covers(w, 12, 62));
    // Nothing for a zero offset or a hidden control.
    ValidateAll(w);
    ScrollQuickRect(Panel, all, 0, 0, 0x02);
    Panel->Hide();
    ValidateAll(w);
    ScrollQuickRect(Panel, all, 0, 5, 0x02);
    EXPECT_TRUE(UpdateRects(w).empty());
}

TEST_F(QuickFixture, MoveChildrenSkipsNoScrollAndAligned) {
    B->SetNoScroll(true);
    auto* top = Add<TSolidQuick>(Root, 0, 0, 100, 5, 0xFF000001);
    top->SetAlign(alTop);
    Own<TPosSpy> panelSpy(New<TPosSpy>()), plainSpy(New<TPosSpy>());
    panelSpy->Attach(Panel);
    plainSpy->Attach(Plain);
    EnsurePaintList(Root);
    MoveChildren(Root, 5, 3, SWP_NOACTIVATE);
    EXPECT_EQ(A->BoundsRect(), (TRect{15, 13, 45, 43}));
    EXPECT_EQ(B->BoundsRect(), (TRect{50, 10, 80, 40}));
    EXPECT_EQ(top->BoundsRect(), (TRect{0, 0, 100, 5}));
    EXPECT_EQ(Panel->BoundsRect(), (TRect{15, 53, 55, 93}));
    EXPECT_EQ(Plain->BoundsRect(), (TRect{65, 63, 95, 93}));
    // The root repaints composited children; a plain window redraws itself.
    EXPECT_NE(panelSpy->LastFlags & SWP_NOREDRAW, 0u);
    EXPECT_EQ(plainSpy->LastFlags & SWP_NOREDRAW, 0u);
    EXPECT_EQ(QuickCanvasOf(Root)->PaintList()->State, 0);
    Panel->WindowProc = panelSpy->Old;
    Plain->WindowProc = plainSpy->Old;
    // No offset: nothing.
    MoveChildren(Root, 0, 0, 0);
    EXPECT_EQ(A->Left(), 15);
}

TEST_F(QuickFixture, ChildrenBoundsAndPlacement) {
    TRect r;
    Root->GetChildrenBounds(r, 1);
    EXPECT_EQ(r, (TRect{10, 10, 90, 90}));
    Own<TSolidPanel> empty(New<TSolidPanel>(nullptr));
    empty->GetChildrenBounds(r, 1);
    EXPECT_EQ(r, (TRect{INT32_MAX, INT32_MAX, 0, 0}));
    empty->GetChildrenBounds(r, 0);
    EXPECT_EQ(r, (TRect{INT32_MAX, INT32_MAX, -INT32_MAX, -INT32_MAX}));

    auto* second = Add<TSolidPanel>(Root, 0, 0, 10, 10, 0xFF000002);
    EnsurePaintList(Root);
    second->PlaceNextTo(Panel, false);
    EXPECT_EQ(Root->WinControls(0), second);
    EXPECT_EQ(Root->WinControls(1), Panel);
    EXPECT_EQ(QuickCanvasOf(Root)->PaintList()->State, 0);
    second->PlaceNextTo(Plain, true);
    EXPECT_EQ(Root->WinControls(1), Plain);
    EXPECT_EQ(Root->WinControls(2), second);
    // Not siblings: nothing.
    second->PlaceNextTo(empty.get(), false);
    EXPECT_EQ(Root->WinControls(2), second);
}

TEST_F(QuickFixture, GestureNotifyWhileAMenuIsOpen) {
    auto& f = BindQuickTouchFunctions();
    const auto savedSet = f.SetGestureConfig;
    f.SetGestureConfig = &TGestureFake::Set;
    static bool menuOpen, closes;
    IsQuickMenuActiveHook = [] { return menuOpen; };
    CloseActiveQuickMenuOnClickOutsideHook = [] { return closes; };
    const struct {
        bool Open, Closes, Blocked;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Open << c.Closes);
        menuOpen = c.Open;
        closes = c.Closes;
        TGestureFake::Configs.clear();
        Panel->Perform(WM_GESTURENOTIFY, 0, 0);
        if (c.Blocked) {
            ASSERT_EQ(TGestureFake::Configs.size(), 1u);
            EXPECT_EQ(TGestureFake::Configs[0].dwID, 0u);
            EXPECT_EQ(TGestureFake::Configs[0].dwWant, 0u);
            EXPECT_EQ(TGestureFake::Configs[0].dwBlock, DWORD(GC_ALLGESTURES));
        } else {
            EXPECT_TRUE(TGestureFake::Configs.empty());
        }
    }
    IsQuickMenuActiveHook = nullptr;
    CloseActiveQuickMenuOnClickOutsideHook = nullptr;
    f.SetGestureConfig = savedSet;
}

TEST_F(QuickFixture, DroppedFiles) {
    Own<TDropLog> log(New<TDropLog>());
    const std::wstring longName = L"C:\\" + std::wstring(300, L'x') + L".wav";
    const std::wstring wide = L"C:\\\u00e9t\u00e9 \u4e2d.wav";
    const struct {
        const char* Name;
        bool Handler;
        std::vector<std::wstring> Files;
        Int32 Calls;
    } cases[] = {
        {"three names, long and wide", true, {L"C:\\a.wav", longName, wide}, 1},
        {"no handler", false, {L"C:\\a.wav"}, 0},
        {"no files", true, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        log->Names.clear();
        log->Calls = 0;
        Panel->SetOnDropFiles(c.Handler ? TOnDropFilesEvent(log.get(), &TDropLog::Dropped) : TOnDropFilesEvent());
        HGLOBAL h = MakeDrop(c.Files, POINT{7, 9});
        EXPECT_EQ(Panel->Perform(WM_DROPFILES, reinterpret_cast<NativeUInt>(h), 0), 0);
        EXPECT_EQ(log->Calls, c.Calls);
        if (c.Calls) {
            EXPECT_EQ(log->Names, (std::vector<String>(c.Files.begin(), c.Files.end())));
            EXPECT_EQ(log->Point, (TPoint{7, 9}));
        }
        EXPECT_EQ(GlobalFlags(h), UINT(GMEM_INVALID_HANDLE)); // the drop was finished
    }
    // The window accepts drops exactly while a handler is set.
    Panel->SetOnDropFiles(TOnDropFilesEvent(log.get(), &TDropLog::Dropped));
    EXPECT_NE(GetWindowLongPtrW(Panel->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
    Panel->SetOnDropFiles(TOnDropFilesEvent());
    EXPECT_EQ(GetWindowLongPtrW(Panel->Handle(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
}

TEST_F(QuickFixture, TouchHitTesting) {
    auto& f = BindQuickTouchFunctions();
    const auto savedEval = f.EvaluateProximityToRect;
    const auto savedPack = f.PackTouchHitTestingProximityEvaluation;
    f.EvaluateProximityToRect = &TTouchFake::Evaluate;
    f.PackTouchHitTestingProximityEvaluation = &TTouchFake::Pack;
    TOUCH_HIT_TESTING_INPUT in{};
    in.point = POINT{25, 65};
    const NativeInt lp = reinterpret_cast<NativeInt>(&in);
    const TPoint p1 = P1->ClientToScreen(TPoint{}), p2 = P2->ClientToScreen(TPoint{});
    const struct {
        const char* Name;
        UINT16 Score1, Score2;
        LRESULT Expected;
    } cases[] = {
        {"a tie goes to the later child", 100, 100, 100 * 100000 + p2.X},
        {"the lower score wins", 50, 100, 50 * 100000 + p1.X},
        {"both at the start score: the later child", 4095, 4095, 4095 * 100000 + p2.X},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTouchFake::Scores = {{p1.X, c.Score1}, {p2.X, c.Score2}};
        TTouchFake::Evaluated.clear();
        EXPECT_EQ(Panel->Perform(WM_TOUCHHITTESTING, 0, lp), c.Expected);
        // The panel itself lacks the touch flag: only the children count.
        EXPECT_EQ(TTouchFake::Evaluated, (std::vector<LONG>{p1.X, p2.X}));
    }
    // No touch targets: the start score and the input point.
    P1->SetSolid(false);
    P2->SetSolid(false);
    EXPECT_EQ(Panel->Perform(WM_TOUCHHITTESTING, 0, lp), 4095 * 100000 + 25);
    // With the touch flag the panel's own rectangle is the first candidate.
    SetControlQuickFlags(Panel, GetQuickFlags(Panel) | qfTouch);
    TTouchFake::Evaluated.clear();
    const TPoint pp = Panel->ClientToScreen(TPoint{});
    TTouchFake::Scores = {{pp.X, 7}};
    EXPECT_EQ(Panel->Perform(WM_TOUCHHITTESTING, 0, lp), 7 * 100000 + pp.X);
    // Without the evaluators the system's own handling answers.
    f.EvaluateProximityToRect = nullptr;
    f.PackTouchHitTestingProximityEvaluation = nullptr;
    TTouchFake::Evaluated.clear();
    const LRESULT def = DefWindowProcW(Panel->Handle(), WM_TOUCHHITTESTING, 0, lp);
    EXPECT_EQ(Panel->Perform(WM_TOUCHHITTESTING, 0, lp), def);
    EXPECT_TRUE(TTouchFake::Evaluated.empty());
    f.EvaluateProximityToRect = savedEval;
    f.PackTouchHitTestingProximityEvaluation = savedPack;
}

TEST_F(QuickFixture, NonClientHitTestFollowsTheHitFlag) {
    EXPECT_EQ(Panel->Perform(WM_NCHITTEST, 0, 0), HTCLIENT);
    SetControlQuickFlags(Panel, GetQuickFlags(Panel) & ~qfHitTest);
    EXPECT_EQ(Panel->Perform(WM_NCHITTEST, 0, 0), HTTRANSPARENT);
}

namespace {
// Paints the left half of its box, or all of it, through its canvas's
// device context.
class THalfPainter : public TQuickGraphicControl {
  public:
    using TQuickGraphicControl::TQuickGraphicControl;
    Int32 Paints = 0;
    bool HadDIB = false;
    bool Whole = false;
    void Paint() override {
        ++Paints;
        TQuickControlCanvasEx* c = Canvas();
        HadDIB = c->DIB != nullptr;
        RECT r{0, 0, Whole ? Width() : Width() / 2, Height()};
        HBRUSH b = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        FillRect(c->Handle(), &r, b);
        DeleteObject(b);
    }

  protected:
    ~THalfPainter() override = default;
};

COLORREF ScreenPixel(HWND Wnd, Int32 X, Int32 Y) {
    HDC dc = GetDC(Wnd);
    const COLORREF c = GetPixel(dc, X, Y);
    ReleaseDC(Wnd, dc);
    return c;
}
} // namespace

TEST(QuickGraphicPaint, OwnPaintUnderAPlainParent) {
    // A scratch bitmap left dirty by an earlier paint.
    TDIB* dirty = GetScratchDIB(200, 200, false);
    dirty->FillRect(TRect{0, 0, 200, 200}, 0xFFFF00FF, 256);
    ReleaseScratchDIB(dirty);
    Own<TPlainChild> parent(New<TPlainChild>(nullptr));
    parent->SetColor(static_cast<TColor>(0x00204060));
    parent->SetBounds(1650, 50, 40, 30);
    auto* q = New<THalfPainter>(nullptr);
    q->SetBounds(10, 5, 20, 20);
    q->SetParent(parent.get());
    parent->HandleNeeded();
    ShowWindow(parent->Handle(), SW_SHOWNOACTIVATE);
    SetWindowPos(parent->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    const HWND w = parent->Handle();
    // Unbuffered: straight onto the window's device context; what the
    // control leaves alone keeps the parent's ground.
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(q->Paints, 1);
    EXPECT_FALSE(q->HadDIB);
    EXPECT_EQ(ScreenPixel(w, 12, 10), 0x563412u); // painted
    EXPECT_EQ(ScreenPixel(w, 25, 10), 0x204060u); // left alone, not the scratch's magenta
    EXPECT_EQ(ScreenPixel(w, 5, 10), 0x204060u); // beside the control
    // Buffered: into a scratch bitmap of the box, copied at once.
    q->SetQuickFlags(q->QuickFlags() | qfBuffered);
    q->Whole = true;
    RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    EXPECT_EQ(q->Paints, 2);
    EXPECT_TRUE(q->HadDIB);
    EXPECT_EQ(ScreenPixel(w, 25, 10), 0x563412u);
    EXPECT_EQ(ScreenPixel(w, 5, 10), 0x204060u);
    // From a compositor's buffer: drawn straight into it, in both cases.
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered);
        q->SetQuickFlags(buffered ? (q->QuickFlags() | qfBuffered) : (q->QuickFlags() & ~qfBuffered));
        Own<TDIB> t(NewTarget(20, 20));
        q->Perform(WM_PAINT, reinterpret_cast<NativeUInt>(t->DC()), PaintTargetParam(t.get()));
        GdiFlush();
        EXPECT_TRUE(q->HadDIB);
        EXPECT_EQ(PixelAt(t.get(), 15, 15) & 0xFFFFFF, 0x123456u);
    }
    // No device context: nothing.
    const Int32 paints = q->Paints;
    q->Perform(WM_PAINT, 0, 0);
    EXPECT_EQ(q->Paints, paints);
}

namespace {
struct TWheelLog : TObject {
    std::vector<std::pair<TObject*, Int32>> Turns;
    void Wheel(TObject* S, TShiftState, Int32 Delta, TPoint, bool& Handled) {
        Turns.emplace_back(S, Delta);
        Handled = true;
    }
};
} // namespace

TEST_F(QuickFixture, WheelGoesToTheControlUnderThePoint) {
    Own<TWheelLog> log(New<TWheelLog>());
    A->OnMouseWheel = TMouseWheelEvent(log.get(), &TWheelLog::Wheel);
    TMessage m;
    m.Msg = CM_MOUSEWHEEL;
    m.WParam = NativeUInt(120) << 16;
    m.LParam = PointToLParam(A->ClientToScreen(TPoint{15, 15}));
    ForwardMouseWheel(Root, m, false);
    EXPECT_EQ(m.Result, 1);
    EXPECT_EQ(log->Turns, (std::vector<std::pair<TObject*, Int32>>{{A, 120}}));
    // Not sent back to the control that forwards it.
    m.Result = 0;
    ForwardMouseWheel(A, m, false);
    EXPECT_EQ(m.Result, 0);
    EXPECT_EQ(log->Turns.size(), 1u);
}

TEST(QuickWinControls, FlagSettersAndErasing) {
    Own<TSolidPanel> p(New<TSolidPanel>(nullptr));
    EXPECT_EQ(p->QuickFlags(), TQuickFlags(qfHitTest));
    p->SetNoFlicker(true);
    EXPECT_EQ(GetQuickFlags(p.get()), TQuickFlags(qfHitTest | qfBuffered));
    // Solid ends transparent both ways, as both descriptions of it agree.
    p->SetSolid(false);
    EXPECT_EQ(GetQuickFlags(p.get()) & (qfHitTest | qfTransparent), TQuickFlags(qfTransparent));
    p->SetSolid(true);
    EXPECT_EQ(GetQuickFlags(p.get()) & (qfHitTest | qfTransparent), TQuickFlags(qfHitTest | qfTransparent));
    EXPECT_EQ(p->ControlStyle & (csOpaque | csQuickTransparent), csQuickTransparent);
    // Without the erase flag nothing is erased, and the answer is "erased".
    p->SetBounds(0, 0, 8, 8);
    p->HandleNeeded();
    Own<TDIB> d(NewTarget(8, 8, 0xFF010203));
    EXPECT_EQ(p->Perform(WM_ERASEBKGND, reinterpret_cast<NativeUInt>(d->DC()), 0), 1);
    GdiFlush();
    EXPECT_EQ(PixelAt(d.get(), 4, 4), 0xFF010203u);
}

TEST(QuickWinControls, AdoptingTheMainMetricsScalesOnce) {
    Own<TSolidPanel> form(New<TSolidPanel>(nullptr));
    form->SetBounds(0, 0, 20, 10);
    auto* child = New<TSolidQuick>(nullptr);
    child->SetBounds(2, 2, 4, 4);
    child->SetParent(form.get());
    EXPECT_EQ(GetDispMetrics(child), DefaultDispMetrics);
    MainDispMetrics->SetPPI(192, 192);
    AdoptMainDispMetrics(form.get());
    AdoptMainDispMetrics(form.get()); // already held: not scaled again
    EXPECT_EQ(form->Width(), 40);
    EXPECT_EQ(child->BoundsRect(), (TRect{4, 4, 12, 12}));
    EXPECT_EQ(GetDispMetrics(form.get()), MainDispMetrics);
    EXPECT_EQ(GetDispMetrics(child), MainDispMetrics);
    EXPECT_EQ(QuickCanvasOf(form.get())->PaintList()->LockCount, 0);
    // A new child takes its parent's metrics.
    auto* late = New<TSolidQuick>(nullptr);
    late->SetParent(form.get());
    EXPECT_EQ(GetDispMetrics(late), MainDispMetrics);
    MainDispMetrics->SetPPI(96, 96);
}
