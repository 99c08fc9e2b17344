// The visualisation window's own work per view: rendering the static layer
// (RenderBackground) and one frame's paint of the view rectangle
// (FormPaint: layer copy, view, overlays, reflection), at the default size
// 301 x 125 and at the largest 1041 x 791, with the editor's default
// colours. The vectorscope draws its default 441 frames per paint. Needs a
// display (run under Xvfb).
#include "Bench.h"
#include "BenchUnits.h"

#include <cmath>
#include <memory>

#include "../host/tests/EditorDouble.h"
#include "DSP_IPP.h"
#include "HNLibrary.h"
#include "NativeVantorPlug.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "QuickSysUtils.h"
#include "SynthOSDForm.h"
#include "SysTools.h"
#include "TestHost.h"
#include "TestPlug.h"
#include "VistaUtil.h"
#include "WAV.h"
#include "WAVScope.h"
#include "WPControl.h"

namespace {

class TBenchOSDForm : public TSynthOSDForm {
  public:
    using TSynthOSDForm::TSynthOSDForm;
    void SetDirty(const TRect& R) { FDirtyRect = R; }

  protected:
    ~TBenchOSDForm() override = default;
};

struct TUnits {
    TUnits() {
        lcbench::StartWindowUnits();
    }
};

// One window with an instance and the editor stand-in, in one view.
struct TOSDCase {
    testhost::TTestHost Host;
    TEditorDouble* Editor = new TEditorDouble; // freed with the instance
    TTestPlug* Plug = nullptr;
    std::unique_ptr<THQWAVScope, TObjectDeleter> Scope{New<THQWAVScope>(nullptr)};
    std::unique_ptr<TWAVSample, TObjectDeleter> Sample;
    TBenchOSDForm* Form = nullptr;
    TOSDCase(Int32 Mode, Int32 W, Int32 H) {
        static TUnits units; // the bench program only: started once
        CreateEffectEditor = &TEditorDouble::Make;
        Editor->SetDefaultTargets();
        Editor->ScopeObject = Scope.get();
        Editor->OSep = 500;
        TEditorDouble::Next() = Editor;
        Plug = static_cast<TTestPlug*>(NewPlugInstance(reinterpret_cast<TPlugHost*>(&Host), 0x77));
        Plug->HostCommand(PC_SampleRate, 0, 44100);
        Scope->FMipMapStep = 0;
        Scope->FHalfPixelColumns = false;
        Scope->FStereoSplit = true;
        // The oscilloscope's 20 ms window, the vectorscope's 441 frames.
        const Int32 frames = Mode == vmVectorscope ? 441 : 882;
        Sample.reset(TWAVSample::CreateSized(2, 1, frames, true));
        for (Int32 i = 0; i < frames; ++i) {
            const Double t = i / 44100.0;
            Sample->SetSample(i, 0, Single(0.6 * std::sin(2 * 3.14159265358979 * 220 * t)));
            Sample->SetSample(i, 1, Single(0.4 * std::sin(2 * 3.14159265358979 * 330 * t)));
        }
        Scope->SetSample(Sample.get());
        Form = New<TBenchOSDForm>(nullptr);
        Form->FPlug = Plug;
        Form->FLissajouMode = 1;
        Plug->FParams[1] = Mode;
        Plug->FVectorDecay = 0.9999f;
        Plug->FMeters[0].Displayed = 0.6f;
        Plug->FMeters[0].HoldLevel = 0.8f;
        Plug->FMeters[1].Displayed = 0.5f;
        Form->SetLayeredBounds(MakeRect(40, 40, 40 + W, 40 + H), false);
        Form->FormResize(nullptr);
    }
    ~TOSDCase() {
        FreeAndNil(Form);
        Plug->ReleaseInstance();
        CreateEffectEditor = nullptr;
    }
    void Render(lcbench::TBenchResult& result) {
        Form->RenderBackground();
        lcbench::Keep(Form->FBackDIB->Pixels());
        result.Items = 1;
        result.Unit = "renders";
    }
    void Paint(lcbench::TBenchResult& result) {
        // The per-frame update invalidates the view.
        Form->SetDirty(Form->FViewRect);
        Form->FormPaint(Form);
        lcbench::Keep(Form->BackBuffer()->Pixels());
        result.Items = 1;
        result.Unit = "frames";
    }
};

} // namespace

LC_BENCHMARK("window RenderBackground, oscilloscope, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmOscilloscope, 301, 125); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, oscilloscope, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmOscilloscope, 301, 125); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, oscilloscope, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmOscilloscope, 1041, 791); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, oscilloscope, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmOscilloscope, 1041, 791); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, spectrum, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmSpectrum, 301, 125); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, spectrum, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmSpectrum, 301, 125); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, spectrum, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmSpectrum, 1041, 791); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, spectrum, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmSpectrum, 1041, 791); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, meter, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmMeter, 301, 125); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, meter, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmMeter, 301, 125); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, meter, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmMeter, 1041, 791); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, meter, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmMeter, 1041, 791); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, vectorscope, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmVectorscope, 301, 125); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, vectorscope, 301 x 125") {
    static TOSDCase* c = new TOSDCase(vmVectorscope, 301, 125); // kept until the program ends
    c->Paint(result);
}
LC_BENCHMARK("window RenderBackground, vectorscope, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmVectorscope, 1041, 791); // kept until the program ends
    c->Render(result);
}
LC_BENCHMARK("window FormPaint, vectorscope, 1041 x 791") {
    static TOSDCase* c = new TOSDCase(vmVectorscope, 1041, 791); // kept until the program ends
    c->Paint(result);
}
