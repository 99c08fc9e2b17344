// The graphics classes of the class library: shared images, graphics,
// canvases and the platform bitmap, as a thin layer over GDI.
#pragma once

#include <windows.h>

#include <atomic>

#include "BaseTypes.h"
#include "Classes.h"
#include "SysUtils.h"

class TCanvas;
class TFiler;

class EInvalidGraphic : public Exception {
  public:
    using Exception::Exception;
};
class EInvalidGraphicOperation : public Exception {
  public:
    using Exception::Exception;
};
class EOutOfResources : public Exception {
  public:
    using Exception::Exception;
};

// A reference-counted image that several graphics share. The count may be
// touched from more than one thread (the shared empty image), so it is atomic.
class TSharedImage : public TObject {
  public:
    void Reference() { FRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; at zero runs FreeHandle and frees the image.
    void Release();
    Int32 RefCount() const { return FRefCount.load(std::memory_order_relaxed); }

  protected:
    ~TSharedImage() override = default;
    virtual void FreeHandle() = 0;

  private:
    std::atomic<Int32> FRefCount{0};
};

// The abstract picture: anything that can draw itself onto a canvas.
// The virtual members keep the class library's order; what a kind of
// graphic cannot do raises EInvalidGraphicOperation.
class TGraphic : public TPersistent {
  public:
    TNotifyEvent OnChange;
    TNotifyEvent OnProgress;

    bool Empty() { return GetEmpty(); }
    Int32 Width() { return GetWidth(); }
    Int32 Height() { return GetHeight(); }
    bool Modified() const { return FModified; }
    void SetModified(bool on);
    bool Transparent() { return GetTransparent(); }
    // The palette changed since the owner last realised it.
    bool PaletteModified = false;

  protected:
    ~TGraphic() override = default;

  public:
    virtual void DefineProperties(TFiler* Filer);
    virtual void Changed(TObject* Sender);
    virtual void Draw(TCanvas* ACanvas, const TRect& Rect);
    virtual void DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity);
    virtual bool Equals(TGraphic* Graphic);
    virtual bool GetEmpty() { return true; }
    virtual Int32 GetHeight() { return 0; }
    virtual HPALETTE GetPalette() { return nullptr; }
    virtual bool GetTransparent() { return FTransparent; }
    virtual Int32 GetWidth() { return 0; }
    virtual void ReadData(TStream* Stream);
    virtual void SetHeight(Int32 Value);
    virtual void SetPalette(HPALETTE) {}
    virtual void SetTransparent(bool Value);
    virtual void SetWidth(Int32 Value);
    virtual void WriteData(TStream* Stream);
    virtual bool GetSupportsPartialTransparency() { return false; }
    virtual void LoadFromFile(const String& FileName);
    virtual void SaveToFile(const String& FileName);
    virtual void LoadFromStream(TStream* Stream);
    virtual void SaveToStream(TStream* Stream);
    virtual void LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette);
    virtual void SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette);
    virtual void SetSize(Int32 AWidth, Int32 AHeight);

  private:
    bool FModified = false;
    bool FTransparent = false;
};

// ---------------------------------------------------------------------------
// Colours of the system's palette: 0xFF000000 plus the GetSysColor index.
enum : TColor {
    clScrollBar = static_cast<TColor>(0xFF000000),
    clBtnFace = static_cast<TColor>(0xFF00000F),
    clMenu = static_cast<TColor>(0xFF000004),
    clWindow = static_cast<TColor>(0xFF000005),
    clWindowText = static_cast<TColor>(0xFF000008),
    clHighlight = static_cast<TColor>(0xFF00000D),
    clInfoBk = static_cast<TColor>(0xFF000018),
    clBlack = 0x000000,
    clWhite = 0xFFFFFF,
    clNone = 0x1FFFFFFF,
    clDefault = 0x20000000,
};
// A system colour resolved to its RGB value; other colours unchanged.
TColor ColorToRGB(TColor Color);

// A font, pen or brush: its settings and a GDI handle made from them on
// first use. A change tells OnChange first, so a canvas that has the handle
// selected can put it out of its DC before the handle goes.
class TGraphicsObject : public TPersistent {
  public:
    TNotifyEvent OnChange;

  protected:
    ~TGraphicsObject() override = default;
    void Changed();
    virtual void FreeHandle() = 0;
};

