// The effect instance the host creates: passes the host's audio through
// unchanged, feeds the sample monitor, answers the host's commands and its
// one parameter (Hold), and configures the monitor and the analyser for the
// current view. RenderEffect alone runs on the host's audio thread.
#pragma once

#include <atomic>

#include "HostImageRender.h"
#include "NativeVantorPlug.h"
#include "timestretch/TimeStretchApi.h"

class TWAVMonitor;

struct TMeterChannelState {
    Single Peak = 0;
    Single Displayed = 0;
    Single HoldLevel = 0;
    Single HoldTime = 0;
};

// The metering engine of the outside time-stretch library: LoadMetering is
// true once its creation entry is bound (bound once per process; each call
// after a failure tries again). CreateMeteringInstance gives nil without
// the engine. Modes 0 PPM, 1 RMS, 2 Vu, 3 Leq(A), 4 ITU-R BS.1770.
bool LoadMetering();
TMeteringEngine* CreateMeteringInstance(Int32 SampleRate, Int32 Channels, Int32 Mode);

// The time spent in the per-frame updates of all instances that had new
// audio, in performance-counter ticks (the diagnostic export reads it).
struct TUpdateTiming {
    Int64 Calls = 0;
    Int64 TotalTicks = 0;
    Int64 MaxTicks = 0;
};
extern TUpdateTiming UpdateVisualsTiming;
// The performance counter, and one timed run added to a counter.
Int64 TimingTicks();
inline void CountTime(TUpdateTiming& Timing, Int64 Spent) {
    ++Timing.Calls;
    Timing.TotalTicks += Spent;
    if (Spent > Timing.MaxTicks) Timing.MaxTicks = Spent;
}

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
    Int32 FSilenceCountdown = 0; // never below SilenceCountdownFloor
    Single FFadeRate = 0;
    std::atomic<Byte> FHostRendering{0};
    std::atomic<Byte> FHold{0};
    bool FLoading = false;
    std::atomic<Byte> FNewData{0};
    TWAVMonitor* FMonitor = nullptr; // owned
    TMeteringEngine* FMeteringInstance = nullptr;
    Single* FMeterBuffer = nullptr; // two Singles per frame
    Int32 FMeterBufferCapacity = 0;

    // The silence countdown stops here: the window is long faded out by then.
    static constexpr Int32 SilenceCountdownFloor = -0x40000000;

  protected:
    TTestPlug() = default;
    ~TTestPlug() override = default;

  private:
    void ReleaseMeter();
    void SilenceFade(Int32 Consumed, Int32 Total);
    void MeterFrame(Int32 Consumed, Int32 Total);
    void SpectrogramColumn(Int32 Window);
    void HostLock();
    void HostUnlock();
};

// What the library's export CreatePlugInstance answers: a new instance, or
// nil after a message when the system lacks layered windows.
TVantorPlug* NewPlugInstance(TPlugHost* Host, TPlugTag HostTag);
