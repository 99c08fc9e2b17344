// The visualisation window's paint through an instance and the editor
// stand-in: the paint area, the view left out while sizing, the overlays,
// the reflection, sizes from 1 x 1 to the maximum, and a contact sheet of
// the four views against a reference picture.
#include "SynthOSDForm.h"

#include <gtest/gtest.h>

#include "OSDTestKit.h"
#include "../../host/tests/EditorDouble.h"
#include "../../testsupport/ReferenceImage.h"
#include "DSP_IPP.h"
#include "NativeVantorPlug.h"
#include "PixelRows.h"
#include "QuickSysUtils.h"
#include "TestHost.h"
#include "TestPlug.h"
#include "TestSupport.h"
#include "WAV.h"
#include "WAVScope.h"
#include "WPControl.h"

#include <cmath>
#include <string>

using namespace lctest;

namespace {

testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TOSDEnvironment);

// The window with the drag state and the dirty rectangle in the test's hands.
class TPaintForm : public TSynthOSDForm {
  public:
    using TSynthOSDForm::TSynthOSDForm;
    void SetDrag(Int32 Code) { FDragCode = Code; }
    void SetDirty(const TRect& R) { FDirtyRect = R; }

  protected:
    ~TPaintForm() override = default;
};

TPixel PixelAt(TDIB* B, Int32 X, Int32 Y) { return reinterpret_cast<const TPixel*>(B->ScanLine(Y))[X]; }
constexpr TPixel kMarker = 0xFF123456;

class SynthOSDPaint : public testing::Test {
  public:
    testhost::TTestHost* Host = nullptr;
    TEditorDouble* Editor = nullptr;
    TTestPlug* Plug = nullptr;
    THQWAVScope* Scope = nullptr;
    TWAVSample* Sample = nullptr;
    TPaintForm* Form = nullptr;

    void SetUp() override {
        CreateEffectEditor = &TEditorDouble::Make;
        Host = new testhost::TTestHost;
        Editor = new TEditorDouble;
        Editor->SetDefaultTargets();
        Scope = New<THQWAVScope>(nullptr);
        Scope->FHalfPixelColumns = false;
        Scope->FMipMapStep = 0;
        Editor->ScopeObject = Scope;
        TEditorDouble::Next() = Editor;
        Plug = static_cast<TTestPlug*>(NewPlugInstance(reinterpret_cast<TPlugHost*>(Host), 0x77));
        ASSERT_NE(Plug, nullptr);
        Plug->HostCommand(PC_SampleRate, 0, 44100);
        Form = New<TPaintForm>(nullptr);
        Form->FPlug = Plug;
        Resize(301, 125);
    }
    void TearDown() override {
        FreeAndNil(Form);
        PumpQueued();
        Plug->ReleaseInstance();
        FreeAndNil(Scope);
        FreeAndNil(Sample);
        CreateEffectEditor = nullptr;
        delete Host;
    }
    void Resize(Int32 W, Int32 H) {
        Form->SetLayeredBounds(MakeRect(600, 200, 600 + W, 200 + H), false);
        Form->FormResize(nullptr);
    }
    void View(Int32 Mode) {
        Plug->FParams[1] = Mode;
        Form->RenderBackground();
    }
    // A stereo sine of 441 frames, period 100 frames, left and right gains.
    void Sine(Single L, Single R, Int32 Frames = 441) {
        FreeAndNil(Sample);
        Sample = TWAVSample::CreateSized(2, 1, Frames, true);
        Sample->SampleRate = 44100;
        for (Int32 i = 0; i < Frames; ++i) {
            const Double v = std::sin(2 * 3.14159265358979 * i / 100.0);
            Sample->SetSample(i, 0, Single(L * v));
            Sample->SetSample(i, 1, Single(R * v));
        }
        Scope->SetSample(Sample);
    }
    TDIB* Back() { return Form->BackBuffer(); }
    void Fill(TPixel C) { Back()->FillRect(Back()->BoundsRect(), C, 256); }
    void Paint(const TRect& Dirty) {
        Form->SetDirty(Dirty);
        Form->FormPaint(Form);
    }
    void PaintAll() { Paint(Back()->BoundsRect()); }
    bool SameAsLayer(Int32 X, Int32 Y) { return PixelAt(Back(), X, Y) == PixelAt(Form->FBackDIB, X, Y); }
};

} // namespace

