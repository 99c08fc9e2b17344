// The host program's library: loads the plug-in as a host does, creates
// and releases instances, answers the plug-in's commands from a script,
// logs every call, runs an audio thread that renders fixed blocks under the
// host's recursive lock, and offers what a host hands over (streams, image
// buffers, posted mouse messages, the clipboard). The thread that makes a
// TTestHost is its GUI thread.
#pragma once

#include <windows.h>
#include <objidl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "HostInterface.h"
#include "RtChecker.h"

namespace testhost {

// The performance counter in seconds.
double NowSeconds();

// One call of the plug-in into the host.
struct TLogEntry {
    int Slot; // host object slot
    intptr Tag;
    std::int32_t Command, Index; // Dispatch; ParamChanged uses Index
    intptr Value;
    std::string Text; // ShowHint, status text (command 22), prompt caption
    DWORD Thread;
};

class TTestHost;

// A plug-in instance as the host holds it.
class TPlug {
  public:
    TPlug(TTestHost* Host, void* Object, intptr Tag) : FHost(Host), FObject(Object), FTag(Tag) {}
    void* Object() const { return FObject; }
    intptr Tag() const { return FTag; }

    // The object's bytes at Offset, by memcpy.
    template <class T> T Field(std::size_t Offset) const {
        T v;
        std::memcpy(&v, static_cast<const char*>(FObject) + Offset, sizeof v);
        return v;
    }
    // Calls slot Slot of the object's operation table.
    template <class R, class... A> R Call(int Slot, A... Args) const {
        void** table = *static_cast<void***>(FObject);
        return reinterpret_cast<R (*)(void*, A...)>(table[Slot])(FObject, Args...);
    }
    intptr Command(std::int32_t Cmd, std::int32_t Index, intptr Value) const {
        return Call<intptr>(PS_HostCommand, Cmd, Index, Value);
    }
    std::int32_t AccessParam(std::int32_t Index, std::int32_t Value, std::int32_t Flags) const {
        return Call<std::int32_t>(PS_AccessParam, Index, Value, Flags);
    }
    void Render(const float* Src, float* Dst, std::int32_t Frames) const {
        Call<void>(PS_RenderEffect, Src, Dst, Frames);
    }
    void SaveLoad(IStream* Stream, bool Save) const { Call<void>(PS_SaveLoadState, Stream, Save); }
    void ItemName(std::int32_t Section, std::int32_t Index, std::int32_t Value, char* Buffer) const {
        Call<void>(PS_GetItemName, Section, Index, Value, Buffer);
    }

  private:
    friend class TTestHost;
    TTestHost* FHost;
    void* FObject;
    intptr FTag;
};

// An image buffer for command 35, with its pixel memory.
struct THostImageBuffer {
    std::vector<std::uint8_t> Pixels;
    THostImage Record{};
    THostImageBuffer(std::int32_t Width, std::int32_t Height)
        : Pixels(size_t(std::max(Width, 0)) * size_t(std::max(Height, 0)) * 3 + 16, 0xCD) {
        Record = {Pixels.data(), Width, Height, 0, 0, 0};
    }
    intptr Value() { return reinterpret_cast<intptr>(&Record); }
    // The written picture as a 24-bit BMP file (its rows are bottom-up
    // too); false when nothing was written or the file cannot be made.
    bool SaveBmp(const std::wstring& Path) const;
};

// What the audio thread saw.
struct TAudioStats {
    std::int64_t Blocks = 0;
    double MaxLateMs = 0; // worst lag behind the schedule
    // What the real-time checker counted on the audio thread up to its last
    // block: the system's notices to every loaded module when the thread
    // ends (each runtime's thread clean-up takes a lock of its own) are not
    // the audio's doing.
    rtcheck::TThreadCounts Counts;
};

class TTestHost final : public IHostObject {
  public:
    TTestHost();
    ~TTestHost();

    // ---- the library
    bool Load(const std::wstring& Path);
    void Unload();
    HMODULE Module() const { return FModule; }
    // nil when the plug-in answered nil.
    TPlug* Create(intptr Tag);
    void Release(TPlug* Plug);

    // ---- the script
    HWND MainWindow() const { return FMainWindow; }
    // True once the user closed the main window (it is hidden, not destroyed,
    // so the panel embedded in it stays whole until the host releases it).
    bool CloseRequested() const;
    // The plug-in's visualisation window: a visible layered top-level window
    // of this thread that is not the host's own; nil when there is none.
    HWND ViewWindow() const;
    // Moves the pointer off the view window and tells the window it left, so
    // that no hover hint shows in what the window draws.
    void MovePointerOff(HWND View);
    HWND HostWindow() const { return FHostWindow; } // a child to embed panels in
    std::string HostText = "Lumacrest test host";
    // Entries answered to command 18, by parameter; the list ends with nil.
    std::map<std::int32_t, std::vector<THostMenuEntry>> ParamMenus;
    // Answer of PromptText: accepted with this text, or declined when empty.
    std::string PromptAnswer;
    // The answer fills all 256 bytes of the buffer, with no zero byte.
    bool PromptFillsBuffer = false;
    // What the buffer held when the last prompt came, up to its zero byte.
    std::string LastPromptText;

