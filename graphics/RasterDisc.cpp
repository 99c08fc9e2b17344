// portable: anti-aliased discs and rings with analytic edge coverage, the sub-pixel
// disc, rounded rectangles, glows, the radial ramp ring and the lobed highlight disc.
#include "RasterSurface.h"

#include <numbers>

namespace raster {

namespace {

constexpr double kPi = std::numbers::pi;
// Keeps the divisor of the hole ramp away from zero: the ramp divides by twice (inner - 1), which
// vanishes at inner = 1. At this floor, 0.5 / t is 512.
constexpr float kMinHole = 1.0f / 1024.0f;

// The callers' tests of the form !(R > 0) already reject NaN, but infinity passes them, so sizes
// and positions go through here before any of them reaches the rounding.
bool Finite(std::initializer_list<double> v) {
    for (double x : v)
        if (!std::isfinite(x)) return false;
    return true;
}

// The box of a shape of outer radius rx (horizontally) and ry (vertically), clipped.
bool ShapeBox(const TSurface& s, double X, double Y, double rx, double ry, TRect& box) {
    // Keeps the columns whose distance from X is at most rx; the right and bottom edges are
    // exclusive. With X = 10.2 and rx = 3, Round(6.7) + 1 = 8 and Round(13.7) = 14, so columns 8
    // to 13 stay.
    const double hx = rx + 0.5, hy = ry + 0.5;
    box = {RoundPos(X - hx) + 1, RoundPos(Y - hy) + 1, RoundPos(X + hx), RoundPos(Y + hy)};
    return s.Drawable() && Intersect(box, s.Clip);
}

inline Int32 AlphaOf(double a) { return std::clamp(Round(a), 0, 256); }

// BlendPixel does not clip, so x and y must already lie inside a box from ShapeBox.
inline void Put(const TSurface& s, Int32 x, Int32 y, TPixel c, Int32 a) {
    if (a > 0) BlendPixel(s, x, y, c, a);
}

// The additive white path: every byte of the pixel gains the level, saturated.
inline void AddLevel(const TSurface& s, Int32 x, Int32 y, Int32 level) {
    // Writes four bytes per pixel whatever the surface holds, so callers test BytesPerPixel == 4
    // first. The lower clamp keeps a negative level from darkening.
    level = std::clamp(level, 0, 255);
    if (level == 0) return;
    Byte* p = s.At(x, y);
    for (Int32 i = 0; i < 4; ++i) p[i] = Byte(std::min(255, p[i] + level));
}

// All four bytes, alpha included, must be equal before one level can stand for the whole colour. v
// is written even when the answer is false.
inline bool GreyLevel(TPixel c, Int32& v) {
    v = ByteOf(c, 0);
    return ByteOf(c, 1) == v && ByteOf(c, 2) == v && ByteOf(c, 3) == v;
}

// Runs f with the clip narrowed to r, then restores it.
template <typename F> void WithClip(TSurface& s, TRect r, F f) {
    // The new clip is the overlap of r with the old one, so nested calls can only shrink it. When
    // nothing overlaps, f is not run at all.
    const TRect saved = s.Clip;
    if (Intersect(r, saved)) {
        s.Clip = r;
        f();
    }
    s.Clip = saved;
}

// Works byte by byte, so alpha is interpolated like the colours. t is not limited; a value outside
// 0..1 extrapolates and the clamp holds each byte to 0..255.
TPixel LerpColor(TPixel c1, TPixel c2, double t) {
    TPixel r = 0;
    for (Int32 i = 0; i < 4; ++i) {
        const float a = float(ByteOf(c1, i)), b = float(ByteOf(c2, i));
        const float v = a + (b - a) * float(t);
        r |= TPixel(std::clamp(Round(v), 0, 255)) << (8 * i);
    }
    return r;
}

} // namespace

void Disc(const TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity) {
    // Spans pay off for a full disc, with its solid middle, and for a thin ring, whose hole is
    // skipped. A ring of 9 and 10 gives 11.25 > 10 and goes to spans; 5 and 10 gives 6.25 and
    // tests every pixel of the box. A radius of 0 or less ends in DiscPixels, which rejects it.
    if (radius > 0 && (inner == 0 || inner * 1.25f > radius)) DiscSpans(s, x, y, inner, radius, color, opacity);
    else DiscPixels(s, x, y, inner, radius, color, opacity);
}

void DiscPixels(const TSurface& s, Single X, Single Y, Single inner, Single R, TPixel color, Single opacity) {
    TRect box;
    if (!(R > 0) || !(opacity > 0) || !Finite({X, Y, inner, R, opacity}) || !ShapeBox(s, X, Y, R, R, box)) return;
    // (R2 - d2) * k equals (R - d)(R + d) / 2R, which is close to R - d near the rim and needs no
    // square root. With R = 10 and d = 9.5 it gives 0.4875 instead of 0.5.
    const float A = opacity * 256.0f, k = 0.5f / R, R2 = R * R;
    const bool ring = inner > 1;
    // The hole's edge climbs from 0 at inner - 1 to full at about inner. With inner = 6, t is 5: d
    // = 5.5 gives 0.525 and d = 6 gives 1.1, cut to 1.
    const float t = std::max(inner - 1.0f, kMinHole), t2 = t * t, ki = 0.5f / t;
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        const float dy = py - Y;
        for (Int32 px = box.Left; px < box.Right; ++px) {
            const float dx = px - X, d2 = dx * dx + dy * dy;
            float c = std::min(1.0f, (R2 - d2) * k);
            // A pixel both outside the rim and inside the hole is not covered.
            if (ring) c = std::max(c, 0.0f) * std::max(std::min(1.0f, (d2 - t2) * ki), 0.0f);
            // The cap follows the multiplication, so an opacity above 1 hardens the edge: at
            // opacity 2 a coverage of 0.5 already reaches 256. Negative coverage in the corners of
            // the box becomes 0.
            Put(s, px, py, color, std::min(TruncSat(std::max(c, 0.0f) * A), 256));
        }
    }
}

