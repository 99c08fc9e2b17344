// The demo: plays audio through the plug-in in real time, shows each of its
// four views in turn, takes each view's picture as a host does (command 1
// with bit 0x10, then command 35) and writes it as a PNG file, writes the
// settings panel as the host's window shows it (settings.png), then writes a
// short performance report.
//   LumacrestDemo [--wav file.wav] [--out folder] [--plugin Lumacrest.dll]
//                 [--seconds-scale f] [--frames N]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "DemoSignal.h"
#include "EditorPicture.h"
#include "HostBlock.h"
#include "PngCodec.h"
#include "RtChecker.h"
#include "TestHost.h"
#include "WavFile.h"

using namespace testhost;

namespace {

struct TViewSpec {
    TDemoView View;
    int Mode;          // the state block's view mode
    int MeterMode;     // 2: RMS, so the meter shows the sine's RMS
    const wchar_t* File;
    const char* Name;
    int Width, Height; // the picture's size
};

const TViewSpec Views[] = {
    {TDemoView::Oscilloscope, 0, 0, L"oscilloscope.png", "oscilloscope", 640, 240},
    {TDemoView::Spectrogram, 1, 0, L"spectrogram.png", "spectrogram", 640, 320},
    {TDemoView::Meter, 2, 2, L"meter.png", "meter", 200, 400},
    {TDemoView::Vectorscope, 3, 0, L"vectorscope.png", "vectorscope", 400, 400},
};

// Timings in microseconds.
struct TSamples {
    std::vector<double> V;
    double Quantile(double Q) const {
        if (V.empty()) return 0;
        std::vector<double> s = V;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(Q * double(s.size() - 1) + 0.5))];
    }
    double Max() const { return V.empty() ? 0 : *std::max_element(V.begin(), V.end()); }
};

// A counter triple of the plug-in's diagnostic export: calls, total and
// longest time (microseconds). All zero when the name is unknown.
struct TCounter {
    long long Calls = 0, TotalUs = 0, MaxUs = 0;
};
TCounter ReadCounter(const TTestHost& Host, const wchar_t* Name) {
    TCounter c;
    std::swscanf(Host.Diagnostic(Name).c_str(), L"%lld %lld %lld", &c.Calls, &c.TotalUs, &c.MaxUs);
    return c;
}

// Per-call times from a counter that is read after every round of messages:
// a round that saw exactly one call gives that call's time.
struct TCounterSampler {
    const wchar_t* Name;
    TCounter Last{};
    TSamples Samples;
    void Poll(const TTestHost& Host) {
        const TCounter c = ReadCounter(Host, Name);
        if (c.Calls == Last.Calls + 1) Samples.V.push_back(double(c.TotalUs - Last.TotalUs));
        Last = c;
    }
};

double ThreadCpuSeconds(HANDLE Thread) {
    FILETIME c, e, k, u;
    if (!GetThreadTimes(Thread, &c, &e, &k, &u)) return 0;
    auto s = [](FILETIME f) { return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7; };
    return s(k) + s(u);
}

double NowSeconds() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

std::vector<std::uint8_t> SaveBlock(TPlug* P) {
    IStream* s = TTestHost::NewStream();
    P->SaveLoad(s, true);
    std::vector<std::uint8_t> b = TTestHost::StreamBytes(s);
    s->Release();
    return b;
}

void LoadBlock(TPlug* P, const std::vector<std::uint8_t>& B) {
    IStream* s = TTestHost::NewStream();
    ULONG done = 0;
    s->Write(B.data(), ULONG(B.size()), &done);
    LARGE_INTEGER zero{};
    s->Seek(zero, STREAM_SEEK_SET, nullptr);
    P->SaveLoad(s, false);
    s->Release();
}

