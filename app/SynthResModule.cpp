// The shared menus and the colour dialog.
#include "SynthResModule.h"

#include <windows.h>
#include <commdlg.h>

#include <cmath>

#include "AllTools.h"
#include "CommonQuickControls.h"
#include "DIBFormat.h"
#include "QuickAnimTimer.h"
#include "SynthEditorForm.h"
#include "SynthOSDForm.h"
#include "TestPlug.h"

// Builds the window, wheel and note popup menus and runs the colour dialog. Popup handlers run
// before clicks. Those of the window and note menus store the editor they find in CurrentEditor,
// and the click handlers act on it. The wheel menu leaves CurrentEditor alone and looks its editor
// up again from the popup component on a click. An item's Tag carries what its click passes on,
// such as a view number or a note period.
TSynthResModule* SynthResModule = nullptr;
TSynthEditorForm* CurrentEditor = nullptr;

namespace {
// The window menu's items, in order; "-" lines are section titles or
// separators.
TMenuItem* AddItem(TMenu* Menu, const String& Caption, NativeInt Tag, bool AutoCheck, bool Checked, TNotifyEvent OnClick,
                   bool Quick = false) {
    TMenuItem* item = Quick ? New<TQuickMenuItem>(Menu) : New<TMenuItem>(Menu);
    item->Caption = Caption;
    item->Tag = Tag;
    item->AutoCheck = AutoCheck;
    item->SetChecked(Checked);
    item->OnClick = OnClick;
    Menu->Items()->Add(item);
    return item;
}

TQuickPopupMenu* NewMenu(TComponent* Owner) {
    auto* m = New<TQuickPopupMenu>(Owner);
    // In the VCL, automatic hotkeys rewrite captions and automatic line reduction hides doubled or
    // trailing separators. Both are off so that items stay as added: the wheel menu, for one, is
    // built ending in a line.
    m->SetAutoHotkeys(maManual);
    m->SetAutoLineReduction(maManual);
    return m;
}

// The editor of the instance whose window or control opened Menu.
TSynthEditorForm* EditorOfPopup(TPopupMenu* Menu) {
    // Two routes lead to an editor: an OSD window gives it through its plug, any other component
    // through its owner. Null comes back when the menu, component, plug or editor is absent, so
    // callers must test the result.
    TComponent* c = Menu ? Menu->PopupComponent() : nullptr;
    if (auto* w = dynamic_cast<TSynthOSDForm*>(c)) {
        if (!w->FPlug) return nullptr;
        return dynamic_cast<TSynthEditorForm*>(w->FPlug->FEditorForm);
    }
    return c ? dynamic_cast<TSynthEditorForm*>(c->Owner()) : nullptr;
}

// ChooseColorW, bound on first use: the library does not import the
// common dialogs.
using TChooseColor = BOOL(WINAPI*)(LPCHOOSECOLORW);
// Null until a lookup succeeds, then kept for later calls. FreeSynthResModule clears it together
// with the library handle, since the address is useless once the library is released.
TChooseColor ChooseColorProc = nullptr;
HMODULE ComDlg = nullptr;
} // namespace

TSynthResModule::TSynthResModule(TComponent* AOwner) : TComponent(AOwner) {}

