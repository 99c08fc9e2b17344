// The text editor on a borderless form, driven by synthetic key, character,
// mouse and wheel messages with the fixed test font: caret moves and
// selections, word and line selection by the mouse, zoom, focus keys, the
// access modes, the context menu's items, the blink and its painting.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EditorsTestKit.h"
#include "CommonQuickControls_Scroller.h"
#include "DIB.h"
#include "QuickAnimTimer.h"
#include "QuickMemo.h"
#include "WPControl.h"
#include "../../controls/tests/MenuScriptKit.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new EditorsEnvironment);

class TMemoForm : public TCustomWPForm {
  public:
    using TCustomWPForm::TCustomWPForm;

  protected:
    ~TMemoForm() override = default;
};

class MemoFixture : public testing::Test {
  public:
    TMemoForm* F = nullptr;
    TQuickCustomMemo* M = nullptr;
    void SetUp() override {
        F = New<TMemoForm>(nullptr);
        F->SetBorderStyle(TFormBorderStyle::bsNone);
        F->SetBounds(200, 200, 320, 200);
        F->ShowNoActivate();
        M = New<TQuickCustomMemo>(F);
        M->SetBounds(10, 10, 300, 180);
        UseTestFont(M->QuickFont());
        M->QuickFont()->SetColor(0xFFFFFF);
        M->SetColor(0x202020);
        M->SetParent(F);
        PumpPosted();
    }
    void TearDown() override {
        FreeAndNil(F);
        PumpPosted();
    }
    void MultiLine(TQuickMemoOptions Extra = 0) { M->SetOptions(Extra); }
    void Key(WPARAM Vk) { SendMessageW(M->Handle(), WM_KEYDOWN, Vk, 0); }
    void Char(wchar_t C) { SendMessageW(M->Handle(), WM_CHAR, WPARAM(C), 0); }
    // The middle of character I, in client pixels.
    TPoint At(Int32 I) {
        const TMemoCharPos p = M->CharPos(I);
        return TPoint{Round((p.Left + p.Right) / 2) - M->HPos(), Round(p.Top) + M->LineHeight() / 2 - M->VPos()};
    }
    void Mouse(UINT Msg, WPARAM Keys, TPoint P) { SendMessageW(M->Handle(), Msg, Keys, MAKELPARAM(P.X, P.Y)); }
    void Focus() {
        M->SetFocus();
        PumpPosted();
        ASSERT_TRUE(M->Focused());
    }
};
} // namespace

TEST_F(MemoFixture, ShiftArrowsSelectAndAPlainArrowClearsAndMoves) {
    M->SetText(L"hello world");
    M->FStrings.Caret = 0;
    {
        TKeysHeld shift({VK_SHIFT});
        for (int i = 0; i < 3; ++i) Key(VK_RIGHT);
    }
    EXPECT_EQ(M->GetSelText(), L"hel");
    EXPECT_EQ(M->FStrings.Caret, 3);
    Key(VK_LEFT);
    EXPECT_FALSE(M->HasSelection());
    EXPECT_EQ(M->FStrings.Caret, 2);
    // The drawn caret follows the index.
    EXPECT_EQ(M->CaretX(), Single(Round(M->CharPos(2).Left)));
    {
        TKeysHeld ctrl({VK_CONTROL});
        Key(VK_RIGHT);
    }
    EXPECT_EQ(M->FStrings.Caret, 6);
    Key(VK_END);
    EXPECT_EQ(M->FStrings.Caret, 11);
}

TEST_F(MemoFixture, VerticalMovesKeepTheRememberedX) {
    MultiLine();
    M->SetText(L"abcdefgh\rab\rabcdefgh");
    M->FStrings.Caret = 7;
    M->UpdateCaretPos();
    Key(VK_DOWN);
    EXPECT_EQ(M->FStrings.Caret, 11); // the short line's end
    Key(VK_DOWN);
    EXPECT_EQ(M->FStrings.Caret, 19);
    Key(VK_UP);
    Key(VK_UP);
    EXPECT_EQ(M->FStrings.Caret, 7);
}

