// One display frame of the visualisation window per view: a frame of audio
// (735 frames, 60 frames a second at 44.1 kHz) into the instance, the
// per-frame update (in the spectrum view with the scope's analysis into the
// window's picture), and the window's own paint with its push to the
// screen, at the default size and the largest. Also the frame with the
// window hidden and with Hold on, which should cost next to nothing. Needs
// a display (run under Xvfb).
//
// Each paint of the window's own handler is timed next to a plain copy of
// as many pixels as the window's back buffer holds, in the same frame; at
// the end the program prints, per case, the median of each and their ratio
// (the goal: the paint at most 4 times the copy).
#include "Bench.h"
#include "BenchUnits.h"
#include "ColorTargets.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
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

// The window editor double with the editor's default look: the window's
// own paint handler draws the static layer, the view and the overlays. The
// viewed frames go into the analyser's sample, as the settings editor hands
// them on.
class TBenchEditor : public TWindowEditor {
  public:
    TOwned<TWAVSample> Sample{TWAVSample::CreateSized(2, 1, 8192, true)};
    TOwned<THQWAVScope> ScopeHolder{New<THQWAVScope>(nullptr)};
    TBenchEditor() {
        Sample->SampleRate = 44100;
        Sample->Length = 0;
        ScopeHolder->SetSample(Sample.get());
        ScopeObject = ScopeHolder.get();
        SetDefaultTargets();
        Window->OnPaint = TNotifyEvent(this, &TBenchEditor::TimedPaint);
    }
    Int64 PaintTicks = 0;
    // This frame's handler and copy times (0 when the handler did not run).
    Int64 FramePaint = 0, FrameCopy = 0;
    std::vector<Cardinal> CopyTarget;
    void TimedPaint(TObject* Sender) {
        const Int64 t0 = TimingTicks();
        Window->FormPaint(Sender);
        const Int64 t1 = TimingTicks();
        PaintTicks += t1 - t0;
        FramePaint += t1 - t0;
        // The plain copy: the back buffer's pixels, row by row as a blit
        // goes, into a buffer of the same size.
        TDIB* bb = Window->BackBuffer();
        if (!bb || bb->GetEmpty()) return;
        const Int32 w = bb->GetWidth(), h = bb->GetHeight();
        CopyTarget.resize(size_t(w) * size_t(h));
        const Int64 t2 = TimingTicks();
        for (Int32 y = 0; y < h; ++y)
            std::memcpy(CopyTarget.data() + size_t(y) * size_t(w), bb->PixelAddress(0, y), size_t(w) * 4);
        lcbench::Keep(CopyTarget.data());
        FrameCopy += TimingTicks() - t2;
    }
    // The spectrogram into the window's own picture, analysed by the scope:
    // in opaque greys, or in the editor's default palette, whose quiet
    // levels are see-through.
    bool EditorPalette = false;
    std::vector<Single> Rows;
    std::vector<Int32> RowIndices;
    TPixel Greys[257] = {};
    bool Spectrogram(TSpectrogramTarget& T) override {
        TDIB* pic = Window->FSpectroDIB;
        if (!pic || pic->GetHeight() <= 0 || ScopeHolder->GetFFTLength() <= 0) return false;
        const Int32 rows = pic->GetHeight();
        if (Int32(Rows.size()) != rows) {
            Rows.assign(size_t(rows), 0);
            RowIndices.assign(size_t(rows), 0);
            ScopeHolder->SetBandPositions(rows, nullptr);
        }
        for (Int32 i = 0; i < 257; ++i) Greys[i] = 0xFF000000u | Cardinal(std::min(i, 255)) * 0x010101u;
        if (EditorPalette) {
            TColorTargets t;
            SetDefaultColorTargets(t);
            ComputeTargetColors(t);
            BuildSpectrumPalette(t, Greys);
        }
        T = {pic, &Window->FSpectroColumn, 0x7FFFFFFF, 0, Greys, Rows.data(), RowIndices.data(), rows};
        return true;
    }
    void AnalyzeSpectrum(Int32 First, Int32 Last, Int32 Span, Single* L, Int32 N) override {
        ScopeHolder->AnalyzeSpectrum(First, Last, Span, L, N);
    }
    void ViewAnalysis(const Single* F, Int32 N) override {
        TWindowEditor::ViewAnalysis(F, N);
        const Int32 n = F ? std::min(N, 8192) : 0;
        if (n > 0) std::memcpy(Sample->Data, F, size_t(n) * 8);
        Sample->Length = n;
        Sample->DataChanged(false);
    }
};

