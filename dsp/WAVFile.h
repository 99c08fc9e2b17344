// portable: writing a frame range of a sample as a RIFF WAVE image with its
// sampler, loop, tempo, region and info metadata.
#pragma once

#include "BaseTypes.h"

#include <string>

class TWAVSample;
class TStream;
class TMemoryStream;

// Flags of SaveWAVToStream.
enum : Int32 {
    wfNoMetadata = 0x01,   // no smpl, inst, acid, strc, cue, adtl, tlst, INFO
    wfNoLoop = 0x02,       // no loop in smpl
    wfNoRegions = 0x04,    // every region's CueID becomes -1
    wfNoStrc = 0x08,       // no strc chunk
    wfNoFormatData = 0x10, // no fmt, fact and data chunks
    wfNoRiff = 0x20,       // no RIFF header and size
    wfCallerData = 0x40,   // the caller supplies the data bytes
};

#pragma pack(push, 1)
struct TGuid {
    Cardinal D1;
    Word D2, D3;
    Byte D4[8];
};
// WAVEFORMATEX with the extensible tail.
struct TWaveFormatExtensible {
    Word wFormatTag;
    Word nChannels;
    Cardinal nSamplesPerSec;
    Cardinal nAvgBytesPerSec;
    Word nBlockAlign;
    Word wBitsPerSample;
    Word cbSize;
    Word wValidBitsPerSample;
    Cardinal dwChannelMask;
    TGuid SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(TWaveFormatExtensible) == 40);

// The four-character chunk codes, in table order; 20..27 are the label kinds.
extern const char WAVChunkIDs[28][5];
extern const TGuid WAVIEEEFloatSubFormat;
extern const Word WAVOggFormatTags[6];

// Fill a wave-format record (the one GetWaveFormat returns has this layout).
void SetPCMFormat(TWaveFormatExtensible* Format, Int32 Rate, Int32 Bits, Int32 Channels);
void SetWaveFormat(TWaveFormatExtensible* Format, Int32 Tag, Int32 Rate, Int32 Bits, Int32 Channels);

// Texts an application may set; empty by default.
extern String WAVDefaultName;
extern String WAVDefaultComment;
extern String WAVSoftware;
// Where the caller's data goes when it supplies the data itself.
extern Int64 WAVDataPos;

void SaveWAVToStream(TWAVSample* Sample, TStream* Stream, Int32 First, Int32 Last, Int32 Flags, bool Bits24);

// Chunk helpers, relative to the start of the RIFF image being written.
void PadToEven(TStream* Stream);
void WriteChunk(TStream* Stream, const char* ID, const void* Data, Int32 Size);
void WriteTextChunk(TStream* Stream, const char* ID, const std::string& Text);
void WriteLabelChunk(TStream* Stream, const char* ID, Int32 CueID, const std::string& Text);
void WriteLtxtChunk(TStream* Stream, Int32 CueID, Int32 SampleLength, const char* Purpose);

// Frames First..Last as packed 24-bit little-endian integers.
void WritePCM24(TWAVSample* Sample, TStream* Stream, Int32 First, Int32 Last);