void DiscSpans(const TSurface& s, Single X, Single Y, Single inner, Single R, TPixel color, Single opacity) {
    TRect box;
    if (!(R > 0) || !(opacity > 0) || !Finite({X, Y, inner, R, opacity}) || !ShapeBox(s, X, Y, R, R, box)) return;
    const float A = opacity * 256.0f, R2 = R * R, k = 0.5f / R;
    const bool ring = inner > 1;
    // The solid run of a full disc lies inside radius R - 1; below radius 1 there is none.
    const float t = ring ? std::max(inner - 1.0f, kMinHole) : std::max(R - 1.0f, 0.0f);
    // For a full disc of radius 1 or less t is 0, so only the divisor is raised to the minimum and
    // t2 keeps its true value.
    const float t2 = t * t, ki = 0.5f / std::max(t, kMinHole);
    // Divides every row into a left and a right run. The left one stops before cx and the right
    // one starts at cx or later, so no pixel is blended twice.
    const Int32 cx = std::clamp(Round(X), box.Left, box.Right);
    const Int32 solid = AlphaOf(A);
    auto edge = [&](Int32 px, Int32 py, float dy) {
        const float dx = px - X, d2 = dx * dx + dy * dy;
        float a;
        if (ring) a = std::max(std::min(1.0f, (R2 - d2) * k), 0.0f) * std::max(std::min(1.0f, (d2 - t2) * ki), 0.0f) * A;
        else a = std::min(A, (R2 - d2) * k * A);
        Put(s, px, py, color, AlphaOf(std::max(a, 0.0f)));
    };
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        const float dy = py - Y;
        // ho and hi are half the chords of the rim and of the inner circle, widened and narrowed
        // by half a pixel. For a full disc with R = 5, X = 10.2 and dy = 3 they are 4.5 and 2.146:
        // edge pixels 6 to 8, solid 9 to 11, edge 12 to 15. On rows that miss the inner circle hi
        // is -0.5 and both runs meet at cx.
        const float ho = std::sqrt(std::max(R2 - dy * dy, 0.0f)) + 0.5f;
        const float hi = std::sqrt(std::max(t2 - dy * dy, 0.0f)) - 0.5f;
        const Int32 ls = std::max(RoundPos(X - ho), box.Left), le = std::min(RoundPos(X - hi) + 1, cx);
        const Int32 rs = std::max(RoundPos(X + hi), cx), re = std::min(RoundPos(X + ho) + 1, box.Right);
        for (Int32 px = ls; px < le; ++px) edge(px, py, dy);
        // The limits are clamped again because le can lie left of the box when the centre is far
        // off to that side. A ring leaves this middle part untouched.
        if (!ring && rs > le) FillRect(s, {std::max(le, box.Left), py, std::min(rs, box.Right), py + 1}, color, solid);
        for (Int32 px = rs; px < re; ++px) edge(px, py, dy);
    }
}

