// portable: reader and writer of the settings block.
#include "StateBlock.h"

#include <algorithm>
#include <cstring>

namespace {

// Converts the settings block between its byte form and TStateBlock. ReadStateBlock and
// WriteStateBlock walk the same fixed order: version, hold, colour targets, two strings, font,
// settings record, flags and rectangles, so a change to one needs its match in the other. Older
// versions hold fewer colours and a shorter record, and the gaps keep their defaults. The first
// short read ends the reading with false, leaving the block partly filled. Integers are copied
// with memcpy, which allows unaligned positions and keeps the machine's byte order.
Int32 GetInt(const Byte* P) {
    Int32 v;
    std::memcpy(&v, P, 4);
    return v;
}

void PutInt(Byte* P, Int32 V) { std::memcpy(P, &V, 4); }

void AppendBytes(std::vector<Byte>& Out, const void* P, size_t N) {
    const auto* b = static_cast<const Byte*>(P);
    Out.insert(Out.end(), b, b + N);
}

void AppendInt(std::vector<Byte>& Out, Int32 V) { AppendBytes(Out, &V, 4); }

bool ReadInt(TStateSource& Source, Int32& V) { return Source.Read(&V, 4); }

Int32 ClampInt(Int32 V, Int32 Lo, Int32 Hi) { return std::min(std::max(V, Lo), Hi); }

// Record bytes each version holds; the rest take their defaults.
Int32 SettingsBytesOf(Int32 Version) {
    // Each size is also the offset of the first field that version lacks: 64 ends just before
    // CornerSize, 68 just after it, and 85 includes LissajouAdd at offset 84. Fields can therefore
    // only be added at the record's end.
    switch (Version) {
    case 1: return 60;
    case 2: return 64;
    case 3:
    case 4:
    case 5: return 68;
    case 6: return 85;
    case 7: return 86;
    case 8: return 87;
    default: return StateSettingsSize;
    }
}

void EncodeSettings(const TStateSettings& S, Byte* R) {
    // Fourteen integers fill bytes 0 to 55, so the single bytes start at 56. The order must equal
    // the pointer table in DecodeSettings, or values land in the wrong fields.
    const Int32 ints[14] = {S.ViewMode,   S.Gain,      S.SilenceFade, S.ReflectA,   S.PunchSize,
                            S.BlockL,     S.BlockR,    S.SpecBlockL,  S.SpecMaxBand, S.SpecScale,
                            S.SpecRange,  S.MeterScale, S.MeterSpeed, S.MeterHold};
    for (int i = 0; i < 14; ++i) PutInt(R + 4 * i, ints[i]);
    R[56] = S.Pinch;
    R[57] = S.Interpolate;
    R[58] = S.Visible;
    R[59] = S.OnDesktop;
    R[60] = S.VistaBlur;
    R[61] = S.StayOnTop;
    R[62] = S.MeterMode;
    R[63] = S.AutoView;
    PutInt(R + 64, S.CornerSize);
    PutInt(R + 68, S.OSep);
    PutInt(R + 72, S.VBlockL);
    PutInt(R + 76, S.LissajouThickness);
    PutInt(R + 80, S.LissajouMode);
    R[84] = S.LissajouAdd;
    R[85] = S.SpecNatWeight;
    R[86] = S.BevelGlow;
    R[87] = S.SpecReassigned;
}

void DecodeSettings(const Byte* R, TStateSettings& S) {
    Int32* ints[14] = {&S.ViewMode,  &S.Gain,       &S.SilenceFade, &S.ReflectA,    &S.PunchSize,
                       &S.BlockL,    &S.BlockR,     &S.SpecBlockL,  &S.SpecMaxBand, &S.SpecScale,
                       &S.SpecRange, &S.MeterScale, &S.MeterSpeed,  &S.MeterHold};
    for (int i = 0; i < 14; ++i) *ints[i] = GetInt(R + 4 * i);
    S.Pinch = R[56] != 0;
    S.Interpolate = R[57] != 0;
    S.Visible = R[58] != 0;
    S.OnDesktop = R[59] != 0;
    S.VistaBlur = R[60] != 0;
    S.StayOnTop = R[61] == 1; // on only when exactly 1
    // Kept as a number, unlike the on/off bytes around it.
    S.MeterMode = R[62];
    S.AutoView = R[63] != 0;
    S.CornerSize = GetInt(R + 64);
    S.OSep = GetInt(R + 68);
    S.VBlockL = GetInt(R + 72);
    S.LissajouThickness = GetInt(R + 76);
    S.LissajouMode = GetInt(R + 80);
    S.LissajouAdd = R[84] != 0;
    S.SpecNatWeight = R[85] != 0;
    S.BevelGlow = R[86] != 0;
    S.SpecReassigned = R[87] != 0;
}

TRect ClampStateRect(TRect R) {
    // Only the corner is limited here; the size comes from the unclamped edges. A rectangle 300
    // wide that lies 100 beyond the limit thus moves back whole, still 300 wide if the size limits
    // allow it. Swapped edges give a negative size, which becomes the minimum.
    const Int32 l = ClampInt(R.Left, -MaxStateRectPos, MaxStateRectPos);
    const Int32 t = ClampInt(R.Top, -MaxStateRectPos, MaxStateRectPos);
    // In 64 bits: a hostile right edge minus left would overflow.
    const Int64 w = std::clamp<Int64>(Int64(R.Right) - R.Left, MinStateRectSize, MaxStateRectWidth);
    const Int64 h = std::clamp<Int64>(Int64(R.Bottom) - R.Top, MinStateRectSize, MaxStateRectHeight);
    return MakeRect(l, t, l + Int32(w), t + Int32(h));
}

} // namespace

