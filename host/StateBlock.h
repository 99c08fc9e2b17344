// portable: the versioned settings block that travels in the host's project.
// Version 9 is written, versions 1 to 8 are read; the reader fills the
// fields an older block lacks with their defaults and refuses a block that
// is malformed (a string running past the data, a block ending early, a
// version of 0 or less), so that nothing of it is applied. Values of a
// well-formed block that lie outside what the settings can take are
// clamped here; knobs and selectors clamp their own values when set.
#pragma once

#include <string>
#include <vector>

#include "BaseTypes.h"

// One colour target: opacities and hue, lightness, saturation 0..256, and
// the computed colour (premultiplied, alpha high, blue low).
struct TColorTargetRec {
    Int32 ObjectOpacity = 0;
    Int32 ColorOpacity = 0;
    Int32 Hue = 0;
    Int32 Lightness = 0;
    Int32 Saturation = 0;
    Cardinal Color = 0;
    friend bool operator==(const TColorTargetRec&, const TColorTargetRec&) = default;
};

constexpr Int32 ColorTargetCount = 28;
// Blocks before version 5 hold only the first 26 targets.
constexpr Int32 OldColorTargetCount = 26;

// The settings record: knob and selector values as the controls hold them,
// check boxes as down (true) or up.
struct TStateSettings {
    Int32 ViewMode = 0; // 0 oscilloscope, 1 spectrum, 2 meter, 3 vectorscope
    Int32 Gain = 0;
    Int32 SilenceFade = 5001;
    Int32 ReflectA = 64;
    Int32 PunchSize = 0;
    Int32 BlockL = 1000;
    Int32 BlockR = 2000;
    Int32 SpecBlockL = 1500;
    Int32 SpecMaxBand = 5;
    Int32 SpecScale = 0;
    Int32 SpecRange = 96;
    Int32 MeterScale = 128;
    Int32 MeterSpeed = 750;
    Int32 MeterHold = 2500;
    bool Pinch = true;
    bool Interpolate = true;
    bool Visible = true;
    bool OnDesktop = false;
    bool VistaBlur = false;
    bool StayOnTop = true;
    Byte MeterMode = 0;
    bool AutoView = true;
    Int32 CornerSize = 256;
    Int32 OSep = -1;
    Int32 VBlockL = 1000;
    Int32 LissajouThickness = 350;
    Int32 LissajouMode = 2;
    bool LissajouAdd = true;
    bool SpecNatWeight = true;
    bool BevelGlow = false;
    bool SpecReassigned = true;
    friend bool operator==(const TStateSettings&, const TStateSettings&) = default;
};

struct TStateBlock {
    Int32 Version = 9; // as read, above 9 taken as 9
    Int32 Hold = 0;
    TColorTargetRec Colors[ColorTargetCount];
    Int32 ColorsRead = ColorTargetCount; // the others keep their defaults
    std::string Title; // UTF-8, trailing bytes below 32 dropped
    std::string FontName;
    Int32 FontHeight = 0; // negative: a character height
    Byte FontCharset = 0;
    Byte FontStyle = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    TStateSettings Settings;
    bool MiniView = false, Background = true, Solid = true, OnDesktop = false;
    // Normal view, then mini view: position in screen pixels, size at 96
    // dots per inch.
    TRect Rects[2];
};

constexpr Int32 StateBlockVersion = 9;
constexpr Int32 StateSettingsSize = 88;
// The longest string the reader takes; a title comes from a 256-byte
// prompt, a font name is shorter still.
constexpr Int32 MaxStateString = 65536;
// What a rectangle may hold, at 96 dots per inch: the window's size limits,
// and positions far beyond any desktop but clear of overflow.
constexpr Int32 MinStateRectSize = 41, MaxStateRectWidth = 1041, MaxStateRectHeight = 791;
constexpr Int32 MaxStateRectPos = 1 << 20;
constexpr Int32 MinStateFontHeight = -1000, MaxStateFontHeight = 1000;

// Where the reader takes its bytes from: a memory block, or the host's
// stream read field by field.
class TStateSource {
  public:
    // Exactly Count bytes, or false.
    virtual bool Read(void* Buffer, Int32 Count) = 0;
    // Bytes still there; negative when not known.
    virtual Int64 Remaining() = 0;

  protected:
    ~TStateSource() = default;
};

class TMemoryStateSource final : public TStateSource {
  public:
    TMemoryStateSource(const void* Data, size_t Size) : FData(static_cast<const Byte*>(Data)), FSize(Size) {}
    bool Read(void* Buffer, Int32 Count) override;
    Int64 Remaining() override { return Int64(FSize - FPos); }
    size_t Position() const { return FPos; }

  private:
    const Byte* FData;
    size_t FSize;
    size_t FPos = 0;
};

// A string of the block: a count byte below 255, or 255 and an int32
// count, then that many bytes; trailing bytes below 32 dropped. False for a
// negative count, one past the data, or one above MaxStateString.
bool ReadStateString(TStateSource& Source, std::string& S);
void AppendStateString(std::vector<Byte>& Out, const std::string& S);

// Reads one block. False (Block then undefined) for a malformed block.
bool ReadStateBlock(TStateSource& Source, TStateBlock& Block);
// The version 9 block of Block.
std::vector<Byte> WriteStateBlock(const TStateBlock& Block);
