// The host program: loads the plug-in, creates instances, runs a test tone
// through them on an audio thread while pumping the GUI thread's messages,
// and reports the command log and, with --check, what the real-time checker
// counted on the audio thread, ending with a verdict. --editor-picture writes
// the first instance's settings panel as the host's window shows it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>

#include "EditorPicture.h"
#include "RtChecker.h"
#include "TestHost.h"

using namespace testhost;

namespace {

// Drives a complete run from the command line to the exit status. wmain plays the instances in
// turn, each on an audio thread, while its own loop pumps messages and decides when to stop;
// TPictureReady tells that loop when the window is worth a picture. Failures gather in ok and the
// checker's counts in running totals, so a later stage still runs after an earlier one failed. The
// order is fixed: display scale, load, checker, instances, audio, pictures, release, unload.
const char* const Usage =
    "usage: LumacrestHost [Lumacrest.dll] [options]\n"
    "  --editor          show the first instance's settings panel in the host's window; it stays\n"
    "                    open until the window is closed, or for --seconds\n"
    "  --picture F.bmp   write the first instance's window picture (taken once the window is\n"
    "                    fully shown and has painted the audio) as a BMP file\n"
    "  --size W H        the picture's size (300 x 120)\n"
    "  --editor-picture F.png  after the audio, write the first instance's settings panel as the\n"
    "                    host's window shows it as a PNG file\n"
    "  --scale 1|2       start the plug-in at 100 % or 200 % display scale (for this run only)\n"
    "  --check           count the audio thread's allocations, frees and waits and end with a verdict\n"
    "  --seconds N       play N seconds in real time (with --editor: close after N seconds)\n"
    "  --blocks N        without --editor, --picture or --seconds: N blocks back to back (20000)\n"
    "  --frames N        frames per block (512)\n"
    "  --rate HZ         sample rate (44100)\n"
    "  --instances N     instances, played one after another (1)\n"
    "exit status: 0 done, 1 a check failed or the picture was not written, 2 bad arguments\n"
    "or the plug-in did not load, 3 the plug-in made no instance\n";

// Reads the number the diagnostic text begins with, its call count. A text that does not begin
// with a number leaves n at 0.
long long Calls(const TTestHost& Host, const wchar_t* Counter) {
    long long n = 0;
    std::swscanf(Host.Diagnostic(Counter).c_str(), L"%lld", &n);
    return n;
}

// Waits until the picture shows what a user sees: the window's show effect
// (200 ms) is over and, after it, a per-frame update with new audio and a
// paint have run.
struct TPictureReady {
    // A value of -1 marks a stage not reached yet; the stages are passed in the order of these
    // fields.
    double ShownAt = -1;
    long long Updates = -1, Paints = -1;
    // Called on each pass of the message loop while a picture is owed. It moves on by at most one
    // stage a call and does not wait, so messages keep flowing between the stages.
    bool Poll(const TTestHost& Host) {
        const double now = NowSeconds();
        if (ShownAt < 0) {
            if (Host.ViewWindow()) ShownAt = now;
            return false;
        }
        // Allows 100 ms beyond the show effect.
        if (now - ShownAt < 0.3) return false;
        if (Updates < 0) {
            // Noted only now, so updates made during the show effect do not count.
            Updates = Calls(Host, L"UpdateVisuals");
            return false;
        }
        if (Paints < 0) {
            // The paint count is noted only after a new update was seen, so the paint that follows
            // comes after that update. With 40 updates noted, the 41st leads to noting, say, 12
            // paints, and the 13th paint makes Poll true.
            if (Calls(Host, L"UpdateVisuals") > Updates) Paints = Calls(Host, L"PaintAndPush");
            return false;
        }
        return Calls(Host, L"PaintAndPush") > Paints;
    }
};

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring path = L"Lumacrest.dll";
    int instances = 1, frames = 512, rate = 44100;
    long long blocks = 20000;
    double seconds = 0;
    bool check = false, editor = false;
    std::wstring picture, editorPicture;
    long long pw = 300, ph = 120, scale = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        // Takes the next argument as the option's value and moves i past it. end stays null when
        // no argument is left and points at a leftover character for input such as 12x; both end
        // the program with status 2, as a value out of range does. A number too big for long long
        // is clamped by wcstoll and then fails the range check.
        auto number = [&](long long Min, long long Max, long long& V) {
            wchar_t* end = nullptr;
            if (i + 1 < argc) V = std::wcstoll(argv[++i], &end, 10);
            if (!end || *end || V < Min || V > Max) {
                std::fwprintf(stderr, L"LumacrestHost: %ls wants a number from %lld to %lld\n", a.c_str(), Min, Max);
                std::exit(2);
            }
        };
        long long v = 0;
        if (a == L"--help" || a == L"-h") {
            std::fputs(Usage, stdout);
            return 0;
        } else if (a == L"--instances") number(1, 64, v), instances = int(v);
        else if (a == L"--blocks") number(1, 100000000, blocks);
        else if (a == L"--frames") number(16, 65536, v), frames = int(v);
        else if (a == L"--rate") number(1000, 1536000, v), rate = int(v);
        else if (a == L"--seconds") number(1, 86400, v), seconds = double(v);
        else if (a == L"--size") number(1, 8192, pw), number(1, 8192, ph);
        else if (a == L"--check") check = true;
        else if (a == L"--editor") editor = true;
        else if (a == L"--picture" && i + 1 < argc) picture = argv[++i];
        else if (a == L"--editor-picture" && i + 1 < argc) editorPicture = argv[++i];
        else if (a == L"--scale") number(1, 2, scale);
        else if (a.rfind(L"-", 0) == 0) {
            // Also reached when --picture or --editor-picture is the last argument, since their
            // branches require a file name after them.
            std::fwprintf(stderr, L"LumacrestHost: unknown option %ls\n", a.c_str());
            std::fputs(Usage, stderr);
            return 2;
        } else path = a;
    }
    // Read by the plug-in when it loads.
    std::unique_ptr<TMainPpiSetting> ppi;
    // Declared before host, so the user's own value comes back only after host has been destroyed.
    if (scale == 1 || scale == 2) ppi = std::make_unique<TMainPpiSetting>(int(scale));
    TTestHost host;
    if (!host.Load(path)) {
        std::fwprintf(stderr, L"LumacrestHost: cannot load %ls (error %lu)\n", path.c_str(), GetLastError());
        return 2;
    }
    if (check)
        std::printf("checker: %d import slots patched\n",
                    rtcheck::InstallByName({L"Lumacrest.dll", L"quorin_x64.dll", L"GlyphVault_x64.dll",
                                            L"TimeStretch_x64.dll"}));
    std::vector<TPlug*> plugs;
    for (int i = 0; i < instances; ++i) {
        TPlug* p = host.Create(intptr(0x1000 + i));
        if (!p) {
            std::fprintf(stderr, "LumacrestHost: instance %d: the plug-in answered nil\n", i);
            return 3;
        }
        // The sample rate is set before any audio is played.
        p->Command(4, 0, rate);
        plugs.push_back(p);
    }
    if (editor) {
        ShowWindow(host.MainWindow(), SW_SHOWNOACTIVATE);
        ShowWindow(host.HostWindow(), SW_SHOWNOACTIVATE);
        plugs[0]->Command(0, 0, intptr(host.HostWindow()));
        const HWND panel = plugs[0]->Field<HWND>(PO_EditorWindow);
        std::printf("editor: panel %p, %s the host's window%s\n", static_cast<void*>(panel),
                    panel && IsChild(host.HostWindow(), panel) ? "embedded in" : "not in",
                    seconds > 0 ? "" : "; close the window to end");
        std::fflush(stdout);
    }
    // Host rendering from the start, so the window has the picture's size
    // while it shows the audio.
    THostImageBuffer image{std::int32_t(pw), std::int32_t(ph)};
    if (!picture.empty()) {
        // Undone by command 1 with value 0 once the audio is over. The same image buffer is handed
        // over again when the window is ready.
        plugs[0]->Command(1, 0, 0x10);
        plugs[0]->Command(35, 0, image.Value());
    }

    bool ok = true;
    std::int64_t audioAllocs = 0, audioFrees = 0, otherWaits = 0;
    size_t locks = 0;
    // 512 frames at 44100 Hz give 11609 us, the fraction dropped.
    const int periodUs = int(1e6 * frames / rate);
    for (size_t k = 0; k < plugs.size(); ++k) {
        TPlug* p = plugs[k];
        const bool first = k == 0;
        // In real time while someone looks (the panel, the picture) or for a
        // given time; otherwise as fast as it goes.
        const bool paced = seconds > 0 || (first && (editor || !picture.empty()));
        // A given time is turned into blocks, plus one to cover the remainder: 2 s at 44100 Hz and
        // 512 frames is 172 + 1 = 173. A paced run without a time passes 0 and leaves it to the
        // loop below to stop it. The rest play the --blocks count.
        const std::int64_t n = seconds > 0 ? std::int64_t(seconds * rate / frames) + 1 : paced ? 0 : blocks;
        // A 440 Hz sine at -6 dBFS, its phase running on from block to block.
        const double step = 2 * 3.14159265358979323846 * 440 / rate;
        host.StartAudio(p, frames, n, paced ? periodUs : 0, [step](float* Src, std::int32_t F, std::int64_t B) {
            for (std::int32_t i = 0; i < F; ++i) {
                // B is 64 bits wide, so the product is too. The remainder stays below 2^40, which
                // a double holds exactly.
                const double x = double((B * F + i) % (1LL << 40));
                Src[2 * i] = Src[2 * i + 1] = float(0.5 * std::sin(step * x));
            }
        });
        TPictureReady ready;
        const double start = NowSeconds();
        // True when no picture is owed: none was asked for, or this is not the first instance, the
        // one pictured.
        bool shot = picture.empty() || !first;
        while (host.AudioRunning()) {
            // With no handles to wait on, this returns on a message or the timeout. A paced loop
            // thus wakes at least about every 5 ms to poll, and an unpaced one does not wait at
            // all.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, paced ? 5 : 0, QS_ALLINPUT);
            host.Pump();
            if (!shot && ready.Poll(host)) {
                host.MovePointerOff(host.ViewWindow());
                plugs[0]->Command(35, 0, image.Value());
                shot = true;
            }
            const bool timeUp = seconds > 0 && NowSeconds() - start >= seconds;
            // Closing the window ends the run even when the picture is still owed, which is then
            // reported as missing.
            if (first && editor && host.CloseRequested()) break;
            // A run made only for the picture has no reason to go on once it is taken.
            if (first && !editor && shot && seconds <= 0 && paced) break;
            // Reaching the time does not cut off a picture still owed; the end of the audio or the
            // limit below then ends the loop.
            if (timeUp && shot) break;
            if (!shot && NowSeconds() - start > 20 + seconds) break; // the window never came
        }
        const TAudioStats st = host.StopAudio();
        std::printf("instance %p: %lld blocks of %d frames%s\n", p->Object(), static_cast<long long>(st.Blocks), frames,
                    paced ? " in real time" : " back to back");
        if (check) {
            const rtcheck::TThreadCounts& c = st.Counts;
            std::int64_t locked = 0;
            std::printf("  audio thread: %lld allocations, %lld frees, %lld waits", static_cast<long long>(c.Allocations),
                        static_cast<long long>(c.Frees), static_cast<long long>(c.Waits));
            for (size_t i = 0; i < c.Locks.size(); ++i) {
                locked += c.Locks[i].Count;
                std::printf("%s%lld", i ? ", " : "; critical sections entered: ", static_cast<long long>(c.Locks[i].Count));
            }
            for (size_t i = 0; i < c.Calls.size(); ++i) std::printf("%s%s", i ? ", " : "; calls: ", c.Calls[i].c_str());
            std::printf("\n");
            rtcheck::ResetCounts(host.AudioThreadId()); // the next instance's thread may get the same id
            audioAllocs += c.Allocations;
            audioFrees += c.Frees;
            // Waits includes the entries into critical sections, so they are taken off to leave
            // waits of other kinds: 7 waits with sections entered 4 and 2 times leave 1.
            otherWaits += c.Waits - locked;
            // The maximum, not the sum, because the goal of one lock holds for each instance's run
            // by itself.
            locks = std::max(locks, c.Locks.size());
        }
        if (!shot) {
            std::fprintf(stderr, "LumacrestHost: the window was not shown with audio within %g s: no picture\n",
                         20 + seconds);
            // The remaining instances are still played; only the exit status changes.
            ok = false;
        }
    }
    // Slot 0 is Dispatch, whose entries have a command, index and value to print. The other slots
    // are shown by number and text.
    for (const TLogEntry& e : host.Log())
        if (e.Slot == 0)
            std::printf("tag %llx: command %d (%d, %lld)%s%s\n", static_cast<unsigned long long>(e.Tag), e.Command,
                        e.Index, static_cast<long long>(e.Value), e.Text.empty() ? "" : " ", e.Text.c_str());
        else
            std::printf("tag %llx: slot %d%s%s\n", static_cast<unsigned long long>(e.Tag), e.Slot,
                        e.Text.empty() ? "" : " ", e.Text.c_str());
    if (!picture.empty()) {
        plugs[0]->Command(1, 0, 0);
        host.Pump();
        // The written size, not the requested one, tells whether a picture was drawn. The record
        // has to be checked before the buffer is saved.
        if (image.Record.WrittenWidth <= 0 || image.Record.WrittenHeight <= 0) {
            std::fprintf(stderr, "LumacrestHost: the plug-in wrote no picture\n");
            ok = false;
        } else if (!image.SaveBmp(picture)) {
            std::fwprintf(stderr, L"LumacrestHost: cannot write %ls\n", picture.c_str());
            ok = false;
        } else {
            std::wprintf(L"picture: %d x %d written to %ls\n", image.Record.WrittenWidth, image.Record.WrittenHeight,
                         picture.c_str());
        }
        for (const wchar_t* n : {L"UpdateVisuals", L"PaintAndPush"})
            std::printf("%ls: %ls (count, total us, longest us)\n", n, host.Diagnostic(n).c_str());
    }
    if (!editorPicture.empty() && !plugs.empty()) {
        if (WriteEditorPicture(host, plugs[0], editorPicture)) {
            std::wprintf(L"editor picture: written to %ls\n", editorPicture.c_str());
        } else {
            std::fwprintf(stderr, L"LumacrestHost: cannot write the settings panel's picture to %ls\n", editorPicture.c_str());
            ok = false;
        }
    }
    if (check) {
        // Read while the instances and windows still exist, so more objects made than deleted is
        // to be expected here and is no sign of a leak by itself.
        const rtcheck::TResources r = rtcheck::Resources();
        std::printf("heap in use %lld, peak %lld; GDI %lld made, %lld deleted; windows %lld made, %lld destroyed; "
                    "timer clients %d\n",
                    static_cast<long long>(r.HeapInUse), static_cast<long long>(r.HeapPeak),
                    static_cast<long long>(r.GdiCreated), static_cast<long long>(r.GdiDeleted),
                    static_cast<long long>(r.WindowsCreated), static_cast<long long>(r.WindowsDestroyed),
                    r.TimerClients);
    }
    // The counterpart of the command 0 that was given the host's window. It is sent for
    // --editor-picture too, because WriteEditorPicture may have opened the panel without --editor.
    if ((editor || !editorPicture.empty()) && !plugs.empty()) plugs[0]->Command(0, 0, 0);
    // The instances go first, while the library holding their code is still loaded.
    for (TPlug* p : plugs) host.Release(p);
    // Runs before Unload, so the patches are taken out while the patched modules are still there.
    // It is called without --check as well.
    rtcheck::Uninstall();
    host.Unload();
    // Judged after the release, so locks taken or given back while the instances shut down count
    // too.
    const bool balanced = host.LockDepth() == 0 && host.LockErrors() == 0;
    if (!balanced)
        std::printf("host lock: %d still held, %d unlocks without a lock\n", host.LockDepth(), host.LockErrors());
    if (check) {
        // The goal: the audio thread never allocates or frees and takes no
        // lock but the sample monitor's one.
        const bool rt = audioAllocs == 0 && audioFrees == 0 && otherWaits == 0 && locks <= 1;
        std::printf("audio thread: %lld allocations, %lld frees, ", static_cast<long long>(audioAllocs),
                    static_cast<long long>(audioFrees));
        // These texts describe the waits alone; an allocation or free can still turn the verdict
        // after them into missed.
        if (otherWaits == 0 && locks <= 1)
            std::printf("waits only on the monitor's lock");
        else if (otherWaits == 0)
            std::printf("waits on %zu locks, not only the monitor's", locks);
        else
            std::printf("waits on %zu locks and %lld times on other things", locks, static_cast<long long>(otherWaits));
        std::printf(": %s\n", rt ? "ok" : "missed (goal: 0 allocations, 0 frees, waits only on the monitor's lock)");
        ok = ok && rt;
    }
    // An unbalanced host lock gives status 1 even without --check and with everything else in
    // order.
    return ok && balanced ? 0 : 1;
}
