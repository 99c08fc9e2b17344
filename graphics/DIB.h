// The bitmap of the whole system: a device-independent bitmap on a shared,
// reference-counted pixel store, with its drawing primitives.
#pragma once

#include "Graphics.h"

#include <vector>

#include "BaseTypes.h"
#include "ColorVec.h"
#include "DIBFormat.h"
#include "PixelRows.h"
#include "RasterSurface.h"

struct IAggRenderer;
struct TBtnShape;
class TDIB;
class TQuickFont;

// ---------------------------------------------------------------------------
// The pixel store. Several bitmaps share one after an assignment; a writer
// makes itself a private copy first (TDIB::Unique).
class TDIBSharedImage : public TSharedImage {
public:
    TDIBSharedImage();

    // Builds the header block and the pixels. ColorTable: 256 RGBQUAD entries.
    void Setup(Int32 Width, Int32 Height, Int32 BitCount, const TDIBBitFields& BitFields, const Cardinal* ColorTable,
               bool MemoryOnly, bool Compressed);
    void AllocPixels(Int32 Width, Int32 Height);
    void FreePixels();
    void CopyFrom(TDIBSharedImage* Source, bool MemoryOnly);
    void CopyDecompressed(TDIBSharedImage* Source, bool MemoryOnly);
    // Reads device-independent bitmap data from the stream's position.
    void ReadDIB(TStream* Stream, bool MemoryOnly);
    void SetColorTable(const Cardinal* Table);
    HPALETTE PaletteHandle();

    Int32 BitCount() const { return FBitCount; }
    const BITMAPINFO* Info() const { return static_cast<const BITMAPINFO*>(FInfo); }
    Int32 InfoSize() const { return FInfoSize; }
    const Cardinal* ColorTable() const { return FColorTable; }
    Int32 ColorTableOffset() const { return FColorTableOffset; }
    HDC DC() const { return FDC; }
    HBITMAP Bitmap() const { return FBitmap; }
    Int32 ColorCount() const { return FColorCount; }
    Byte* Bits() const { return FBits; }
    const TDIBBitFields& BitFields() const { return FBitFields; }
    Int32 Size() const { return FSize; }
    Int64 Stride() const { return FStride; }
    Int32 Width() const { return FWidth; }
    Int32 Height() const { return FHeight; }
    bool Compressed() const { return FCompressed; }
    bool MemoryOnly() const { return FMemoryOnly; }

protected:
    ~TDIBSharedImage() override;
    void FreeHandle() override {}

private:
    friend class TDIB;
    BITMAPINFOHEADER* Header() const { return static_cast<BITMAPINFOHEADER*>(FInfo); }
    void FreeInfo();

    Int32 FBitCount = 0;
    void* FInfo = nullptr;
    Int32 FInfoSize = 0;
    Cardinal FColorTable[256] = {};
    Int32 FColorTableOffset = 40;
    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    HPALETTE FPalette = nullptr;
    Int32 FColorCount = 0;
    Byte* FBits = nullptr;
    TDIBBitFields FBitFields = DefaultBitFields();
    Int32 FSize = 0;
    Int64 FStride = 0;
    Int32 FWidth = 0;
    Int32 FHeight = 0;
    bool FPaletteChanged = false;
    bool FCompressed = false;
    bool FMemoryOnly = true;
};

// The one shared empty store of the process; it keeps a reference of its own.
TDIBSharedImage* EmptyDIBStore();

// Process-wide cache of GDI palettes: stores with equal colour tables share one.
class TPaletteManager : public TObject {
public:
    // A palette handle the caller holds one reference to.
    HPALETTE GetPalette(const Cardinal* Colors, Int32 Count);
    // Drops the caller's reference and sets its handle to 0.
    void ReleasePalette(HPALETTE& Palette);
    Int32 ItemCount() const { return static_cast<Int32>(FItems.size()); }

protected:
    ~TPaletteManager() override;

private:
    struct TPaletteItem {
        Int32 FChecksum = 0;
        HPALETTE FPalette = nullptr;
        Int32 FRefs = 0;
        Cardinal FColors[256] = {};
        Int32 FCount = 0;
    };
    std::vector<TPaletteItem*> FItems;
};
TPaletteManager* PaletteManager();

// Frees the empty store and the palette cache (unit finalisation).
void FinalizeDIBStores();

