/*
 * Wraps Windows calls for messages, folders, the cursor, timers, the taskbar, fonts and controls,
 * and holds the process-wide state some of them need. The init routine binds optional system
 * entries and fixes the number format that the float formatter relies on. The timer and taskbar
 * setters remember what they changed, and the done routine uses that to undo it before it releases
 * the shell library. Shell functions are reached through one lazily loaded module handle.
 */
#include "QuickSysUtils.h"

#include <shlobj.h>
#include <shellapi.h>
#include <mmsystem.h>

#include <cmath>
#include <cstdio>

#include "Forms.h"
#include "HNLibrary.h"
#include "VistaUtil.h"

String UIFontFile = L"arial";
// The period last requested, before any clamping; -1 means none.
Int32 TimerPeriod = -1;
// The taskbar state to restore; 2147483647 means that nothing is saved.
Int32 TaskbarState = 2147483647;
TPoint MenuMouseDownPoint{2147483647, 2147483647};
TUpdateLayeredWindowProc UpdateLayeredWindowProc = nullptr;
TGlobalMemoryStatusExProc GlobalMemoryStatusExProc = nullptr;

Int32 ShowMessageBox(const String& Text, Int32 Flags) {
    String caption = Text, message = Text;
    // Only the first bar splits: "Error|Disk|full" has the caption "Error" and the message
    // "Disk|full".
    const std::size_t bar = Text.find(L'|');
    if (bar != String::npos) {
        caption = Text.substr(0, bar);
        message = Text.substr(bar + 1);
    }
    if (!Application) return 0;
    return Application->MessageBox(message, caption, Flags);
}

void DebugMessage(const String& Text, bool Show) {
    if (Show && Application) Application->MessageBox(Text, L"Debug", MB_ICONINFORMATION);
}

bool FileExistsNoErrorBox(const String& FileName) {
    if (FileName.empty()) return false;
    // The error mode belongs to the whole process, so the previous one is put back right after the
    // query.
    const UINT old = SetErrorMode(SEM_FAILCRITICALERRORS);
    const DWORD attr = GetFileAttributesW(FileName.c_str());
    SetErrorMode(old);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

String GetTempDir() {
    wchar_t buf[261];
    const DWORD n = GetTempPathW(261, buf);
    // A result of 261 or more is the size that would have been needed, and the buffer then holds
    // no usable path.
    if (n == 0 || n >= 261) return L"c:\\Temp\\";
    return String(buf, n);
}

namespace {
// The shell is bound on first use, so that loading the library does not
// load it (other units look at whether the host has it loaded).
HMODULE ShellModule = nullptr;
} // namespace

void* ShellProc(const char* Name) {
    // The handle is kept for later calls; a failed load is tried again next time.
    if (!ShellModule) ShellModule = LoadLibraryW(L"shell32.dll");
    return ShellModule ? reinterpret_cast<void*>(GetProcAddress(ShellModule, Name)) : nullptr;
}

String GetSpecialFolder(int CSIDL) {
    wchar_t buf[MAX_PATH] = {};
    auto getFolder = ShellEntry<decltype(&::SHGetFolderPathW)>("SHGetFolderPathW");
    if (!getFolder || getFolder(nullptr, CSIDL, nullptr, 0, buf) != S_OK) return GetTempDir();
    String s = buf;
    AddTrailingBackslash(s);
    return s;
}

bool IsKeyDown(int VirtualKey) { return (GetKeyState(VirtualKey) & 0x8000) != 0; }

void RemovePendingMessages(UINT First, UINT Last, HWND Wnd) {
    // PeekMessageW can return WM_QUIT whatever range is asked for. Dropping it would keep the
    // message loop from ending.
    MSG m;
    if (PeekMessageW(&m, Wnd, First, Last, PM_REMOVE) && m.message == WM_QUIT)
        PostQuitMessage(static_cast<int>(m.wParam));
}

void RemovePendingMouseMoves(HWND Wnd) { RemovePendingMessages(WM_MOUSEMOVE, WM_MOUSEMOVE, Wnd); }

// Dispatches at most N paint messages and stops early when none is waiting; input stays queued.
void PumpPaintMessages(Int32 N) {
    MSG m;
    for (Int32 i = 0; i < N; ++i) {
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT)) break;
        DispatchMessageW(&m);
    }
}

void NudgeCursor() {
    POINT p;
    // The physical pair is used only when both entries exist, so that a position read in one
    // coordinate system is not written back in another.
    if (VistaUtil::GetPhysicalCursorPos && VistaUtil::SetPhysicalCursorPos) {
        if (VistaUtil::GetPhysicalCursorPos(&p)) VistaUtil::SetPhysicalCursorPos(p.x, p.y);
    } else if (GetCursorPos(&p)) {
        SetCursorPos(p.x, p.y);
    }
}

