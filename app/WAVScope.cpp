// The scope control and its waveform drawers. The spectrum analysis lies in
// WAVScopeSpectrum.cpp.
#include "WAVScope.h"

#include "AllTools.h"
#include "IppEntries.h"
#include "QuickDispMetrics.h"

#include <algorithm>
#include <cmath>

namespace {

// Span ends far outside the bitmap stay finite and out of sight.
inline Single ClampRow(Double Y, Int32 Height) { return Single(std::clamp(Y, 0.0, Double(Height - 1))); }

// Both halves are signed 16-bit values: 0x0005FFFE holds min -2 and max 5.
inline Int16 PackedMin(Int32 Packed) { return Int16(Packed & 0xFFFF); }
// Shifted as unsigned; the narrowing to Int16 then restores the sign.
inline Int16 PackedMax(Int32 Packed) { return Int16(Cardinal(Packed) >> 16); }
// min 32767 in the low half, max -32768 in the high half: nothing merged yet.
constexpr Int32 EmptyMinMax = Int32(0x80007FFF);

// X0 further out than this lies outside any bitmap; keeps the 1/4096-pixel
// positions far from overflow.
constexpr Int64 FarColumn = Int64(1) << 40;

} // namespace

// ---------------------------------------------------------------------------
// TCustomWAVScope

TCustomWAVScope::TCustomWAVScope(TComponent* AOwner) : TQuickGraphicControl(AOwner) {
    // Tells the VCL that the control covers its whole area, so what lies behind it need not be
    // painted first.
    ControlStyle |= csOpaque;
    FLineColors[0][0] = FLineColors[0][1] = FLineColors[1][0] = FLineColors[1][1] = 0xFFFFFF;
}

void TCustomWAVScope::BeforeDestruction() {
    FreeAndNil(FPicture);
    TQuickGraphicControl::BeforeDestruction();
}

void TCustomWAVScope::Dispatch(TMessage& Message) {
    TQuickGraphicControl::Dispatch(Message);
    // Runs after the base has handled the message, since Resize reads Width and Height.
    if (Message.Msg == WM_WINDOWPOSCHANGED) Resize();
}

void TCustomWAVScope::SetLineColor(TColor Value) {
    FLineColors[0][0] = FLineColors[0][1] = FLineColors[1][0] = FLineColors[1][1] = Value;
}

// With a picture, painting only copies what Redraw last drew there. Without one, the waveform or
// the OnPaint handler draws straight to the canvas on each paint.
void TCustomWAVScope::Paint() {
    TQuickControlCanvasEx* c = Canvas();
    TDIB* target = c ? c->DIB : nullptr;
    if (!target) return;
    if (FPicture) {
        // Only the upper half is shown; the lower half keeps the background that RestorePicture
        // copies up.
        FPicture->CopyRectTo(target, 0, 0, TRect{0, 0, FPicture->GetWidth(), FLaneHeight});
    } else if (OnPaint) {
        OnPaint(this);
    } else {
        RestorePicture();
        DrawContent();
    }
}

void TCustomWAVScope::Resize() {
    ResizePicture(Width(), Height());
    TQuickGraphicControl::Resize();
}

// The picture is twice the control's height: at 300 by 80 it is 300 by 160, with rows 0 to 79
// visible and 80 to 159 background. An unchanged size returns early and keeps the contents; a new
// size clears both halves. A picture without a bit depth yet gets 32 bits.
void TCustomWAVScope::ResizePicture(Int32 AWidth, Int32 AHeight) {
    if (!FPicture || (FPicture->GetWidth() == AWidth && FLaneHeight == AHeight)) return;
    FLaneHeight = AHeight;
    FPicture->SetSize(AWidth, 2 * AHeight, FPicture->BitCount() ? FPicture->BitCount() : 32);
    ClearPicture();
}

void TCustomWAVScope::ClearPicture() {
    if (FPicture) FPicture->FillRect(FPicture->BoundsRect(), 0xFF000000, 256);
}

// Wipes the last drawing by copying the background half over the visible one. Does nothing without
// a picture.
void TCustomWAVScope::RestorePicture() {
    if (FPicture)
        FPicture->CopyRectTo(FPicture, 0, 0, TRect{0, FLaneHeight, FPicture->GetWidth(), 2 * FLaneHeight});
}

