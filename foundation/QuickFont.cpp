/*
 * Describes a font by name, file and numeric parameters, and turns that description into a
 * font-cache object when text is measured or drawn. Changes to the file or parameters mark the
 * font stale, and the next Ready call swaps the old cache object for a new one, so several changes
 * in a row cost one acquisition. Spacing and colour stay outside that object. Names are looked up
 * among the presets first and among font files second. InitQuickFont loads the library and builds
 * folders and presets; DoneQuickFont frees the presets before it unloads the library their objects
 * come from.
 */
#include "QuickFont.h"

#include <cmath>
#include <cwctype>

#include <shlobj.h>

#include "Forms.h"
#include "HNLibrary.h"
#include "QuickFont_Util.h"
#include "QuickSysUtils.h"

std::vector<String> FontFolders;
std::vector<TQuickFont*> FontPresets;

HMODULE FontCacheLibrary = nullptr;
glyphvault::TFontCache_AcquireFont FontCache_AcquireFont = nullptr;
glyphvault::TFontCache_CleanUp FontCache_CleanUp = nullptr;
glyphvault::TFontCache_GetStats FontCache_GetStats = nullptr;
glyphvault::TAcquireSharedThreadBank AcquireSharedThreadBank = nullptr;
glyphvault::TAcquireSharedAnimTimer AcquireSharedAnimTimer = nullptr;

namespace {
bool QuickFontInitialised = false;

String LowerCase(String s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}
// The sign is dropped before clamping, so a negative platform height such as -11 becomes 11. The
// result is within 1..1000.
Single Clamp1000(double x) {
    x = std::fabs(x);
    if (!(x >= 1.0)) x = 1.0; // also NaN
    if (x > 1000.0) x = 1000.0;
    return static_cast<Single>(x);
}
String FirstFontFolder() { return FontFolders.empty() ? String() : FontFolders.front(); }
bool HasFolderPart(const String& s) { return s.find_first_of(L"\\/:") != String::npos; }
// The dot must come after the last separator: "C:\a.b\arial" has no extension.
bool HasExtension(const String& s) {
    const std::size_t dot = s.find_last_of(L'.');
    const std::size_t slash = s.find_last_of(L"\\/:");
    return dot != String::npos && (slash == String::npos || dot > slash);
}
String BareName(const String& s) {
    const std::size_t slash = s.find_last_of(L"\\/:");
    return slash == String::npos ? s : s.substr(slash + 1);
}
std::string ToAnsi(const String& s) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}
} // namespace

// ---------------------------------------------------------------------------
TQuickFont::TQuickFont() {
    // Reset leaves this field alone, so it is cleared once here.
    Params.Reserved = 0;
    Reset();
}

TQuickFont* TQuickFont::CreateFor(TObject*) {
    TQuickFont* f = New<TQuickFont>();
    // The empty name is what SyncWithVclFontProps takes as a font not chosen yet; file and
    // parameters keep the defaults from Reset.
    f->Name.clear();
    return f;
}

// Gives the cache object back, so every font that was measured or drawn must be destroyed while
// the library is still loaded.
void TQuickFont::BeforeDestruction() {
    if (Font) {
        Font->Release();
        Font = nullptr;
    }
    TPersistent::BeforeDestruction();
}

// Sets Stale directly instead of calling Changed, so OnChange is not told.
void TQuickFont::Reset() {
    Name = L"arial";
    FontFile = FirstFontFolder() + L"arial.ttf";
    // 12 points at 96 pixels per inch are 16 pixels.
    Params.Height = Clamp1000(12 * 1.3333333333333333);
    Params.Aspect = 1;
    Params.Weight = 0;
    Params.WeightAspect = 0;
    Params.Italic = 0;
    Params.Sharpness = 1;
    Params.Filter = QFF_Default;
    Params.Hinting = QFH_Default;
    Params.RenderFlags = 0;
    XSpacing = 0;
    YSpacing = 1;
    MaxXSpacing = 8;
    Color = -1;
    Stale = true;
}

