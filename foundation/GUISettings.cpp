/*
 * Derives the display scales from the screen, the monitor and the stored settings, and hands them
 * to the display metrics. InitGUISettings measures the monitor first, because the scaling reads
 * MonitorPPI, then applies the system's resolution and lets ReadGUISettings scale again with the
 * registry's values. Every setting passes through ReadGUISetting, which turns missing or malformed
 * text into the caller's default. Metrics objects and hooks that do not exist are skipped.
 */
#include "GUISettings.h"

#include <windows.h>

#include <cwctype>

#include "Forms.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "Registry.h"
#include "TouchTools.h"
#include "VistaUtil.h"

const wchar_t* const GUISettingsKey = L"Software\\Halvenor\\Shared\\General";

namespace {
// Far beyond any real setting, and far from overflowing the arithmetic.
constexpr Int64 SettingLimit = 1000000;
} // namespace

void SetGUIScalingFor(Int32 ScreenPPI, Int32 DesktopHeight, Int32 Main, Int32 Popups, Int32 Toolbars, Int32 Rounded,
                      Int32 True) {
    // Main is settled first because popups, toolbars and, further down, the rounded scale fall
    // back to it.
    if (Main < 96) Main = ScreenPPI < 96 ? 96 : ScreenPPI;
    if (Popups < 96) Popups = Main;
    if (Toolbars < 96) Toolbars = Main;
    // The cap keeps at least 512 units of height at the 96 scale: a desktop 1080 pixels high
    // allows 202.
    const Int32 limit = static_cast<Int32>(static_cast<Int64>(DesktopHeight) * 96 / 512);
    if (Main > limit || Popups > limit || Toolbars > limit) {
        Main = std::min(Main, limit);
        Popups = std::min(Popups, limit);
        Toolbars = std::min(Toolbars, limit);
    }
    if (Rounded < 96) Rounded = Main;
    // Goes to the nearest multiple of 96, with the midpoint going up: 143 gives 96, 144 gives 192.
    Rounded = static_cast<Int32>(((static_cast<Int64>(Rounded) + 48) / 96) * 96);
    if (True < 96) True = MonitorPPI > 0 ? MonitorPPI : Main;
    if (MainDispMetrics) MainDispMetrics->SetPPI(Main, True);
    if (PopupDispMetrics) PopupDispMetrics->SetPPI(Popups, True);
    if (ToolbarDispMetrics) ToolbarDispMetrics->SetPPI(Toolbars, True);
    if (RoundedDispMetrics) RoundedDispMetrics->SetPPI(Rounded, True);
    SetInputDeviceType(InputDeviceType, false); // the same type: the menu look only
    if (FreeScratchPoolHook) FreeScratchPoolHook();
}

void SetGUIScaling(Int32 Main, Int32 Popups, Int32 Toolbars, Int32 Rounded, Int32 True) {
    const Int32 ppi = Screen ? Screen->PixelsPerInch() : 96;
    const Int32 height = Screen ? Screen->DesktopHeight() : GetSystemMetrics(SM_CYVIRTUALSCREEN);
    SetGUIScalingFor(ppi, height, Main, Popups, Toolbars, Rounded, True);
}

namespace {
// Accepts surrounding blanks and one leading sign, so " -12 " gives -12. Text without digits, or
// with another character as in "12px", fails and leaves out unchanged.
bool ParseDecimal(const String& text, Int32& out) {
    std::size_t i = 0, n = text.size();
    while (i < n && text[i] <= L' ') ++i;
    while (n > i && text[n - 1] <= L' ') --n;
    bool negative = false;
    if (i < n && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    if (i >= n) return false;
    Int64 v = 0;
    for (; i < n; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        v = v * 10 + (text[i] - L'0');
        if (v > SettingLimit) v = SettingLimit; // a huge number stays huge, without wrapping
    }
    out = static_cast<Int32>(negative ? -v : v);
    return true;
}
} // namespace

Int32 ReadGUISetting(const wchar_t* Name, Int32 Default) {
    TOwned<TRegistry> reg(New<TRegistry>(KEY_READ));
    reg->SetRootKey(HKEY_CURRENT_USER);
    if (!reg->OpenKeyReadOnly(GUISettingsKey)) return Default;
    try {
        if (!reg->ValueExists(Name)) return Default;
        const TRegDataType t = reg->GetDataType(Name);
        if (t != rdString && t != rdExpandString) return Default; // not text: the default is the safe reading
        Int32 v = 0;
        return ParseDecimal(reg->ReadString(Name), v) ? v : Default;
    } catch (const Exception&) {
        return Default;
    }
}

void ReadGUISettings() {
    SetInputDeviceType(ReadGUISetting(L"Input device type", DefaultInputDeviceType), true);
    // The current value serves as the default here, so a missing or unusable entry leaves the
    // setting as it is.
    SetFancyAnimations(ReadGUISetting(L"Fancy animations", FancyAnimations));
    SetSmoothingFactor(ReadGUISetting(L"Smoothing factor", SmoothingFactor));
    SetMenuTransparency(ReadGUISetting(L"Menu transparency", MenuTransparency ? 1 : 0) != 0);
    // The 0 defaults are below 96, which tells SetGUIScaling to derive that scale itself.
    const Int32 main = ReadGUISetting(L"Main PPI", 0);
    const Int32 popups = ReadGUISetting(L"Popups PPI", 0);
    const Int32 toolbars = ReadGUISetting(L"Toolbars PPI", 0);
    CursorsPPI = ReadGUISetting(L"Cursors PPI", 0);
    const Int32 rounded = ReadGUISetting(L"Rounded PPI", 0);
    const Int32 truePPI = ReadGUISetting(L"True PPI", 0);
    PPIFlags = ReadGUISetting(L"PPI flags", 1);
    SetGUIScaling(main, popups, toolbars, rounded, truePPI);
}

void InitGUISettings() {
    MonitorPPI = 0;
    if (VistaUtil::GetDpiForMonitor && Screen && Screen->MonitorCount() > 0) {
        UINT x = 0, y = 0;
        if (VistaUtil::GetDpiForMonitor(Screen->Monitors(0)->Handle(), MDT_RAW_DPI, &x, &y) == S_OK) {
            // The two axes are averaged and the result is held within 96 to 400. If the query
            // fails, MonitorPPI stays 0 and the true scale falls back to Main.
            Int32 ppi = static_cast<Int32>((x + y) / 2);
            MonitorPPI = ppi < 96 ? 96 : ppi > 400 ? 400 : ppi;
        }
    }
    if (!VistaUtil::IsProcessDPIAware || VistaUtil::IsProcessDPIAware()) {
        const Int32 ppi = Screen ? Screen->PixelsPerInch() : 96;
        SetGUIScaling(ppi, ppi, ppi, ppi, ppi);
    }
    ReadGUISettings();
    InitQuickFont();
    // The cursor set is built last, once the settings are read and the fonts are set up.
    if (BuildCursorSetHook) BuildCursorSetHook();
}
