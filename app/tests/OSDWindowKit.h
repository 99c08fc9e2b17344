// The effect instance with a real visualisation window: the tests' editor
// double hands the window's calls to a TSynthOSDForm it owns, as the
// settings editor does, and a fixture starts the units both rest on.
#pragma once

#include <functional>

#include "../../framework/tests/LayeredTestKit.h"
#include "../../host/tests/PlugTestKit.h"
#include "HostImageRender.h"
#include "SynthOSDForm.h"
#include "WPControl.h"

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
        Window->Invalidate();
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

// The layered windows' units on top of the instance's.
class OSDWindowTest : public TestPlugTest {
  protected:
    static void SetUpTestSuite() {
        TestPlugTest::SetUpTestSuite();
        Layered.SetUp();
        WPControlInit();
    }
    static void TearDownTestSuite() {
        Layered.TearDown();
        TestPlugTest::TearDownTestSuite();
    }
    // An instance at 44100 Hz whose window shows View.
    TTestPlug* MakeWindowed(Int32 View = 0) {
        Editor = new TWindowEditor;
        TTestPlug* p = Make(0x77, Editor);
        p->HostCommand(PC_SampleRate, 0, 44100);
        p->SetViewMode(View);
        return p;
    }
    TWindowEditor* Editor = nullptr;
    static inline lctest::TLayeredTestEnvironment Layered;
};