void DiscSubpixel(TSurface& s, Single x, Single y, Single inner, Single radius, TPixel color, Single opacity) {
    s.PenMode = 3;
    // Each pass writes one colour byte with the centre a third of a pixel further right: for x =
    // 10 the centres are 9.667, 10 and 10.333. Mode 3 leaves the other bytes, alpha among them,
    // alone. On return the pen mode is 0, whatever it was before, and Channel stays at 2.
    for (Int32 c = 0; c < 3; ++c) {
        s.Channel = c;
        Disc(s, x + (c - 1) / 3.0f, y, inner, radius, color, opacity);
    }
    s.PenMode = 0;
}

namespace {
// R and B are exclusive, like the edges of TRect. In a corner index bit 0 means right and bit 1
// means bottom; the callers' lambdas decode it the same way.
struct TCorners {
    Int32 L, T, R, B, r;
    TRect Box(Int32 i) const { // 0 TL, 1 TR, 2 BL, 3 BR
        const Int32 x = (i & 1) ? R - r : L, y = (i & 2) ? B - r : T;
        return {x, y, x + r, y + r};
    }
    // The centre is the pixel just beyond the corner box, and the -1 on the far side makes the
    // corners mirror images. With L = 0, R = 20 and r = 4 the centres are 4 and 15, so columns 0
    // and 19 both lie 4 away.
    float Cx(Int32 i) const { return float((i & 1) ? R - r - 1 : L + r); }
    float Cy(Int32 i) const { return float((i & 2) ? B - r - 1 : T + r); }
};

Int32 CornerRadius(const TRect& rc, Int32 radius) {
    // Half the shorter side is the limit at which opposite corner boxes still do not overlap; a
    // side of 9 allows 4. A negative radius gives square corners.
    return std::max(0, std::min(radius, std::min(rc.Width(), rc.Height()) / 2));
}

// Runs f (corner index, its r x r box, whether it is rounded) for the four corners,
// each with the clip narrowed to the corner's box and restored afterwards.
template <typename F>
void EachCorner(TSurface& s, const TCorners& k, bool tl, bool tr, bool bl, bool br, F f) {
    const bool round[4] = {tl, tr, bl, br};
    for (Int32 i = 0; i < 4; ++i) {
        const TRect box = k.Box(i);
        // The narrowed clip is what cuts a whole disc down to its quarter, so the callbacks may
        // draw past the box. A corner outside the current clip is skipped.
        WithClip(s, box, [&] { f(i, box, round[i]); });
    }
}
} // namespace