void TSynthResModule::AfterConstruction() {
    TComponent::AfterConstruction();
    OSDMenu = NewMenu(this);
    OSDMenu->Tag = -1;
    OSDMenu->OnPopup = TNotifyEvent(this, &TSynthResModule::OSDMenuPopup);
    OSDMenu->OnOpenWindow = TOnOpenWindow(this, &TSynthResModule::OSDMenuOpenWindow);
    AddItem(OSDMenu, L"-Window", 0, false, false, {});
    // The check states given here are starting values; OSDMenuPopup replaces them whenever it
    // finds an editor with a plug.
    VisibleMenu = AddItem(OSDMenu, L"Visible", 1000, true, true, TNotifyEvent(this, &TSynthResModule::VisibleMenuClick));
    MiniViewMenu = AddItem(OSDMenu, L"Mini view", 1000, true, false, TNotifyEvent(this, &TSynthResModule::MiniViewMenuClick));
    BackgroundMenu = AddItem(OSDMenu, L"Background", 1000, true, true,
                             TNotifyEvent(this, &TSynthResModule::BackgroundMenuClick), true);
    AddItem(OSDMenu, L"-Mode", 0, false, false, {});
    VisAutoMenu = AddItem(OSDMenu, L"Auto", 0, true, true, TNotifyEvent(this, &TSynthResModule::VisAutoMenuClick));
    AddItem(OSDMenu, L"-", 0, false, false, {});
    const wchar_t* views[4] = {L"Oscilloscope", L"Spectrum", L"Meter", L"Vectorscope"};
    // The loop index becomes the Tag, so Tags 0 to 3 must keep the numbering that OSDMenuPopup
    // compares with FParams[1] and that VisModeOscMenuClick passes to SetViewMode.
    for (Int32 i = 0; i < 4; ++i)
        ViewMenus[i] = AddItem(OSDMenu, views[i], i, true, false, TNotifyEvent(this, &TSynthResModule::VisModeOscMenuClick));
    AddItem(OSDMenu, L"-", 0, false, false, {});
    AddItem(OSDMenu, L"View settings", 0, false, false, TNotifyEvent(this, &TSynthResModule::ViewSettingsMenuClick));

    WheelMenu = NewMenu(this);
    WheelMenu->OnPopup = TNotifyEvent(this, &TSynthResModule::WheelMenuPopup);
    AddItem(WheelMenu, L"&Reset", 0, false, false, TNotifyEvent(this, &TSynthResModule::ResetMenuClick), true);
    AddItem(WheelMenu, L"-", 0, false, false, {});

    KeyMenu = NewMenu(this);
    KeyMenu->Tag = -1;
    KeyMenu->OnPopup = TNotifyEvent(this, &TSynthResModule::KeyMenuPopup);
    // It shares its handler with the notes, so its Tag is a period too: 1000 hundredths of a
    // millisecond is 10 ms, or 100 Hz.
    AddItem(KeyMenu, L"Default", 1000, false, false, TNotifyEvent(this, &TSynthResModule::DefaultNoteMenuClick), true);
    // Must come after KeyMenu exists, because it adds the notes to that menu's items.
    SynthResModuleCreate();
}

namespace {
const wchar_t* const Notes[12] = {L"C", L"C#", L"D", L"D#", L"E", L"F", L"F#", L"G", L"G#", L"A", L"A#", L"B"};
} // namespace

void TSynthResModule::SynthResModuleCreate() {
    // Three octaves, C0 (i = 0) to B2 (i = 35): i % 12 picks the name and i / 12 the octave
    // number.
    for (Int32 i = 0; i < 36; ++i) {
        TMenuItem* item = AddQuickMenuItem(KeyMenu->Items(), -1, String(Notes[i % 12]) + std::to_wstring(i / 12),
                                           TNotifyEvent(this, &TSynthResModule::DefaultNoteMenuClick));
        // Each C starts a new menu column, so an octave fills one column.
        if (i % 12 == 0) item->Break = mbBarBreak;
        // The note's period in hundredths of a millisecond; A0 is 55 Hz here.
        item->Tag = Round(100000 / (440 * std::pow(2.0, (i - 45) / 12.0)));
    }
    SetAnimFrameInterval(16);
}

void TSynthResModule::OSDMenuPopup(TObject*) {
    // Stored even when null, so that a click after a failed lookup does nothing instead of
    // reaching the editor of an earlier popup.
    CurrentEditor = EditorOfPopup(OSDMenu);
    TSynthEditorForm* e = CurrentEditor;
    if (!e || !e->Plug()) return;
    VisibleMenu->SetChecked(e->VisibleBox->Down());
    MiniViewMenu->SetChecked(e->MiniViewBox->Down());
    BackgroundMenu->SetChecked(e->EnableBackgroundBox->Down());
    VisAutoMenu->SetChecked(e->Plug()->FAutoView);
    // The Tags differ, so at most one view is checked, and none when the parameter lies outside 0
    // to 3.
    for (TMenuItem* m : ViewMenus) m->SetChecked(m->Tag == e->Plug()->FParams[1]);
}

// Tints the menu window with the editor's first colour target. It relies on OSDMenuPopup having
// set CurrentEditor for this popup.
void TSynthResModule::OSDMenuOpenWindow(TObject*, TObject* Window) {
    auto* w = dynamic_cast<TQuickPopupMenuWindow*>(Window);
    if (!w || !CurrentEditor) return;
    const TPixel bg = CurrentEditor->ColorTargets()[0].Color;
    // TColor keeps red in the low byte, the pixel keeps blue there: 0xFF8000 becomes 0x0080FF.
    const Cardinal c = SwapRedBlue(bg);
    if (TQuickMenuProp* look = w->Look())
        look->SetColorsFromBase(TColor(ColorMixHLS(0xC0C0C0, c, 1.0f)), TColor(ColorMixHLS(0xB0B0B0, c, 1.0f)));
}

// Inverts the state of the editor's button, not the item's check mark, so the button stays the one
// source that OSDMenuPopup reads.
void TSynthResModule::VisibleMenuClick(TObject*) {
    if (CurrentEditor) CurrentEditor->VisibleBox->SetDownAndClick(!CurrentEditor->VisibleBox->Down(), true);
}