bool TMemoryStateSource::Read(void* Buffer, Int32 Count) {
    // FPos never passes FSize, so the subtraction cannot wrap, whereas adding Count to FPos might.
    // A refused read moves nothing.
    if (Count < 0 || size_t(Count) > FSize - FPos) return false;
    if (Count > 0) std::memcpy(Buffer, FData + FPos, size_t(Count));
    FPos += size_t(Count);
    return true;
}

bool ReadStateString(TStateSource& Source, std::string& S) {
    S.clear();
    Byte b = 0;
    if (!Source.Read(&b, 1)) return false;
    Int32 n = b;
    if (b == 255 && !ReadInt(Source, n)) return false;
    if (n < 0 || n > MaxStateString) return false;
    // A negative answer means that the source cannot tell; then MaxStateString alone bounds the
    // allocation, and a short source shows in the Read below.
    const Int64 left = Source.Remaining();
    if (left >= 0 && n > left) return false;
    S.resize(size_t(n));
    if (!Source.Read(S.data(), n)) return false;
    while (!S.empty() && Byte(S.back()) < 32) S.pop_back();
    return true;
}

void AppendStateString(std::vector<Byte>& Out, const std::string& S) {
    const Int32 n = Int32(std::min<size_t>(S.size(), 0x7FFFFFFF));
    // The same layout as WriteStreamString: 254 is the longest length in one byte, while 255 bytes
    // are written as the marker and a four-byte count.
    if (n < 255) {
        Out.push_back(Byte(n));
    } else {
        Out.push_back(255);
        AppendInt(Out, n);
    }
    AppendBytes(Out, S.data(), size_t(n));
}