void TCustomWAVScope::ClearSample(bool ARedraw) {
    FSample = nullptr;
    if (ARedraw) Redraw(true);
}

// Renders into the picture if there is one. Otherwise nothing is drawn here, and the drawing
// happens in Paint after the invalidation.
void TCustomWAVScope::Redraw(bool DoInvalidate) {
    if (FPicture) {
        if (OnPaint) {
            OnPaint(this);
        } else {
            RestorePicture();
            DrawContent();
        }
    }
    if (DoInvalidate) Invalidate();
}

void TCustomWAVScope::DrawRegionMarks(TDIB* Target, const TRect& R) {
    if (!Target || !FSample || FSample->Length <= 0 || !Target->CanDrawPixels()) return;
    const TDispMetrics* dm = GetDispMetrics(this);
    const Int32 s3 = dm ? dm->ScaleInt(3) : 3, s5 = dm ? dm->ScaleInt(5) : 5;
    // The flag size is a sixteenth of the height, held between 3 and 5 scaled pixels. Unscaled, a
    // height of 64 gives 4, 200 gives 5 and 20 gives 3.
    const Int32 T = std::min(std::max(s3, (R.Bottom - R.Top) >> 4), s5);
    const Int32 width = R.Right - R.Left;
    const Int64 length = FSample->Length;
    const TRect clip = Target->GetClipRect();

    // Maps a frame to its column over the whole sample: frame 500 of 1000 in a width of 200 lies
    // 100 columns from the left. The product is formed in 64 bits, as width times frame can exceed
    // 32.
    auto columnOf = [&](Int64 Frame) { return R.Left + Int32(MulDiv64(width, Frame, length)); };
    // Rows 0..T from the top: row i covers T - i pixels from the mark in its
    // direction, and from row 1 on the next pixel at a third of the opacity.
    auto flag = [&](Int32 X, Int32 Dir, Cardinal Color, Int32 Opacity) {
        for (Int32 i = 0; i <= T; ++i) {
            const Int32 y = R.Top + i, n = T - i;
            if (n > 0) {
                const Int32 last = X + Dir * (n - 1);
                // Dir -1 runs leftwards, so the ends are sorted, and 1 is added because the right
                // edge is exclusive. With T = 3 the rows are 3, 2, 1 and 0 pixels wide.
                Target->FillRect(TRect{std::min(X, last), y, std::max(X, last) + 1, y + 1}, Color, Opacity);
            }
            const Int32 x = X + Dir * n;
            if (i >= 1 && x >= clip.Left && x < clip.Right && y >= clip.Top && y < clip.Bottom)
                Target->BlendPixel(x, y, Color, Opacity / 3);
        }
    };
    auto mark = [&](const TWAVRegion& Region, Cardinal Color, bool IsLoop) {
        // A negative start means there is no region to mark.
        if (Region.Start < 0) return;
        const Int32 start = columnOf(Region.Start);
        const bool hasEnd = Region.End != 0x7FFFFFFF;
        // End is the last frame inside the region, so the mark goes on the column before the one
        // where the next frame starts. With 1000 frames over 200 columns, End 499 gives 100 - 1 =
        // 99. An End of 0x7FFFFFFF means open-ended and gets no end flag.
        const Int32 end = hasEnd ? columnOf(Int64(Region.End) + 1) - 1 : start;
        if (!IsLoop) {
            flag(start, 1, Color, 256);
            if (hasEnd) flag(end, -1, ColorAdd(Color, -40), 256);
            return;
        }
        Target->FillRect(TRect{start, R.Top, start + 1, R.Bottom}, Color, 220);
        Target->FillRect(TRect{end, R.Top, end + 1, R.Bottom}, Color, 220);
        // Tints only the columns strictly between the two lines, and only if there are some. The
        // pen mode is put back because the target is shared with other drawing.
        if (end - start > 1) {
            const Int32 mode = Target->PenMode();
            Target->SetPenMode(pmAdd);
            Target->FillRect(TRect{start + 1, R.Top, end, R.Bottom}, ColorScaleRGB(Color, 20), 256);
            Target->SetPenMode(mode);
        }
    };
    // Colours repeat after eight regions, so region 8 looks like region 0. The loop comes last and
    // lies over the flags.
    for (size_t i = 0; i < FSample->Regions.size(); ++i) mark(FSample->Regions[i], RegionColors[i % 8], false);
    mark(FSample->Loop, RegionColors[0], true);
}