struct TRig {
    testhost::TTestHost* Host = nullptr;
    TTestPlug* Plug = nullptr;
    TBenchEditor* Editor = nullptr;
    std::vector<Single> Audio = std::vector<Single>(2 * FrameAudio);
    std::int64_t Position = 0;
    TRig() {
        lcbench::StartWindowUnits();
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
        Editor->ScopeHolder->SetAnalysisSize(View == vmSpectrum ? Editor->Spectrum.FFTLength : 0, 0);
        Editor->Rows.clear();
        // Every case starts at the same place in the signal, so its
        // pictures do not depend on how many frames the cases before ran.
        Position = 0;
        if (Visible) Editor->Window->ShowLayered();
        else Editor->Window->Hide();
        Host->Pump();
        // Starts every case with nothing waiting to be painted.
        Editor->Window->Redraw();
    }
    // Where a frame's time goes, in timing ticks: audio, update, paint
    // message (of which the paint handler's share is the editor's).
    Int64 Ticks[3] = {};
    // Per case, the handler and copy time of every frame the handler ran.
    struct TCase {
        const char* Name;
        std::vector<Int64> Paint, Copy;
        Int32 Frames = 0;
    };
    std::vector<TCase> Cases;
    TCase* Current = nullptr;
    // One display frame: audio, the update, then the paint message.
    void Frame() {
        Editor->FramePaint = Editor->FrameCopy = 0;
        for (Int32 i = 0; i < FrameAudio; ++i) {
            const Double t = Double(Position + i) / 44100;
            Audio[2 * i] = Single(0.7 * std::sin(2 * std::numbers::pi * 440 * t));
            Audio[2 * i + 1] = Single(0.5 * std::sin(2 * std::numbers::pi * 660 * t));
        }
        Position += FrameAudio;
        const Int64 t0 = TimingTicks();
        Plug->RenderEffect(Audio.data(), nullptr, FrameAudio);
        const Int64 t1 = TimingTicks();
        Plug->UpdateVisuals();
        const Int64 t2 = TimingTicks();
        if (Editor->Window->HandleAllocated()) UpdateWindow(Editor->Window->Handle());
        const Int64 t3 = TimingTicks();
        Ticks[0] += t1 - t0;
        Ticks[1] += t2 - t1;
        Ticks[2] += t3 - t2;
        if (!Current) return;
        ++Current->Frames;
        if (Editor->FramePaint > 0) {
            Current->Paint.push_back(Editor->FramePaint);
            Current->Copy.push_back(Editor->FrameCopy);
        }
    }
    void Select(const char* Name) {
        for (TCase& c : Cases)
            if (std::strcmp(c.Name, Name) == 0) {
                Current = &c;
                return;
            }
        Cases.push_back({Name, {}, {}});
        Current = &Cases.back();
    }
    static Double Quantile(std::vector<Int64> v, Double q) {
        if (v.empty()) return 0;
        const size_t k = std::min(v.size() - 1, size_t(q * Double(v.size())));
        std::nth_element(v.begin(), v.begin() + Int64(k), v.end());
        return Double(v[k]);
    }
    // The table of the paint handler against the plain copy, per case: the
    // medians and their ratio, and the ratio of the fastest frames (the
    // least disturbed by other load on the machine).
    void Report() const {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        const Double us = 1e6 / Double(f.QuadPart);
        std::printf("\n%-36s %12s %12s %8s %10s %9s\n", "paint handler vs plain copy", "handler", "copy",
                    "ratio", "best ratio", "painted");
        for (const TCase& c : Cases) {
            const Double p = Quantile(c.Paint, 0.5), k = Quantile(c.Copy, 0.5);
            const Double pb = Quantile(c.Paint, 0), kb = Quantile(c.Copy, 0);
            char ratio[32] = "-", best[32] = "-";
            if (p > 0 && k > 0) std::snprintf(ratio, sizeof ratio, "%.2f", p / k);
            if (pb > 0 && kb > 0) std::snprintf(best, sizeof best, "%.2f", pb / kb);
            std::printf("%-36s %9.1f us %9.1f us %8s %10s %4zu/%-4d\n", c.Name, p * us, k * us, ratio, best,
                        c.Paint.size(), c.Frames);
        }
    }
};

TRig& Rig() {
    static TRig rig; // the bench program only: made once
    static const int reported = std::atexit([] { rig.Report(); });
    (void)reported;
    return rig;
}

