// portable: the double-buffered sample monitor between the host's audio
// thread and the display. The audio thread appends blocks to the write
// buffer under the monitor's lock; once per display frame the GUI thread
// swaps the write and read buffers under the same lock and appends what it
// took to the analysis buffer, which belongs to the GUI thread alone.
#pragma once

#include <atomic>

#include "BaseTypes.h"
#include "Classes.h"

class TCriticalSection;
class TWAVSample;

class TWAVMonitor : public TObject {
  public:
    // A block longer than this contributes only its newest frames: no
    // capacity needs more, and a hostile length cannot grow the buffer
    // without bound.
    static constexpr Int32 MaxBlockFrames = 1048576;

    TWAVMonitor();
    void BeforeDestruction() override;

    // Blocks up to this length find room without growing on the audio
    // thread before the first block has been seen.
    static constexpr Int32 AssumedBlockFrames = 4096;

    // The setters and Reset take the monitor's lock themselves, so that
    // they are safe also while the host's own lock is skipped. A reset
    // forgets frames, not memory; the window and hop setters grow both
    // audio buffers here, on the calling thread, before the audio thread
    // sees the new capacity: room for it plus the longest block so far.
    void Reset();
    void SetFormat(Int32 Channels, Int32 SampleFormat);
    void SetWindow(Int32 Frames);
    void SetStep(Int32 Frames);
    void SetWindowsKept(Int32 Count);

    // Audio thread. True when a whole window is ready to be fetched.
    bool AddSamples(const void* Frames, Int32 Count);
    // GUI thread. Afterwards FWindowsReady whole windows start at the
    // analysis buffer's frames 0, hop, 2 x hop ...
    void Fetch();

    TWAVSample* FWriteBuffer = nullptr;
    TWAVSample* FReadBuffer = nullptr;
    TWAVSample* FAnalysisBuffer = nullptr;
    TCriticalSection* FLock = nullptr;
    Int32 FFill = 0;
    Int32 FCapacity = 0;
    Int32 FFramesNeeded = 0;
    Int32 FWindow = 0;
    Int32 FHop = 0;
    Int32 FWindowsKept = 3;
    bool FOverflow = false;
    Int32 FWindowsReady = 0;

    // Times the audio thread grew the write buffer: only a block longer
    // than every earlier one (or the assumed length) makes it grow.
    std::atomic<Int32> FAudioGrowths{0};
    // The longest block the audio thread was given.
    std::atomic<Int32> FLongestBlock{0};

  protected:
    ~TWAVMonitor() override = default;

  private:
    void ResetLocked();
    void Apply(Int32 Window, Int32 Hop);
    void Reserve(Int32 Capacity);
    // Frames the write buffer last grew to on the audio thread; the GUI
    // thread gives the idle buffer as much before handing it over, so that
    // the audio thread finds room in both.
    std::atomic<Int32> FGrowTarget{0};
};
