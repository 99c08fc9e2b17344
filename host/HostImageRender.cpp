// Pictures for the host and the window's bounds while the host renders it.
#include "HostImageRender.h"

#include <windows.h>

#include <algorithm>

#include "Classes.h"
#include "DIB.h"
#include "LayeredForms.h"
#include "QuickControls.h"

namespace {
// The written size for a picture of Width x Height; false when nothing can
// be written.
bool WrittenSize(const THostImageBuffer* Buffer, Int32 Width, Int32 Height, Int32& W, Int32& H) {
    if (!Buffer || !Buffer->Pixels || Buffer->Width <= 0 || Buffer->Height <= 0) return false;
    W = std::min(Width, Buffer->Width);
    H = std::min(Height, Buffer->Height);
    return W > 0 && H > 0;
}

// Copies Source's top-left W x H into the host's memory, top row last.
void CopyToHost(TDIB* Source, THostImageBuffer* Buffer, Int32 W, Int32 H) {
    const Int64 stride = Int64(W) * 3;
    auto* last = static_cast<Byte*>(Buffer->Pixels) + (H - 1) * stride;
    TDIB* target = New<TDIB>(TDIBOnBuffer{}, last, W, H, -stride, 24);
    Source->CopyRectTo(target, 0, 0, TRect{0, 0, W, H});
    target->Free();
    Buffer->WrittenWidth = W;
    Buffer->WrittenHeight = H;
}

// The restore as a method the GUI thread can be handed.
struct TRestoreCall {
    TRenderWindowState* State;
    void Run() {
        TRenderWindowState& s = *State;
        if (!s.Kept.load()) return;
        s.Kept = false;
        if (!s.Form) return;
        s.Form->SetLayeredBounds(s.Bounds, true);
        s.Form->SetMinMax(s.MinMax);
    }
};
} // namespace

void RenderWindowSetSize(TLayeredForm* Form, const THostImageBuffer* Buffer, TRenderWindowState& State) {
    if (!Form || !Buffer || Buffer->Width <= 0 || Buffer->Height <= 0) return;
    // A restore from another thread is run by this thread's hidden window,
    // which must exist before that thread posts to it.
    CheckSynchronize();
    if (!State.Kept.load() || State.Form != Form) {
        State.Form = Form;
        if (Form->WindowState() == wsMaximized) Form->SetWindowState(wsNormal);
        State.Bounds = Form->LayeredBounds();
        State.MinMax = Form->MinMax();
        State.Kept = true;
    }
    const Int32 w = std::min(Buffer->Width, MaxHostRenderSide), h = std::min(Buffer->Height, MaxHostRenderSide);
    Form->SetMinMax(TRect{0, 0, w, h});
    const TRect b = Form->LayeredBounds();
    Form->SetLayeredBounds(TRect{b.Left, b.Top, b.Left + w, b.Top + h}, true);
}

void RenderWindowRestoreWindow(TRenderWindowState& State) {
    // Nothing kept: no need to wait for the GUI thread at all.
    if (!State.Kept.load()) return;
    TRestoreCall call{&State};
    TThread::Synchronize(nullptr, TThreadMethod(&call, &TRestoreCall::Run));
}

void RenderDIBToHostBuffer(TDIB* Picture, THostImageBuffer* Buffer) {
    if (!Picture) return;
    Int32 w, h;
    if (!WrittenSize(Buffer, Picture->GetWidth(), Picture->GetHeight(), w, h)) return;
    CopyToHost(Picture, Buffer, w, h);
}

void RenderControlToHostBuffer(TControl* Control, THostImageBuffer* Buffer) {
    if (!Control) return;
    if (!dynamic_cast<TQuickWinControl*>(Control))
        if (auto* parent = dynamic_cast<TWinControl*>(Control))
            for (Int32 i = 0; i < parent->ControlCount(); ++i)
                if (auto* c = dynamic_cast<TQuickWinControl*>(parent->Controls(i))) {
                    Control = c;
                    break;
                }
    Int32 w, h;
    if (!WrittenSize(Buffer, Control->Width(), Control->Height(), w, h)) return;
    TDIB* scratch = GetScratchDIB(w, h, false);
    if (!scratch) return;
    PaintHostToDIB(Control, scratch, 0, 0);
    CopyToHost(scratch, Buffer, w, h);
    ReleaseScratchDIB(scratch);
}

void RenderWindowToHostBuffer(TLayeredForm* Form, THostImageBuffer* Buffer, bool SizeToBuffer,
                              TRenderWindowState& State) {
    if (!Form) return;
    if (SizeToBuffer && Buffer && Buffer->Pixels) RenderWindowSetSize(Form, Buffer, State);
    // Painted now, at the size just set: the copy is never stale or blank,
    // also for a window that is hidden or has no handle yet. A finished hide
    // leaves the transition at its hidden end: the host gets the window's
    // own picture, not that last, faded frame.
    auto* animated = dynamic_cast<TLayeredFormEx*>(Form);
    const Single pos = animated ? animated->AnimPos() : 0;
    const bool hidden = animated && !animated->Animating() && pos > 0;
    if (hidden) animated->SetAnimPos(0);
    Form->Redraw();
    if (hidden) animated->SetAnimPos(pos);
    RenderDIBToHostBuffer(Form->BackBuffer(), Buffer);
}
