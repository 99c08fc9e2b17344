// The effect instance and the library's export.
#include "TestPlug.h"

#include <windows.h>
#include <objidl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "ElastiqueAPI.h"
#include "DIB.h"
#include "IppEntries.h"
#include "QuickAnimTimer.h"
#include "QuickSysUtils.h"
#include "StateBlock.h"
#include "SoundProcs.h"
#include "SysUtils.h"
#include "WAV.h"
#include "WAVMonitor.h"

// Null until set from outside; Create calls it when it is set. Without it FEditorForm stays null,
// so the methods below test that pointer and fall back to defaults.
TEffectEditor* (*CreateEffectEditor)(TTestPlug* Plug) = nullptr;

TUpdateTiming UpdateVisualsTiming;

const wchar_t* const ViewNames[4] = {L"Oscillocope", L"Spectrum", L"Meter", L"Vectorscope"};
// Indexed by view mode. SetViewMode refuses modes outside 0 to 3, which keeps the index in
// ConfigureAnalysis within the table.
const Int32 WindowsKeptPerView[4] = {2, 3, 5, 2};

namespace {
// Sample rates the host may set; outside them the rate stays.
constexpr TPlugValue MinSampleRate = 1000, MaxSampleRate = 1000000;

// The clamp is done on 64 bits before the result is narrowed, so a long block at a high rate
// cannot wrap to a negative count.
Int32 AtLeast10(Int64 Frames) { return Int32(Clamp64(Frames, 10, TWAVMonitor::MaxBlockFrames)); }

// The engine's creation entry, bound once per process.
TMeteringCreateFunc MeteringCreate = nullptr;

// A peak the display can take: a NaN counts as silence and an infinite
// level as the largest finite one, so that nothing non-finite is rounded.
Single FinitePeak(Single Peak) {
    // Tested on its own because std::min would hand a NaN first argument straight back.
    if (std::isnan(Peak)) return 0;
    return std::min(Peak, std::numeric_limits<Single>::max());
}

} // namespace

Int64 TimingTicks() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

bool LoadMetering() {
    if (MeteringCreate) return true;
    const HMODULE module = reinterpret_cast<HMODULE>(LoadElastique());
    if (!module) return false;
    // Without the entry the handle is forgotten and the next call loads again.
    MeteringCreate = reinterpret_cast<TMeteringCreateFunc>(
        reinterpret_cast<void*>(GetProcAddress(module, "Metering_CreateInstance")));
    return MeteringCreate != nullptr;
}

// Null when the library or its entry is missing; MeterFrame then takes plain sample peaks instead.
TMeteringEngine* CreateMeteringInstance(Int32 SampleRate, Int32 Channels, Int32 Mode) {
    if (!LoadMetering()) return nullptr;
    return MeteringCreate(SampleRate, Channels, Mode);
}

TVantorPlug* NewPlugInstance(TPlugHost* Host, TPlugTag HostTag) {
    if (!UpdateLayeredWindowProc) {
        ShowMessageBox(L"Error|" + Utf8ToWide(PlugInfo.LongName) + L" requires Windows XP or higher in order to run.",
                       MB_ICONSTOP);
        return nullptr;
    }
    if (!Host) return nullptr;
    return TTestPlug::Create(HostTag, Host);
}

// The order matters: SetViewMode runs ConfigureAnalysis, which uses the base, the monitor and the
// editor, so these are set up first. The timer callback is added after that, when UpdateVisuals
// can find a complete instance.
TTestPlug* TTestPlug::Create(TPlugTag HostTag, TPlugHost* Host) {
    auto* p = new TTestPlug;
    p->CreateBase(HostTag, Host);
    p->FInfo = &PlugInfo;
    p->FAutoView = true;
    p->FMonitor = New<TWAVMonitor>();
    p->FMonitor->SetFormat(2, 1);
    if (CreateEffectEditor) p->FEditorForm = CreateEffectEditor(p);
    // A mode equal to the current one is ignored, and the field starts at 0. With -1 here the
    // following SetViewMode(0) goes through and configures the monitor.
    p->FParams[1] = -1;
    p->SetViewMode(0);
    if (TEffectEditor* e = p->FEditorForm) e->AttachInstance(p);
    p->FMaxBands = 1024;
    if (TEffectEditor* e = p->FEditorForm) {
        e->SelectMaxBands(5); // "1024 bands"
        e->SpecScaleWheelChange();
    }
    AddAnimCallback(AnimMethod<&TTestPlug::UpdateVisuals>(p), false);
    p->Dispatch(HC_Created, 0, 1);
    return p;
}

