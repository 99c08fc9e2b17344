// portable: the text editor's state and text operations.
#include "QuickMemoText.h"

#include <algorithm>
#include <cmath>

// Keeps the text as one string in which a single CR ends each line, and edits it by character
// index. An edit runs in a fixed order: SaveUndo copies the whole state, BeginChange opens a
// bracket, the string and caret change, EndChange closes it and CaretEdited follows. Brackets
// nest, so TextChanged runs once per edit, when the outermost one closes. Vertical caret moves and
// hit tests read FPositions, whose entries must match the text index for index. Non-zero
// FWorkingMode blocks typing, pasting, cutting and deleting, while caret moves, selection and
// copying go on working.
wchar_t MemoPasswordChar = L'*';

// Folds by ranges: 0xE0..0xFC drops by 0x20 onto the capitals, so 0xE9 becomes 0xC9 and returns E.
// Letters that fit no range are picked out in the switch first. What matches nothing comes back as
// it was passed, not in its shifted form.
wchar_t FoldWordChar(wchar_t Ch) {
    if (Ch >= L'a' && Ch <= L'z') return wchar_t(Ch - 32);
    if (Ch < 0xC0) return Ch;
    switch (Ch) {
    case 0xC7: case 0xE7: return L'C';
    case 0xD0: return L'D';
    case 0xD1: case 0xF1: return L'N';
    case 0xD8: case 0xF8: return L'O';
    case 0xDD: case 0xFD: case 0xFF: case 0x178: return L'Y';
    case 0x160: case 0x161: return L'S';
    default: break;
    }
    const wchar_t c = (Ch >= 0xE0 && Ch <= 0xFC) ? wchar_t(Ch - 0x20) : Ch;
    if (c >= 0xC0 && c <= 0xC5) return L'A';
    if (c >= 0xC8 && c <= 0xCB) return L'E';
    if (c >= 0xCC && c <= 0xCF) return L'I';
    if (c >= 0xD2 && c <= 0xD6) return L'O';
    if (c >= 0xD9 && c <= 0xDC) return L'U';
    return Ch;
}

// Folding first lets one A..Z test accept accented letters too; characters that FoldWordChar
// leaves outside A..Z and 0..9 separate words.
bool IsMemoWordChar(wchar_t Ch) {
    const wchar_t c = FoldWordChar(Ch);
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z');
}

bool IsMemoNumericalChar(wchar_t Ch) {
    return Ch == L' ' || Ch == L'+' || Ch == L',' || Ch == L'-' || Ch == L'.' || (Ch >= L'0' && Ch <= L'9');
}

bool IsMemoNumber(const String& S) {
    std::size_t i = 0, n = S.size();
    while (i < n && S[i] == L' ') ++i;
    while (n > i && S[n - 1] == L' ') --n;
    if (i < n && (S[i] == L'+' || S[i] == L'-')) ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" are numbers but "." or a
    // lone sign is not.
    std::size_t digits = 0;
    while (i < n && S[i] >= L'0' && S[i] <= L'9') ++i, ++digits;
    if (i < n && S[i] == L'.') {
        ++i;
        while (i < n && S[i] >= L'0' && S[i] <= L'9') ++i, ++digits;
    }
    if (!digits) return false;
    if (i < n && (S[i] == L'e' || S[i] == L'E')) {
        ++i;
        if (i < n && (S[i] == L'+' || S[i] == L'-')) ++i;
        std::size_t e = 0;
        while (i < n && S[i] >= L'0' && S[i] <= L'9') ++i, ++e;
        // An exponent needs a digit of its own: "1e5" passes, "1e" and "1e+" do not.
        if (!e) return false;
    }
    return i == n;
}

// One blink lasts 800 ms. The cubic flattens the cosine near its ends, so the caret rests at full
// or zero and passes quickly between. Ms 0 and 100 both give 256, 300 gives 128 and 500 gives 0.
Int32 MemoBlinkLevel(Int64 Ms) {
    const double T = double(Ms - 100);
    const double V = std::cos(T * 3.14159265358979323846 / 400.0);
    const double A = std::fabs(V);
    const double level = (1.0 - std::pow(1.0 - A, 3.0)) * (V < 0 ? -1.0 : (V > 0 ? 1.0 : 0.0)) * 0.5 + 0.5;
    return Round(level * 16) * 16;
}

// ---- text operations

void TQuickMemoText::BeginChange() { ++FChangeCount; }

void TQuickMemoText::EndChange() {
    // The count test makes an unmatched EndChange do nothing instead of driving the count
    // negative.
    if (FChangeCount > 0 && --FChangeCount == 0) TextChanged();
}

