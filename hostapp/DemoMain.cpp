// The demo: plays audio through the plug-in in real time, shows each of its
// four views in turn, takes each view's picture as a host does (command 1
// with bit 0x10, then command 35) and writes it as a PNG file, writes the
// settings panel as the host's window shows it (settings.png), then writes a
// report that judges each figure against its goal.
//   LumacrestDemo [--wav file.wav] [--wav-name shown] [--out folder]
//                 [--out-name shown] [--plugin Lumacrest.dll]
//                 [--seconds-scale f] [--frames N]
// The --...-name arguments are the paths as the user typed them, for the
// messages and the report (the others may be the system's own forms).
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "DemoSignal.h"
#include "EditorPicture.h"
#include "HostBlock.h"
#include "Loudest.h"
#include "PngCodec.h"
#include "PushTimer.h"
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

// The spectrogram's frequency curve: 256 of 256, a logarithmic axis above
// 65 Hz, so 100 Hz to 10 kHz fill most of its height (the default linear
// axis puts everything under 2 kHz into its bottom eighth).
constexpr int SpectrogramCurve = 256;

// A file's pictures are taken at the end of its loudest stretch of this
// length: short enough to end near the peak of a struck sound, long enough to
// hold a syllable.
constexpr double LoudestSeconds = 0.5;

// Seconds a file plays before the end of its loudest stretch: enough for
// every view to show only the file. The spectrogram plays on until the
// stretch began as long ago, so that its history is full of the file.
constexpr double PrerollSeconds = 8;

// Seconds at the end of the oscilloscope's and the vectorscope's audio that
// are fed block by block (below); longer than their windows.
constexpr double TailSeconds = 0.3;

// Blocks the audio thread may run ahead of the GUI thread's message loop.
constexpr std::int64_t MaxBlocksAhead = 3;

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

// The window's frame in three parts, sampled after every round of messages:
// the updates of a round give their time, and a round with as many pushes of
// the view window as paints gives the paints (the paint counter's time less
// the pushes inside it) and the pushes.
struct TFrameSampler {
    TCounter Update0{}, Paint0{}, Update{}, Paint{};
    TSamples UpdateUs, PaintUs, PushUs;
    double PushTotalUs = 0;
    // The messages the host dispatched: to the view window, and all others
    // (the animation timer's ticks among them).
    double WindowMessagesUs = 0, OtherMessagesUs = 0;
    int PushWidth = 0, PushHeight = 0;
    void Start(const TTestHost& Host) {
        Update0 = Update = ReadCounter(Host, L"UpdateVisuals");
        Paint0 = Paint = ReadCounter(Host, L"PaintAndPush");
        View = Host.ViewWindow();
        pushtimer::Take();
    }
    void Poll(const TTestHost& Host) {
        const TCounter u = ReadCounter(Host, L"UpdateVisuals"), p = ReadCounter(Host, L"PaintAndPush");
        const HWND view = View = Host.ViewWindow();
        double pushUs = 0;
        int pushes = 0;
        for (const pushtimer::TPush& q : pushtimer::Take())
            if (q.Window == view) {
                pushUs += q.Us, ++pushes;
                PushTotalUs += q.Us;
                PushWidth = q.Width, PushHeight = q.Height;
            }
        // A round with several gives each of them their mean.
        for (long long k = 0, n = u.Calls - Update.Calls; k < n; ++k)
            UpdateUs.V.push_back(double(u.TotalUs - Update.TotalUs) / double(n));
        for (long long k = 0, n = p.Calls - Paint.Calls; n > 0 && n == pushes && k < n; ++k) {
            PushUs.V.push_back(pushUs / double(n));
            PaintUs.V.push_back(std::max(0.0, double(p.TotalUs - Paint.TotalUs) - pushUs) / double(n));
        }
        Update = u;
        Paint = p;
    }
    HWND View = nullptr; // as the last poll found it
    void Dispatched(const MSG& M, double Us) { (M.hwnd && M.hwnd == View ? WindowMessagesUs : OtherMessagesUs) += Us; }
    double UpdateTotalUs() const { return double(Update.TotalUs - Update0.TotalUs); }
    double PaintTotalUs() const { return std::max(0.0, double(Paint.TotalUs - Paint0.TotalUs) - PushTotalUs); }
};

