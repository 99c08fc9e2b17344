// The quick controls' own behaviour: paint alpha and bounds through the
// root, window styles, outside rectangle and scaling, hit tests, the
// context-menu filter, the disabled fade and the synthetic capture releases.
#include <gtest/gtest.h>

#include "FakeAnimTimer.h"
#define LC_FIXTURE_SLOT 1
#include "QuickFixture.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
template <class T> using Own = TOwned<T>;

struct TEventLog : TObject {
    std::vector<std::pair<TObject*, Int32>> Ups; // sender, button
    std::vector<TPoint> UpPoints;
    Int32 Resizes = 0;
    std::vector<TObject*> Popups;
    void Up(TObject* S, TMouseButton B, TShiftState, Int32 X, Int32 Y) {
        Ups.emplace_back(S, B);
        UpPoints.push_back(TPoint{X, Y});
    }
    void Resized(TObject*) { ++Resizes; }
    void Popup(TObject* S, TPoint, bool&) { Popups.push_back(S); }
};

} // namespace

TEST_F(QuickFixture, SetPaintAlphaTable) {
    const struct {
        Int32 To;
        bool Stale;
    } steps[] = {{200, true}, {100, false}, {1, false}, {0, true}, {256, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.To);
        EnsurePaintList(Root);
        ValidateAll(Root->Handle());
        SetPaintAlpha(A, s.To);
        EXPECT_EQ(QuickCanvasOf(Root)->PaintList()->State == 0, s.Stale);
        EXPECT_EQ(UpdateBox(Root->Handle()), (TRect{10, 10, 40, 40}));
    }
    // A transparent leaf hides nothing: its alpha never changes the list.
    A->SetTransparent(true);
    EnsurePaintList(Root);
    SetPaintAlpha(A, 200);
    EXPECT_EQ(QuickCanvasOf(Root)->PaintList()->State, 1);
    // The same value again does nothing at all.
    ValidateAll(Root->Handle());
    SetPaintAlpha(A, 200);
    EXPECT_TRUE(UpdateRects(Root->Handle()).empty());
}

TEST_F(QuickFixture, WindowlessSetBounds) {
    Own<TEventLog> log(New<TEventLog>());
    A->OnResize = TNotifyEvent(log.get(), &TEventLog::Resized);
    EnsurePaintList(Root);
    A->SetBounds(10, 10, 30, 30);
    EXPECT_EQ(log->Resizes, 0);
    EXPECT_TRUE(UpdateRects(Root->Handle()).empty());
    EXPECT_EQ(QuickCanvasOf(Root)->PaintList()->State, 1);
    A->SetBounds(12, 10, 30, 30);
    EXPECT_TRUE(Covers(Root->Handle(), 10, 10)); // the old place
    EXPECT_TRUE(Covers(Root->Handle(), 41, 39)); // the new one
    EXPECT_EQ(QuickCanvasOf(Root)->PaintList()->State, 0);
    EXPECT_EQ(A->ClientRect(), (TRect{0, 0, 30, 30}));
}

