// The settings editor: its form built in code, the change handlers, the
// colour targets and the editor's side of the state block.
#include "SynthEditorForm.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "AllTools.h"
#include "DIBFormat.h"
#include "HostImageRender.h"
#include "QuickAnimTimer.h"
#include "QuickControls.h"
#include "QuickSysUtils.h"
#include "SoundProcs.h"
#include "SynthOSDForm.h"
#include "SynthResModule.h"
#include "SysUtils.h"
#include "TestPlug.h"
#include "VistaUtil.h"
#include "WAV.h"
#include "WAVScope.h"

namespace {
constexpr TColor PanelColour = 3880753;
constexpr TColor GroupColour = 4209718;
// Indexed by the item index of the Max res selector, so the order must match the captions given to
// SpecMaxBandSelect in BuildForm: item 5, "1024 bands", gives 1024.
constexpr Int32 BandCounts[9] = {32, 64, 128, 256, 512, 1024, 2048, 4096, 8192};
// The selector's active text colour per sheet.
constexpr TColor SheetTextColours[4] = {0xFFA050, 0x40BCFF, 0x40FFBC, 0x6040FF};

// V with Decimals digits after the point; Fixed(-1.5, 1) gives "-1.5". snprintf bounds the text to
// the buffer, so an overlong number is cut, not written past the end.
String Fixed(Double V, Int32 Decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", Decimals, V);
    return Utf8ToWide(buf);
}

String IntText(Int32 V) { return std::to_wstring(V); }

// The text as the clipboard's Unicode text.
void SetClipboardText(const String& Text) {
    // Another program may hold the clipboard open; the text is then dropped without a message.
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // In bytes and with the ending zero, which CF_UNICODETEXT data must carry.
    const size_t bytes = (Text.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* p = GlobalLock(h)) {
            std::memcpy(p, Text.c_str(), bytes);
            GlobalUnlock(h);
            // On success the system owns the memory and it must not be freed here; after a failure
            // it is still ours.
            if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
        } else {
            GlobalFree(h);
        }
    }
    CloseClipboard();
}

// The first Limit bytes of Text at most, never ending inside a UTF-8
// sequence.
std::string CutUtf8(const std::string& Text, size_t Limit) {
    if (Text.size() <= Limit) return Text;
    // Text[n] is the first byte left out. If it is a continuation byte the cut falls inside a
    // character, so n backs up to that character's lead byte, which is left out as well. The two
    // bytes C3 A9 with Limit 1 give an empty string, not a lone C3.
    size_t n = Limit;
    while (n > 0 && (Byte(Text[n]) & 0xC0) == 0x80) --n;
    return Text.substr(0, n);
}

// A computed colour as a control colour: red and blue swapped, alpha dropped.
TColor PixelToColor(TPixel C) { return TColor(SwapRedBlue(C)); }

// ---- the panel's look and layout, in the 96-dpi units the panel is built
// in (it is scaled afterwards with its fonts)
constexpr TColor TextColour = 0xE6E6E6;
constexpr Int32 Margin = 8;     // from a panel's edges
constexpr Int32 ColumnGap = 12; // between columns of controls
constexpr Int32 LabelGap = 4;   // between a knob and its label
constexpr Int32 KnobSize = 36, BoxHeight = 16, ComboHeight = 20;
constexpr Int32 Grid = 4; // columns start on multiples of this
constexpr Int32 SliderReach = 4; // the fader's bounds beyond those it is given, above and below
constexpr Int32 HoldFrame = 12; // the Hold button's frame, both sides

// The colour is set after the preset's name, so the text is in TextColour whichever preset is
// asked for. A null font is passed over.
void UseTextFont(TQuickFont* F, const wchar_t* Preset) {
    if (!F) return;
    F->SetName(Preset);
    F->SetColor(TextColour);
}

struct TTextExtent {
    Int32 cx, cy;
};

// Places controls by their captions' extents in their own fonts: labels as
// big as their text (a second line where the room is short), check boxes
// and selectors as wide as their longest caption.
struct TEditorLayout {
    // Rounds up to the next multiple of Grid: 85 becomes 88, while 84 stays 84. Meant for X from 0
    // up.
    static Int32 Snap(Int32 X) { return (X + Grid - 1) / Grid * Grid; }
    // Where a panel's content starts: 6 units below its caption, or at the plain margin when the
    // caption rectangle is empty. It reads the stored rectangle, so UpdateCaptionRect must have
    // run first, as the group helper in BuildForm sees to.
    static Int32 ClientTop(TVectorPanel* P) {
        const TRect& c = P->CaptionRect();
        return c.Bottom > c.Top ? c.Bottom + 6 : Margin;
    }
    // As the label sizes itself to one line.
    static TTextExtent Extent(TQuickFont* F, const String& Text) {
        // Both start at zero, so a missing font gives an empty extent rather than stray values.
        Int32 w = 0, h = 0;
        if (F) F->MeasureText(Text, w, h, 0x308000);
        return TTextExtent{w, h};
    }
    // Measured from the caption, not taken from the control's bounds, which are still the
    // provisional 60 by 14 until the layout has placed the label.
    static Int32 Width(TQuickLabel* L) { return Extent(L->QuickFont(), L->Caption()).cx; }
    static Int32 Height(TQuickLabel* L) { return Extent(L->QuickFont(), L->Caption()).cy; }
    static void Put(TQuickLabel* L, Int32 X, Int32 Y) {
        const TTextExtent e = Extent(L->QuickFont(), L->Caption());
        L->SetBounds(X, Y, e.cx, e.cy);
    }
    // The label broken into lines no wider than W, centred in them or
    // left-aligned: its size then stays put.
    static void Wrap(TQuickLabel* L, Int32 W, bool Centred) {
        L->SetOptions(Centred ? loWordWrap | loHCenter : loWordWrap);
        TQFTextRequest r;
        TQuickFont* f = L->QuickFont();
        f->FillRequest(r, L->Caption(), 0x100000 | 0x80000 | 0x800 | (Centred ? 0x2 : 0));
        // The text is given the width W and a height it will not fill; Bottom is read back below
        // as the end of the broken text.
        r.Right = W;
        r.Bottom = 1048576;
        if (IFontCacheFont* font = f->Ready()) font->RenderText(&r);
        // Adding just under a half makes Round go up for any real fraction and leaves whole
        // heights alone: 27.2 gives 28, 27.0 stays 27. Rounded down, the last line could lose its
        // bottom row.
        L->SetBounds(L->Left(), L->Top(), W, Round(r.Bottom - r.Top + 0.49999999999999994));
    }
    // Under C, centred; a label wider than Cell goes on two lines.
    static void CentreUnder(TQuickLabel* L, TControl* C, Int32 Cell = 0) {
        // C must already have its final bounds, as the label's place is derived from them. Cell 0
        // means no limit, so the label stays on one line whatever its width.
        const Int32 centre = C->Left() + C->Width() / 2;
        if (Cell > 0 && Width(L) > Cell) {
            // The height of 0 is filled in by Wrap, which keeps the left and top set here; that is
            // why the bounds come before the call.
            L->SetBounds(centre - Cell / 2, C->Top() + C->Height() + 2, Cell, 0);
            Wrap(L, Cell, true);
            return;
        }
        L->SetAlignment(taCenter);
        const TTextExtent e = Extent(L->QuickFont(), L->Caption());
        L->SetBounds(centre - e.cx / 2, C->Top() + C->Height() + 2, e.cx, e.cy);
    }
    // The knob at (X, Y), its label right of it on its middle line, on two
    // lines when it would reach beyond Right.
    static void KnobWithLabelRight(TVectorWheel* K, TQuickLabel* L, Int32 X, Int32 Y, Int32 Right) {
        K->SetBounds(X, Y, KnobSize, KnobSize);
        const Int32 lx = X + KnobSize + LabelGap;
        // Placed at height 0 for the moment, just to get its one-line size. The top can be worked
        // out once it is known whether the label wraps.
        Put(L, lx, 0);
        if (lx + L->Width() > Right) Wrap(L, Right - lx, false);
        // Centred with the final height: beside the 36-unit knob a label 14 high starts 11 below
        // the knob's top, one of 28 starts 4 below it.
        L->SetBounds(lx, Y + (KnobSize - L->Height()) / 2, L->Width(), L->Height());
    }
    // Check box B's width for its whole caption: the check and the caption
    // with the box's spacing before, between and after.
    static Int32 BoxWidth(TVectorCheckBox* B) {
        return 3 * B->Spacing() + BoxHeight + Extent(B->QuickFont(), B->Caption()).cx + 2;
    }
    // The boxes one under the other from (X, Y), all as wide as the widest;
    // that width.
    static Int32 BoxColumn(std::initializer_list<TVectorCheckBox*> Boxes, Int32 X, Int32 Y) {
        // Two passes, because the width of the widest box has to be known before the first one is
        // placed. Y is a copy and steps 18 units per box: the box height and a gap of 2.
        Int32 w = 0;
        for (TVectorCheckBox* b : Boxes) w = std::max(w, BoxWidth(b));
        for (TVectorCheckBox* b : Boxes) {
            b->SetBounds(X, Y, w, BoxHeight);
            Y += BoxHeight + 2;
        }
        return w;
    }
    // A selector as wide as its longest entry with the frame, the spacing
    // on both sides and the drop-down arrow.
    static Int32 ComboWidth(TQuickCombo* C) {
        // Stays 0 for an empty list, which leaves room for the frame, the spacing and the arrow.
        // The entries must be in the list before this is called.
        Int32 widest = 0;
        for (Int32 i = 0; i < C->Items()->Count(); ++i)
            widest = std::max(widest, Extent(C->QuickFont(), C->Items()->Strings(i)).cx);
        // 14: the arrow with its gap (10 at this height), and 4 to spare.
        return widest + 2 * C->GetBorderWidth() + 2 * C->Spacing() + 14;
    }
};
} // namespace

// Makes no controls: building waits for AfterConstruction, so until that has run the control
// pointers and the window are not there to be used.
TSynthEditorForm::TSynthEditorForm(TComponent* AOwner) : TForm(AOwner) {}

// BuildForm must come first, since FormCreate configures the controls it makes and then creates
// the window and the analysis objects behind them.
void TSynthEditorForm::AfterConstruction() {
    TForm::AfterConstruction();
    BuildForm();
    FormCreate();
}