void SetMenuMouseDownPoint(Int32 X, Int32 Y) { MenuMouseDownPoint = TPoint{X, Y}; }

bool GetMinimizeAnimation() {
    ANIMATIONINFO ai{};
    ai.cbSize = sizeof ai;
    // A failed query reads the same as animation switched off.
    if (!SystemParametersInfoW(SPI_GETANIMATION, sizeof ai, &ai, 0)) return false;
    return ai.iMinAnimate != 0;
}

void SetMinimizeAnimation(bool On) {
    ANIMATIONINFO ai{};
    ai.cbSize = sizeof ai;
    ai.iMinAnimate = On ? 1 : 0;
    // The last argument 0 keeps the change out of the user profile and sends no broadcast.
    SystemParametersInfoW(SPI_SETANIMATION, sizeof ai, &ai, 0);
}

namespace {
Int32 BegunPeriod = -1; // the period actually begun, after the device limits
}

void SetTimerResolution(Int32 Period) {
    if (Period == TimerPeriod) return;
    // timeEndPeriod must get the same value that timeBeginPeriod got, hence BegunPeriod beside
    // TimerPeriod. With a device minimum of 1, a request for 0 begins 1 and later ends 1, while
    // TimerPeriod stays 0 so that a repeated request returns at once.
    if (BegunPeriod >= 0) timeEndPeriod(static_cast<UINT>(BegunPeriod));
    BegunPeriod = -1;
    TimerPeriod = Period;
    if (Period >= 0) {
        TIMECAPS tc{};
        if (timeGetDevCaps(&tc, sizeof tc) == TIMERR_NOERROR) {
            if (static_cast<UINT>(Period) < tc.wPeriodMin) Period = static_cast<Int32>(tc.wPeriodMin);
            if (static_cast<UINT>(Period) > tc.wPeriodMax) Period = static_cast<Int32>(tc.wPeriodMax);
        }
        if (timeBeginPeriod(static_cast<UINT>(Period)) == TIMERR_NOERROR) BegunPeriod = Period;
    }
}

void SetTaskbarHidden(Int32 Restore) {
    HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray) return;
    auto SHAppBarMessage = ShellEntry<decltype(&::SHAppBarMessage)>("SHAppBarMessage");
    if (!SHAppBarMessage) return;
    APPBARDATA abd{};
    abd.cbSize = sizeof abd;
    abd.hWnd = tray;
    if (Restore < 0) Restore = 1;
    // Any value but 0 restores, and does nothing when no state is saved.
    if (Restore) {
        if (TaskbarState == 2147483647) return;
        abd.lParam = TaskbarState;
        SHAppBarMessage(ABM_SETSTATE, &abd);
        TaskbarState = 2147483647;
        return;
    }
    const UINT_PTR state = SHAppBarMessage(ABM_GETSTATE, &abd);
    // Only the first call saves, so repeated toggling still restores the state from before it.
    if (TaskbarState == 2147483647) TaskbarState = static_cast<Int32>(state);
    // Bit 0 is auto-hide and bit 1 always-on-top: a state of 2 becomes 1, and 3 becomes 0.
    abd.lParam = static_cast<LPARAM>(state ^ 3);
    SHAppBarMessage(ABM_SETSTATE, &abd);
}

// Returns Font itself when it cannot be read, otherwise a new handle, or nil if creation fails.
// The old font is not deleted, so the caller ends up with two handles to look after.
HFONT SetFontQualityAndScale(HFONT Font, Byte Quality, Single Factor) {
    LOGFONTW lf{};
    if (!Font || GetObjectW(Font, sizeof lf, &lf) != sizeof lf) return Font;
    lf.lfQuality = Quality;
    // The height is often negative, hence the absolute value: -16 with Factor 0.5 gives a width of
    // 8. A Factor of 0 or less leaves the width alone.
    if (Factor > 0) lf.lfWidth = Round(std::fabs(double(lf.lfHeight) * Factor));
    return CreateFontIndirectW(&lf);
}

void SetFontQualityAndScale(TFont* Font, Byte Quality, Single Factor) {
    if (!Font) return;
    HFONT old = Font->Handle();
    HFONT made = SetFontQualityAndScale(old, Quality, Factor);
    if (made && made != old) Font->SetHandle(made);
}

// ---------------------------------------------------------------------------
void DisableRedraw(TWinControl* Control) {
    if (Control && Control->Visible() && Control->HandleAllocated())
        SendMessageW(Control->Handle(), WM_SETREDRAW, FALSE, 0);
}