void TTestPlug::ReleaseInstance() {
    // The editor's analysis sample views frames held by the monitor, so the window is detached
    // before the monitor is freed.
    if (FEditorForm) FEditorForm->DetachWindow();
    // The host calls this on the GUI thread with its audio stopped.
    FreeAndNil(FMonitor);
    ReleaseMeter();
    TNativeVantorPlug::ReleaseInstance();
}

TPlugValue TTestPlug::HostCommand(Int32 Command, Int32 Index, TPlugValue Value) {
    // Value carries a pointer to the host's image buffer here. The picture is rendered before the
    // base class sees the command.
    if (Command == PC_RenderImage && Value) {
        auto* buffer = reinterpret_cast<THostImageBuffer*>(Value);
        const bool rendering = FHostRendering.load() != 0;
        // Stays set until PC_HostRendering reports the end of rendering; until then HostLock,
        // HostUnlock and ConfigureAnalysis leave the host's lock alone.
        if (rendering) FLockSkip = 1;
        if (FEditorForm) FEditorForm->RenderWindowToHost(buffer, rendering);
    }
    // A nonzero answer from the base class ends the command; the cases below run when it answered
    // 0.
    if (TPlugValue r = TNativeVantorPlug::HostCommand(Command, Index, Value)) return r;
    switch (Command) {
    case PC_ShowEditor:
        if (FEditorForm) FEditorHandle = FEditorForm->HostPanel(TPlugWindow(Value));
        AfterHostCommand();
        return 0;
    case PC_HostRendering:
        // Bit 4 of Value tells whether the host renders: 0x10 gives 1, 0x0F gives 0. When it is
        // clear, the window is restored and locking resumes.
        FHostRendering = (Value & 0x10) ? 1 : 0;
        if (!FHostRendering) {
            if (FEditorForm) FEditorForm->RestoreWindow();
            FLockSkip = 0;
        }
        AfterHostCommand();
        return 0;
    case PC_SampleRate:
        // A rate of 0 would divide by zero; absurd rates leave it as it is.
        if (Value >= MinSampleRate && Value <= MaxSampleRate) FRenderer->SetSampleRate(Int32(Value));
        ConfigureAnalysis();
        RecreateMeter();
        return 0;
    case PC_Command11:
        AfterHostCommand();
        return 0;
    case PC_PanelColor:
        return Index == 0 && FEditorForm ? TPlugValue(Int32(FEditorForm->PanelColor())) : 0;
    default:
        return 0;
    }
}

namespace {
// The host's stream read field by field: every Read must give its whole
// count, and no block takes more than MaxStateBlockBytes.
constexpr Int64 MaxStateBlockBytes = 1 << 20;

class TStreamStateSource final : public TStateSource {
  public:
    explicit TStreamStateSource(IStream* Stream) : FStream(Stream) {}
    bool Read(void* Buffer, Int32 Count) override {
        // The sum is 64-bit, so a large Count cannot overflow it. The total is limited over the
        // whole block, not per field.
        if (Count < 0 || FTaken + Count > MaxStateBlockBytes) return false;
        FTaken += Count;
        if (Count == 0) return true;
        ULONG got = 0;
        const HRESULT hr = FStream->Read(Buffer, ULONG(Count), &got);
        // A short read can still return a success code such as S_FALSE, so the byte count is
        // compared as well.
        return SUCCEEDED(hr) && got == ULONG(Count);
    }
    // Measures by seeking to the end and back, so the next Read goes on where the last one
    // stopped. A stream that cannot seek gives -1, meaning not known; a position past the end
    // gives 0.
    Int64 Remaining() override {
        ULARGE_INTEGER pos{}, end{};
        const LARGE_INTEGER zero{};
        if (FStream->Seek(zero, STREAM_SEEK_CUR, &pos) != S_OK) return -1;
        if (FStream->Seek(zero, STREAM_SEEK_END, &end) != S_OK) return -1;
        LARGE_INTEGER back;
        back.QuadPart = LONGLONG(pos.QuadPart);
        if (FStream->Seek(back, STREAM_SEEK_SET, nullptr) != S_OK) return -1;
        return end.QuadPart >= pos.QuadPart ? Int64(end.QuadPart - pos.QuadPart) : 0;
    }