// The form's own teardown runs while the controls still exist, because FormDestroy touches the
// sheet selector and the panel.
void TSynthEditorForm::BeforeDestruction() {
    FormDestroy();
    TForm::BeforeDestruction();
}

// Releases the editor itself, so the caller must drop its pointer after this call.
void TSynthEditorForm::FreeEditor() { Free(); }

// ---------------------------------------------------------------------------
// The form

void TSynthEditorForm::BuildForm() {
    BeginLoading();
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBounds(0, 0, 611, 329);
    SetColor(0);
    SynthPanel = New<TWPControlForm>(this);
    SynthPanel->SetBounds(0, 0, 592, 315);
    SynthPanel->SetColor(PanelColour);
    SynthPanel->SetParent(this);
    SynthPanel->OnMouseWheel = TMouseWheelEvent(this, &TSynthEditorForm::SynthPanelMouseWheel);

    // The three panels in a row, the four sheets in one place below them.
    auto group = [&](Int32 L, Int32 T, Int32 W, Int32 H, const String& Caption) {
        // The form owns each group and SynthPanel is its parent: it is freed with the form but
        // shown, and moved into a host window, with the panel.
        TVectorPanel* g = New<TVectorPanel>(this);
        g->SetStyle(psSober);
        g->SetColor(GroupColour);
        UseTextFont(g->QuickFont(), L"P_Normal");
        g->SetCaption(Caption);
        g->SetBounds(L, T, W, H);
        g->SetParent(SynthPanel);
        // Last, when caption, font and size are set, because the layout starts each panel's
        // content from this rectangle.
        g->UpdateCaptionRect();
        return g;
    };
    // The widths add up to the sheets' width: 7 + 116 + 8 + 238 + 8 + 208 = 585, the same right
    // edge as a sheet at 7 that is 578 wide. Changing one panel means moving its neighbours.
    TVectorPanel* input = group(7, 7, 116, 204, L"Input");
    TVectorPanel* look = group(131, 7, 238, 204, L"Appearance");
    TVectorPanel* colors = group(377, 7, 208, 204, L"Colors");
    SheetSelect = New<TQuickSheetSelector>(this);
    SheetSelect->SetBounds(6, 276, 308, 33);
    SheetSelect->SetStyle(tsAltItalic);
    SheetSelect->SetBtnStyle(FS_Sober);
    SheetSelect->SetOptions(tsStayDown | tsBottomUp | tsAltZOrder);
    SheetSelect->SetTextSpacing(16);
    // Before the sheets register: each tab copies the strip's font.
    UseTextFont(SheetSelect->QuickFont(), L"P_Normal");
    SheetSelect->SetParent(SynthPanel);
    const wchar_t* sheetNames[4] = {L"Oscilloscope", L"Spectrum", L"Meter", L"Vectorscope"};
    // The four sheets share one rectangle and the selector shows one at a time. The index i is
    // also the view mode passed to the instance, so the order must agree with sheetNames,
    // SheetTextColours and the knob table of the layout.
    for (Int32 i = 0; i < 4; ++i) {
        TVectorSheet* sh = New<TVectorSheet>(this);
        sh->SetBounds(7, 219, 578, 57);
        sh->SetColor(GroupColour);
        UseTextFont(sh->QuickFont(), L"P_Normal");
        sh->SetCaption(sheetNames[i]);
        sh->SetParent(SynthPanel);
        sh->SetSheetIndex(i);
        sh->SetSelector(SheetSelect);
        Sheets[i] = sh;
    }
    // Connected after the sheets have registered, so that activating a tab during the build does
    // not reach SheetSelectChange.
    SheetSelect->OnChange = TNotifyEvent(this, &TSynthEditorForm::SheetSelectChange);

    // Controls are made here and placed by the layout below, which measures
    // their captions.
    auto place = [&](TControl* C, TWinControl* Parent, Int32 W, Int32 H, const String& Hint) {
        C->SetBounds(0, 0, W, H);
        // A hint has a short and a long part with a bar between them. The leading bar leaves the
        // short part empty, so the text is the long hint, which GetLongHint takes out again in
        // HoldName.
        C->SetHint(Hint.empty() ? String() : L"|" + Hint);
        C->SetParent(Parent);
    };
    // The size given here is provisional; the layout measures the caption and sets the real
    // bounds.
    auto label = [&](TWinControl* Parent, const String& Caption) {
        TQuickLabel* l = New<TQuickLabel>(this);
        UseTextFont(l->QuickFont(), L"P_Normal");
        l->SetCaption(Caption);
        place(l, Parent, 60, 14, L"");
        return l;
    };
    auto knob = [&](TWinControl* Parent, Int32 Min, Int32 Max, Int32 Value, const String& Hint,
                    void (TSynthEditorForm::*Handler)(TObject*)) {
        TVectorWheel* w = New<TVectorWheel>(this);
        // Range, value and reset value are set as one loading step, and the handler is attached
        // last. The handlers use FScope and FOSD, which FormCreate makes later, so a change event
        // during the build would reach null pointers.
        w->BeginLoading();
        w->SetMin(Min);
        w->SetMax(Max);
        w->SetValue(Value);
        w->SetDefaultValue(Value);
        w->EndLoading();
        place(w, Parent, KnobSize, KnobSize, Hint);
        if (Handler) w->OnChange = TNotifyEvent(this, Handler);
        return w;
    };
    auto combo = [&](TWinControl* Parent, std::initializer_list<const wchar_t*> Lines, Int32 Value, const String& Hint,
                     void (TSynthEditorForm::*Handler)(TObject*)) {
        TQuickCombo* c = New<TQuickCombo>(this);
        UseTextFont(c->QuickFont(), L"P_Normal");
        // The entries go in before the value that selects one of them, and the handler is
        // connected after both.
        for (const wchar_t* l : Lines) c->Items()->Add(l);
        c->SetValue(Value);
        c->SetDefaultValue(Value);
        place(c, Parent, 100, ComboHeight, Hint);
        c->OnChange = TNotifyEvent(this, Handler);
        return c;
    };
    auto box = [&](TWinControl* Parent, const String& Caption, bool Down, const String& Hint,
                   void (TSynthEditorForm::*Handler)(TObject*)) {
        TVectorCheckBox* b = New<TVectorCheckBox>(this);
        UseTextFont(b->QuickFont(), L"P_Normal");
        b->SetCaption(Caption);
        b->SetDown(Down);
        place(b, Parent, 100, BoxHeight, Hint);
        // After SetDown, so the starting state does not run a handler that needs the window.
        if (Handler) b->OnClick = TNotifyEvent(this, Handler);
        return b;
    };

    // ---- Input
    GainWheel = New<TVectorSlider>(this);
    GainWheel->BeginLoading();
    // In tenths of a decibel: -120 to 120 is -12 dB to +12 dB, and GainWheelChange does the
    // conversion.
    GainWheel->SetMin(-120);
    GainWheel->SetMax(120);
    GainWheel->SetValue(0);
    GainWheel->SetDefaultValue(0);
    GainWheel->EndLoading();
    place(GainWheel, input, 24, 150, L"Visual gain");
    GainWheel->OnChange = TNotifyEvent(this, &TSynthEditorForm::GainWheelChange);
    TQuickLabel* gainLabel = label(input, L"Gain");
    // Milliseconds up to 5000; the extra step 5001 is the top of the range and means no fading.
    // The same scheme serves the meter's hold time, where the top means an infinite hold.
    SilenceFadeWheel = knob(input, 0, 5001, 5001, L"Fade out after silence", &TSynthEditorForm::SilenceFadeWheelChange);
    TQuickLabel* fadeLabel = label(input, L"Fade out");
    HoldBtn = New<TQuickBtn>(this);
    HoldBtn->SetStyle(FS_Sober);
    // The hold icon is a glyph of the glyph font at size 28.
    HoldBtn->QuickFont()->SetName(L"P_HNGlyphs");
    HoldBtn->QuickFont()->SetSize(28);
    HoldBtn->QuickFont()->SetColor(TextColour);
    HoldBtn->SetCaption(L"\uF07E");
    HoldBtn->SetStayDown(true);
    place(HoldBtn, input, 44, 44, L"^d^aHold visualization");
    HoldBtn->OnClick = TNotifyEvent(this, &TSynthEditorForm::HoldBtnClick);

    // ---- Appearance
    TQuickLabel* titleCaption = label(look, L"Title");
    TitleLabel = label(look, L"Lumacrest");
    TitleLabel->SetHint(L"|Set title font / title");
    TitleLabel->OnMouseUp = TMouseEvent(this, &TSynthEditorForm::TitleLabelMouseUp);
    VisibleBox = box(look, L"Visible", true, L"Show window", &TSynthEditorForm::VisibleBoxClick);
    MiniViewBox = box(look, L"Mini view", false, L"Show window", &TSynthEditorForm::MiniViewBoxClick);
    // This box and the four after it share ClickableBoxClick, which reads all five whichever was
    // clicked.
    EnableBackgroundBox = box(look, L"Background", true, L"Show window background", &TSynthEditorForm::ClickableBoxClick);
    ClickableBox = box(look, L"Solid", true, L"Set window clickable", &TSynthEditorForm::ClickableBoxClick);
    StayOnTopBox = box(look, L"Keep in front", true, L"Keep window on top", &TSynthEditorForm::ClickableBoxClick);
    OnDesktopBox = box(look, L"On desktop", false, L"Don't minimize window along with application",
                       &TSynthEditorForm::ClickableBoxClick);
    VistaBlurBox = box(look, L"Blur behind", false, L"Blur behind window (Windows VISTA and 7 only)",
                       &TSynthEditorForm::ClickableBoxClick);
    // Two settings on one knob: below zero it is the size of the bevel, above zero the opacity of
    // the reflection, so the two cannot be on together. ReflectAWheelChange splits them.
    ReflectAWheel = knob(look, -256, 256, 64, L"Bevel size / reflection opacity", &TSynthEditorForm::ReflectAWheelChange);
    TQuickLabel* reflectLabel = label(look, L"Reflect / bevel");
    BevelGlowBox = box(look, L"Glow", true, L"Glowing border", &TSynthEditorForm::ReflectAWheelChange);
    CornerSizeWheel = knob(look, 0, 512, 256, L"Rounded corners size", &TSynthEditorForm::CornerSizeWheelChange);
    TQuickLabel* cornerLabel = label(look, L"Corners");
    // The sign picks the shape, negative for rounded and positive for square, and the distance
    // from zero the size.
    PunchSizeWheel = knob(look, -24, 24, 0, L"Punches size (rounded / square)", &TSynthEditorForm::PunchSizeWheelChange);
    TQuickLabel* punchLabel = label(look, L"Punches");

    // ---- Colors
    ColorBtn = New<TQuickBtn>(this);
    ColorBtn->SetStyle(FS_ColorBtn);
    place(ColorBtn, colors, 40, 24, L"Pick color...");
    ColorBtn->OnClick = TNotifyEvent(this, &TSynthEditorForm::ColorBtnClick);
    CTargetSelect = combo(colors, {}, 0, L"Color target", &TSynthEditorForm::CTargetSelectChange);
    // The entries come from the shared table, and ColorTargetSlot turns an entry's value into a
    // slot of FColors. Entries and slots need not have the same order.
    for (Int32 i = 0; i < ColorTargetItemCount; ++i) CTargetSelect->Items()->Add(ColorTargetItems[i]);
    CTargetSelect->Tag = 770;
    CTargetSelect->SetOptions(CTargetSelect->Options() | tbSplitList);
    CTargetSelect->OnGetItemFlags = TOnGetItemFlags(this, &TSynthEditorForm::CTargetSelectGetItemFlags);
    // Reset is the value the knob returns to, where it differs from the starting Value; -1 keeps
    // Value for both.
    auto colorKnob = [&](Int32 Value, Int32 Reset, const String& Hint) {
        TVectorWheel* w = knob(colors, 0, 256, Value, Hint, &TSynthEditorForm::COAWheelChange);
        if (Reset >= 0) w->SetDefaultValue(Reset);
        return w;
    };
    // The starting values of these five knobs count as data: FormCreate calls ApplyColors, which
    // writes them into the current colour target over its default.
    COAWheel = colorKnob(256, 128, L"Object opacity");
    COALabel = label(colors, L"\uE5A0Opacity\uE5FF   Object");
    CCAWheel = colorKnob(100, 128, L"Color opacity");
    CCALabel = label(colors, L"Color");
    CHWheel = colorKnob(0, -1, L"Hue");
    // Hue is a circle, so the knob may turn past its end and come round again.
    CHWheel->SetOptions(CHWheel->Options() | wwEndless);
    TQuickLabel* hueLabel = label(colors, L"Hue");
    CLWheel = colorKnob(0, 16, L"Lightness");
    TQuickLabel* lightLabel = label(colors, L"Lightness");
    CSWheel = colorKnob(0, 64, L"Saturation");
    TQuickLabel* satLabel = label(colors, L"Saturation");

    // ---- the sheets, one per view
    TVectorSheet* osc = Sheets[0];
    // Block lengths are in hundredths of a millisecond: 1000 is shown as 10.00ms by
    // BlockRWheelChange, which serves the block knobs of all the sheets.
    BlockLWheel = knob(osc, 500, 5000, 1000, L"^dBlock length", &TSynthEditorForm::BlockRWheelChange);
    TQuickLabel* oscUpdate = label(osc, L"Update");
    BlockRWheel = knob(osc, 1000, 10000, 2000, L"Block repeat", &TSynthEditorForm::BlockRWheelChange);
    TQuickLabel* oscWindow = label(osc, L"Window");
    // The lowest step, -1, turns the stereo split off; 0 is a real setting, with the split on and
    // no distance.
    OSepWheel = knob(osc, -1, 1000, -1, L"Stereo display separation", &TSynthEditorForm::OSepWheelChange);
    TQuickLabel* oscSep = label(osc, L"Stereo separation");
    PinchBox = box(osc, L"Pinch", true, L"Pinch sides of waveform", &TSynthEditorForm::PinchBoxClick);
    InterpolateBox = box(osc, L"Interpolate", true, L"Interpolate zoomed waveform", &TSynthEditorForm::InterpolateBoxClick);

    TVectorSheet* spectrum = Sheets[1];
    SpecScaleWheel = knob(spectrum, 0, 256, 0, L"Frequency curve", &TSynthEditorForm::SpecScaleWheelChangeEvent);
    TQuickLabel* specScale = label(spectrum, L"Scale");
    SpecRangeWheel = knob(spectrum, 48, 144, 96, L"dB range", &TSynthEditorForm::SpecRangeWheelChange);
    TQuickLabel* specRange = label(spectrum, L"dB range");
    SpecBlockLWheel = knob(spectrum, 500, 10000, 1500, L"Block length", &TSynthEditorForm::BlockRWheelChange);
    TQuickLabel* specUpdate = label(spectrum, L"Update");
    SpecNatWeightBox = box(spectrum, L"Natural weighting", true, L"", &TSynthEditorForm::SpecMaxBandSelectChange);
    SpecReassignedBox = box(spectrum, L"Enhanced frequency", true, L"", &TSynthEditorForm::SpecMaxBandSelectChange);
    TQuickLabel* specRes = label(spectrum, L"Max res");
    SpecMaxBandSelect = combo(spectrum,
                              {L"32 bands", L"64 bands", L"128 bands", L"256 bands", L"512 bands", L"1024 bands",
                               L"2048 bands", L"4096 bands", L"8192 bands"},
                              5, L"Max resolution", &TSynthEditorForm::SpecMaxBandSelectChange);

    TVectorSheet* meter = Sheets[2];
    MeterScaleWheel = knob(meter, 0, 256, 128, L"Scale", &TSynthEditorForm::MeterScaleWheelChange);
    TQuickLabel* meterScale = label(meter, L"Scale");
    MeterHoldWheel = knob(meter, 0, 5001, 2500, L"Hold duration", &TSynthEditorForm::MeterHoldWheelChange);
    TQuickLabel* meterHold = label(meter, L"Hold time");
    MeterSpeedWheel = knob(meter, 1, 5000, 750, L"Decay speed", &TSynthEditorForm::MeterHoldWheelChange);
    // The tag tells MeterHoldWheelChange that the sender is the decay knob, so its hint is a
    // percentage and not a time.
    MeterSpeedWheel->Tag = 1;
    MeterSpeedLabel = label(meter, L"Decay speed");
    TQuickLabel* meterMode = label(meter, L"Mode");
    MeterModeSelect = combo(meter, {L"Peak", L"PPM", L"RMS", L"Vu", L"Leq(A)", L"ITU-R BS.1770"}, 0, L"Mode",
                            &TSynthEditorForm::MeterModeSelectChange);

    TVectorSheet* vector = Sheets[3];
    // Hundredths of a unit of line thickness: 350 becomes 3.5 in LissajouModeSelectChange.
    LissajouThicknessWheel = knob(vector, 100, 600, 350, L"Thickness", &TSynthEditorForm::LissajouModeSelectChange);
    TQuickLabel* vecThick = label(vector, L"Thickness");
    VBlockLWheel = knob(vector, 500, 5000, 1000, L"Block length", &TSynthEditorForm::BlockRWheelChange);
    TQuickLabel* vecUpdate = label(vector, L"Update");
    TQuickLabel* vecMode = label(vector, L"Mode");
    LissajouModeSelect = combo(vector, {L"String", L"Spaghetti", L"Tube", L"Glowstick"}, 0, L"Mode",
                               &TSynthEditorForm::LissajouModeSelectChange);
    LissajouAddBox = box(vector, L"Add", true, L"Additive blending", &TSynthEditorForm::LissajouModeSelectChange);

    // ---- the layout, in the 96-dpi units the panel is scaled from
    TEditorLayout lay;
    {
        // Input: the fader with its label under it on the left; the fade knob
        // and the Hold button centred in the column right of it.
        const Int32 top = lay.ClientTop(input), bottom = input->Height() - Margin;
        const Int32 lh = lay.Height(gainLabel);
        // The fader is drawn 4 units beyond its bounds at both ends. Starting it 4 lower and
        // making it 8 shorter lets it fill the room from the top of the panel's content to 2 units
        // above its label.
        GainWheel->SetBounds(Margin, top + SliderReach, GainWheel->Width(), bottom - lh - 2 - 2 * SliderReach - top);
        lay.CentreUnder(gainLabel, GainWheel);
        // CentreUnder gave the horizontal place; the label is then moved down so that its lower
        // edge sits on the panel's margin.
        gainLabel->SetBounds(gainLabel->Left(), bottom - lh, gainLabel->Width(), lh);
        // With the fader 24 wide the column runs from 40 to 108, which puts its centre at 74 and
        // the fade knob's left edge at 56.
        const Int32 colLeft = Margin + GainWheel->Width() + Margin, colRight = input->Width() - Margin;
        const Int32 centre = (colLeft + colRight) / 2;
        SilenceFadeWheel->SetBounds(centre - KnobSize / 2, top, KnobSize, KnobSize);
        lay.CentreUnder(fadeLabel, SilenceFadeWheel);
        // Square, and wide enough for the icon's whole cell: a caption wider
        // than the button's text room would end in an ellipsis.
        const Int32 side = std::max(44, lay.Snap(lay.Extent(HoldBtn->QuickFont(), HoldBtn->Caption()).cx +
                                                 2 * HoldBtn->Spacing() + HoldFrame));
        HoldBtn->SetBounds(centre - side / 2, bottom - side, side, side);
    }
    {
        // Appearance: the title row, the switches in one column under it, the
        // look knobs with their labels right of them in a second column.
        const Int32 top = lay.ClientTop(look);
        lay.Put(titleCaption, Margin, top);
        const Int32 boxTop = top + lay.Height(titleCaption) + 6;
        // The width of the widest switch comes back and decides where the second column starts, so
        // a longer caption pushes the knobs to the right by itself.
        const Int32 column = lay.BoxColumn({VisibleBox, MiniViewBox, EnableBackgroundBox, ClickableBox, StayOnTopBox,
                                            OnDesktopBox, VistaBlurBox},
                                           Margin, boxTop);
        const Int32 right = look->Width() - Margin;
        // For a column 91 wide: 8 + 91 + 12 = 111, snapped up to 112.
        const Int32 x = lay.Snap(Margin + column + ColumnGap);
        // The title takes the rest of its row; a long title the user gives
        // ends in an ellipsis there.
        const Int32 titleLeft = titleCaption->Left() + titleCaption->Width() + 6;
        TitleLabel->SetOptions(loEndEllipsis);
        TitleLabel->SetBounds(titleLeft, top, x - ColumnGap / 2 - titleLeft, lay.Height(TitleLabel));
        // The second column starts level with the title row, not with the first switch. That is
        // why the title's width above stops half a gap before x.
        Int32 y = top;
        lay.KnobWithLabelRight(ReflectAWheel, reflectLabel, x, y, right);
        y += KnobSize + 4;
        lay.BoxColumn({BevelGlowBox}, x, y);
        y += BoxHeight + 6;
        lay.KnobWithLabelRight(CornerSizeWheel, cornerLabel, x, y, right);
        y += KnobSize + 8;
        lay.KnobWithLabelRight(PunchSizeWheel, punchLabel, x, y, right);
    }
    {
        // Colors: the target selector across the top, then two rows of knobs
        // in three columns with their labels centred under them; the colour
        // button in the free third cell of the first row.
        const Int32 top = lay.ClientTop(colors);
        const Int32 width = colors->Width() - 2 * Margin;
        CTargetSelect->SetBounds(Margin, top, width, ComboHeight);
        // A panel 208 wide leaves 192 inside its margins, so the columns are 64 apart with centres
        // at 40, 104 and 168. The labels get 60 of that, which keeps neighbours 4 apart.
        const Int32 pitch = width / 3;
        const Int32 row1 = top + ComboHeight + 8;
        const Int32 cell = pitch - 4;
        auto at = [&](TVectorWheel* W, TQuickLabel* L, Int32 Column, Int32 Y) {
            const Int32 centre = Margin + pitch * Column + pitch / 2;
            W->SetBounds(centre - KnobSize / 2, Y, KnobSize, KnobSize);
            lay.CentreUnder(L, W, cell);
        };
        at(COAWheel, COALabel, 0, row1);
        at(CCAWheel, CCALabel, 1, row1);
        const Int32 c3 = Margin + pitch * 2 + pitch / 2;
        ColorBtn->SetBounds(c3 - ColorBtn->Width() / 2, row1 + (KnobSize - ColorBtn->Height()) / 2, ColorBtn->Width(),
                            ColorBtn->Height());
        // The second row starts below the taller of the two labels, since either may have gone on
        // two lines.
        const Int32 row2 = std::max(COALabel->Top() + COALabel->Height(), CCALabel->Top() + CCALabel->Height()) + 6;
        at(CHWheel, hueLabel, 0, row2);
        at(CLWheel, lightLabel, 1, row2);
        at(CSWheel, satLabel, 2, row2);
    }
    {
        // The sheets: knob columns on one grid across all four, each label
        // right of its knob on the knob's middle line; then the sheet's
        // switches in a column, and its selector at the right edge under its
        // label.
        TVectorWheel* knobs[4][3] = {{BlockLWheel, BlockRWheel, OSepWheel},
                                     {SpecScaleWheel, SpecRangeWheel, SpecBlockLWheel},
                                     {MeterScaleWheel, MeterHoldWheel, MeterSpeedWheel},
                                     {LissajouThicknessWheel, VBlockLWheel, nullptr}};
        TQuickLabel* labels[4][3] = {{oscUpdate, oscWindow, oscSep},
                                     {specScale, specRange, specUpdate},
                                     {meterScale, meterHold, MeterSpeedLabel},
                                     {vecThick, vecUpdate, nullptr}};
        // A column starts after the widest knob and label of the column before it on any of the
        // four sheets, so the knobs do not jump when the sheet is switched. The last column needs
        // no width, as nothing is aligned after it.
        Int32 columns[3] = {Margin, 0, 0};
        for (Int32 c = 1; c < 3; ++c) {
            Int32 widest = 0;
            for (Int32 s = 0; s < 4; ++s)
                if (labels[s][c - 1]) widest = std::max(widest, KnobSize + LabelGap + lay.Width(labels[s][c - 1]));
            columns[c] = lay.Snap(columns[c - 1] + widest + ColumnGap);
        }
        const Int32 h = Sheets[0]->Height();
        // On the sheet's 57 units the 36-unit knob starts at 10.
        const Int32 knobTop = (h - KnobSize) / 2;
        Int32 ends[4] = {};
        for (Int32 s = 0; s < 4; ++s)
            for (Int32 c = 0; c < 3; ++c)
                if (knobs[s][c]) {
                    lay.KnobWithLabelRight(knobs[s][c], labels[s][c], columns[c], knobTop, Sheets[s]->Width());
                    // Columns are walked from left to right, so what remains is the right edge of
                    // the sheet's last label; the switches start from there.
                    ends[s] = labels[s][c]->Left() + labels[s][c]->Width();
                }
        const Int32 pairTop = (h - 2 * BoxHeight - 2) / 2;
        lay.BoxColumn({PinchBox, InterpolateBox}, lay.Snap(ends[0] + ColumnGap), pairTop);
        lay.BoxColumn({SpecNatWeightBox, SpecReassignedBox}, lay.Snap(ends[1] + ColumnGap), pairTop);
        lay.BoxColumn({LissajouAddBox}, lay.Snap(ends[3] + ColumnGap), (h - BoxHeight) / 2);
        auto selector = [&](TQuickCombo* C, TQuickLabel* L, TVectorSheet* S) {
            const Int32 w = lay.ComboWidth(C);
            const Int32 lh = lay.Height(L);
            // Label, gap and selector are centred as one block: with a label 14 high, (57 - 14 - 2
            // - 20) / 2 puts its top at 10.
            const Int32 t = (h - lh - 2 - ComboHeight) / 2;
            C->SetBounds(S->Width() - Margin - w, t + lh + 2, w, ComboHeight);
            lay.Put(L, C->Left(), t);
        };
        selector(SpecMaxBandSelect, specRes, spectrum);
        selector(MeterModeSelect, meterMode, meter);
        selector(LissajouModeSelect, vecMode, vector);
    }
    EndLoading();
}

