// Starts and stops the units the fonts rest on, for test programs that draw
// or measure text. Header only: just the programs that include it need the
// foundation layer.
#pragma once

#include <gtest/gtest.h>

#include "Forms.h"
#include "HNLibrary.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "VistaUtil.h"

namespace lctest {
inline void StartFontUnits() {
    HNLibraryInit();
    VistaUtilInit();
    QuickFontUtilInit();
    InitQuickFont();
}

inline void StopFontUnits() {
    DoneQuickFont();
    QuickFontUtilDone();
    VistaUtilDone();
    HNLibraryDone();
}

// A program-wide test environment with the font units started; message boxes
// are answered at once (nothing may wait for a click).
class TFontUnitsEnvironment : public testing::Environment {
public:
    void SetUp() override {
        Application->SetMessageBoxHandler([](const String&, const String&, Int32) { return IDOK; });
        StartFontUnits();
    }
    void TearDown() override {
        StopFontUnits();
        Application->SetMessageBoxHandler(nullptr);
    }
};
} // namespace lctest
