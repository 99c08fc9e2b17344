// The application and screen objects of the class library.
#pragma once

#include <windows.h>

#include <functional>
#include <map>

#include "Classes.h"

// Cursor numbers of the screen's cursor table: 0 and below are the
// standard cursors, positive numbers are the application's own.
using TCursor = Int32;
enum : TCursor {
    crDefault = 0,
    crNone = -1,
    crArrow = -2,
    crCross = -3,
    crIBeam = -4,
    crSizeNESW = -6,
    crSizeNS = -7,
    crSizeNWSE = -8,
    crSizeWE = -9,
    crUpArrow = -10,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crMultiDrag = -16,
    crSQLWait = -17,
    crNo = -18,
    crAppStart = -19,
    crHelp = -20,
    crHandPoint = -21,
    crSizeAll = -22,
};

// Shows a message box and returns the button pressed (IDOK, IDCANCEL ...).
using TMessageBoxHandler = std::function<Int32(const String& Text, const String& Caption, Int32 Flags)>;

class TApplication : public TComponent {
  public:
    explicit TApplication(TComponent* AOwner);

    // Every message box of the library goes through here. The handler can
    // be replaced (a host without a desktop, a test that records the box);
    // the default one shows a system message box over the active window.
    Int32 MessageBox(const String& Text, const String& Caption, Int32 Flags);
    // Installs a handler and returns the previous one; an empty handler
    // brings back the system message box.
    TMessageBoxHandler SetMessageBoxHandler(TMessageBoxHandler handler);

    // When set, the process format settings follow the system's when its
    // settings change; the library switches this off to keep its own.
    bool UpdateFormatSettings = true;

  protected:
    ~TApplication() override = default;

  private:
    TMessageBoxHandler FMessageBoxHandler;
};

class TMonitor : public TObject {
  public:
    TMonitor(HMONITOR handle, Int32 num) : FHandle(handle), FNum(num) {}
    HMONITOR Handle() const { return FHandle; }
    Int32 MonitorNum() const { return FNum; }
    bool Primary() const;
    TRect BoundsRect() const;
    TRect WorkareaRect() const;

  protected:
    ~TMonitor() override = default;

  private:
    HMONITOR FHandle;
    Int32 FNum;
};

class TScreen : public TComponent {
  public:
    explicit TScreen(TComponent* AOwner);

    // The cursor table. Reading a number that has no entry gives the
    // default cursor; writing 0 removes the entry. A handle set here is
    // owned by the table and destroyed when it is replaced or removed.
    HCURSOR Cursors(TCursor index);
    void SetCursors(TCursor index, HCURSOR handle);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);

    // Face names of the installed fonts, sorted, read on first use.
    TStringList* Fonts();
    void ResetFonts();

    Int32 PixelsPerInch();
    Int32 Width() const { return GetSystemMetrics(SM_CXSCREEN); }
    Int32 Height() const { return GetSystemMetrics(SM_CYSCREEN); }
    Int32 DesktopWidth() const { return GetSystemMetrics(SM_CXVIRTUALSCREEN); }
    Int32 DesktopHeight() const { return GetSystemMetrics(SM_CYVIRTUALSCREEN); }

    // The monitors, enumerated afresh by MonitorCount.
    Int32 MonitorCount();
    TMonitor* Monitors(Int32 index);

    void BeforeDestruction() override;

  protected:
    ~TScreen() override = default;

  private:
    struct TCursorEntry {
        HCURSOR Handle;
        bool Owned;
    };
    void LoadStandardCursors();
    void FreeMonitors();

    std::map<TCursor, TCursorEntry> FCursors;
    bool FCursorsLoaded = false;
    TCursor FCursor = crDefault;
    TStringList* FFonts = nullptr;
    Int32 FPixelsPerInch = 0;
    std::vector<TMonitor*> FMonitors;
};

// Created when the library is initialised, freed when it is unloaded.
extern TApplication* Application;
extern TScreen* Screen;