// The scale the panel is shown at: its own metrics when it has some, otherwise the main ones. The
// reference is to shared data and is not a copy.
TDispMetrics& TSynthEditorForm::PanelMetrics() const {
    TDispMetrics* m = GetDispMetrics(SynthPanel);
    return m ? *m : *MainDispMetrics;
}

void TSynthEditorForm::FormCreate() {
    // One module for every editor, made by the first that needs it. FormDestroy leaves it alone;
    // SynthEditorDone frees it.
    if (!SynthResModule) SynthResModule = New<TSynthResModule>(nullptr);
    HoldBtn->SetPopupMenu(SynthResModule->WheelMenu);
    BlockLWheel->SetPopupMenu(SynthResModule->KeyMenu);
    CTargetSelect->SetValueEx(0, false);
    SetDefaultColors();
    // Parameter 0 is Hold, and this ties it to its button; HoldBtnClick stores it under the same
    // number.
    FParamControls[0] = HoldBtn;
    ReflectAWheel->SetPauses({0});
    MeterHoldWheel->SetPauses({1000, 2000, 3000, 4000, 5000});
    SilenceFadeWheel->SetPauses({1000, 2000, 3000, 4000, 5000});
    OSepWheel->SetPauses({0});
    AdoptMainDispMetrics(SynthPanel);
    // Taken after the panel has adopted its metrics, so that the window's first size and the
    // icon's size follow the right scale.
    const TDispMetrics& m = PanelMetrics();

    // It has no owner, so FormDestroy must free it, and the scope as well.
    FOSD = New<TSynthOSDForm>(nullptr);
    FOSD->SetPopupMenu(SynthResModule->OSDMenu);
    FOSD->SetVisible_Anim(true);
    // The size scales with the display, the position does not: at a scale of 1.5 the window is
    // still at (600, 200), while its width is about 450.
    FOSD->SetLayeredBounds(MakeRect(600, 200, 600 + m.ScaleInt(301), 200 + m.ScaleInt(125)), false);
    const TRect b = FOSD->LayeredBounds();
    const RECT br{b.Left, b.Top, b.Right, b.Bottom};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (GetMonitorInfoW(MonitorFromRect(&br, MONITOR_DEFAULTTONEAREST), &mi)) {
        const RECT& w = mi.rcWork;
        // The mini view starts as a square of 71 pixels, 20 from the right and bottom edges of the
        // work area, which leaves out the taskbar. With a work area ending at (1920, 1040) it is
        // (1829, 949) to (1900, 1020). If the monitor query fails, this rectangle is not set here.
        FOSD->FViewRects[1] = MakeRect(w.right - 20 - 71, w.bottom - 20 - 71, w.right - 20, w.bottom - 20);
    }
    FOSD->FViewRects[0] = FOSD->LayeredBounds();

    // A sample without data of its own: ViewAnalysis points it at the frames to be analysed. The
    // scope reads through it, so it has to live longer than the scope.
    FAnalysis = New<TWAVSample>();
    FAnalysis->SetFormat(2, 1);
    FScope = New<THQWAVScope>(nullptr);
    FScope->SetSample(FAnalysis);
    FScope->FMipMapStep = 0;
    FScope->FHalfPixelColumns = false;
    FScope->FGammaIndex = 1;
    FScope->FAveragingSpan = 16384;

    // The scope has just been made and knows nothing of the box, so the handler is run once by
    // hand to pass on its state.
    InterpolateBoxClick(InterpolateBox);
    // Blurring needs desktop composition; without it the box is greyed out.
    VistaBlurBox->SetEnabled(IsCompositionEnabled());
    ApplyColors();
    MeterScaleWheelChange(MeterScaleWheel);
    // The list was built with item 0 selected; the editor starts on item 2, "Tube".
    LissajouModeSelect->SetValueEx(2, true);
    // The icon's size at the panel's scale, as every other font has it.
    if (TQuickFont* f = HoldBtn->QuickFont()) {
        const Single size = 28 * m.Scale;
        if (f->GetSize() != size) f->SetSize(size);
    }
    // These hooks recolour a knob at its special positions. They are attached here and not in the
    // knob helper because just five knobs have one.
    const auto adjust = [&](TVectorWheel* W, void (TSynthEditorForm::*Handler)(TObject*, TParams_VectorWheel&)) {
        W->OnAdjustParams = TOnAdjustParams_VectorWheel(this, Handler);
    };
    adjust(ReflectAWheel, &TSynthEditorForm::PunchSizeWheelAdjustParams);
    adjust(PunchSizeWheel, &TSynthEditorForm::PunchSizeWheelAdjustParams);
    adjust(SilenceFadeWheel, &TSynthEditorForm::MeterHoldWheelAdjustParams);
    adjust(MeterHoldWheel, &TSynthEditorForm::MeterHoldWheelAdjustParams);
    adjust(OSepWheel, &TSynthEditorForm::OSepWheelAdjustParams);
    SetPaintRoot(SynthPanel, true);
    // The selector right below the sheets, flush with their left edge.
    TVectorSheet* osc = Sheets[0];
    SheetSelect->SetBounds(osc->Left(), osc->Top() + osc->Height(), SheetSelect->Width(), SheetSelect->Height());
}

