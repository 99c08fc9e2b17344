/*
 * Runs a small dialog that edits a name with optional colours and an icon, or shows its colour or
 * icon menu alone. ShowNameEditDialogEx builds a form, loads the caller's values, lays it out,
 * shows it, writes the results back and updates the recent lists. The controls hold the state: a
 * button's colour is the current colour, IconBtn's Tag the icon code, and ColMenu's Tag tells
 * which button the shared colour menu serves. While a menu is open, select events preview an item
 * on its button and FRemembered holds the values to return to; a click sets FChosen.
 */
#include "NameEditForm.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>

#include <windows.h>
#include <commdlg.h>

#include "AllTools.h"
#include "BtnFrames.h"
#include "DIB.h"
#include "Forms.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "QuickMemo.h"
#include "QuickPopup.h"
#include "QuickPopupMenu.h"
#include "QuickSysUtils.h"
#include "TouchTools.h"

String NameEditPresetsFile;

namespace {
constexpr TColor NameFormColor = 2828065;
constexpr Int32 FirstPaletteItem = 12; // "More colors...", "Random color", ten recent

Int32 IndexInParent(TMenuItem* Item) {
    TMenuItem* p = Item ? Item->Parent() : nullptr;
    return p ? p->IndexOf(Item) : -1;
}

// The scale of the current menu window, or 1 when there is no window or it has no look yet. The
// measure and draw handlers share it, so sizes and glyphs match.
Single MenuScale() {
    return CurrentQuickMenuWindow && CurrentQuickMenuWindow->Look() ? CurrentQuickMenuWindow->Look()->FScale : 1.0f;
}

// Turns a colour with red in the low byte into an opaque pixel with blue there: pure red,
// 0x0000FF, becomes 0xFFFF0000.
TPixel Px(Cardinal C) { return 0xFF000000u | SwapRedBlue(C & 0xFFFFFF); }
} // namespace

TNameEditForm::TNameEditForm(TComponent* AOwner) : TCVBaseVectorForm(AOwner) {}

// DrawIconItem creates the font on first use and no component owns it, so it is freed here. It is
// still null if no icon was drawn.
void TNameEditForm::BeforeDestruction() {
    FreeAndNil(FIconFont);
    TCVBaseVectorForm::BeforeDestruction();
}

