// portable: the text editor's operations on its state, without a window.
#include <gtest/gtest.h>

#include "QuickMemoText.h"

namespace {

// A model that counts its completed changes, laid out in a fixed grid:
// every character 10 pixels wide, rows 20 high, a row per line.
struct TGridMemo : TQuickMemoText {
    int Changes = 0;
    void TextChanged() override {
        ++Changes;
        Layout();
    }
    void Layout() {
        FLineHeight = 20;
        String d;
        GetDisplayText(d, false);
        FPositions.assign(d.size() + 1, TMemoCharPos{});
        float x = 0, y = 0;
        for (std::size_t i = 0; i < d.size(); ++i) {
            const float w = d[i] == MemoLineBreak ? 0.0f : 10.0f;
            FPositions[i] = {x, x + w, y};
            x += w;
            if (d[i] == MemoLineBreak && i + 1 < d.size()) x = 0, y += 20;
        }
        FPositions[d.size()] = {x, x, y};
    }
    static TGridMemo Make(const String& text, TQuickMemoOptions options) {
        TGridMemo m;
        m.FOptions = options;
        m.SetText(text);
        m.Layout();
        return m;
    }
};

} // namespace

TEST(MemoText, MaximumLengthReplacesASelectionButAddsNothingWithout) {
    struct Case {
        Int32 Caret, SelStart, SelEnd;
        const wchar_t* Expect;
    };
    const Case cases[] = {
        {4, -1, -1, L"abcd"}, // full: nothing added
        {0, -1, -1, L"abcd"},
        {1, 1, 3, L"axd"}, // the selection gives way to the character
        {4, 4, 0, L"x"},
        {2, 2, 2, L"abcd"}, // an empty range, as a click leaves, is no selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expect);
        TGridMemo m = TGridMemo::Make(L"abcd", 0);
        m.FMaxLength = 4;
        m.FStrings.Caret = c.Caret;
        m.FStrings.SelStart = c.SelStart;
        m.FStrings.SelEnd = c.SelEnd;
        m.InsertChar(L'x');
        EXPECT_EQ(m.GetText(), c.Expect);
    }
    // Below the maximum a character is added; pasted text is cut at it.
    TGridMemo m = TGridMemo::Make(L"ab", 0);
    m.FMaxLength = 4;
    m.FStrings.Caret = 1;
    m.InsertText(L"123456");
    EXPECT_EQ(m.GetText(), L"a123");
    EXPECT_EQ(m.FStrings.Caret, 4);
}

TEST(MemoText, UndoRestoresTextCaretAndSelectionAndASecondUndoRedoes) {
    TGridMemo m = TGridMemo::Make(L"hello", qmSingleLine);
    EXPECT_FALSE(m.CanUndo()); // setting the text leaves nothing to undo
    m.FStrings.SelStart = 1;
    m.FStrings.SelEnd = 3;
    m.FStrings.Caret = 3;
    m.InsertChar(L'X');
    ASSERT_EQ(m.GetText(), L"hXlo");
    m.Undo();
    EXPECT_EQ(m.GetText(), L"hello");
    EXPECT_EQ(m.FStrings.Caret, 3);
    EXPECT_EQ(m.FStrings.SelStart, 1);
    EXPECT_EQ(m.FStrings.SelEnd, 3);
    m.Undo();
    EXPECT_EQ(m.GetText(), L"hXlo");
    EXPECT_EQ(m.FStrings.Caret, 2);
    EXPECT_FALSE(m.HasSelection());
    // Each step ran in one change bracket: three changes after the set-up.
    EXPECT_EQ(m.Changes, 4);
    // Backspace at the start deletes nothing and keeps the undo step.
    m.FStrings.Caret = 0;
    m.DeleteKey(false, false);
    m.Undo();
    EXPECT_EQ(m.GetText(), L"hello");
}

