// The shared GUI settings from the registry and the start-up scaling.
#include <gtest/gtest.h>
#include <windows.h>

#include "GUISettings.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "TouchTools.h"

namespace {
// Gives the test its own settings key and puts back what was there.
class SettingsKey : public testing::Test {
protected:
    // The values are copied to FSaved before the key is deleted, so each test starts from an empty
    // key and TearDown can write the user's values back.
    void SetUp() override {
        InitQuickDispMetrics();
        HKEY k;
        FExisted = RegOpenKeyExW(HKEY_CURRENT_USER, GUISettingsKey, 0, KEY_READ, &k) == ERROR_SUCCESS;
        if (FExisted) {
            wchar_t name[256];
            BYTE data[1024];
            for (DWORD i = 0;; ++i) {
                // RegEnumValueW overwrites both sizes with what it stored, so they are set to the
                // buffer sizes again for each value; nl counts characters, dl bytes.
                DWORD nl = 256, dl = sizeof data, type = 0;
                if (RegEnumValueW(k, i, name, &nl, nullptr, &type, data, &dl) != ERROR_SUCCESS) break;
                FSaved.push_back({name, type, std::vector<BYTE>(data, data + dl)});
            }
            RegCloseKey(k);
        }
        RegDeleteTreeW(HKEY_CURRENT_USER, GUISettingsKey);
        RegCreateKeyExW(HKEY_CURRENT_USER, GUISettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &FKey, nullptr);
    }
    void TearDown() override {
        RegCloseKey(FKey);
        RegDeleteTreeW(HKEY_CURRENT_USER, GUISettingsKey);
        if (FExisted) {
            HKEY k;
            RegCreateKeyExW(HKEY_CURRENT_USER, GUISettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr);
            for (const TValue& v : FSaved)
                RegSetValueExW(k, v.Name.c_str(), 0, v.Type, v.Data.data(), static_cast<DWORD>(v.Data.size()));
            RegCloseKey(k);
        }
        // These settings are globals, so deleting the key does not undo them; each is set back by
        // hand for the next test.
        SetFancyAnimations(2);
        SetSmoothingFactor(128);
        SetMenuTransparency(true);
        InputDeviceType = 0;
        CursorsPPI = 0;
        PPIFlags = 1;
        DoneQuickDispMetrics();
    }
    // REG_SZ data is counted in bytes with its terminating null: "144" is 4 characters, so 8
    // bytes.
    void Text(const wchar_t* name, const wchar_t* value) {
        RegSetValueExW(FKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    }
    void Dword(const wchar_t* name, DWORD value) {
        RegSetValueExW(FKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    // One value as it was read, type and raw bytes, so that it can be written back unchanged
    // whatever its type.
    struct TValue {
        std::wstring Name;
        DWORD Type;
        std::vector<BYTE> Data;
    };
    HKEY FKey = nullptr;
    bool FExisted = false;
    std::vector<TValue> FSaved;
};
} // namespace

TEST_F(SettingsKey, ScalingIsCutByTheDesktopAndRoundedToWholeSteps) {
    MonitorPPI = 0;
    // 1080 * 96 / 512 is 202.5, cut to 202. The nearest step to 202 / 96 is 2, so the PPI is 192,
    // while TruePPI keeps the 202.
    SetGUIScalingFor(96, 1080, 240, 0, 0, 0, 0); // limit 202
    EXPECT_EQ(MainDispMetrics->PPI, 192);
    EXPECT_EQ(PopupDispMetrics->PPI, 192);
    EXPECT_EQ(RoundedDispMetrics->PPI, 192);
    EXPECT_EQ(MainDispMetrics->TruePPI, 202); // not set: Main after the cut
    // 150 / 96 is about 1.56: Rounded takes the whole step 2, Main the quarter step 1.5. Below,
    // 140 / 96 is about 1.46 and Rounded drops to 1.
    SetGUIScalingFor(96, 2160, 150, 0, 0, 0, 0);
    EXPECT_EQ(RoundedDispMetrics->PPI, 192);
    EXPECT_EQ(MainDispMetrics->PPI, 144);
    SetGUIScalingFor(96, 2160, 140, 0, 0, 0, 0);
    EXPECT_EQ(RoundedDispMetrics->PPI, 96);
    MonitorPPI = 110;
    SetGUIScalingFor(120, 2160, 0, 0, 0, 0, 0); // Main from the screen, True from the monitor
    EXPECT_EQ(MainDispMetrics->PPI, 120);
    EXPECT_EQ(MainDispMetrics->TruePPI, 110);
    EXPECT_EQ(ToolbarDispMetrics->PPI, 120);
    MonitorPPI = 0;
    // The default look of the menus is applied each time.
    static int looks = 0;
    // A static is initialised once per process, so it is reset here for a repeated run; being
    // static, it can be used by the captureless lambda.
    looks = 0;
    DefaultMenuPropSetDefaultsHook = [] { ++looks; };
    SetGUIScalingFor(96, 1080, 0, 0, 0, 0, 0);
    EXPECT_EQ(looks, 1);
    DefaultMenuPropSetDefaultsHook = nullptr;
}

TEST_F(SettingsKey, MissingMalformedAndForeignValuesGiveTheDefaults) {
    ReadGUISettings(); // an empty key
    EXPECT_EQ(FancyAnimations, 2);
    EXPECT_EQ(SmoothingFactor, 128);
    EXPECT_TRUE(MenuTransparency);
    EXPECT_EQ(PPIFlags, 1);
    EXPECT_EQ(ReadGUISetting(L"Nothing", 77), 77);

    Text(L"Fancy animations", L"3");
    Text(L"Smoothing factor", L"12abc");
    Text(L"Menu transparency", L" 0 ");
    Dword(L"Input device type", 1); // not text
    Text(L"Main PPI", L"144");
    Text(L"Popups PPI", L"99999999999999999999");
    Text(L"Cursors PPI", L"192");
    Text(L"PPI flags", L"0");
    ReadGUISettings();
    EXPECT_EQ(FancyAnimations, 3);
    EXPECT_EQ(SmoothingFactor, 128);
    EXPECT_FALSE(MenuTransparency);
    EXPECT_EQ(InputDeviceType, 0);
    // A desktop of 768 rows or more has a limit of at least 144, which leaves this value uncut.
    EXPECT_EQ(MainDispMetrics->PPI, 144);
    // Huge: cut to the desktop's limit, then quantised (at most a half step up).
    const Int32 limit = GetSystemMetrics(SM_CYVIRTUALSCREEN) * 96 / 512;
    // The limit is that of the running machine: 1080 rows give 202 and so a range of 96 to 226. A
    // low desktop can bring it under 96, hence the min and max.
    EXPECT_GE(PopupDispMetrics->PPI, std::min(96, limit));
    EXPECT_LE(PopupDispMetrics->PPI, std::max(96, limit + 24));
    EXPECT_EQ(CursorsPPI, 192);
    EXPECT_EQ(PPIFlags, 0);
    // The text is still 12abc, so the caller's own default comes back; a well-formed negative
    // number is returned as it is.
    EXPECT_EQ(ReadGUISetting(L"Smoothing factor", -3), -3);
    Text(L"Smoothing factor", L"-40");
    EXPECT_EQ(ReadGUISetting(L"Smoothing factor", 0), -40);
}

TEST_F(SettingsKey, InputDeviceTypeFromTheSettingsKeepsTheCursors) {
    static int builds = 0, looks = 0;
    builds = looks = 0;
    BuildCursorSetHook = [] { ++builds; };
    DefaultMenuPropSetDefaultsHook = [] { ++looks; };
    Text(L"Input device type", L"1");
    ReadGUISettings();
    EXPECT_EQ(InputDeviceType, 1);
    EXPECT_EQ(builds, 0); // read with KeepCursors
    EXPECT_EQ(looks, 2); // once by the type, once by the scaling
    // A real change with KeepCursors false builds the cursors once. looks goes from 2 to 3 here
    // and to 4 on the next call.
    SetInputDeviceType(0, false);
    EXPECT_EQ(builds, 1);
    SetInputDeviceType(0, false); // unchanged: the look only
    EXPECT_EQ(builds, 1);
    EXPECT_EQ(looks, 4);
    BuildCursorSetHook = nullptr;
    DefaultMenuPropSetDefaultsHook = nullptr;
}
