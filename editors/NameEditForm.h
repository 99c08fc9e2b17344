// The small modal dialog in which the user types a name and may pick one or
// two colours (a palette menu with the recently used colours and the
// platform's colour dialog) and an icon. The recent colours and names live
// in memory for the process. GUI thread only.
#pragma once

#include "CVBaseVectorForm.h"
#include "NameEditData.h"

class TQuickCustomMemo;
class TQuickEdit;
class TQuickLabel;
class TQuickPopupMenu;
class TMenuItem;
class TCanvas;
class TQuickFont;
class TQuickMenuProp;

class TNameEditForm : public TCVBaseVectorForm {
  public:
    explicit TNameEditForm(TComponent* AOwner);
    void BeforeDestruction() override;
    void Dispatch(TMessage& Message) override;

    TQuickEdit* NameEdit = nullptr;
    TQuickBtn* Color1Btn = nullptr;
    TQuickBtn* Color2Btn = nullptr;
    TQuickPopupMenu* ColMenu = nullptr;
    TQuickPopupMenu* IconMenu = nullptr;
    TQuickPopupMenu* PresetsMenu = nullptr;
    TSysBtn* OkBtn = nullptr;
    TQuickLabel* SearchLabel = nullptr;
    TSysBtn* IconBtn = nullptr;

    void SetColor(Cardinal Color, Int32 Which);
    void SetIcon(Int32 Code);
    void BuildColorMenu();
    void BuildIconMenu();
    // Opens the colour menu of button Which (1 or 2) under it; returns when
    // the menu closed.
    void PopupColorMenu(Int32 Which);
    bool Chosen() const { return FChosen; }
    void PickColorDialog(Int32 Which);

    // ---- handlers
    void FormCreate();
    void FormActivate(TObject* Sender);
    void NameEditKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
    void ColMenuPopup(TObject* Sender);
    void ColMenuOpenWindow(TObject* Sender, TObject* Window);
    void ColMenuSelectItem(TObject* Sender, TObject* Item);
    void ColorItemClick(TObject* Sender);
    void IconMenuPopup(TObject* Sender);
    void IconMenuOpenWindow(TObject* Sender, TObject* Window);
    void IconMenuSelectItem(TObject* Sender, TObject* Item);
    void IconItemClick(TObject* Sender);
    void PresetsMenuOpenWindow(TObject* Sender, TObject* Window);
    void PresetItemClick(TObject* Sender);
    void ColorBtnBeforePopup(TObject* Sender, TPoint& P);
    void IconBtnBeforePopup(TObject* Sender, TPoint& P);
    void Color1BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y);
    void Color2BtnMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Int32 X, Int32 Y);
    void MeasureColorItem(TObject* Sender, TCanvas* ACanvas, Int32& Width, Int32& Height);
    void DrawColorItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected);
    void MeasureIconItem(TObject* Sender, TCanvas* ACanvas, Int32& Width, Int32& Height);
    void DrawIconItem(TObject* Sender, TCanvas* ACanvas, const TRect& ARect, bool Selected);

    Byte FFlags = 0;

  protected:
    ~TNameEditForm() override = default;
    void CreateControls() override;
    void ColorBtnMouseDown(Int32 Which, TMouseButton Button, TShiftState Shift);
    void StyleLook(TQuickMenuProp* P, Int32 Alpha);
    TQuickBtn* ColorBtn(Int32 Which) const { return Which == 2 ? Color2Btn : Color1Btn; }

    Cardinal FRemembered[2] = {0, 0}; // colours (or the icon in [0]) while a menu is open
    bool FChosen = false;
    TQuickFont* FIconFont = nullptr; // the icon items' glyph font
};

// The three ways to open the dialog; x = -1 places it at the mouse cursor.
// Colour 1 = INT_MAX hides the colour button, icon = INT_MAX the icon
// button; a font height of 0 means 19. Flags: 1 the search glyph, 2 only
// the icon menu, 4 the presets button, 8 only the colour menu, 0x10 the
// second colour, 0x20 no name editor.
bool ShowNameEditDialogEx(Int32 X, Int32 Y, const String& Caption, String& Name, Int32& Color1, Int32& Color2,
                          Int32& Icon, Int32 FontHeight, Int32 Flags);
bool ShowNameColorDialog(Int32 X, Int32 Y, const String& Caption, String& Name, Int32& Color, Int32 FontHeight,
                         Int32 Flags);
bool ShowNameEditDialog(Int32 X, Int32 Y, const String& Caption, String& Name, Int32 FontHeight, Int32 Flags);

// A presets file of lines "name,colour,icon"; empty: none. Nothing in the
// library sets it.
extern String NameEditPresetsFile;

// Installs the dialog for the controls below that rename entries.
void NameEditFormInit();
void NameEditFormDone();