TEST_F(MemoFixture, DoubleClickSelectsWordsDraggingExtendsByWordsCtrlClickTheLine) {
    MultiLine();
    M->SetText(L"one two three\rfour five");
    Focus();
    const TPoint inTwo = At(5);
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, inTwo);
    Mouse(WM_LBUTTONUP, 0, inTwo);
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, inTwo);
    EXPECT_EQ(M->DragMode(), 2);
    EXPECT_EQ(M->GetSelText(), L"two ");
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(9)); // into "three"
    EXPECT_EQ(M->GetSelText(), L"two three");
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, At(1)); // back into "one": the far anchor holds
    EXPECT_EQ(M->GetSelText(), L"one two ");
    Mouse(WM_LBUTTONUP, 0, At(1));
    EXPECT_EQ(M->DragMode(), 0);
    {
        TKeysHeld ctrl({VK_CONTROL});
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, At(16));
        Mouse(WM_LBUTTONUP, MK_CONTROL, At(16));
    }
    EXPECT_EQ(M->GetSelText(), L"four five");
}

TEST_F(MemoFixture, CtrlWheelZoomsWithinItsLimitsAroundThePointer) {
    MultiLine(qmWordBreak);
    String text;
    for (int i = 0; i < 60; ++i) text += L"line " + std::to_wstring(i) + L"\r";
    M->SetText(text);
    M->SetScrollerPosition(1, 200, 0);
    const TPoint pointer{40, 60};
    TPoint screen = M->ClientToScreen(pointer);
    auto wheel = [&](int Notches) {
        TKeysHeld ctrl({VK_CONTROL});
        SendMessageW(M->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, Notches * WHEEL_DELTA),
                     MAKELPARAM(screen.X, screen.Y));
    };
    const Int32 half = M->LineHeight() / 2;
    const Int32 index = M->PosFromPoint(pointer.X, pointer.Y + half);
    wheel(1);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 17.0f);
    // The character under the pointer keeps its row on the screen.
    EXPECT_EQ(Round(M->CharPos(index).Top) - M->VPos(), pointer.Y + half);
    EXPECT_GT(M->VPos(), 0);
    for (int i = 0; i < 30; ++i) wheel(1);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 32.0f);
    for (int i = 0; i < 40; ++i) wheel(-1);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 8.0f);
    // A single-line field does not zoom.
    M->SetOptions(qmSingleLine);
    wheel(1);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 8.0f);
}

