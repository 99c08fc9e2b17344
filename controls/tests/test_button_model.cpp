// The button model: press and click rules, the highlight level over time,
// the popup point at each edge and the accelerator.
#include <gtest/gtest.h>

#include "BtnFrames.h"
#include "ButtonTestKit.h"
#include "FakeTouch.h"
#include "QuickAnimTimer.h"

using namespace lctest;

namespace {
// Works one button through presses, messages and touch contacts and compares its state, its click
// count and the calls a recording menu received. Rules that depend on options are tables of cases
// run on the same button, so each case first sets the options it relies on and clears the records
// of the one before. The timed tests use ButtonFX, where a fake timer replaces the real one: a
// state change registers a tick, and the highlight level then moves by the milliseconds the test
// hands out. That makes the durations exact and independent of the machine.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);

// Adds the fake timer to the button fixture and takes care of the two global animation settings
// the tests change. Both are saved by member initialisers, which run before SetUp overwrites
// anything, and TearDown restores them so that later tests see the old values.
class ButtonFX : public ButtonFixture {
  public:
    TWithFakeAnimTimer Timer;
    Int32 SavedLevel = FancyAnimations;
    bool SavedHV = HighVisibilityOn;
    void SetUp() override {
        ButtonFixture::SetUp();
        // At 0 the level jumps straight to its end and no tick is registered, so the timed tests
        // need this above 0.
        FancyAnimations = 2;
        Fake().Elapsed = 0; // the call at registration moves nothing
    }
    void TearDown() override {
        // The button goes first, while the settings it ran with are still in force.
        ButtonFixture::TearDown();
        FancyAnimations = SavedLevel;
        HighVisibilityOn = SavedHV;
    }
    TFakeAnimTimer& Fake() { return Timer.Fake; }
    // Milliseconds of 1 ms ticks until the tick is removed.
    Int32 RunToRest(Int32 Limit = 20000) {
        Int32 ms = 0;
        // The limit ends the loop for a tick that is never removed, such as a blink on a button
        // that stays down. Callers then find Ticks not empty, or a time equal to the limit.
        while (!Fake().Ticks.empty() && ms < Limit) {
            Fake().Tick(1);
            ++ms;
        }
        // Registering a tick calls it once with Elapsed; a value left from this run would move the
        // level before the next run starts counting.
        Fake().Elapsed = 0;
        return ms;
    }
};
} // namespace