void FillRoundRect(TSurface& s, const TRect& rc, Int32 radius, TPixel color, Int32 opacity, bool tl, bool tr,
                   bool bl, bool br) {
    if (opacity <= 0 || rc.Width() <= 0 || rc.Height() <= 0) return;
    const Int32 r = CornerRadius(rc, radius);
    const Int32 L = rc.Left, T = rc.Top, R = rc.Right, B = rc.Bottom;
    // These three rectangles and the four corner boxes tile the area without overlap; any overlap
    // would show as a darker or lighter patch at partial opacity. For 20 x 10 with r = 3, rows 3
    // to 6 run full width and the other rows only over columns 3 to 16.
    FillRect(s, {L, T + r, R, B - r}, color, opacity);
    FillRect(s, {L + r, T, R - r, T + r}, color, opacity);
    FillRect(s, {L + r, B - r, R - r, B}, color, opacity);
    if (r <= 0) return;
    const TCorners k{L, T, R, B, r};
    EachCorner(s, k, tl, tr, bl, br, [&](Int32 i, const TRect& box, bool round) {
        // The radius r + 1 makes coverage reach 0 one pixel outside the rectangle. Disc takes
        // opacity as a fraction, hence the division by 256.
        if (round) Disc(s, k.Cx(i), k.Cy(i), 0, float(r + 1), color, opacity / 256.0f);
        else FillRect(s, box, color, opacity);
    });
}

void FrameRoundRect(TSurface& s, const TRect& rc, Int32 radius, Int32 th, TPixel color, Int32 opacity, bool tl,
                    bool tr, bool bl, bool br) {
    if (opacity <= 0 || th <= 0) return;
    const Int32 v = std::min(rc.Width(), rc.Height());
    // A rectangle one pixel thin has no inside to leave free, so it is filled whole; an empty or
    // inverted one draws nothing.
    if (v <= 1) {
        if (v == 1) FillRect(s, rc, color, opacity);
        return;
    }
    // m is the part of the thickness beside the corner boxes and M is where the side bars may
    // start. With r = 6 and th = 2, the top band is 2 rows between the corners and the sides start
    // at row 6. With r = 2 and th = 5, rows 0 and 1 run between the corners, rows 2 to 4 run full
    // width and the sides start at row 5.
    const Int32 r = CornerRadius(rc, radius), m = std::min(r, th), M = std::max(r, th);
    const Int32 L = rc.Left, T = rc.Top, R = rc.Right, B = rc.Bottom;
    FillRect(s, {L, T + M, std::min(R, L + th), B - M}, color, opacity);
    FillRect(s, {std::max(L, R - th), T + M, R, B - M}, color, opacity);
    FillRect(s, {L + r, T, R - r, std::min(B, T + m)}, color, opacity);
    if (m < th) FillRect(s, {L, T + m, R, std::min(B, T + th)}, color, opacity);
    FillRect(s, {L + r, std::max(T, B - m), R - r, B}, color, opacity);
    if (m < th) FillRect(s, {L, std::max(T, B - th), R, B - m}, color, opacity);
    if (r <= 0) return;
    const TCorners k{L, T, R, B, r};
    EachCorner(s, k, tl, tr, bl, br, [&](Int32 i, const TRect& box, bool round) {
        if (round) {
            // With r = 6 and th = 2 the radii are 5 and 7, which leaves two pixels of line along
            // each axis. Once th reaches r, inner is 1 or less, Disc sees no hole and the corner
            // is filled.
            Disc(s, k.Cx(i), k.Cy(i), float(r + 1 - th), float(r + 1), color, opacity / 256.0f);
            return;
        }
        // Square corner: the band along the outer row, then the one along the outer column.
        const bool bottom = (i & 2) != 0, right = (i & 1) != 0;
        const TRect rowBand = bottom ? TRect{box.Left, box.Bottom - th, box.Right, box.Bottom}
                                     : TRect{box.Left, box.Top, box.Right, box.Top + th};
        const TRect colBand = right ? TRect{box.Right - th, box.Top, box.Right, box.Bottom}
                                    : TRect{box.Left, box.Top, box.Left + th, box.Bottom};
        FillRect(s, rowBand, color, opacity);
        // The column band gives up the rows that the row band has painted, otherwise their shared
        // square would be blended twice. Bands thicker than the box are cut by the narrowed clip.
        TRect rest = colBand;
        if (bottom) rest.Bottom = std::min(rest.Bottom, rowBand.Top);
        else rest.Top = std::max(rest.Top, rowBand.Bottom);
        FillRect(s, rest, color, opacity);
    });
}