void TQuickMemoText::Truncate(String& S) const {
    if (FMaxLength != INT_MAX) {
        // INT_MAX means no limit; a limit of zero or less still keeps one character.
        const std::size_t keep = std::size_t(std::max(FMaxLength, 1));
        if (S.size() > keep) S.resize(keep);
    }
}

void TQuickMemoText::NormalizeText(String& S) const {
    // CR LF and a lone LF (text from other systems) become one CR.
    std::size_t o = 0;
    // Compacts in place: o never passes i, so no unread character is overwritten. "a\r\nb" becomes
    // "a\rb", or "a b" in a single-line field.
    for (std::size_t i = 0; i < S.size(); ++i) {
        wchar_t c = S[i];
        if (c == L'\r' && i + 1 < S.size() && S[i + 1] == L'\n') ++i;
        else if (c == L'\n') c = L'\r';
        if (c == L'\r' && (FOptions & qmSingleLine)) c = L' ';
        S[o++] = c;
    }
    S.resize(o);
    Truncate(S);
}

void TQuickMemoText::ClampCaret() {
    FStrings.Caret = std::clamp(FStrings.Caret, 0, Int32(FStrings.Text.size()));
}

void TQuickMemoText::SetText(const String& S) {
    BeginChange();
    FStrings.Text = S;
    NormalizeText(FStrings.Text);
    ClearSelection();
    // A single-line field puts the caret at the end; a multi-line text keeps the old index,
    // clamped to the new length.
    if (FOptions & qmSingleLine) FStrings.Caret = Int32(FStrings.Text.size());
    ClampCaret();
    EndChange();
    // Setting the text cannot be undone: the saved state belongs to the text just replaced.
    ClearUndo();
}

// SelStart is the anchor and may lie after SelEnd when the selection was extended backwards, hence
// the ordering. Clamping also turns the -1 of no selection into the empty range 0..0.
void TQuickMemoText::GetSelRange(Int32& Lo, Int32& Hi) const {
    const Int32 len = Int32(FStrings.Text.size());
    Lo = std::clamp(std::min(FStrings.SelStart, FStrings.SelEnd), 0, len);
    Hi = std::clamp(std::max(FStrings.SelStart, FStrings.SelEnd), 0, len);
}

String TQuickMemoText::GetSelText() const {
    if (!HasSelection()) return String();
    Int32 lo, hi;
    GetSelRange(lo, hi);
    return FStrings.Text.substr(std::size_t(lo), std::size_t(hi - lo));
}

// Saves no undo step itself; the callers do so beforehand, so that one Undo brings back the
// replaced text as well.
void TQuickMemoText::DeleteSelection() {
    if (FWorkingMode != 0 || !HasSelection()) return;
    Int32 lo, hi;
    GetSelRange(lo, hi);
    BeginChange();
    FStrings.Text.erase(std::size_t(lo), std::size_t(hi - lo));
    FStrings.Caret = lo;
    ClearSelection();
    EndChange();
}

void TQuickMemoText::InsertChar(wchar_t Ch) {
    if (FWorkingMode != 0) return;
    // At the length limit typing is still accepted over a selection, because deleting it makes
    // room.
    if (!HasSelection() && Int64(FStrings.Text.size()) >= FMaxLength) return;
    SaveUndo();
    BeginChange();
    DeleteSelection();
    ClampCaret();
    FStrings.Text.insert(std::size_t(FStrings.Caret), 1, Ch);
    ++FStrings.Caret;
    EndChange();
    CaretEdited();
}

void TQuickMemoText::InsertText(const String& Text) {
    if (FWorkingMode != 0) return;
    String S = Text;
    NormalizeText(S);
    SaveUndo();
    BeginChange();
    DeleteSelection();
    ClampCaret();
    FStrings.Text.insert(std::size_t(FStrings.Caret), S);
    // The limit cuts the end of the whole text, not the inserted part. With a limit of 5,
    // inserting "XY" at caret 1 of "abcd" gives "aXYbc" with the caret at 3.
    Truncate(FStrings.Text);
    FStrings.Caret = Int32(std::min<Int64>(Int64(FStrings.Caret) + Int64(S.size()), Int64(FStrings.Text.size())));
    ClearSelection();
    EndChange();
    CaretEdited();
}

void TQuickMemoText::CopyToClipboard() {
    if (HasSelection()) SetClipboardText(GetSelText());
}

void TQuickMemoText::CutSelection(bool Copy) {
    // Without a selection there is nothing to cut, and the undo step stays.
    if (!HasSelection() || FWorkingMode != 0) return;
    // Must precede the deletion, which clears the selection that the copy reads.
    if (Copy) CopyToClipboard();
    SaveUndo();
    BeginChange();
    DeleteSelection();
    ClearSelection();
    EndChange();
    CaretEdited();
}