  private:
    IStream* FStream;
    Int64 FTaken = 0;
};
} // namespace

void TTestPlug::SaveLoadState(IStream* Stream, bool Save) {
    if (!Stream) return;
    TEffectEditor* e = FEditorForm;
    if (Save) {
        TStateBlock b;
        b.Hold = FParams[0];
        if (e) e->SaveState(b);
        // Written after SaveState so that the instance's own view mode and automatic view setting
        // are the ones stored.
        b.Settings.ViewMode = FParams[1];
        b.Settings.AutoView = FAutoView;
        const std::vector<Byte> bytes = WriteStateBlock(b);
        // The bytes of the block's fields in order, in one write.
        Stream->Write(bytes.data(), ULONG(bytes.size()), nullptr);
        return;
    }
    TStateBlock b;
    TStreamStateSource source(Stream);
    // A malformed block applies nothing: the settings stay as they were.
    if (!ReadStateBlock(source, b)) return;
    FParams[0] = b.Hold;
    FLoading = true;
    if (e) e->BeginLoadState(b);
    FAutoView = b.Settings.AutoView;
    SetViewMode(b.Settings.ViewMode);
    if (e) e->EndLoadState();
    FLoading = false;
    if (e) e->ShowAfterLoad();
    // Reads each parameter and sets it again. Line by line the load filled FParams[0] alone; this
    // pass derives FHold from it and brings the Hold button up to date.
    for (Int32 i = 0; i < FInfo->NumParams; ++i) AccessParam(i, AccessParam(i, 0, PA_Get), PA_Set | PA_UpdateControl);
}

void TTestPlug::GetItemName(Int32 Section, Int32 Index, Int32, char* Buffer) {
    if (Section != 0 || Index != 0 || !Buffer || !FEditorForm) return;
    const std::string name = FEditorForm->HoldName();
    std::memcpy(Buffer, name.c_str(), name.size() + 1);
}

// Converts from the host's range first, then sets or gets, then updates the button, so flags can
// be combined. Set wins over get when both are given, and an index other than 0 returns Value
// untouched.
Int32 TTestPlug::AccessParam(Int32 Index, Int32 Value, Int32 Flags) {
    if (Index != 0) return Value;
    if (Flags & PA_FromHostRange) {
        Int32 lo = 0, hi = 1;
        if (FEditorForm) FEditorForm->HoldRange(lo, hi);
        // Maps 0..65536 onto lo..hi. With the default range 0..1, 65536 gives 1 and 49152 gives
        // 0.75, rounded to 1. The division is done in Double, as an integer one would lose the
        // fraction.
        Value = Round(Double(Value) / 65536 * (Double(hi) - lo)) + lo;
    }
    if (Flags & PA_Set) {
        FParams[0] = Value;
        // The audio thread reads this atomic flag rather than FParams; a value above 0 counts as
        // held.
        FHold = Value > 0 ? 1 : 0;
    } else if (Flags & PA_Get) {
        Value = FParams[0];
    }
    if ((Flags & PA_UpdateControl) && FEditorForm) FEditorForm->SetHoldButton(Value);
    return Value;
}

