// Alignment, anchors, margins and padding, scaling, inherited colours and
// fonts, the loading bracket, focus and keys.
#include "ControlsTestKit.h"

using namespace ctlkit;

namespace {
// The helper gives the control its bounds and alignment before its parent, so it joins the
// parent's layout with the size that its alignment is meant to start from.
TSolidGraphic* Add(TWinControl* parent, TAlign align, TRect bounds) {
    auto* c = New<TSolidGraphic>(nullptr);
    c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    c->SetAlign(align);
    c->SetParent(parent);
    return c;
}
} // namespace

// Each aligned child takes a strip off the free rectangle, and the client child gets what is left.
// In the plain case, top leaves 10..100 of the height, bottom cuts that to 10..80, and left and
// right then narrow 0..200 to 30..160. The strips keep their thickness while their length is
// replaced: top is added 50 wide and ends up 200 wide.
TEST(ControlsLayout, AlignTable) {
    struct Case {
        const char* Name;
        Int32 Padding;
        bool TopMargins;
        TRect Top, Bottom, Left, Right, Client;
    } cases[] = {
        {"plain", 0, false, {0, 0, 200, 10}, {0, 80, 200, 100}, {0, 10, 30, 80}, {160, 10, 200, 80}, {30, 10, 160, 80}},
        {"padding 5", 5, false, {5, 5, 195, 15}, {5, 75, 195, 95}, {5, 15, 35, 75}, {155, 15, 195, 75},
         {35, 15, 155, 75}},
        {"top with margins", 0, true, {3, 3, 197, 13}, {0, 80, 200, 100}, {0, 16, 30, 80}, {160, 16, 200, 80},
         {30, 16, 160, 80}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.Name);
        auto* p = New<TWinControl>(nullptr);
        p->SetBounds(0, 0, 200, 100);
        // Padding shrinks the area before any child is placed. With 5 on all sides, the 200 by 100
        // parent offers 5..195 by 5..95, so the bottom strip of 20 lies at 75..95.
        p->Padding()->SetMargins(k.Padding, k.Padding, k.Padding, k.Padding);
        auto* top = Add(p, alTop, {0, 0, 50, 10});
        // With margins on, the strip uses up its margin as well. Top sits at 3..13, and the 3
        // below it make left, right and client start at 16. Bottom has no such switch set and
        // stays flush with the edges.
        top->SetAlignWithMargins(k.TopMargins);
        auto* bottom = Add(p, alBottom, {0, 0, 50, 20});
        auto* left = Add(p, alLeft, {0, 0, 30, 5});
        auto* right = Add(p, alRight, {0, 0, 40, 5});
        auto* client = Add(p, alClient, {0, 0, 1, 1});
        // An unaligned child takes no part in the layout: neither the padding nor the strips may
        // move it.
        auto* free = Add(p, alNone, {7, 8, 9, 10});
        EXPECT_EQ(top->BoundsRect(), k.Top);
        EXPECT_EQ(bottom->BoundsRect(), k.Bottom);
        EXPECT_EQ(left->BoundsRect(), k.Left);
        EXPECT_EQ(right->BoundsRect(), k.Right);
        EXPECT_EQ(client->BoundsRect(), k.Client);
        EXPECT_EQ(free->BoundsRect(), (TRect{7, 8, 9, 10}));
        // Growing the parent keeps the layout's edges.
        p->SetBounds(0, 0, 300, 100);
        // Right keeps its width of 40 against the new edge, and client ends where right begins:
        // 300 - 40 = 260, less the padding. With padding 5 the two edges are 295 and 255.
        EXPECT_EQ(right->BoundsRect().Right, 300 - k.Padding);
        EXPECT_EQ(client->BoundsRect().Right, 260 - k.Padding);
        p->Free();
    }
}

// The parent grows by 100 across and 50 down around a control of 50 by 20 at 10,10. An anchor on
// the far edge alone moves the control by the full growth, anchors on both edges stretch it, and
// no anchor on an axis moves it by half, so 10 becomes 60 across and 35 down.
TEST(ControlsLayout, AnchorsFollowTheParentsSize) {
    struct Case {
        TAnchors Anchors;
        TRect Expected;
    } cases[] = {
        {akLeft | akTop, {10, 10, 60, 30}},
        {akRight | akBottom, {110, 60, 160, 80}},
        {akLeft | akRight, {10, 35, 160, 55}}, // no vertical anchor: centred
        {akLeft | akTop | akRight | akBottom, {10, 10, 160, 80}},
        {0, {60, 35, 110, 55}}, // neither edge: kept centred
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.Anchors));
        auto* p = New<TWinControl>(nullptr);
        p->SetBounds(0, 0, 200, 100);
        auto* c = Add(p, alNone, {10, 10, 60, 30});
        // The anchors are set while the parent still measures 200 by 100, so the later shifts come
        // from the resize alone.
        c->SetAnchors(k.Anchors);
        p->SetBounds(0, 0, 300, 150);
        EXPECT_EQ(c->BoundsRect(), k.Expected);
        p->SetBounds(0, 0, 200, 100); // and back
        // Shrinking must undo growing exactly. A control that drifted by a pixel per resize would
        // fail here.
        EXPECT_EQ(c->BoundsRect(), (TRect{10, 10, 60, 30}));
        p->Free();
    }
}

