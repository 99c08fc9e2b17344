// The menus and the colour dialog that every instance's editor and window
// share: one module per process, made by the first editor and freed when
// the library unloads. One set of menus serves all instances, so the
// module keeps the editor whose window menu or note menu popped up last,
// the current editor. GUI thread only.
#pragma once

#include "Classes.h"
#include "QuickPopupMenu.h"

class TMenuItem;
class TSynthEditorForm;

class TSynthResModule : public TComponent {
  public:
    explicit TSynthResModule(TComponent* AOwner);
    void AfterConstruction() override;

    void SynthResModuleCreate();
    void OSDMenuPopup(TObject* Sender);
    void OSDMenuOpenWindow(TObject* Sender, TObject* Window);
    void VisibleMenuClick(TObject* Sender);
    void MiniViewMenuClick(TObject* Sender);
    void BackgroundMenuClick(TObject* Sender);
    void VisAutoMenuClick(TObject* Sender);
    void VisModeOscMenuClick(TObject* Sender);
    void ViewSettingsMenuClick(TObject* Sender);
    void WheelMenuPopup(TObject* Sender);
    void EditEventsMenuClick(TObject* Sender);
    void ResetMenuClick(TObject* Sender);
    void KeyMenuPopup(TObject* Sender);
    void DefaultNoteMenuClick(TObject* Sender);
    // The colour dialog, full open with solid colours only, starting at
    // Color (red in the low byte); True with the picked colour when accepted.
    bool ExecuteColorDialog(TColor& Color);

    TQuickPopupMenu* OSDMenu = nullptr;
    TQuickPopupMenu* WheelMenu = nullptr;
    TQuickPopupMenu* KeyMenu = nullptr;
    // The window menu's items the popup checks.
    TMenuItem *VisibleMenu = nullptr, *MiniViewMenu = nullptr, *BackgroundMenu = nullptr, *VisAutoMenu = nullptr;
    TMenuItem* ViewMenus[4] = {};

  protected:
    ~TSynthResModule() override = default;
};

// The module of the process; nil until the first editor.
extern TSynthResModule* SynthResModule;
// The editor whose menu opened last; cleared when that editor goes away.
extern TSynthEditorForm* CurrentEditor;
void FreeSynthResModule();