// The host buffer's bottom-up BGR rows as top-down RGB, then PNG.
bool WritePicture(const THostImageBuffer& B, const std::wstring& Path) {
    const int w = B.Record.WrittenWidth, h = B.Record.WrittenHeight;
    if (w <= 0 || h <= 0) return false;
    std::vector<Byte> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = B.Pixels.data() + size_t(h - 1 - y) * size_t(w) * 3;
        Byte* dst = rgb.data() + size_t(y) * size_t(w) * 3;
        for (int x = 0; x < w; ++x) dst[3 * x] = src[3 * x + 2], dst[3 * x + 1] = src[3 * x + 1], dst[3 * x + 2] = src[3 * x];
    }
    const std::vector<Byte> png = PngEncodeRgb(rgb.data(), w, h, std::ptrdiff_t(w) * 3, TPngEncodeOptions{});
    if (png.empty()) return false;
    std::FILE* f = _wfopen(Path.c_str(), L"wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}

// The process's top-level window that belongs to the plug-in's visualisation
// window: layered, visible, not the host's own.
HWND FindViewWindow(HWND HostMain) {
    struct TFind {
        HWND Host, Found;
    } f{HostMain, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), [](HWND W, LPARAM L) -> BOOL {
        auto* p = reinterpret_cast<TFind*>(L);
        if (W != p->Host && IsWindowVisible(W) && (GetWindowLongW(W, GWL_EXSTYLE) & WS_EX_LAYERED)) {
            p->Found = W;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&f));
    return f.Found;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring plugin = L"Lumacrest.dll", out = L".", wav;
    double scale = 1;
    int frames = 512;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool more = i + 1 < argc;
        if (a == L"--wav" && more) wav = argv[++i];
        else if (a == L"--out" && more) out = argv[++i];
        else if (a == L"--plugin" && more) plugin = argv[++i];
        else if (a == L"--seconds-scale" && more) scale = std::wcstod(argv[++i], nullptr);
        else if (a == L"--frames" && more) frames = std::max(16, int(std::wcstol(argv[++i], nullptr, 10)));
        else {
            std::fwprintf(stderr, L"unknown argument %ls\n", a.c_str());
            return 2;
        }
    }
    if (!(scale > 0) || scale > 100) scale = 1;

    TWavAudio file;
    if (!wav.empty()) {
        std::vector<std::uint8_t> bytes;
        std::FILE* f = _wfopen(wav.c_str(), L"rb");
        if (!f) {
            std::fwprintf(stderr, L"cannot open %ls\n", wav.c_str());
            return 2;
        }
        std::uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        std::string err;
        if (!ReadWav(bytes.data(), bytes.size(), file, err)) {
            std::fwprintf(stderr, L"%ls: %hs\n", wav.c_str(), err.c_str());
            return 2;
        }
        if (file.Frames() == 0) {
            std::fwprintf(stderr, L"%ls: the file holds no audio\n", wav.c_str());
            return 2;
        }
    }
    const int rate = wav.empty() ? 48000 : file.Rate;

    TTestHost host;
    if (!host.Load(plugin)) {
        std::fwprintf(stderr, L"cannot load %ls (error %lu)\n", plugin.c_str(), GetLastError());
        return 2;
    }
    rtcheck::InstallByName({L"Lumacrest.dll", L"quorin_x64.dll", L"GlyphVault_x64.dll", L"TimeStretch_x64.dll"});
    TPlug* plug = host.Create(0x1000);
    if (!plug) {
        std::fprintf(stderr, "the plug-in answered nil\n");
        return 3;
    }
    plug->Command(4, 0, rate);
    plug->Command(0, 0, intptr(host.HostWindow())); // embed the settings panel

    std::FILE* report = _wfopen((out + L"\\report.txt").c_str(), L"w");
    if (!report) {
        std::fwprintf(stderr, L"cannot write into %ls\n", out.c_str());
        return 2;
    }
    std::fprintf(report, "Lumacrest demo: %s at %d Hz, blocks of %d frames\n\n",
                 wav.empty() ? "generated test signals" : "the given WAV file", rate, frames);

    HANDLE gui = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    TSamples render;
    long long audioAllocs = 0, firstBlockAllocs = 0;
    int failures = 0;
    std::wstring meterText;
    for (const TViewSpec& v : Views) {
        std::vector<std::uint8_t> block = SaveBlock(plug);
        if (!SetBlockView(block, v.Mode, v.MeterMode)) {
            std::fprintf(stderr, "%s: the plug-in's saved block is not one this host reads\n", v.Name);
            ++failures;
            continue;
        }
        LoadBlock(plug, block);

        const std::vector<float> signal = wav.empty() ? DemoSignal(v.View, rate, scale) : file.Stereo;
        const std::int64_t total = std::int64_t(signal.size() / 2);
        const std::int64_t blocks = std::max<std::int64_t>(1, total / frames);
        host.RenderUs.assign(size_t(blocks), 0.0f);
        TCounterSampler update{L"UpdateVisuals", {}, {}}, paint{L"PaintAndPush", {}, {}};
        update.Last = ReadCounter(host, update.Name);
        paint.Last = ReadCounter(host, paint.Name);
        // Host rendering from the start, as a host that records the view does:
        // the window takes the picture's size before the audio, so what it
        // gathers (the spectrogram's columns) is there when it is taken.
        THostImageBuffer pic(v.Width, v.Height);
        plug->Command(1, 0, 0x10);
        plug->Command(35, 0, pic.Value());
        host.Pump();
        const double cpu0 = ThreadCpuSeconds(gui), wall0 = NowSeconds();
        const std::size_t n = signal.size() / 2;
        host.StartAudio(plug, frames, blocks, int(1e6 * frames / rate), [&](float* Src, std::int32_t F, std::int64_t B) {
            for (std::int32_t i = 0; i < F; ++i) {
                const std::size_t k = size_t((B * F + i) % std::int64_t(n));
                Src[2 * i] = signal[2 * k], Src[2 * i + 1] = signal[2 * k + 1];
            }
        }, false, [&](std::int64_t B) {
            // The first block meets the reconfiguration the view's state block made.
            if (B == 0) firstBlockAllocs += rtcheck::Counts(GetCurrentThreadId()).Allocations;
        });
        while (host.AudioRunning()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
            host.Pump();
            update.Poll(host);
            paint.Poll(host);
        }
        host.StopAudio();
        const double cpu = ThreadCpuSeconds(gui) - cpu0, wall = NowSeconds() - wall0;
        for (float t : host.RenderUs) render.V.push_back(t);
        audioAllocs += rtcheck::Counts(host.AudioThreadId()).Allocations;

        if (v.View == TDemoView::Meter) {
            // A middle click on the window holds the meter and puts its levels on the clipboard.
            if (HWND w = FindViewWindow(host.MainWindow())) {
                host.PostMouse(w, WM_MBUTTONDOWN, 20, 20, MK_MBUTTON);
                host.PostMouse(w, WM_MBUTTONUP, 20, 20);
                host.Pump();
                meterText = TTestHost::ClipboardText();
                host.PostMouse(w, WM_MBUTTONDOWN, 20, 20, MK_MBUTTON);
                host.PostMouse(w, WM_MBUTTONUP, 20, 20);
                host.Pump();
            }
        }

        plug->Command(35, 0, pic.Value());
        plug->Command(1, 0, 0);
        host.Pump();
        const bool ok = WritePicture(pic, out + L"\\" + v.File);
        if (!ok) ++failures;
        std::printf("%s: %lld blocks, picture %dx%d%s\n", v.Name, static_cast<long long>(blocks), pic.Record.WrittenWidth,
                    pic.Record.WrittenHeight, ok ? "" : " (not written)");
        std::fprintf(report, "%-13s per-frame update %6.0f us median, %6.0f us 99th percentile (%zu frames); "
                             "paint and push %6.0f us median, %6.0f us 99th percentile; GUI thread CPU %4.1f %%\n",
                     v.Name, update.Samples.Quantile(0.5), update.Samples.Quantile(0.99), update.Samples.V.size(),
                     paint.Samples.Quantile(0.5), paint.Samples.Quantile(0.99), wall > 0 ? 100 * cpu / wall : 0.0);
    }

    // The settings panel beside the views.
    const bool settings = WriteEditorPicture(host, plug, out + L"\\settings.png");
    if (!settings) ++failures;
    std::printf("settings: panel picture%s\n", settings ? "" : " (not written)");

    // RenderEffect once more without the checker, whose hooks on the locks
    // would count in its time: a second of the oscilloscope's signal.
    rtcheck::Uninstall();
    TSamples bare;
    {
        const std::vector<float> signal = DemoSignal(TDemoView::Oscilloscope, rate);
        const std::int64_t blocks = std::max<std::int64_t>(1, rate / frames);
        host.RenderUs.assign(size_t(blocks), 0.0f);
        host.StartAudio(plug, frames, blocks, int(1e6 * frames / rate), [&](float* Src, std::int32_t F, std::int64_t B) {
            const std::size_t n = signal.size() / 2;
            for (std::int32_t i = 0; i < F; ++i) {
                const std::size_t k = size_t((B * F + i) % std::int64_t(n));
                Src[2 * i] = signal[2 * k], Src[2 * i + 1] = signal[2 * k + 1];
            }
        });
        while (host.AudioRunning()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
            host.Pump();
        }
        host.StopAudio();
        for (float t : host.RenderUs) bare.V.push_back(t);
    }

    // RenderEffect beside a copy of the same bytes plus one lock.
    std::vector<float> a(size_t(frames) * 2, 0.25f), b(a.size());
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    TSamples copy;
    for (int i = 0; i < 200; ++i) {
        // Batches of 100, so the clock's own cost does not count.
        const double t0 = NowSeconds();
        for (int k = 0; k < 100; ++k) {
            EnterCriticalSection(&cs);
            std::memcpy(b.data(), a.data(), a.size() * sizeof(float));
            LeaveCriticalSection(&cs);
        }
        copy.V.push_back((NowSeconds() - t0) * 1e4);
    }
    DeleteCriticalSection(&cs);
    // RenderEffect back to back the same way, under the host's lock as the
    // audio thread calls it, so both figures see a warm cache.
    TSamples hot;
    for (int i = 0; i < 200; ++i) {
        const double t0 = NowSeconds();
        for (int k = 0; k < 100; ++k) {
            EnterCriticalSection(host.AudioLock());
            plug->Render(a.data(), b.data(), frames);
            LeaveCriticalSection(host.AudioLock());
        }
        hot.V.push_back((NowSeconds() - t0) * 1e4);
        host.Pump(); // the window fetches, so the monitor never overflows
    }
    // The clock's own cost, which each single RenderEffect timing carries.
    TSamples clock;
    for (int i = 0; i < 2000; ++i) {
        const double t0 = NowSeconds();
        clock.V.push_back((NowSeconds() - t0) * 1e6);
    }
    std::fprintf(report, "\nRenderEffect per block of %d frames on the real-time schedule: %.2f us median, %.2f us 99th "
                         "percentile, %.2f us maximum (%.2f us median with the real-time checker's hooks)\n",
                 frames, bare.Quantile(0.5), bare.Quantile(0.99), bare.Max(), render.Quantile(0.5));
    std::fprintf(report, "the clock's own cost in each of those timings: %.2f us median\n", clock.Quantile(0.5));
    const double goal = 3 * copy.Quantile(0.5);
    std::fprintf(report, "back to back, warm: RenderEffect %.2f us median; memcpy of the same bytes plus one lock %.2f us "
                         "(goal: RenderEffect at most 3x, %.2f us: %s",
                 hot.Quantile(0.5), copy.Quantile(0.5), goal, hot.Quantile(0.5) <= goal ? "met)\n" : "missed by ");
    if (hot.Quantile(0.5) > goal) std::fprintf(report, "%.2f us)\n", hot.Quantile(0.5) - goal);
    std::fprintf(report, "allocations on the audio thread: %lld (goal 0), of them %lld in the first block after a view's "
                         "settings were loaded\n",
                 audioAllocs, firstBlockAllocs);
    if (wav.empty()) {
        const TDemoMeterExpect e = DemoMeterExpect();
        std::fprintf(report, "\nmeter (RMS) on the last step, held by a middle click: %ls\n",
                     meterText.empty() ? L"(no reading)" : meterText.c_str());
        std::fprintf(report, "expected: L %.4f  R %.4f (peaks %.4f and %.4f)\n", e.RmsL, e.RmsR, e.PeakL, e.PeakR);
    }
    std::fclose(report);

    host.Release(plug);
    host.Unload();
    if (gui) CloseHandle(gui);
    return failures ? 1 : 0;
}