void TQuickMemoText::PasteFromClipboard() {
    if (FWorkingMode != 0) return;
    const String S = GetClipboardText();
    if (!S.empty()) InsertText(S);
}

void TQuickMemoText::SelectAll() {
    FStrings.Caret = Int32(FStrings.Text.size());
    FStrings.SelStart = 0;
    // The caret stands at the moving end, so a following Shift move shrinks the selection from the
    // end. In an empty text the range is 0..0, which counts as no selection.
    FStrings.SelEnd = FStrings.Caret;
    SelectionChanged();
    CaretEdited();
}

void TQuickMemoText::SaveUndo() { FUndo = FStrings; }

void TQuickMemoText::ClearUndo() {
    FUndo.Text.clear();
    FUndo.Caret = INT_MAX;
    FUndo.SelStart = FUndo.SelEnd = -1;
}

void TQuickMemoText::Undo() {
    if (!CanUndo()) return;
    BeginChange();
    // Swapping keeps the undone state in FUndo, so a second Undo restores it.
    std::swap(FStrings, FUndo);
    ClampCaret();
    EndChange();
    CaretEdited();
}

// With Lines, finds the start of the current line or the start of the next non-empty one;
// otherwise steps by words. In "ab, cd", forward from 0 gives 4, and backward from 4 gives 0.
void TQuickMemoText::WordBoundary(Int32& Index, Int32 Direction, bool Lines) const {
    const String& S = FStrings.Text;
    const Int32 len = Int32(S.size());
    Int32 i = std::clamp(Index, 0, len);
    // Outside the text this yields a null character, neither word character nor line break, so the
    // scans need no separate end test for it.
    auto at = [&](Int32 k) { return k >= 0 && k < len ? S[std::size_t(k)] : L'\0'; };
    if (Lines) {
        while (i > 0 && at(i) == MemoLineBreak) --i;
        if (Direction < 0) {
            while (i > 0 && at(i - 1) != MemoLineBreak) --i;
        } else {
            while (i < len && at(i) != MemoLineBreak) ++i;
            while (i < len && at(i) == MemoLineBreak) ++i;
        }
    } else if (Direction < 0) {
        while (i > 0 && !IsMemoWordChar(at(i - 1))) --i;
        while (i > 0 && IsMemoWordChar(at(i - 1))) --i;
    } else if (at(i) == MemoLineBreak) {
        ++i; // at a line break: on to the next line, never stuck before it
    } else {
        // Back over non-word characters, but not over a line break: from the
        // white space that starts a line the step goes on, never back.
        while (i > 0 && i < len && !IsMemoWordChar(at(i)) && at(i - 1) != MemoLineBreak) --i;
        while (i < len && IsMemoWordChar(at(i))) ++i;
        while (i < len && !IsMemoWordChar(at(i)) && at(i) != MemoLineBreak) ++i;
    }
    Index = std::clamp(i, 0, len);
}

// Password masking replaces characters one for one and leaves spaces and line breaks, so indexes
// still match the text. The glyph inserted for painting, and what AdjustDisplayText does, may
// shift them. The final line break gives even an empty text one character to lay out.
void TQuickMemoText::GetDisplayText(String& S, bool ForPaint) {
    S = FStrings.Text;
    if (FOptions & qmPassword) {
        for (wchar_t& c : S)
            if (c > L' ') c = MemoPasswordChar;
    } else if (ForPaint && (FOptions & qmSingleLine) && (FOptions & qmNumerical) && IsMemoNumber(S)) {
        const std::size_t dot = S.find(L'.');
        if (dot != String::npos) S.insert(dot, 1, MemoDecimalGlyph);
    }
    if (ForPaint) AdjustDisplayText(S);
    S.push_back(MemoLineBreak);
}

// ---- positions and caret moves

TMemoCharPos TQuickMemoText::CharPos(Int32 I) const {
    TMemoCharPos p;
    const Int32 n = Int32(FPositions.size());
    if (I < 0) I = 0;
    if (n == 0) {
        p.Left = p.Right = Single(FMarginX);
        p.Top = Single(FMarginY);
    } else if (I < n) {
        p = FPositions[std::size_t(I)];
    } else {
        // Past the last entry the caret sits at that entry's right edge, with no width.
        p = FPositions[std::size_t(n - 1)];
        p.Left = p.Right;
    }
    if (FOptions & qmSingleLine) p.Top = Single(FMarginY);
    return p;
}