void TNameEditForm::CreateControls() {
    TCVBaseVectorForm::CreateControls();
    SetClientSize(233, 75);
    // The base's SetColor is named in full because this class has its own SetColor, which colours
    // one of the two colour buttons.
    TCVBaseVectorForm::SetColor(NameFormColor);
    // The form sees the keys before the focused edit does, which lets NameEditKeyDown take Enter
    // and the function keys while the user types.
    KeyPreview = true;
    OnActivate = TNotifyEvent(this, &TNameEditForm::FormActivate);
    OnKeyDown = TKeyEvent(this, &TNameEditForm::NameEditKeyDown);

    NameEdit = New<TQuickEdit>(this);
    NameEdit->SetParent(this);
    NameEdit->SetOptions(qmSingleLine | qmNoUnfocus);
    NameEdit->SetTransparent(true);
    NameEdit->SetBorderStyle(bsNone);
    NameEdit->QuickFont()->SetName(L"P_Large");
    NameEdit->QuickFont()->SetColor(16117991);
    NameEdit->SetText(L"Name");

    auto colorBtn = [this](NativeInt Tag, const wchar_t* Hint) {
        TQuickBtn* b = New<TQuickBtn>(this);
        b->Tag = Tag;
        b->SetStyle(FS_ColorBtn);
        b->SetColor(6709335);
        b->SetHint(Hint);
        b->SetPopupButton(mbLeft);
        b->BeforePopup = TBeforePopup(this, &TNameEditForm::ColorBtnBeforePopup);
        b->SetParent(this);
        return b;
    };
    Color1Btn = colorBtn(1, L"|^^F2 / F3^Select color");
    Color1Btn->SetCorner(0, BC_Arrow_Out_H);
    Color1Btn->SetCorner(3, BC_Arrow_Out_H);
    Color1Btn->OnMouseDown = TMouseEvent(this, &TNameEditForm::Color1BtnMouseDown);
    Color2Btn = colorBtn(2, L"|^d^^F2 / F3^Select color 2 (Shift + right click to copy color 1)");
    Color2Btn->SetCorner(1, BC_Arrow_Out_H);
    Color2Btn->SetCorner(2, BC_Arrow_Out_H);
    Color2Btn->SetVisible(false);
    Color2Btn->OnMouseDown = TMouseEvent(this, &TNameEditForm::Color2BtnMouseDown);

    auto menu = [this](bool Styled) {
        TQuickPopupMenu* m = New<TQuickPopupMenu>(this);
        m->AutoPopup = false;
        if (Styled) m->SetOptions(poHideGutter | poHideSubArrows | poMultiAlphaBlend | poScrollOnMouseWheel);
        return m;
    };
    ColMenu = menu(true);
    ColMenu->OnPopup = TNotifyEvent(this, &TNameEditForm::ColMenuPopup);
    ColMenu->OnOpenWindow = TOnOpenWindow(this, &TNameEditForm::ColMenuOpenWindow);
    ColMenu->OnSelectItem = TOnSelectItem(this, &TNameEditForm::ColMenuSelectItem);
    IconMenu = menu(true);
    IconMenu->OnPopup = TNotifyEvent(this, &TNameEditForm::IconMenuPopup);
    IconMenu->OnOpenWindow = TOnOpenWindow(this, &TNameEditForm::IconMenuOpenWindow);
    IconMenu->OnSelectItem = TOnSelectItem(this, &TNameEditForm::IconMenuSelectItem);
    PresetsMenu = menu(false);
    PresetsMenu->OnOpenWindow = TOnOpenWindow(this, &TNameEditForm::PresetsMenuOpenWindow);
    // Both colour buttons open the same menu. ColorBtnBeforePopup notes in the menu's Tag which of
    // them it is for, so the menu handlers depend on that call coming first.
    Color1Btn->SetPopupMenu(ColMenu);
    Color2Btn->SetPopupMenu(ColMenu);

    OkBtn = New<TSysBtn>(this);
    OkBtn->SetBounds(0, 0, 21, 21);
    OkBtn->SetStyle(FS_SoberOutlineTransparent);
    OkBtn->SetFXType(FX_Blend);
    OkBtn->SetFXWhen(FX_OnOver);
    OkBtn->SetAllCorners(BC_Bean);
    OkBtn->QuickFont()->SetName(L"HNGlyphsEx.hnfont");
    OkBtn->QuickFont()->SetHeight(20);
    OkBtn->SetCaption(L"b");
    OkBtn->SetColor(42495);
    OkBtn->SetHint(L"|Accept");
    OkBtn->SetAccelKey(13);
    OkBtn->SetSysCommand(scModalOk);
    OkBtn->SetAlign(alLeft);
    OkBtn->SetParent(NewCaption);

    SearchLabel = New<TQuickLabel>(this);
    SearchLabel->Tag = -1;
    SearchLabel->QuickFont()->SetName(L"P_HNGlyphs");
    SearchLabel->SetCaption(L"s");
    SearchLabel->SetOptions(loAutoWidth | loNoClicks);
    SearchLabel->SetVisible(false);
    SearchLabel->SetAlign(alLeft);
    SearchLabel->SetParent(NewCaption);

    IconBtn = New<TSysBtn>(this);
    IconBtn->SetBounds(0, 0, 29, 29);
    IconBtn->SetStyle(FS_SoberOutlineTransparent);
    IconBtn->SetPopupMenu(IconMenu);
    IconBtn->SetPopupButton(mbLeft);
    IconBtn->SetPopupAlign(Popup_Bottom);
    IconBtn->BeforePopup = TBeforePopup(this, &TNameEditForm::IconBtnBeforePopup);
    IconBtn->SetHint(L"|^^F5^Icon");
    IconBtn->SetSysCommand(TSysCommand(0));
    IconBtn->SetVisible(false);
    IconBtn->SetAlign(alLeft);
    IconBtn->SetParent(NewCaption);

    MenuBtn->SetHint(L"|Presets");
    MenuBtn->SetPopupMenu(PresetsMenu);
    MenuBtn->BeforePopup = TBeforePopup(this, &TNameEditForm::IconBtnBeforePopup);
    CloseBtn->SetAlign(alLeft);
    NewCaption->SetTextLeft(45);
    NewCaption->QuickFont()->SetName(L"P_TitleBar");
    // Comes last because FormCreate restyles the buttons made above and would meet null pointers
    // any earlier.
    FormCreate();
}

void TNameEditForm::FormCreate() {
    ApplyStyle(1);
    SetStyle(fsFlat);
    SetOptions(Options() | wpNoFocusAnim);
    NewCaption->SetTextInactiveColor(TColor(ColorAdd(Cardinal(NameFormColor), 64) & 0xFFFFFF));
    // The close button takes its colours from the caption bar first, and the other buttons then
    // copy them from it. IconBtn's glyph gets the button colour instead of the caption text
    // colour.
    CloseBtn->SetColor(NewCaption->ActiveColor());
    CloseBtn->QuickFont()->SetColor(NewCaption->TextActiveColor());
    for (TQuickBtn* b : {static_cast<TQuickBtn*>(MenuBtn), static_cast<TQuickBtn*>(OkBtn), static_cast<TQuickBtn*>(IconBtn)})
        b->SetColor(CloseBtn->Color());
    MenuBtn->QuickFont()->SetColor(CloseBtn->QuickFont()->Color);
    OkBtn->QuickFont()->SetColor(CloseBtn->QuickFont()->Color);
    IconBtn->QuickFont()->SetColor(CloseBtn->Color());
    NewCaption->SetTextActiveColor(NewCaption->TextActiveColor());
    NameEdit->SetMargins(1, 0);
    // The base aligns the bar to the top. Here it sits below the name row at bounds that
    // ShowNameEditDialogEx sets itself, and an alignment would move it away again.
    NewCaption->SetAlign(alNone);
}

void TNameEditForm::Dispatch(TMessage& Message) {
    TCVBaseVectorForm::Dispatch(Message);
    // The focus the form receives goes on to the name, so typing edits it.
    if (Message.Msg == WM_SETFOCUS && NameEdit && NameEdit->Visible() && NameEdit->CanFocus()) NameEdit->SetFocus();
}