using TFontStyles = Byte;
enum : TFontStyles { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
enum TFontPitch { fpDefault, fpVariable, fpFixed };

class TFont : public TGraphicsObject {
  public:
    TFont() = default;

    const String& Name() const { return FName; }
    void SetName(const String& Value);
    // Points at PixelsPerInch; Height is the matching negative pixel height.
    Int32 Size() const;
    void SetSize(Int32 Value);
    Int32 Height() const { return FHeight; }
    void SetHeight(Int32 Value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles Value);
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    Byte Charset() const { return FCharset; }
    void SetCharset(Byte Value);
    Byte Quality() const { return FQuality; }
    void SetQuality(Byte Value);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch Value);
    Int32 PixelsPerInch = 96;

    // Made from the settings on first use; owned by the font.
    HFONT Handle();
    // Takes over a font handle and reads its settings back from it.
    void SetHandle(HFONT Value);
    void Assign(TPersistent* Source) override;

  protected:
    ~TFont() override;
    void FreeHandle() override;

  private:
    String FName = L"Tahoma";
    Int32 FHeight = -11; // 8 points at 96 pixels per inch
    TFontStyles FStyle = 0;
    TColor FColor = clWindowText;
    Byte FCharset = DEFAULT_CHARSET;
    Byte FQuality = DEFAULT_QUALITY;
    TFontPitch FPitch = fpDefault;
    HFONT FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen : public TGraphicsObject {
  public:
    TPen() = default;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    Int32 Width() const { return FWidth; }
    void SetWidth(Int32 Value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle Value);
    HPEN Handle();
    void Assign(TPersistent* Source) override;

  protected:
    ~TPen() override;
    void FreeHandle() override;

  private:
    TColor FColor = clBlack;
    Int32 FWidth = 1;
    TPenStyle FStyle = psSolid;
    HPEN FHandle = nullptr;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
  public:
    TBrush() = default;
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle Value);
    HBRUSH Handle();
    void Assign(TPersistent* Source) override;

  protected:
    ~TBrush() override;
    void FreeHandle() override;

  private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    HBRUSH FHandle = nullptr;
};

// A drawing surface on a device context. Changing runs before and Changed
// after every drawing call, so owners can unshare or repaint. The Font,
// Pen and Brush are selected into the DC only when a drawing call needs
// them, and put out again before the DC changes.
class TCanvas : public TPersistent {
  public:
    TCanvas();

    // The DC; a canvas without one may make it (CreateHandle) on demand.
    HDC Handle();
    void SetHandle(HDC DC);
    bool HandleAllocated() const { return FHandle != nullptr; }

    TNotifyEvent OnChanging;
    TNotifyEvent OnChange;
    // Raster operation of Draw and CopyRect.
    DWORD CopyMode = SRCCOPY;

    // Nil after FreeUnusedResources.
    TFont* Font() const { return FFont; }
    TPen* Pen() const { return FPen; }
    TBrush* Brush() const { return FBrush; }
    // Frees the Font, Pen and Brush and leaves the three nil: a canvas that
    // is drawn on only through bitmaps does not need them.
    void FreeUnusedResources();

    void Lock() { ++FLockCount; }
    void Unlock() { --FLockCount; }
    Int32 LockCount() const { return FLockCount; }

    void Changing() { OnChanging(this); }
    void Changed() { OnChange(this); }

    void Draw(Int32 X, Int32 Y, TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, TGraphic* Graphic);
    // With the Brush; nothing without one.
    void FillRect(const TRect& Rect);
    void FrameRect(const TRect& Rect);
    void Rectangle(const TRect& Rect);
    void MoveTo(Int32 X, Int32 Y);
    void LineTo(Int32 X, Int32 Y);
    TColor Pixels(Int32 X, Int32 Y);
    void SetPixel(Int32 X, Int32 Y, TColor Color);
    void TextOut(Int32 X, Int32 Y, const String& Text);
    TPoint TextExtent(const String& Text);
    void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);

  protected:
    ~TCanvas() override;
    virtual void CreateHandle() {}
    // Selects what the next call needs; false when there is no DC.
    bool Require(bool font, bool pen, bool brush);
    void DeselectHandles();

  private:
    void ObjectChanged(TObject* Sender);
    HDC FHandle = nullptr;
    Int32 FLockCount = 0;
    TFont* FFont = nullptr;
    TPen* FPen = nullptr;
    TBrush* FBrush = nullptr;
    HGDIOBJ FOldFont = nullptr, FOldPen = nullptr, FOldBrush = nullptr;
    bool FFontSel = false, FPenSel = false, FBrushSel = false;
};

