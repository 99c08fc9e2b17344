// portable: the colour helpers that are not inline: shades and the
// hue-lightness-saturation conversions.
#include "AllTools.h"

using alltools_detail::ByteOf;

// Derives darker, lighter and mixed colours from packed ones. The shade functions turn a weighted
// luminance into one signed amount and let ColorAdd apply it to the three colour bytes with
// saturation; TColorShades keeps that amount so further shades need no new luminance. The mixing
// path converts bytes to hue, lightness and saturation, recombines them and converts back with
// clamping.
Cardinal ShadeColor(Cardinal A, Cardinal B, Int32 F1, Int32 F2) {
    // The weights add up to 16384, so the result is the luminance times 2^14.
    auto luma14 = [](Cardinal c) -> Int64 { return ByteOf(c, 0) * 4899 + ByteOf(c, 1) * 9617 + ByteOf(c, 2) * 1868; };
    const Int64 la = luma14(A), lb = luma14(B);
    // 32-bit products, as the weights and factors 0..256 keep them.
    const Int32 x = static_cast<Int32>(la * (256 - static_cast<Int64>(F1)));
    const Int32 y = static_cast<Int32>(lb * (256 - static_cast<Int64>(F2)));
    // The smaller product is the darker target. With grey 200 for A, grey 100 for B, F1 = 64 and
    // F2 = 0, the targets are 150 and 100, so d is 100.
    const Int32 m = x < y ? x : y;
    // The shift by 22 removes the 14 weight bits and the 8 factor bits.
    const Cardinal d = static_cast<Cardinal>(static_cast<Int32>(la * 256) - static_cast<Int64>(m)) >> 22;
    return (ColorAdd(A, -static_cast<Int32>(d)) & 0x00FFFFFFu) | 0xFF000000u;
}

namespace {
Int64 Luma16(Cardinal c) { return ByteOf(c, 0) * 19595 + ByteOf(c, 1) * 38470 + ByteOf(c, 2) * 7471; }
constexpr Single TwoPowMinus24 = 1.0f / 16777216.0f;
} // namespace

Single LuminanceShades(Cardinal C, Cardinal& Darker, Cardinal& Lighter, Int32 Amount) {
    // A 64-bit product: amounts above 128 would overflow 32 bits.
    const Single v = static_cast<Single>(Luma16(C) * Amount) * TwoPowMinus24;
    const Int32 r = Round(v);
    Darker = ColorAdd(C, -r);
    Lighter = ColorAdd(C, r);
    return v;
}

void LuminanceShadesEx(Cardinal C, Cardinal& Darker, Cardinal& Lighter, Int32 DarkAmount, Int32 LightAmount) {
    const Single l = static_cast<Single>(Luma16(C)) * TwoPowMinus24;
    Darker = ColorAdd(C, -Round(l * static_cast<Single>(DarkAmount)));
    Lighter = ColorAdd(C, Round(l * static_cast<Single>(LightAmount)));
}

namespace {
Single HueChannel(Single m1, Single m2, Double h) {
    // One turn is enough, as callers pass a hue of 0..1 shifted by at most a third.
    if (h < 0) h += 1;
    else if (h > 1) h -= 1;
    if (h < 1.0 / 6.0) return m1 + (m2 - m1) * static_cast<Single>(h) * 6.0f;
    if (h < 0.5) return m2;
    if (h < 2.0 / 3.0) return static_cast<Single>(m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6.0);
    return m1;
}

Cardinal ChannelByte(Single v) {
    // Lightness or saturation outside 0..1 must not spill into the next byte.
    const Int32 b = Round(static_cast<Double>(v) * 255.0);
    return static_cast<Cardinal>(b < 0 ? 0 : b > 255 ? 255 : b);
}
} // namespace

void HLSToRGB(Single H, Single L, Single S, Single& R, Single& G, Single& B) {
    // Written as a negation so a NaN saturation also gives grey.
    if (!(S > 0)) {
        R = G = B = L;
        return;
    }
    // m1 and m2 are the lowest and highest channel, with L midway. L = 0.5, S = 1 and H = 0 give 0
    // and 1, so red is 1 and the others 0.
    const Single m2 = L <= 0.5f ? L * (1 + S) : L + S - L * S;
    const Single m1 = 2 * L - m2;
    R = HueChannel(m1, m2, H + 1.0 / 3.0);
    G = HueChannel(m1, m2, H);
    B = HueChannel(m1, m2, H - 1.0 / 3.0);
}

Cardinal HLSToColor(Single H, Single L, Single S) {
    Single r, g, b;
    HLSToRGB(H, L, S, r, g, b);
    return ChannelByte(r) | ChannelByte(g) << 8 | ChannelByte(b) << 16;
}

void RGBToHLS(Single R, Single G, Single B, Single& H, Single& L, Single& S) {
    const Single mx = Max3Single(R, G, B), mn = Min3Single(R, G, B);
    L = (mx + mn) * 0.5f;
    const Single d = mx - mn;
    // Grey has no hue, and returning here avoids dividing by a zero d.
    if (d == 0) {
        H = 0;
        S = 0;
        return;
    }
    S = L < 0.5f ? d / (mx + mn) : d / (2 - mx - mn);
    const Single inv = 1.0f / d;
    // Runs from 1/2 for the largest channel to 2/3 for the smallest; the halves cancel in the
    // differences below. Pure green gives 2/3 - 2/3 + 1/3 = 1/3.
    auto delta = [&](Single c) { return static_cast<Single>(((mx - c) * (1.0 / 6.0) + d * 0.5) * inv); };
    const Single dr = delta(R), dg = delta(G), db = delta(B);
    if (R == mx)
        H = db - dg;
    else if (G == mx)
        H = static_cast<Single>(dr - db + 1.0 / 3.0);
    else
        H = static_cast<Single>(dg - dr + 2.0 / 3.0);
    // Red with more blue than green comes out negative: magenta gives -1/6 and wraps to 5/6.
    if (H < 0)
        H += 1;
    else if (H > 1)
        H -= 1;
}

void ColorToHLS(Cardinal C, Single& H, Single& L, Single& S) {
    constexpr Single k = 0.003921569f;
    RGBToHLS(ByteOf(C, 0) * k, ByteOf(C, 1) * k, ByteOf(C, 2) * k, H, L, S);
}

Cardinal ColorMixHLS(Cardinal A, Cardinal B, Single MaxSaturation) {
    Single ha, la, sa, hb, lb, sb;
    ColorToHLS(A, ha, la, sa);
    ColorToHLS(B, hb, lb, sb);
    // Takes B's hue and capped saturation at A's lightness; byte 3 of the result is 0.
    return HLSToColor(hb, la, sb < MaxSaturation ? sb : MaxSaturation);
}

void TColorShades::Init(Cardinal C, Int32 Amount) {
    Color = C;
    Luminance = LuminanceShades(C, Darker, Lighter, Amount);
}

// Scales the unrounded luminance from Init, so Factor 0.5 moves about half as far as Lighter.
Cardinal TColorShades::Shade(Single Factor) const { return ColorAdd(Color, Round(Luminance * Factor)); }