Int32 TQuickMemoText::PosFromPoint(Single X, Single Y) const {
    const Int32 len = Int32(FStrings.Text.size());
    // Characters of the text and the final line break; the extra end entry
    // has no character.
    const Int32 n = std::min(Int32(FPositions.size()), len + 1);
    if (FOptions & qmSingleLine) Y = Single(FLineHeight / 2 + FMarginY);
    if (n <= 0) return 0;
    Int32 k = 0;
    // Picks the last character whose top is not below the point, so a point under the text lands
    // on the last row and one above it on the first.
    for (Int32 i = 0; i < n; ++i)
        if (FPositions[std::size_t(i)].Top <= Y) k = i;
    const Single top = FPositions[std::size_t(k)].Top;
    Int32 s = k;
    while (s > 0 && FPositions[std::size_t(s - 1)].Top == top) --s;
    Int32 result = s;
    for (Int32 i = s; i < n && FPositions[std::size_t(i)].Top == top; ++i) {
        // A line break ends its row: a point past the row's end stays on it.
        if (i >= len || FStrings.Text[std::size_t(i)] == MemoLineBreak) break;
        const TMemoCharPos& p = FPositions[std::size_t(i)];
        // The caret goes behind each character whose middle lies left of X: for one spanning 10 to
        // 18, X 13 stays before it and X 15 goes after it.
        if ((p.Left + p.Right) * 0.5f < X) result = i + 1;
    }
    return std::clamp(result, 0, len);
}

bool TQuickMemoText::MoveCaret(TMemoCaretMove Move, bool Shift, bool Ctrl, Int32 PageLines) {
    const TQuickMemoStrings before = FStrings;
    // The position before the move becomes the anchor; an existing selection keeps its own.
    if (Shift && !HasSelection()) FStrings.SelStart = FStrings.Caret;
    const Int32 len = Int32(FStrings.Text.size());
    Int32& c = FStrings.Caret;
    bool vertical = false;
    switch (Move) {
    case TMemoCaretMove::Left:
        if (Ctrl) WordBoundary(c, -1, false);
        else --c;
        break;
    case TMemoCaretMove::Right:
        if (Ctrl) WordBoundary(c, +1, false);
        else ++c;
        break;
    case TMemoCaretMove::Home:
        c = std::clamp(c, 0, len);
        while (c > 0 && FStrings.Text[std::size_t(c - 1)] != MemoLineBreak) --c;
        break;
    case TMemoCaretMove::End:
        c = std::clamp(c, 0, len);
        while (c < len && FStrings.Text[std::size_t(c)] != MemoLineBreak) ++c;
        break;
    default: {
        vertical = true;
        const Int32 lines = (Move == TMemoCaretMove::Up || Move == TMemoCaretMove::Down) ? 1 : std::max(PageLines, 1);
        const Int32 dir = (Move == TMemoCaretMove::Up || Move == TMemoCaretMove::PageUp) ? -1 : 1;
        const TMemoCharPos p = CharPos(c);
        // Aims at the middle of the target row, so rounding cannot pick a neighbour. With line
        // height 20 and top 41, Down gives 41 + 20 + 10 = 71.
        const Single y = p.Top + Single(dir * lines * FLineHeight) + Single(FLineHeight) * 0.5f;
        if (y < 0 && dir < 0) c = 0;
        else c = PosFromPoint(FDesiredX, y);
        break;
    }
    }
    // Left and Right may have stepped to -1 or one past the end; c refers to the caret itself, so
    // this corrects both.
    ClampCaret();
    // Vertical moves leave the desired x alone, so the caret returns to its column after crossing
    // a shorter line.
    if (!vertical) FDesiredX = CharPos(c).Left;
    if (Shift) FStrings.SelEnd = c;
    else ClearSelection();
    const bool changed = before.SelStart != FStrings.SelStart || before.SelEnd != FStrings.SelEnd;
    if (changed) SelectionChanged();
    return changed;
}

void TQuickMemoText::DeleteKey(bool Forward, bool Ctrl) {
    if (FWorkingMode != 0) return;
    ClampCaret();
    Int32 lo = FStrings.Caret, hi = FStrings.Caret;
    // A selection takes precedence: either key deletes just that, whatever Ctrl says.
    if (HasSelection()) {
        GetSelRange(lo, hi);
    } else if (Forward) {
        if (Ctrl) WordBoundary(hi, +1, false);
        else hi = std::min(hi + 1, Int32(FStrings.Text.size()));
    } else {
        if (Ctrl) WordBoundary(lo, -1, false);
        else lo = std::max(lo - 1, 0);
    }
    if (hi <= lo) { // nothing to delete: the undo step stays
        ClearSelection();
        return;
    }
    SaveUndo();
    BeginChange();
    FStrings.Text.erase(std::size_t(lo), std::size_t(hi - lo));
    FStrings.Caret = lo;
    ClearSelection();
    EndChange();
    CaretEdited();
}
