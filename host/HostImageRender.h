// Pictures for the host: the visualisation window's back buffer or the
// editor's panel copied into the host's 24-bit bottom-up image buffer, and
// the window's bounds kept while the host renders it at its own size and
// put back afterwards. GUI thread, except RenderWindowRestoreWindow, which
// may be called from any thread.
#pragma once

#include <atomic>

#include "BaseTypes.h"
#include "VantorPlug.h"

class TControl;
class TDIB;
class TLayeredForm;

// The window's bounds and size limits as they were before the host's first
// resize; Kept is read by other threads to skip a needless restore.
struct TRenderWindowState {
    std::atomic<bool> Kept{false};
    TLayeredForm* Form = nullptr;
    TRect Bounds{};
    TRect MinMax{};
};

// The largest side the host may size the window to: a hostile buffer size
// must not make a back buffer of gigabytes. The written size tells the host.
constexpr Int32 MaxHostRenderSide = 4096;

// Sizes Form to the buffer (capped to MaxHostRenderSide), keeping its
// bounds and limits on the first call after a restore. Nothing for a nil
// form or buffer or a size of 0 or less.
void RenderWindowSetSize(TLayeredForm* Form, const THostImageBuffer* Buffer, TRenderWindowState& State);
// Puts the kept bounds and limits back, on the GUI thread; from another
// thread it waits until the GUI thread's message loop (the host's or one of
// ours) has run it. Nothing without a kept state.
void RenderWindowRestoreWindow(TRenderWindowState& State);
// Copies the picture's top-left part into the buffer and sets the written
// size. Nothing for a nil picture, buffer or pixel pointer, or a size of 0
// or less; the written size stays as it was then.
void RenderDIBToHostBuffer(TDIB* Picture, THostImageBuffer* Buffer);
// What the paint root shows under Control (or under its first quick
// windowed child when it is not one) into the buffer.
void RenderControlToHostBuffer(TControl* Control, THostImageBuffer* Buffer);
// Host command 35 for the window: sized to the buffer first while the host
// renders, painted, then copied.
void RenderWindowToHostBuffer(TLayeredForm* Form, THostImageBuffer* Buffer, bool SizeToBuffer,
                              TRenderWindowState& State);