void TTestPlug::RenderEffect(const Single* Source, Single* Dest, Int32 Frames) {
    if (Frames <= 0 || !Source) return;
    // While Hold is on the monitor gets no samples, so the display stands still although the audio
    // below is still passed on. FNewData is raised when AddSamples returns true, and UpdateVisuals
    // picks it up.
    if (!FHold.load(std::memory_order_relaxed) && FMonitor->AddSamples(Source, Frames))
        FNewData.store(1, std::memory_order_relaxed);
    // One 64-bit element per stereo frame: a pure move, whatever the bits.
    if (Dest && Dest != Source)
        ippsCopy_64s(reinterpret_cast<const Ipp64s*>(Source), reinterpret_cast<Ipp64s*>(Dest), Frames);
}

void TTestPlug::SetViewMode(Int32 Mode) {
    // An unchanged mode returns early too, without resetting the monitor or the meters.
    if (Mode == FParams[1] || Mode < 0 || Mode > 3) return;
    FParams[1] = Mode;
    if (FEditorForm) FEditorForm->ViewModeChanged(Mode);
    ConfigureAnalysis();
}

void TTestPlug::HostLock() {
    if (!FLockSkip) FHost->Lock(FHostTag);
}

void TTestPlug::HostUnlock() {
    if (!FLockSkip) FHost->Unlock(FHostTag);
}

// Recomputes what depends on the sample rate, the view and the editor's settings. It runs under
// the host's lock because RenderEffect adds samples to the same monitor on the audio thread.
// Existing frames are dropped, then the new window, step and count are set.
void TTestPlug::ConfigureAnalysis() {
    // Read once, so that the lock and the unlock at the end agree even if FLockSkip changes in
    // between.
    const bool skip = FLockSkip != 0;
    if (!skip) FHost->Lock(FHostTag);
    const Int32 rate = FRenderer->SampleRate;
    // The analysis sample views the monitor's frames, which the reset
    // forgets: nothing may paint from them from here on.
    if (FEditorForm) FEditorForm->DetachAnalysis();
    FMonitor->Reset();
    if (FEditorForm) FEditorForm->SetAnalysisRate(rate);
    TAnalysisSettings s;
    if (FEditorForm) FEditorForm->ReadAnalysisSettings(s);
    const Int32 view = FParams[1];
    Int32 hop = 0, window = 0;
    switch (view) {
    case 0:
        // BlockL is in hundredths of a millisecond and BlockR in thousandths of the hop. At 44100
        // Hz, 1000 gives a hop of 441 frames, and 2000 then gives a window of 882.
        hop = AtLeast10(MulDiv64(s.BlockL, rate, 100000));
        window = AtLeast10(MulDiv64(hop, s.BlockR, 1000));
        break;
    case 2:
        // A fiftieth of a second without overlap: 882 frames at 44100 Hz.
        window = hop = AtLeast10(Round(rate / 50.0));
        break;
    case 3:
        hop = window = AtLeast10(MulDiv64(s.VBlockL, rate, 100000));
        FVectorEnvelope = 0;
        // A factor per frame: a level multiplied by it for rate frames, one second, falls to a
        // hundredth.
        FVectorDecay = Single(std::exp(std::log(0.01) / rate));
        break;
    default:
        break;
    }
    if (view != 1) {
        FMonitor->SetWindow(window);
        FMonitor->SetStep(hop);
    }
    // Set after the window, so the capacity above used the previous count.
    FMonitor->SetWindowsKept(WindowsKeptPerView[view]);
    Int32 pictureWidth = 0;
    if (view == 1) {
        TSpectrumSetup setup;
        if (FEditorForm && FEditorForm->SetupSpectrum(FMaxBands, setup)) {
            pictureWidth = setup.PictureWidth;
            hop = AtLeast10(MulDiv64(Round(setup.SpecBlockL * setup.InverseScale), rate, 100000));
            // The window covers three hops or the FFT length, whichever is longer, up to the
            // monitor's limit. With an FFT length of 4096, a hop of 480 gives 4096 and a hop of
            // 2000 gives 6000.
            window = Int32(std::min<Int64>(std::max<Int64>(Int64(3) * hop, setup.FFTLength), TWAVMonitor::MaxBlockFrames));
            FMonitor->SetWindow(window);
            FMonitor->SetStep(hop);
            FSpectrumSpan = 3 * hop;
        }
    }
    if (view == 2) {
        FMeters[0] = FMeters[1] = TMeterChannelState{};
        const Double inv = 1.0 / rate;
        // The fall per frame that lowers the display by 1.0 in MeterSpeed milliseconds: 750 at
        // 48000 Hz takes 36000 frames. The lower bound of 1 avoids a division by zero.
        FMeterDecay = Single(inv * 1000 / std::max(s.MeterSpeed, 1));
        // FHoldRate has two special values: -1 turns peak hold off and 0 holds without end.
        // Otherwise it uses up a HoldTime of 1 in MeterHold milliseconds.
        if (s.MeterHold <= 0)
            FHoldRate = -1;
        else if (s.MeterHold >= s.MeterHoldMax)
            FHoldRate = 0;
        else
            FHoldRate = Single(inv * 1000 / s.MeterHold);
    }
    // The largest Int32 means no fading, so a computed delay stops one below it. The spectrogram
    // adds one hop per picture column: at 48000 Hz a fade of 2000 ms is 96000 frames, and a hop of
    // 480 over 600 columns adds 288000.
    if (s.SilenceFade >= s.SilenceFadeMax)
        FSilenceFrames = std::numeric_limits<Int32>::max();
    else
        FSilenceFrames = Int32(Clamp64(Round64(Double(rate) * s.SilenceFade / 1000 + Double(FMonitor->FHop) * pictureWidth),
                                       0, std::numeric_limits<Int32>::max() - 1));
    // Opacity steps lost per frame, 200 a second, so a full fade from 255 takes about 1.3 seconds.
    FFadeRate = Single(200.0 / rate);
    // Gives at least two seconds before a fade after reconfiguring, even when the set delay is
    // shorter.
    FSilenceCountdown = std::max(FSilenceFrames, 2 * rate);
    // Showing the window paints it at once: the analysis sample is detached.
    if (FEditorForm) FEditorForm->RestoreWindowOpacity();
    if (!skip) FHost->Unlock(FHostTag);
}

