// Small operating-system helpers shared by the whole library: message
// boxes, folders, message pumping, system settings and the process number
// format.
#pragma once

#include <windows.h>

#include "BaseTypes.h"

class TControl;
class TWinControl;
class TCustomForm;
class TFont;

// "Caption|Message"; without a bar the whole text is both. Returns the
// button pressed.
Int32 ShowMessageBox(const String& Text, Int32 Flags);
void DebugMessage(const String& Text, bool Show);

// FileExists (following links) with the critical-error box suppressed.
bool FileExistsNoErrorBox(const String& FileName);
String GetTempDir();
// The folder with a trailing backslash; the temporary folder on failure.
String GetSpecialFolder(int CSIDL);
// An entry of shell32, loaded on first use (nil when it is missing), so that
// loading the library never loads the shell.
void* ShellProc(const char* Name);
template <class F> F ShellEntry(const char* Name) { return reinterpret_cast<F>(ShellProc(Name)); }

bool IsKeyDown(int VirtualKey);
// Bit 7 of a shift state: the mouse event came from touch input.
inline bool ShiftHasTouch(Cardinal Shift) { return (Shift & 0x80) != 0; }

// Removes the first queued message of the range for the window (0: any
// window of the thread); a removed WM_QUIT is posted again.
void RemovePendingMessages(UINT First, UINT Last, HWND Wnd);
void RemovePendingMouseMoves(HWND Wnd);
void PumpPaintMessages(Int32 N);
void NudgeCursor();

extern TPoint MenuMouseDownPoint;
void SetMenuMouseDownPoint(Int32 X, Int32 Y);

bool GetMinimizeAnimation();
void SetMinimizeAnimation(bool On);
// -1 ends the period begun before.
void SetTimerResolution(Int32 Period);
extern Int32 TimerPeriod;
// A negative Restore restores a saved state; otherwise the state is saved
// and auto-hide and always-on-top are toggled.
void SetTaskbarHidden(Int32 Restore);
extern Int32 TaskbarState;
// Recreates a font handle with the given output quality, and with Factor > 0
// a character width of |height x Factor|.
HFONT SetFontQualityAndScale(HFONT Font, Byte Quality, Single Factor);
// The same on a platform font, which takes the new handle.
void SetFontQualityAndScale(TFont* Font, Byte Quality, Single Factor);

// WM_SETREDRAW off while the control is visible; on again (with a
// RedrawWindow of the whole window with Flags) while it is visible.
void DisableRedraw(TWinControl* Control);
void EnableRedraw(TWinControl* Control, UINT Flags);
// The control itself or its nearest parent that is a form; nil for none.
TCustomForm* FindParentForm(TControl* Control);
// Moves a pressed button (0 left, 1 right, 2 middle, 3 and 4 the extra
// buttons) from one control to another at (X, Y) of FromControl: the
// release goes to FromControl, the press to ToControl when it is given.
void HandOverMouseButton(TControl* FromControl, TControl* ToControl, Int32 Button, Cardinal Shift, Int32 X,
                         Int32 Y);
// WM_MOUSEMOVE at the cursor, in the control's client coordinates.
void SendMouseMoveAtCursor(TControl* Control);

extern String UIFontFile;
using TUpdateLayeredWindowProc = decltype(&::UpdateLayeredWindow);
using TGlobalMemoryStatusExProc = decltype(&::GlobalMemoryStatusEx);
extern TUpdateLayeredWindowProc UpdateLayeredWindowProc;
extern TGlobalMemoryStatusExProc GlobalMemoryStatusExProc;

// Sets UIFontFile by the installed faces of the screen.
void InitSystemFontNames();
// Locale-independent text of a number in the process format: "." and no
// thousands separator.
String FloatToStrDot(Double Value);

void QuickSysUtilsInit();
void QuickSysUtilsDone();