// Cuts the ties to the outside first (the global pointer, the timer callbacks, the selector's
// event), then frees the window, the scope and the sample, in that order because each may use what
// is freed after it.
void TSynthEditorForm::FormDestroy() {
    if (CurrentEditor == this) CurrentEditor = nullptr;
    if (FPlug) RemoveAnimCallbacksOf(FPlug);
    // The controls go after this: their last events must not reach the
    // instance, which is being released.
    SheetSelect->OnChange = TNotifyEvent();
    FPlug = nullptr;
    FreeAndNil(FOSD);
    FreeAndNil(FScope);
    // The frames are borrowed from whoever called ViewAnalysis, so the sample must let go of them
    // before it is freed.
    if (FAnalysis) FAnalysis->Detach();
    FreeAndNil(FAnalysis);
    // The panel back under the form as built: a window it still hangs in
    // (the host's, or the form's own once the host gave it back) would take
    // the panel's windows along unseen by their controls, which then never
    // destroy them themselves.
    if (SynthPanel->Parent() != this) SynthPanel->SetParent(this);
}

// ---------------------------------------------------------------------------
// Small helpers of the handlers

void TSynthEditorForm::ShowHint(const String& Text) {
    // Hints are shown by the instance; before one is attached, and during teardown, they are
    // dropped.
    if (FPlug) FPlug->ShowHintText(Text);
}