// ---------------------------------------------------------------------------
// Per-pixel routines of the pen mode, bound to one bitmap. Coordinates are
// logical and not clipped.
using TReadPixelProc = TPixel (*)(TDIB* Self, Int32 X, Int32 Y);
using TPlotPixelProc = void (*)(TDIB* Self, Int32 X, Int32 Y, TPixel Color);
using TBlendPixelProc = void (*)(TDIB* Self, Int32 X, Int32 Y, TPixel Color, Int32 Opacity);

enum TPenMode : Byte { pmNormal = 0, pmAdd = 1, pmSubtract = 2, pmChannel = 3 };

// Marks for the placement constructors.
struct TDIBOnBuffer {};

class TDIB : public TGraphic {
public:
    // Create: an empty bitmap at 96 DPI.
    TDIB();
    // CreateSize: a new store of max(1, Width) x max(1, Height) at BitCount bits.
    TDIB(Int32 Width, Int32 Height, Int32 BitCount, bool MemoryOnly);
    // CreateCopy: the size, depth and memory-only state of Source, its
    // pixels too with CopyPixels.
    TDIB(TDIB* Source, bool CopyPixels);
    // CreateOnBuffer: a bitmap over memory the caller owns (negative Stride
    // for bottom-up rows, Buffer then pointing at the last row in memory).
    TDIB(TDIBOnBuffer, void* Buffer, Int32 Width, Int32 Height, Int64 Stride, Int32 BitCount);

    void BeforeDestruction() override;

    // --- Store handling
    void SetImage(TDIBSharedImage* Store);
    void SyncFromImage();
    void RefreshFromImage();
    void Clear();
    void Unique(bool MemoryOnly);
    void ToDIBSection();
    void ToMemory();
    TDIBSharedImage* Image() const { return FImage; }

    // --- Canvas and device context
    TCanvas* Canvas();
    HDC DC() const;

    // --- Properties and addressing
    bool GetEmpty() override;
    Int32 GetWidth() override { return FWidth; }
    Int32 GetHeight() override { return FHeight; }
    Int32 ImageSize() const;
    Int32 ColorCount() const;
    Int32 BitCount() const { return FBitCount; }
    Int32 BytesPerPixel() const { return FBytesPerPixel; }
    Int64 Stride() const { return FStride; }
    Int32 OriginX() const { return FOriginX; }
    Int32 OriginY() const { return FOriginY; }
    Int32 DPI() const { return FDPI; }
    // The resolution for readers: at least 96 (a field of 0 reads as 96).
    Int32 EffectiveDPI() const { return FDPI < 96 ? 96 : FDPI; }
    void SetDPIField(Int32 Value) { FDPI = Value; }
    const TDIBBitFields& BitFields() const { return FBitFields; }
    void SetBitFields(const TDIBBitFields& Value) { FBitFields = Value; }
    const TDIBBitFields* StoreBitFields() const { return FBitFieldsRef; }
    const Cardinal* ColorTable() const { return FColorTableRef; }
    const BITMAPINFO* Info() const { return static_cast<const BITMAPINFO*>(FInfoRef); }
    bool OnBuffer() const { return FOnBuffer; }
    bool MemoryOnly() const;
    // Flushes pending GDI drawing first (unless memory only).
    Byte* Bits();
    Byte* ScanLine(Int32 Y);
    // The same addresses without the flush, for the primitives' inner loops.
    Byte* RowAddress(Int32 Y) const { return FPixels + Y * FStride; }
    Byte* PixelAddress(Int32 X, Int32 Y) const { return FPixels + Y * FStride + Int64(X) * FBytesPerPixel; }
    Byte* Pixels() const { return FPixels; }
    TRect BoundsRect() const { return TRect{0, 0, FWidth, FHeight}; }

    bool Premultiplied = true;
    // How far the content lies right of and below where the bitmap is placed.
    Int32 CropLeft = 0;
    Int32 CropTop = 0;

    // --- Size
    void SetSize(Int32 AWidth, Int32 AHeight, Int32 ABitCount);
    void SetSize(Int32 AWidth, Int32 AHeight) override { SetSize(AWidth, AHeight, FBitCount ? FBitCount : 32); }
    void SetWidth(Int32 Value) override;
    void SetHeight(Int32 Value) override;