double ThreadCpuSeconds(HANDLE Thread) {
    FILETIME c, e, k, u;
    if (!GetThreadTimes(Thread, &c, &e, &k, &u)) return 0;
    auto s = [](FILETIME f) { return double((ULONGLONG(f.dwHighDateTime) << 32) | f.dwLowDateTime) * 1e-7; };
    return s(k) + s(u);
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

// Pumps until the window has taken in all the audio it was given: no
// update with new audio for 200 ms.
void Settle(TTestHost& Host) {
    long long updates = ReadCounter(Host, L"UpdateVisuals").Calls;
    double since = NowSeconds();
    for (const double end = since + 3; NowSeconds() < end && NowSeconds() - since < 0.2;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        Host.Pump();
        const long long now = ReadCounter(Host, L"UpdateVisuals").Calls;
        if (now != updates) updates = now, since = NowSeconds();
    }
}

// The floors of the paint and the push for a bitmap of W x H pixels,
// measured here: a plain copy of its pixels, and a bare UpdateLayeredWindow
// of a bitmap of that size onto a layered window of our own.
struct TFloors {
    double CopyUs = 0, PushUs = 0;
};
TFloors MeasureFloors(int W, int H) {
    TFloors f;
    if (W <= 0 || H <= 0) return f;
    std::vector<std::uint32_t> a(size_t(W) * size_t(H), 0x80402010u), b(a.size());
    TSamples copy;
    for (int i = 0; i < 60; ++i) {
        const double t0 = NowSeconds();
        std::memcpy(b.data(), a.data(), a.size() * 4);
        copy.V.push_back((NowSeconds() - t0) * 1e6);
    }
    f.CopyUs = copy.Quantile(0.5);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"LumacrestDemoFloor";
    RegisterClassW(&wc);
    HWND w = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, wc.lpszClassName, L"", WS_POPUP, 0, 0, W,
                             H, nullptr, nullptr, wc.hInstance, nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (w && bmp && bits) {
        std::memcpy(bits, a.data(), a.size() * 4);
        HGDIOBJ old = SelectObject(dc, bmp);
        ShowWindow(w, SW_SHOWNOACTIVATE);
        POINT src{0, 0}, dst{0, 0};
        SIZE size{W, H};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        TSamples push;
        for (int i = 0; i < 40; ++i) {
            const double t0 = NowSeconds();
            UpdateLayeredWindow(w, nullptr, &dst, &size, dc, &src, 0, &blend, ULW_ALPHA);
            push.V.push_back((NowSeconds() - t0) * 1e6);
        }
        f.PushUs = push.Quantile(0.5);
        SelectObject(dc, old);
    }
    if (bmp) DeleteObject(bmp);
    DeleteDC(dc);
    if (w) DestroyWindow(w);
    return f;
}

std::string Narrow(const std::wstring& W) {
    std::string s(size_t(WideCharToMultiByte(CP_UTF8, 0, W.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, W.c_str(), -1, s.data(), int(s.size()), nullptr, nullptr);
    if (!s.empty()) s.pop_back();
    return s;
}

double Db(double Level) { return 20 * std::log10(std::max(Level, 1e-12)); }

// "L:0.4837  R:0.2503" or "LR:0.5000", as the held meter puts it.
bool ParseMeterText(const std::wstring& T, double& L, double& R) {
    if (std::swscanf(T.c_str(), L"L:%lf R:%lf", &L, &R) == 2) return true;
    if (std::swscanf(T.c_str(), L"LR:%lf", &L) == 1) return R = L, true;
    return false;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring plugin = L"Lumacrest.dll", out = L".", wav, wavName, outName;
    double scale = 1;
    int frames = 512;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        const bool more = i + 1 < argc;
        if (a == L"--wav" && more) wav = argv[++i];
        else if (a == L"--wav-name" && more) wavName = argv[++i];
        else if (a == L"--out" && more) out = argv[++i];
        else if (a == L"--out-name" && more) outName = argv[++i];
        else if (a == L"--plugin" && more) plugin = argv[++i];
        else if (a == L"--seconds-scale" && more) scale = std::wcstod(argv[++i], nullptr);
        else if (a == L"--frames" && more) frames = std::max(16, int(std::wcstol(argv[++i], nullptr, 10)));
        else {
            std::fwprintf(stderr, L"demo: unknown argument %ls\n", a.c_str());
            return 2;
        }
    }
    if (!(scale > 0) || scale > 100) scale = 1;
    if (wavName.empty()) wavName = wav;
    if (outName.empty()) outName = out;

    TWavAudio file;
    if (!wav.empty()) {
        std::vector<std::uint8_t> bytes;
        std::FILE* f = _wfopen(wav.c_str(), L"rb");
        if (!f) {
            std::fwprintf(stderr, L"demo: cannot open %ls\n", wavName.c_str());
            return 2;
        }
        std::uint8_t chunk[65536];
        for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
        std::string err;
        if (!ReadWav(bytes.data(), bytes.size(), file, err)) {
            std::fwprintf(stderr, L"demo: %ls: %hs\n", wavName.c_str(), err.c_str());
            return 2;
        }
        if (file.Frames() == 0) {
            std::fwprintf(stderr, L"demo: %ls: the file holds no audio\n", wavName.c_str());
            return 2;
        }
    }
    const int rate = wav.empty() ? 48000 : file.Rate;
    const double blockMs = 1e3 * frames / rate;

    // Before the plug-in binds it.
    const bool pushTimed = pushtimer::Install();
    TTestHost host;
    if (!host.Load(plugin)) {
        std::fwprintf(stderr, L"demo: cannot load %ls (error %lu)\n", plugin.c_str(), GetLastError());
        return 2;
    }
    rtcheck::InstallByName({L"Lumacrest.dll", L"quorin_x64.dll", L"GlyphVault_x64.dll", L"TimeStretch_x64.dll"});
    TPlug* plug = host.Create(0x1000);
    if (!plug) {
        std::fprintf(stderr, "demo: the plug-in answered nil\n");
        return 3;
    }
    plug->Command(4, 0, rate);
    plug->Command(0, 0, intptr(host.HostWindow())); // embed the settings panel
    // The window's first showing and the panel's first paints, before anything is timed.
    for (const double end = NowSeconds() + 0.5; NowSeconds() < end;) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        host.Pump();
    }

    std::FILE* report = _wfopen((out + L"\\report.txt").c_str(), L"wb"); // lines end in LF, for the Linux side
    if (!report) {
        std::fwprintf(stderr, L"demo: cannot write into %ls\n", outName.c_str());
        return 2;
    }
    const std::string shownWav = Narrow(wavName);
    std::fprintf(report, "Lumacrest demo: the release build, blocks of %d frames (%.2f ms) on the real-time schedule\n",
                 frames, blockMs);
    if (wav.empty()) {
        std::fprintf(report, "played: generated test signals at %d Hz, time scale %g: tones for the oscilloscope, tones "
                             "under a sweep for the spectrogram, level steps for the meter, a stereo phase difference "
                             "for the vectorscope\n",
                     rate, scale);
    } else {
        const char* ch = file.SourceChannels == 1 ? "mono (played on both channels)"
                         : file.SourceChannels == 2 ? "stereo" : "more than two channels (the first two played)";
        std::fprintf(report, "played: %s: %s %d-bit, %s, %d Hz, %.2f s\n", shownWav.c_str(),
                     file.SourceFloat ? "float" : "PCM", file.SourceBits, ch, file.Rate, double(file.Frames()) / rate);
    }
    std::fprintf(report, "spectrogram: frequency curve %d of 256 (%d %%), set through the state block\n\n",
                 SpectrogramCurve, SpectrogramCurve * 100 / 256);

    TStretch loud;
    if (!wav.empty()) loud = LoudestStretch(file.Stereo, std::int64_t(LoudestSeconds * rate), std::max(1, rate / 100));

    HANDLE gui = OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetCurrentThreadId());
    long long audioAllocs = 0, audioFrees = 0;
    int failures = 0;
    std::wstring meterText;
    std::string places, frameLines, cpuLines;
    for (const TViewSpec& v : Views) {
        std::vector<std::uint8_t> block = TTestHost::SaveState(plug);
        if (!SetBlockView(block, v.Mode, v.MeterMode) || !SetBlockFrequencyCurve(block, SpectrogramCurve)) {
            std::fprintf(stderr, "demo: %s: the plug-in's saved block is not one this host reads\n", v.Name);
            ++failures;
            continue;
        }
        TTestHost::LoadState(plug, block);

        const std::vector<float> generated = wav.empty() ? DemoSignal(v.View, rate, scale) : std::vector<float>();
        const std::vector<float>& signal = wav.empty() ? generated : file.Stereo;
        const std::int64_t total = std::int64_t(signal.size() / 2);
        // Generated: all of it. A file: from a little before the end of its
        // loudest stretch to that end (the spectrogram on, see above).
        std::int64_t first = 0, stop = total;
        if (!wav.empty()) {
            first = std::max<std::int64_t>(0, loud.End - std::int64_t(PrerollSeconds * rate));
            stop = v.View == TDemoView::Spectrogram
                       ? std::min(total, std::max(loud.End, loud.Begin + std::int64_t(PrerollSeconds * rate)))
                       : loud.End;
        }
        // Whole blocks of the audio, never silence after it.
        const std::int64_t blocks = std::max<std::int64_t>(1, (stop - first) / frames);
        const std::int64_t last = first + blocks * frames; // the frame the audio stops at
        char where[256];
        if (wav.empty())
            std::snprintf(where, sizeof where, "at %.2f s, the end of its signal", double(last) / rate);
        else
            std::snprintf(where, sizeof where, "at %.2f s, %s the loudest %.1f s (%.2f-%.2f s, RMS %.1f dBFS), "
                          "played from %.2f s", double(last) / rate,
                          stop > loud.End ? "played on past" : "the end of", LoudestSeconds, double(loud.Begin) / rate,
                          double(loud.End) / rate, Db(loud.Rms), double(first) / rate);
        std::printf("%s: playing %s %.2f-%.2f s in real time...\n", v.Name, wav.empty() ? "its test signal" : shownWav.c_str(),
                    double(first) / rate, double(last) / rate);
        std::fflush(stdout);

        host.RenderUs.clear(); // the block times come from the run without the checker
        // Host rendering from the start, as a host that records the view does:
        // the window takes the picture's size before the audio, so what it
        // gathers (the spectrogram's columns) is there when it is taken.
        THostImageBuffer pic(v.Width, v.Height);
        plug->Command(1, 0, 0x10);
        plug->Command(35, 0, pic.Value());
        host.Pump();
        host.MovePointerOff(host.ViewWindow());
        Settle(host); // the new view's and size's first paints, before anything is timed
        TFrameSampler frame;
        frame.Start(host);
        host.OnDispatched = [&](const MSG& M, double Us) { frame.Dispatched(M, Us); };
        const double cpu0 = ThreadCpuSeconds(gui), wall0 = NowSeconds();
        auto fill = [&](float* Src, std::int32_t F, std::int64_t B) {
            for (std::int32_t i = 0; i < F; ++i) {
                const std::int64_t k = first + B * F + i;
                const bool in = k < total;
                Src[2 * i] = in ? signal[size_t(2 * k)] : 0.0f;
                Src[2 * i + 1] = in ? signal[size_t(2 * k + 1)] : 0.0f;
            }
        };
        // The oscilloscope and the vectorscope draw the monitor's last
        // window, whose place in the audio shifts when a late GUI frame lets
        // the monitor overflow. So their last blocks come after a restart of
        // the analysis (the sample rate told again), one at a time with the
        // window's update between them: the picture then depends on the
        // audio alone.
        const bool lockstep = v.View == TDemoView::Oscilloscope || v.View == TDemoView::Vectorscope;
        const std::int64_t tail = lockstep ? std::min<std::int64_t>(blocks, std::int64_t(TailSeconds * rate) / frames + 1) : 0;
        if (blocks > tail) {
            // The audio never runs more than a few blocks ahead of the GUI
            // thread's message loop: when a frame takes long (a loaded
            // machine), the audio waits for it rather than letting the
            // monitor overflow, which would drop audio from the spectrogram's
            // history and shift the meter's.
            std::atomic<std::int64_t> rendered{0}, heard{0};
            host.StartAudio(plug, frames, blocks - tail, int(1e3 * blockMs), fill, false, [&](std::int64_t B) {
                rendered = B + 1;
                while (rendered.load() - heard.load() > MaxBlocksAhead && host.AudioRunning()) SwitchToThread();
            });
            while (host.AudioRunning()) {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
                host.Pump();
                heard = rendered.load();
                frame.Poll(host);
            }
            host.StopAudio();
        }
        // The figures cover the real-time run only.
        frame.Poll(host);
        host.OnDispatched = nullptr;
        const double cpu = ThreadCpuSeconds(gui) - cpu0, wall = NowSeconds() - wall0;
        if (tail > 0) {
            plug->Command(4, 0, rate);
            std::vector<float> src(size_t(frames) * 2), dst(src.size());
            for (std::int64_t b = blocks - tail; b < blocks; ++b) {
                fill(src.data(), frames, b);
                EnterCriticalSection(host.AudioLock());
                plug->Render(src.data(), dst.data(), frames);
                LeaveCriticalSection(host.AudioLock());
                for (const double end = NowSeconds() + 0.025; NowSeconds() < end;) {
                    MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
                    host.Pump();
                }
            }
        }
        Settle(host);
        const rtcheck::TThreadCounts counts = rtcheck::Counts(host.AudioThreadId());
        audioAllocs += counts.Allocations;
        audioFrees += counts.Frees;
        rtcheck::ResetCounts(host.AudioThreadId()); // a later thread may get the same id

        if (v.View == TDemoView::Meter) {
            // A middle click on the window holds the meter and puts its levels on the clipboard.
            if (HWND w = host.ViewWindow()) {
                host.PostMouse(w, WM_MBUTTONDOWN, 20, 20, MK_MBUTTON);
                host.PostMouse(w, WM_MBUTTONUP, 20, 20);
                host.Pump();
                meterText = TTestHost::ClipboardText();
                host.PostMouse(w, WM_MBUTTONDOWN, 20, 20, MK_MBUTTON);
                host.PostMouse(w, WM_MBUTTONUP, 20, 20);
                host.Pump();
            }
        }
        // What the window shows must not depend on where the pointer is.
        host.MovePointerOff(host.ViewWindow());
        Settle(host);

        plug->Command(35, 0, pic.Value());
        plug->Command(1, 0, 0);
        host.Pump();
        pushtimer::Take();
        const bool ok = WritePicture(pic, out + L"\\" + v.File);
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "demo: %s: the picture was not written\n", v.Name);
        }
        char line[768];
        std::snprintf(line, sizeof line, "%-16s %dx%d %s%s\n", Narrow(v.File).c_str(), pic.Record.WrittenWidth,
                      pic.Record.WrittenHeight, where, ok ? "" : " (not written)");
        places += line;

        const TFloors floors = MeasureFloors(frame.PushWidth, frame.PushHeight);
        std::snprintf(line, sizeof line,
                      "%-13s %4zu frames; update %6.0f / %6.0f us; paint %6.0f / %6.0f us, a plain copy of its %dx%d "
                      "pixels %5.0f us; push %6.0f / %6.0f us, a bare UpdateLayeredWindow of that size %6.0f us\n",
                      v.Name, frame.PaintUs.V.size(), frame.UpdateUs.Quantile(0.5), frame.UpdateUs.Quantile(0.99),
                      frame.PaintUs.Quantile(0.5), frame.PaintUs.Quantile(0.99), frame.PushWidth, frame.PushHeight,
                      floors.CopyUs, frame.PushUs.Quantile(0.5), frame.PushUs.Quantile(0.99), floors.PushUs);
        frameLines += line;
        const double pct = wall > 0 ? 100 / (wall * 1e6) : 0;
        const double u = frame.UpdateTotalUs() * pct, p = frame.PaintTotalUs() * pct, q = frame.PushTotalUs * pct;
        const double inWindow = frame.WindowMessagesUs * pct, inOthers = frame.OtherMessagesUs * pct;
        const double share = wall > 0 ? 100 * cpu / wall : 0, rest = share - (inWindow + inOthers);
        std::snprintf(line, sizeof line,
                      "%-13s GUI thread CPU %5.1f %% of %.1f s; in the messages it handled %5.1f %% of the time: the "
                      "window's %5.1f %% (paint %.1f + push %.1f + %.1f besides), the others' %5.1f %% (the timer's "
                      "ticks with the update %.1f); %s %4.1f %%%s\n",
                      v.Name, share, wall, inWindow + inOthers, inWindow, p, q, std::max(0.0, inWindow - p - q), inOthers,
                      u, rest >= 0 ? "outside them" : "the messages pass the CPU share by", std::fabs(rest),
                      rest >= 0 ? " (the host's loop, the system's queue)" : " (the push waits on the display server)");
        cpuLines += line;
    }
    std::fprintf(report, "pictures (audio stopped at the same frame before each, the pointer off the window; the "
                         "oscilloscope's and the vectorscope's last %.2f s fed block by block after a restart of the "
                         "analysis, so their pictures do not depend on the GUI thread's timing):\n%s\n",
                 TailSeconds, places.c_str());
    std::fprintf(report,
                 "the window's frame per view, median / 99th percentile, each part next to its floor measured in this "
                 "run (the update has none: all of it is ours; the push's floor is the system's own cost)%s:\n%s\n",
                 pushTimed ? "" : " [the push could not be timed]", frameLines.c_str());
    std::fprintf(report, "the GUI thread's CPU share over the real-time run, next to the time the messages it handled "
                         "took, with the parts above in them:\n%s\n",
                 cpuLines.c_str());

    // The settings panel beside the views.
    std::printf("settings: the panel's picture...\n");
    const bool settings = WriteEditorPicture(host, plug, out + L"\\settings.png");
    if (!settings) {
        std::fprintf(stderr, "LumacrestDemo: the settings panel's picture was not written\n");
        ++failures;
    }

    // RenderEffect on the real-time schedule without the checker, whose hooks
    // on the locks would count in its time: a second of the oscilloscope's signal.
    rtcheck::Uninstall();
    TSamples bare;
    {
        const std::vector<float> signal = DemoSignal(TDemoView::Oscilloscope, rate);
        const std::int64_t blocks = std::max<std::int64_t>(1, rate / frames);
        host.RenderUs.assign(size_t(blocks), 0.0f);
        host.StartAudio(plug, frames, blocks, int(1e3 * blockMs), [&](float* Src, std::int32_t F, std::int64_t B) {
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
    const bool rtOk = audioAllocs == 0 && audioFrees == 0;
    std::fprintf(report, "audio thread: %lld allocations, %lld frees across the four views and the settings changes "
                         "between them (goal 0): %s\n",
                 audioAllocs, audioFrees, rtOk ? "ok" : "missed");
    const bool blockOk = bare.Max() < 1e3 * blockMs;
    std::fprintf(report, "audio thread: RenderEffect per block %.2f us median, %.2f us 99th percentile, %.2f us maximum "
                         "(%zu blocks; goal: within the block's %.2f ms): %s\n",
                 bare.Quantile(0.5), bare.Quantile(0.99), bare.Max(), bare.V.size(), blockMs,
                 blockOk ? "ok" : "missed");
    bool meterOk = true;
    if (wav.empty()) {
        const TDemoMeterExpect e = DemoMeterExpect();
        double l = 0, r = 0;
        const bool read = ParseMeterText(meterText, l, r);
        const double dl = read ? Db(l / e.RmsL) : 0, dr = read ? Db(r / e.RmsR) : 0;
        meterOk = read && std::fabs(dl) <= 0.1 && std::fabs(dr) <= 0.1;
        if (read)
            std::fprintf(report, "meter (RMS): held reading on the last step (%.2f s) L %.4f R %.4f, expected L %.4f "
                                 "R %.4f, off by L %+.2f dB R %+.2f dB (goal: within 0.1 dB): %s\n",
                         std::max(scale, DemoMeterSettleSeconds), l, r, e.RmsL, e.RmsR, dl, dr, meterOk ? "ok" : "missed");
        else
            std::fprintf(report, "meter (RMS): held reading on the last step: none (\"%ls\" on the clipboard; goal: "
                                 "within 0.1 dB of L %.4f R %.4f): missed\n",
                         meterText.c_str(), e.RmsL, e.RmsR);
    } else {
        double l = 0, r = 0;
        if (ParseMeterText(meterText, l, r))
            std::fprintf(report, "meter (RMS): held reading L %.4f R %.4f (%.1f and %.1f dBFS; a file has no expected "
                                 "level)\n",
                         l, r, Db(l), Db(r));
        else
            std::fprintf(report, "meter (RMS): no held reading\n");
    }
    std::fclose(report);

    host.Release(plug);
    host.Unload();
    if (gui) CloseHandle(gui);
    return failures ? 1 : 0;
}