// ---------------------------------------------------------------------------
TEST_F(ButtonFixture, PressMoveReleaseByOptions) {
    // A press shows the state the release would give, and leaving the button takes that back. For
    // the stay down button that starts down: the press lifts it (false), moving out puts it back
    // (true), moving in lifts it again (false), and the release keeps that with one click. With
    // tbDirectClick the click comes at the press, and on a stay down button the later moves change
    // nothing. With tbNoRelease a button that is already down ignores the whole sequence.
    struct Case {
        const char* Name;
        TTransBtnOptions Options;
        bool StayDown, StartDown;
        // Down after press, move out, move in, release; clicks after press and at the end.
        bool Down[4];
        Int32 ClicksAtPress, Clicks;
    } cases[] = {
        {"push", 0, false, false, {true, false, true, false}, 0, 1},
        {"stay down, up", 0, true, false, {true, false, true, true}, 0, 1},
        {"stay down, down", 0, true, true, {false, true, false, false}, 0, 1},
        {"no release on a down button", tbNoRelease, true, true, {true, true, true, true}, 0, 0},
        {"no release on an up button", tbNoRelease, true, false, {true, false, true, true}, 0, 1},
        {"direct click", tbDirectClick, false, false, {true, false, true, false}, 1, 1},
        {"direct click stay down", tbDirectClick, true, false, {true, true, true, true}, 1, 1},
        {"no lost focus", tbNoLostFocus, false, false, {true, true, true, false}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        B->SetOptions(tbHasDownGlyph | c.Options);
        B->SetStayDown(c.StayDown);
        // Set after StayDown, and before the records are cleared, so the starting state is in
        // place and cannot add to the case's clicks.
        B->SetDown(c.StartDown);
        Clicks->Senders.clear();
        Press();
        EXPECT_EQ(B->Down(), c.Down[0]);
        EXPECT_EQ(ClickCount(), c.ClicksAtPress);
        // 20 pixels beyond the right edge, while the mouse button is still held.
        Move(BtnW + 20, 5);
        EXPECT_EQ(B->Down(), c.Down[1]);
        Move(10, 10);
        EXPECT_EQ(B->Down(), c.Down[2]);
        Release();
        EXPECT_EQ(B->Down(), c.Down[3]);
        EXPECT_EQ(ClickCount(), c.Clicks);
        EXPECT_EQ(B->PressState(), 2);
        // Value mirrors Down as 1 or 0, whichever way the state was reached.
        EXPECT_EQ(B->Value(), B->Down() ? 1 : 0);
    }
}

TEST_F(ButtonFixture, ReleaseOutsideOrWithoutPressGivesNoClick) {
    B->SetStayDown(false);
    // The pointer never comes back before the release, so the press is abandoned and the button is
    // up again.
    Press();
    Move(BtnW + 20, 5);
    Release(BtnW + 20, 5);
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(ClickCount(), 0);
    // A release that ends no press on the button, while it is hovered.
    B->UpdateHover(true);
    // Confirms the hover, so the absent click can only be due to the absent press.
    ASSERT_TRUE(B->Hover());
    B->MouseUp(mbLeft, 0, 10, 10);
    EXPECT_EQ(ClickCount(), 0);
}

TEST_F(ButtonFixture, DisablingADownToggleDropsItAtOnce) {
    // This fixture has no fake timer to advance, so both level checks have to hold right after the
    // call that causes them.
    B->SetFXType(FX_Blend);
    B->SetDown(true);
    B->SetDownInstant(true); // level at rest, full
    ASSERT_EQ(B->FXLevel(), FXFull);
    // Disabling clears the toggle and drops the level from full to 0 in the same call, with no
    // fade.
    B->SetEnabled(false);
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(B->FXLevel(), 0);
}

TEST_F(ButtonFixture, GlyphOffsetsAndSize) {
    // Offsets count the frames that are present, after the normal one at 0, in the order down,
    // disabled, hover. Down plus hover gives 1 and 2, since no disabled frame lies between them. A
    // missing frame gives 0, except that down borrows the hover frame: disabled plus hover puts
    // hover at 2, and down is 2 as well.
    struct Case {
        TTransBtnOptions Options;
        Int32 DownOff, DisabledOff, OverOff;
    } cases[] = {
        {0, 0, 0, 0},
        {tbHasDownGlyph, 1, 0, 0},
        {tbHasDownGlyph | tbHasDisabledGlyph, 1, 2, 0},
        {tbHasDownGlyph | tbHasDisabledGlyph | tbHasOnOverGlyph, 1, 2, 3},
        {tbHasDownGlyph | tbHasOnOverGlyph, 1, 0, 2},
        {tbHasOnOverGlyph, 1, 0, 1}, // the hover frame serves as down frame
        {tbHasDisabledGlyph | tbHasOnOverGlyph, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        B->SetOptions(c.Options | tbAutoSize);
        EXPECT_EQ(B->DownGlyphOffset(), c.DownOff);
        EXPECT_EQ(B->DisabledGlyphOffset(), c.DisabledOff);
        EXPECT_EQ(B->OverGlyphOffset(), c.OverOff);
    }
    // The strip was drawn for 48 PPI and is shown at 96, so 24 x 96 / 48 = 48 and 16 x 96 / 48 =
    // 32.
    B->SetGlyphSize(24, 16, 48); // 96 PPI metrics: twice the size
    EXPECT_EQ(B->GlyphWidth(), 48);
    EXPECT_EQ(B->GlyphHeight(), 32);
    B->SetGlyphSize(24, 16, 0); // no strip resolution: taken as the display's
    EXPECT_EQ(B->GlyphWidth(), 24);
    EXPECT_EQ(B->GlyphHeight(), 16);
}

// ---------------------------------------------------------------------------
TEST_F(ButtonFX, AttackAndReleaseTimes) {
    B->SetFXType(FX_Blend);
    B->SetStayDown(true);
    B->SetDown(true);
    // A single registration matters: with two ticks the level would move twice per millisecond and
    // the times below would be halved.
    ASSERT_EQ(Fake().Ticks.size(), 1u);
    EXPECT_NEAR(RunToRest(), 145, 2);
    EXPECT_EQ(B->FXLevel(), FXFull);
    B->SetDown(false);
    EXPECT_NEAR(RunToRest(), 192, 2);
    EXPECT_EQ(B->FXLevel(), 0);

    // The time for a full swing is 12288 divided by the speed, in milliseconds. Speed 12288
    // therefore needs one tick, and speed 1, set for the release below, needs 12288.
    B->SetFXAttack(12288);
    B->SetDown(true);
    Fake().Tick(1);
    EXPECT_EQ(B->FXLevel(), FXFull);
    EXPECT_TRUE(Fake().Ticks.empty());
    B->SetFXRelease(1);
    // Tick(1) was called directly here and not through RunToRest, so the elapsed time has to be
    // cleared by hand before the next registration.
    Fake().Elapsed = 0;
    B->SetDown(false);
    EXPECT_EQ(RunToRest(), 12288); // 12.288 s to fall
}

TEST_F(ButtonFX, SpeedsAreClampedAndLongStallsDoNotWrap) {
    // Speeds are held between 1 and 12288. A speed of 0 would never finish and a negative one
    // would run the wrong way, so both become 1.
    B->SetFXAttack(0);
    EXPECT_EQ(B->FXAttack(), 1);
    B->SetFXRelease(100000);
    EXPECT_EQ(B->FXRelease(), 12288);
    B->SetFXAttack(-5);
    EXPECT_EQ(B->FXAttack(), 1);
    B->SetFXType(FX_Blend);
    B->SetFXAttack(12288);
    B->SetStayDown(true);
    Fake().Elapsed = 0;
    B->SetDown(true);
    // The product is 4,915,200,000, above the 4,294,967,296 that 32 bits can count. The level
    // still has to stop exactly at full, and at 0 on the way back.
    Fake().Tick(400000); // 400000 x 12288 runs past 32 bits
    EXPECT_EQ(B->FXLevel(), FXFull);
    B->SetDown(false);
    Fake().Tick(400000);
    EXPECT_EQ(B->FXLevel(), 0);
}

TEST_F(ButtonFX, BlinkOnPressAlternatesWhileDown) {
    B->SetFXType(FX_Blend);
    B->SetFXBlink(FX_BlinkOnPress);
    // At this speed in both directions one tick covers the whole range, so the four readings show
    // the bare alternation with no levels in between.
    B->SetFXAttack(12288);
    B->SetFXRelease(12288);
    B->SetStayDown(true);
    B->SetDown(true);
    std::vector<Int32> levels;
    for (int i = 0; i < 4; ++i) {
        Fake().Tick(1);
        levels.push_back(B->FXLevel());
    }
    EXPECT_EQ(levels, (std::vector<Int32>{FXFull, 0, FXFull, 0}));
    // Unlike a plain fade, the blink keeps its tick for as long as the button is down.
    EXPECT_FALSE(Fake().Ticks.empty());
    B->SetDown(false);
    // A blink that failed to stop would run into the limit of 100 and leave its tick behind, which
    // the next check catches.
    RunToRest(100);
    EXPECT_TRUE(Fake().Ticks.empty());
    EXPECT_EQ(B->FXLevel(), 0);
}

TEST_F(ButtonFX, ArrowBumpDecaysAndTheTickEnds) {
    B->SetOptions(tbHasDownGlyph | tbDownArrow);
    B->SetStayDown(true);
    B->SetDown(true);
    // The bump starts at its full height with the press itself, before any tick has run.
    EXPECT_EQ(B->ArrowBump(), 1.0f);
    ASSERT_EQ(Fake().Ticks.size(), 1u);
    const Int32 ms = RunToRest();
    // Exactly 0: the decay alone only gets close, so the remainder is cut off at the rest
    // threshold.
    EXPECT_EQ(B->ArrowBump(), 0.0f);
    // Falling to 1/100 in 650 ms, the bump reaches 1/4096 after about 650 x ln 4096 / ln 100 =
    // 1174 ms, which lies between the two bounds.
    EXPECT_GT(ms, 650); // 1 % left after 650 ms, rest at 1/4096
    EXPECT_LT(ms, 1300);
}

TEST_F(ButtonFX, JumpsToTheEndWithoutAnimationOrWhenHidden) {
    B->SetFXType(FX_Blend);
    B->SetStayDown(true);
    FancyAnimations = 0;
    B->SetDown(true);
    EXPECT_EQ(B->FXLevel(), FXFull);
    EXPECT_TRUE(Fake().Ticks.empty());
    // Animation is back on, so being hidden is the one reason left for the next jump.
    FancyAnimations = 2;
    B->SetVisible(false);
    B->SetDown(false);
    EXPECT_EQ(B->FXLevel(), 0);
    EXPECT_TRUE(Fake().Ticks.empty());
    B->SetOptions(B->Options() | tbHiddenAnim); // animates even hidden
    B->SetDown(true);
    // The tick is the evidence here: the level now has to travel, where the hidden button without
    // the option jumped.
    EXPECT_EQ(Fake().Ticks.size(), 1u);
}

TEST_F(ButtonFX, HighVisibilityHoldsTheHighlight) {
    // The setting is global; TearDown puts the saved value back.
    HighVisibilityOn = true;
    B->SetFXType(FX_Blend);
    B->SetFXWhen(FX_OnDemand);
    B->SetStayDown(true);
    B->SetHighVisibility(HV_Always);
    RunToRest();
    // Full without any press, as HV_Always holds the highlight on a button that is up.
    EXPECT_EQ(B->FXLevel(), FXFull);
    // A press and release would normally end in a fade to 0; after the run the level must still be
    // full.
    B->SetDown(true);
    B->SetDown(false);
    RunToRest();
    EXPECT_EQ(B->FXLevel(), FXFull); // held
    // From here the highlight is tied to the down state: full while down, and back to 0 once
    // released.
    B->SetHighVisibility(HV_OnDown);
    B->SetDown(true);
    RunToRest();
    EXPECT_EQ(B->FXLevel(), FXFull);
    B->SetDown(false);
    RunToRest();
    EXPECT_EQ(B->FXLevel(), 0);
}

// ---------------------------------------------------------------------------
TEST_F(ButtonFixture, PopupAtEachEdge) {
    auto* menu = New<TRecordingMenu>(Root);
    B->SetPopupMenu(menu);
    B->SetStayDown(false);
    const TPoint origin = B->ClientToScreen(TPoint{0, 0});
    // Expect is relative to the button's top left corner. The button's edge sets one coordinate
    // and, at the bottom and top, the menu's own alignment sets X: left gives 0, right gives the
    // last column BtnW - 1, centred gives BtnW / 2.
    struct Case {
        const char* Name;
        TPopupAlign Align;
        TPopupAlignment MenuAlign;
        TPoint Expect;
    } cases[] = {
        {"right", Popup_Right, paLeft, {BtnW, 0}},
        {"bottom", Popup_Bottom, paLeft, {0, BtnH}},
        {"bottom, menu right", Popup_Bottom, paRight, {BtnW - 1, BtnH}},
        {"top, menu centred", Popup_Top, paCenter, {BtnW / 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        menu->Calls.clear();
        menu->Alignment = c.MenuAlign;
        B->SetPopupAlign(c.Align);
        // The right button opens the menu here; tests that need the left one set it with
        // SetPopupButton.
        Send(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
        Send(WM_RBUTTONUP, 5, 5);
        Pump();
        ASSERT_EQ(menu->Calls.size(), 1u);
        EXPECT_EQ(menu->Calls[0].P.X, origin.X + c.Expect.X);
        EXPECT_EQ(menu->Calls[0].P.Y, origin.Y + c.Expect.Y);
        // The recorded call has the button down, while the button itself is up again by the time
        // the call is over.
        EXPECT_TRUE(menu->Calls[0].Down);
        EXPECT_EQ(menu->Calls[0].Track, tbRightButton);
        EXPECT_FALSE(B->Down());
    }
}

TEST_F(ButtonFixture, PopupSquaresCornersOnItsSide) {
    auto* menu = New<TRecordingMenu>(Root);
    B->SetPopupMenu(menu);
    B->SetPopupAlign(Popup_Bottom);
    B->SetPopupButton(mbLeft);
    B->SetOptions(B->Options() | tbFlatCornersOnPopup);
    // One value for each outcome. The bottom corners are 2 and 3: the bulge at 2 is kept, the
    // rounding at 3 turns square, and the full rounding at 0 and 1 is on the side the menu does
    // not touch.
    const Byte corners[4] = {BC_Rounded_Full, BC_Rounded_Full, BC_Bulge_H, BC_Rounded_Medium};
    for (Int32 i = 0; i < 4; ++i) B->SetCorner(i, corners[i]);
    Press();
    Release();
    ASSERT_EQ(menu->Calls.size(), 1u);
    const auto& c = menu->Calls[0];
    EXPECT_EQ(c.Corners[0], BC_Rounded_Full); // top side untouched
    EXPECT_EQ(c.Corners[1], BC_Rounded_Full);
    EXPECT_EQ(c.Corners[2], BC_Bulge_H); // kept
    EXPECT_EQ(c.Corners[3], BC_Square);
    EXPECT_EQ(c.Track, tbLeftButton);
    // The squaring lasts only for the popup; afterwards the button has its own corners back.
    for (Int32 i = 0; i < 4; ++i) EXPECT_EQ(B->Corner(i), corners[i]);
    // The left press was used up by the menu, so its release must not click as well.
    EXPECT_EQ(ClickCount(), 0);
}

TEST_F(ButtonFixture, PopupNormalOpensThroughTheContextMenu) {
    auto* menu = New<TRecordingMenu>(Root);
    B->SetPopupMenu(menu);
    B->SetPopupAlign(Popup_Normal);
    Send(WM_RBUTTONDOWN, 5, 5, MK_RBUTTON);
    EXPECT_FALSE(B->Down());
    EXPECT_TRUE(menu->Calls.empty());
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted first.
    const TPoint at = B->ClientToScreen(TPoint{5, 5});
    B->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(at.X, at.Y));
    ASSERT_EQ(menu->Calls.size(), 1u);
    EXPECT_EQ(menu->Calls[0].P.X, at.X);
    EXPECT_FALSE(menu->Calls[0].Down);
    // Another alignment keeps the context-menu path shut.
    B->SetPopupAlign(Popup_Right);
    // The result of 1 marks the message as handled although no menu opened; the call count is
    // still 1 from the popup before.
    EXPECT_EQ(B->Perform(WM_CONTEXTMENU, 0, MAKELPARAM(at.X, at.Y)), 1);
    EXPECT_EQ(menu->Calls.size(), 1u);
}

// A context-menu message from the system reaches the button through the
// root's window whatever its alignment: OnContextPopup runs and, with a
// menu, the hover ends; only Popup_Normal opens the menu at the cursor.
TEST_F(ButtonFixture, ContextMenuMessageRunsTheContextPopupForEveryAlignment) {
    // Counts the context popup events and keeps the last point, which shows in whose coordinates
    // it arrives.
    struct TPopups : TObject {
        Int32 N = 0;
        TPoint At{};
        void Popup(TObject*, TPoint P, bool&) { ++N, At = P; }
        ~TPopups() override = default;
    };
    TOwned<TPopups> popups{New<TPopups>()};
    B->OnContextPopup = TContextPopupEvent(popups.get(), &TPopups::Popup);
    auto* menu = New<TRecordingMenu>(Root);
    struct Case {
        const char* Name;
        bool WithMenu;
        TPopupAlign Align;
        bool Opens, HoverAfter;
    } cases[] = {{"right", true, Popup_Right, false, false},
                 {"bottom", true, Popup_Bottom, false, false},
                 {"normal", true, Popup_Normal, true, false},
                 {"no menu", false, Popup_Right, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        popups->N = 0;
        menu->Calls.clear();
        B->SetPopupMenu(c.WithMenu ? menu : nullptr);
        B->SetPopupAlign(c.Align);
        // The right press that the context menu follows; the left button
        // opens the menu at the edge, so the press opens nothing.
        B->SetPopupButton(mbLeft);
        // The hover has to be on before the message, otherwise its end could not be observed.
        Send(WM_MOUSEMOVE, 5, 5);
        Send(WM_RBUTTONDOWN, 5, 7, MK_RBUTTON);
        ASSERT_TRUE(B->Hover());
        // With no call recorded yet, one that is found after the message must come from the
        // message.
        ASSERT_TRUE(menu->Calls.empty());
        const TPoint at = B->ClientToScreen(TPoint{5, 7});
        // Goes to the root's window, not to the button, so the root has to find the button under
        // the point.
        EXPECT_EQ(SendMessageW(Root->Handle(), WM_CONTEXTMENU, WPARAM(Root->Handle()), MAKELPARAM(at.X, at.Y)), 1);
        EXPECT_EQ(popups->N, 1);
        // The message carried a screen point; the handler receives it in the button's own
        // coordinates.
        EXPECT_EQ(popups->At, (TPoint{5, 7}));
        EXPECT_EQ(B->Hover(), c.HoverAfter);
        EXPECT_EQ(menu->Calls.size(), c.Opens ? 1u : 0u);
        Send(WM_RBUTTONUP, 5, 7);
        Send(WM_MOUSEMOVE, BtnW + 30, 5); // away, so the next move enters again
    }
}

TEST_F(ButtonFixture, PopupTopTakesItsXFromTheHorizontalSpan) {
    B->SetStyle(FS_Sober);
    B->SetAllCorners(BC_Rounded_Full);
    // Four times as wide as high: on a square button the horizontal and vertical spans could be
    // equal, and a mix-up of the two would go unnoticed.
    B->SetBounds(BtnX, BtnY, 80, 20);
    Int32 sb = 0, eb = 0, st = 0, et = 0, sr = 0, er = 0;
    B->GetPopupSpan(Popup_Bottom, sb, eb);
    B->GetPopupSpan(Popup_Top, st, et);
    B->GetPopupSpan(Popup_Right, sr, er);
    // Top and bottom run along the same horizontal side, so their start and end must match.
    EXPECT_EQ(st, sb);
    EXPECT_EQ(et, eb);
    EXPECT_GT(eb, er); // the wide side spans more than the high one
}

// ---------------------------------------------------------------------------
TEST_F(ButtonFixture, AcceleratorThroughDialogChar) {
    // On a stay down button each accepted key flips Down and adds a click, so a wrongly accepted
    // or ignored key shows in both.
    B->SetStayDown(true);
    B->SetCaption(L"&Apply");
    // The caption's "&" alone does nothing without an accelerator key.
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'a', 0), 0);
    EXPECT_FALSE(B->Down());
    B->SetAccelKey('A');
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', 0), 1);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(ClickCount(), 1);
    // Bit 30 of the key data tells that the key was already down. Without that test, holding the
    // key would flip the button over and over.
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', 1 << 30), 0); // auto-repeat
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'a', 0), 1); // the caption's accelerator
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(ClickCount(), 2);
    // A zero character must not match an accelerator that is absent.
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 0, 0), 0);
    // A lone "&" has no letter after it, so there is nothing to match, not even the "&" itself.
    B->SetCaption(L"&");
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, '&', 0), 0);
    B->SetEnabled(false);
    EXPECT_EQ(B->Perform(CM_DIALOGCHAR, 'A', 0), 0);
    EXPECT_EQ(ClickCount(), 2);
}

