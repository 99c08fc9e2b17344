// One display frame of the visualisation window per view: a frame of audio
// (735 frames, 60 frames a second at 44.1 kHz) into the instance, the
// per-frame update, and the window's paint with its push to the screen, at
// the default size and the largest. Also the frame with the window hidden
// and with Hold on, which should cost next to nothing. The window's paint
// handler draws the oscilloscope and the vectorscope through the view
// painter; the static layer and the other views' drawing come with the
// window's own paint handler. Needs a display (run under Xvfb).
#include "Bench.h"

#include <windows.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "../app/tests/WindowEditor.h"
#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "QuickSysUtils.h"
#include "SynthOSDForm.h"
#include "SynthOSDViews.h"
#include "SysTools.h"
#include "TestHost.h"
#include "VistaUtil.h"
#include "WAV.h"
#include "WAVScope.h"
#include "WPControl.h"

namespace {
constexpr Int32 FrameAudio = 735;

// The window editor double whose paint draws the current view.
class TBenchEditor : public TWindowEditor {
  public:
    TOwned<TWAVSample> Sample{TWAVSample::CreateSized(2, 1, 8192, true)};
    TOwned<THQWAVScope> Scope{New<THQWAVScope>(nullptr)};
    TBenchEditor() {
        Sample->SampleRate = 44100;
        Scope->SetSample(Sample.get());
        Painter = [this](TSynthOSDForm*) { PaintView(); };
    }
    void PaintView() {
        TDIB* b = Window->BackBuffer();
        const TRect d = Window->DirtyRect();
        for (Int32 y = std::max(d.Top, 0); y < std::min(d.Bottom, b->GetHeight()); ++y)
            std::memset(b->ScanLine(y), 0, size_t(b->GetWidth()) * 4);
        if (!Plug || !Viewed || ViewedLength <= 0) return;
        switch (Plug->FParams[1]) {
        case vmOscilloscope: {
            const Int32 n = std::min(ViewedLength, 8192);
            std::memcpy(Sample->Data, Viewed, size_t(n) * 8);
            Sample->Length = n;
            Sample->DataChanged(false);
            OSDPaintOscilloscope(b, Scope.get(), Window->FViewRect, Window->FLaneY, 0xFFFFFFFF);
            break;
        }
        case vmVectorscope: {
            TOSDVectorInput in;
            in.View = Window->FViewRect;
            in.Samples = Viewed;
            in.Frames = ViewedLength;
            in.Color = 0xFFFFFFFF;
            in.Opacity = 256;
            in.Decay = Plug->FVectorDecay;
            OSDPaintVectorscope(b, in, Plug->FVectorEnvelope);
            break;
        }
        default: break;
        }
    }
};

struct TRig {
    testhost::TTestHost* Host = nullptr;
    TTestPlug* Plug = nullptr;
    TBenchEditor* Editor = nullptr;
    std::vector<Single> Audio = std::vector<Single>(2 * FrameAudio);
    std::int64_t Position = 0;
    TRig() {
        SysToolsInit();
        HNLibraryInit();
        VistaUtilInit();
        QuickFontUtilInit();
        InitQuickFont();
        InitQuickDispMetrics();
        QuickSysUtilsInit();
        LoadIPP();
        InitDSP_IPP();
        WPControlInit();
        NativeVantorPlugInit();
        Host = new testhost::TTestHost;
        CreateEffectEditor = [](TTestPlug*) -> TEffectEditor* { return new TBenchEditor; };
        Plug = TTestPlug::Create(1, reinterpret_cast<TPlugHost*>(static_cast<testhost::IHostObject*>(Host)));
        Editor = static_cast<TBenchEditor*>(Plug->FEditorForm);
        Plug->HostCommand(PC_SampleRate, 0, 44100);
    }
    void Show(Int32 View, Int32 W, Int32 H, bool Visible) {
        Plug->SetViewMode(View);
        Editor->Window->SetLayeredBounds(TRect{40, 40, 40 + W, 40 + H}, false);
        Editor->Window->RenderBackground();
        Plug->ConfigureAnalysis();
        if (Visible) Editor->Window->ShowLayered();
        else Editor->Window->Hide();
        Host->Pump();
        // Starts every case with nothing waiting to be painted.
        Editor->Window->Redraw();
    }
    // One display frame: audio, the update, then the paint message.
    void Frame() {
        for (Int32 i = 0; i < FrameAudio; ++i) {
            const Double t = Double(Position + i) / 44100;
            Audio[2 * i] = Single(0.7 * std::sin(2 * std::numbers::pi * 440 * t));
            Audio[2 * i + 1] = Single(0.5 * std::sin(2 * std::numbers::pi * 660 * t));
        }
        Position += FrameAudio;
        Plug->RenderEffect(Audio.data(), nullptr, FrameAudio);
        Plug->UpdateVisuals();
        if (Editor->Window->HandleAllocated()) UpdateWindow(Editor->Window->Handle());
    }
};

TRig& Rig() {
    static TRig rig; // the bench program only: made once
    return rig;
}

void Run(Int32 View, Int32 W, Int32 H, bool Visible, bool Hold, lcbench::TBenchResult& Result) {
    TRig& r = Rig();
    static Int32 shown = -1, sw = 0, sh = 0;
    static bool vis = false;
    if (shown != View || sw != W || sh != H || vis != Visible) {
        r.Show(View, W, H, Visible);
        shown = View, sw = W, sh = H, vis = Visible;
    }
    r.Plug->AccessParam(0, Hold ? 1 : 0, 1);
    for (int k = 0; k < 10; ++k) r.Frame();
    Result.Items = 10;
    Result.Unit = "frames";
}
} // namespace

LC_BENCHMARK("OSD frame oscilloscope 301 x 125 (10 frames)") { Run(vmOscilloscope, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame spectrum 301 x 125 (10 frames)") { Run(vmSpectrum, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame meter 301 x 125 (10 frames)") { Run(vmMeter, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame vectorscope 301 x 125 (10 frames)") { Run(vmVectorscope, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame oscilloscope 1041 x 791 (10 frames)") { Run(vmOscilloscope, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame spectrum 1041 x 791 (10 frames)") { Run(vmSpectrum, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame meter 1041 x 791 (10 frames)") { Run(vmMeter, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame vectorscope 1041 x 791 (10 frames)") { Run(vmVectorscope, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame oscilloscope hidden (10 frames)") { Run(vmOscilloscope, 301, 125, false, false, result); }
LC_BENCHMARK("OSD frame oscilloscope held (10 frames)") { Run(vmOscilloscope, 301, 125, true, true, result); }