// The factor is 3/2. For the parent, left 5 gives 7.5 and becomes 8, top 6 gives 9, right 105
// gives 157.5 and becomes 158, and bottom 56 gives 84.
TEST(ControlsLayout, ChangeScaleScalesBoundsMarginsAndFonts) {
    auto* p = New<TWinControl>(nullptr);
    p->SetBounds(5, 6, 100, 50);
    p->Font()->SetHeight(-12); // an own font: no longer the parent's
    auto* c = Add(p, alNone, {10, 10, 30, 31});
    c->Margins()->SetMargins(3, 4, 5, 6);
    // The child is cut off from the parent's font first, so that its own height of -13 is what
    // gets scaled.
    c->SetParentFont(false);
    c->Font()->SetHeight(-13);
    auto* inherit = Add(p, alNone, {0, 0, 10, 10});
    p->ScaleBy(3, 2);
    // The edges are scaled (halves rounded away from zero), so neighbours
    // stay edge to edge.
    EXPECT_EQ(p->BoundsRect(), (TRect{8, 9, 158, 84}));
    // Bottom 31 gives 46.5 and becomes 47. The left margin of 3 gives 4.5 and becomes 5, and the
    // font height -13 gives -19.5 and becomes -20, since negative halves also go away from zero.
    EXPECT_EQ(c->BoundsRect(), (TRect{15, 15, 45, 47}));
    EXPECT_EQ(c->Margins()->Left(), 5);
    EXPECT_EQ(c->Margins()->Bottom(), 9);
    EXPECT_EQ(c->Font()->Height(), -20);
    EXPECT_EQ(p->Font()->Height(), -18);
    // Scaling must not turn an inherited font into an own one, or the child would stop following
    // its parent.
    EXPECT_TRUE(inherit->ParentFont());
    p->Free();
}

TEST(ControlsLayout, InsertedChildTakesTheParentsColourAndFont) {
    auto* p = New<TWinControl>(nullptr);
    p->SetColor(0x0000FF);
    p->Font()->SetName(L"Arial");
    auto* c = New<TSolidGraphic>(nullptr);
    // Without this default the checks below would say nothing about inheritance, so the test stops
    // here if it does not hold.
    ASSERT_TRUE(c->ParentColor());
    c->SetParent(p);
    EXPECT_EQ(c->Color(), 0x0000FF);
    EXPECT_EQ(c->Font()->Name(), L"Arial");
    // The colour is not just taken once on insertion: a later change of the parent reaches a child
    // that still has ParentColor set.
    p->SetColor(0x00FF00);
    EXPECT_EQ(c->Color(), 0x00FF00);
    EXPECT_TRUE(c->ParentColor());
    // An own colour stays.
    c->SetColor(0x123456);
    EXPECT_FALSE(c->ParentColor());
    p->SetColor(0xFF0000);
    EXPECT_EQ(c->Color(), 0x123456);
    EXPECT_EQ(p->GetBackColor(), 0xFF0000);
    p->Free();
}

// Both controls are put in the loading state by hand. The child's alClient has to wait until the
// parent's bracket is closed, because bounds set during loading are not final.
TEST(ControlsLayout, LoadingBracketDefersAlignmentToLoaded) {
    struct TLoadProbe : TSolidGraphic {
        using TSolidGraphic::TSolidGraphic;
        Int32 Loads = 0;
        bool LoadingSeen = false;
        void Loaded() override {
            ++Loads;
            // The state is sampled before the base Loaded is called, so nothing the base does to
            // it can affect the result.
            LoadingSeen = InState(csLoading);
            TSolidGraphic::Loaded();
        }
    };
    auto* p = New<TWinControl>(nullptr);
    p->BeginLoading();
    p->SetBounds(0, 0, 100, 50);
    auto* c = New<TLoadProbe>(nullptr);
    c->BeginLoading();
    c->SetBounds(0, 0, 10, 10);
    c->SetAlign(alClient);
    c->SetParent(p);
    EXPECT_EQ(c->BoundsRect(), (TRect{0, 0, 10, 10}));
    // Just the parent's bracket is closed here. The child opened one of its own, and it must be
    // ended from the parent, with a single Loaded call.
    p->EndLoading();
    EXPECT_EQ(c->Loads, 1);
    EXPECT_TRUE(c->LoadingSeen); // still set while Loaded runs
    EXPECT_FALSE(c->InState(csLoading | csReading));
    EXPECT_EQ(c->BoundsRect(), (TRect{0, 0, 100, 50}));
    p->Free();
}

