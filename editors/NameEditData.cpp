// portable: the data of the name, colour and icon dialog.
#include "NameEditData.h"

#include <cmath>
#include <cwchar>

#include "AllTools.h"

// Sections of the icon menu and their icons; the names are the hints and
// the text that F5 puts into the name.
const TMixerIcon MixerIcons[MixerIconCount] = {
    {-1, "-General"}, {0, "No icon"}, {2, "Star"}, {4, "Heart"}, {6, "Flag"}, {7, "Pin"}, {9, "Bell"}, {11, "Clock"},
    {13, "Lock"}, {-1, "-Drums"}, {15, "Kick drum"}, {17, "Snare"}, {18, "Hi-hat"}, {20, "Tom"}, {22, "Floor tom"},
    {24, "Crash"}, {26, "Ride"}, {28, "Clap"}, {29, "Shaker"}, {31, "Tambourine"}, {33, "Cowbell"},
    {35, "Percussion"}, {-2, "-Electronic drums"}, {37, "Drum machine"}, {39, "Sampler pads"},
    {40, "Eight-oh-eight"}, {42, "Loop"}, {44, "Breakbeat"}, {-1, "-Bass"}, {46, "Bass guitar"},
    {48, "Upright bass"}, {50, "Synth bass"}, {51, "Sub bass"}, {53, "Fretless"}, {-1, "-Guitars"},
    {55, "Electric guitar"}, {57, "Acoustic guitar"}, {59, "Nylon guitar"}, {61, "Twelve-string"},
    {63, "Lead guitar"}, {64, "Rhythm guitar"}, {66, "Banjo"}, {68, "Mandolin"}, {70, "Ukulele"}, {-1, "-Keys"},
    {72, "Piano"}, {74, "Grand piano"}, {75, "Electric piano"}, {77, "Organ"}, {79, "Clavinet"}, {81, "Harpsichord"},
    {83, "Accordion"}, {85, "Celesta"}, {-1, "-Synths"}, {86, "Lead synth"}, {88, "Pad"}, {90, "Arpeggio"},
    {92, "Pluck"}, {94, "Synth keys"}, {96, "Drone"}, {97, "Modular"}, {99, "Sequence"}, {-1, "-Vocals"},
    {101, "Lead vocal"}, {103, "Backing vocal"}, {105, "Choir"}, {107, "Male voice"}, {108, "Female voice"},
    {110, "Spoken word"}, {112, "Rap"}, {114, "Harmony"}, {116, "Ad-libs"}, {-1, "-Strings"}, {118, "Violin"},
    {120, "Viola"}, {121, "Cello"}, {123, "Double bass"}, {125, "String section"}, {127, "Harp"}, {129, "Pizzicato"},
    {-1, "-Brass"}, {131, "Trumpet"}, {132, "Trombone"}, {134, "French horn"}, {136, "Tuba"}, {138, "Brass section"},
    {140, "Flugelhorn"}, {-2, "-Woodwinds"}, {142, "Flute"}, {143, "Clarinet"}, {145, "Oboe"}, {147, "Bassoon"},
    {149, "Saxophone"}, {151, "Recorder"}, {153, "Piccolo"}, {-2, "-World"}, {154, "Sitar"}, {156, "Koto"},
    {158, "Steel drum"}, {160, "Bagpipes"}, {162, "Didgeridoo"}, {164, "Kalimba"}, {-1, "-Effects"}, {165, "Reverb"},
    {167, "Delay"}, {169, "Chorus"}, {171, "Distortion"}, {173, "Compressor"}, {175, "Equaliser"}, {176, "Filter"},
    {178, "Limiter"}, {180, "Gate"}, {182, "Phaser"}, {184, "Flanger"}, {-1, "-Routing"}, {186, "Master"},
    {188, "Bus"}, {189, "Group"}, {191, "Send"}, {193, "Return"}, {195, "Aux"}, {197, "Sidechain"}, {199, "Monitor"},
    {-1, "-Sources"}, {200, "Microphone"}, {202, "Line in"}, {204, "Direct input"}, {206, "Room mic"},
    {208, "Overheads"}, {210, "Ambience"}, {211, "Field recording"}, {213, "Foley"}, {215, "Sound effects"},
    {-1, "-Utility"}, {217, "Click track"}, {219, "Reference"}, {221, "Video"}, {222, "Marker"}, {224, "Notes"},
    {226, "Scratch"}, {228, "Muted"}, {230, "Archive"}, {232, "Print"}, {233, "Stems"}, {235, "Mix"},
    {237, "Analyser"}, {239, "Tuner"},
};