    // --- Palette
    HPALETTE GetPalette() override;
    void SetColorTable(const Cardinal* Table);
    void SetPalette(HPALETTE Palette) override;

    // --- Assignment
    void Assign(TPersistent* Source) override;
    void AssignFromBitmap(TBitmap* Bitmap);

    // --- Clip rectangle, origin and dither (logical coordinates; Flags bit 0
    // also hands the clip to the renderer). The clip is always kept inside
    // the bitmap.
    void SetClipRect(const TRect& Rect, Int32 Flags);
    void SetClip(const TRect& Rect, Int32 Flags) { SetClipRect(Rect, Flags); }
    bool SetClipToIntersection(const TRect& A, const TRect& B, Int32 Flags);
    bool IntersectClipRect(const TRect& Rect, Int32 Flags) { return SetClipToIntersection(Rect, FClipRect, Flags); }
    void ResetClip();
    const TRect& GetClipRect() const { return FClipRect; }
    bool ClipIsEmpty() const { return !(FClipRect.Left < FClipRect.Right && FClipRect.Top < FClipRect.Bottom); }
    bool ClipToClip(TRect& Rect) const;
    bool IntersectsClip(const TRect& Rect) const;
    bool ContainsClip(const TRect& Rect) const;
    static bool ClipCopyRect(TDIB* Dest, Int32& X, Int32& Y, TRect& SrcRect);
    void MoveOrigin(Int32 DX, Int32 DY, Int32 Flags);
    void SetDitherOrigin(Int32 X, Int32 Y) {
        FDitherX = static_cast<Byte>(X);
        FDitherY = static_cast<Byte>(Y);
    }
    void ResetDitherOrigin() { FDitherX = FDitherY = 0; }
    Byte DitherX() const { return FDitherX; }
    Byte DitherY() const { return FDitherY; }

    // --- Pixel routines, pen modes and depth conversion (DIB_Pixels.cpp)
    void SetPenMode(Int32 Mode);
    Int32 PenMode() const { return FPenMode; }
    Int32 Channel() const { return FChannel; }
    void SetChannel(Int32 Value) { FChannel = Value; }
    // The bound routines; they do not clip.
    TPixel ReadPixel(Int32 X, Int32 Y) { return FReadPixel(this, X, Y); }
    void PlotPixel(Int32 X, Int32 Y, TPixel Color) { FPlotPixel(this, X, Y, Color); }
    void BlendPixel(Int32 X, Int32 Y, TPixel Color, Int32 Opacity) { FBlendPixel(this, X, Y, Color, Opacity); }
    TReadPixelProc ReadPixelProc() const { return FReadPixel; }
    TPlotPixelProc PlotPixelProc() const { return FPlotPixel; }
    TBlendPixelProc BlendPixelProc() const { return FBlendPixel; }
    // Whether the per-pixel primitives can draw here (24 and 32 bits).
    bool CanDrawPixels() const { return FBitCount == 24 || FBitCount == 32; }
    void SetBitCount(Int32 ABitCount);
    void ConvertBitCount(Int32 ABitCount);

    // --- Vector renderer bridge (DIB_Renderer.cpp)
    IAggRenderer* Renderer();
    IAggRenderer* RendererIfMade() const { return FRenderer; }
    void CreateRenderer();
    void FreeRenderer();
    // Resets the renderer's transform and moves it to the drawing origin.
    void SyncRenderer();

    // TGraphic's Draw, file, stream and clipboard members are overridden in
    // the blocks below by the units that implement them.