TEST_F(MemoFixture, EscapeLeavesTheFieldUnlessItMayNotUnfocus) {
    M->SetText(L"abc");
    struct Case {
        TQuickMemoOptions Options;
        bool StaysFocused;
    };
    const Case cases[] = {{qmSingleLine, false}, {qmSingleLine | qmNoUnfocus, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        M->SetOptions(c.Options);
        Focus();
        Key(VK_ESCAPE);
        EXPECT_EQ(M->Focused(), c.StaysFocused);
        EXPECT_EQ(M->Text(), L"abc");
    }
}

TEST_F(MemoFixture, ReadOnlySelectsAndCopiesButBackspaceAndDeleteChangeNothing) {
    MultiLine();
    M->SetText(L"read only");
    M->SetAccessMode(TQuickMemoAccessMode::qmReadOnly);
    EXPECT_EQ(M->WorkingMode(), 1);
    EXPECT_EQ(M->CaretX(), MemoNoCaret);
    M->FStrings.Caret = 0;
    {
        TKeysHeld shift({VK_SHIFT, VK_CONTROL});
        Key(VK_RIGHT);
    }
    EXPECT_EQ(M->GetSelText(), L"read ");
    Key(VK_BACK);
    Key(VK_DELETE);
    Char(L'x');
    EXPECT_EQ(M->Text(), L"read only");
    {
        TKeysHeld ctrl({VK_CONTROL});
        Key('A');
        EXPECT_EQ(M->GetSelText(), L"read only");
        Key('C');
    }
    EXPECT_EQ(Clipboard()->AsText(), L"read only");
    // A view-only editor shows no menu of its own.
    M->SetAccessMode(TQuickMemoAccessMode::qmViewOnly);
    EXPECT_FALSE(M->TabStop);
}

TEST_F(MemoFixture, CharactersTypedByFieldKind) {
    struct Case {
        TQuickMemoOptions Options;
        const wchar_t* Typed;
        const wchar_t* Expect;
    };
    const Case cases[] = {
        {qmSingleLine, L"a1 .\x7f", L"a1."},          // space comes from the key, DEL is ignored
        {qmSingleLine | qmNumerical, L"a1,x.-+9e", L"1,.-+9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed);
        M->SetOptions(c.Options);
        M->SetText(L"");
        for (const wchar_t* p = c.Typed; *p; ++p) Char(*p);
        EXPECT_EQ(M->Text(), c.Expect);
    }
    // The space key types a space, with Shift a six-per-em space.
    M->SetOptions(qmSingleLine);
    M->SetText(L"");
    Key(VK_SPACE);
    {
        TKeysHeld shift({VK_SHIFT});
        Key(VK_SPACE);
    }
    EXPECT_EQ(M->Text(), L" \u2006");
    // Enter breaks only a multi-line text; Ctrl+Z undoes the last step.
    M->SetOptions(0);
    M->SetText(L"ab");
    M->FStrings.Caret = 1;
    Key(VK_RETURN);
    EXPECT_EQ(M->Text(), L"a\rb");
    {
        TKeysHeld ctrl({VK_CONTROL});
        Key('Z');
    }
    EXPECT_EQ(M->Text(), L"ab");
}

TEST_F(MemoFixture, ContextMenuItemsFollowModeAndOptions) {
    struct Case {
        TQuickMemoOptions Options;
        TQuickMemoAccessMode Access;
        bool Edit, Zoom, CutCopy;
    };
    const Case cases[] = {
        {qmSingleLine, TQuickMemoAccessMode::qmFull, false, false, true},
        {0, TQuickMemoAccessMode::qmFull, true, true, true},
        {0, TQuickMemoAccessMode::qmReadOnly, false, true, true},
        {qmNoZoom, TQuickMemoAccessMode::qmFull, true, false, true},
        {qmSingleLine | qmPassword, TQuickMemoAccessMode::qmFull, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Options << " mode " << int(c.Access));
        M->SetOptions(c.Options);
        M->SetAccessMode(c.Access);
        M->SetText(L"secret");
        M->SelectAll();
        TPopupMenu* menu = M->GetContextMenu();
        M->UpdateContextMenu(menu);
        TMenuItem* it = menu->Items();
        ASSERT_EQ(it->Count(), 15);
        EXPECT_EQ(it->Items(11)->Caption, L"Edit");
        EXPECT_EQ(it->Items(11)->Visible(), c.Edit);
        EXPECT_EQ(it->Items(13)->Visible(), c.Zoom);
        EXPECT_EQ(it->Items(3)->Enabled, c.CutCopy);
        EXPECT_EQ(it->Items(2)->Enabled, c.CutCopy && c.Access == TQuickMemoAccessMode::qmFull);
    }
}

TEST_F(MemoFixture, PositionsAndPointsAgreeOnWrappedText) {
    MultiLine(qmWordBreak);
    M->SetBounds(10, 10, 120, 180);
    const String text = L"The quick brown fox jumps over the lazy dog again and again";
    M->SetText(text);
    Int32 rows = 0;
    Single lastTop = -1;
    for (Int32 i = 0; i < Int32(text.size()); ++i) {
        SCOPED_TRACE(i);
        const TMemoCharPos p = M->CharPos(i);
        if (p.Top != lastTop) ++rows, lastTop = p.Top;
        EXPECT_LE(p.Right, 120.0f + 30); // wrapped near the width (a hanging space aside)
        const Single quarter = p.Left + (p.Right - p.Left) / 4;
        EXPECT_EQ(M->PosFromPoint(Round(quarter), Round(p.Top) + M->LineHeight() / 2), i);
    }
    EXPECT_GE(rows, 4);
}

TEST_F(MemoFixture, BlinkLevelsComeFromTheClockAndPaintTheCaret) {
    Cardinal now = 50000;
    auto* saved = AnimTimerClock;
    static Cardinal* clock = nullptr;
    clock = &now;
    AnimTimerClock = [] { return *clock; };
    M->SetText(L"ab");
    Focus();
    M->ResetBlink();
    EXPECT_EQ(M->BlinkLevel(), 256);
    now += 300; // a quarter period on from the peak at 100 ms
    M->BlinkTick();
    EXPECT_EQ(M->BlinkLevel(), 128);
    now += 200;
    M->BlinkTick();
    EXPECT_EQ(M->BlinkLevel(), 0);
    now += 400;
    M->BlinkTick();
    EXPECT_EQ(M->BlinkLevel(), 256);

    // The caret at the end of the text in the font's colour, on the field's ground.
    TDIB* D = NewTarget(320, 200);
    PaintRootInto(F, D);
    const Int32 cx = 10 + Round(M->CaretX()), cy = 10 + Round(M->CaretY()) + M->LineHeight() / 2;
    const TPixel caret = PixelAt(D, cx, cy);
    for (int shift : {0, 8, 16}) EXPECT_GE((caret >> shift) & 0xFF, 0xFCu) << std::hex << caret;
    EXPECT_EQ(PixelAt(D, cx + 3, cy), 0xFF202020u);
    FreeAndNil(D);
    AnimTimerClock = saved;
}

namespace {
String Lines(int N) {
    String text;
    for (int i = 0; i < N; ++i) text += L"line " + std::to_wstring(i) + L"\r";
    return text;
}
} // namespace

TEST_F(MemoFixture, ALongMemoShowsAVerticalBarWhoseRangeFollowsTheText) {
    MultiLine(qmWordBreak);
    M->SetText(Lines(3));
    EXPECT_FALSE(M->IsScrollerShown(1)) << "three lines fit";
    EXPECT_FALSE(M->IsScrollerShown(0)) << "wrapped text never scrolls sideways";
    M->SetText(Lines(30));
    ASSERT_TRUE(M->IsScrollerShown(1));
    TQuickScrollBoxScroller* bar = M->Scroller(1);
    EXPECT_EQ(bar->Left() + bar->Width(), M->ClientWidth()) << "at the right edge";
    const Int32 range = bar->Max();
    EXPECT_GT(range, 0);
    M->SetText(Lines(40));
    // Ten more rows (the font's spacing is fractional).
    EXPECT_NEAR(M->Scroller(1)->Max() - range, 10 * M->LineHeight(), 10);
    // The wrapped text leaves the bar its room.
    EXPECT_LE(M->LayoutRect().Right, bar->Left());
}

TEST_F(MemoFixture, TypingAtTheEndScrollsTheCaretIntoView) {
    Cardinal now = 50000;
    auto* saved = AnimTimerClock;
    static Cardinal* clock = nullptr;
    clock = &now;
    AnimTimerClock = [] { return *clock; };
    MultiLine(qmWordBreak);
    M->SetText(Lines(30));
    Focus();
    M->FStrings.Caret = Int32(M->Text().size());
    M->UpdateCaretPos();
    EXPECT_EQ(M->VPos(), 0);
    Char(L'x');
    M->StopScrollerSmoothing();
    EXPECT_EQ(M->FStrings.Caret, Int32(M->Text().size()));
    EXPECT_GT(M->VPos(), 0);
    // The caret's row, with the margin under it, ends at the bottom of the
    // view (the rows lie at fractional spacing: a pixel either way).
    TRect V;
    M->GetVisibleContentRect(V);
    const Int32 rowTop = Round(M->CaretY()) - M->VPos();
    EXPECT_NEAR(rowTop + M->LineHeight() + M->FMarginY, V.Bottom, 1);
    EXPECT_LE(rowTop + M->LineHeight(), V.Bottom);

    // Painted where the position puts it: the caret in the font's colour.
    M->ResetBlink();
    ASSERT_EQ(M->BlinkLevel(), 256);
    TDIB* D = NewTarget(320, 200);
    PaintRootInto(F, D);
    const Int32 cx = 10 + Round(M->CaretX()) - M->HPos();
    const Int32 cy = 10 + Round(M->CaretY()) - M->VPos() + M->LineHeight() / 2;
    const TPixel caret = PixelAt(D, cx, cy);
    for (int shift : {0, 8, 16}) EXPECT_GE((caret >> shift) & 0xFF, 0xFCu) << std::hex << caret;
    EXPECT_EQ(PixelAt(D, cx + 3, cy), 0xFF202020u);
    FreeAndNil(D);
    AnimTimerClock = saved;
}

TEST_F(MemoFixture, TheWheelAndTheMiddleButtonMoveThePosition) {
    MultiLine(qmWordBreak);
    M->SetText(Lines(60));
    const TPoint screen = M->ClientToScreen(TPoint{40, 60});
    auto wheel = [&](int Notches) {
        SendMessageW(M->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, Notches * WHEEL_DELTA), MAKELPARAM(screen.X, screen.Y));
        M->StopScrollerSmoothing();
    };
    wheel(-1);
    const Int32 notch = M->VPos();
    EXPECT_EQ(notch % M->LineHeight(), 0) << "whole lines";
    EXPECT_GT(notch, 0);
    wheel(-2);
    EXPECT_EQ(M->VPos(), 3 * notch);
    wheel(5);
    EXPECT_EQ(M->VPos(), 0) << "not above the start";
    // A middle-button drag moves the text with the pointer.
    Mouse(WM_MBUTTONDOWN, MK_MBUTTON, TPoint{40, 120});
    EXPECT_TRUE(M->Panning());
    Mouse(WM_MOUSEMOVE, MK_MBUTTON, TPoint{40, 70});
    M->StopScrollerSmoothing();
    EXPECT_EQ(M->VPos(), 50);
    Mouse(WM_MBUTTONUP, 0, TPoint{40, 70});
    EXPECT_FALSE(M->Panning());
}

TEST_F(MemoFixture, SingleLineFieldsAndPlainEditsShowNoBar) {
    M->SetOptions(qmSingleLine);
    M->SetText(Lines(40));
    EXPECT_EQ(M->Scroller(0), nullptr);
    EXPECT_EQ(M->Scroller(1), nullptr);
    EXPECT_EQ(M->VMax(), -1);

    TQuickEdit* E = New<TQuickEdit>(F);
    E->SetBounds(10, 10, 300, 180);
    UseTestFont(E->QuickFont());
    E->SetParent(F);
    E->SetOptions(qmWordBreak);
    E->SetText(Lines(40));
    EXPECT_EQ(E->HScrollerSize(), 0);
    EXPECT_EQ(E->VScrollerSize(), 0);
    EXPECT_FALSE(E->IsScrollerShown(0));
    EXPECT_FALSE(E->IsScrollerShown(1));
    // Its text takes the full width.
    EXPECT_EQ(E->LayoutRect().Right, E->ClientWidth() - E->FMarginX);
}

// ---------------------------------------------------------------------------
// A plain click leaves an empty range, which is no selection: copy and cut
// leave the clipboard and the undo step alone, a full field takes no more,
// and the context menu (opened from the keyboard, at the caret) offers
// neither Cut nor Copy.
TEST_F(MemoFixture, AClickSelectsNothing) {
    M->SetText(L"abcd");
    Focus();
    auto click = [&](Int32 I) {
        // Just right of the gap before character I.
        const TPoint p{Round(M->CharPos(I).Left) + 1 - M->HPos(), At(I).Y};
        Mouse(WM_LBUTTONDOWN, MK_LBUTTON, p);
        Mouse(WM_LBUTTONUP, 0, p);
        ASSERT_EQ(M->FStrings.Caret, I);
    };
    click(2);
    Char(L'x');
    ASSERT_EQ(M->Text(), L"abxcd");
    Clipboard()->SetAsText(L"keep");
    click(1);
    EXPECT_FALSE(M->HasSelection());
    {
        TKeysHeld ctrl({VK_CONTROL});
        Key('C');
        Key('X');
    }
    EXPECT_EQ(Clipboard()->AsText(), L"keep");
    EXPECT_EQ(M->Text(), L"abxcd");
    {
        TKeysHeld ctrl({VK_CONTROL});
        Key('Z'); // the typing is still the step to undo
    }
    EXPECT_EQ(M->Text(), L"abcd");
    // Click, then Backspace deletes the character before the caret.
    click(2);
    Key(VK_BACK);
    EXPECT_EQ(M->Text(), L"acd");

    M->SetMaxLength(4);
    M->SetText(L"abcd");
    click(2);
    Char(L'y');
    EXPECT_EQ(M->Text(), L"abcd");

    bool cut = true, copy = true;
    TRect menuRect{};
    TMenuScript script;
    script.Then([&] {
        auto* menu = dynamic_cast<TQuickPopupMenu*>(M->GetContextMenu());
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->FirstWindow(), nullptr);
        menuRect = menu->FirstWindow()->BoundsRect();
        cut = menu->Items()->Items(2)->Enabled;
        copy = menu->Items()->Items(3)->Enabled;
    }).Key(VK_ESCAPE);
    script.Run([&] { SendMessageW(M->Handle(), WM_CONTEXTMENU, WPARAM(M->Handle()), MAKELPARAM(-1, -1)); });
    EXPECT_FALSE(cut);
    EXPECT_FALSE(copy);
    // From the keyboard the menu opens under the caret.
    const TPoint caret = M->ClientToScreen(TPoint{Round(M->CaretX()), Round(M->CaretY()) + M->LineHeight()});
    EXPECT_NEAR(menuRect.Left, caret.X, 4);
    EXPECT_NEAR(menuRect.Top, caret.Y, 4);
}