void TNameEditForm::FormActivate(TObject*) {
    if (MenuBtn->Visible() && InputDeviceType == 2) MenuBtn->ShowPopupMenu(false);
}

// ---- colours and icon

void TNameEditForm::SetColor(Cardinal Color, Int32 Which) {
    ColorBtn(Which)->SetColor(TColor(Color & 0xFFFFFF));
    Single h, l, s;
    ColorToHLS(Color, h, l, s);
    // The name's selection keeps the hue and saturation of the colour but has a fixed lightness,
    // so a very light or very dark colour still gives a medium selection. The last button set
    // decides it, so with two colours loaded it follows colour 2.
    const Cardinal sel = HLSToColor(h, 0.38f, s);
    // The selection colour is an alpha colour: blue in the low byte.
    NameEdit->SetSelColor(0xFF000000u | SwapRedBlue(sel & 0xFFFFFF));
}

// The Tag is the stored icon code, which the entry routine and the icon menu read back. A code of
// 0 or less shows no glyph but a down arrow, so the empty button can still be seen as a menu
// button.
void TNameEditForm::SetIcon(Int32 Code) {
    IconBtn->Tag = Code;
    const TDispMetrics* m = GetDispMetrics(this);
    if (Code > 0) {
        IconBtn->SetCaption(String(1, MixerIconGlyph(Code)));
        IconBtn->SetOptions(IconBtn->Options() & ~tbDownArrow);
        IconBtn->QuickFont()->SetHeight(Single(m ? m->ScaleInt(16) : 16));
    } else {
        IconBtn->SetCaption(L"");
        IconBtn->SetOptions(IconBtn->Options() | tbDownArrow);
        IconBtn->QuickFont()->SetHeight(Single(m ? m->ScaleInt(26) : 26));
    }
}

// Rebuilds the menu in a fixed order that other code relies on: item 0 opens the colour dialog,
// item 1 is the random colour, items 2 to 11 are the recent colours and the palette starts at 12.
// A Tag of 0 or more is the colour itself; a negative one marks the dialog item and holds its
// drawing colour negated.
void TNameEditForm::BuildColorMenu() {
    TMenuItem* root = ColMenu->Items();
    root->Clear();
    auto add = [&](Int32 Tag, const String& Hint) {
        auto* it = static_cast<TQuickMenuItem*>(
            AddQuickMenuItem(root, -1, L"", TNotifyEvent(this, &TNameEditForm::ColorItemClick)));
        it->Tag = Tag;
        it->Hint = Hint;
        it->Flags |= qmfNoAnim;
        it->OnMeasureItem = TMenuMeasureItemEvent(this, &TNameEditForm::MeasureColorItem);
        it->OnDrawItem = TMenuDrawItemEvent(this, &TNameEditForm::DrawColorItem);
        return it;
    };
    auto hex = [](Cardinal C) {
        // Six digits and the closing zero fit because the mask cuts the value to 24 bits.
        wchar_t b[8];
        std::swprintf(b, 8, L"%06X", C & 0xFFFFFF);
        return String(b);
    };
    add(-Int32(ColorAdd(Cardinal(NewCaption->ActiveColor()), 16) & 0xFFFFFF), L"More colors...");
    add(0, L"Random color");
    for (Int32 i = 0; i < RecentCount; ++i) {
        // An empty slot is filled with the button's present colour, and this changes the shared
        // list itself, not just the menu. SetColor must therefore have run for button 1 before the
        // menu is built.
        if (RecentColors[i] == 0) RecentColors[i] = Cardinal(Color1Btn->Color()) & 0xFFFFFF;
        add(Int32(RecentColors[i]), L"Most recently used color " + std::to_wstring(i + 1));
    }
    for (Int32 j = 0; j < PaletteColorCount; ++j) {
        const Cardinal c = NameColorPaletteColor(j) & 0xFFFFFF;
        TMenuItem* it = add(Int32(c), L"Color " + hex(c));
        // A new column after every 25 colours gives one column per hue, 21 in all, to the right of
        // the column with the first 12 items.
        if (j % 25 == 0) it->Break = mbBarBreak;
    }
}

void TNameEditForm::BuildIconMenu() {
    TMenuItem* root = IconMenu->Items();
    root->Clear();
    for (const TMixerIcon& m : MixerIcons) {
        if (m.Code < 0) {
            const String title(m.Name, m.Name + std::strlen(m.Name));
            TMenuItem* it = AddQuickMenuItem(root, -1, title, TNotifyEvent());
            it->Tag = -1;
            // The title has already been added, so a count of 1 means the very first section,
            // which needs no break. Sections with code -2 stay in the running column.
            if (m.Code == -1 && root->Count() > 1) it->Break = mbBreak;
            continue;
        }
        TMenuItem* it = AddQuickMenuItem(root, -1, String(1, MixerIconGlyph(m.Code)),
                                         TNotifyEvent(this, &TNameEditForm::IconItemClick));
        it->Hint = String(m.Name, m.Name + std::strlen(m.Name));
        it->Tag = m.Code;
        it->OnMeasureItem = TMenuMeasureItemEvent(this, &TNameEditForm::MeasureIconItem);
        it->OnDrawItem = TMenuDrawItemEvent(this, &TNameEditForm::DrawIconItem);
    }
}