TEST_F(ButtonFixture, GetTextFollowsDown) {
    // Supplies the caption from the value, so the text shows which value the button reported.
    struct TText : TObject {
        void Get(TObject*, Int32 V, String& T) { T = V ? L"On" : L"Off"; }
    };
    TOwned<TText> t{New<TText>()};
    B->OnGetText = TOnVectorDigiGetText(t.get(), &TText::Get);
    B->SetStayDown(true);
    // With true as second argument the change counts as a click; the plain SetValue below updates
    // the caption but leaves the count at 1.
    B->SetValueEx(1, true);
    EXPECT_TRUE(B->Down());
    EXPECT_EQ(B->Caption(), String(L"On"));
    EXPECT_EQ(ClickCount(), 1);
    B->SetValue(0);
    EXPECT_EQ(B->Caption(), String(L"Off"));
    EXPECT_EQ(ClickCount(), 1);
}

// A precise hit test answers by the frame's outline, only for vector frames;
// the press then misses the button where the rounded corner leaves it.
TEST_F(ButtonFixture, PreciseHitTestFollowsTheOutline) {
    B->SetAllCorners(BC_Rounded_Full);
    // Any result other than 0 counts as a hit. The point is in the button's coordinates.
    auto hit = [&](Int32 X, Int32 Y) { return B->Perform(CM_HITTEST, 0, PointToLParam(TPoint{X, Y})) != 0; };
    // The corner is missed in one combination only, a vector frame with the precise test on. A
    // classic or absent frame falls back to the rectangle, where corner and centre both hit.
    struct Case {
        const char* Name;
        Byte Style;
        bool Precise;
        bool Corner, Centre;
    } cases[] = {
        {"vector, precise", FS_Sober, true, false, true},
        {"vector, plain", FS_Sober, false, true, true},
        {"classic, precise", FS_Plain, true, true, true},
        {"no frame, precise", FS_VectorTransparent, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        B->SetStyle(c.Style);
        B->SetPreciseHitTest(c.Precise);
        EXPECT_EQ(hit(0, 0), c.Corner);
        // The last pixel inside the bounds, at the opposite corner, so rounding has to be
        // respected at both ends.
        EXPECT_EQ(hit(BtnW - 1, BtnH - 1), c.Corner);
        EXPECT_EQ(hit(BtnW / 2, BtnH / 2), c.Centre);
    }
    B->SetStyle(FS_Sober);
    B->SetPreciseHitTest(true);
    // The corner pixel lies in the bounds but outside the rounded outline. The press there must
    // not start anything that its release could turn into a click, so the final count is 1, from
    // the centre.
    Press(0, 0);
    EXPECT_FALSE(B->Down());
    Release(0, 0);
    Press(BtnW / 2, BtnH / 2);
    EXPECT_TRUE(B->Down());
    Release(BtnW / 2, BtnH / 2);
    EXPECT_EQ(ClickCount(), 1);
    // A button of no size hits nothing.
    B->SetBounds(BtnX, BtnY, 0, 0);
    EXPECT_FALSE(hit(0, 0));
}

// The primary touch contact drives the button as the left mouse button does.
TEST_F(ButtonFixture, TouchPressesAndClicks) {
    B->SetStayDown(false);
    TFakeTouch touch;
    TTouchPoint* p = touch.Add(B, 10, 10, TouchDown);
    // The fake contact just holds a state; the button reacts when DoTouch is called, so each
    // change of the contact is followed by one.
    B->DoTouch();
    EXPECT_TRUE(B->Down());
    TFakeTouch::Move(p, 200, 10); // out of the button
    B->DoTouch();
    EXPECT_FALSE(B->Down());
    // Back inside with the contact still held, the button goes down again, as it does when a mouse
    // press returns.
    TFakeTouch::Move(p, 12, 10);
    B->DoTouch();
    EXPECT_TRUE(B->Down());
    // Lifted inside the button, which completes the one click of this sequence.
    TFakeTouch::Move(p, 12, 10, TouchUp);
    B->DoTouch();
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(ClickCount(), 1);
    // A second contact alone does nothing.
    TFakeTouch other;
    // The false marks the contact as not the primary one, so the button stays up and the count
    // stays at 1.
    other.Add(B, 10, 10, TouchDown, false);
    B->DoTouch();
    EXPECT_FALSE(B->Down());
    EXPECT_EQ(ClickCount(), 1);
}
