// The effect instance the host creates: passes the host's audio through
// unchanged, feeds the sample monitor, answers the host's commands and its
// one parameter (Hold), and configures the monitor and the analyser for the
// current view. RenderEffect alone runs on the host's audio thread.
#pragma once

#include <atomic>

#include "NativeVantorPlug.h"

class TWAVMonitor;

// The window's bounds kept while the host renders it.
struct TRenderWindowState {
    bool Kept = false;
    TObject* Form = nullptr;
    TRect Bounds;
    TPoint MinSize, MaxSize;
};

struct TMeterChannelState {
    Single Peak = 0;
    Single Displayed = 0;
    Single HoldLevel = 0;
    Single HoldTime = 0;
};

// The view names in view order, and the windows the monitor keeps per view.
extern const wchar_t* const ViewNames[4];
extern const Int32 WindowsKeptPerView[4];

class TTestPlug : public TNativeVantorPlug {
  public:
    static TTestPlug* Create(TPlugTag HostTag, TPlugHost* Host);

    void ReleaseInstance() override;
    TPlugValue HostCommand(Int32 Command, Int32 Index, TPlugValue Value) override;
    void SaveLoadState(IStream* Stream, bool Save) override;
    void GetItemName(Int32 Section, Int32 Index, Int32 Value, char* Buffer) override;
    Int32 AccessParam(Int32 Index, Int32 Value, Int32 Flags) override;
    void RenderEffect(const Single* Source, Single* Dest, Int32 Frames) override;

    void SetViewMode(Int32 Mode);
    void ConfigureAnalysis();
    void RecreateMeter();
    void AfterHostCommand() {}
    // Per display frame on the shared animation timer.
    void UpdateVisuals();

    TRenderWindowState FRenderWindowState;
    std::atomic<Byte> FLockSkip{0};
    Int32 FParams[2] = {0, 0}; // Hold, view mode
    bool FAutoView = true;
    TMeterChannelState FMeters[2];
    Single FMeterDecay = 0;
    Single FHoldRate = -1;
    Single FVectorEnvelope = 0;
    Single FVectorDecay = 0;
    Int32 FMaxBands = 1024;
    Int32 FSpectrumSpan = 0;
    Int32 FSilenceFrames = 0x7FFFFFFF;
    Int32 FSilenceCountdown = 0;
    Single FFadeRate = 0;
    std::atomic<Byte> FHostRendering{0};
    std::atomic<Byte> FHold{0};
    bool FLoading = false;
    std::atomic<Byte> FNewData{0};
    TWAVMonitor* FMonitor = nullptr; // owned
    void* FMeteringInstance = nullptr;
    void* FMeterBuffer = nullptr;
    Int32 FMeterBufferCapacity = 0;

  protected:
    TTestPlug() = default;
    ~TTestPlug() override = default;

  private:
    void HostLock();
    void HostUnlock();
};

// What the library's export CreatePlugInstance answers: a new instance, or
// nil after a message when the system lacks layered windows.
TVantorPlug* NewPlugInstance(TPlugHost* Host, TPlugTag HostTag);
