// portable: the data of the name, colour and icon dialog: the icon table,
// the palette, the recently used colours and names (ten each, in memory
// only) and the lines of a presets file.
#pragma once

#include "BaseTypes.h"

struct TNameColor {
    String Name;
    Cardinal Color = 0;
    Int32 Icon = 0;
};

struct TMixerIcon {
    Int32 Code; // 0 no icon; -1 a section title that starts a column, -2 one inside it
    const char* Name;
};

inline constexpr Int32 MixerIconCount = 147;
extern const TMixerIcon MixerIcons[MixerIconCount];
// The glyph of an icon code in the glyph font.
inline wchar_t MixerIconGlyph(Int32 Code) { return wchar_t(0xF400 + Code); }
// The row of an icon code, or nullptr.
const TMixerIcon* FindMixerIcon(Int32 Code);

inline constexpr Int32 RecentCount = 10;
// Colour 0 is an empty slot of RecentColors, an empty name one of RecentNames.
extern Cardinal RecentColors[RecentCount];
extern TNameColor RecentNames[RecentCount];

// Moves Color to the front: an equal entry, or else the last one, gives way.
void PushRecentColor(Cardinal (&List)[RecentCount], Cardinal Color);
// The same for a name with its colour and icon, equal in all three.
void PushRecentName(TNameColor (&List)[RecentCount], const TNameColor& Entry);

inline constexpr Int32 PaletteColorCount = 525; // 21 hue columns of 5 lightness x 5 saturation steps
// Palette colour J (0..524), red in the low byte.
Cardinal NameColorPaletteColor(Int32 J);

// One line of a presets file: name, colour and icon number separated by
// commas; what does not read as a number is 0.
TNameColor ParsePresetLine(const String& Line);
