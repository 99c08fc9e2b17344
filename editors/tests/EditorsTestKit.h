// What the editor layer's window tests share: the units the controls, fonts
// and menus rest on, the fixed test font, and a pump for posted messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "FontUnits.h"
#include "PaintRootKit.h"
#include "QuickPopup.h"
#include "WPControl.h"

namespace lctest {

class EditorsEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        Quick.SetUp();
        Fonts.SetUp();
        WPControlInit();
        InitQuickPopup();
    }
    void TearDown() override {
        DoneQuickPopup();
        Fonts.TearDown();
        Quick.TearDown();
    }

  private:
    QuickControlsEnvironment Quick;
    TFontUnitsEnvironment Fonts;
};

inline void UseTestFont(TQuickFont* F, Single Height = 16) {
    F->SetName(L"DejaVuSans");
    F->SetHeight(Height);
}

inline void PumpPosted() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

} // namespace lctest