void TTestPlug::RecreateMeter() {
    if (!FEditorForm) return;
    // The engine is used on the GUI thread only, so while the host renders
    // (and may hold its own lock) the host's lock is skipped here as well.
    HostLock();
    ReleaseMeter();
    const Int32 mode = FEditorForm->MeterMode();
    if (mode > 0) {
        // Selector value 0 means no engine, so the engine's modes are one lower: 1 asks for mode
        // 0.
        FMeteringInstance = CreateMeteringInstance(FRenderer->SampleRate, 2, mode - 1);
        if (FMeteringInstance) FMeteringInstance->Vtbl->Setting(FMeteringInstance, 0);
    }
    HostUnlock();
}

// Leaves null pointers and a capacity of 0, so it can be called again, and the next MeterFrame
// with an engine allocates a new buffer.
void TTestPlug::ReleaseMeter() {
    if (FMeteringInstance) FMeteringInstance->Vtbl->Release(FMeteringInstance);
    FMeteringInstance = nullptr;
    std::free(FMeterBuffer);
    FMeterBuffer = nullptr;
    FMeterBufferCapacity = 0;
}

void TTestPlug::UpdateVisuals() {
    // The flag is cleared before the fetch, so audio arriving during this update raises it again
    // and is shown by the next one.
    if (!FNewData.exchange(0)) return;
    const Int64 start = TimingTicks();
    FMonitor->Fetch();
    TEffectEditor* e = FEditorForm;
    const Int32 ready = FMonitor->FWindowsReady, hop = FMonitor->FHop, window = FMonitor->FWindow;
    const TWAVSample* analysis = FMonitor->FAnalysisBuffer;
    // The ready windows start one hop apart, so they span (ready - 1) * hop + window frames. Three
    // windows of 882 with a hop of 441 need 1764. With less data the view is detached instead of
    // reading past the end.
    if (ready <= 0 || hop <= 0 || window <= 0 || !analysis->Data ||
        analysis->Length < Int64(ready - 1) * hop + window) {
        if (e) e->ViewAnalysis(nullptr, 0);
    } else {
        // Frames this update consumes, and all frames of the ready windows.
        const Int32 n = ready * hop, total = n - hop + window;
        const Single* frames = static_cast<const Single*>(FMonitor->FAnalysisBuffer->Data);
        // The fetch moved the frames: the analysis sample views the newest
        // window before the fade can show (and so paint) the window.
        if (e) e->ViewAnalysis(frames + Int64(2) * (ready - 1) * hop, window);
        SilenceFade(n, total);
        if (FParams[1] == 2) MeterFrame(n, total);
        // Goes from the oldest window to the newest, so spectrogram columns are written in time
        // order and the newest window stays attached for painting. The factor 2 is for interleaved
        // stereo.
        for (Int32 w = 0; w < ready; ++w) {
            if (e) e->ViewAnalysis(frames + Int64(2) * w * hop, window);
            if (FParams[1] == 1) SpectrogramColumn(window);
        }
    }
    if (e) e->InvalidateView();
    const Int64 spent = TimingTicks() - start;
    CountTime(UpdateVisualsTiming, spent);
}