TEST_F(QuickFixture, WindowedSetBoundsTable) {
    Own<TPosSpy> spy(New<TPosSpy>());
    spy->Attach(Panel);
    const struct {
        const char* Name;
        bool Transparent;
        TRect Bounds;
        Int32 Calls;
        UINT Set, Clear;
    } cases[] = {
        {"same bounds", false, {10, 50, 50, 90}, 0, 0, 0},
        {"move", false, {12, 50, 52, 90}, 1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE, SWP_NOCOPYBITS},
        {"transparent move", true, {14, 50, 54, 90}, 1, SWP_NOSIZE | SWP_NOCOPYBITS, 0},
        {"resize", false, {14, 50, 60, 90}, 1, SWP_NOZORDER, SWP_NOSIZE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Panel->SetTransparent(c.Transparent);
        spy->Changing = 0;
        spy->LastFlags = 0;
        Panel->SetBounds(c.Bounds.Left, c.Bounds.Top, c.Bounds.Width(), c.Bounds.Height());
        EXPECT_EQ(spy->Changing, c.Calls);
        EXPECT_EQ(spy->LastFlags & c.Set, c.Set);
        EXPECT_EQ(spy->LastFlags & c.Clear, 0u);
        EXPECT_EQ(Panel->BoundsRect(), c.Bounds);
    }
    Panel->WindowProc = spy->Old;
}

TEST_F(QuickFixture, WindowedMovesAndGrowthReachTheRoot) {
    // A transparent move: the old and the new place.
    Panel->SetTransparent(true);
    ValidateAll(Root->Handle());
    Panel->SetBounds(15, 50, 40, 40);
    EXPECT_TRUE(Covers(Root->Handle(), 11, 51));
    EXPECT_TRUE(Covers(Root->Handle(), 54, 89));
    // An opaque composited child that grows: the new strip must be repainted
    // by the root, since the child's own paint only validates.
    Panel->SetTransparent(false);
    FlushPaints();
    Panel->SetBounds(15, 50, 48, 40);
    EXPECT_TRUE(Covers(Root->Handle(), 58, 55));
    Own<TDIB> d(Composite());
    EXPECT_EQ(PixelAt(d.get(), 58, 55), PanelFill); // the new strip, clear of the plain window
}

TEST_F(QuickFixture, ClipChildrenFollowsTheRootFlag) {
    auto clips = [](TWinControl* W) { return (GetWindowLongPtrW(W->Handle(), GWL_STYLE) & WS_CLIPCHILDREN) != 0; };
    EXPECT_FALSE(clips(Root));
    EXPECT_TRUE(clips(Panel));
    SetPaintRoot(Panel, true);
    EXPECT_FALSE(clips(Panel));
    EXPECT_TRUE(IsPaintRoot(Panel));
    EXPECT_EQ(GetQuickFlags(Panel) & qfBuffered, qfBuffered);
    Panel->RecreateWnd();
    EXPECT_FALSE(clips(Panel));
    SetPaintRoot(Panel, false);
    EXPECT_TRUE(clips(Panel));
    EXPECT_TRUE(IsComposited(Panel));
}

TEST_F(QuickFixture, PaintRootSearchAndOffsets) {
    TPoint off{1, 1};
    EXPECT_EQ(FindPaintRoot(P2, &off), Root);
    EXPECT_EQ(off, (TPoint{1 + 20 + 10, 1 + 20 + 50}));
    off = TPoint{};
    EXPECT_EQ(FindPaintRoot(Root, &off), Root);
    EXPECT_EQ(off, TPoint{});
    Own<TSolidQuick> loose(New<TSolidQuick>(nullptr));
    EXPECT_EQ(FindParentPaintRoot(loose.get()), nullptr);
    EXPECT_EQ(GetParentBackColor(loose.get()), static_cast<TColor>(0xFF000000));
    // The root invalidates its own window.
    InvalidateQuick(Root);
    EXPECT_EQ(UpdateBox(Root->Handle()), (TRect{0, 0, 100, 100}));
}

TEST(QuickControls, OutsideRectScalingAndFontClamps) {
    Own<TSolidQuick> c(New<TSolidQuick>(nullptr));
    c->SetBounds(0, 0, 20, 10);
    c->Margins()->SetMargins(4, 4, 4, 4);
    c->SetHotMargins(true);
    EXPECT_EQ(c->ClientRect(), (TRect{-4, -4, 24, 14}));
    c->ScaleBy(2, 1);
    EXPECT_EQ(c->Width(), 40);
    EXPECT_EQ(c->ClientRect(), (TRect{-8, -8, 48, 28}));
    c->SetHotMargins(false);
    EXPECT_EQ(c->ClientRect(), (TRect{0, 0, 40, 20}));

    c->CreateQuickFont();
    const struct {
        Single From;
        Int32 M, D;
        Single To;
    } fonts[] = {{0.75f, 2, 3, 1.0f}, {600, 2, 1, 1000}, {12, 3, 2, 18}};
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.From);
        c->QuickFont()->SetSize(f.From);
        c->ScaleBy(f.M, f.D);
        EXPECT_NEAR(c->QuickFont()->GetSize(), f.To, 1e-4);
    }
    // A font that follows its parent is not scaled on its own.
    c->QuickFont()->SetSize(12);
    c->SetParentFont(true);
    c->ScaleBy(2, 1);
    EXPECT_NEAR(c->QuickFont()->GetSize(), 12, 1e-4);

    Own<TSolidPanel> w(New<TSolidPanel>(nullptr));
    w->CreateQuickFont();
    w->QuickFont()->SetSize(800);
    w->ScaleBy(2, 1);
    EXPECT_NEAR(w->QuickFont()->GetSize(), 1000, 1e-4);
}

