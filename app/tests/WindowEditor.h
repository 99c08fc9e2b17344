// The tests' editor double with a real visualisation window: it hands the
// window's calls to a TSynthOSDForm it owns, as the settings editor does,
// and draws the window through a painter the test or benchmark chooses.
#pragma once

#include <functional>

#include "../../host/tests/EditorDouble.h"
#include "HostImageRender.h"
#include "SynthOSDForm.h"

class TWindowEditor : public TEditorDouble {
  public:
    TSynthOSDForm* Window = nullptr;
    // Paints the window's back buffer (the window's own painting aside).
    std::function<void(TSynthOSDForm*)> Painter;

    TWindowEditor() {
        Window = New<TSynthOSDForm>(nullptr);
        Window->SetLayeredBounds(MakeRect(600, 200, 901, 325), false);
        Window->OnPaint = TNotifyEvent(this, &TWindowEditor::WindowPaint);
        OnMiniView = [this](bool Mini) {
            Window->ClearHint();
            Window->FMiniView = Mini;
            Window->SetLayeredBounds(Window->FViewRects[Mini ? 1 : 0], true);
        };
    }
    void WindowPaint(TObject*) {
        if (Painter) Painter(Window);
    }
    void FreeEditor() override {
        FreeAndNil(Window);
        if (Freed) *Freed = true;
        delete this;
    }
    void AttachInstance(TTestPlug* P) override {
        TEditorDouble::AttachInstance(P);
        Window->FPlug = P;
        Window->RenderBackground();
        Window->FormResize(Window);
    }
    void ViewModeChanged(Int32 Mode) override {
        TEditorDouble::ViewModeChanged(Mode);
        Window->Rebuild();
    }
    // The analysis forgets the monitor's frames, which a reconfiguration moves.
    void DetachAnalysis() override {
        Viewed = nullptr;
        ViewedLength = 0;
    }
    void InvalidateView() override {
        TEditorDouble::InvalidateView();
        Window->InvalidateRect(Window->FViewRect);
    }
    void RenderWindowToHost(THostImageBuffer* Buffer, bool Size) override {
        TEditorDouble::RenderWindowToHost(Buffer, Size);
        RenderWindowToHostBuffer(Window, Buffer, Size, Plug->FRenderWindowState);
    }
    void RestoreWindow() override { RenderWindowRestoreWindow(Plug->FRenderWindowState); }
    void DetachWindow() override {
        TEditorDouble::DetachWindow();
        Window->OnPaint = TNotifyEvent();
    }
};