// The platform bitmap: a GDI bitmap handle with a memory DC for its canvas.
class TBitmap : public TGraphic {
  public:
    TBitmap() = default;

    HBITMAP Handle() const { return FHandle; }
    // Takes over the handle; the previous one is deleted.
    void SetHandle(HBITMAP Value);
    // Gives the handle up to the caller.
    HBITMAP ReleaseHandle();
    // A 32-bit top-down DIB section of that size (0 gives no handle).
    void SetSize(Int32 AWidth, Int32 AHeight) override;
    TCanvas* Canvas();

    // Another platform bitmap is copied; any other graphic is drawn onto a
    // bitmap of its size.
    void Assign(TPersistent* Source) override;

    void Draw(TCanvas* ACanvas, const TRect& Rect) override;
    bool GetEmpty() override { return FHandle == nullptr; }
    Int32 GetHeight() override;
    Int32 GetWidth() override;
    HPALETTE GetPalette() override { return FPalette; }
    void SetPalette(HPALETTE Value) override;
    void SetHeight(Int32 Value) override { SetSize(GetWidth(), Value); }
    void SetWidth(Int32 Value) override { SetSize(Value, GetHeight()); }
    void LoadFromStream(TStream* Stream) override;
    void SaveToStream(TStream* Stream) override;
    void LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette) override;
    void SaveToClipboardFormat(Word& AFormat, HANDLE& AData, HPALETTE& APalette) override;

  protected:
    ~TBitmap() override;

  private:
    void Deselect();
    void FreeImage();
    HBITMAP FHandle = nullptr;
    HPALETTE FPalette = nullptr;
    HDC FDC = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    TCanvas* FCanvas = nullptr;
};

// ---------------------------------------------------------------------------
// Makes a new, empty graphic of one kind.
using TGraphicFactory = TGraphic* (*)();

// A holder of one graphic of any registered kind.
class TPicture : public TPersistent {
  public:
    TPicture() = default;

    TGraphic* Graphic() const { return FGraphic; }
    // Takes the graphic over (the previous one is freed); nil empties.
    void SetGraphic(TGraphic* Value);
    // Makes a graphic of the kind registered for the file's extension.
    void LoadFromFile(const String& FileName);
    void LoadFromClipboardFormat(Word AFormat, HANDLE AData, HPALETTE APalette);
    void Assign(TPersistent* Source) override;

    static void RegisterFileFormat(const String& Extension, const String& Description,
                                   TGraphicFactory Factory);
    static void RegisterClipboardFormat(Word AFormat, TGraphicFactory Factory);
    // Removes every registration of Factory.
    static void UnregisterGraphicClass(TGraphicFactory Factory);
    static bool SupportsClipboardFormat(Word AFormat);
    // How many registrations the clipboard format and the file extension have
    // together (each kind should be registered once).
    static Int32 RegistrationCount(Word AFormat, const String& Extension);

  protected:
    ~TPicture() override;

  private:
    TGraphic* FGraphic = nullptr;
};

// The system clipboard. Open and Close nest; the handle calls open it for
// their own duration when it is not open.
class TClipboard : public TPersistent {
  public:
    void Open();
    void Close();
    bool HasFormat(Word AFormat);
    // The clipboard's own handle (it stays the clipboard's).
    HANDLE GetAsHandle(Word AFormat);
    // Hands Value to the clipboard, which then owns it.
    void SetAsHandle(Word AFormat, HANDLE Value);
    void Clear();
    // A graphic puts itself on the clipboard in its own format.
    void Assign(TPersistent* Source) override;

  protected:
    ~TClipboard() override = default;
    // A picture or a platform bitmap takes what the clipboard holds.
    void AssignTo(TPersistent* Dest) override;

  private:
    Int32 FOpenRefCount = 0;
    bool FEmptied = false;
};

// The one clipboard object of the process, made on first use.
TClipboard* Clipboard();