TEST_F(SynthOSDPaint, PaintAreaCopiesTheLayerAndAlwaysTheView) {
    View(vmOscilloscope);
    const TRect v = Form->FViewRect;
    const Int32 hb = Form->FBackDIB->GetHeight(), w = Form->FBackDIB->GetWidth();
    ASSERT_EQ(Back()->GetHeight(), hb + 41); // the reflection's rows: a third of 125
    // A dirty corner outside the view: the corner and the view are redrawn,
    // the part beyond their union is not.
    Fill(kMarker);
    Paint(MakeRect(0, 0, 3, 3));
    EXPECT_TRUE(SameAsLayer(1, 1));
    EXPECT_TRUE(SameAsLayer(v.Left + 5, v.Top + 5));
    EXPECT_TRUE(SameAsLayer(v.Right - 1, v.Bottom - 1));
    EXPECT_EQ(PixelAt(Back(), w - 1, hb - 1), kMarker);
    // No dirty rectangle and no view: nothing at all, not even the reflection.
    Fill(kMarker);
    Form->FViewRect = TRect{};
    Paint(TRect{});
    for (Int32 y = 0; y < Back()->GetHeight(); y += 5)
        for (Int32 x = 0; x < w; x += 5) ASSERT_EQ(PixelAt(Back(), x, y), kMarker) << x << "," << y;
    Form->RenderBackground();
    // Without an instance nothing is painted.
    Form->FPlug = nullptr;
    PaintAll();
    EXPECT_EQ(PixelAt(Back(), 1, 1), kMarker);
    Form->FPlug = Plug;
}

TEST_F(SynthOSDPaint, ReflectionMirrorsThePaintedRowsFadingDownwards) {
    View(vmOscilloscope);
    Sine(0.8f, 0.8f);
    Fill(kMarker);
    PaintAll();
    const Int32 hb = Form->FBackDIB->GetHeight(), n = Back()->GetHeight() - hb;
    for (Int32 i : {0, 1, n / 2, n - 1}) {
        SCOPED_TRACE(i);
        const Int32 f = Round((1 - static_cast<Double>(i) / n) * Form->FReflection);
        for (Int32 x = 0; x < Back()->GetWidth(); x += 3) {
            TPixel want;
            ScaleBytes(Back()->PixelAddress(x, hb - 1 - i), &want, 1, Cardinal(f));
            ASSERT_EQ(PixelAt(Back(), x, hb + i), want) << x;
        }
    }
    // The mirrored rows are pushed too.
    EXPECT_EQ(Form->DirtyRect().Bottom, Back()->GetHeight());
    // No reflection: the rows below the form stay as they were.
    Form->FReflection = 0;
    Fill(kMarker);
    PaintAll();
    EXPECT_EQ(PixelAt(Back(), 10, hb + 2), kMarker);
}

TEST_F(SynthOSDPaint, EdgeSizingLeavesTheViewOut) {
    View(vmMeter);
    Plug->FMeters[0].Displayed = Plug->FMeters[1].Displayed = 0.5f;
    const TRect v = Form->FViewRect;
    const Int32 h = Form->FMeterDIB->GetHeight(), f = h - Round(0.5 * h), x = v.Left + Form->FBarWidth / 2;
    struct Case {
        const char* Name;
        Int32 Drag;
        bool Drawn;
    } cases[] = {{"idle", 0, true}, {"moved", -2, true}, {"sized by an edge", 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->SetDrag(c.Drag);
        PaintAll();
        // The bar from its top down shows the lit picture; above it the layer.
        EXPECT_TRUE(SameAsLayer(x, v.Top + f - 1));
        EXPECT_EQ(PixelAt(Back(), x, v.Top + f) == PixelAt(Form->FMeterDIB, Form->FBarWidth / 2, f), c.Drawn);
        EXPECT_EQ(SameAsLayer(x, v.Bottom - 1), !c.Drawn);
        // The right bar from the right half of the picture.
        const Int32 xr = v.Right - Form->FBarWidth + 2;
        EXPECT_EQ(PixelAt(Back(), xr, v.Top + f) == PixelAt(Form->FMeterDIB, Form->FBarWidth + 2, f), c.Drawn);
    }
    Form->SetDrag(0);
}

TEST_F(SynthOSDPaint, HintBandFadesNearTheInnerEdgesAndLightsTheMarkers) {
    View(vmOscilloscope);
    Resize(301, 200);
    const TRect I = Form->FInnerRect;
    const Int32 lane = Form->FLaneY[0];
    ASSERT_EQ(Form->FGlowMarks.size(), 1u);
    const TOSDTarget loc = Form->ColorTarget(osHintLocation);
    struct Case {
        Int32 Y;
        Int32 Opacity; // the line's
    } cases[] = {{I.Top + 60, loc.Opacity},       {I.Top + 40, loc.Opacity},     {I.Top + 24, loc.Opacity / 2},
                 {I.Top + 8, 0},                  {I.Bottom - 1 - 24, loc.Opacity / 2}, {lane, loc.Opacity}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Y);
        Form->FHintBand = MakeRect(Form->FHintBand.Left, c.Y, Form->FHintBand.Right, c.Y + 1);
        PaintAll();
        const Int32 x = Form->FHintBand.Left + 5 + 40;
        // The line over the layer at its opacity.
        TDIB* one = New<TDIB>();
        one->SetSize(1, 1, 32);
        one->FillRect(MakeRect(0, 0, 1, 1), PixelAt(Form->FBackDIB, x, c.Y), 256);
        one->FillRect(MakeRect(0, 0, 1, 1), loc.Color, c.Opacity / 3);
        one->FillRect(MakeRect(0, 0, 1, 1), loc.Color, c.Opacity);
        if (c.Opacity > 0) EXPECT_EQ(PixelAt(Back(), x, c.Y), PixelAt(one, 0, 0));
        else EXPECT_TRUE(SameAsLayer(x, c.Y));
        one->Free();
    }
    // The markers glow only when the line comes near the lane: compare the
    // band's left end at the lane and 60 rows away.
    Form->FHintBand = MakeRect(Form->FHintBand.Left, lane, Form->FHintBand.Right, lane + 1);
    PaintAll();
    const TPixel atLane = PixelAt(Back(), Form->FHintBand.Left + 5, lane);
    Form->FGlowMarks.clear();
    PaintAll();
    EXPECT_NE(PixelAt(Back(), Form->FHintBand.Left + 5, lane), atLane);
    Form->FHintBand.Top = INT_MAX;
}