void TSynthEditorForm::ShowPercentHint(Double Value, Double Maximum) {
    if (FPlug) FPlug->ShowPercentHint(Value, Maximum);
}

// Has the instance set up its analysis again after a knob or box has changed. The instance gets
// the values from the editor, so a handler needs to pass none.
void TSynthEditorForm::Reconfigure() {
    if (FPlug) FPlug->ConfigureAnalysis();
}

void TSynthEditorForm::Rebuild() {
    if (FOSD) FOSD->Rebuild();
}


// ---------------------------------------------------------------------------
// Change handlers

void TSynthEditorForm::GainWheelChange(TObject*) {
    const Int32 v = GainWheel->Value();
    // Tenths of a decibel to an amplitude factor, 10 to the power of dB / 20: 0 gives 1, 60 (6 dB)
    // about 2 and -120 (-12 dB) about 0.25.
    FScope->FVisualGain = Single(std::exp(v * 0.1 * std::log(10.0) / 20));
    if (FOSD) Rebuild();
    ShowHint(Fixed(v * 0.1, 1) + L"dB");
}

void TSynthEditorForm::SilenceFadeWheelChange(TObject*) {
    Reconfigure();
    const Int32 v = SilenceFadeWheel->Value();
    // The top of the range is a switch and not a time, so it is put in words.
    ShowHint(v >= SilenceFadeWheel->Max() ? String(L"No fading") : IntText(v) + L"ms");
}

void TSynthEditorForm::BlockRWheelChange(TObject* Sender) {
    Reconfigure();
    auto* w = dynamic_cast<TCustomSelector*>(Sender);
    if (!w) return;
    // The hint says "ms" for the window ratio too, as it always has.
    ShowHint(w->Tag ? L"x" + Fixed(w->Value() * 0.001, 3) : Fixed(w->Value() * 0.01, 2) + L"ms");
}

void TSynthEditorForm::OSepWheelChange(TObject*) {
    // The split is on from 0 upwards; -1, the knob's lowest step, turns it off.
    FScope->SetStereoSplit(OSepWheel->Value() >= 0);
    if (FOSD) Rebuild();
}

void TSynthEditorForm::PinchBoxClick(TObject*) {
    FOSD->FPinch = PinchBox->Down();
    Rebuild();
}

void TSynthEditorForm::InterpolateBoxClick(TObject*) {
    FInterpolate = InterpolateBox->Down();
    FScope->FMinMaxThreshold = FInterpolate ? 2.0f : 0.0f;
    Rebuild();
}

void TSynthEditorForm::SpecMaxBandSelectChange(TObject*) {
    // The index is limited before the lookup, so no selection (-1) falls back to 32 bands. The
    // value is stored before Reconfigure so that the new setup can use it. The two spectrum boxes
    // share this handler, and SetupSpectrum reads their states itself.
    if (FPlug) FPlug->FMaxBands = BandCounts[std::clamp(SpecMaxBandSelect->GetItemIndex(), 0, 8)];
    Reconfigure();
}

// For calls without a sender. The curve depends on the sample rate, so it has to be set up again
// when the rate changes although the knob has not moved.
void TSynthEditorForm::SpecScaleWheelChange() { SpecScaleWheelChangeEvent(SpecScaleWheel); }

void TSynthEditorForm::SpecScaleWheelChangeEvent(TObject*) {
    const Int32 v = SpecScaleWheel->Value();
    if (FOSD) {
        const Double rate = FPlug ? FPlug->FRenderer->SampleRate : 44100;
        // The axis runs from 33 semitones below 440 Hz, about 65.4 Hz, to half the sample rate.
        // The knob's 0 to 256 becomes a curve amount from 0 to 1. Without an instance 44100 stands
        // in for the rate.
        FOSD->FFreqScale.Setup(440 * std::pow(2.0, -33.0 / 12), rate / 2, v / 256.0, 0);
        Rebuild();
        FOSD->Redraw();
    }
    Reconfigure();
    ShowPercentHint(v, SpecScaleWheel->Max());
}

void TSynthEditorForm::SpecRangeWheelChange(TObject*) {
    FScope->FDBRange = Single(SpecRangeWheel->Value());
    ShowHint(IntText(SpecRangeWheel->Value()) + L"dB");
}

void TSynthEditorForm::MeterScaleWheelChange(TObject*) {
    if (!FOSD || !FPlug) return;
    const Int32 v = MeterScaleWheel->Value();
    // An exponential knob: 0 gives 0, the middle 128 about 12.7 and 256 gives 1000. The - 1 makes
    // the curve start at exactly zero.
    FOSD->FMeterCurve = Single((std::exp(v / 256.0 * std::log(6001.0)) - 1) / 6);
    Rebuild();
    FOSD->Redraw();
    // Held levels are stored on the display's scale, which has just changed; kept, they would
    // stand for other levels under the new curve.
    for (TMeterChannelState& c : FPlug->FMeters) c.HoldLevel = c.HoldTime = 0;
    ShowPercentHint(v, MeterScaleWheel->Max());
}

void TSynthEditorForm::MeterModeSelectChange(TObject*) {
    if (FPlug) FPlug->RecreateMeter();
    // The decay speed applies to the Peak mode, item 0, so its knob and label are hidden in the
    // others.
    const bool peak = MeterModeSelect->Value() == 0;
    MeterSpeedWheel->SetVisible(peak);
    MeterSpeedLabel->SetVisible(peak);
}

void TSynthEditorForm::MeterHoldWheelChange(TObject* Sender) {
    Reconfigure();
    auto* w = dynamic_cast<TCustomSelector*>(Sender);
    if (!w) return;
    // The decay knob carries Tag 1 and shows a percentage of its range; the hold knob goes on to
    // the wording for times.
    if (w->Tag) {
        ShowPercentHint(w->Value(), w->Max());
        return;
    }
    const Int32 v = w->Value();
    // Both ends have a meaning of their own: 0 is no hold and the top step an infinite one. What
    // lies between is milliseconds.
    ShowHint(v <= 0 ? String(L"No hold") : v >= w->Max() ? String(L"Infinite hold") : IntText(v) + L"ms");
}

void TSynthEditorForm::LissajouModeSelectChange(TObject*) {
    if (!FOSD) return;
    const Int32 mode = std::clamp(LissajouModeSelect->GetItemIndex(), 0, 3);
    FOSD->FLissajouMode = mode;
    FOSD->FLineThickness = LissajouThicknessWheel->Value() * 0.01f;
    // Just the Tube mode, item 2, has a width inside its line: the thickness less 1.5, never below
    // zero. The start value 350 gives 3.5 and so a tube of 2.0.
    FOSD->FTubeWidth = mode == 2 ? std::max(0.0f, FOSD->FLineThickness - 1.5f) : 0.0f;
    FOSD->FAdditive = LissajouAddBox->Down();
    // None of these settings changes the background, so the view's area is repainted without a
    // rebuild.
    FOSD->InvalidateRect(FOSD->FViewRect);
}

void TSynthEditorForm::CornerSizeWheelChange(TObject*) {
    FOSD->FCornerScale = CornerSizeWheel->Value() / 256.0f;
    Rebuild();
}

void TSynthEditorForm::PunchSizeWheelChange(TObject*) {
    const Int32 v = PunchSizeWheel->Value();
    Int32 n = std::abs(v);
    // Up to 2 each step counts singly, from there on doubly: 3 gives 3, 4 gives 5 and 24 gives 45.
    // The curve has no jump at the change, and the hint shows the knob's own number, not this one.
    if (n > 2) n = 2 * n - 3;
    FOSD->FPunchSize = v < 0 ? -n : n;
    Rebuild();
    ShowHint(v == 0 ? String(L"No punches") : String(v < 0 ? L"Rounded " : L"Square ") + L"size " + IntText(std::abs(v)));
}