// Copies the description but not the cache object, which this font acquires for itself at the next
// Ready. Colour and OnChange stay as they are.
void TQuickFont::AssignFont(TQuickFont* Source) {
    if (!Source || Source == this) return;
    Name = Source->Name;
    FontFile = Source->FontFile;
    Params = Source->Params;
    XSpacing = Source->XSpacing;
    YSpacing = Source->YSpacing;
    MaxXSpacing = Source->MaxXSpacing;
    YOffset = Source->YOffset;
    Changed();
}

void TQuickFont::Assign(TPersistent* Source) {
    if (auto* f = dynamic_cast<TQuickFont*>(Source)) {
        // The colour goes first, so that the OnChange handler called from AssignFont already sees
        // it.
        Color = f->Color;
        AssignFont(f);
        return;
    }
    TPersistent::Assign(Source);
}

void TQuickFont::Changed() {
    Stale = true;
    OnChange(this);
}

void TQuickFont::NotifyChange() { OnChange(this); }

void TQuickFont::SetHeight(Single X) {
    // Clamped before the comparison, so that setting 2000 on a font already at 1000 counts as no
    // change.
    const Single h = Clamp1000(X);
    if (h == Params.Height) return;
    Params.Height = h;
    Changed();
}

// Points to pixels at 96 per inch: 9 gives 12.
void TQuickFont::SetSize(Single X) { SetHeight(Clamp1000(double(X) * 1.3333333333333333)); }

Single TQuickFont::GetSize() const { return static_cast<Single>(Params.Height / 1.3333333333333333); }

// An equal value returns early, which saves a new acquisition and a call of OnChange.
#define QF_SETTER(fn, field)                                                                                          \
    void TQuickFont::fn(Single X) {                                                                                   \
        if (X == Params.field) return;                                                                                \
        Params.field = X;                                                                                             \
        Changed();                                                                                                    \
    }
QF_SETTER(SetAspect, Aspect)
QF_SETTER(SetWeight, Weight)
QF_SETTER(SetItalic, Italic)
QF_SETTER(SetSharpness, Sharpness)
#undef QF_SETTER

void TQuickFont::SetWeightAspect(Single X) {
    // Negative values and NaN become 0.
    if (!(X > 0)) X = 0;
    if (X == Params.WeightAspect) return;
    Params.WeightAspect = X;
    Changed();
}

void TQuickFont::SetFilter(TQFFilter X) {
    if (static_cast<Word>(X) == Params.Filter) return;
    Params.Filter = X;
    Changed();
}

void TQuickFont::SetHinting(TQFHinting X) {
    if (static_cast<Word>(X) == Params.Hinting) return;
    Params.Hinting = X;
    Changed();
}

void TQuickFont::SetColor(TColor X) {
    if (X == Color) return;
    Color = X;
    // The colour is not part of Params, so the cache object stays valid and only the listener is
    // told.
    NotifyChange();
}

bool TQuickFont::IsHeightStored() const { return FindFontPreset(Name) < 0; }

// Completes a bare name with ".ttf" and the first folder, then looks in the other folders if that
// file does not exist. "OpenSans-Regular" is tried in the system folder and then found in the
// shared one. If no folder has it, the first guess is stored, and empty text stores an empty path.
void TQuickFont::ResolveFontFile(const String& Text) {
    String path;
    if (!Text.empty()) {
        path = Text;
        if (!HasExtension(path)) path += L".ttf";
        if (!HasFolderPart(path)) path = FirstFontFolder() + path;
        if (!FileExistsNoErrorBox(path)) {
            // Only the file name is searched for, so a full path whose file is gone can still be
            // met by a file of that name in a font folder.
            const String bare = BareName(path);
            // Runs from the last folder to the first, so a folder added later wins.
            for (std::size_t i = FontFolders.size(); i-- > 0;) {
                const String candidate = FontFolders[i] + bare;
                if (FileExistsNoErrorBox(candidate)) {
                    path = candidate;
                    break;
                }
            }
        }
    }
    if (path == FontFile) return;
    FontFile = path;
    Changed();
}

