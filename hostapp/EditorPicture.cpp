/*
 * Copies a live settings panel's pixels into a PNG file, and overrides one registry value for an
 * object's lifetime. WriteEditorPicture gets the panel into the host's window, fits the windows to
 * it, lets it paint, and passes the pixels through a 24-bit bitmap to the encoder. TMainPpiSetting
 * works apart from that: its constructor saves and replaces the value, its destructor undoes this.
 */
#include "EditorPicture.h"

#include <cstdio>
#include <vector>

#include "PngCodec.h"

namespace testhost {

namespace {
const wchar_t* const SettingsKey = L"Software\\Halvenor\\Shared\\General";
const wchar_t* const MainPpi = L"Main PPI";
} // namespace

bool WriteEditorPicture(TTestHost& Host, TPlug* Plug, const std::wstring& Path) {
    if (!Plug) return false;
    HWND panel = Plug->Field<HWND>(PO_EditorWindow);
    // A panel already inside the host's window is used as it stands. Otherwise command 0 asks for
    // it, and the field is read again because the handle may be new.
    if (!panel || !IsChild(Host.HostWindow(), panel)) {
        Plug->Command(0, 0, intptr(Host.HostWindow()));
        panel = Plug->Field<HWND>(PO_EditorWindow);
    }
    if (!panel) return false;
    RECT pr{};
    GetWindowRect(panel, &pr);
    const int w = pr.right - pr.left, h = pr.bottom - pr.top;
    if (w <= 0 || h <= 0) return false;
    // The host's frame as large as the panel, its window around it, on screen.
    RECT frame{0, 0, w, h};
    AdjustWindowRectEx(&frame, DWORD(GetWindowLongW(Host.MainWindow(), GWL_STYLE)), FALSE,
                       DWORD(GetWindowLongW(Host.MainWindow(), GWL_EXSTYLE)));
    // AdjustWindowRectEx grows the rectangle outward, so left and top can be negative and the
    // outer size is the difference of the edges.
    SetWindowPos(Host.MainWindow(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(Host.HostWindow(), nullptr, 0, 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(Host.MainWindow(), SW_SHOWNOACTIVATE);
    ShowWindow(Host.HostWindow(), SW_SHOWNOACTIVATE);
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // A few rounds of the panel's own timers and deferred work.
    for (int i = 0; i < 10; ++i) {
        Host.Pump();
        Sleep(10);
    }
    // Painted once more, since the rounds above may have changed what the panel shows.
    RedrawWindow(panel, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Host.Pump();

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h; // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HDC screen = GetDC(panel);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (mem && dib && bits) {
        HGDIOBJ old = SelectObject(mem, dib);
        ok = BitBlt(mem, 0, 0, w, h, screen, 0, 0, SRCCOPY) != 0;
        // GDI may batch the copy; it has to be finished before the bits are read directly through
        // the pointer.
        GdiFlush();
        // A bitmap still selected into a device context cannot be deleted, so the old one goes
        // back first.
        SelectObject(mem, old);
    }
    if (ok) {
        // Rows of the section are padded to 4 bytes and blue first.
        const std::ptrdiff_t stride = (std::ptrdiff_t(w) * 3 + 3) & ~std::ptrdiff_t(3);
        // The encoder gets rows without padding: at w = 5 a row takes 15 bytes here and 16 in the
        // section.
        std::vector<Byte> rgb(size_t(w) * size_t(h) * 3);
        for (int y = 0; y < h; ++y) {
            const Byte* s = static_cast<const Byte*>(bits) + y * stride;
            Byte* d = rgb.data() + size_t(y) * size_t(w) * 3;
            for (int x = 0; x < w; ++x) d[3 * x] = s[3 * x + 2], d[3 * x + 1] = s[3 * x + 1], d[3 * x + 2] = s[3 * x];
        }
        const std::vector<Byte> png = PngEncodeRgb(rgb.data(), w, h, std::ptrdiff_t(w) * 3, TPngEncodeOptions{});
        // When encoding yields nothing the file is not opened, so one already at Path is not
        // truncated.
        std::FILE* f = png.empty() ? nullptr : _wfopen(Path.c_str(), L"wb");
        ok = f && std::fwrite(png.data(), 1, png.size(), f) == png.size();
        // Closing flushes buffered data and can fail, so its result counts. It stands before ok so
        // that it also runs after a short write.
        if (f) ok = std::fclose(f) == 0 && ok;
    }
    if (dib) DeleteObject(dib);
    if (mem) DeleteDC(mem);
    ReleaseDC(panel, screen);
    return ok;
}

TMainPpiSetting::TMainPpiSetting(int Scale) {
    if (RegCreateKeyExW(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &FKey,
                        nullptr) != ERROR_SUCCESS) {
        FKey = nullptr;
        return;
    }
    wchar_t old[64] = {};
    // One character is held back, so the zeroed buffer stays terminated even if the stored text
    // has no terminating null.
    DWORD size = sizeof old - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(FKey, MainPpi, nullptr, &type, reinterpret_cast<BYTE*>(old), &size) == ERROR_SUCCESS &&
        type == REG_SZ) {
        FHad = true;
        FOld = old;
    }
    // The plug-in reads the setting as text.
    const std::wstring v = std::to_wstring(96 * Scale);
    // The size is in bytes and includes the null: at Scale 2 the text is "192", 4 characters or 8
    // bytes.
    RegSetValueExW(FKey, MainPpi, 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                   DWORD((v.size() + 1) * sizeof(wchar_t)));
}

TMainPpiSetting::~TMainPpiSetting() {
    // Without a key the constructor wrote nothing, so there is nothing to undo.
    if (!FKey) return;
    if (FHad)
        RegSetValueExW(FKey, MainPpi, 0, REG_SZ, reinterpret_cast<const BYTE*>(FOld.c_str()),
                       DWORD((FOld.size() + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(FKey, MainPpi);
    RegCloseKey(FKey);
}

} // namespace testhost
