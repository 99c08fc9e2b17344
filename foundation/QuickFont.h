// The font description TQuickFont, measured and drawn through the font-cache
// library; the font folders, the named presets and the loading of that
// library.
#pragma once

#include <windows.h>

#include <vector>

#include "Classes.h"
#include "QuickFont_Def.h"
#include "glyphvault/GlyphVaultApi.h"

using glyphvault::IFontCacheFont;
using glyphvault::TQFMetrics;
using glyphvault::TQFParams;
using glyphvault::TQFTextRequest;

class TFont;

class TQuickFont : public TPersistent {
public:
    TQuickFont();
    // The constructor the controls use: like the plain one, with an empty
    // Name (the control takes its font later). The owner is not kept.
    static TQuickFont* CreateFor(TObject* OwnerControl);

    IFontCacheFont* Font = nullptr; // owned; nil until first use
    bool Stale = true;
    String Name;
    String FontFile;
    TQFParams Params{};
    Double XSpacing = 0, YSpacing = 1, MaxXSpacing = 8, YOffset = 0;
    TNotifyEvent OnChange;
    TColor Color = -1;

    void Reset();
    void AssignFont(TQuickFont* Source);
    void Assign(TPersistent* Source) override;

    void SetName(const String& Text);
    void SetHeight(Single X);
    Single GetHeight() const { return Params.Height; }
    void SetSize(Single X);
    Single GetSize() const;
    void SetAspect(Single X);
    void SetWeight(Single X);
    void SetWeightAspect(Single X);
    void SetItalic(Single X);
    void SetSharpness(Single X);
    void SetFilter(TQFFilter X);
    void SetHinting(TQFHinting X);
    void SetColor(TColor X);
    // Properties other than Name and Color are stored only for a font that
    // does not name a preset.
    bool IsHeightStored() const;

    // Marks the font stale and tells OnChange; call it after writing a
    // field of Params directly.
    void Changed();
    void NotifyChange();
    void ResolveFontFile(const String& Text);

    // Takes over a platform font: face, size, height, bold, italic, colour.
    void AssignVclFontProps(const String& Face, Single Size, Int32 Height, bool Bold, bool Italic, TColor FontColor);
    void SyncWithVclFontProps(const String& Face, Single Size, Int32 Height, bool Bold, bool Italic, TColor FontColor);
    // The same from a platform font; nil does nothing.
    void AssignVclFont(TFont* Font);
    void SyncWithVclFont(TFont* Font);

    void AcquireFont();
    void MeasureTextF(const String& Text, Double& W, Double& H, Int32 Flags = 0, Byte Options = 0);
    void MeasureText(const String& Text, Int32& W, Int32& H, Int32 Flags = 0);
    // Flags 0x100000: Positions receives left x, right x and top y of each
    // character and of the end (3 Singles each), and Box the text's extent.
    void DrawText(const String& Text, void* Positions, Double (&Box)[4], Int32 Flags);

    Single GetCapHeight();
    Single GetLineHeight();
    Int32 GetLineSpacing();
    Int32 GetCapCenterHeight();
    Int32 RowHeightFor(Single Factor);
    Cardinal GetColorARGB() const;

    // Fills a request with the text, the flags and the spacings; the caller
    // sets the box and the target.
    void FillRequest(TQFTextRequest& R, const String& Text, Int32 Flags) const;
    // The font object, acquired first when stale; nil without the library.
    IFontCacheFont* Ready();

    void BeforeDestruction() override;

protected:
    ~TQuickFont() override = default;

private:
    void GetMetricsRec(TQFMetrics& M);
};

// Font folders, each ending in a backslash: the system fonts folder, then
// "Artwork\Fonts" in the shared folder.
extern std::vector<String> FontFolders;
extern std::vector<TQuickFont*> FontPresets;

Int32 FindFontPreset(const String& Name);
void RegisterAsPreset(TQuickFont* Font);
void AddFontFolder(const String& Path);
void CreateFontPresets();

// The font-cache library and its entries; nil while it is not loaded.
extern HMODULE FontCacheLibrary;
extern glyphvault::TFontCache_AcquireFont FontCache_AcquireFont;
extern glyphvault::TFontCache_CleanUp FontCache_CleanUp;
extern glyphvault::TFontCache_GetStats FontCache_GetStats;
extern glyphvault::TAcquireSharedThreadBank AcquireSharedThreadBank;
extern glyphvault::TAcquireSharedAnimTimer AcquireSharedAnimTimer;

void LoadFontCacheLibrary();
void FreeFontCacheLibrary();
void InitQuickFont();
void DoneQuickFont();