TEST_F(SynthOSDPaint, HintTextInTheHintRectangle) {
    View(vmVectorscope);
    auto changed = [&] {
        PaintAll();
        Int32 n = 0;
        const TRect r = Form->FHintRect;
        for (Int32 y = r.Top; y < r.Bottom; ++y)
            for (Int32 x = r.Left; x < r.Right; ++x) n += !SameAsLayer(x, y);
        return n;
    };
    EXPECT_EQ(changed(), 0);
    Form->FHintText = L"-6.0 dB";
    EXPECT_GT(changed(), 10);
    Editor->Targets[osHint].Opacity = 0;
    EXPECT_EQ(changed(), 0);
    Form->FHintText.clear();
}

TEST_F(SynthOSDPaint, TheViewsFromLiveValues) {
    // Oscilloscope: a sine of amplitude 0.5 peaks Round(0.5 a) above the lane.
    View(vmOscilloscope);
    Sine(0.5f, 0.5f, 4410);
    Scope->FMinMaxThreshold = 0;
    PaintAll();
    const TRect v = Form->FViewRect;
    const Int32 a = Form->FLaneY[0] - v.Top;
    Int32 top = INT_MAX;
    for (Int32 y = v.Top; y < v.Bottom; ++y)
        for (Int32 x = v.Left + 20; x < v.Right - 20; ++x)
            if (!SameAsLayer(x, y)) top = std::min(top, y);
    EXPECT_NEAR(top, Form->FLaneY[0] - Round(0.5 * a), 1);
    // Vectorscope: the envelope is carried in the instance between paints.
    View(vmVectorscope);
    Sine(0.5f, 0.5f);
    Plug->FVectorEnvelope = 0;
    Plug->FVectorDecay = 0.99f;
    PaintAll();
    EXPECT_GT(Plug->FVectorEnvelope, 0.0f);
    // Zero gain shows nothing in the scope views' mapping.
    Scope->FVisualGain = 0;
    EXPECT_EQ(Form->DisplayToLevel(0.5f), 0.0f);
    EXPECT_EQ(Form->LevelToDisplay(0.5f), 0.0f);
    Scope->FVisualGain = 1;
    // Spectrum: the picture exists only in its view, sized to the view.
    View(vmSpectrum);
    ASSERT_NE(Form->FSpectroDIB, nullptr);
    EXPECT_EQ(Form->FSpectroDIB->GetWidth(), Form->FViewRect.Width());
    EXPECT_EQ(Form->FMeterDIB, nullptr);
    View(vmOscilloscope);
    EXPECT_EQ(Form->FSpectroDIB, nullptr);
    EXPECT_EQ(Form->FSpectroColumn, 0);
    // The pinch envelope follows the option.
    EXPECT_EQ(Scope->FPinchEnvelope.size(), size_t(Form->FViewRect.Width()));
    Form->FPinch = false;
    Form->RenderBackground();
    EXPECT_TRUE(Scope->FPinchEnvelope.empty());
}

TEST_F(SynthOSDPaint, InnerMarginsAndTheMiniView) {
    struct Case {
        Int32 W, H;
        bool Mini;
        Int32 Margin;
    } cases[] = {{41, 41, false, 8}, {341, 341, false, 14}, {1041, 791, false, 14}, {301, 125, false, 9}, {71, 71, true, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H));
        Form->FMiniView = c.Mini;
        Resize(c.W, c.H);
        EXPECT_EQ(Form->ClientMargins(), MakeRect(c.Margin, c.Margin, c.Margin, c.Margin));
        EXPECT_EQ(Form->FViewRects[c.Mini ? 1 : 0], Form->LayeredBounds());
        EXPECT_EQ(Form->FLastWidth, c.W);
    }
    // No title in the mini view.
    for (const TOSDLabel& l : Form->FLabels) EXPECT_NE(l.Text, L"Lumacrest");
    Form->FMiniView = false;
}