void TNameEditForm::PopupColorMenu(Int32 Which) {
    TQuickBtn* b = ColorBtn(Which);
    TPoint p = b->ClientToScreen(TPoint{0, b->Height()});
    // The menu is opened by code here and not by a button, so the preparation that a button's
    // BeforePopup event would do is called by hand. It also adjusts p, so it must come before
    // Popup.
    ColorBtnBeforePopup(b, p);
    ColMenu->Popup(p.X, p.Y);
}

void TNameEditForm::PickColorDialog(Int32 Which) {
    // The platform's colour dialog, fully open, with sixteen custom colours
    // around colour 1's hue.
    using TChooseColor = BOOL(WINAPI*)(LPCHOOSECOLORW);
    HMODULE dlg = LoadLibraryW(L"comdlg32.dll");
    auto choose = dlg ? reinterpret_cast<TChooseColor>(reinterpret_cast<void*>(GetProcAddress(dlg, "ChooseColorW"))) : nullptr;
    if (!choose) {
        if (dlg) FreeLibrary(dlg);
        return;
    }
    COLORREF custom[16];
    Single h, l, s;
    ColorToHLS(Cardinal(Color1Btn->Color()), h, l, s);
    for (int i = 0; i < 16; ++i) {
        // Spreads the sixteen colours evenly round the hue circle at the same lightness and
        // saturation. A hue of 0.9 gives 0.9625 and then 1.025, which wraps to 0.025.
        Single hue = h + Single(i) / 16;
        if (hue >= 1) hue -= 1;
        custom[i] = COLORREF(HLSToColor(hue, l, s) & 0xFFFFFF);
    }
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = HandleAllocated() ? Handle() : nullptr;
    cc.rgbResult = COLORREF(Color1Btn->Color() & 0xFFFFFF);
    cc.lpCustColors = custom;
    cc.Flags = CC_FULLOPEN | CC_RGBINIT;
    // The dialog returns zero on a cancel, and the button then keeps its colour. The library is
    // released only after the call, since choose points into it.
    if (choose(&cc)) SetColor(Cardinal(cc.rgbResult), Which);
    FreeLibrary(dlg);
}

// ---- menus

void TNameEditForm::ColMenuPopup(TObject*) {
    // Runs when the menu opens. The colours are saved before any preview changes a button, so
    // ColMenuSelectItem can put them back.
    FChosen = false;
    FRemembered[0] = Cardinal(Color1Btn->Color());
    FRemembered[1] = Cardinal(Color2Btn->Color());
}

void TNameEditForm::StyleLook(TQuickMenuProp* P, Int32 Alpha) {
    // The form's colour lightened, with the name's selection colour as text.
    P->SetColorsFromBase(TColor(ColorAdd(Cardinal(NameFormColor), 164) & 0xFFFFFF),
                         TColor(SwapRedBlue(NameEdit->SelColor() & 0xFFFFFF)));
    P->FAlpha = Alpha;
}

void TNameEditForm::ColMenuOpenWindow(TObject*, TObject* Window) {
    auto* w = dynamic_cast<TQuickPopupMenuWindow*>(Window);
    if (!w || !w->Look()) return;
    TQuickMenuProp* P = w->Look();
    const TRect wa = Screen->WorkAreaRect();
    // Caps the scale by the shorter side of the work area so that the tall columns fit: 1040
    // pixels allow 2.6. The cap never falls below 1, and the menu's own scale is kept where it is
    // smaller.
    Single limit = std::max(Single(std::min(wa.Width(), wa.Height())) / 400.0f, 1.0f);
    if (InputDeviceType == 2) limit = std::max(limit, 1.5f);
    P->SetScale(std::min(P->FScale, limit));
    StyleLook(P, 255);
    P->FMargins = TRect{};
}

// Previews the highlighted colour on the button alone, without touching the name's selection
// colour. With no item, or on the dialog item with its negative Tag, the button returns to the
// colour saved when the menu opened.
void TNameEditForm::ColMenuSelectItem(TObject*, TObject* Item) {
    const Int32 which = Int32(ColMenu->Tag) == 2 ? 2 : 1;
    auto* it = dynamic_cast<TMenuItem*>(Item);
    const Cardinal c = (it && it->Tag >= 0) ? Cardinal(it->Tag) : FRemembered[which - 1];
    ColorBtn(which)->SetColor(TColor(c & 0xFFFFFF));
}

void TNameEditForm::ColorItemClick(TObject* Sender) {
    auto* it = dynamic_cast<TMenuItem*>(Sender);
    if (!it) return;
    const Int32 which = Int32(ColMenu->Tag) == 2 ? 2 : 1;
    FChosen = true;
    if (it->Tag < 0) PickColorDialog(which);
    else SetColor(Cardinal(it->Tag), which);
}

void TNameEditForm::IconMenuPopup(TObject*) {
    FRemembered[0] = Cardinal(IconBtn->Tag);
    for (Int32 i = 0; i < IconMenu->Items()->Count(); ++i) {
        TMenuItem* it = IconMenu->Items()->Items(i);
        // Marks the current icon's row. The second test keeps section titles, whose Tag is -1,
        // from being marked.
        it->Default = it->Tag == IconBtn->Tag && it->Tag >= 0;
    }
}