void TTestPlug::SilenceFade(Int32 n, Int32 Total) {
    TEffectEditor* e = FEditorForm;
    if (!e) return;
    const auto* frames = static_cast<const Single*>(FMonitor->FAnalysisBuffer->Data);
    // Sound, or a solid window with background, reloads the countdown and brings back full
    // opacity. The scan covers both channels, hence twice the frame count.
    if (e->SolidWithBackground() || !IsSilent(frames, 2 * Total, 1e-6f)) {
        FSilenceCountdown = FSilenceFrames;
        if (e->WindowOpacity() != 255) e->RestoreWindowOpacity();
        return;
    }
    // "No fading" never fades, however long the silence lasts.
    if (FSilenceFrames == std::numeric_limits<Int32>::max()) return;
    // Subtracted in 64 bits and stopped at the floor, so a long silence cannot wrap the countdown
    // to a positive value.
    FSilenceCountdown = Int32(std::max<Int64>(Int64(FSilenceCountdown) - n, SilenceCountdownFloor));
    if (FSilenceCountdown > -n) return;
    // The further the countdown is below zero, the more opacity is lost. At 48000 Hz with n = 960
    // and a countdown of -9600, 10560 frames cost 44 steps, giving opacity 211. Capping at 1000
    // bounds the value before it is rounded.
    const Double lost = (Double(n) - FSilenceCountdown) * FFadeRate;
    const Int32 opacity = 255 - Int32(Clamp64(Round(std::min(lost, 1000.0)), 0, 255));
    if (opacity != e->WindowOpacity()) e->FadeWindow(opacity);
}