TEST_F(SynthOSDPaint, EverySizeRendersAndPaintsInsideItsBitmaps) {
    Sine(0.9f, -0.4f);
    struct Size {
        Int32 W, H;
    } sizes[] = {{1, 1}, {41, 41}, {1, 1000}, {4000, 10}, {1041, 791}};
    for (const Size& s : sizes)
        for (Int32 mode = 0; mode < 4; ++mode)
            for (bool background : {true, false}) {
                SCOPED_TRACE(std::to_string(s.W) + " x " + std::to_string(s.H) + " view " + std::to_string(mode) +
                             (background ? "" : " bare"));
                Form->FBackground = background;
                Plug->FParams[1] = mode;
                Plug->FMeters[0].Displayed = 0.7f;
                Plug->FMeters[0].HoldLevel = 0.9f;
                Resize(s.W, s.H);
                const TRect b = Form->LayeredBounds();
                // The back buffer keeps to the size limits; the layer follows the bounds.
                EXPECT_GE(Back()->GetWidth(), std::min(b.Width(), 1041));
                EXPECT_EQ(Form->FBackDIB->GetWidth(), b.Width());
                EXPECT_EQ(Form->FBackDIB->GetHeight(), b.Height());
                const TRect v = Form->FViewRect;
                EXPECT_GE(v.Left, 0);
                EXPECT_GE(v.Top, 0);
                EXPECT_LE(v.Right, b.Width());
                EXPECT_LE(v.Bottom, b.Height());
                EXPECT_TRUE(std::isfinite(Form->FGlowFalloff));
                if (mode == vmMeter) {
                    EXPECT_GE(Form->FBarWidth, 0);
                    EXPECT_EQ(Form->FMeterDIB->GetWidth(), 2 * Form->FBarWidth);
                }
                Fill(kMarker);
                PaintAll();
                EXPECT_TRUE(SameAsLayer(0, 0));
            }
    Form->FBackground = true;
}


TEST_F(SynthOSDPaint, ContactSheetOfTheFourViews) {
    // Each view at the default size and look: the static layer on the left,
    // one painted frame (form and reflection) on the right, over grey.
    const Int32 W = 301, H = 125, R = 41, Pad = 4;
    const Int32 SheetW = 2 * W + 3 * Pad, SheetH = 4 * (H + R) + 5 * Pad;
    TOwned<TDIBmp> sheetOwner(New<TDIBmp>());
    TDIBmp& sheet = *sheetOwner;
    sheet.SetSize(SheetW, SheetH, 32);
    sheet.FillRect(MakeRect(0, 0, SheetW, SheetH), 0xFF606060, 256);
    Resize(W, H);
    Editor->OSep = 500;
    Scope->FStereoSplit = true;
    Scope->FMinMaxThreshold = 0;
    Form->FLissajouMode = 1;
    Form->FLineThickness = 1.5f;
    Form->FSpectroColumn = 0;
    for (Int32 mode = 0; mode < 4; ++mode) {
        View(mode);
        Sine(0.7f, mode == vmVectorscope ? 0.3f : 0.5f, mode == vmOscilloscope ? 4410 : 441);
        Plug->FMeters[0].Displayed = 0.6f;
        Plug->FMeters[0].HoldLevel = 0.75f;
        Plug->FMeters[1].Displayed = 0.45f;
        Plug->FMeters[1].HoldLevel = 0.46f;
        Plug->FVectorEnvelope = 0;
        Plug->FVectorDecay = 0.999f;
        if (mode == vmSpectrum) {
            // A few lit columns with the newest at the write column.
            TDIB* s = Form->FSpectroDIB;
            for (Int32 x = 0; x < 40; ++x)
                s->FillRect(MakeRect(x, s->GetHeight() - 2 * x - 10, x + 1, s->GetHeight()), 0xC0C06000, 256);
            Form->FSpectroColumn = 40;
        }
        Fill(0);
        PaintAll();
        const Int32 y = Pad + mode * (H + R + Pad);
        Form->FBackDIB->DrawAlpha(&sheet, Pad, y, Form->FBackDIB->BoundsRect(), 256);
        Back()->DrawAlpha(&sheet, 2 * Pad + W, y, Back()->BoundsRect(), 256);
    }

    ExpectMatchesReference(sheet, LC_TEST_SOURCE_DIR, L"osd_contact_sheet.png", 2, 0);
}