// A linear search by code; 0 finds the "No icon" row. Negative codes are refused first because
// section titles carry -1 and -2 and would match otherwise.
const TMixerIcon* FindMixerIcon(Int32 Code) {
    if (Code < 0) return nullptr;
    for (const TMixerIcon& m : MixerIcons)
        if (m.Code == Code) return &m;
    return nullptr;
}

Cardinal RecentColors[RecentCount] = {};
TNameColor RecentNames[RecentCount];

namespace {
// Closes the gap left by an equal entry and keeps the order of the others: A B C D with C pushed
// becomes C A B D. Without a match the gap is the last slot, whose entry is lost.
template <class T, class Eq> void PushFront(T (&List)[RecentCount], const T& Value, Eq Equal) {
    Int32 gone = RecentCount - 1;
    for (Int32 i = 0; i < RecentCount; ++i)
        if (Equal(List[i], Value)) {
            gone = i;
            break;
        }
    // Runs from the gap towards the front, since the other direction would spread List[0] over the
    // list. Value must not refer into List, as the shift would change it before it is stored.
    for (Int32 i = gone; i > 0; --i) List[i] = List[i - 1];
    List[0] = Value;
}
} // namespace

void PushRecentColor(Cardinal (&List)[RecentCount], Cardinal Color) {
    PushFront(List, Color, [](Cardinal a, Cardinal b) { return a == b; });
}

void PushRecentName(TNameColor (&List)[RecentCount], const TNameColor& Entry) {
    PushFront(List, Entry, [](const TNameColor& a, const TNameColor& b) {
        return a.Name == b.Name && a.Color == b.Color && a.Icon == b.Icon;
    });
}

// J splits into three digits: J % 5 picks the saturation, J / 5 % 5 the lightness and J / 25 the
// hue column. Saturation falls in equal steps of 0.08125.
Cardinal NameColorPaletteColor(Int32 J) {
    // Lightness 0.25 .. 0.45 and saturation 0.075 .. 0.4.
    const double s = 0.4 - (J % 5) * (0.4 - 0.075) / 4;
    // A power curve makes the lightness steps wider at the light end: row 0 gives 0.45, row 2
    // about 0.32 and row 4 0.25.
    const double l = 0.45 - (1 - (std::pow(3.5, 1 - ((J / 5) % 5) / 4.0) - 1) / 2.5) * (0.45 - 0.25);
    const double h0 = double((J / 25) % 21) / 21 + 1.2428571428571429;
    // Keeps the fraction, so the hue stays below 1: column 0 starts at about 0.243 and column 16
    // wraps round to about 0.005.
    const double h = h0 - std::floor(h0);
    return ColorAdd(HLSToColor(Single(h), Single(l), Single(s)), 0);
}

namespace {
// Reads the text as one number and gives 0 for empty text, for trailing characters as in "12abc"
// and for a value that does not fit 32 bits. "$FF8000" gives 16744448.
Int32 ReadNumber(const String& S) {
    const wchar_t* p = S.c_str();
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) return 0;
    // Decimal, or hexadecimal after "$" or "0x".
    int base = 10;
    if (*p == L'$') ++p, base = 16;
    else if (p[0] == L'0' && (p[1] == L'x' || p[1] == L'X')) p += 2, base = 16;
    // wcstoll would itself skip a blank and take a sign, so a blank after the prefix, a plus sign
    // and a minus in a hexadecimal number are refused before it. A decimal "-5" passes.
    if (!*p || *p == L' ' || *p == L'+' || (*p == L'-' && base == 16)) return 0;
    wchar_t* end = nullptr;
    const long long v = std::wcstoll(p, &end, base);
    while (end && (*end == L' ' || *end == L'\t' || *end == L'\r')) ++end;
    if (!end || *end || v < INT32_MIN || v > UINT32_MAX) return 0;
    // The range admits signed and unsigned 32-bit values, so "-1" and "4294967295" both end up as
    // -1 here.
    return Int32(static_cast<std::uint32_t>(v));
}
} // namespace

TNameColor ParsePresetLine(const String& Line) {
    String rest = Line;
    TNameColor c;
    // Each call takes its token off rest, so the three calls must keep this order. An empty token
    // reads as the number 0.
    c.Name = SplitFirstToken(rest);
    c.Color = Cardinal(ReadNumber(SplitFirstToken(rest)));
    c.Icon = ReadNumber(SplitFirstToken(rest));
    return c;
}