void TSynthEditorForm::ReflectAWheelChange(TObject* Sender) {
    const Int32 v = ReflectAWheel->Value();
    FOSD->FReflection = std::max(v, 0);
    // The bevel is the knob's negative side in sixteenths, scaled to the display: -64 gives 4.0 at
    // scale 1 and 6.0 at 1.5. Positive values come out negative here and are cut to zero, which
    // leaves the reflection alone.
    const Single bevel = std::max(0.0f, Single(Round(v * PanelMetrics().Scale - 0.49999997)) / -16.0f);
    FOSD->FBevelSize = bevel;
    FOSD->FBevelWidth = Int32(std::ceil(bevel));
    FOSD->FBevelGlow = BevelGlowBox->Down();
    FOSD->SetLayeredBounds(FOSD->LayeredBounds(), false);
    Rebuild();
    auto* w = dynamic_cast<TCustomSelector*>(Sender);
    // The Glow box shares this handler, so the hint describes the sender and is skipped for one
    // without a positive range. The knob at -64 of 256 reads as 25% with " bevel" after it.
    if (w && w->Max() > 0) {
        const Int32 sv = w->Value();
        ShowHint(sv == 0 ? String(L"No effect")
                         : FormatPercent(Double(std::abs(sv)) / w->Max()) + (sv < 0 ? L" bevel" : L" reflection"));
    }
    // A box that is disabled lets itself up: the glow setting stays, for the
    // bevel and for the state block.
    const bool glow = BevelGlowBox->Down();
    BevelGlowBox->SetEnabled(v < 0);
    if (BevelGlowBox->Down() != glow) BevelGlowBox->SetDownInstant(glow);
}

void TSynthEditorForm::VisibleBoxClick(TObject*) { FOSD->SetVisible_Anim(VisibleBox->Down()); }

void TSynthEditorForm::MiniViewBoxClick(TObject*) {
    if (!FOSD) return;
    FOSD->ClearHint();
    FOSD->FMiniView = MiniViewBox->Down();
    if (VisibleBox->Down()) {
        // Starting the animation half way makes the change of view show as a short fade and not as
        // a full one from nothing.
        FOSD->SetAnimPos(0.5f);
        FOSD->SetVisible_Anim(true);
    }
    // Entry 0 holds the bounds of the normal view and entry 1 those of the mini view; each keeps
    // its own place and size.
    FOSD->SetLayeredBounds(FOSD->FViewRects[FOSD->FMiniView ? 1 : 0], true);
}

// Passes the five window switches on together, since each of them affects how the window has to be
// created. FormCreate leaves it uncalled; EndLoadState calls it for a loaded state.
void TSynthEditorForm::ClickableBoxClick(TObject*) {
    if (FOSD) {
        FOSD->FBackground = EnableBackgroundBox->Down();
        FOSD->FBlurBehind = VistaBlurBox->Down();
        FOSD->FSolid = ClickableBox->Down();
        FOSD->FOnDesktop = OnDesktopBox->Down();
        FOSD->SetFormStyle(StayOnTopBox->Down() ? fsStayOnTop : fsNormal);
        FOSD->ApplyWindowMode();
        FOSD->RecreateWnd();
        // Applied a second time because RecreateWnd makes a new window, which has to be given the
        // mode again.
        FOSD->ApplyWindowMode();
        FOSD->ShowIfVisible();
    }
    // Disabled, the box would let itself up and the window lose Solid once
    // the background is back.
    const bool solid = ClickableBox->Down();
    ClickableBox->SetEnabled(EnableBackgroundBox->Down());
    if (ClickableBox->Down() != solid) ClickableBox->SetDownInstant(solid);
}

void TSynthEditorForm::HoldBtnClick(TObject*) {
    // Runs even without an instance, so the button's look follows its state in either case.
    HoldChangedHook();
    const Int32 v = HoldBtn->Value();
    if (!FPlug) return;
    // The host hears of the change and then the instance stores it. SetHoldButton goes the other
    // way, for a value that comes from outside, and does not report back.
    FPlug->FHost->ParamChanged(FPlug->FHostTag, Int32(HoldBtn->Tag), v);
    FPlug->AccessParam(0, v, 5); // stores Hold
    if (FPlug->FParams[1] != 2 || !FOSD) return;
    // The meters keep their held levels on the display's scale, so they are converted back before
    // being written as text.
    const Single l = FOSD->DisplayToLevel(FPlug->FMeters[0].HoldLevel);
    const Single r = FOSD->DisplayToLevel(FPlug->FMeters[1].HoldLevel);
    // Equal channels are written once as "LR:", different ones as "L:" and "R:". The numbers use a
    // point as decimal sign through FloatToStrDot.
    SetClipboardText(l != r ? L"L:" + FloatToStrDot(l) + L"  R:" + FloatToStrDot(r) : L"LR:" + FloatToStrDot(l));
}

void TSynthEditorForm::TitleLabelMouseUp(TObject*, TMouseButton Button, TShiftState, Int32 X, Int32) {
    if ((Button != mbLeft && Button != mbRight) || !FPlug || !FOSD) return;
    const TPoint p = TitleLabel->ClientToScreen(MakePoint(X - 8, -3));
    // The host edits the title in a 256-byte buffer; the current one goes in
    // whole characters, zero-ended.
    char buffer[256] = {};
    // At most 255 bytes, which leaves at least one zero in the cleared buffer to end the text.
    const std::string now = CutUtf8(WideToUtf8(FOSD->FTitle), 255);
    std::memcpy(buffer, now.data(), now.size());
    Int32 reserved = -1;
    // When the prompt returns false the title stays as it was.
    if (!FPlug->FHost->PromptText(p.X, p.Y, "Title", buffer, &reserved)) return;
    // A host may fill all 256 bytes: the text ends at the buffer's end then.
    const size_t n = strnlen(buffer, sizeof buffer);
    FOSD->FTitle = Utf8ToWide(std::string(buffer, n));
    UpdateTitleLabel();
    Rebuild();
}

void TSynthEditorForm::PunchSizeWheelAdjustParams(TObject* Sender, TParams_VectorWheel& Params) {
    auto* w = dynamic_cast<TCustomSelector*>(Sender);
    if (!w) return;
    const Int32 v = w->Value();
    // The colour tells the side of zero the knob is on: one for the middle, one for negative and
    // one for positive values. The reflection and punch knobs share it, as both change their
    // meaning with the sign.
    Params.FillColor = v == 0 ? 0xFFDAD8D3u : v < 0 ? 0xFF40FFBCu : 0xFF00A6FFu;
}

void TSynthEditorForm::MeterHoldWheelAdjustParams(TObject* Sender, TParams_VectorWheel& Params) {
    auto* w = dynamic_cast<TCustomSelector*>(Sender);
    // Marks the top step, where the number stops being a time and means no fading or an infinite
    // hold.
    if (w && w->Value() >= w->Max()) Params.FillColor = 2105599;
}

void TSynthEditorForm::OSepWheelAdjustParams(TObject* Sender, TParams_VectorWheel& Params) {
    auto* w = dynamic_cast<TCustomSelector*>(Sender);
    // Here the special position is the bottom one, the split turned off.
    if (w && w->Value() <= w->Min()) Params.FillColor = 2105599;
}

void TSynthEditorForm::UpdateTitleLabel() { TitleLabel->SetCaption(FOSD->FTitle); }

// ---------------------------------------------------------------------------
// Colour targets

void TSynthEditorForm::SetDefaultColors() { SetDefaultColorTargets(FColors); }

// Takes the five knobs into the current target, recomputes the colours of all targets and hands
// them to the scope, the palette and the window. The knobs must show the current target
// beforehand: called with another target's values on them, this would overwrite the current one.
void TSynthEditorForm::ApplyColors() {
    TColorTargetRec& t = FColors[FCurrentTarget];
    t.ObjectOpacity = COAWheel->Value();
    t.ColorOpacity = CCAWheel->Value();
    t.Hue = CHWheel->Value();
    t.Lightness = CLWheel->Value();
    t.Saturation = CSWheel->Value();
    ComputeTargetColors(FColors);
    FScope->FLineColorARGB = FColors[ctWaveform].Color;
    BuildPalette();
    Rebuild();
    ShowTargetColor();
}

void TSynthEditorForm::BuildPalette() {
    // 257 entries, for the levels 0 to 256 with both ends included. Spectrogram refuses a palette
    // with fewer.
    TPixel palette[257];
    BuildSpectrumPalette(FColors, palette);
    FScope->FPalette.assign(palette, palette + 257);
}

void TSynthEditorForm::ShowTargetColor() {
    const TColorTargetRec& t = FColors[FCurrentTarget];
    // Computed at the full opacity of 256, so the button shows the colour itself even for a target
    // that is nearly transparent.
    ColorBtn->SetColor(PixelToColor(ComputeTargetColor(256, t.Hue, t.Lightness, t.Saturation)));
    COAWheel->SetVisible(true);
    COALabel->SetVisible(true);
    const bool colour = TargetShowsColorOpacity(FCurrentTarget);
    CCAWheel->SetVisible(colour);
    CCALabel->SetVisible(colour);
    // Lightness and saturation are fixed here so that the hue stays recognisable on its knob when
    // the target is dark or grey. The alpha bits are put back because PixelToColor has dropped
    // them.
    CHWheel->SetColorByIndex(1, Cardinal(PixelToColor(ComputeTargetColor(256, t.Hue, 134, 221))) | 0xFF000000u);
    CSWheel->SetColorByIndex(1, Cardinal(PixelToColor(ComputeTargetColor(256, t.Hue, 134, t.Saturation))) | 0xFF000000u);
}

// Switches the slot first and then loads the knobs from it, so that what ApplyColors later reads
// from them belongs to the new target.
void TSynthEditorForm::CTargetSelectChange(TObject*) {
    FCurrentTarget = ColorTargetSlot(CTargetSelect->Value());
    ShowTargetColor();
    const TColorTargetRec& t = FColors[FCurrentTarget];
    COAWheel->SetValue(t.ObjectOpacity);
    CCAWheel->SetValue(t.ColorOpacity);
    CHWheel->SetValue(t.Hue);
    CLWheel->SetValue(t.Lightness);
    CSWheel->SetValue(t.Saturation);
}