// A preset name takes over the preset's whole description except the colour. Any other name
// changes only the file and the name, and height, weight and the rest stay.
void TQuickFont::SetName(const String& Text) {
    const Int32 preset = FindFontPreset(Text);
    if (preset >= 0) {
        AssignFont(FontPresets[static_cast<std::size_t>(preset)]);
        Name = FontPresets[static_cast<std::size_t>(preset)]->Name;
        return;
    }
    String file = Text;
    String found;
    Byte style = 0;
    // When no font file is found for the name, the text itself is taken as a file name or path.
    if (FindFontFile(Text, 0, found, style) != 0) file = found;
    ResolveFontFile(file);
    Name = Text;
}

void TQuickFont::AssignVclFontProps(const String& Face, Single Size, Int32 Height, bool Bold, bool Italic,
                                    TColor FontColor) {
    Reset();
    SetName(Face);
    SetSize(Size);
    // Overrides the height that SetSize has just set; the pixel height decides, with its sign
    // dropped.
    SetHeight(static_cast<Single>(Height));
    if (Bold) SetWeight(0.33333334f);
    else SetAspect(0.96f);
    if (Italic) SetItalic(0.5f);
    // Taken before the preset tests, because a preset brings its own height. It also replaces the
    // weight, aspect and slant set above: Tahoma at -11 becomes "P_Normal" with all of that
    // preset's parameters.
    const Single h = Params.Height;
    if (Face == L"Tahoma" && h == 9 && Bold) SetName(L"P_SmallBold");
    else if (Face == L"Tahoma" && h <= 10) SetName(L"P_Small");
    else if ((Face == L"Tahoma" && h <= 12) || Face == L"MS Sans Serif") SetName(L"P_Normal");
    else if (Face == L"Arial" && h <= 12 && Bold) SetName(L"P_NormalBold");
    else {
        if (Face == L"Segoe UI") SetName(L"segoeui");
        // Without a preset, two heights are moved by one pixel: 10 to 9 and 12 to 13. Arial at
        // -12, not bold, ends at 13.
        if (Params.Height == 10) SetHeight(9);
        else if (Params.Height == 12) SetHeight(13);
    }
    SetColor(FontColor);
}

void TQuickFont::SyncWithVclFontProps(const String& Face, Single Size, Int32 Height, bool Bold, bool Italic,
                                      TColor FontColor) {
    // Only a font without a name takes over the platform font. A named one keeps its look and
    // takes at most the colour, and that only while its own is still -1.
    if (Name.empty()) AssignVclFontProps(Face, Size, Height, Bold, Italic, FontColor);
    else if (Color == -1) SetColor(FontColor);
}

void TQuickFont::AssignVclFont(TFont* F) {
    if (!F) return;
    AssignVclFontProps(F->Name(), static_cast<Single>(F->Size()), F->Height(), (F->Style() & fsBold) != 0,
                       (F->Style() & fsItalic) != 0, F->Color());
}

void TQuickFont::SyncWithVclFont(TFont* F) {
    if (!F) return;
    SyncWithVclFontProps(F->Name(), static_cast<Single>(F->Size()), F->Height(), (F->Style() & fsBold) != 0,
                         (F->Style() & fsItalic) != 0, F->Color());
}

// Releases the old object before asking for the new one. Font stays nil when the library is not
// loaded.
void TQuickFont::AcquireFont() {
    if (Font) {
        Font->Release();
        Font = nullptr;
    }
    if (FontCache_AcquireFont) {
        const std::string path = ToAnsi(FontFile);
        Font = FontCache_AcquireFont(path.c_str(), &Params);
    }
    // Cleared even when nothing was acquired, so a failure is not retried on each call but only
    // after the next Changed.
    Stale = false;
}

IFontCacheFont* TQuickFont::Ready() {
    if (Stale) AcquireFont();
    return Font;
}

void TQuickFont::FillRequest(TQFTextRequest& R, const String& Text, Int32 Flags) const {
    R = TQFTextRequest{};
    // Points into the caller's string, which must therefore outlive the RenderText call that uses
    // the request.
    R.Text = Text.c_str();
    R.Flags = static_cast<std::uint32_t>(Flags);
    R.XSpacing = XSpacing;
    R.YSpacing = YSpacing;
    R.MaxXSpacing = MaxXSpacing;
    R.Opacity = 256;
}