void TNameEditForm::IconMenuOpenWindow(TObject*, TObject* Window) {
    auto* w = dynamic_cast<TQuickPopupMenuWindow*>(Window);
    if (!w || !w->Look()) return;
    TQuickMenuProp* P = w->Look();
    // Caps the scale by the desktop height in steps of an eighth: 1080 pixels give 11 * 0.125 =
    // 1.375.
    P->SetScale(std::min(P->FScale, Single(Round(Screen->DesktopHeight() * 0.01) * 0.125)));
    StyleLook(P, 250);
    P->FMargins = TRect{};
}

void TNameEditForm::IconMenuSelectItem(TObject*, TObject* Item) {
    auto* it = dynamic_cast<TMenuItem*>(Item);
    SetIcon(it && it->Tag >= 0 ? Int32(it->Tag) : Int32(FRemembered[0]));
}

void TNameEditForm::IconItemClick(TObject* Sender) {
    if (auto* it = dynamic_cast<TMenuItem*>(Sender)) {
        SetIcon(Int32(it->Tag));
        // The remembered code follows the click, so a later select event without an item restores
        // the chosen icon and not the former one.
        FRemembered[0] = Cardinal(it->Tag);
        FChosen = true;
    }
}

void TNameEditForm::PresetsMenuOpenWindow(TObject*, TObject* Window) {
    auto* w = dynamic_cast<TQuickPopupMenuWindow*>(Window);
    if (!w || !w->Look()) return;
    StyleLook(w->Look(), 250);
}

void TNameEditForm::PresetItemClick(TObject* Sender) {
    auto* it = dynamic_cast<TMenuItem*>(Sender);
    if (!it) return;
    // The Tag packs the icon code into the top byte over a 24-bit colour: 0x0F112233 is icon 15
    // with colour 0x112233. Going through Cardinal makes the shift unsigned, so a large icon code
    // does not come out negative.
    const Cardinal tag = Cardinal(it->Tag);
    SetColor(tag & 0xFFFFFF, 1);
    SetIcon(Int32(tag >> 24));
    NameEdit->SetText(it->Caption);
    // Choosing a preset fills in name, colour and icon and then closes the dialog as if it had
    // been accepted.
    ModalResult = mrOk;
}

void TNameEditForm::ColorBtnBeforePopup(TObject* Sender, TPoint& P) {
    ColMenu->Tag = Sender == Color2Btn ? 2 : 1;
    P.Y -= DefaultQuickMenuProp ? DefaultQuickMenuProp->FBorder : 0;
    TMenuItem* root = ColMenu->Items();
    // Gives the "Random color" item a new colour before each opening. From then on it behaves like
    // an ordinary colour item, so its preview and its click yield the same colour. The count test
    // guards against a menu not yet filled, for which Random would get no valid range.
    if (root->Count() > 10) root->Items(1)->Tag = root->Items(10 + Random(root->Count() - 10))->Tag;
}

// Serves the presets button and the icon button alike: their menus open at the lower edge of the
// caption bar, shifted left by the presets button's offset.
void TNameEditForm::IconBtnBeforePopup(TObject*, TPoint& P) {
    P.X -= MenuBtn->Left();
    P.Y = NewCaption->ClientToScreen(TPoint{0, NewCaption->Height()}).Y;
}

// Middle click opens the colour dialog and right click picks a random menu colour. With Shift, and
// a second button in view, right click copies from the other button instead; 3 - Which turns 1
// into 2 and 2 into 1. The left button is left to the popup menu.
void TNameEditForm::ColorBtnMouseDown(Int32 Which, TMouseButton Button, TShiftState Shift) {
    if (Button == mbMiddle) {
        PickColorDialog(Which);
    } else if (Button == mbRight) {
        if ((Shift & ssShift) && Color2Btn->Visible()) {
            // Copies the other button's colour onto this one alone.
            ColorBtn(Which)->SetColor(ColorBtn(3 - Which)->Color());
        } else {
            TMenuItem* root = ColMenu->Items();
            if (root->Count() > 10) SetColor(Cardinal(root->Items(10 + Random(root->Count() - 10))->Tag), Which);
        }
    }
}

void TNameEditForm::Color1BtnMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Int32, Int32) {
    ColorBtnMouseDown(1, Button, Shift);
}

void TNameEditForm::Color2BtnMouseDown(TObject*, TMouseButton Button, TShiftState Shift, Int32, Int32) {
    ColorBtnMouseDown(2, Button, Shift);
}