void TSynthEditorForm::CTargetSelectGetItemFlags(TObject*, Int32 ItemIndex, TCIFlags& Flags) {
    if (ItemIndex == ColorTargetBreakItem) Flags |= CIBreak;
}

void TSynthEditorForm::COAWheelChange(TObject* Sender) {
    if (auto* w = dynamic_cast<TCustomSelector*>(Sender)) ShowHint(IntText(w->Value()));
    ApplyColors();
}

void TSynthEditorForm::ColorBtnClick(TObject*) {
    // The dialog starts from the button's colour and writes the choice back into c; a cancelled
    // dialog changes nothing.
    TColor c = ColorBtn->Color();
    if (!SynthResModule || !SynthResModule->ExecuteColorDialog(c)) return;
    SetTargetFromColor(FColors[FCurrentTarget], c);
    // Loads the new values into the knobs. It must come before ApplyColors, which copies the knobs
    // into the target and would otherwise undo the choice.
    CTargetSelectChange(this);
    ApplyColors();
}

// ---------------------------------------------------------------------------
// The instance's calls

void TSynthEditorForm::AttachInstance(TTestPlug* Plug) {
    FPlug = Plug;
    FOSD->FPlug = Plug;
    FOSD->RenderBackground();
    // The margins scale with the display only once the window has an instance.
    FOSD->FormResize(FOSD);
    FOSD->Invalidate();
}

void TSynthEditorForm::SelectMaxBands(Int32 ItemIndex) { SpecMaxBandSelect->SetItemIndex(ItemIndex); }

void TSynthEditorForm::ViewModeChanged(Int32 Mode) {
    // A mode outside 0 to 3 leaves the sheet as it is; the window is rebuilt all the same.
    if (Mode >= 0 && Mode < 4) SheetSelect->SetActiveSheet(Sheets[Mode]);
    Rebuild();
}

void TSynthEditorForm::SheetSelectChange(TObject*) {
    auto* sheet = SheetSelect->ActiveSheet();
    if (!sheet) return;
    const TSheetTab* tab = SheetTabOf(sheet);
    // A sheet without a tab counts as index 0. The limit keeps the index valid for
    // SheetTextColours.
    const Int32 index = tab ? std::clamp(tab->SheetIndex, 0, 3) : 0;
    if (FPlug) FPlug->SetViewMode(index);
    SheetSelect->SetActiveTextColor(SheetTextColours[index]);
}

// Raw knob positions, not times. The two maxima go along so that the reader can tell the top step,
// no fading or infinite hold, from an ordinary value.
void TSynthEditorForm::ReadAnalysisSettings(TAnalysisSettings& S) {
    S.BlockL = BlockLWheel->Value();
    S.BlockR = BlockRWheel->Value();
    S.VBlockL = VBlockLWheel->Value();
    S.MeterSpeed = MeterSpeedWheel->Value();
    S.MeterHold = MeterHoldWheel->Value();
    S.MeterHoldMax = MeterHoldWheel->Max();
    S.SilenceFade = SilenceFadeWheel->Value();
    S.SilenceFadeMax = SilenceFadeWheel->Max();
}

void TSynthEditorForm::SetAnalysisRate(Int32 Rate) { FAnalysis->SetSampleRate(Rate, 0); }

// Sizes the spectrum analysis to the window's spectrogram picture and reports what the instance
// needs to drive it. False means there is no picture with any rows yet, and nothing has been
// changed.
bool TSynthEditorForm::SetupSpectrum(Int32 MaxBands, TSpectrumSetup& Setup) {
    TDIB* pic = FOSD ? FOSD->FSpectroDIB : nullptr;
    if (!pic || pic->GetHeight() <= 0) return false;
    const Int32 rows = pic->GetHeight();
    // One level and one index per picture row. Assigning may move the buffers, so pointers handed
    // out earlier by Spectrogram are no longer valid after this.
    FRowLevels.assign(size_t(rows), 0.0f);
    FRowIndices.assign(size_t(rows), 0);
    FScope->FNaturalWeighting = SpecNatWeightBox->Down();
    FScope->FEnhancedFrequency = SpecReassignedBox->Down();
    // With the scale knob at 0 more than one and a half bands per row would add nothing visible:
    // 100 rows and 1024 allowed bands give 150. Any other scale spreads part of the range over
    // more rows, so the full number is used.
    const Int32 size = SpecScaleWheel->Value() != 0 ? MaxBands : std::min(MaxBands, rows * 3 / 2);
    FScope->SetAnalysisSize(size, 512);
    FScope->SetFrequencyCurve(rows, &FOSD->FFreqScale);
    // Read back after SetAnalysisSize, because the scope decides the transform length from the
    // size asked for.
    Setup.FFTLength = FScope->GetFFTLength();
    Setup.PictureWidth = pic->GetWidth();
    Setup.InverseScale = PanelMetrics().InvScale;
    Setup.SpecBlockL = SpecBlockLWheel->Value();
    return true;
}

void TSynthEditorForm::RestoreWindowOpacity() {
    // Nothing is repainted when the window is already opaque, which makes this cheap to call
    // repeatedly.
    if (!FOSD || FOSD->LayeredAlpha() == 255) return;
    FOSD->SetLayeredAlpha(255);
    FOSD->Invalidate();
    FOSD->ShowIfVisible();
}

void TSynthEditorForm::DetachAnalysis() { FAnalysis->Detach(); }

bool TSynthEditorForm::SolidWithBackground() { return FOSD && FOSD->FSolid && FOSD->FBackground; }

Int32 TSynthEditorForm::WindowOpacity() { return FOSD ? FOSD->LayeredAlpha() : 255; }

void TSynthEditorForm::FadeWindow(Int32 Opacity) {
    if (!FOSD) return;
    FOSD->SetLayeredAlpha(Opacity);
    // At zero the window is hidden outright instead of staying on the screen unseen; a later call
    // with a higher value brings it back through ShowIfVisible.
    if (Opacity <= 0) {
        FOSD->Hide();
        return;
    }
    FOSD->Invalidate();
    FOSD->ShowIfVisible();
}

Single TSynthEditorForm::LevelToDisplay(Single Level) { return FOSD ? FOSD->LevelToDisplay(Level) : Level; }

// A slot out of range gives an empty value, so the caller need not check the number.
TColorTargetValue TSynthEditorForm::ColorTarget(Int32 Slot) {
    if (Slot < 0 || Slot >= ColorTargetCount) return {};
    return {FColors[Slot].Color, FColors[Slot].ObjectOpacity};
}

Int32 TSynthEditorForm::StereoSeparation() { return OSepWheel->Value(); }

// Acts as a click on the button, so HoldBtnClick runs and the host learns of the change.
void TSynthEditorForm::ToggleHold() { HoldBtn->SetDownAndClick(!HoldBtn->Down(), true); }

void TSynthEditorForm::ToggleMiniView() { MiniViewBox->SetDownAndClick(!MiniViewBox->Down(), true); }

void TSynthEditorForm::StepSheet(Int32 Delta) { SheetSelect->StepActive(Delta); }

void TSynthEditorForm::SynthPanelMouseWheel(TObject*, TShiftState, Int32 WheelDelta, TPoint, bool& Handled) {
    if (!GetCapture()) {
        // One notch is 120. Turning the wheel up by one gives -1, the sheet before; a movement of
        // less than a notch gives 0 and is ignored. While a control holds the mouse, the wheel
        // does not switch sheets.
        const Int32 steps = -WheelDelta / 120;
        if (steps) SheetSelect->StepActive(steps);
    }
    // Reported as handled even when no step was made, so the message goes no further.
    Handled = true;
}

// Points the sample at the caller's frames without copying them: they must stay valid until the
// next call or DetachAnalysis. No frames, or a count of zero or less, leaves the sample empty.
void TSynthEditorForm::ViewAnalysis(const Single* Frames, Int32 Count) {
    FAnalysis->Detach();
    if (!Frames || Count <= 0) return;
    // The sample's pointer is not const, so the cast is needed; the caller passes the frames as
    // data to be read.
    FAnalysis->Data = const_cast<Single*>(Frames);
    FAnalysis->Length = Count;
}

bool TSynthEditorForm::Spectrogram(TSpectrogramTarget& T) {
    TDIB* pic = FOSD ? FOSD->FSpectroDIB : nullptr;
    // False until the picture exists, SetupSpectrum has made the row buffers and the full palette
    // has been built.
    if (!pic || FRowLevels.empty() || FScope->FPalette.size() < 257) return false;
    T.Picture = pic;
    // The address and not the value, so the caller can move the writing column on in the window
    // itself. The other pointers also lead into the form's and the window's own data, and the
    // caller must not free them.
    T.WriteColumn = &FOSD->FSpectroColumn;
    T.BandStart = FOSD->FLabelStrip[0];
    T.BandEnd = FOSD->FLabelStrip[1];
    T.Palette = FScope->FPalette.data();
    T.Levels = FRowLevels.data();
    T.Indices = FRowIndices.data();
    T.Rows = Int32(FRowLevels.size());
    return true;
}

void TSynthEditorForm::AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* Levels, Int32 Rows) {
    FScope->AnalyzeSpectrum(First, Last, Span, Levels, Rows);
}

void TSynthEditorForm::InvalidateView() {
    if (FOSD) FOSD->InvalidateRect(FOSD->FViewRect);
}

// Moves the panel into the host's window, or back under the form for a null one.
TPlugWindow TSynthEditorForm::HostPanel(TPlugWindow Window) {
    if (Window)
        SetParentWindowEx(SynthPanel, HWND(Window));
    else
        SetParentEx(SynthPanel, nullptr, this);
    // Asked for after the move, because a change of parent can give the panel a new window handle.
    return TPlugWindow(SynthPanel->Handle());
}

TColor TSynthEditorForm::PanelColor() { return SynthPanel->Color(); }

void TSynthEditorForm::HoldRange(Int32& Min, Int32& Max) {
    Min = HoldBtn->Min();
    Max = HoldBtn->Max();
}

void TSynthEditorForm::SetHoldButton(Int32 Value) {
    // Set without an event, so HoldBtnClick does not run and the host is not told of a value it
    // may have sent itself. The hook is therefore called by hand.
    HoldBtn->SetValueEx(Value, false);
    HoldChangedHook();
}

std::string TSynthEditorForm::HoldName() { return WideToUtf8(GetLongHint(HoldBtn->Hint())); }