namespace {
// Adds 0x100000 unless one of the two bits of 0x300000 is given, clears the bits of 0x2DFB and
// sets 0x80000. Flags 0 becomes 0x180000, and 0x200001 becomes 0x280000.
std::uint32_t MeasureFlags(Int32 Flags) {
    std::uint32_t f = static_cast<std::uint32_t>(Flags);
    if (!(f & 0x300000)) f |= 0x100000;
    return (f & ~0x2DFBu) | 0x80000u;
}
} // namespace

void TQuickFont::MeasureTextF(const String& Text, Double& W, Double& H, Int32 Flags, Byte Options) {
    TQFTextRequest r;
    FillRequest(r, Text, static_cast<Int32>(MeasureFlags(Flags)));
    // The box starts far larger than any expected text, and RenderText replaces it with the extent
    // it finds.
    r.Right = r.Bottom = 1048576;
    if (IFontCacheFont* f = Ready()) f->RenderText(&r);
    else r.Right = r.Bottom = 0; // no library: a zero extent
    // Option bit 0 measures from the origin instead of from the left edge of the text: with Left 2
    // and Right 50 the width is 50 instead of 48.
    W = (Options & 1) ? r.Right : r.Right - r.Left;
    H = r.Bottom - r.Top;
}

void TQuickFont::MeasureText(const String& Text, Int32& W, Int32& H, Int32 Flags) {
    TQFTextRequest r;
    FillRequest(r, Text, static_cast<Int32>(MeasureFlags(Flags)));
    r.Right = r.Bottom = 1048576;
    if (IFontCacheFont* f = Ready()) f->RenderText(&r);
    else r.Right = r.Bottom = 0;
    // A fraction of a pixel widens the result, so that the text fits: 10.2 gives 11. The height is
    // rounded to the nearest instead, and 10.2 gives 10.
    W = Round(r.Right + 0.49999999999999994);
    H = Round(r.Bottom);
}

// Box goes both ways: it says where to draw and comes back as the renderer left it.
void TQuickFont::DrawText(const String& Text, void* Positions, Double (&Box)[4], Int32 Flags) {
    TQFTextRequest r;
    FillRequest(r, Text, static_cast<Int32>(static_cast<std::uint32_t>(Flags) | 0x8080000u));
    r.Left = Box[0];
    r.Top = Box[1];
    r.Right = Box[2];
    r.Bottom = Box[3];
    r.Target2 = Positions;
    IFontCacheFont* f = Ready();
    if (!f) return; // nothing drawn, the box unchanged
    f->RenderText(&r);
    Box[0] = r.Left;
    Box[1] = r.Top;
    Box[2] = r.Right;
    Box[3] = r.Bottom;
}

// Leaves a blank record when there is no font object, so the getters below need no test of their
// own.
void TQuickFont::GetMetricsRec(TQFMetrics& M) {
    M = TQFMetrics{};
    if (IFontCacheFont* f = Ready()) f->GetMetrics(&M);
}

Single TQuickFont::GetCapHeight() {
    TQFMetrics m;
    GetMetricsRec(m);
    return m.CapHeight;
}

Single TQuickFont::GetLineHeight() {
    TQFMetrics m;
    GetMetricsRec(m);
    return m.LineHeight;
}

Int32 TQuickFont::GetLineSpacing() {
    TQFMetrics m;
    GetMetricsRec(m);
    // YSpacing is a factor here, not a distance: line height 14 with 1.5 gives 21.
    return Round(double(m.LineHeight) * YSpacing);
}

Int32 TQuickFont::GetCapCenterHeight() {
    TQFMetrics m;
    GetMetricsRec(m);
    // Repeats the space above the capitals below the baseline, less one pixel: Ascent 12 and
    // CapHeight 9 give 12 + 3 - 1 = 14.
    return 2 * m.Ascent - Round(m.CapHeight) - 1;
}

Int32 TQuickFont::RowHeightFor(Single Factor) {
    TQFMetrics m;
    GetMetricsRec(m);
    const Int32 c = Round(m.CapHeight);
    // Two and a half cap heights times Factor, with the space around the capitals forced odd by
    // the last bit: cap height 8 and Factor 1 give 20 - 8 = 12, made 13, so 21.
    return c + ((Round(double(m.CapHeight) * 2.5 * Factor) - c) | 1);
}