void EnableRedraw(TWinControl* Control, UINT Flags) {
    if (!Control || !Control->Visible() || !Control->HandleAllocated()) return;
    SendMessageW(Control->Handle(), WM_SETREDRAW, TRUE, 0);
    // Switching redraw on does not repaint what changed meanwhile, so the window is redrawn
    // explicitly.
    RedrawWindow(Control->Handle(), nullptr, nullptr, Flags);
}

TCustomForm* FindParentForm(TControl* Control) {
    for (; Control; Control = Control->Parent())
        if (auto* f = dynamic_cast<TCustomForm*>(Control)) return f;
    return nullptr;
}

void HandOverMouseButton(TControl* FromControl, TControl* ToControl, Int32 Button, Cardinal Shift, Int32 X,
                         Int32 Y) {
    if (!FromControl) return;
    UINT up, down;
    WPARAM keys;
    switch (Button) {
    case 0: up = WM_LBUTTONUP, down = WM_LBUTTONDOWN, keys = MK_LBUTTON; break;
    case 1: up = WM_RBUTTONUP, down = WM_RBUTTONDOWN, keys = MK_RBUTTON; break;
    case 2: up = WM_MBUTTONUP, down = WM_MBUTTONDOWN, keys = MK_MBUTTON; break;
    // For the extra buttons the high word of the parameter tells which one it is, 1 or 2.
    case 3: up = WM_XBUTTONUP, down = WM_XBUTTONDOWN, keys = 0x10000; break;
    case 4: up = WM_XBUTTONUP, down = WM_XBUTTONDOWN, keys = 0x20000; break;
    default: return;
    }
    if (Shift & ssCtrl) keys |= MK_CONTROL;
    if (Shift & ssShift) keys |= MK_SHIFT;
    FromControl->Perform(up, keys, PointToLParam(TPoint{X, Y}));
    if (!ToControl) return;
    // The point goes through screen coordinates: (10, 5) in a control at (100, 50) is (110, 55) on
    // screen and (20, 15) in a control at (90, 40). It is worked out after the release, so a move
    // made by that handler is taken into account.
    const TPoint p = ToControl->ScreenToClient(FromControl->ClientToScreen(TPoint{X, Y}));
    ToControl->Perform(down, keys, PointToLParam(p));
}

void SendMouseMoveAtCursor(TControl* Control) {
    if (!Control) return;
    POINT c;
    if (!GetCursorPos(&c)) return;
    Control->Perform(WM_MOUSEMOVE, 0, PointToLParam(Control->ScreenToClient(TPoint{c.x, c.y})));
}

void InitSystemFontNames() {
    UIFontFile = L"arial";
    if (Screen && Screen->Fonts()->IndexOf(L"Segoe UI") >= 0) UIFontFile = L"segoeui";
}

String FloatToStrDot(Double Value) {
    // Plain snprintf follows the C locale, which the library never changes;
    // the decimal point is put in explicitly all the same.
    char buf[64];
    // Fifteen significant digits hide binary rounding, so 0.1 + 0.2 gives "0.3"; large values turn
    // to exponent form, such as "1e+20".
    std::snprintf(buf, sizeof buf, "%.15g", Value);
    String s;
    for (const char* p = buf; *p; ++p) s.push_back(*p == ',' ? FormatSettings.DecimalSeparator : wchar_t(*p));
    return s;
}

void QuickSysUtilsInit() {
    // GetModuleHandleW takes no reference, so nothing has to be freed for these two entries. A
    // missing entry leaves its pointer nil.
    if (HMODULE user = GetModuleHandleW(L"User32.dll"))
        UpdateLayeredWindowProc =
            reinterpret_cast<TUpdateLayeredWindowProc>(reinterpret_cast<void*>(GetProcAddress(user, "UpdateLayeredWindow")));
    if (HMODULE kernel = GetModuleHandleW(L"Kernel32.dll"))
        GlobalMemoryStatusExProc = reinterpret_cast<TGlobalMemoryStatusExProc>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GlobalMemoryStatusEx")));
    InitSystemFontNames();
    FormatSettings.ThousandSeparator = 0;
    FormatSettings.DecimalSeparator = L'.';
    // Keeps the application from replacing the separators just set when the user's regional
    // settings change.
    if (Application) Application->UpdateFormatSettings = false;
}

void QuickSysUtilsDone() {
    SetTimerResolution(-1);
    // Restoring the taskbar needs a shell entry, so it has to come before the shell library is
    // released.
    SetTaskbarHidden(-1);
    UpdateLayeredWindowProc = nullptr;
    GlobalMemoryStatusExProc = nullptr;
    if (ShellModule) FreeLibrary(ShellModule);
    ShellModule = nullptr;
}
