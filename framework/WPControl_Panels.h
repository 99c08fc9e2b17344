// The panels of the framework: the nine-patch wallpaper painters, the
// wallpaper panel with its painted non-client frame and its docked child
// forms, the panel that roots a whole user interface and can live inside a
// window of another program, and the hosting operations that put any
// windowed control there. GUI thread only; the foreign window belongs to
// the host's GUI thread, which is ours.
#pragma once

#include "DIB.h"
#include "WPControl.h"

// A wallpaper: a bitmap with fixed border parts whose middle repeats.
struct TWallpaper {
    TDIBmp* Bitmap = nullptr; // not owned; nil or empty means none
    TRect Margins{}; // left, top, right and bottom widths of the border parts
    TPoint Offset{}; // where bitmap pixel (0, 0) lies relative to the target
    TWinControl* Owner = nullptr; // brush or colour without a bitmap
    void SetBorder(const TRect& R) { Margins = R; }
};

// Whether the record has a bitmap the painters can tile (32 bits or not).
bool HasWallpaperBitmap(const TWallpaper& Wallpaper);
// Tiles the wallpaper over (0, 0, W, H) of DC within its clip box; without
// a bitmap the clip box is filled with the owner's brush.
void PaintWallpaper(TWallpaper& Wallpaper, HDC DC, Int32 W, Int32 H);
// The same into Target within its clip rectangle; without a bitmap the clip
// rectangle is filled with the owner's Color at Opacity (nothing below 1).
void PaintWallpaperToDIB(TWallpaper& Wallpaper, TDIB* Target, Int32 W, Int32 H, Int32 Opacity);
// The non-client frame of Control: the wallpaper over the whole window, or
// FrameLines black lines, a bevel and a band in the control's colour.
void PaintNCWallpaper(TWinControl* Control, HRGN Region, TWallpaper& Wallpaper, Int32 FrameLines);

// ---------------------------------------------------------------------------
class TWPControl : public TExtraQuickCustomControl {
  public:
    explicit TWPControl(TComponent* AOwner);
    void BeforeDestruction() override;

    TDIBmp* WallPaper() const { return FWallPaper; }
    void SetWallPaper(TDIBmp* Value);
    TRect Border() const { return FWallpaperRec.Margins; }
    void SetBorder(const TRect& R) { FWallpaperRec.SetBorder(R); }
    TWPControlOptions Options() const { return FOptions; }
    void SetOptions(TWPControlOptions Value) { FOptions = Value; }
    const TRect& WindowBorder() const { return FWindowBorder; }
    void SetWindowBorder(const TRect& Value);
    Int32 FillAlpha() const { return WallpaperOpacity; }
    void SetFillAlpha(Int32 Value) { WallpaperOpacity = Value; }
    TWallpaper& WallpaperRec() { return FWallpaperRec; }

    TNotifyEvent OnMove;
    TNotifyEvent OnPaint; // replaces the wallpaper painting

    void Paint() override;
    void ChangeScale(Int32 M, Int32 D) override;
    void Dispatch(TMessage& Message) override;

  protected:
    ~TWPControl() override = default;
    void CreateParams(TCreateParams& Params) override;
    void WallPaperChanged(TObject* Sender);
    void WMNCCalcSize(TMessage& Message);
    void WMWindowPosChanging(TMessage& Message);

    TDIBmp* FWallPaper = nullptr;
    TWPControlOptions FOptions = 0;
    TRect FWindowBorder{};
    TWallpaper FWallpaperRec;
};

// The panel at the root of a whole user interface, also inside a foreign
// window: keys it leaves alone go on to that window.
class TWPControlForm : public TWPControl {
  public:
    explicit TWPControlForm(TComponent* AOwner);
    void WndProc(TMessage& Message) override;
    void Dispatch(TMessage& Message) override;
    void PassKeyToParentWindow(TMessage& Message);
    void MouseWheelHandler(TMessage& Message) override;

  protected:
    ~TWPControlForm() override = default;
    void CMMouseWheel(TMessage& Message);
    void CNKey(TMessage& Message);

    bool FPassingKey = false; // a host that sends the key back is not answered again
    bool FInWheel = false; // re-entry mark of CM_MOUSEWHEEL
    // The notification the window procedure makes of the key message it
    // is handling; that one leaves the key step to the message itself.
    Cardinal FReflectedKey = 0;
};

// Hosting: Wnd 0 hides the control and takes it out; otherwise it becomes
// a child window of Wnd and shows. An invalid Wnd counts as 0.
void SetParentWindowEx(TWinControl* Control, HWND Wnd);
// Places the control by window handle: Control's handle when given, else
// Wnd; never as a child control of Control.
void SetParentEx(TWinControl* Self, HWND Wnd, TWinControl* Control);