// Ctrl+Right from the white space that starts a line goes on to the line's
// first word, and Ctrl+Delete deletes up to it.
TEST_F(MemoFixture, CtrlRightFromLeadingSpaceGoesForward) {
    MultiLine();
    for (Int32 from : {4, 5}) {
        SCOPED_TRACE(from);
        M->SetText(L"foo\r  bar");
        M->FStrings.Caret = from;
        TKeysHeld ctrl({VK_CONTROL});
        Key(VK_RIGHT);
        EXPECT_EQ(M->FStrings.Caret, 6);
        M->FStrings.Caret = from;
        Key(VK_DELETE);
        EXPECT_EQ(M->Text(), from == 4 ? L"foo\rbar" : L"foo\r bar");
    }
}

namespace {
// The system's gesture records, handed out through the late-bound function
// that reads them.
struct TFakeGestures {
    static inline GESTUREINFO Info{};
    static inline Int32 Closed = 0;
    static BOOL WINAPI Get(HGESTUREINFO, PGESTUREINFO G) {
        *G = Info;
        return TRUE;
    }
    static BOOL WINAPI Close(HGESTUREINFO) {
        ++Closed;
        return TRUE;
    }
};
} // namespace

// Pinch zoom and pan arrive as WM_GESTURE at the editor's window.
TEST_F(MemoFixture, PinchZoomsAroundTheFingersAndPanMovesTheText) {
    TQuickTouchFunctions& f = BindQuickTouchFunctions();
    const TQuickTouchFunctions saved = f;
    f.GetGestureInfo = &TFakeGestures::Get;
    f.CloseGestureInfoHandle = &TFakeGestures::Close;
    TFakeGestures::Closed = 0;
    auto gesture = [&](DWORD Id, DWORD Flags, TPoint Client, ULONGLONG Args) {
        const TPoint s = M->ClientToScreen(Client);
        TFakeGestures::Info = GESTUREINFO{sizeof(GESTUREINFO), Flags, Id, M->Handle(), POINTS{SHORT(s.X), SHORT(s.Y)},
                                          0, 0, Args, 0};
        SendMessageW(M->Handle(), WM_GESTURE, Id, LPARAM(1));
        M->StopScrollerSmoothing();
    };
    MultiLine(qmWordBreak);
    M->SetText(Lines(60));
    M->SetScrollerPosition(1, 200, 0);
    const TPoint fingers{40, 60};
    const Int32 index = M->PosFromPoint(fingers.X, fingers.Y);
    gesture(GID_ZOOM, GF_BEGIN, fingers, 100); // 100 pixels apart at height 16
    gesture(GID_ZOOM, 0, fingers, 125);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 20.0f);
    // The character under the fingers keeps its row.
    EXPECT_EQ(Round(M->CharPos(index).Top) - M->VPos(), fingers.Y);
    gesture(GID_ZOOM, GF_END, fingers, 1000);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 32.0f);
    EXPECT_EQ(TFakeGestures::Closed, 3);

    const Int32 v0 = M->VPos();
    gesture(GID_PAN, GF_BEGIN, TPoint{40, 120}, 0);
    gesture(GID_PAN, 0, TPoint{40, 70}, 0);
    EXPECT_EQ(M->VPos(), v0 + 50);
    gesture(GID_PAN, GF_END, TPoint{40, 60}, 0);
    EXPECT_GE(M->VPos(), v0 + 60);
    EXPECT_EQ(TFakeGestures::Closed, 6);
    // A rotation is not the editor's: left to the default handling.
    gesture(GID_ROTATE, GF_BEGIN, fingers, 0);
    EXPECT_EQ(TFakeGestures::Closed, 6);
    EXPECT_EQ(M->QuickFont()->GetHeight(), 32.0f);
    f = saved;
}

