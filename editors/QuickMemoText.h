// portable: the text editor's state and text operations: the text with CR
// line breaks, caret, selection, one-step undo, access modes, word and line
// boundaries, and caret moves over the laid-out character positions. The
// windowed editor (QuickMemo.h) builds on it; nothing here needs a window.
#pragma once

#include <climits>
#include <vector>

#include "BaseTypes.h"

// Options of the editor, as bits.
enum : Cardinal {
    qmSingleLine = 0x1,
    qmWordBreak = 0x2,
    qmCharBreak = 0x4,
    qmFillWidth = 0x8,
    qmAutoYOffset = 0x10,
    qmPassword = 0x20,
    qmNumerical = 0x40,
    qmNoZoom = 0x80,
    qmUseTab = 0x100,
    qmNoUnfocus = 0x200,
    qmNoUnfocusOnAccept = 0x400,
    qmVFadeOut = 0x800,
    qmHFadeOut = 0x1000,
};
using TQuickMemoOptions = Cardinal;

enum class TQuickMemoAccessMode : Byte { qmFull, qmReadOnly, qmViewOnly };

// Line break of the editor's text.
inline constexpr wchar_t MemoLineBreak = L'\r';
// Glyph-font character shown before the decimal separator of a number.
inline constexpr wchar_t MemoDecimalGlyph = 0xE5A0;

// The character that stands for every visible character of a password; "*"
// unless the editor's unit finds a font with a star at start-up.
extern wchar_t MemoPasswordChar;

struct TQuickMemoStrings {
    String Text;
    Int32 Caret = 0;
    Int32 SelStart = -1;
    Int32 SelEnd = -1;
};

// One laid-out character: left x, right x and top y in layout pixels.
struct TMemoCharPos {
    Single Left = 0, Right = 0, Top = 0;
};

// Letters folded to their base capital (accents dropped, a..z to A..Z);
// other characters unchanged.
wchar_t FoldWordChar(wchar_t Ch);
bool IsMemoWordChar(wchar_t Ch);
// Whether S reads as a number with "." as the decimal separator.
bool IsMemoNumber(const String& S);
// Characters a numerical field lets the user type.
bool IsMemoNumericalChar(wchar_t Ch);
// The caret blink's opacity 0..256 in steps of 16, Ms milliseconds after the
// blink phase restarted.
Int32 MemoBlinkLevel(Int64 Ms);

// Caret moves of the editing keys.
enum class TMemoCaretMove { Left, Right, Up, Down, PageUp, PageDown, Home, End };

class TQuickMemoText {
  public:
    virtual ~TQuickMemoText() = default;

    // ---- state
    TQuickMemoStrings FStrings;
    TQuickMemoStrings FUndo{String(), INT_MAX, -1, -1}; // Caret INT_MAX: nothing to undo
    Int32 FMaxLength = INT_MAX;
    Byte FWorkingMode = 0; // 0 editing, 1 read-only, 2 view-only
    TQuickMemoOptions FOptions = qmSingleLine;
    Int32 FChangeCount = 0;

    // ---- layout the caret moves work on (filled by the windowed editor)
    std::vector<TMemoCharPos> FPositions; // per display character and one more
    Int32 FLineHeight = 1;
    Int32 FMarginX = 4, FMarginY = 1;
    Single FDesiredX = 0;

    const String& GetText() const { return FStrings.Text; }
    void SetText(const String& S);

    // ---- change bracket and text operations
    void BeginChange();
    void EndChange();
    void NormalizeText(String& S) const;
    void Truncate(String& S) const;
    void InsertChar(wchar_t Ch);
    void InsertText(const String& S);
    void DeleteSelection();
    void CutSelection(bool Copy);
    void CopyToClipboard();
    void PasteFromClipboard();
    void SelectAll();
    void Undo();
    void SaveUndo();
    void ClearUndo();
    bool CanUndo() const { return FUndo.Caret != INT_MAX; }
    void GetSelRange(Int32& Lo, Int32& Hi) const;
    String GetSelText() const;
    // An empty range (a plain click leaves one) is no selection.
    bool HasSelection() const {
        return FStrings.SelStart >= 0 && FStrings.SelEnd >= 0 && FStrings.SelStart != FStrings.SelEnd;
    }
    void ClearSelection() { FStrings.SelStart = FStrings.SelEnd = -1; }
    void WordBoundary(Int32& Index, Int32 Direction, bool Lines) const;
    void GetDisplayText(String& S, bool ForPaint);

    // ---- positions and caret moves
    // Left x, right x and top y of character I of the layout.
    TMemoCharPos CharPos(Int32 I) const;
    // The caret index nearest to a point in layout pixels.
    Int32 PosFromPoint(Single X, Single Y) const;
    // Moves the caret as an editing key does; Shift extends the selection.
    // PageLines: rows a page key moves. True when the selection changed.
    bool MoveCaret(TMemoCaretMove Move, bool Shift, bool Ctrl, Int32 PageLines);
    // Backspace (Forward False) or Delete; Ctrl deletes to the word
    // boundary. Only while editing.
    void DeleteKey(bool Forward, bool Ctrl);

  protected:
    // A completed change: the windowed editor reformats and raises OnChange.
    virtual void TextChanged() {}
    // The caret index moved by an edit: restart the blink, scroll to it.
    virtual void CaretEdited() {}
    virtual void SelectionChanged() {}
    // The clipboard's text; the windowed editor uses the system clipboard.
    virtual void SetClipboardText(const String& S) { FClipboardText = S; }
    virtual String GetClipboardText() { return FClipboardText; }
    // The text that is drawn may be changed here (OnGetDisplayText).
    virtual void AdjustDisplayText(String&) {}
    void ClampCaret();

  private:
    String FClipboardText;
};
