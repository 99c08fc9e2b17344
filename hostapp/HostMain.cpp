// The host program: loads the plug-in, creates instances, runs audio
// through them while pumping the GUI thread's messages, and reports the
// command log and what the real-time checker counted on the audio thread.
//   LumacrestHost [plug-in path] [--instances N] [--blocks N] [--frames N]
//                 [--rate Hz] [--check] [--picture file.bmp] [--size W H]
//                 [--editor] [--editor-picture file.png [--scale 1|2]]
// --editor: the host's window is shown with the first instance's settings
// panel embedded in it (command 0) while the audio runs.
// --editor-picture: after the audio, the first instance's settings panel as
// the host's window shows it, written as a PNG file; --scale starts the
// plug-in at that display scale (the shared GUI setting, for this run only).
// --picture: after the audio, the first instance's window picture as the
// host takes it (command 1 with 0x10, command 35 into a W x H buffer, by
// default 300 x 120, command 1 without the bit) written as a BMP file, and
// the plug-in's timing counters of the per-frame update and the paint.
#include <cstdio>
#include <cwchar>
#include <memory>
#include <string>

#include "EditorPicture.h"
#include "RtChecker.h"
#include "TestHost.h"

using namespace testhost;

int wmain(int argc, wchar_t** argv) {
    std::wstring path = L"Lumacrest.dll";
    int instances = 1, frames = 512;
    long long blocks = 20000;
    int rate = 44100;
    bool check = false, editor = false;
    std::wstring picture, editorPicture;
    long long pw = 300, ph = 120, scale = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        auto next = [&](long long& v) {
            if (i + 1 < argc) v = std::wcstoll(argv[++i], nullptr, 10);
        };
        long long v = 0;
        if (a == L"--instances") next(v), instances = int(v);
        else if (a == L"--blocks") next(v), blocks = v;
        else if (a == L"--frames") next(v), frames = int(v);
        else if (a == L"--rate") next(v), rate = int(v);
        else if (a == L"--check") check = true;
        else if (a == L"--editor") editor = true;
        else if (a == L"--picture" && i + 1 < argc) picture = argv[++i];
        else if (a == L"--size") next(pw), next(ph);
        else if (a == L"--editor-picture" && i + 1 < argc) editorPicture = argv[++i];
        else if (a == L"--scale") next(scale);
        else path = a;
    }
    // Read by the plug-in when it loads.
    std::unique_ptr<TMainPpiSetting> ppi;
    if (scale == 1 || scale == 2) ppi = std::make_unique<TMainPpiSetting>(int(scale));
    TTestHost host;
    if (!host.Load(path)) {
        std::fwprintf(stderr, L"cannot load %ls (error %lu)\n", path.c_str(), GetLastError());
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
            std::fprintf(stderr, "instance %d: the plug-in answered nil\n", i);
            return 3;
        }
        p->Command(4, 0, rate);
        plugs.push_back(p);
    }
    if (editor && !plugs.empty()) {
        ShowWindow(host.MainWindow(), SW_SHOWNOACTIVATE);
        ShowWindow(host.HostWindow(), SW_SHOWNOACTIVATE);
        plugs[0]->Command(0, 0, intptr(host.HostWindow()));
        const HWND panel = plugs[0]->Field<HWND>(PO_EditorWindow);
        std::printf("editor: panel %p, %s the host's window\n", static_cast<void*>(panel),
                    panel && IsChild(host.HostWindow(), panel) ? "embedded in" : "not in");
    }
    for (TPlug* p : plugs) {
        host.StartAudio(p, frames, blocks, 0, [](float* src, std::int32_t n, std::int64_t b) {
            for (std::int32_t i = 0; i < 2 * n; ++i) src[i] = float((b * n + i) % 200) / 100.0f - 1.0f;
        });
        while (host.AudioRunning()) host.Pump();
        const TAudioStats st = host.StopAudio();
        const rtcheck::TThreadCounts c = rtcheck::Counts(host.AudioThreadId());
        std::printf("instance %p: %lld blocks of %d frames; audio thread: %lld allocations, %lld waits\n",
                    p->Object(), static_cast<long long>(st.Blocks), frames, static_cast<long long>(c.Allocations),
                    static_cast<long long>(c.Waits));
    }
    for (const TLogEntry& e : host.Log())
        if (e.Slot == 0)
            std::printf("tag %llx: command %d (%d, %lld)%s%s\n", static_cast<unsigned long long>(e.Tag), e.Command,
                        e.Index, static_cast<long long>(e.Value), e.Text.empty() ? "" : " ", e.Text.c_str());
        else
            std::printf("tag %llx: slot %d%s%s\n", static_cast<unsigned long long>(e.Tag), e.Slot,
                        e.Text.empty() ? "" : " ", e.Text.c_str());
    if (!picture.empty() && !plugs.empty()) {
        THostImageBuffer image{std::int32_t(pw), std::int32_t(ph)};
        host.TakePicture(plugs[0], image);
        const bool saved = image.SaveBmp(picture);
        std::printf("picture: %d x %d written%s\n", image.Record.WrittenWidth, image.Record.WrittenHeight,
                    saved ? ", saved" : ", nothing saved");
        for (const wchar_t* n : {L"UpdateVisuals", L"PaintAndPush"})
            std::printf("%ls: %ls (count, total us, longest us)\n", n, host.Diagnostic(n).c_str());
    }
    if (!editorPicture.empty() && !plugs.empty()) {
        const bool saved = WriteEditorPicture(host, plugs[0], editorPicture);
        std::printf("editor picture: %s\n", saved ? "saved" : "nothing saved");
    }
    const rtcheck::TResources r = rtcheck::Resources();
    if (check)
        std::printf("heap in use %lld, peak %lld; GDI %lld made, %lld deleted; windows %lld made, %lld destroyed; "
                    "timer clients %d\n",
                    static_cast<long long>(r.HeapInUse), static_cast<long long>(r.HeapPeak),
                    static_cast<long long>(r.GdiCreated), static_cast<long long>(r.GdiDeleted),
                    static_cast<long long>(r.WindowsCreated), static_cast<long long>(r.WindowsDestroyed),
                    r.TimerClients);
    if ((editor || !editorPicture.empty()) && !plugs.empty()) plugs[0]->Command(0, 0, 0);
    for (TPlug* p : plugs) host.Release(p);
    rtcheck::Uninstall();
    host.Unload();
    std::printf("lock balance %d, unbalanced unlocks %d\n", host.LockDepth(), host.LockErrors());
    return host.LockDepth() == 0 && host.LockErrors() == 0 ? 0 : 1;
}