void GradientRoundRect(TSurface& s, const TRect& rc, Int32 radius, TPixel c1, TPixel c2, Int32 opacity, bool tl,
                       bool tr, bool bl, bool br) {
    if (opacity <= 0 || rc.Width() <= 0 || rc.Height() <= 0) return;
    const Int32 r = CornerRadius(rc, radius);
    const Int32 L = rc.Left, T = rc.Top, R = rc.Right, B = rc.Bottom;
    // Follows the ramp that GradientRect uses with flag 1, so the partial gradients and corner
    // discs meet the middle one in matching colours. With T = 0 and B = 19, row 4 gets t = 5 / 20
    // = 0.25.
    auto colorAt = [&](Int32 y) { return LerpColor(c1, c2, double(y - T + 1) / std::max(B - T + 1, 1)); };
    const TPixel ct = colorAt(T + r), cb = colorAt(B - r);
    GradientRect(s, {L + r, T, R - r, B}, c1, c2, opacity, 1);
    GradientRect(s, {L, T + r, R, B - r}, ct, cb, opacity, 1);
    if (r <= 0) return;
    const TCorners k{L, T, R, B, r};
    EachCorner(s, k, tl, tr, bl, br, [&](Int32 i, const TRect&, bool round) {
        const bool bottom = (i & 2) != 0;
        // A rounded corner has one flat colour, taken from the row T + r or B - r, not a gradient
        // of its own.
        if (round) Disc(s, k.Cx(i), k.Cy(i), 0, float(r + 1), bottom ? cb : ct, opacity / 256.0f);
        else if (bottom) GradientRect(s, s.Clip, cb, c2, opacity, 1);
        else GradientRect(s, s.Clip, c1, ct, opacity, 1);
    });
}

void Glow(const TSurface& s, Single X, Single Y, Single Ri, Single Ro, TPixel color, Single opacity, Single F) {
    TRect box;
    const float W = Ro - Ri;
    if (!(W > 0) || !(opacity > 0) || !Finite({X, Y, Ri, Ro, opacity, F}) || !ShapeBox(s, X, Y, Ro, Ro, box)) return;
    const float A = opacity * 256.0f;
    // The exponential falloff needs F > 0; anything else falls off linearly.
    const bool linear = !(F > 1e-6f);
    // Turns the power (1 + F)^((Ro - d) / W) into a single exp per pixel. The shape is 1 at Ri and
    // 0 at Ro; with F = 3, halfway out it is (2 - 1) / 3, about 0.33.
    const float lnF = linear ? 0.0f : std::log1p(F) / W;
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        const float dy = py - Y;
        for (Int32 px = box.Left; px < box.Right; ++px) {
            const float dx = px - X, d = std::sqrt(dx * dx + dy * dy);
            if (d > Ro || d < Ri - 1) continue;
            const float shape = linear ? std::min(1.0f, (Ro - d) / W) : std::min(1.0f, (std::exp(lnF * (Ro - d)) - 1.0f) / F);
            // Fades the inner edge in over the one pixel from Ri - 1 to Ri, where the shape itself
            // is already held at 1.
            const float in = std::min(1.0f, d - Ri + 1.0f);
            Put(s, px, py, color, AlphaOf(shape * in * A));
        }
    }
}

