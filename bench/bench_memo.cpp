// The text editor with 10,000 characters of wrapped text in the fixed test
// font: laying it out, painting it, and one keystroke (a typed character,
// which reformats the whole text) with the repaint that follows.
#include "Bench.h"
#include "BenchUnits.h"

#include <windows.h>

#include "DIB.h"
#include "QuickMemo.h"

namespace {
struct TMemoBench {
    TQuickCustomMemo* Memo;
    TDIBmp* Image;
    TMemoBench() {
        lcbench::StartControlUnits();
        Memo = New<TQuickCustomMemo>(nullptr);
        Memo->SetBounds(0, 0, 400, 300);
        Memo->QuickFont()->SetName(L"DejaVuSans");
        Memo->QuickFont()->SetHeight(14);
        Memo->SetOptions(qmWordBreak);
        Memo->HandleNeeded();
        String text;
        const String words[] = {L"spectrum ", L"level ", L"meter ", L"wave ", L"scope ", L"gain "};
        for (int i = 0; text.size() < 10000; ++i) text += words[i % 6];
        text.resize(10000);
        Memo->SetText(text);
        Image = New<TDIBmp>(400, 300, 32, false);
    }
};
TMemoBench& Bench() {
    static TMemoBench b;
    return b;
}
} // namespace

LC_BENCHMARK("Memo layout, 10,000 characters wrapped") {
    TMemoBench& b = Bench();
    b.Memo->Layout();
    lcbench::Keep(&b.Memo->FPositions[0]);
    result.Items = 10000;
    result.Unit = "characters";
}

LC_BENCHMARK("Memo paint, 10,000 characters wrapped") {
    TMemoBench& b = Bench();
    PaintControlToDIB(b.Memo, b.Image, 0, 0);
    lcbench::Keep(b.Image->PixelAddress(0, 0));
}

LC_BENCHMARK("Memo keystroke with repaint, 10,000 characters") {
    TMemoBench& b = Bench();
    b.Memo->FStrings.Caret = 5000;
    b.Memo->Perform(WM_CHAR, L'x', 0);
    b.Memo->DeleteKey(false, false); // back to the same text
    PaintControlToDIB(b.Memo, b.Image, 0, 0);
    lcbench::Keep(b.Image->PixelAddress(0, 0));
    result.Items = 2;
    result.Unit = "edits";
}
