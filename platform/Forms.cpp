// The application and screen objects.
#include "Forms.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// Both objects exist from static initialisation on, so that every unit
// initialisation can use them, and go away with the module.
struct TFormsLife {
    TFormsLife() {
        Application = New<TApplication>(nullptr);
        Screen = New<TScreen>(nullptr);
    }
    ~TFormsLife() {
        FreeAndNil(Screen);
        FreeAndNil(Application);
    }
} FormsLife;
} // namespace

// ---------------------------------------------------------------------------
TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

Int32 TApplication::MessageBox(const String& Text, const String& Caption, Int32 Flags) {
    if (FMessageBoxHandler) return FMessageBoxHandler(Text, Caption, Flags);
    return ::MessageBoxW(GetActiveWindow(), Text.c_str(), Caption.c_str(), static_cast<UINT>(Flags));
}

TMessageBoxHandler TApplication::SetMessageBoxHandler(TMessageBoxHandler handler) {
    TMessageBoxHandler old = std::move(FMessageBoxHandler);
    FMessageBoxHandler = std::move(handler);
    return old;
}

// ---------------------------------------------------------------------------
bool TMonitor::Primary() const {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    return GetMonitorInfoW(FHandle, &mi) && (mi.dwFlags & MONITORINFOF_PRIMARY);
}

TRect TMonitor::BoundsRect() const {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(FHandle, &mi)) return TRect{};
    return TRect{mi.rcMonitor.left, mi.rcMonitor.top, mi.rcMonitor.right, mi.rcMonitor.bottom};
}

TRect TMonitor::WorkareaRect() const {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(FHandle, &mi)) return TRect{};
    return TRect{mi.rcWork.left, mi.rcWork.top, mi.rcWork.right, mi.rcWork.bottom};
}

// ---------------------------------------------------------------------------
TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

void TScreen::BeforeDestruction() {
    for (auto& [index, e] : FCursors)
        if (e.Owned && e.Handle) DestroyCursor(e.Handle);
    FCursors.clear();
    FreeAndNil(FFonts);
    FreeMonitors();
    TComponent::BeforeDestruction();
}

void TScreen::LoadStandardCursors() {
    if (FCursorsLoaded) return;
    FCursorsLoaded = true;
    static const struct {
        TCursor Index;
        LPCWSTR Id;
    } standard[] = {
        {crDefault, IDC_ARROW},
        {crArrow, IDC_ARROW},
        {crCross, IDC_CROSS},
        {crIBeam, IDC_IBEAM},
        {crSizeNESW, IDC_SIZENESW},
        {crSizeNS, IDC_SIZENS},
        {crSizeNWSE, IDC_SIZENWSE},
        {crSizeWE, IDC_SIZEWE},
        {crUpArrow, IDC_UPARROW},
        {crHourGlass, IDC_WAIT},
        {crDrag, IDC_ARROW},
        {crNoDrop, IDC_NO},
        {crHSplit, IDC_SIZEWE},
        {crVSplit, IDC_SIZENS},
        {crMultiDrag, IDC_ARROW},
        {crSQLWait, IDC_WAIT},
        {crNo, IDC_NO},
        {crAppStart, IDC_APPSTARTING},
        {crHelp, IDC_HELP},
        {crHandPoint, IDC_HAND},
        {crSizeAll, IDC_SIZEALL},
    };
    for (const auto& s : standard)
        if (!FCursors.count(s.Index)) FCursors[s.Index] = TCursorEntry{LoadCursorW(nullptr, s.Id), false};
    // crNone has no image: it hides the cursor.
    if (!FCursors.count(crNone)) FCursors[crNone] = TCursorEntry{nullptr, false};
}

HCURSOR TScreen::Cursors(TCursor index) {
    LoadStandardCursors();
    auto it = FCursors.find(index);
    if (it != FCursors.end()) return it->second.Handle;
    auto def = FCursors.find(crDefault);
    return def != FCursors.end() ? def->second.Handle : LoadCursorW(nullptr, IDC_ARROW);
}

void TScreen::SetCursors(TCursor index, HCURSOR handle) {
    LoadStandardCursors();
    auto it = FCursors.find(index);
    if (it != FCursors.end()) {
        if (it->second.Handle == handle && handle) return;
        if (it->second.Owned && it->second.Handle) DestroyCursor(it->second.Handle);
        FCursors.erase(it);
    }
    if (handle) FCursors[index] = TCursorEntry{handle, true};
    if (index == FCursor && FCursor != crDefault) ::SetCursor(Cursors(FCursor));
}

void TScreen::SetCursor(TCursor value) {
    if (value == FCursor) return;
    FCursor = value;
    ::SetCursor(Cursors(value));
}

namespace {
int CALLBACK AddFontFace(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM data) {
    if (lf->lfFaceName[0] != L'@') reinterpret_cast<TStringList*>(data)->Add(lf->lfFaceName);
    return 1;
}
} // namespace

TStringList* TScreen::Fonts() {
    if (FFonts) return FFonts;
    FFonts = New<TStringList>();
    FFonts->SetSorted(true);
    FFonts->Duplicates = dupIgnore;
    HDC dc = GetDC(nullptr);
    if (dc) {
        LOGFONTW lf{};
        lf.lfCharSet = DEFAULT_CHARSET;
        EnumFontFamiliesExW(dc, &lf, AddFontFace, reinterpret_cast<LPARAM>(FFonts), 0);
        ReleaseDC(nullptr, dc);
    }
    return FFonts;
}

void TScreen::ResetFonts() {
    FreeAndNil(FFonts);
}

Int32 TScreen::PixelsPerInch() {
    if (FPixelsPerInch) return FPixelsPerInch;
    HDC dc = GetDC(nullptr);
    Int32 ppi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(nullptr, dc);
    FPixelsPerInch = ppi > 0 ? ppi : 96;
    return FPixelsPerInch;
}

void TScreen::FreeMonitors() {
    for (TMonitor* m : FMonitors)
        m->Free();
    FMonitors.clear();
}

namespace {
BOOL CALLBACK AddMonitor(HMONITOR m, HDC, LPRECT, LPARAM data) {
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(m);
    return TRUE;
}
} // namespace

Int32 TScreen::MonitorCount() {
    std::vector<HMONITOR> found;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&found));
    FreeMonitors();
    for (size_t i = 0; i < found.size(); ++i)
        FMonitors.push_back(New<TMonitor>(found[i], static_cast<Int32>(i)));
    return static_cast<Int32>(FMonitors.size());
}

TMonitor* TScreen::Monitors(Int32 index) {
    if (FMonitors.empty()) MonitorCount();
    if (index < 0 || index >= static_cast<Int32>(FMonitors.size()))
        throw EListError(L"List index out of bounds (" + IntToStr(index) + L")");
    return FMonitors[static_cast<size_t>(index)];
}
