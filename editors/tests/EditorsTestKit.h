// What the editor layer's window tests share: the units the controls, fonts
// and menus rest on, the fixed test font, and a pump for posted messages.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <initializer_list>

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

// Keys the thread's keyboard state shows as held for the life of the
// object, so that synthetic key and mouse messages see the modifiers.
class TKeysHeld {
  public:
    TKeysHeld(std::initializer_list<int> Keys) {
        GetKeyboardState(FSaved);
        BYTE s[256];
        std::memcpy(s, FSaved, sizeof s);
        for (int k : Keys) s[k] = 0x80;
        SetKeyboardState(s);
    }
    ~TKeysHeld() { SetKeyboardState(FSaved); }

  private:
    BYTE FSaved[256];
};

inline void PumpPosted() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

} // namespace lctest
