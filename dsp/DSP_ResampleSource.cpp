// portable: binding a sample buffer's frames as the resampler's source.
#include "DSP_Resample.h"

#include "SoundProcs.h"
#include "WAV.h"

void TResampler::SetSource(TWAVSample* Sample, bool Loop, Int32 First, Int32 Last, Int32 LoopStart, Int32 LoopEnd) {
    FSource = Sample;
    TResampleSourceInfo info;
    // Mapped frames are read through views by ProcessBlock.
    if (Sample) {
        info.Mapped = Sample->Mapping != 0;
        info.Frames = info.Mapped ? nullptr : Sample->Data;
        info.Length = Sample->Length;
        info.Channels = Sample->Channels;
        info.Format = Sample->SampleFormat;
        info.DefaultLoopStart = Sample->Loop.Start;
        info.DefaultLoopEnd = Sample->Loop.End;
        info.SampleRate = Sample->SampleRate;
    }
    // The rate holder's rate is the output rate of an outside resample source.
    if (FRenderer) FOutputRate = FRenderer->SampleRate;
    SetSourceFrames(info, Loop, First, Last, LoopStart, LoopEnd);
}
