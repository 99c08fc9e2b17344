// Newer Windows functions bound by name when the library loads, so that it
// also loads on systems that lack them. Every variable is nil when its
// function or library is absent: callers test it first. A test may assign
// a fake function to a variable.
#pragma once

#include <windows.h>

#include <avrt.h>
#include <dwmapi.h>
#include <powrprof.h>
#include <shellscalingapi.h>

// The entries of each system library, in binding order.
#define VISTAUTIL_DWM(X) \
    X(DwmEnableBlurBehindWindow) \
    X(DwmEnableComposition) \
    X(DwmEnableMMCSS) \
    X(DwmExtendFrameIntoClientArea) \
    X(DwmGetColorizationColor) \
    X(DwmGetCompositionTimingInfo) \
    X(DwmGetWindowAttribute) \
    X(DwmIsCompositionEnabled) \
    X(DwmModifyPreviousDxFrameDuration) \
    X(DwmQueryThumbnailSourceSize) \
    X(DwmRegisterThumbnail) \
    X(DwmSetDxFrameDuration) \
    X(DwmSetPresentParameters) \
    X(DwmSetWindowAttribute) \
    X(DwmUnregisterThumbnail) \
    X(DwmUpdateThumbnailProperties) \
    X(DwmSetIconicThumbnail) \
    X(DwmSetIconicLivePreviewBitmap) \
    X(DwmInvalidateIconicBitmaps) \
    X(DwmAttachMilContent) \
    X(DwmDetachMilContent) \
    X(DwmFlush)
#define VISTAUTIL_USER(X) \
    X(SetProcessDPIAware) \
    X(IsProcessDPIAware) \
    X(LogicalToPhysicalPoint) \
    X(PhysicalToLogicalPoint) \
    X(GetPhysicalCursorPos) \
    X(SetPhysicalCursorPos) \
    X(UpdateLayeredWindowIndirect) \
    X(SetThreadDpiAwarenessContext) \
    X(GetThreadDpiAwarenessContext) \
    X(GetWindowDpiAwarenessContext) \
    X(IsValidDpiAwarenessContext) \
    X(EnableNonClientDpiScaling)
#define VISTAUTIL_AVRT(X) \
    X(AvSetMmMaxThreadCharacteristicsW) \
    X(AvSetMmThreadCharacteristicsA) \
    X(AvSetMmThreadPriority) \
    X(AvQuerySystemResponsiveness) \
    X(AvRevertMmThreadCharacteristics) \
    X(AvRtCreateThreadOrderingGroup) \
    X(AvRtCreateThreadOrderingGroupExW) \
    X(AvRtDeleteThreadOrderingGroup) \
    X(AvRtJoinThreadOrderingGroup) \
    X(AvRtLeaveThreadOrderingGroup) \
    X(AvRtWaitOnThreadOrderingGroup)
#define VISTAUTIL_KERNEL(X) \
    X(InitializeSRWLock) \
    X(ReleaseSRWLockExclusive) \
    X(ReleaseSRWLockShared) \
    X(AcquireSRWLockExclusive) \
    X(AcquireSRWLockShared) \
    X(TryAcquireSRWLockExclusive) \
    X(TryAcquireSRWLockShared)
#define VISTAUTIL_ADVAPI(X) \
    X(RegCopyTreeW)
#define VISTAUTIL_POWRPROF(X) \
    X(PowerGetActiveScheme) \
    X(PowerSetActiveScheme)
#define VISTAUTIL_SHCORE(X) \
    X(GetDpiForMonitor)

#define VISTAUTIL_ALL(X) \
    VISTAUTIL_DWM(X) VISTAUTIL_USER(X) VISTAUTIL_AVRT(X) VISTAUTIL_KERNEL(X) VISTAUTIL_ADVAPI(X) \
        VISTAUTIL_POWRPROF(X) VISTAUTIL_SHCORE(X)

namespace VistaUtil {
#define VISTAUTIL_DECLARE(name) extern decltype(&::name) name;
VISTAUTIL_ALL(VISTAUTIL_DECLARE)
#undef VISTAUTIL_DECLARE
} // namespace VistaUtil

// Blur behind the whole window (region 1: none) on or off.
bool EnableBlurBehind(HWND Wnd, bool Enable);
// Blur behind a region of the window; Region 0 and 1 both mean the whole
// window. The region stays the caller's. False, without a call, when the
// entry is missing or composition is off.
bool EnableBlurBehindEx(HWND Wnd, bool Enable, bool TransitionOnMaximized, HRGN Region);
// True when the composition query is bound, succeeds and reports it on.
bool IsCompositionEnabled();
// True when the composition query is bound, whatever it reports.
bool IsDwmAvailable();
// E_NOTIMPL when the entry is missing.
HRESULT GetCompositionTimingInfo(HWND Wnd, DWM_TIMING_INFO* Info);
// Leaves the point unchanged when the system lacks the conversion.
void LogicalToPhysicalPointSafe(HWND Wnd, POINT& Point);

void VistaUtilInit();
void VistaUtilDone();
