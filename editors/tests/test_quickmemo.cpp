// The text editor on a borderless form, driven by synthetic key, character,
// mouse and wheel messages with the fixed test font: caret moves and
// selections, word and line selection by the mouse, zoom, focus keys, the
// access modes, the context menu's items, the blink and its painting.
#include <gtest/gtest.h>

#include "EditorsTestKit.h"
#include "CommonQuickControls_Scroller.h"
#include "DIB.h"
#include "QuickAnimTimer.h"
#include "QuickMemo.h"
#include "WPControl.h"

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
