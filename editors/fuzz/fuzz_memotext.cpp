// portable: libFuzzer target of the text editor's paste of clipboard text
// (tools/fuzz builds and runs it). The first bytes choose the editor's
// options, maximum length, text, caret and selection; the rest is the
// clipboard's UTF-16 text. After the paste the text holds only CR breaks
// (none in a single-line editor), keeps to the maximum length, the caret
// lies inside it, and undo gives back the text before the paste.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "QuickMemoText.h"

namespace {

class TFuzzMemo : public TQuickMemoText {
  public:
    String Clip;

  protected:
    String GetClipboardText() override { return Clip; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const Byte* Data, std::size_t Size) {
    if (Size < 6) return 0;
    TFuzzMemo memo;
    memo.FOptions = (Data[0] & 1 ? qmSingleLine : 0) | (Data[0] & 2 ? qmNumerical : 0) | (Data[0] & 4 ? qmPassword : 0);
    memo.FMaxLength = Data[1] == 0 ? INT_MAX : Int32(Data[1]) - 1; // 0 and -1 are lengths a caller may set too
    memo.SetText(String(std::size_t(Data[2] % 40), L'a') + L"\r" + String(std::size_t(Data[2] / 40), L'b'));
    // A caret and a selection inside the text, or no selection (-1).
    const Int32 len = Int32(memo.GetText().size());
    memo.FStrings.Caret = Int32(Data[3]) % (len + 1);
    memo.FStrings.SelStart = Int32(Data[4]) % (len + 2) - 1;
    memo.FStrings.SelEnd = memo.FStrings.SelStart < 0 ? -1 : Int32(Data[5]) % (len + 1);
    for (std::size_t i = 6; i + 1 < Size; i += 2) memo.Clip.push_back(wchar_t(Data[i] | (Data[i + 1] << 8)));
    const String before = memo.GetText();
    memo.PasteFromClipboard();
    const String& text = memo.GetText();
    if (memo.FMaxLength != INT_MAX && text.size() > std::size_t(std::max(memo.FMaxLength, 1))) std::abort();
    if (memo.FStrings.Caret < 0 || std::size_t(memo.FStrings.Caret) > text.size()) std::abort();
    for (wchar_t c : text)
        if (c == L'\n' || (c == L'\r' && (memo.FOptions & qmSingleLine))) std::abort();
    if (!memo.Clip.empty()) {
        memo.Undo();
        if (memo.GetText() != before) std::abort();
    }
    return 0;
}