    // --- Copies, blends and resampling (DIB_Copy.cpp)
    // Copies SrcRect to (X, Y) of Dest, clipped to Dest's clip, adapting the depth.
    void CopyRectTo(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect);
    void CopyRectBytes(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect);
    void CopyRectToXYWH(TDIB* Dest, Int32 X, Int32 Y, Int32 Left, Int32 Top, Int32 Width, Int32 Height);
    // Not clipped: Dest must hold the whole bordered rectangle, whose top-left
    // corner is (X, Y). Border holds the left, top, right and bottom widths.
    void CopyWithBorder(TDIB* Dest, Int32 X, Int32 Y, const TRect& SrcRect, const TRect& Border, bool Replicate);
    // Margins hold left, top, right and bottom; negative values cut.
    void Expand(const TRect& Margins, Int32 Mode, TPixel Color);
    void FillBorder(const TRect& Margins, Int32 Mode, TPixel Color);
    void CropEmptyBorders(Int32 Flag = 0);
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    // SrcRect in pixel coordinates of the store.
    void DrawToDC(HDC DC, Int32 X, Int32 Y, const TRect& SrcRect);
    void AlphaBlendToDC(HDC DC, Int32 X, Int32 Y, const TRect& SrcRect, Int32 Opacity);
    // AlphaBlendToDC (Dest's DC, At[i].X, At[i].Y, SrcRect[i], 255) for each
    // of one or two pieces in turn, by our own rows, where the system's blend
    // was measured to give exactly those bytes and Dest's DC draws plainly
    // into Dest's pixels; false, nothing drawn, otherwise.
    bool AlphaBlendOwnRows(TDIB* Dest, Int32 Count, const TPoint* At, const TRect* SrcRect);
    void DrawBlend(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect, Int32 Opacity);
    // The compositor's per-pixel alpha composite of premultiplied pixels.
    void DrawAlpha(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect, Int32 Opacity);
    void AlphaCompositeTo(TDIB* Src2, Int32 X2, Int32 Y2, TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect,
                          Int32 AlphaType, Int32 Alpha1, Int32 Alpha2);
    // Dest's clip is not consulted: DstRect must lie inside Dest.
    void StretchDraw(TDIB* Dest, TRect SrcRect, const TRect& DstRect, double ScaleX, double ScaleY, double ShiftX,
                     double ShiftY, Int32 Mode);
    void Rescale(double ScaleX, double ScaleY, Int32 Flags);
    void RescaleUniform(double Scale, Int32 Flags) { Rescale(Scale, Scale, Flags); }
    void SetDPI(Int32 NewDPI, Int32 Flags);
    void DrawPerspective(TDIB* Dest, const TRect& SrcRect, const TRect& DstRect, const double SrcQuad[4][2],
                         const double DstQuad[4][2], Int32 Interpolation);

    // --- Waveform columns and anti-aliased line (DIB_Wave.cpp)
    void DrawWaveColumn(Int32 X, Single T1, Single T2, Single B1, Single B2, TPixel Color, Int32 Gamma,
                        Int32 Opacity);
    void LineAA(Single X1, Single Y1, Single X2, Single Y2, Single HalfWidth, TPixel Color, Cardinal Flags,
                Single Sharpness);

    // --- Text and blur (DIB_Text.cpp)
    // Draws or measures text through the font cache; Box is left, top, right,
    // bottom in logical coordinates and receives the extent when measuring.
    void TextOutQF(TQuickFont* Font, const String& Text, Double (&Box)[4], Int32 Flags, TPixel Color, Int32 Opacity);
    void TextRectQF(TQuickFont* Font, const String& Text, TRect& Rect, Int32 Flags, TPixel Color, Int32 Opacity);
    void BlurRect(const TRect& Rect, TPoint MaskSize, TPoint Anchor);
    void DrawBlurred(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect, TPoint MaskSize, Int32 BorderType);