Cardinal TQuickFont::GetColorARGB() const {
    if (Color == -1) return 0xFFFFFFFFu;
    const Cardinal c = static_cast<Cardinal>(Color);
    // TColor keeps red in the low byte and ARGB keeps blue there, so the two are swapped and full
    // alpha is added: 0x0000FF becomes 0xFFFF0000.
    return 0xFF000000u | ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
Int32 FindFontPreset(const String& Name) {
    const String lower = LowerCase(Name);
    for (std::size_t i = 0; i < FontPresets.size(); ++i)
        if (LowerCase(FontPresets[i]->Name) == lower) return static_cast<Int32>(i);
    return -1;
}

// The list owns the font from here on. A preset of the same name is replaced at its index and
// freed, unless it is the very same object.
void RegisterAsPreset(TQuickFont* Font) {
    if (!Font) return;
    const Int32 i = FindFontPreset(Font->Name);
    if (i >= 0) {
        TQuickFont* old = FontPresets[static_cast<std::size_t>(i)];
        FontPresets[static_cast<std::size_t>(i)] = Font;
        if (old != Font) old->Free();
        return;
    }
    FontPresets.push_back(Font);
}

void AddFontFolder(const String& Path) {
    String p = Path;
    // Paths are built by plain joining of folder and file name, so the closing backslash must be
    // there.
    if (p.empty() || p.back() != L'\\') p += L'\\';
    FontFolders.push_back(p);
}

void CreateFontPresets() {
    // The system folder has to be added first: index 0 is tested for the Segoe files below, and
    // ResolveFontFile completes bare names with it.
    AddFontFolder(GetSpecialFolder(CSIDL_FONTS));
    AddFontFolder(GetSharedDLLsFolder() + L"Artwork" + L"\\" + L"Fonts");
    const bool segoe = FileExistsNoErrorBox(FontFolders[0] + L"segoeui.ttf");

    auto make = [](const wchar_t* name, const wchar_t* from, Single height) {
        TQuickFont* f = New<TQuickFont>();
        if (from) f->SetName(from);
        // Set after SetName, which copies the base preset's name too. Without this the new font
        // would replace its base in RegisterAsPreset.
        f->Name = name;
        f->SetHeight(height);
        return f;
    };
    auto finish = [](TQuickFont* f, const String& stem) {
        // An empty stem keeps the file copied from the base preset.
        if (!stem.empty()) f->ResolveFontFile(stem);
        RegisterAsPreset(f);
    };
    const String normalStem = segoe ? L"segoeui" : L"OpenSans-Regular";
    TQuickFont* f;

    f = make(L"P_SmallBold", nullptr, 9);
    f->SetWeight(0.65f);
    // Written without Changed, since the spacing travels with each text request and is not part of
    // the cache object.
    f->XSpacing = f->Params.Weight;
    finish(f, normalStem);

    f = make(L"P_Small", nullptr, 9);
    f->SetWeight(0.1f);
    f->XSpacing = segoe ? double(f->Params.Weight) : 0.3;
    finish(f, normalStem);

    f = make(L"P_Tiny", nullptr, 7);
    f->SetSharpness(1.5f);
    f->SetAspect(0.8f);
    if (segoe) {
        f->SetWeight(1);
        f->XSpacing = 2;
    } else {
        f->SetWeight(0.7f);
        f->XSpacing = 1.7;
    }
    finish(f, segoe ? L"segoeui" : L"tahoma");

    // A preset made from another needs that one registered already, so the order of these blocks
    // matters.
    f = make(L"P_Tiny2", L"P_Tiny", 7);
    f->SetAspect(0.9f);
    finish(f, L""); // the file of "P_Tiny"

    f = make(L"P_Normal", nullptr, 11);
    if (!segoe) {
        f->SetWeight(-0.075f);
        f->SetAspect(0.96f);
    }
    finish(f, normalStem);

    f = make(L"P_NormalLight", L"P_Normal", 11);
    if (FileExistsNoErrorBox(FontFolders[0] + L"segoeuisl.ttf")) {
        finish(f, L"segoeuisl");
    } else {
        // Without the light face, "P_Normal" is thinned by a negative weight and set closer by the
        // same amount.
        f->SetWeight(-0.2f);
        f->XSpacing = f->Params.Weight;
        finish(f, L"");
    }

    auto boldLike = [&](const wchar_t* name) {
        TQuickFont* b = make(name, nullptr, 11);
        b->SetWeight(0.5f);
        b->XSpacing = b->Params.Weight;
        if (!segoe) b->SetAspect(0.96f);
        finish(b, normalStem);
    };
    boldLike(L"P_NormalBold");

    f = make(L"P_Large", L"P_Normal", 13);
    finish(f, L"");
    f = make(L"P_LargeBold", L"P_NormalBold", 13);
    finish(f, L"");

    boldLike(L"P_TitleBar");
    f = make(L"P_LargeTitleBar", L"P_TitleBar", 13);
    finish(f, L"");

    f = make(L"P_DigitWheel", nullptr, 18);
    f->SetWeight(0.2f);
    f->XSpacing = f->Params.Weight;
    finish(f, L"OpenSans-CondLight");

    f = make(L"P_Monospaced", nullptr, 11);
    finish(f, segoe ? L"consola" : L"lucon");

    f = make(L"P_HNGlyphs", nullptr, 16);
    f->SetFilter(QFF_Sharper);
    f->SetHinting(QFH_Internal);
    // The extension is given because ResolveFontFile would otherwise add ".ttf".
    finish(f, L"HNGlyphsEx.hnfont");

    f = make(L"P_WebSymbols", nullptr, 16);
    f->SetFilter(QFF_Sharper);
    f->SetHinting(QFH_Internal);
    finish(f, L"WebSymbols-Regular.otf");
}

// ---------------------------------------------------------------------------
void LoadFontCacheLibrary() {
    if (FontCacheLibrary) return;
    FontCacheLibrary = LoadSharedLibrary(L"GlyphVault.dll", true);
    if (!FontCacheLibrary) {
        if (Application) Application->MessageBox(L"GlyphVault DLL not found!", L"Failed to load GlyphVault", MB_OK);
        // The entry points stay nil, and fonts then work without a cache object: measuring gives
        // zero and drawing does nothing.
        return;
    }
    // An entry the library does not export comes back nil, so each one needs a test before it is
    // called, as AcquireFont does.
    auto bind = [](const char* name) { return reinterpret_cast<void*>(GetProcAddress(FontCacheLibrary, name)); };
    FontCache_AcquireFont = reinterpret_cast<glyphvault::TFontCache_AcquireFont>(bind("FontCache_AcquireFont"));
    FontCache_CleanUp = reinterpret_cast<glyphvault::TFontCache_CleanUp>(bind("FontCache_CleanUp"));
    FontCache_GetStats = reinterpret_cast<glyphvault::TFontCache_GetStats>(bind("FontCache_GetStats"));
    AcquireSharedThreadBank = reinterpret_cast<glyphvault::TAcquireSharedThreadBank>(bind("AcquireSharedThreadBank"));
    AcquireSharedAnimTimer = reinterpret_cast<glyphvault::TAcquireSharedAnimTimer>(bind("AcquireSharedAnimTimer"));
}

// Clears the entry points before unloading, so that none is left pointing into the freed library.
void FreeFontCacheLibrary() {
    FontCache_AcquireFont = nullptr;
    FontCache_CleanUp = nullptr;
    FontCache_GetStats = nullptr;
    AcquireSharedThreadBank = nullptr;
    AcquireSharedAnimTimer = nullptr;
    if (FontCacheLibrary) FreeLibrary(FontCacheLibrary);
    FontCacheLibrary = nullptr;
}

void InitQuickFont() {
    if (QuickFontInitialised) return;
    QuickFontInitialised = true;
    LoadFontCacheLibrary();
    CreateFontPresets();
}

void DoneQuickFont() {
    if (!QuickFontInitialised) return;
    QuickFontInitialised = false;
    // Must come before FreeFontCacheLibrary, because freeing a preset calls Release on an object
    // that lives in the library.
    for (TQuickFont* f : FontPresets) f->Free();
    FontPresets.clear();
    FreeFontCacheLibrary();
    // Emptied so that a later InitQuickFont does not add the same folders twice.
    FontFolders.clear();
}