    // ---- the log
    std::vector<TLogEntry> Log();
    void ClearLog();
    // Dispatch commands in order, for one tag (0: all).
    std::vector<std::int32_t> Commands(intptr Tag = 0);
    int LockDepth() const { return FLockDepth; }
    int LockErrors() const { return FLockErrors; }
    int LockCalls() const { return FLockCalls; }

    // ---- the audio thread
    // Renders Frames-frame blocks through slot 7 of Plug under the host's
    // lock, one every PeriodUs microseconds (0: back to back), until
    // StopAudio or Blocks blocks (0: no limit). Fill prepares each source
    // block; InPlace renders with one buffer.
    using TFill = std::function<void(float* Src, std::int32_t Frames, std::int64_t Block)>;
    using TBlockHook = std::function<void(std::int64_t Block)>;
    void StartAudio(TPlug* Plug, std::int32_t Frames, std::int64_t Blocks, int PeriodUs, TFill Fill,
                    bool InPlace = false, TBlockHook AfterBlock = {});
    TAudioStats StopAudio();
    // When not empty, the audio thread stores the time of block b's
    // RenderEffect call, in microseconds, at RenderUs[b] (sized beforehand,
    // so the audio thread allocates nothing).
    std::vector<float> RenderUs;
    bool AudioRunning() const { return FAudioRunning; }
    DWORD AudioThreadId() const { return FAudioThreadId; }
    CRITICAL_SECTION* AudioLock() { return &FAudioLock; }

    // ---- what a host hands over
    static IStream* NewStream(); // CreateStreamOnHGlobal; Release when done
    static std::vector<std::uint8_t> StreamBytes(IStream* Stream);
    // The plug-in's state block as it saves it, and a block loaded into it,
    // through a stream as a host hands them over.
    static std::vector<std::uint8_t> SaveState(TPlug* Plug);
    static void LoadState(TPlug* Plug, const std::vector<std::uint8_t>& Block);
    void PostMouse(HWND Window, UINT Message, int X, int Y, WPARAM Keys = 0);
    static std::wstring ClipboardText();
    // The plug-in's diagnostic answer for Name; empty when it has none.
    std::wstring Diagnostic(const wchar_t* Name) const;
    // The window's picture as command 35 gives it while the host renders it
    // at Width x Height (command 1 with 0x10 before, without after).
    void TakePicture(TPlug* Plug, THostImageBuffer& Buffer);
    // Dispatches every queued message of this thread.
    void Pump();
    // When set, called after each message Pump dispatched, with the time the
    // dispatch took in microseconds.
    std::function<void(const MSG& Message, double Us)> OnDispatched;

    // ---- the host object's slots
    intptr Dispatch(intptr Tag, std::int32_t Command, std::int32_t Index, intptr Value) override;
    void ParamChanged(intptr Tag, std::int32_t Index, std::int32_t Value) override;
    void ShowHint(intptr Tag, const char* Text) override;
    void Lock(intptr Tag) override;
    void Unlock(intptr Tag) override;
    std::int32_t PromptText(std::int32_t X, std::int32_t Y, const char* Caption, char* Buffer,
                            std::int32_t* Reserved) override;
#define LC_HOST_STUB(n) \
    intptr Stub##n() override { return StubCall(n); }
    LC_HOST_STUB(3) LC_HOST_STUB(4) LC_HOST_STUB(5) LC_HOST_STUB(6) LC_HOST_STUB(9) LC_HOST_STUB(10)
    LC_HOST_STUB(11) LC_HOST_STUB(12) LC_HOST_STUB(13) LC_HOST_STUB(14) LC_HOST_STUB(15) LC_HOST_STUB(16)
    LC_HOST_STUB(17) LC_HOST_STUB(18) LC_HOST_STUB(19) LC_HOST_STUB(20) LC_HOST_STUB(21) LC_HOST_STUB(22)
    LC_HOST_STUB(23) LC_HOST_STUB(24) LC_HOST_STUB(25) LC_HOST_STUB(26)
#undef LC_HOST_STUB

  private:
    intptr StubCall(int Slot);
    void Record(TLogEntry E);
    void AudioLoop(TPlug* Plug, std::int32_t Frames, std::int64_t Blocks, int PeriodUs, TFill Fill, bool InPlace,
                   TBlockHook AfterBlock);

    HMODULE FModule = nullptr;
    using TCreate = void* (*)(IHostObject*, intptr);
    TCreate FCreate = nullptr;
    std::vector<TPlug*> FPlugs;
    HWND FMainWindow = nullptr, FHostWindow = nullptr;
    DWORD FGuiThread;
    char FPathManager[64] = {};

    std::mutex FLogLock;
    std::vector<TLogEntry> FLog;

    CRITICAL_SECTION FAudioLock;
    int FLockDepth = 0, FLockErrors = 0, FLockCalls = 0;
    std::thread FAudio;
    std::atomic<bool> FAudioRunning{false}, FAudioStop{false};
    DWORD FAudioThreadId = 0;
    TAudioStats FStats;
};

} // namespace testhost
