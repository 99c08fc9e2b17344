// The window and the analysis across reconfiguration, with the real editor:
// a paint never reads frames the monitor forgot or moved, a new instance's
// window is laid out at the display's scale, and the audio thread allocates
// nothing while views, band counts, rates and state blocks change.
#include <gtest/gtest.h>
#include <windows.h>

#include "EditorTestKit.h"
#include "QuickDispMetrics.h"
#include "SynthOSDForm.h"
#include "WAV.h"
#include "WAVMonitor.h"
#include "WAVScope.h"

using namespace lctest;

namespace {
// Wraps the window's paint: before each one it checks that the frames the
// analysis sample shows lie inside the monitor's live analysis frames.
struct TPaintProbe {
    TSynthOSDForm* W;
    TTestPlug* P;
    TNotifyEvent Paint;
    Int32 Paints = 0, Stale = 0;
    TPaintProbe(TSynthOSDForm* Window, TTestPlug* Plug) : W(Window), P(Plug), Paint(Window->OnPaint) {
        W->OnPaint = TNotifyEvent(this, &TPaintProbe::Check);
    }
    ~TPaintProbe() { W->OnPaint = Paint; }
    void Check(TObject* Sender) {
        ++Paints;
        const TWAVSample* s = P->FEditorForm->Scope()->Sample();
        if (s && s->Data && s->Length > 0) {
            const TWAVSample* a = P->FMonitor->FAnalysisBuffer;
            const auto* lo = static_cast<const Byte*>(a->Data);
            const auto* from = static_cast<const Byte*>(s->Data);
            const bool inside = lo && from >= lo && from + Int64(s->Length) * 8 <= lo + Int64(a->Length) * 8;
            Stale += !inside;
        }
        Paint(Sender);
    }
};

class WindowReconfigure : public SynthEditor {
  protected:
    // Blocks of 1323 frames (three oscilloscope hops at 44100 Hz, within the
    // monitor's capacity) through the host's render slot, each fetched by
    // the per-frame update, until Done or 3000 blocks.
    void Feed(TTestPlug* P, Single Level, std::function<bool()> Done) {
        testhost::TPlug plug(Host, P, P->FHostTag);
        std::vector<float> src(2 * 1323), dst(src.size());
        for (size_t i = 0; i < src.size(); ++i) src[i] = (i % 7 < 3 ? 1 : -1) * Level;
        for (int i = 0; i < 3000 && !Done(); ++i) {
            plug.Render(src.data(), dst.data(), 1323);
            P->UpdateVisuals();
        }
    }
    // Faded out by silence: Solid off, so silence counts, and no fade time.
    void FadeOut(TTestPlug* P) {
        TSynthEditorForm* e = Ed(P);
        Feed(P, 0, [&] { return e->WindowOpacity() == 0; });
        ASSERT_EQ(e->WindowOpacity(), 0);
        ASSERT_FALSE(e->OSD()->Visible());
    }
};
} // namespace

TEST_F(WindowReconfigure, APaintNeverReadsFramesTheMonitorForgotOrMoved) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    p->HostCommand(4, 0, 44100);
    e->ClickableBox->SetDownAndClick(false, true);
    e->SilenceFadeWheel->SetValueEx(0, true);
    ASSERT_TRUE(e->OSD()->Visible());
    const std::function<void()> triggers[] = {
        [&] { p->HostCommand(4, 0, 48000); }, // the rate: the monitor is reset, the window shown at once
        [&] { p->SetViewMode(3); }, // a view change
        [&] { e->BlockRWheel->SetValueEx(3000, true); }, // a reconfiguring knob
        [&] { Feed(p, 0.5f, [&] { return e->WindowOpacity() == 255; }); }, // sound: the fetch moves the frames
    };
    p->SetViewMode(0);
    int i = 0;
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(i++);
        FadeOut(p);
        // The last update left the analysis sample on the newest window.
        ASSERT_NE(e->Scope()->Sample()->Length, 0);
        TPaintProbe probe(e->OSD(), p);
        trigger();
        EXPECT_GT(probe.Paints, 0);
        EXPECT_EQ(probe.Stale, 0);
        EXPECT_EQ(e->WindowOpacity(), 255);
        if (p->FParams[1] != 0) p->SetViewMode(0);
    }
}

TEST_F(WindowReconfigure, ANewInstanceIsLaidOutAtTheDisplayScaleAsAResizeLaysItOut) {
    const Int32 ppi = MainDispMetrics->PPI, truePpi = MainDispMetrics->TruePPI;
    MainDispMetrics->SetPPI(192, 192);
    TTestPlug* p = Make();
    TSynthOSDForm* w = Ed(p)->OSD();
    const TRect bounds = w->LayeredBounds();
    ASSERT_EQ(bounds.Width(), 602);
    ASSERT_EQ(bounds.Height(), 250);
    auto title = [&] {
        for (const TOSDLabel& l : w->FLabels)
            if (l.Text == L"Lumacrest") return l.Rect;
        return TRect{};
    };
    const TRect margins = w->ClientMargins(), view = w->FViewRect, frame = w->FLayout.Frame, named = title();
    // 8 + (250 - 82) div 50 = 11 at 96 dots per inch, 22 at 200 %.
    EXPECT_EQ(margins, MakeRect(22, 22, 22, 22));
    w->SetLayeredBounds(MakeRect(bounds.Left, bounds.Top, bounds.Right + 40, bounds.Bottom + 20), true);
    w->SetLayeredBounds(bounds, true);
    EXPECT_EQ(w->ClientMargins(), margins);
    EXPECT_EQ(w->FViewRect, view);
    EXPECT_EQ(w->FLayout.Frame, frame);
    EXPECT_EQ(title(), named);
    EXPECT_FALSE(RectIsEmpty(named));
    for (TTestPlug* q : Plugs) q->ReleaseInstance();
    Plugs.clear();
    MainDispMetrics->SetPPI(ppi, truePpi);
}

// Besides the kit's own changes: the band count through its selector, the
// meter mode through its selector, and state blocks of every view loaded
// through the host's stream, all while the audio thread renders blocks of
// one length.
TEST_F(WindowReconfigure, TheAudioThreadAllocatesNothingWhileTheEditorReconfigures) {
    TTestPlug* p = Make();
    TSynthEditorForm* e = Ed(p);
    p->HostCommand(4, 0, 44100);
    e->OSD()->ShowLayered();
    std::vector<std::vector<std::uint8_t>> blocks;
    for (Int32 view = 0; view < 4; ++view) {
        TStateBlock b;
        b.Settings.ViewMode = view;
        b.Settings.SpecMaxBand = 2 * view;
        b.Settings.BlockL = 1000 + 1000 * view;
        b.Rects[0] = MakeRect(600, 200, 901 + 50 * view, 325 + 30 * view);
        b.Rects[1] = MakeRect(900, 600, 971, 671);
        blocks.push_back(Block(b));
    }
    Int32 loads = 0;
    CheckRealTimeWhileTheGuiReconfigures(p, {}, [&](int Step) {
        switch ((Step / 50) % 4) {
        case 0: e->SpecMaxBandSelect->SetValueEx((Step / 200) % 9, true); break;
        case 1: e->MeterModeSelect->SetValueEx((Step / 200) % 6, true); break;
        case 2:
            Load(p, blocks[size_t((Step / 200) % 4)]);
            ++loads;
            break;
        case 3: e->SpecBlockLWheel->SetValueEx(500 + (Step / 200) % 20 * 400, true); break;
        }
    });
    EXPECT_GT(loads, 3);
}
