#include "UnitList.h"

#include "AllTools.h"
#include "BmpLists.h"
#include "CommonQuickControls.h"
#include "DIB.h"
#include "QuickDispMetrics.h"
#include "DSP_IPP.h"
#include "DSP_Smoothing.h"
#include "GUISettings.h"
#include "GenericAnim.h"
#include "HNLibrary.h"
#include "NameEditForm.h"
#include "NativeVantorPlug.h"
#include "QuickAnimTimer.h"
#include "QuickBusyCursor.h"
#include "QuickControlHooks.h"
#include "QuickCursors.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "QuickMemo.h"
#include "QuickPopup.h"
#include "QuickSysUtils.h"
#include "QuickTimers.h"
#include "ShellUtil.h"
#include "SoundProcs.h"
#include "SynthEditorForm.h"
#include "SysTools.h"
#include "ThreadedLayeredControl.h"
#include "TouchTools.h"
#include "VistaUtil.h"
#include "WAV.h"
#include "WAVClipboard.h"
#include "WPControl.h"
#include "WPControl_ModalHook.h"
#include "x32x64.h"

namespace {
struct TUnit {
    const char* Name;
    void (*Init)();
    void (*Fini)();
};

void ShellUtilFini() { ShellUtilDone(); }

// Link order: each unit's initialisation may rely on every unit above it;
// the finalisations run from the bottom up. A unit that has no start-up of
// its own is not listed. Slots marked "--" are filled by the units named.
const TUnit Units[] = {
    // Processor identification, floating-point presets, counter frequency.
    {"SysTools", SysToolsInit, SysToolsDone},
    {"ShellUtil", ShellUtilInit, ShellUtilFini},
    {"x32x64", x32x64Init, x32x64Done},
    // Shared folders.
    {"HNLibrary", HNLibraryInit, HNLibraryDone},
    // The primitive library, loaded and bound.
    {"DSP_IPP", InitDSP_IPP, DoneDSP_IPP},
    // Late-bound system functions.
    {"VistaUtil", VistaUtilInit, VistaUtilDone},
    // Helpers' constants and clip table are static; unload clears the progress record.
    {"AllTools", nullptr, DoneAllTools},
    // Renderer factory look-up.
    {"AggRenderer", LookUpRendererFactory, nullptr},
    // Installed-font table.
    {"QuickFont_Util", QuickFontUtilInit, QuickFontUtilDone},
    // Font-cache library, font folders and presets.
    {"QuickFont", InitQuickFont, DoneQuickFont},
    {"DSP_Smoothing", InitDSPSmoothing, nullptr},
    // Audio clipboard format and default compressed-format record.
    {"WAVFile", WAVClipboardInit, WAVClipboardDone},
    // -- resampler's procedure variables
    {"WAV", InitWAVMapping, nullptr},
    {"SoundProcs", InitSoundProcs, nullptr},
    // Fill routine chosen by processor feature.
    {"PixelRows", InitFillRoutines, nullptr},
    // Bitmap unit: scratch pool, factory look-up again, the image strip
    // registered with the picture class (gamma tables are static)
    {"DIBmp", InitDIBmp, DoneDIBmp},
    // A change of the GUI scaling empties the scratch-bitmap pool.
    {"ScratchPoolHook", [] { FreeScratchPoolHook = &FreeScratchPool; }, [] { FreeScratchPoolHook = nullptr; }},
    // Registered host window messages; the timers' window goes at unload.
    {"GenericTransport", GenericTransportInit, nullptr},
    {"QuickTimers", QuickTimersInit, QuickTimersDone},
    // Animation-timer client's frame interval.
    {"QuickAnimTimer", QuickAnimTimerInit, QuickAnimTimerDone},
    // Work-area union of the forms, modal popup mode.
    {"WPControl", WPControlInit, nullptr},
    // A modal mouse hook left by a dialog goes at unload.
    {"WPForms", nullptr, RemoveModalMouseHook},
    // Touch input.
    {"TouchTools", InitTouch, DoneTouch},
    {"QuickDispMetrics", InitQuickDispMetrics, DoneQuickDispMetrics},
    // GUI settings; -- cursor set
    {"GUISettings", InitGUISettings, nullptr},
    // Cursor set once more; its close gives the system cursors back.
    {"QuickCursors", QuickCursorsInit, QuickCursorsDone},
    // Value controls: "High Visibility"; unload ends a drag still running.
    {"CommonQuickControls", InitCommonQuickControls, FinalizeCommonQuickControls},
    // Popup menus: the default look, the alpha mode and the menu hooks of
    // the foundation.
    {"QuickPopup", InitQuickPopup, DoneQuickPopup},
    // System helpers with the number format.
    {"QuickSysUtils", QuickSysUtilsInit, QuickSysUtilsDone},
    // A summary build of a file-mapped sample shows the busy cursor.
    {"WAVBusyCursor", InstallWAVBusyCursor, RemoveWAVBusyCursor},
    // Layered popups; their window class goes at unload.
    {"ThreadedLayeredControl", nullptr, ThreadedLayeredControlDone},
    // The busy spinner behind the busy cursor; at unload it is ended before
    // the application that owns it is freed.
    {"GenericAnim", GenericAnimInit, GenericAnimDone},
    // Text editors: the password character by the installed fonts, and the
    // bitmap of the invisible system caret.
    {"QuickMemo", QuickMemoInit, QuickMemoDone},
    // The name dialog, which the controls that rename entries open.
    {"NameEditForm", NameEditFormInit, NameEditFormDone},
    // The plug-in helper of the process.
    {"NativeVantorPlug", NativeVantorPlugInit, NativeVantorPlugDone},
    // The settings editor each instance makes.
    {"SynthEditor", SynthEditorInit, SynthEditorDone},
};
constexpr int UnitCount = sizeof(Units) / sizeof(Units[0]);
int Initialised = 0;
} // namespace

void RunUnitInitialisations() {
    for (; Initialised < UnitCount; ++Initialised)
        if (Units[Initialised].Init) Units[Initialised].Init();
}

void RunUnitFinalisations() {
    while (Initialised > 0) {
        --Initialised;
        if (Units[Initialised].Fini) Units[Initialised].Fini();
    }
}

int InitialisedUnitCount() { return Initialised; }