void Run(const char* Name, Int32 View, Int32 W, Int32 H, bool Visible, bool Hold, lcbench::TBenchResult& Result,
         bool EditorPalette = false) {
    TRig& r = Rig();
    r.Select(Name);
    static Int32 shown = -1, sw = 0, sh = 0;
    static bool vis = false;
    static Int32 frames = 0;
    if (shown != View || sw != W || sh != H || vis != Visible) {
        r.Show(View, W, H, Visible);
        r.Ticks[0] = r.Ticks[1] = r.Ticks[2] = r.Editor->PaintTicks = 0;
        frames = 0;
        shown = View, sw = W, sh = H, vis = Visible;
    }
    if (r.Editor->EditorPalette != EditorPalette) {
        r.Editor->EditorPalette = EditorPalette;
        // A fresh picture for the other palette, filled once across before
        // anything is timed, as it is after the first seconds of playing.
        if (TDIB* pic = r.Editor->Window->FSpectroDIB) {
            pic->FillRect(pic->BoundsRect(), 0, 256);
            TRig::TCase* timed = r.Current;
            r.Current = nullptr;
            Int32& column = r.Editor->Window->FSpectroColumn;
            for (Int32 i = 0, last = column; i < 5000; ++i) {
                r.Frame();
                if (column < last) break;
                last = column;
            }
            r.Current = timed;
        }
    }
    r.Plug->AccessParam(0, Hold ? 1 : 0, 1);
    for (int k = 0; k < 10; ++k) r.Frame();
    // LC_BENCH_PICTURES=dir: the back buffer after the case's first ten
    // frames goes into dir/<case>.bgra (raw rows, top first), so two
    // builds' pictures can be compared byte for byte. Not for the hidden
    // and held cases, whose last picture comes from however many frames the
    // case before them ran.
    wchar_t dir[MAX_PATH];
    if (frames == 0 && Visible && !Hold && GetEnvironmentVariableW(L"LC_BENCH_PICTURES", dir, MAX_PATH) > 0) {
        TDIB* bb = r.Editor->Window->BackBuffer();
        std::wstring path = std::wstring(dir) + L"\\";
        for (const char* c = Name; *c; ++c) path += *c == ' ' ? L'_' : wchar_t(*c);
        path += L".bgra";
        if (FILE* f = bb && !bb->GetEmpty() ? _wfopen(path.c_str(), L"wb") : nullptr) {
            for (Int32 y = 0; y < bb->GetHeight(); ++y) std::fwrite(bb->PixelAddress(0, y), 4, size_t(bb->GetWidth()), f);
            std::fclose(f);
        }
    }
    // LC_BENCH_SECTIONS set: the split of the frames so far, per frame.
    frames += 10;
    if (GetEnvironmentVariableW(L"LC_BENCH_SECTIONS", nullptr, 0) > 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        const Double us = 1e6 / Double(f.QuadPart) / frames;
        std::fprintf(stderr, "  view %d %dx%d: audio %.1f us, update %.1f us, paint message %.1f us (handler %.1f us)\n",
                     View, W, H, r.Ticks[0] * us, r.Ticks[1] * us, r.Ticks[2] * us, r.Editor->PaintTicks * us);
    }
    Result.Items = 10;
    Result.Unit = "frames";
}
} // namespace

LC_BENCHMARK("OSD frame oscilloscope 301 x 125 (10 frames)") { Run("oscilloscope 301 x 125", vmOscilloscope, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame spectrum 301 x 125 (10 frames)") { Run("spectrum 301 x 125", vmSpectrum, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame meter 301 x 125 (10 frames)") { Run("meter 301 x 125", vmMeter, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame vectorscope 301 x 125 (10 frames)") { Run("vectorscope 301 x 125", vmVectorscope, 301, 125, true, false, result); }
LC_BENCHMARK("OSD frame oscilloscope 1041 x 791 (10 frames)") { Run("oscilloscope 1041 x 791", vmOscilloscope, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame spectrum 1041 x 791 (10 frames)") { Run("spectrum 1041 x 791", vmSpectrum, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame meter 1041 x 791 (10 frames)") { Run("meter 1041 x 791", vmMeter, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame vectorscope 1041 x 791 (10 frames)") { Run("vectorscope 1041 x 791", vmVectorscope, 1041, 791, true, false, result); }
LC_BENCHMARK("OSD frame spectrum, editor palette, 1041 x 791 (10 frames)") {
    Run("spectrum 1041 x 791 editor palette", vmSpectrum, 1041, 791, true, false, result, true);
}
LC_BENCHMARK("OSD frame oscilloscope hidden (10 frames)") { Run("oscilloscope hidden", vmOscilloscope, 301, 125, false, false, result); }
LC_BENCHMARK("OSD frame oscilloscope held (10 frames)") { Run("oscilloscope held", vmOscilloscope, 301, 125, true, true, result); }