TEST(MemoText, InsertedTextIsNormalised) {
    struct Case {
        TQuickMemoOptions Options;
        const wchar_t* Paste;
        const wchar_t* Expect;
    };
    const Case cases[] = {
        {qmSingleLine, L"one\r\ntwo", L"one two"},
        {qmSingleLine, L"one\ntwo\r", L"one two "},
        {0, L"one\r\ntwo", L"one\rtwo"},
        {0, L"a\n\nb\r\rc", L"a\r\rb\r\rc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Paste);
        TGridMemo m = TGridMemo::Make(L"", c.Options);
        m.SetText(L"x");
        m.FStrings.Caret = 0;
        m.InsertText(c.Paste);
        EXPECT_EQ(m.GetText(), String(c.Expect) + L"x");
        EXPECT_EQ(m.FStrings.Caret, Int32(String(c.Expect).size()));
    }
    // SetText normalises too, and a single-line field puts the caret at the end.
    TGridMemo m = TGridMemo::Make(L"a\r\nb", qmSingleLine);
    EXPECT_EQ(m.GetText(), L"a b");
    EXPECT_EQ(m.FStrings.Caret, 3);
}

TEST(MemoText, PastingMegabytesOfClipboardTextFinishes) {
    String big(4 << 20, L'a');
    for (std::size_t i = 99; i < big.size(); i += 100) big[i] = L'\n';
    struct TClipMemo : TQuickMemoText {
        String Clip;
        String GetClipboardText() override { return Clip; }
    } m;
    m.FOptions = qmSingleLine;
    m.Clip = big;
    m.PasteFromClipboard();
    ASSERT_EQ(m.GetText().size(), big.size());
    EXPECT_EQ(m.GetText()[99], L' ');
    EXPECT_EQ(m.FStrings.Caret, Int32(big.size()));
}

TEST(MemoText, DisplayTextOfPasswordAndNumericalFields) {
    struct Case {
        TQuickMemoOptions Options;
        const wchar_t* Text;
        bool ForPaint;
        String Expect;
    };
    const String star(1, MemoPasswordChar), glyph(1, MemoDecimalGlyph);
    const Case cases[] = {
        {qmSingleLine | qmPassword, L"a b\tc", true, star + L" " + star + L"\t" + star + L"\r"},
        {qmSingleLine | qmNumerical, L"-12.5", true, L"-12" + glyph + L".5\r"},
        {qmSingleLine | qmNumerical, L"-12.5", false, L"-12.5\r"}, // layout measures without the glyph
        {qmSingleLine | qmNumerical, L"1.2.3", true, L"1.2.3\r"},
        {qmSingleLine | qmNumerical, L"12", true, L"12\r"},
        {qmNumerical, L"1.5", true, L"1.5\r"}, // multi-line: no glyph
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        TGridMemo m = TGridMemo::Make(c.Text, c.Options);
        String s;
        m.GetDisplayText(s, c.ForPaint);
        EXPECT_EQ(s, c.Expect);
    }
    for (wchar_t ch : String(L" +,-.0123456789")) EXPECT_TRUE(IsMemoNumericalChar(ch)) << int(ch);
    for (wchar_t ch : String(L"aE*/_")) EXPECT_FALSE(IsMemoNumericalChar(ch)) << int(ch);
}

TEST(MemoText, WordAndLineBoundaries) {
    TGridMemo m = TGridMemo::Make(L"h\u00e9llo w\u00d6rld!\rnext  line\r\rend", 0);
    struct Case {
        Int32 From, Direction;
        bool Lines;
        Int32 Expect;
    };
    const Case cases[] = {
        {2, +1, false, 6},   // middle of the first word: start of the second
        {8, +1, false, 12},  // last word of the line: the line break
        {12, +1, false, 13}, // at the line break: the next line's start
        {5, +1, false, 6},   // between words
        {8, -1, false, 6},   // back to the start of the word (accented letters are letters)
        {6, -1, false, 0},   // from a word's start to the previous word's
        {13, -1, false, 6},  // across the line break
        {0, -1, false, 0},
        {28, +1, false, 28}, // the end stays
        {-5, +1, false, 6},  // indexes are clamped first
        {15, -1, true, 13},  // line start
        {15, +1, true, 25},  // past the end and the empty line after it
        {12, -1, true, 0},   // at a line break: that line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.From << " dir " << c.Direction << " lines " << c.Lines);
        Int32 i = c.From;
        m.WordBoundary(i, c.Direction, c.Lines);
        EXPECT_EQ(i, c.Expect);
    }
    // From the white space that starts a line: on to its first word, never
    // back over the line break.
    TGridMemo lead = TGridMemo::Make(L"foo\r  bar", 0);
    for (Int32 from : {4, 5}) {
        Int32 i = from;
        lead.WordBoundary(i, +1, false);
        EXPECT_EQ(i, 6) << from;
    }
    EXPECT_EQ(FoldWordChar(0xE5), L'A');
    EXPECT_EQ(FoldWordChar(0x178), L'Y');
    EXPECT_EQ(FoldWordChar(0xF7), 0xF7); // the division sign is no letter
    EXPECT_FALSE(IsMemoWordChar(0xF7));
}

TEST(MemoText, CaretMovesAndSelections) {
    TGridMemo m = TGridMemo::Make(L"abcdefgh\rab\rabcdefgh", 0);
    m.FStrings.Caret = 0;
    for (int i = 0; i < 3; ++i) m.MoveCaret(TMemoCaretMove::Right, true, false, 1);
    EXPECT_EQ(m.GetSelText(), L"abc");
    EXPECT_TRUE(m.MoveCaret(TMemoCaretMove::Left, false, false, 1));
    EXPECT_EQ(m.FStrings.Caret, 2);
    EXPECT_FALSE(m.HasSelection());

    // Down onto a short line ends at its end; a further Down returns to the
    // remembered x; Up comes back too.
    m.FStrings.Caret = 6;
    m.MoveCaret(TMemoCaretMove::End, false, false, 1);
    EXPECT_EQ(m.FStrings.Caret, 8);
    m.MoveCaret(TMemoCaretMove::Left, false, false, 1);
    m.MoveCaret(TMemoCaretMove::Down, false, false, 1);
    EXPECT_EQ(m.FStrings.Caret, 11); // "ab" ends at 11
    m.MoveCaret(TMemoCaretMove::Down, false, false, 1);
    EXPECT_EQ(m.FStrings.Caret, 19);
    m.MoveCaret(TMemoCaretMove::PageUp, false, false, 2);
    EXPECT_EQ(m.FStrings.Caret, 7);
    m.MoveCaret(TMemoCaretMove::Up, false, false, 1);
    EXPECT_EQ(m.FStrings.Caret, 0); // above the first line: the start
    m.MoveCaret(TMemoCaretMove::Home, false, false, 1);
    EXPECT_EQ(m.FStrings.Caret, 0);

    // Word-wise with Ctrl, and Shift+Home selects back to the line start.
    m.SetText(L"one two\rthree");
    m.FStrings.Caret = 1;
    m.MoveCaret(TMemoCaretMove::Right, false, true, 1);
    EXPECT_EQ(m.FStrings.Caret, 4);
    m.FStrings.Caret = 11;
    m.MoveCaret(TMemoCaretMove::Home, true, false, 1);
    EXPECT_EQ(m.GetSelText(), L"thr");

    // Ctrl+Backspace and Ctrl+Delete go to the word boundaries.
    m.FStrings.Caret = 6;
    m.ClearSelection();
    m.DeleteKey(false, true);
    EXPECT_EQ(m.GetText(), L"one o\rthree");
    EXPECT_EQ(m.FStrings.Caret, 4);
    m.DeleteKey(true, true);
    EXPECT_EQ(m.GetText(), L"one \rthree");
}

TEST(MemoText, PointsAndPositionsAgree) {
    TGridMemo m = TGridMemo::Make(L"abc\rde", 0);
    struct Case {
        float X, Y;
        Int32 Expect;
    };
    const Case cases[] = {
        {0, 5, 0},  {4, 5, 0},  {6, 5, 1},  {26, 5, 3}, // before and after the middles
        {99, 5, 3},  // past the end of a row: before its line break
        {14, 25, 5}, {99, 99, 6}, {-5, -5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        EXPECT_EQ(m.PosFromPoint(c.X, c.Y), c.Expect);
        // The caret drawn at that index lies on the row of the point.
        const TMemoCharPos p = m.CharPos(c.Expect);
        EXPECT_EQ(p.Top, c.Y < 20 ? 0.0f : 20.0f);
    }
    // Past the measured characters: the last one's right edge; with none the margins.
    TMemoCharPos p = m.CharPos(99);
    EXPECT_EQ(p.Left, p.Right);
    m.FPositions.clear();
    p = m.CharPos(3);
    EXPECT_EQ(p.Left, 4.0f);
    EXPECT_EQ(p.Top, 1.0f);
}

TEST(MemoText, ReadOnlyModeSelectsAndCopiesButChangesNothing) {
    TGridMemo m = TGridMemo::Make(L"abc def", 0);
    m.FWorkingMode = 1;
    m.FStrings.Caret = 0;
    m.MoveCaret(TMemoCaretMove::Right, true, true, 1);
    EXPECT_EQ(m.GetSelText(), L"abc ");
    m.DeleteKey(false, false);
    m.DeleteKey(true, false);
    m.InsertChar(L'x');
    m.CutSelection(true);
    m.PasteFromClipboard();
    EXPECT_EQ(m.GetText(), L"abc def");
    m.SelectAll();
    m.CopyToClipboard();
    m.FWorkingMode = 0;
    m.ClearSelection();
    m.PasteFromClipboard();
    EXPECT_EQ(m.GetText(), L"abc defabc def");
}

TEST(MemoText, BlinkLevelRunsThroughSixteenStepsEvery800Ms) {
    struct Case {
        Int64 Ms;
        Int32 Level;
    };
    const Case cases[] = {{0, 256}, {100, 256}, {250, 224}, {300, 128}, {500, 0}, {700, 128}, {900, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ms);
        EXPECT_EQ(MemoBlinkLevel(c.Ms), c.Level);
    }
    // Falling from 100 to 500 ms through every step, and periodic.
    int seen = 0, last = 512;
    for (Int64 t = 100; t <= 500; ++t) {
        const Int32 v = MemoBlinkLevel(t);
        EXPECT_EQ(v % 16, 0);
        EXPECT_LE(v, last);
        if (v != last) ++seen;
        last = v;
        EXPECT_EQ(MemoBlinkLevel(t + 800), v);
    }
    EXPECT_EQ(seen, 17); // 256, 240, ..., 0
}