void TNameEditForm::NameEditKeyDown(TObject*, Word& Key, TShiftState Shift) {
    const bool shift = Shift & ssShift;
    switch (Key) {
    case VK_RETURN: ModalResult = mrOk; break;
    case VK_F2:
        if (shift && Color2Btn->Visible()) ColorBtnMouseDown(2, mbRight, Shift);
        else if (Color1Btn->Visible()) ColorBtnMouseDown(1, mbRight, 0);
        break;
    case VK_F3:
        if (shift && Color2Btn->Visible()) SetColor(RecentColors[0], 2);
        else if (Color1Btn->Visible()) SetColor(RecentColors[0], 1);
        break;
    case VK_F5:
        // Takes the icon's name as the text and puts the caret behind it. An icon code of 0, or
        // one without a row in the table, leaves the name as it is.
        if (IconBtn->Tag > 0)
            if (const TMixerIcon* m = FindMixerIcon(Int32(IconBtn->Tag))) {
                NameEdit->SetText(String(m->Name, m->Name + std::strlen(m->Name)));
                NameEdit->FStrings.Caret = Int32(NameEdit->Text().size());
                NameEdit->UpdateCaretPos();
            }
        break;
    default: return;
    }
    // Clearing the key marks it as handled. The default case returns before this, so ordinary
    // typing still reaches the edit.
    Key = 0;
}

// ---- owner-drawn items

void TNameEditForm::MeasureColorItem(TObject* Sender, TCanvas*, Int32& Width, Int32& Height) {
    const Int32 index = IndexInParent(dynamic_cast<TMenuItem*>(Sender));
    // Clearing the lowest bit keeps the tile size even: a scale of 1.5 gives 21 and thus 20. The
    // scale counts as at least 1 here.
    const Int32 s = Round(std::max(MenuScale(), 1.0f) * 14) & ~1;
    if (index >= FirstPaletteItem) {
        Width = Height = s;
        return;
    }
    Width = s + 4;
    // A large name font makes a tall button: the first item takes at most
    // half the column, so the others keep a height above 0.
    const Int32 first = std::clamp(Color1Btn->Height(), 1, 25 * s / 2);
    const Int32 c = 25 * s - first;
    // Adding just under a half before rounding rounds up. With s = 14 and a first item of 27, c is
    // 323 and d is 27; ten recent colours take 270 and the random item the remaining 53, so the
    // column is exactly as tall as 25 palette tiles, 350.
    const Int32 d = Round(c / 12.0 + 0.49999999999999994);
    Height = index == 0 ? first : index == 1 ? c - 10 * d : d;
}