bool ReadStateBlock(TStateSource& Source, TStateBlock& B) {
    B = TStateBlock{};
    Int32 version = 0;
    if (!ReadInt(Source, version) || version <= 0) return false;
    // A block from a newer version is read by the newest layout known here, on the assumption that
    // it begins the same way.
    B.Version = std::min(version, StateBlockVersion);
    if (!ReadInt(Source, B.Hold)) return false;

    // Colour targets beyond the count read keep the defaults that the reset above gave them.
    B.ColorsRead = B.Version >= 5 ? ColorTargetCount : OldColorTargetCount;
    // Sized for the larger count; each target is six integers of four bytes.
    Byte colors[ColorTargetCount * 24];
    if (!Source.Read(colors, B.ColorsRead * 24)) return false;
    for (Int32 i = 0; i < B.ColorsRead; ++i) {
        const Byte* p = colors + 24 * i;
        TColorTargetRec& c = B.Colors[i];
        // Every one of them is used as an opacity or a 0..256 fraction.
        c.ObjectOpacity = ClampInt(GetInt(p), 0, 256);
        c.ColorOpacity = ClampInt(GetInt(p + 4), 0, 256);
        c.Hue = ClampInt(GetInt(p + 8), 0, 256);
        c.Lightness = ClampInt(GetInt(p + 12), 0, 256);
        c.Saturation = ClampInt(GetInt(p + 16), 0, 256);
        c.Color = Cardinal(GetInt(p + 20));
    }

    if (!ReadStateString(Source, B.Title) || !ReadStateString(Source, B.FontName)) return false;
    Byte font[8];
    if (!Source.Read(font, 8)) return false;
    B.FontHeight = ClampInt(GetInt(font), MinStateFontHeight, MaxStateFontHeight);
    B.FontCharset = font[4];
    // Only the four lowest style bits are kept.
    B.FontStyle = font[5] & 0x0F;

    // The fields an older record lacks keep the defaults of an empty one.
    Byte record[StateSettingsSize];
    // The record is first filled with encoded defaults, then overwritten from the front. Version 2
    // replaces 64 bytes, so CornerSize and all after it decode to their defaults.
    EncodeSettings(TStateSettings{}, record);
    if (!Source.Read(record, SettingsBytesOf(B.Version))) return false;
    TStateSettings& s = B.Settings;
    DecodeSettings(record, s);
    s.ViewMode = ClampInt(s.ViewMode, 0, 3);
    // The older record does have this byte, but its value is dropped.
    if (B.Version < 5) s.MeterMode = 0;
    // Negative values of older blocks snap to a multiple of 16: -20 / 16 is -1.25, rounds to -1
    // and gives -16.
    if (B.Version < 8 && s.ReflectA < 0) s.ReflectA = Round(s.ReflectA / 16.0) * 16;
    if (B.Version < 4) s.AutoView = true;

    Byte flags[4];
    if (!Source.Read(flags, 4)) return false;
    B.MiniView = flags[0] != 0;
    B.Background = flags[1] != 0;
    B.Solid = flags[2] != 0;
    B.OnDesktop = flags[3] != 0;

    Byte rects[32];
    if (!Source.Read(rects, 32)) return false;
    for (int r = 0; r < 2; ++r) {
        // Sixteen bytes per rectangle, as left, top, right and bottom.
        const Byte* p = rects + 16 * r;
        B.Rects[r] = ClampStateRect(MakeRect(GetInt(p), GetInt(p + 4), GetInt(p + 8), GetInt(p + 12)));
    }
    return true;
}

std::vector<Byte> WriteStateBlock(const TStateBlock& B) {
    std::vector<Byte> out;
    out.reserve(1024 + B.Title.size() + B.FontName.size());
    // The current version is written, not B.Version, because the full colour list and record
    // follow whatever version was loaded.
    AppendInt(out, StateBlockVersion);
    AppendInt(out, B.Hold);
    for (const TColorTargetRec& c : B.Colors) {
        AppendInt(out, c.ObjectOpacity);
        AppendInt(out, c.ColorOpacity);
        AppendInt(out, c.Hue);
        AppendInt(out, c.Lightness);
        AppendInt(out, c.Saturation);
        AppendInt(out, Int32(c.Color));
    }
    AppendStateString(out, B.Title);
    AppendStateString(out, B.FontName);
    AppendInt(out, B.FontHeight);
    // The two zero bytes fill the font part to the eight bytes that the reader takes in one piece.
    const Byte font[4] = {B.FontCharset, B.FontStyle, 0, 0};
    AppendBytes(out, font, 4);
    Byte record[StateSettingsSize];
    EncodeSettings(B.Settings, record);
    AppendBytes(out, record, sizeof record);
    const Byte flags[4] = {B.MiniView, B.Background, B.Solid, B.OnDesktop};
    AppendBytes(out, flags, 4);
    for (const TRect& r : B.Rects) {
        AppendInt(out, r.Left);
        AppendInt(out, r.Top);
        AppendInt(out, r.Right);
        AppendInt(out, r.Bottom);
    }
    return out;
}