TEST(QuickControls, HitTests) {
    Own<TSolidQuick> c(New<TSolidQuick>(nullptr));
    c->SetBounds(0, 0, 20, 40);
    const struct {
        bool Flag;
        Int32 Y;
        NativeInt Result;
    } cases[] = {{true, 10, 0}, {true, 11, 1}, {false, 11, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Y);
        c->SetQuickFlags(k.Flag ? (c->QuickFlags() | qfDesignHitTest) : (c->QuickFlags() & ~qfDesignHitTest));
        EXPECT_EQ(c->Perform(CM_DESIGNHITTEST, 0, PointToLParam(TPoint{5, k.Y})), k.Result);
    }
    EXPECT_EQ(c->Perform(CM_HITTEST, 0, 0), 1);
    c->SetSolid(false);
    EXPECT_EQ(c->Perform(CM_HITTEST, 0, 0), 0);
    EXPECT_NE(c->ControlStyle & csNoStdEvents, 0u);
    c->SetSolid(true);
    EXPECT_EQ(c->ControlStyle & csNoStdEvents, 0u);
    // Transparent swaps the opaque style for the transparent one.
    c->SetTransparent(true);
    EXPECT_EQ(c->ControlStyle & (csOpaque | csQuickTransparent), csQuickTransparent);
    // The touch and drag tests.
    c->ControlStyle |= csTouch;
    EXPECT_TRUE(GetQuickDragKind(c.get(), ssTouch | ssLeft));
    EXPECT_FALSE(GetQuickDragKind(c.get(), ssTouch | ssCommand));
    c->ControlStyle &= ~csTouch;
    EXPECT_FALSE(GetQuickDragKind(c.get(), ssTouch));
}

TEST_F(QuickFixture, ContextMenuOnlyOnTheControlThatTookThePress) {
    Own<TEventLog> log(New<TEventLog>());
    A->OnContextPopup = TContextPopupEvent(log.get(), &TEventLog::Popup);
    B->OnContextPopup = TContextPopupEvent(log.get(), &TEventLog::Popup);
    A->Perform(WM_RBUTTONDOWN, 0, PointToLParam(TPoint{5, 5}));
    EXPECT_EQ(ContextMenuControl, A);
    const NativeInt at = PointToLParam(A->ClientToScreen(TPoint{5, 5}));
    EXPECT_EQ(B->Perform(WM_CONTEXTMENU, 0, at), 1);
    EXPECT_TRUE(log->Popups.empty());
    A->Perform(WM_CONTEXTMENU, 0, at);
    EXPECT_EQ(log->Popups, (std::vector<TObject*>{A}));
    // A press from touch on a touch control is not recorded.
    B->ControlStyle |= csTouch;
    SetMessageExtraInfo(static_cast<LPARAM>(0xFF515780));
    B->Perform(WM_RBUTTONDOWN, 0, PointToLParam(TPoint{5, 5}));
    SetMessageExtraInfo(0);
    EXPECT_EQ(ContextMenuControl, A);
    // A freed control is not left recorded.
    FreeAndNil(A);
    EXPECT_EQ(ContextMenuControl, nullptr);
}

TEST_F(QuickFixture, DisabledFadeOnTheAnimationTimer) {
    TWithFakeAnimTimer timer;
    auto run = [&](Int32 MaxTicks) {
        std::vector<Int32> seq{A->FPaintAlpha};
        for (Int32 i = 0; i < MaxTicks && !timer.Fake.Ticks.empty(); ++i) {
            timer.Fake.Tick(16);
            seq.push_back(A->FPaintAlpha);
        }
        return seq;
    };
    A->SetShowDisabled(true); // the first step runs at once
    const std::vector<Int32> in = run(100);
    const std::vector<Int32> expectIn{238, 222, 208, 195, 184, 175, 166, 158, 152, 146, 140, 136, 132, 128,
                                      125, 122, 119, 117, 115, 113, 112, 110, 109, 108, 107, 106, 106, 105,
                                      104, 104, 103, 103, 103, 102, 102, 102, 102, 101, 101, 101, 101, 100};
    EXPECT_EQ(in, expectIn);
    EXPECT_TRUE(timer.Fake.Ticks.empty());
    EXPECT_EQ(A->DisabledLevel(), 1.0f);
    EXPECT_TRUE(A->GetShowDisabled());
    // The disabled look: the control at alpha 100 over what lies behind.
    Own<TDIB> d(Composite());
    EXPECT_EQ(PixelAt(d.get(), 25, 25), Lerp(RootFill, AFill, 100));

    A->SetShowDisabled(false);
    const std::vector<Int32> out = run(100);
    const std::vector<Int32> expectOut{134, 161, 181, 198, 210, 220, 228, 234, 239, 243, 246,
                                       248, 250, 251, 252, 253, 254, 254, 255, 255, 256};
    EXPECT_EQ(out, expectOut);
    EXPECT_EQ(A->DisabledLevel(), 0.0f);

    // Reversed half way: it turns back from where it is.
    A->SetShowDisabled(true);
    for (int i = 0; i < 5; ++i) timer.Fake.Tick(16);
    const Int32 mid = A->FPaintAlpha;
    EXPECT_EQ(mid, 175);
    A->SetShowDisabled(false);
    EXPECT_EQ(A->FPaintAlpha, mid);
    timer.Fake.Tick(16);
    EXPECT_GT(A->FPaintAlpha, mid);
    EXPECT_LT(A->FPaintAlpha, mid + 30);
    run(100);
    EXPECT_EQ(A->FPaintAlpha, 256);

    // Hidden: straight to the end state, nothing registered.
    A->Hide();
    A->SetShowDisabled(true);
    EXPECT_EQ(A->FPaintAlpha, 100);
    EXPECT_TRUE(timer.Fake.Ticks.empty());
    A->Show();
    // Freed mid-fade: its step leaves the timer.
    A->SetShowDisabled(false);
    EXPECT_FALSE(timer.Fake.Ticks.empty());
    FreeAndNil(A);
    EXPECT_TRUE(timer.Fake.Ticks.empty());
}