void TNameEditForm::DrawColorItem(TObject* Sender, TCanvas*, const TRect& R, bool Selected) {
    auto* it = dynamic_cast<TMenuItem*>(Sender);
    TQuickPopupMenuWindow* w = CurrentQuickMenuWindow;
    TDIB* D = w && w->Canvas() ? w->Canvas()->DIB : nullptr;
    if (!it || !D || !w->Look()) return;
    const TPixel back = Px(Cardinal(w->Look()->FBackColor));
    D->FillRect(R, back, 256);
    const Int32 index = IndexInParent(it);
    if (it->Tag < 0) { // "More colors...": a square with a plus sign
        // Takes the colour back out of the negated Tag. Selection swaps square and plus sign, so
        // the sign stays visible in both states.
        const TPixel col = Px(Cardinal(-it->Tag));
        const TRect sq{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
        D->FillRect(sq, Selected ? col : back, 256);
        const Int32 cx = (sq.Left + sq.Right) / 2, cy = (sq.Top + sq.Bottom) / 2, arm = sq.Width() / 4;
        const TPixel plus = Selected ? back : col;
        D->FillRect(TRect{cx - arm, cy - 1, cx + arm, cy + 1}, plus, 256);
        D->FillRect(TRect{cx - 1, cy - arm, cx + 1, cy + arm}, plus, 256);
        return;
    }
    TRect f = R;
    // The first twelve items leave a gap above and at the right, which sets them apart from the
    // palette tiles that touch one another.
    if (index < FirstPaletteItem) f = TRect{R.Left, R.Top + 2, R.Right - 2, R.Bottom};
    D->FillRect(f, Px(Cardinal(it->Tag)), 256);
    if (Selected) {
        // Sizes the selection mark to the tile: on one of 14 by 14, 0.8 * 14 / 2 = 5.6 rounds to 6
        // and gives a radius of 6.45.
        const Double r = Round(0.8 * std::min(f.Width(), f.Height()) / 2.0) + 0.45;
        D->DiscSubpixel((f.Left + f.Right) / 2.0, (f.Top + f.Bottom) / 2.0, r, r - 4.0 / 3, 0xFF000000u, 171);
    }
}

void TNameEditForm::MeasureIconItem(TObject*, TCanvas*, Int32& Width, Int32& Height) {
    Width = Height = Round(MenuScale() * 44);
}

void TNameEditForm::DrawIconItem(TObject* Sender, TCanvas*, const TRect& R, bool Selected) {
    auto* it = dynamic_cast<TMenuItem*>(Sender);
    TQuickPopupMenuWindow* w = CurrentQuickMenuWindow;
    TDIB* D = w && w->Canvas() ? w->Canvas()->DIB : nullptr;
    if (!it || !D || !w->Look()) return;
    TQuickFont* f = w->Look()->FFonts[4];
    if (!f) return;
    if (!FIconFont) FIconFont = New<TQuickFont>();
    // Starts from the menu's font to take over its other settings. Name and height must be set
    // after Assign, which would otherwise overwrite them.
    FIconFont->Assign(f);
    FIconFont->SetName(L"HNGlyphsEx.hnfont");
    FIconFont->SetHeight(Single(Round(MenuScale() * 32)));
    TRect r = R;
    D->TextRectQF(FIconFont, it->Caption, r, 0x801A,
                  Px(Cardinal(Selected ? w->Look()->FHiliteTextColor : w->Look()->FTextColor)), 248);
}

// ---- entry routines

bool ShowNameEditDialogEx(Int32 X, Int32 Y, const String& Caption, String& Name, Int32& Color1, Int32& Color2,
                          Int32& Icon, Int32 FontHeight, Int32 Flags) {
    TNameEditForm* F = New<TNameEditForm>(nullptr);
    bool result = false;
    F->FFlags = Byte(Flags);
    F->ResetMinMax();
    F->SetCaption(Caption);
    TQuickEdit* E = F->NameEdit;
    E->QuickFont()->SetHeight(Single(std::clamp(FontHeight == 0 ? 19 : FontHeight, 1, 1000)));
    E->SetText(Name);
    const Int32 r = E->QuickFont()->RowHeightFor(1);
    const Int32 h = r + E->FMarginY;
    E->SetVisible(!(Flags & 0x20));
    // The starting width is seven row heights for the name, or just the caption buttons when the
    // name is hidden. A shown colour button adds h below.
    Int32 w = (Flags & 0x20) ? F->CloseBtn->Left() + F->CloseBtn->Width() : 7 * r;

    F->SearchLabel->SetVisible(Flags & 1);
    if (Icon != INT_MAX) {
        F->IconBtn->SetVisible(true);
        F->IconBtn->QuickFont()->SetName(L"HNGlyphsEx.hnfont");
        F->BuildIconMenu();
        F->SetIcon(Icon);
    } else if (Flags & 2) {
        F->BuildIconMenu(); // the menu alone; the icon button stays hidden
    }
    const Int32 colourButtons = (Color1 != INT_MAX ? 1 : 0) + ((Color1 != INT_MAX && (Flags & 0x10)) ? 1 : 0);
    if (Color1 != INT_MAX) {
        F->Color1Btn->SetVisible(true);
        F->SetColor(Cardinal(Color1), 1);
        F->BuildColorMenu();
        w += h;
        if (Flags & 0x10) {
            F->Color2Btn->SetVisible(true);
            F->SetColor(Cardinal(Color2), 2);
            w += h;
            F->Color1Btn->SetHint(L"|^d^^F2 / F3^Select color (Shift + right click to copy color 2)");
        }
    } else {
        F->Color1Btn->SetVisible(false);
    }
    if (Flags & 4) {
        F->MenuBtn->SetVisible(true);
        TMenuItem* root = F->PresetsMenu->Items();
        bool any = false;
        for (const TNameColor& n : RecentNames) {
            if (n.Name.empty()) continue;
            TMenuItem* it = AddQuickMenuItem(root, -1, n.Name, TNotifyEvent(F, &TNameEditForm::PresetItemClick));
            // Packs colour and icon into one value for PresetItemClick. The icon has the top 8
            // bits to itself, so codes from 0 to 255 survive.
            it->Tag = NativeInt((n.Color & 0xFFFFFF) | (Cardinal(n.Icon) << 24));
            any = true;
        }
        std::ifstream file;
        if (!NameEditPresetsFile.empty() && TryOpenTextFile(file, NameEditPresetsFile)) {
            std::string line;
            Int32 k = 0;
            while (std::getline(file, line)) {
                if (k == 0 && line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3); // the UTF-8 mark
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const TNameColor n = ParsePresetLine(Utf8ToWide(line));
                TMenuItem* it = AddQuickMenuItem(root, -1, n.Name, TNotifyEvent(F, &TNameEditForm::PresetItemClick));
                it->Tag = NativeInt((n.Color & 0xFFFFFF) | (Cardinal(n.Icon) << 24));
                // The first preset from the file starts a new column if recent names stand before
                // it. After that a bar break follows every ten lines, so k counts lines of the
                // file and not items of the menu.
                if (k == 0 && any) it->Break = mbBreak;
                else if (k > 0 && k % 10 == 0) it->Break = mbBarBreak;
                ++k;
            }
        }
    }

    // The name row with the colour buttons at its right and the caption bar
    // below it; the client holds both.
    const Int32 barTop = h - 1;
    const Int32 clientH = barTop + F->NewCaption->Height();
    F->SetClientBounds(INT32_MAX, INT32_MAX, w, clientH);
    F->FixMinMaxToClient();
    F->MenuBtn->Margins()->SetRight(-1);
    F->OkBtn->Margins()->SetRight(-1);
    // Children sit in window coordinates; the client starts inside the border.
    TRect fc;
    F->GetFormClientRect(fc);
    const Int32 ox = fc.Left, oy = fc.Top;
    const Int32 bw = Round(h * 0.85);
    Int32 right = ox + w;
    // Works from the right edge inwards, so button 2 must come first to end up rightmost. A hidden
    // button gets no width and does not move the edge. What remains at the left goes to the name.
    for (TQuickBtn* b : {F->Color2Btn, F->Color1Btn}) {
        if (!b->Visible()) {
            b->SetBounds(right, oy, 0, h);
            continue;
        }
        right -= bw;
        b->SetBounds(right, oy, bw, h);
    }
    E->SetBounds(ox, oy, (colourButtons ? right : ox + w) - ox, h);
    F->NewCaption->SetBounds(ox, oy + barTop, fc.Width(), fc.Height() - barTop);
    // The caption's text starts after the close button, the last of the
    // buttons on the bar's left.
    F->NewCaption->SetTextLeft(F->CloseBtn->Left() + F->CloseBtn->Width() + F->CloseBtn->Margins()->Right());
    AdoptPopupDispMetrics(F);

    // Position: the name row centred on the point, or the dialog's bottom
    // right corner just past the mouse cursor; kept inside the work area.
    TRect cr; // position and size
    F->GetClientScreenRect(cr);
    const Int32 W = cr.Right, H = cr.Bottom;
    TPoint at;
    const TDispMetrics* dm = GetDispMetrics(F);
    if (X == -1) {
        const TPoint c = Mouse->CursorPos();
        const Int32 s9 = dm ? dm->ScaleInt(9) : 9;
        at = TPoint{c.X + s9 - W, c.Y + s9 - H};
    } else {
        at = TPoint{X, Y - Round(E->Height() / 2.0) - E->FMarginY};
    }
    TRect wa = Screen->WorkAreaRect();
    if (TMonitor* m = Screen->MonitorFromPoint(at)) wa = m->WorkareaRect();
    const Int32 inset = F->NCBorder().Top + 1;
    // The outer maximum wins, so a dialog larger than the work area keeps its left and top edges
    // in view and runs out at the right and bottom. The inset leaves room for the border.
    at.X = std::max(wa.Left + inset, std::min(at.X, wa.Right - inset - W));
    at.Y = std::max(wa.Top + inset, std::min(at.Y, wa.Bottom - inset - H));
    F->SetClientBounds(at.X, at.Y, W, H);

    if (Flags & 2) {
        // At the dialog's place as it now stands.
        F->IconMenu->Popup(at.X, at.Y);
        // Lets waiting messages run before the result is read, because a click handler has to set
        // FChosen and the icon first. The same holds for the colour menu below.
        Application->ProcessMessages();
        // A caller that passed no icon gets one only if an item was really clicked; otherwise its
        // INT_MAX stays.
        if (Icon != INT_MAX || F->Chosen()) Icon = Int32(F->IconBtn->Tag);
        result = F->Chosen();
    } else if (Flags & 8) {
        // Without a colour 1 there is no colour to pick, and the caller's
        // values stay as they are.
        if (Color1 != INT_MAX) {
            F->PopupColorMenu(1);
            Application->ProcessMessages();
            Color1 = Int32(F->Color1Btn->Color());
            if (Flags & 0x10) Color2 = Int32(F->Color2Btn->Color());
            result = F->Chosen();
        }
    } else {
        if (E->Visible()) F->SetActiveControl(E);
        // A cancel writes nothing back, so the caller's name, colours and icon keep the values
        // they came with.
        if (F->ShowModal() == mrOk) {
            Name = E->Text();
            if (Color1 != INT_MAX) {
                Color1 = Int32(F->Color1Btn->Color());
                if (Flags & 0x10) Color2 = Int32(F->Color2Btn->Color());
            }
            if (Icon != INT_MAX) Icon = Int32(F->IconBtn->Tag);
            result = true;
        }
    }
    // Both lists follow the dialog also after a cancel, with the values as
    // they stand (unchanged by a cancel).
    const Cardinal colour = Color1 == INT_MAX ? 0 : Cardinal(Color1) & 0xFFFFFF;
    if (F->Color1Btn->Visible()) PushRecentColor(RecentColors, colour);
    // An empty name is not stored, since it would read as a free slot. This uses the caller's
    // variables, so it must follow the write-back above.
    if (!Name.empty()) PushRecentName(RecentNames, TNameColor{Name, colour, Icon == INT_MAX ? 0 : Icon});
    FreeAndNil(F);
    return result;
}

bool ShowNameColorDialog(Int32 X, Int32 Y, const String& Caption, String& Name, Int32& Color, Int32 FontHeight,
                         Int32 Flags) {
    // Colour 2 has only a local variable here that the caller would never see, so the flag that
    // asks for it is removed.
    Int32 c2 = 0, icon = INT_MAX;
    return ShowNameEditDialogEx(X, Y, Caption, Name, Color, c2, icon, FontHeight, Flags & ~0x10);
}

bool ShowNameEditDialog(Int32 X, Int32 Y, const String& Caption, String& Name, Int32 FontHeight, Int32 Flags) {
    // With INT_MAX for colour 1 the parts for both colours are skipped, so 0x10 needs no masking
    // here.
    Int32 c1 = INT_MAX, c2 = 0, icon = INT_MAX;
    return ShowNameEditDialogEx(X, Y, Caption, Name, c1, c2, icon, FontHeight, Flags);
}

void NameEditFormInit() { ShowNameEditDialogHook = &ShowNameEditDialog; }

// Clears the hook only while it still points here, so a routine installed by someone else in the
// meantime stays in place.
void NameEditFormDone() {
    if (ShowNameEditDialogHook == &ShowNameEditDialog) ShowNameEditDialogHook = nullptr;
}