// ---------------------------------------------------------------------------
namespace {
// Records who received which key and who gained or lost the focus, in order of arrival. The key is
// passed by reference, so a handler consumes it by setting it to 0; the entry is pushed before
// that and keeps the original key.
struct TKeyLog : TObject {
    std::vector<std::pair<TObject*, Word>> Downs;
    std::vector<TObject*> Enters, Exits;
    void KeyDown(TObject* S, Word& Key, TShiftState) {
        Downs.push_back({S, Key});
        if (Key == VK_F1) Key = 0; // the form takes F1
    }
    void ChildKeyDown(TObject* S, Word& Key, TShiftState) { Downs.push_back({S, Key}); }
    void Enter(TObject* S) { Enters.push_back(S); }
    void Exit(TObject* S) { Exits.push_back(S); }
    TKeyLog() = default;
    ~TKeyLog() override = default;
};
} // namespace

// SendMessageW returns after the window has handled the message, so the log can be read right
// after each call without pumping a queue.
TEST(ControlsKeys, KeyPreviewLetsTheFormTakeKeysFirst) {
    auto* log = New<TKeyLog>();
    auto* form = New<TCustomForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto* a = New<TWinControl>(nullptr);
    a->SetParent(form);
    auto* b = New<TWinControl>(nullptr);
    b->SetParent(form);
    form->OnKeyDown = TKeyEvent(log, &TKeyLog::KeyDown);
    a->OnKeyDown = TKeyEvent(log, &TKeyLog::ChildKeyDown);
    a->OnEnter = TNotifyEvent(log, &TKeyLog::Enter);
    a->OnExit = TNotifyEvent(log, &TKeyLog::Exit);
    b->OnEnter = TNotifyEvent(log, &TKeyLog::Enter);

    SendMessageW(a->Handle(), WM_KEYDOWN, VK_F1, 0);
    ASSERT_EQ(log->Downs.size(), 1u);
    EXPECT_EQ(log->Downs[0].first, a); // no preview: the focused control only
    log->Downs.clear();
    form->KeyPreview = true;
    SendMessageW(a->Handle(), WM_KEYDOWN, VK_F1, 0);
    SendMessageW(a->Handle(), WM_KEYDOWN, 'A', 0);
    // F1 shows up once because the form zeroes it and the child never sees it. 'A' is left alone
    // and passes from the form to the child.
    const std::vector<std::pair<TObject*, Word>> expected = {{form, VK_F1}, {form, 'A'}, {a, 'A'}};
    EXPECT_EQ(log->Downs, expected);

    // The window that gets the focus becomes the form's active control.
    SendMessageW(a->Handle(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(form->ActiveControl(), a);
    SendMessageW(b->Handle(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(form->ActiveControl(), b);
    // Giving b the focus raises a's OnExit as well as b's OnEnter. No OnExit is attached to b, so
    // the log holds one exit.
    EXPECT_EQ(log->Enters, (std::vector<TObject*>{a, b}));
    EXPECT_EQ(log->Exits, (std::vector<TObject*>{a}));
    // A control of another form is refused; a freed one is forgotten.
    auto* stranger = New<TWinControl>(nullptr);
    EXPECT_FALSE(form->SetFocusedControl(stranger));
    stranger->Free();
    b->Free();
    // Freeing the active control leaves no active control; the form does not fall back to a.
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_EQ(GetParentForm(a), form);
    form->Free();
    // The log is freed last, because the form's and the child's events point to it.
    log->Free();
}

TEST(ControlsMouseObject, CursorPosAndWheel) {
    // The lines below dereference this global, so a null pointer has to end the test here.
    ASSERT_NE(Mouse, nullptr);
    Mouse->SetCursorPos(TPoint{40, 50});
    EXPECT_EQ(Mouse->CursorPos(), (TPoint{40, 50}));
    EXPECT_GE(Mouse->WheelScrollLines(), 0);
}