// ---------------------------------------------------------------------------
// THQWAVScope: construction and the control's own drawing

THQWAVScope::THQWAVScope(TComponent* AOwner) : TCustomWAVScope(AOwner) {
    FResampler = New<TResampler>();
    FResampler->SetQuality(256);
    // The curve reads silence before frame 0 and after the last frame.
    FResampler->FZeroEdges = true;
}

void THQWAVScope::BeforeDestruction() {
    FWorkerJobOn = false;
    SetAnalysisSize(0, 0);
    FreeAndNil(FResampler);
    FWeighting.clear();
    TCustomWAVScope::BeforeDestruction();
}

void THQWAVScope::SetLineColor(TColor Value) {
    TCustomWAVScope::SetLineColor(Value);
    const Cardinal v = Cardinal(Value);
    // Swaps red and blue, keeps green and makes the colour opaque: 0x0080FF becomes 0xFFFF8000.
    FLineColorARGB = (v & 0xFF00FF00u) | ((v & 0xFF) << 16) | ((v >> 16) & 0xFF) | 0xFF000000u;
}

// Prefers the picture and falls back to the canvas. The marks follow the wave so that they lie on
// top of it.
void THQWAVScope::DrawContent() {
    if (!FSample) return;
    TDIB* target = FPicture;
    if (!target) {
        TQuickControlCanvasEx* c = Canvas();
        target = c ? c->DIB : nullptr;
    }
    if (!target) return;
    const TRect r{0, 0, Width(), Height()};
    DrawWave(target, r, FLineColorARGB);
    DrawRegionMarks(target, r);
}

void THQWAVScope::Resize() {
    TCustomWAVScope::Resize();
    // Only the spectrum display needs an analysis size. It is about one and a half times the
    // height, 151 for a height of 100, and reaches the cap of 2048 from a height of 1365.
    if (FDisplayMode == 0)
        SetAnalysisSize(0, 0);
    else
        SetAnalysisSize(std::min((3 * Height() + 3) / 2, 2048), 0);
}

void THQWAVScope::SetStereoSplit(bool Value) {
    FStereoSplit = Value;
    Resize();
    Redraw(true);
}

// ---------------------------------------------------------------------------
// Waveform drawers

Single THQWAVScope::EnvelopeFactor(Int64 Column, Int64 Base) const {
    // No envelope means full height. Columns outside the table take its first or last factor, so
    // callers need no range check.
    if (FPinchEnvelope.empty()) return 1;
    const Int64 i = std::clamp<Int64>(Column - Base, 0, Int64(FPinchEnvelope.size()) - 1);
    return FPinchEnvelope[size_t(i)];
}

void THQWAVScope::DrawWave(TDIB* Target, const TRect& R, Cardinal Color) {
    if (!FSample || !Target || R.Right <= R.Left) return;
    // Frames per pixel with the whole sample fitted to the width: 44100 frames over 300 pixels
    // give 147.
    const Double spp = Double(FSample->Length) / (R.Right - R.Left);
    if (FDisplayMode == 1) {
        DrawSpectrogram(Target, R);
        return;
    }
    const bool stereo = FStereoSplit && FSample->Channels == 2;
    // At a height of 101, half is 50. Split, it becomes 24.5 with centres at rows 24.5 and 75.5,
    // so the lanes span rows 0 to 49 and 51 to 100 with one row between them.
    Single half = Single((R.Bottom - R.Top - 1) / 2);
    if (stereo) half = (half - 1) * 0.5f;
    const Double centres[2] = {R.Top + half, R.Bottom - 1 - half};
    auto lane = [&](Double CenterY, Int8 Channel) {
        // From the threshold up, a pixel covers enough frames to be drawn from their min and max;
        // below it the curve between frames is resampled. Channel -1 stands for the mix of both
        // channels.
        if (spp >= FMinMaxThreshold)
            DrawWaveMinMax(Target, R.Left, spp, CenterY, half, Color, FOpacity, Channel);
        else
            DrawWaveInterpolated(Target, R.Left, spp, CenterY, half, Color, FOpacity, Channel);
    };
    if (!stereo) {
        lane(centres[0], -1);
    } else {
        lane(centres[0], 0);
        lane(centres[1], 1);
    }
}