void GlowRing(const TSurface& s, Single X, Single Y, Single R, Single aspect, TPixel color, Single opacity, Single F) {
    TRect box;
    if (!(R > 0) || !(aspect > 0) || !(opacity > 0) || !Finite({X, Y, R, aspect, opacity, F}) ||
        !ShapeBox(s, X, Y, R, R * aspect, box))
        return;
    const float A = opacity * 256.0f, inv = 1.0f / aspect;
    // F = 0 would divide by zero and F at or below -1 leaves no positive base for pow, so both use
    // the straight ramp. Values between -1 and 0 are valid and keep the glow stronger than the
    // ramp: F = -0.5 at u = 0.5 gives about 0.59.
    const bool linear = F == 0 || !(F > -1);
    Int32 level;
    // The tests short-circuit, so level is set only if GreyLevel runs, and it is read only when
    // additive is true.
    const bool additive = s.PenMode == 1 && s.BytesPerPixel == 4 && GreyLevel(color, level);
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        // Dividing the vertical distance by aspect turns the ellipse into a circle of radius R, so
        // u falls from 1 at the centre to 0 on the rim in every direction.
        const float dy = (py - Y) * inv;
        for (Int32 px = box.Left; px < box.Right; ++px) {
            const float dx = px - X, u = 1.0f - std::sqrt(dx * dx + dy * dy) / R;
            if (u <= 0) continue;
            const float shape = linear ? std::min(1.0f, u) : std::min(1.0f, (std::pow(1.0f + F, u) - 1.0f) / F);
            if (additive) AddLevel(s, px, py, Round(shape * A * level / 256.0f));
            else Put(s, px, py, color, AlphaOf(shape * A));
        }
    }
}

void Ring(const TSurface& s, Single X, Single Y, Single inner, Single outer, TPixel color, Single opacity, bool steep) {
    TRect box;
    const float W = outer - inner;
    if (!(W > 0) || !(opacity > 0) || !Finite({X, Y, inner, outer, opacity}) || !ShapeBox(s, X, Y, outer, outer, box))
        return;
    const float A = opacity * 256.0f;
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        const float dy = py - Y;
        for (Int32 px = box.Left; px < box.Right; ++px) {
            const float dx = px - X, d = std::sqrt(dx * dx + dy * dy);
            // Inside the inner radius the ramp stays at 0 (its fourth power would rise again).
            float u = std::max((d - inner) / W, 0.0f);
            if (steep) u = (u * u) * (u * u);
            // Takes the ramp back to 0 over the last pixel before outer. From 10 to 20, d = 19.5
            // gives 0.95 * 0.5 = 0.475. Beyond outer the product is negative and nothing is drawn.
            const float edge = std::min(1.0f, outer - d);
            const Int32 a = Round(u * edge * A);
            if (a >= 256) PlotPixel(s, px, py, color);
            else if (a > 0) BlendPixel(s, px, py, color, a);
        }
    }
}