// The touch settings the platform hands to the system follow the working
// mode: zoom and pan always, single-finger pan only where nothing selects.
TEST_F(MemoFixture, TouchSettingsFollowTheWorkingMode) {
    struct Case {
        TQuickMemoAccessMode Mode;
        TInteractiveGestureOptions Options;
    } cases[] = {{TQuickMemoAccessMode::qmFull, 0},
                 {TQuickMemoAccessMode::qmViewOnly, igoPanSingleFingerVertical},
                 {TQuickMemoAccessMode::qmReadOnly, 0},
                 {TQuickMemoAccessMode::qmFull, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Mode));
        M->SetAccessMode(c.Mode);
        EXPECT_EQ(M->Touch()->InteractiveGestures, igZoom | igPan);
        EXPECT_EQ(M->Touch()->InteractiveGestureOptions, c.Options);
        EXPECT_EQ(M->Touch()->TabletOptions(), toPressAndHold);
    }
}

// Enter in a one-line field moves on as Tab does; with qmNoUnfocusOnAccept
// it raises OnExit and keeps the focus; with qmNoUnfocus it does neither.
TEST_F(MemoFixture, EnterInAOneLineFieldActsAsTabOrAccepts) {
    struct TExits : TObject {
        Int32 N = 0;
        void Exit(TObject*) { ++N; }
        ~TExits() override = default;
    };
    TOwned<TExits> exits{New<TExits>()};
    M->SetBounds(10, 10, 300, 30);
    M->TabStop = true;
    M->TabOrder = 0;
    M->OnExit = TNotifyEvent(exits.get(), &TExits::Exit);
    auto* next = New<TQuickCustomMemo>(F);
    next->SetBounds(10, 60, 300, 30);
    UseTestFont(next->QuickFont());
    next->TabStop = true;
    next->TabOrder = 1;
    next->SetParent(F);
    struct Case {
        const char* Name;
        TQuickMemoOptions Options;
        bool MovesOn;
        Int32 Exits;
    } cases[] = {{"as tab", qmSingleLine, true, 1},
                 {"accept", qmSingleLine | qmNoUnfocusOnAccept, false, 1},
                 {"no unfocus", qmSingleLine | qmNoUnfocus | qmNoUnfocusOnAccept, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        M->SetOptions(c.Options);
        M->SetText(L"abc");
        Focus();
        exits->N = 0;
        Key(VK_RETURN);
        PumpPosted();
        EXPECT_EQ(GetFocus(), c.MovesOn ? next->Handle() : M->Handle());
        EXPECT_EQ(exits->N, c.Exits);
        EXPECT_EQ(M->Text(), L"abc");
    }
}

// A password field gives its text to no clipboard message or command; a
// plain field does.
TEST_F(MemoFixture, PasswordFieldsBlockClipboardMessagesAndCommands) {
    struct Case {
        const char* Name;
        TQuickMemoOptions Options;
        UINT Msg;
        Word Command;
        const wchar_t *Clip, *Text;
    } cases[] = {{"copy", qmSingleLine | qmPassword, WM_COPY, 0, L"keep", L"secret"},
                 {"cut", qmSingleLine | qmPassword, WM_CUT, 0, L"keep", L"secret"},
                 {"copy command", qmSingleLine | qmPassword, WM_APPCOMMAND, APPCOMMAND_COPY, L"keep", L"secret"},
                 {"cut command", qmSingleLine | qmPassword, WM_APPCOMMAND, APPCOMMAND_CUT, L"keep", L"secret"},
                 {"plain copy", qmSingleLine, WM_COPY, 0, L"secret", L"secret"},
                 {"plain cut command", qmSingleLine, WM_APPCOMMAND, APPCOMMAND_CUT, L"secret", L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        M->SetOptions(c.Options);
        M->SetText(L"secret");
        M->SelectAll();
        Clipboard()->SetAsText(L"keep");
        EXPECT_EQ(SendMessageW(M->Handle(), c.Msg, WPARAM(M->Handle()), MAKELPARAM(0, c.Command)), 1);
        EXPECT_EQ(Clipboard()->AsText(), c.Clip);
        EXPECT_EQ(M->Text(), c.Text);
    }
}

namespace {
Int32 ChannelDistance(TPixel A, TPixel B) {
    Int32 d = 0;
    for (int s : {0, 8, 16}) d += std::abs(Int32((A >> s) & 0xFF) - Int32((B >> s) & 0xFF));
    return d;
}
} // namespace

// With qmVFadeOut the rows of the vertical margins fade the selection under
// them into the ground, the outermost row most; without it they show it.
TEST_F(MemoFixture, VerticalMarginRowsFadeIntoTheGround) {
    String text;
    for (int i = 0; i < 40; ++i) text += L"          \r"; // blank rows: no glyph pixels
    const TPixel ground = 0xFF202020u;
    for (bool fade : {false, true}) {
        SCOPED_TRACE(fade);
        MultiLine(fade ? TQuickMemoOptions(qmWordBreak | qmVFadeOut) : TQuickMemoOptions(qmWordBreak));
        M->SetMargins(4, 4);
        M->SetText(text);
        M->SelectAll();
        M->SetScrollerPosition(1, 30, 0);
        TRect content;
        M->GetContentRect(content);
        TDIB* D = NewTarget(320, 200);
        PaintRootInto(F, D);
        const Int32 x = 10 + content.Left + 8;
        const TPixel inside = PixelAt(D, x, 10 + content.Top + 12);
        ASSERT_GT(ChannelDistance(inside, ground), 60) << "the selection shows";
        for (bool bottom : {false, true}) {
            Int32 last = -1;
            for (Int32 r = 0; r < 4; ++r) {
                const Int32 y = 10 + (bottom ? content.Bottom - 1 - r : content.Top + r);
                const Int32 d = ChannelDistance(PixelAt(D, x, y), ground);
                if (!fade) {
                    // The rows meet at fractional edges: a seam of a few levels.
                    EXPECT_LE(ChannelDistance(PixelAt(D, x, y), inside), 8) << r;
                    continue;
                }
                EXPECT_GT(d, last) << r;
                EXPECT_LT(d, ChannelDistance(inside, ground)) << r;
                last = d;
            }
        }
        FreeAndNil(D);
    }
}

// OnGetDisplayText changes what is drawn, and sees the text as shown.
TEST_F(MemoFixture, DisplayTextHandlerChangesWhatIsPainted) {
    struct TShown : TObject {
        String Seen, Give;
        bool Keep = true;
        void Get(TObject*, String& T) {
            Seen = T;
            if (!Keep) T = Give;
        }
        ~TShown() override = default;
    };
    TOwned<TShown> shown{New<TShown>()};
    M->SetOptions(qmSingleLine);
    M->SetBounds(10, 10, 300, 40);
    M->SetText(L"WWW");
    auto lit = [&] {
        TDIB* D = NewTarget(320, 200);
        PaintRootInto(F, D);
        Int32 n = 0;
        for (Int32 y = 10; y < 50; ++y)
            for (Int32 x = 10; x < 310; ++x) n += ChannelDistance(PixelAt(D, x, y), 0xFF202020u) > 200 ? 1 : 0;
        FreeAndNil(D);
        return n;
    };
    const Int32 plain = lit();
    ASSERT_GT(plain, 20);
    M->OnGetDisplayText = TOnQuickMemoGetDisplayText(shown.get(), &TShown::Get);
    EXPECT_EQ(lit(), plain);
    EXPECT_EQ(shown->Seen, L"WWW");
    shown->Keep = false;
    shown->Give = L"";
    EXPECT_EQ(lit(), 0);
    shown->Give = L"WWWWWW";
    EXPECT_GT(lit(), plain * 3 / 2);
    EXPECT_EQ(M->Text(), L"WWW");
    // A password field's handler sees the stars.
    M->SetOptions(qmSingleLine | qmPassword);
    lit();
    EXPECT_EQ(shown->Seen, String(3, MemoPasswordChar));
}