// Resamples the sample to one value per pixel, then draws each column as the vertical span between
// its own value and the next column's, so the trace has no gaps.
void THQWAVScope::DrawWaveInterpolated(TDIB* Target, Int64 X0, Double SamplesPerPixel, Double CenterY, Double Scale,
                                       Cardinal Color, Int32 Opacity, Int8 Channel) {
    if (!FSample || FSample->Length <= 0 || !Target || !Target->CanDrawPixels() || !FResampler) return;
    const TRect clip = Target->GetClipRect();
    if (Target->ClipIsEmpty() || X0 > clip.Right + 1) return;
    X0 = std::max(X0, -FarColumn);
    Int64 x = X0, skip = 0;
    // Pixels left of the clip are skipped, except one that feeds the first visible column. With X0
    // = -100 and the clip at 0, skip is 99 and x is -1.
    if (X0 < clip.Left - 1) {
        skip = clip.Left - 1 - X0;
        x = clip.Left - 1;
    }
    // With x = 0 and the clip ending at 10, there are 12 points, for pixels -1 to 10. The last one
    // is needed because column 9 runs to the value at pixel 10.
    const Int64 count = clip.Right - x + 2; // output point i is the curve at pixel x - 1 + i
    if (count < 2) return;
    // Two floats per point leave room for stereo frames; a mono sample uses the first half.
    std::vector<Single> buffer(size_t(2 * count));
    ippsZero_8u(reinterpret_cast<Ipp8u*>(buffer.data()), Int32(buffer.size() * sizeof(Single)));

    // Skip 0 steps back before frame 0: the resampler reads silence there.
    FResampler->SetSource(FSample, false, 0, -1, -1, -1);
    FResampler->SetRatio(SamplesPerPixel);
    FResampler->Advance(Double(skip - 1));
    FResampler->Process(buffer.data(), Int32(count), false);

    // One channel of a stereo sample is read in place, as every second float from Channel on. For
    // the mix, both are folded together at half gain, and the values then lie side by side.
    Int32 stride = 1, first = 0;
    if (FSample->Channels == 2) {
        if (Channel == 0 || Channel == 1) {
            stride = 2;
            first = Channel;
        } else {
            StereoToMonoGain(buffer.data(), buffer.data(), Int32(count), 0.5f);
        }
    }
    const Int64 base = std::max(X0, Int64(clip.Left)) - 2;
    const Double gain = Scale * FVisualGain;
    const Int32 h = Target->GetHeight();
    // Rows count downwards, so a positive value moves up: 0.5 at a gain of 40 around row 50 gives
    // row 30.
    auto rowOf = [&](Int64 i, Int64 column) {
        return ClampRow(CenterY - Double(buffer[size_t(first + stride * i)]) * gain * EnvelopeFactor(column, base), h);
    };
    raster::TWaveColumns columns(Target->Surface(), Color, FGammaIndex);
    TWaveSpan span;
    // The point left of the first column seeds the span, so that column already has an earlier
    // value to join.
    const Single y0 = rowOf(0, x - 1);
    span.Update(y0, y0, 0, 1);
    for (Int64 i = 1; i < count; ++i) {
        const Int64 column = x - 2 + i; // shows the curve from its value at the column to the next
        const Single y = rowOf(i, column);
        span.Update(y, y, 0, 0);
        // Tested after the update, because columns outside the clip must still feed the span for
        // their neighbour.
        if (column < clip.Left || column >= clip.Right) continue;
        columns.Draw(Int32(column), ClampRow(span.PrevTop, h), ClampRow(span.Top, h), ClampRow(span.PrevBottom, h),
                     ClampRow(span.Bottom, h), Opacity);
    }
}