void TSynthEditorForm::RenderWindowToHost(THostImageBuffer* Buffer, bool SizeToBuffer) {
    if (FOSD && FPlug) RenderWindowToHostBuffer(FOSD, Buffer, SizeToBuffer, FPlug->FRenderWindowState);
}

void TSynthEditorForm::RestoreWindow() {
    if (FPlug) RenderWindowRestoreWindow(FPlug->FRenderWindowState);
}

void TSynthEditorForm::RenderPanelToHost(THostImageBuffer* Buffer) { RenderControlToHostBuffer(SynthPanel, Buffer); }

// Takes away the window's paint event, so later painting no longer calls out through it.
void TSynthEditorForm::DetachWindow() {
    if (FOSD) FOSD->OnPaint = TNotifyEvent();
}

// ---------------------------------------------------------------------------
// The state block

void TSynthEditorForm::SaveState(TStateBlock& B) {
    std::copy(std::begin(FColors), std::end(FColors), B.Colors);
    B.Title = WideToUtf8(FOSD->FTitle);
    const TFont* f = FOSD->FTitleVclFont;
    B.FontName = WideToUtf8(f->Name());
    B.FontHeight = f->Height();
    B.FontCharset = f->Charset();
    B.FontStyle = f->Style();
    TStateSettings& s = B.Settings;
    s.Gain = GainWheel->Value();
    s.SilenceFade = SilenceFadeWheel->Value();
    s.ReflectA = ReflectAWheel->Value();
    s.PunchSize = PunchSizeWheel->Value();
    s.BlockL = BlockLWheel->Value();
    s.BlockR = BlockRWheel->Value();
    s.SpecBlockL = SpecBlockLWheel->Value();
    s.SpecMaxBand = SpecMaxBandSelect->Value();
    s.SpecScale = SpecScaleWheel->Value();
    s.SpecRange = SpecRangeWheel->Value();
    s.MeterScale = MeterScaleWheel->Value();
    s.MeterSpeed = MeterSpeedWheel->Value();
    s.MeterHold = MeterHoldWheel->Value();
    s.Pinch = PinchBox->Down();
    s.Interpolate = InterpolateBox->Down();
    s.Visible = VisibleBox->Down();
    s.OnDesktop = OnDesktopBox->Down();
    s.VistaBlur = VistaBlurBox->Down();
    s.StayOnTop = StayOnTopBox->Down();
    s.MeterMode = Byte(MeterModeSelect->Value());
    s.CornerSize = CornerSizeWheel->Value();
    s.OSep = OSepWheel->Value();
    s.VBlockL = VBlockLWheel->Value();
    s.LissajouThickness = LissajouThicknessWheel->Value();
    s.LissajouMode = LissajouModeSelect->Value();
    s.LissajouAdd = LissajouAddBox->Down();
    s.SpecNatWeight = SpecNatWeightBox->Down();
    s.BevelGlow = BevelGlowBox->Down();
    s.SpecReassigned = SpecReassignedBox->Down();
    B.MiniView = FOSD->FMiniView;
    B.Background = FOSD->FBackground;
    B.Solid = FOSD->FSolid;
    B.OnDesktop = FOSD->FOnDesktop;
    // The current view's rectangle is the window's bounds.
    FOSD->FViewRects[FOSD->FMiniView ? 1 : 0] = FOSD->LayeredBounds();
    const Single inv = PanelMetrics().InvScale;
    for (Int32 i = 0; i < 2; ++i) {
        const TRect& r = FOSD->FViewRects[i];
        // The left and top stay in pixels and just the size is converted to 96 dots per inch: at a
        // scale of 1.5 a width of 450 is saved as 300, and EndLoadState makes 450 of it again.
        B.Rects[i] = MakeRect(r.Left, r.Top, r.Left + Round(r.Width() * inv), r.Top + Round(r.Height() * inv));
    }
}

// First half of loading: puts the stored values into the controls and the window's fields. Their
// effects are worked out in EndLoadState, which must follow. The window is hidden first, so the
// half-loaded state is not seen.
void TSynthEditorForm::BeginLoadState(const TStateBlock& B) {
    FOSD->Hide();
    // A block may hold fewer colours than there are targets; those beyond ColorsRead keep their
    // defaults.
    SetDefaultColors();
    std::copy(B.Colors, B.Colors + B.ColorsRead, FColors);
    FOSD->FTitle = Utf8ToWide(B.Title);
    TFont* f = FOSD->FTitleVclFont;
    f->SetName(Utf8ToWide(B.FontName));
    f->SetHeight(B.FontHeight);
    f->SetCharset(B.FontCharset);
    f->SetStyle(B.FontStyle);
    const TStateSettings& s = B.Settings;
    GainWheel->SetValue(s.Gain);
    SilenceFadeWheel->SetValue(s.SilenceFade);
    ReflectAWheel->SetValue(s.ReflectA);
    PunchSizeWheel->SetValue(s.PunchSize);
    BlockLWheel->SetValue(s.BlockL);
    BlockRWheel->SetValue(s.BlockR);
    SpecBlockLWheel->SetValue(s.SpecBlockL);
    SpecMaxBandSelect->SetValueEx(s.SpecMaxBand, false);
    SpecScaleWheel->SetValue(s.SpecScale);
    SpecRangeWheel->SetValue(s.SpecRange);
    MeterScaleWheel->SetValue(s.MeterScale);
    MeterSpeedWheel->SetValue(s.MeterSpeed);
    MeterHoldWheel->SetValue(s.MeterHold);
    PinchBox->SetDownAndClick(s.Pinch, false);
    InterpolateBox->SetDownAndClick(s.Interpolate, false);
    VisibleBox->SetDownAndClick(s.Visible, false);
    VistaBlurBox->SetDownAndClick(s.VistaBlur, false);
    StayOnTopBox->SetDownAndClick(s.StayOnTop, false);
    MeterModeSelect->SetValueEx(s.MeterMode, false);
    CornerSizeWheel->SetValue(s.CornerSize);
    OSepWheel->SetValue(s.OSep);
    VBlockLWheel->SetValue(s.VBlockL);
    LissajouThicknessWheel->SetValue(s.LissajouThickness);
    LissajouModeSelect->SetValueEx(s.LissajouMode, false);
    LissajouAddBox->SetDownAndClick(s.LissajouAdd, false);
    SpecNatWeightBox->SetDownAndClick(s.SpecNatWeight, false);
    BevelGlowBox->SetDownAndClick(s.BevelGlow, false);
    SpecReassignedBox->SetDownAndClick(s.SpecReassigned, false);
    // The window's flags; the On desktop box ends with the flag from here.
    FOSD->FMiniView = B.MiniView;
    FOSD->FBackground = B.Background;
    FOSD->FSolid = B.Solid;
    FOSD->FOnDesktop = B.OnDesktop;
    MiniViewBox->SetDownAndClick(B.MiniView, false);
    EnableBackgroundBox->SetDownAndClick(B.Background, false);
    ClickableBox->SetDownAndClick(B.Solid, false);
    OnDesktopBox->SetDownAndClick(B.OnDesktop, false);
    // Kept aside in 96-dpi sizes. EndLoadState converts them once the other settings are in place.
    FLoadRects[0] = B.Rects[0];
    FLoadRects[1] = B.Rects[1];
}

// Second half of loading: runs the change handlers by hand, so that the scope, the window and the
// instance take over what BeginLoadState put into the controls.
void TSynthEditorForm::EndLoadState() {
    FOSD->FLoading = true;
    ReflectAWheelChange(ReflectAWheel);
    PunchSizeWheelChange(PunchSizeWheel);
    CornerSizeWheelChange(CornerSizeWheel);
    GainWheelChange(GainWheel);
    InterpolateBoxClick(InterpolateBox);
    PinchBoxClick(PinchBox);
    SpecMaxBandSelectChange(this);
    SpecScaleWheelChangeEvent(SpecScaleWheel);
    SpecRangeWheelChange(SpecRangeWheel);
    MeterScaleWheelChange(MeterScaleWheel);
    MeterModeSelectChange(this);
    // Before ApplyColors: the knobs still show the target as it was before loading, and
    // ApplyColors would write those old values over the loaded colours.
    CTargetSelectChange(this);
    OSepWheelChange(OSepWheel);
    LissajouModeSelectChange(this);
    ApplyColors();
    FOSD->FontsChanged();
    UpdateTitleLabel();
    ClickableBoxClick(ClickableBox);
    // Both rectangles back from 96 dots per inch to pixels; the current one
    // is applied.
    const Single scale = PanelMetrics().Scale;
    for (Int32 i = 0; i < 2; ++i) {
        const TRect& r = FLoadRects[i];
        // Taking off just under a half turns Round into rounding down for results with a fraction:
        // 301 * 1.5 = 451.5 gives 451, while the whole 450 stays 450.
        FOSD->FViewRects[i] = MakeRect(r.Left, r.Top, r.Left + Round(r.Width() * scale - 0.49999997),
                                       r.Top + Round(r.Height() * scale - 0.49999997));
    }
    FOSD->SetLayeredBounds(FOSD->FViewRects[FOSD->FMiniView ? 1 : 0], false);
    // Cleared before the last call, so that the window is rebuilt once with every setting and its
    // final bounds in place.
    FOSD->FLoading = false;
    FOSD->Rebuild();
}

// Separate from loading, so the caller decides when the window hidden by BeginLoadState comes
// back; it stays hidden when the Visible box is up.
void TSynthEditorForm::ShowAfterLoad() { FOSD->SetVisible_Anim(VisibleBox->Down()); }

// ---------------------------------------------------------------------------

namespace {
// The instance is not passed on: the editor is built without one and gets it later through
// AttachInstance.
TEffectEditor* NewSynthEditor(TTestPlug*) { return New<TSynthEditorForm>(nullptr); }
} // namespace

// Registers the factory through which the effect makes its editor, so this must run before the
// first editor is asked for.
void SynthEditorInit() { CreateEffectEditor = &NewSynthEditor; }

// The factory goes first, so no new editor can ask for the shared module while it is freed.
// Editors still open use its menus and must be gone by now.
void SynthEditorDone() {
    CreateEffectEditor = nullptr;
    FreeSynthResModule();
}