    // --- Files, streams and clipboard (DIB_Files.cpp)
    // Device-independent bitmap data: the header block, then the pixels.
    void ReadData(TStream* Stream) override;
    void WriteData(TStream* Stream) override;
    // BMP files: a 14-byte file header before the bitmap data.
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    // CF_DIB in a moveable global block.
    void LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette) override;
    // By extension: .BMP and .DIB, .PNG, .TGA, else the picture loader.
    void LoadFromFile(const String& FileName) override;
    // .PNG writes a PNG, anything else a BMP file.
    void SaveToFile(const String& FileName) override;
    void LoadPNG(TStream* Stream);
    // Flags bit 0: store without compression.
    void SavePNG(TStream* Stream, Int32 Flags);
    void LoadPNGFile(const String& FileName);
    void SavePNGFile(const String& FileName, Int32 Flags);
    // Uncompressed true-colour TGA files of 16, 24 and 32 bits.
    void LoadTGA(const String& FileName);

    // --- Vector drawing (DIB_Vector.cpp). Coordinates are logical. The
    // pivot transforms append to the renderer's present transform; the
    // Stretch/Turn forms first reset it to the drawing origin (SyncRenderer).
    void RendererScaleAt(Double X, Double Y, Double SX, Double SY, Double DX, Double DY);
    void RendererRotateAt(Double X, Double Y, Double Angle, Double DX, Double DY);
    void RendererStretchAt(Double X, Double Y, Double SX, Double SY, Double DX, Double DY);
    void RendererTurnAt(Double X, Double Y, Double Angle, Double DX, Double DY);
    // Gradient tables of renderer paint Target (0 line, 1 fill); colours with
    // red in the low byte.
    void RendererGradient(Cardinal Color1, Cardinal Color2, Single Curve, Byte Flags, Int32 Target);
    void RendererGradient3(Cardinal Color1, Cardinal Color2, Cardinal Color3, Int32 Split, Single Curve1,
                           Single Curve2, Byte Flags, Int32 Target);
    void RendererGradientAlpha(Cardinal Color, Single From, Single To, Single Curve, Byte Flags, Int32 Target);
    void RendererGradientBlend(Cardinal Color, Single From, Single To, Int32 Split, Single Curve, Int32 Target);
    void RendererCircleAA(Double X, Double Y, Double R, Double W);
    void AddShapePath(const TBtnShape& Shape);
    // Arrow or chevron through the renderer (BtnFrames.cpp); Color red low.
    void DrawArrowShape(Single X, Single Y, Single Size, Single Width, Single Notch, Single Angle, Cardinal Color,
                        Byte Flags);

    // --- Fills, frames, gradients and alpha passes (DIB_Fill.cpp)
    void FillRect(const TRect& Rect, TPixel Color, Int32 Opacity);
    void PlotClipped(Int32 X, Int32 Y, TPixel Color);
    void MakeOpaque(const TRect& Rect);
    void FrameRect(const TRect& Rect, TPixel Color, Int32 Opacity, Int32 Thickness);
    void FillOutside(const TRect& Rect, TPixel Color, Int32 Opacity);
    void BevelRect(const TRect& Rect, TPixel LightColor, TPixel DarkColor, Int32 Opacity);
    void FrameAndFill(const TRect& Rect, TPixel FrameColor, TPixel FillColor, Int32 Opacity, Int32 Thickness);
    void GradientRect(const TRect& Rect, TPixel Color1, TPixel Color2, Int32 Opacity, Byte Flags);
    void GradientRectEx(const TRect& Rect, TPixel ColorA, TPixel ColorB, TPixel ColorC, Int32 PatternType);
    void FillRectF(Single Left, Single Top, Single Right, Single Bottom, TPixel Color, Int32 Opacity, Byte Curve);
    void MultiplyRect(const TRect& Rect, Single Factor);
    void PremultiplyRect(const TRect& Rect);
    void UnpremultiplyRect(const TRect& Rect);
    // The raw view that the pixel primitives draw on.
    raster::TSurface Surface() const;

    // --- Discs, rings, glows and rounded rectangles (DIB_Disc.cpp)
    void Disc(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity);
    void DiscSpans(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity);
    void DiscSubpixel(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity);
    void FillRoundRect(const TRect& Rect, Int32 Radius, TPixel Color, Int32 Opacity, bool TopLeft, bool TopRight,
                       bool BottomLeft, bool BottomRight);
    void FrameRoundRect(const TRect& Rect, Int32 Radius, Int32 Thickness, TPixel Color, Int32 Opacity, bool TopLeft,
                        bool TopRight, bool BottomLeft, bool BottomRight);
    void GradientRoundRect(const TRect& Rect, Int32 Radius, TPixel Color1, TPixel Color2, Int32 Opacity,
                           bool TopLeft, bool TopRight, bool BottomLeft, bool BottomRight);
    void Glow(Single X, Single Y, Single InnerRadius, Single OuterRadius, TPixel Color, Single Opacity,
              Single Falloff);
    void GlowRing(Single X, Single Y, Single Radius, Single Aspect, TPixel Color, Single Opacity, Single Falloff);
    void Ring(Single X, Single Y, Single Inner, Single Outer, TPixel Color, Single Opacity, bool Steep);
    void Arc(Single X, Single Y, Single Inner, Single Radius, TPixel Color, Single Opacity, Int32 Lobes, Byte Flags,
             Single Angle, Single RingFreq, Single RingDepth, Single Bias);

    // --- Scratch pool marks (DIB_Scratch.cpp)
    bool ScratchFree() const { return FClipRect.Left == 0x7FFFFFFF; }
    void MarkScratchFree() { FClipRect.Left = 0x7FFFFFFF; }