// Walks the sample in steps of a whole or half pixel. Each step merges the min and max of its
// frames into a span, and a step lying between two columns shares its opacity among them.
void THQWAVScope::DrawWaveMinMax(TDIB* Target, Int64 X0, Double SamplesPerPixel, Double CenterY, Double Scale,
                                 Cardinal Color, Int32 Opacity, Int8 Channel) {
    if (!FSample || FSample->Length <= 0 || !Target || !Target->CanDrawPixels()) return;
    const TRect clip = Target->GetClipRect();
    if (Target->ClipIsEmpty() || X0 > clip.Right + 1) return;
    X0 = std::max(X0, -FarColumn);
    // Keeps the indexes into the coverage table, w and Opacity - w, within 0 to 256.
    Opacity = std::clamp(Opacity, 0, 256);
    const Int32 sub = FHalfPixelColumns ? 2 : 1;
    const Int64 step = 4096 / sub; // in 1/4096 pixel
    const Double framesPerStep = SamplesPerPixel / sub;
    const Int32 gamma = FHalfPixelColumns ? 0 : std::min<Int32>(FGammaIndex, 3);
    const Int32* coverage = GammaTables[gamma];
    // A packed value of 16383 lands Scale times the visual gain away from the centre.
    const Double scaleUnit = Scale * FVisualGain / 16383;
    const Byte channelMode = Byte(Channel);
    const Int32 length = FSample->Length;

    TWAVMipMap* summary = nullptr;
    bool coarse = false;
    // Summaries pay only when a step covers enough frames: with a step size of 64 they are used
    // from 80 frames on. A negative setting also allows the coarse reading, from 192 frames on.
    if (FMipMapStep != 0) {
        const Int32 B = std::abs(FMipMapStep);
        const Int32 N = Round(framesPerStep);
        if (N >= (5 * B) / 4) summary = FSample->GetMipMap(B, channelMode);
        coarse = FMipMapStep < 0 && N >= 3 * B;
    }

    Int64 E = 0, x = X0;
    if (X0 < clip.Left - 1) {
        // E counts steps, not pixels, so the skipped distance doubles with half-pixel columns.
        E = (clip.Left - 1 - X0) * sub;
        x = clip.Left - 1;
    }
    // Begins one step left of x, so that a span exists before column x is reached.
    Int64 pos = x * 4096 - step;
    const Int64 end = Int64(clip.Right) * 4096;
    const Int64 base = std::max(X0, Int64(clip.Left)) - 2;
    auto spanOf = [&](Int32 Packed, Int64 Column, Single& Top, Single& Bottom) {
        const Double k = scaleUnit * EnvelopeFactor(Column, base);
        // The maximum gives the top, since rows grow downwards. Centre 60, max 16383 and 50 rows
        // of gain put the top at row 10.
        Top = Single(CenterY - PackedMax(Packed) * k);
        Bottom = Single(CenterY - PackedMin(Packed) * k);
    };

    // Each column gets up to three draws (the half steps and the step
    // before's part of it): written together, its rows are visited once.
    raster::TWaveColumns columns(Target->Surface(), Color, gamma);
    // The first frame of step E, in effect the product rounded down: step 3 at 2.5 frames per step
    // gives 7.5 - 0.5 = 7. Step 0 would give -0.5, hence the floor of 0.
    Int32 G = std::max(Round(Double(E) * framesPerStep - 0.5), 0);
    // Columns of a few frames each merge the frames' own min and max, worked
    // out once for the frames the steps reach.
    const Int32 few = ShortFrameRange(FSample->Channels);
    Int32 frameLo = 0, frameHi = 0; // FFrameMinMax holds frames frameLo .. frameHi - 1
    if (!summary && framesPerStep < few) {
        frameLo = std::min(G, length - 1);
        const Double steps = Double(end - pos) / Double(step) + 2;
        // Covers the frames the remaining steps can reach, with two to spare, but never past the
        // sample's end.
        frameHi = Int32(std::min<Double>(length, (Double(E) + steps) * framesPerStep + 2));
        // Two more that merge as nothing, so that three can be read from any frame.
        FFrameMinMax.assign(size_t(std::max(frameHi - frameLo, 0) + 2), EmptyMinMax);
        // An empty range makes the test in merge fail for every count, so each step then reads the
        // sample through DrawWaveData.
        if (frameHi <= frameLo || !FrameMinMax(FSample, frameLo, frameHi - frameLo, channelMode, FFrameMinMax.data()))
            frameHi = frameLo;
    }
    auto merge = [&](Int32 First, Int32 Count, Int32& Packed, TWAVMipMap* Summary) {
        // The worked-out frames serve only if the whole range lies inside them; a range that
        // sticks out at either end takes the other route.
        if (Count <= few && First >= frameLo && First + Count <= frameHi) {
            const Int32* m = FFrameMinMax.data() + (First - frameLo);
            if (Count <= 3) {
                // One, two or three frames without a branch on how many: the
                // rest stand in as nothing.
                const Int32 m1 = m[1], m2 = m[2];
                MergeMinMax(Packed, m[0]);
                MergeMinMax(Packed, Count > 1 ? m1 : EmptyMinMax);
                MergeMinMax(Packed, Count > 2 ? m2 : EmptyMinMax);
            } else {
                for (Int32 f = 0; f < Count; ++f) MergeMinMax(Packed, m[f]);
            }
        } else {
            // The coarse reading needs a summary, so it is dropped when the caller passes none.
            DrawWaveData(FSample, First, Count, channelMode, Packed, Summary, Summary && coarse);
        }
    };
    // The column draws go to the columns a batch at a time.
    constexpr Int32 Batch = 64;
    raster::TWaveColumns::TStep steps[Batch];
    Int32 held = 0;
    TWaveSpan span;
    {
        Int32 packed = EmptyMinMax;
        // Seeds the span with a single frame. G can equal the length when drawing starts at the
        // sample's end, hence the limit.
        merge(std::min(G, length - 1), 1, packed, nullptr);
        Single top, bottom;
        spanOf(packed, x - 1, top, bottom);
        span.Update(top, bottom, -1, 1);
    }
    while (pos < end && G <= length) {
        ++E;
        Int32 first = G;
        G = Round(Double(E) * framesPerStep - 0.5);
        // When steps are shorter than a frame, G may not move; the step then shows the same frame
        // again instead of nothing.
        Int32 count = std::max(1, G - first);
        // Keeps the range inside the sample and at least one frame long. With 100 frames, first 98
        // and count 5 become 98 and 2; first 100 becomes 99 with count 1.
        if (Int64(first) + count > length) {
            count = std::max(1, length - first);
            first = length - count;
        }
        Int32 packed = EmptyMinMax;
        merge(first, count, packed, summary);
        // Rounds down for negative positions too, where plain division would round towards zero:
        // -2048 gives column -1 and frac 2048, so frac stays within 0 to 4095.
        const Int64 column = pos >= 0 ? pos / 4096 : -((-pos + 4095) / 4096);
        const Int32 frac = Int32(pos - column * 4096);
        Single top, bottom;
        spanOf(packed, column, top, bottom);
        span.Update(top, bottom, -1, 0);
        // The part that falls on the next column: at opacity 256 and frac 2048 both columns get
        // 128, at frac 0 this one gets it all.
        const Int32 w = (Opacity * frac) >> 12;
        // Column + 1 gets coverage[w], column coverage[Opacity - w] (when Opacity > w).
        const Int32 here = Opacity > w && column >= clip.Left ? coverage[Opacity - w] : 0;
        // Each column is tested against the clip by itself, so a step across an edge still draws
        // its inner part.
        const Int32 next = w > 0 && column + 1 < clip.Right ? coverage[w] : 0;
        if (here > 0 || next > 0) {
            steps[held++] = {Int32(column), span.PrevTop, span.Top, span.PrevBottom, span.Bottom, here, next};
            if (held == Batch) {
                columns.Draw(steps, held);
                held = 0;
            }
        }
        pos += step;
    }
    // Draws what the last full batch left over; without it the rightmost columns would be missing.
    columns.Draw(steps, held);
}