void Arc(const TSurface& s, Single X, Single Y, Single inner, Single R, TPixel color, Single opacity, Int32 lobes,
         Byte flags, Single angle, Single ringFreq, Single ringDepth, Single bias) {
    TRect box;
    if (!(R > 0) || !(opacity > 0) || !Finite({X, Y, inner, R, opacity, angle, ringFreq, ringDepth, bias}) ||
        !ShapeBox(s, X, Y, R, R, box))
        return;
    const float A = opacity * 256.0f, R2 = R * R;
    const bool ring = inner > 1;
    const float t = std::max(inner - 1.0f, kMinHole), t2 = t * t;
    const Int32 cx = std::clamp(Round(X), box.Left, box.Right);
    Int32 level;
    const bool additive = s.PenMode == 1 && s.BytesPerPixel == 4 && GreyLevel(color, level);
    // Using floor keeps the result in 0..1 for negative angles too, so the waves below stay
    // continuous through zero.
    auto frac = [](double v) { return v - std::floor(v); };
    auto pixel = [&](Int32 px, Int32 py) {
        const double dx = px - X, dy = py - Y, d = std::sqrt(dx * dx + dy * dy);
        double cov = std::min(1.0, R - d);
        if (ring) cov = std::max(cov, 0.0) * std::max(std::min(1.0, d - inner + 1.0), 0.0);
        cov = std::max(cov * A, 0.0);
        if (cov <= 0) return;
        // On the row through the centre 1 / dy would be infinite, and with dx = 0 the product
        // would be NaN; a large finite slope stands in.
        const double q = std::fabs(dy) < 1.0 / 65536.0 ? 65536.0 : 1.0 / dy;
        double w;
        // This weight depends only on the slope and ignores lobes and angle: 0 straight above and
        // below the centre, 0.5 on the diagonals, close to 1 along the horizontal.
        if (flags & 32) {
            w = 2.0 / kPi * std::atan(dx * dx * q * q);
        } else {
            // atan covers half a turn, and the offset chosen by the sign of dy puts the upper and
            // lower halves side by side to make a full one. The next line folds it into a triangle
            // wave with lobes peaks: phase 0 gives 1, 0.25 gives 0.5 and 0.5 gives 0.
            const double th = std::atan(dx * q) + (dy < 0 ? kPi / 2 : 3 * kPi / 2) + angle + 3 * kPi / 2;
            w = std::fabs(2.0 * frac(th * lobes / (2 * kPi)) - 1.0);
            if (!(flags & 1)) w *= w;
        }
        // A bias of -1 or below leaves nothing of the weight.
        if (bias < 0) w = bias > -1 ? std::max(w + bias, 0.0) / (1.0 + bias) : 0.0;
        if (flags & 2) w *= w;
        // Equals (w * (2 - w)) squared, which keeps 0 and 1 in place and raises the middle: 0.5
        // becomes 0.5625.
        if (flags & 4) w = (w - 2) * (w - 2) * w * w;
        if (bias > 0) w += bias;
        // Darkens towards the centre: the factor is 0 at d = 0, 0.75 at half the radius and 1 at
        // the rim.
        if (flags & 8) { const double e = 1.0 - d / R; w *= 1.0 - e * e; }
        // Adds concentric ripples of period 2 / ringFreq pixels; the factor swings between 1 -
        // ringDepth and 1.
        if (flags & 16) w *= 1.0 - std::fabs(2.0 * frac(d * ringFreq / 2.0) - 1.0) * ringDepth;
        const Int32 a = std::clamp(Round(cov * w), 0, 256);
        if (a <= 0) return;
        if (additive) AddLevel(s, px, py, (a * level) >> 8);
        else BlendPixel(s, px, py, color, a);
    };
    for (Int32 py = box.Top; py < box.Bottom; ++py) {
        const float dy = py - Y;
        const float ho = std::sqrt(std::max(R2 - dy * dy, 0.0f)) + 0.5f;
        if (!ring) {
            const Int32 a = std::max(RoundPos(X - ho), box.Left), b = std::min(RoundPos(X + ho) + 1, box.Right);
            for (Int32 px = a; px < b; ++px) pixel(px, py);
            continue;
        }
        // The rows of a ring are split at cx as in DiscSpans, so the hole costs nothing and no
        // pixel is visited twice.
        const float hi = std::sqrt(std::max(t2 - dy * dy, 0.0f)) - 0.5f;
        const Int32 ls = std::max(RoundPos(X - ho), box.Left), le = std::min(RoundPos(X - hi) + 1, cx);
        const Int32 rs = std::max(RoundPos(X + hi), cx), re = std::min(RoundPos(X + ho) + 1, box.Right);
        for (Int32 px = ls; px < le; ++px) pixel(px, py);
        for (Int32 px = rs; px < re; ++px) pixel(px, py);
    }
}

} // namespace raster