void TTestPlug::MeterFrame(Int32 n, Int32 Total) {
    const auto* frames = static_cast<const Single*>(FMonitor->FAnalysisBuffer->Data);
    Single peak[2];
    if (FMeteringInstance) {
        if (n > FMeterBufferCapacity) {
            std::free(FMeterBuffer);
            // Zeroed before allocating, so a failed allocation is tried again at the next update
            // and no old capacity vouches for a missing buffer. Eight bytes hold one stereo frame.
            FMeterBufferCapacity = 0;
            FMeterBuffer = static_cast<Single*>(std::malloc((size_t(n) + 64) * 8));
            if (!FMeterBuffer) return;
            FMeterBufferCapacity = n + 64;
        }
        FMeteringInstance->Vtbl->Process(FMeteringInstance, frames, FMeterBuffer, n);
        PeakScanStereo(FMeterBuffer, n, peak[0], peak[1]);
    } else {
        PeakScanStereo(frames, Total, peak[0], peak[1]);
    }
    for (Int32 c = 0; c < 2; ++c) {
        TMeterChannelState& m = FMeters[c];
        m.Peak = FinitePeak(peak[c]);
        const Single shown = FEditorForm ? FEditorForm->LevelToDisplay(m.Peak) : m.Peak;
        // The engine's reading is shown as it is. A plain peak may rise at once but falls by at
        // most FMeterDecay per frame: from 0.8, 960 frames at 1/36000 leave about 0.773.
        m.Displayed = FMeteringInstance ? shown : std::max(m.Displayed - FMeterDecay * n, shown);
        if (FHoldRate < 0) continue;
        m.HoldTime -= FHoldRate * n;
        // Below zero HoldTime keeps falling, and its cube is added to the level, so the held mark
        // drops slowly at first and then faster: -0.1 takes off 0.001, -0.5 takes off 0.125. Once
        // the level is 0, the time is put back to 0.
        if (m.HoldTime < 0) {
            if (m.HoldLevel > 0)
                m.HoldLevel = std::max(0.0f, m.HoldLevel + m.HoldTime * m.HoldTime * m.HoldTime);
            else
                m.HoldTime = 0;
        }
        // A level that reaches the held mark replaces it and starts the hold time afresh.
        if (m.Displayed >= m.HoldLevel) {
            m.HoldLevel = m.Displayed;
            m.HoldTime = 1;
        }
    }
}

// Analyses the window UpdateVisuals has just attached and draws it as one column. The picture, the
// work arrays and the write position belong to the target the editor fills in.
void TTestPlug::SpectrogramColumn(Int32 Window) {
    TEffectEditor* e = FEditorForm;
    TSpectrogramTarget t;
    if (!e || !e->Spectrogram(t) || !t.Picture || !t.WriteColumn || !t.Palette || !t.Levels || !t.Indices ||
        t.Rows <= 0)
        return;
    const Int32 rows = t.Rows;
    e->AnalyzeSpectrum(0, Window - 1, FSpectrumSpan, t.Levels, rows);
    // A NaN level would round to no defined index: it shows as the lowest.
    for (Int32 i = 0; i < rows; ++i)
        if (std::isnan(t.Levels[i])) t.Levels[i] = 0;
    // Limiting to -1..2 before scaling keeps infinite levels out of the integer conversion. The
    // result is then clamped to palette indices 0..256: 0.5 gives 128, while 1.7 gives 435 and
    // ends as 256.
    ippsThreshold_LT_32f_I(t.Levels, rows, -1.0f);
    ippsThreshold_GT_32f_I(t.Levels, rows, 2.0f);
    ippsMulC_32f_I(256.0f, t.Levels, rows);
    ippsConvert_32f32s_Sfs(t.Levels, t.Indices, rows, ippRndNear, 0);
    ippsThreshold_LT_32s_I(t.Indices, rows, 0);
    ippsThreshold_GT_32s_I(t.Indices, rows, 256);
    TDIB* pic = t.Picture;
    const Int32 width = pic->GetWidth(), height = std::min(pic->GetHeight(), rows);
    if (width <= 0) return;
    Int32& column = *t.WriteColumn;
    // The stored position may lie outside the current picture's width; drawing then starts again
    // at the left.
    if (column < 0 || column >= width) column = 0;
    // The last level goes to the top row. If the picture has fewer rows than there are levels, the
    // first levels are left out.
    for (Int32 y = 0; y < height; ++y) pic->PlotPixel(column, y, t.Palette[t.Indices[rows - 1 - y]]);
    column = (column + 1) % width;
    // The largest Int32 as BandStart means no band. The band is placed relative to the next write
    // column and darkened twice, the second time one picture width to the left, so that it wraps
    // around. In a width of 600, a band from 595 to 605 also covers -5 to 5.
    if (t.BandStart != std::numeric_limits<Int32>::max()) {
        const Int32 h = pic->GetHeight();
        const TRect band(column + t.BandStart, 0, column + t.BandEnd, h);
        pic->MultiplyRect(band, 0.65f);
        pic->MultiplyRect(TRect(band.Left - width, 0, band.Right - width, h), 0.65f);
    }
}