protected:
    ~TDIB() override;
    void AssignTo(TPersistent* Dest) override;

    // Renderer hooks of the store and clip changes.
    void AttachRendererBuffer();
    void RendererClipBox();

    TDIBSharedImage* FImage = nullptr;
    Byte* FPixels = nullptr;
    IAggRenderer* FRenderer = nullptr;
    TCanvas* FCanvas = nullptr;
    Int32 FOriginX = 0;
    Int32 FOriginY = 0;
    Int32 FBitCount = 0;
    Int32 FBytesPerPixel = 0;
    Int64 FStride = 0;
    Int32 FWidth = 0;
    Int32 FHeight = 0;
    const TDIBBitFields* FBitFieldsRef = nullptr;
    TDIBBitFields FBitFields = DefaultBitFields();
    Int32 FDPI = 96;
    Byte FPenMode = 0;
    Int32 FChannel = 0;
    Byte FDitherX = 0;
    Byte FDitherY = 0;
    TRect FClipRect{};
    const void* FInfoRef = nullptr;
    const Cardinal* FColorTableRef = nullptr;
    bool FOnBuffer = false;
    Byte* FBuffer = nullptr;
    TReadPixelProc FReadPixel = nullptr;
    TPlotPixelProc FPlotPixel = nullptr;
    TBlendPixelProc FBlendPixel = nullptr;

private:
    void InitCreate();
    void AssignGraphic(TGraphic* Graphic);
    void MakeSize(Int32 Width, Int32 Height, Int32 BitCount, bool MemoryOnly);
    void ComputePixels();
    void OnCanvasChanging(TObject* Sender);
};

// In place: ScaleBytes over every row of Rect clipped to the bitmap.
void ScaleRect(TDIB* Bitmap, const TRect& Rect, Cardinal Factor);

// ---------------------------------------------------------------------------
// Image strips: a bitmap of ILCount frames side by side.
enum TDIBmpDrawMode : Byte { dmNormal, dmTransparent, dmBlend, dmAlphaBlend };

class TDIBmp : public TDIB {
public:
    using TDIB::TDIB;

    // --- Image strips (DIBmp_Strips.cpp)
    // Frames in the strip; a negative value -w means frames of w pixels.
    Int32 ILCount = 1;
    TDIBmpDrawMode DrawMode = dmNormal;

    void Assign(TPersistent* Source) override;
    void SetILCount(Int32 Value);
    Int32 FrameCount();
    // Left, top, width and height of a frame, kept inside the bitmap.
    void FrameBounds(Int32 Index, Int32& Left, Int32& Top, Int32& Width, Int32& Height);
    TRect FrameRect(Int32 Index);
    void FrameRect(TRect& R, Int32 Index) { R = FrameRect(Index); }
    Int32 FrameWidth();
    // Draws by DrawMode: per-pixel alpha for dmAlphaBlend at 32 bits, else a copy.
    void DrawTo(TDIB* Dest, Int32 X, Int32 Y, TRect SrcRect);
    using TDIB::DrawToDC;
    // The rectangle as left, top, width and height.
    void DrawToDC(HDC DC, Int32 X, Int32 Y, Int32 Left, Int32 Top, Int32 Width, Int32 Height);

protected:
    ~TDIBmp() override = default;
};

// ---------------------------------------------------------------------------
// Scratch bitmaps lent for one paint. A pooled bitmap is free while the left
// edge of its clip rectangle is MaxInt.
void CreateScratchPool();
void FreeScratchPool();
TDIB* GetScratchDIB(Int32 Width, Int32 Height, bool MemoryOnly);
void ReleaseScratchDIB(TDIB* DIB);
Int32 ScratchPoolCount();
// Frees the pool's bitmaps and the list itself (unit close).
void DestroyScratchPool();

// ---------------------------------------------------------------------------
// Unit start-up and close.
// The renderer factory, looked up in the loaded primitive library (nil when
// the library or the entry is missing).
void LookUpRendererFactory();
bool RendererFactoryFound();
// The fill routine chosen by processor feature.
void InitFillRoutines();
// The bitmap unit: scratch pool and the factory once more; its close frees
// the pool, the shared empty store and the palette cache.
void InitDIBmp();
void DoneDIBmp();