TEST_F(QuickFixture, DisabledLookWithoutAnimationTimer) {
    ASSERT_EQ(AnimTimer, nullptr);
    A->SetShowDisabled(true);
    EXPECT_EQ(A->FPaintAlpha, 100);
    A->SetShowDisabled(false);
    EXPECT_EQ(A->FPaintAlpha, 256);
}

TEST_F(QuickFixture, WindowedFadeStep) {
    TWithFakeAnimTimer timer;
    struct TFading : TSolidPanel {
        using TSolidPanel::TSolidPanel;
        void Start() {
            FDisabledLevel = 0;
            AddAnimCallback(AnimMethod<&TQuickCustomControl::DisabledFadeStep>(static_cast<TQuickCustomControl*>(this)),
                            true);
        }
    };
    auto* f = Add<TFading>(Root, 0, 0, 10, 10, 0xFF000000);
    f->Start();
    EXPECT_EQ(f->FPaintAlpha, 238);
    while (!timer.Fake.Ticks.empty()) timer.Fake.Tick(16);
    EXPECT_EQ(f->FPaintAlpha, 100);
}

TEST_F(QuickFixture, SyntheticReleasesWhenTheWindowLosesTheCapture) {
    Own<TEventLog> log(New<TEventLog>());
    A->OnMouseUp = TMouseEvent(log.get(), &TEventLog::Up);
    Root->OnMouseUp = TMouseEvent(log.get(), &TEventLog::Up);
    SetQuickCapture(A);
    EXPECT_EQ(QuickCaptureControl, A);
    EXPECT_EQ(GetCapture(), Root->Handle());
    EXPECT_TRUE(log->Ups.empty());
    SetCapture(Plain->Handle());
    // Both stand, as each path names its own: the window's with mbLeft, the
    // windowless holder's with mbRight, both at (-1, -1).
    const std::vector<std::pair<TObject*, Int32>> expect{{Root, mbLeft}, {A, mbRight}};
    EXPECT_EQ(log->Ups, expect);
    EXPECT_EQ(log->UpPoints, (std::vector<TPoint>{{-1, -1}, {-1, -1}}));
    EXPECT_EQ(QuickCaptureControl, nullptr);
    ReleaseCapture();
    // Releasing for another control leaves the capture alone.
    SetQuickCapture(A);
    ReleaseQuickCapture(B);
    EXPECT_EQ(QuickCaptureControl, A);
    ReleaseQuickCapture(A);
    EXPECT_EQ(QuickCaptureControl, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(QuickFixture, SetBoundsKeepAnchorsKeepsTheRulesWhileTheParentHoldsItsAlignment) {
    // Anchored to both sides: 10 from the root's left, 40 from its right.
    B->SetAnchors(akLeft | akTop | akRight);
    struct Case {
        const char* Name;
        bool Held;
        Int32 Width; // after the root widens by 60
    };
    for (const Case& c : {Case{"held: the rules stay", true, 110}, Case{"plain: new rules", false, 130}}) {
        SCOPED_TRACE(c.Name);
        Root->SetBounds(Root->Left(), Root->Top(), 100, 100);
        B->SetBounds(10, 10, 50, 30);
        B->ControlState |= csPaintCopy; // a guard: other state is kept
        if (c.Held) Root->DisableAlign();
        // The control sizes itself (a knob making its size even, a label
        // fitting its text) while a scaling step holds the root's alignment.
        SetBoundsKeepAnchors(B, 10, 10, 70, 30);
        EXPECT_EQ(B->Width(), 70);
        EXPECT_FALSE(B->AnchorMove);
        EXPECT_EQ(B->ControlState & (csAligning | csPaintCopy), csPaintCopy);
        Root->SetBounds(Root->Left(), Root->Top(), 160, 100); // the real window grows
        if (c.Held) Root->EnableAlign();
        EXPECT_EQ(B->Left(), 10);
        EXPECT_EQ(B->Width(), c.Width);
        B->ControlState &= ~csPaintCopy;
    }
}