void TSynthResModule::MiniViewMenuClick(TObject*) {
    if (CurrentEditor) CurrentEditor->MiniViewBox->SetDownAndClick(!CurrentEditor->MiniViewBox->Down(), true);
}

void TSynthResModule::BackgroundMenuClick(TObject*) {
    if (CurrentEditor)
        CurrentEditor->EnableBackgroundBox->SetDownAndClick(!CurrentEditor->EnableBackgroundBox->Down(), true);
}

void TSynthResModule::VisAutoMenuClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    // The item is AutoCheck, so its mark has already flipped when this handler runs and can be
    // copied as the new state.
    if (item && CurrentEditor && CurrentEditor->Plug()) CurrentEditor->Plug()->FAutoView = item->Checked();
}

void TSynthResModule::VisModeOscMenuClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item && CurrentEditor && CurrentEditor->Plug()) CurrentEditor->Plug()->SetViewMode(Int32(item->Tag));
}

void TSynthResModule::ViewSettingsMenuClick(TObject*) {
    if (CurrentEditor && CurrentEditor->Plug()) {
        TTestPlug* p = CurrentEditor->Plug();
        p->FHost->Dispatch(p->FHostTag, 53, 0, 1);
    }
}

void TSynthResModule::WheelMenuPopup(TObject*) {
    TComponent* c = WheelMenu->PopupComponent();
    TSynthEditorForm* e = EditorOfPopup(WheelMenu);
    if (!c || !e || !e->Plug()) return;
    // The Tag of the control that opened the menu says which parameter the added items are for;
    // EditEventsMenuClick reads the same Tag again.
    WheelMenu->Items()->Tag = c->Tag;
    e->Plug()->AddParamMenuItems(WheelMenu->Items(), Int32(c->Tag), 2,
                                 TNotifyEvent(this, &TSynthResModule::EditEventsMenuClick));
}

void TSynthResModule::EditEventsMenuClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    TComponent* c = WheelMenu->PopupComponent();
    TSynthEditorForm* e = EditorOfPopup(WheelMenu);
    if (!item || !c || !e || !e->Plug()) return;
    TTestPlug* p = e->Plug();
    p->FHost->Dispatch(p->FHostTag, 0, Int32(c->Tag), TPlugValue(item->Tag));
}

void TSynthResModule::ResetMenuClick(TObject*) {
    // The cast also gives null without a popup component, so Reset then does nothing.
    if (auto* s = dynamic_cast<TCustomSelector*>(WheelMenu->PopupComponent())) s->ResetToDefault();
}

void TSynthResModule::KeyMenuPopup(TObject*) { CurrentEditor = EditorOfPopup(KeyMenu); }

void TSynthResModule::DefaultNoteMenuClick(TObject* Sender) {
    auto* item = dynamic_cast<TMenuItem*>(Sender);
    if (item && CurrentEditor) CurrentEditor->BlockLWheel->SetValueEx(Int32(item->Tag), true);
}

// Color is written only when the user accepts. A missing library or entry point, a cancel and a
// dialog error all give False and leave it unchanged.
bool TSynthResModule::ExecuteColorDialog(TColor& Color) {
    if (!ChooseColorProc) {
        // The handle is kept even if the entry point isn't found, so a retry doesn't load the
        // library twice and one FreeLibrary balances it.
        if (!ComDlg) ComDlg = LoadLibraryW(L"comdlg32.dll");
        if (ComDlg) ChooseColorProc = reinterpret_cast<TChooseColor>(reinterpret_cast<void*>(GetProcAddress(ComDlg, "ChooseColorW")));
        if (!ChooseColorProc) return false;
    }
    // The dialog requires room for 16 custom colours. The array is local, so colours the user
    // defines are forgotten on return.
    COLORREF custom[16] = {};
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = GetActiveWindow();
    // COLORREF and TColor both hold red in the low byte, so only the top byte is masked off.
    // CC_RGBINIT makes the dialog start from this value.
    cc.rgbResult = COLORREF(Color) & 0xFFFFFF;
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN | CC_SOLIDCOLOR;
    if (!ChooseColorProc(&cc)) return false;
    Color = TColor(cc.rgbResult & 0xFFFFFF);
    return true;
}

void FreeSynthResModule() {
    // The module goes first, then the library; with all pointers back at null, a later dialog call
    // would load the library afresh.
    FreeAndNil(SynthResModule);
    CurrentEditor = nullptr;
    ChooseColorProc = nullptr;
    if (ComDlg) FreeLibrary(ComDlg);
    ComDlg = nullptr;
}
