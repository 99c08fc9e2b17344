// portable: the RIFF WAVE writer.
#include "WAVFile.h"

#include "Classes.h"
#include "WAV.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

// Writes a frame range of a sample as a RIFF WAVE image: the header, the format and data chunks,
// then the metadata chunks, with flags leaving parts out. Sizes not known beforehand go out as
// zero and are patched once their content is written, so the stream must be seekable and the image
// must lie at its end. RiffStart, set when a save begins, is the zero point for the even padding
// done by the chunk helpers. The CueID values that a save stores in the loop and the regions
// decide what its later chunks contain.
const char WAVChunkIDs[28][5] = {"RIFF", "WAVE", "LIST", "fmt ", "fact", "data", "smpl", "inst", "cue ", "acid",
                                 "strc", "INFO", "adtl", "tlst", "ICMT", "INAM", "ISFT", "labl", "note", "ltxt",
                                 "loop", "rgn ", "beat", "dwnb", "trak", "indx", "wtsc", "none"};
const TGuid WAVIEEEFloatSubFormat = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
const Word WAVOggFormatTags[6] = {0x674F, 0x6750, 0x6751, 0x676F, 0x6770, 0x6771};

String WAVDefaultName;
String WAVDefaultComment;
String WAVSoftware;
Int64 WAVDataPos = 0;

namespace {

// The values are positions in WAVChunkIDs, so the enum and the table must change together.
// ciLabelKinds is 20, the first of the eight codes that a region's Kind selects.
enum ChunkIndex {
    ciRIFF = 0, ciWAVE, ciLIST, ciFmt, ciFact, ciData, ciSmpl, ciInst, ciCue, ciAcid, ciStrc, ciINFO, ciAdtl,
    ciTlst, ciICMT, ciINAM, ciISFT, ciLabl, ciNote, ciLtxt, ciLabelKinds
};

// The writer's positions: one writer at a time.
Int64 RiffStart = 0;

void Put(TStream* s, const void* p, Int64 n) { s->WriteBuffer(p, n); }
// Only four of an entry's five bytes go out; the fifth is the string terminator.
void PutID(TStream* s, int index) { Put(s, WAVChunkIDs[index], 4); }
// Copies the value's bytes as they lie in memory, so the little-endian fields of RIFF come out
// right on a little-endian machine.
void PutI32(TStream* s, Int32 v) { Put(s, &v, 4); }
// Overwrites a size field written earlier and puts the position back, so that writing can go on
// where it was.
void PatchI32(TStream* s, Int64 at, Int32 v) {
    const Int64 back = s->Position();
    s->SetPosition(at);
    PutI32(s, v);
    s->SetPosition(back);
}
// The type of the argument fixes the field's width, hence casts such as Word(4) for two bytes. The
// caller must size the buffer to hold at + sizeof v bytes; memcpy allows unaligned offsets such as
// 18.
template <typename T> void Store(std::vector<Byte>& b, size_t at, T v) { std::memcpy(b.data() + at, &v, sizeof v); }

// Takes 64 bits so that a sum such as RootNote plus semitones can be formed without overflow
// before it is limited.
Int32 ClampI(Int64 v, Int32 lo, Int32 hi) { return static_cast<Int32>(std::clamp<Int64>(v, lo, hi)); }

} // namespace

void SetPCMFormat(TWaveFormatExtensible* Format, Int32 Rate, Int32 Bits, Int32 Channels) {
    SetWaveFormat(Format, 1, Rate, Bits, Channels);
}

// Clears the whole record first, so cbSize stays 0 unless the extensible tag sets it;
// SaveWAVToStream picks the length of the fmt chunk from that.
void SetWaveFormat(TWaveFormatExtensible* Format, Int32 Tag, Int32 Rate, Int32 Bits, Int32 Channels) {
    *Format = {};
    Format->wFormatTag = static_cast<Word>(Tag);
    Format->nChannels = static_cast<Word>(Channels);
    Format->nSamplesPerSec = static_cast<Cardinal>(Rate);
    Format->wBitsPerSample = static_cast<Word>(Bits);
    Format->nBlockAlign = static_cast<Word>(Channels * Bits / 8);
    // Needs nBlockAlign from the line before: 24 bits in stereo give 6 bytes a frame, and at 44100
    // frames a second 264600 bytes.
    Format->nAvgBytesPerSec = static_cast<Cardinal>(Rate) * Format->nBlockAlign;
    if (Tag == 0xFFFE) {
        // The tail after cbSize is 22 bytes long; with the 18 bytes up to and including cbSize
        // that makes the record's 40.
        Format->cbSize = 22;
        Format->wValidBitsPerSample = 32;
        Format->dwChannelMask = 3;
        Format->SubFormat = WAVIEEEFloatSubFormat;
    }
}

// Evenness is measured from RiffStart, not from the start of the stream: an image begun at
// position 101 and now ending at 110 holds 9 bytes and gets one more. The stream is left at its
// end.
void PadToEven(TStream* Stream) {
    Stream->Seek(0, soEnd);
    if ((Stream->Position() - RiffStart) & 1) {
        const Byte z = 0;
        Put(Stream, &z, 1);
    }
}

// The size field counts the data alone, without the pad byte, as RIFF requires. With Size 0 the
// data pointer is not used.
void WriteChunk(TStream* Stream, const char* ID, const void* Data, Int32 Size) {
    Put(Stream, ID, 4);
    PutI32(Stream, Size);
    if (Size > 0) Put(Stream, Data, Size);
    PadToEven(Stream);
}

// The size includes the terminating zero: "abc" gives 4.
void WriteTextChunk(TStream* Stream, const char* ID, const std::string& Text) {
    WriteChunk(Stream, ID, Text.c_str(), static_cast<Int32>(Text.size()) + 1);
}

void WriteLabelChunk(TStream* Stream, const char* ID, Int32 CueID, const std::string& Text) {
    Put(Stream, ID, 4);
    // The 5 is the four-byte cue id plus the terminating zero, so a text of 5 bytes gives a size
    // of 10.
    PutI32(Stream, static_cast<Int32>(Text.size()) + 5);
    PutI32(Stream, CueID);
    Put(Stream, Text.c_str(), static_cast<Int64>(Text.size()) + 1);
    PadToEven(Stream);
}

// Purpose must have at least four readable bytes. The last eight bytes of the record stay zero.
void WriteLtxtChunk(TStream* Stream, Int32 CueID, Int32 SampleLength, const char* Purpose) {
    std::vector<Byte> b(20, 0);
    Store(b, 0, CueID);
    Store(b, 4, SampleLength);
    std::memcpy(b.data() + 8, Purpose, 4);
    WriteChunk(Stream, WAVChunkIDs[ciLtxt], b.data(), 20);
}

void WritePCM24(TWAVSample* Sample, TStream* Stream, Int32 First, Int32 Last) {
    // Only the frames of the range that exist are written: each chunk is read
    // whole from its view.
    First = std::max(First, 0);
    Last = std::min(Last, Sample->Length - 1);
    if (Sample->Length <= 0 || Last < First) return;
    const Int32 ch = Sample->Channels;
    TWAVView view;
    view.Init();
    std::vector<Byte> out;
    for (Int32 pos = First; pos <= Last;) {
        // Blocks of at most 65536 frames keep the view and the buffer small for long samples; a
        // stereo block takes 393216 output bytes.
        const Int32 n = std::min(Last - pos + 1, 65536);
        const Byte* p = static_cast<const Byte*>(view.Map(Sample, pos, pos + n - 1));
        // A failed mapping ends the loop early. SaveWAVToStream takes the data size from the
        // stream position, so that size counts only the bytes written.
        if (!p) break;
        out.resize(size_t(n) * ch * 3);
        for (Int64 k = 0; k < Int64(n) * ch; ++k) {
            // Full scale is 1.0 here. The 16-bit value 32767 becomes 1.0 and then 8388608, one
            // above the largest 24-bit value, so the clamp below is needed even for integer input.
            double v;
            if (Sample->SampleFormat == 0)
                v = reinterpret_cast<const Int16*>(p)[k] * (1.0f / 32767.0f);
            else if (Sample->SampleFormat == 2) // stored Doubles
                v = reinterpret_cast<const Double*>(p)[k];
            else
                v = reinterpret_cast<const Single*>(p)[k];
            // Scaled by 2^23, rounded to nearest and saturated to 24 bits.
            const double x = std::nearbyint(v * 8388608.0);
            // NaN is caught first because converting it to an integer is undefined. An input of
            // 0.5 gives 4194304, or 0x400000, stored as the bytes 00 00 40.
            const Int32 q = std::isnan(x) ? 0 : static_cast<Int32>(std::clamp(x, -8388608.0, 8388607.0));
            out[k * 3 + 0] = static_cast<Byte>(q & 0xFF);
            out[k * 3 + 1] = static_cast<Byte>((q >> 8) & 0xFF);
            out[k * 3 + 2] = static_cast<Byte>((q >> 16) & 0xFF);
        }
        Put(Stream, out.data(), static_cast<Int64>(out.size()));
        pos += n;
    }
    view.Release();
}

// Besides writing, this changes the sample: its format record may be refilled, and unless
// wfNoMetadata is set the CueID of the loop and of the regions is replaced. The order of the
// metadata blocks matters because the later ones read those ids.
void SaveWAVToStream(TWAVSample* Sample, TStream* Stream, Int32 First, Int32 Last, Int32 Flags, bool Bits24) {
    // Each end clamped to the frames; an empty sample or crossed ends give
    // no frames at all, so that counts and data agree.
    const Int32 lastFrame = Sample->Length - 1;
    First = std::clamp(First, 0, std::max(lastFrame, 0));
    Last = std::min(std::max(Last, 0), lastFrame);
    // Makes N zero and never negative. With Length 100, a request for 90..200 becomes 90..99 and N
    // is 10; with Length 0 the range is 0..-1 and N is 0.
    if (Last < First) Last = First - 1;
    const Int32 N = Last - First + 1;
    RiffStart = Stream->Position();
    // Stays -1 when no RIFF header is written, which skips the final size patch.
    Int64 riffSizePos = -1;
    Int64 extra = 0;

    if (!(Flags & wfNoRiff)) {
        PutID(Stream, ciRIFF);
        riffSizePos = Stream->Position();
        PutI32(Stream, 0);
        PutID(Stream, ciWAVE);
    }

    if (!(Flags & wfNoFormatData)) {
        // The sample's record (one per process), refilled for 24 bits.
        auto* fmt = static_cast<TWaveFormatExtensible*>(Sample->GetWaveFormat());
        if (Bits24) SetPCMFormat(fmt, Round(Sample->SampleRate), 24, Sample->Channels);
        // A record with cbSize 0 is cut to its first 16 bytes, leaving out cbSize itself; with
        // cbSize 22 the whole 40 bytes are written.
        const Int32 fmtSize = fmt->cbSize == 0 ? 16 : fmt->cbSize + 18;
        WriteChunk(Stream, WAVChunkIDs[ciFmt], fmt, fmtSize);
        // Formats other than plain PCM also state their number of frames.
        if (fmt->wFormatTag != 1) WriteChunk(Stream, WAVChunkIDs[ciFact], &N, 4);
        PutID(Stream, ciData);
        const Int64 dataSizePos = Stream->Position();
        PutI32(Stream, 0);
        if (Flags & wfCallerData) {
            // Bytes that the caller will add: 1000 frames with a FrameShift of 3 make 8000. They
            // are missing from the stream, so they must be added to both the data size and the
            // RIFF size.
            extra = static_cast<Int64>(N) << Sample->FrameShift;
            RiffStart -= extra; // the pad bytes then suit the finished file
            // Whatever follows the data is written from this same position on, so the caller's
            // bytes belong between the header part and the rest.
            WAVDataPos = Stream->Position();
        } else if (N > 0) {
            if (Bits24)
                WritePCM24(Sample, Stream, First, Last);
            else
                Sample->WriteFramesTo(Stream, First, Last);
        }
        Stream->Seek(0, soEnd);
        // Patched before padding, so that the pad byte is not counted. The 4 takes away the size
        // field itself.
        PatchI32(Stream, dataSizePos, static_cast<Int32>(Stream->Position() - dataSizePos - 4 + extra));
        PadToEven(Stream);
    }

    if (!(Flags & wfNoMetadata)) {
        // smpl
        {
            // The loop is kept only if both of its ends lie inside the written range; it is not
            // shortened to fit.
            const bool loop = !(Flags & wfNoLoop) && Sample->Loop.Start >= 0 && Sample->Loop.Start >= First &&
                              Sample->Loop.Start <= Last && Sample->Loop.End >= First && Sample->Loop.End <= Last;
            // The fixed part is 36 bytes and the one loop record adds 24.
            std::vector<Byte> b(loop ? 60 : 36, 0);
            // Whole semitones rounded down: adding 12000 makes the value positive, so that cutting
            // off the fraction works as a floor. A FineTune of -50 gives 11999.5, then 11999, so S
            // is -1 and 50 cents remain, stored as 2^31.
            const Int32 S = TruncSat(Sample->FineTune / 100 + 12000) - 12000;
            // The length of one frame in nanoseconds, 22676 at 44100 frames a second.
            Store(b, 8, Round(1e9 / Sample->SampleRate));
            Store(b, 12, ClampI(Int64(Sample->RootNote) + S, 0, 127));
            // Cents beyond S in units of 2^32 / 100; the field is unsigned.
            Store(b, 16, static_cast<Cardinal>(static_cast<UInt64>(Round64((Sample->FineTune - S * 100.0) * 42949672.96))));
            if (loop) {
                Store(b, 28, Int32(1));
                Store(b, 36, Int32(0x20000));
                // Loop ends are counted from the first written frame, because the image starts
                // there.
                Store(b, 44, Sample->Loop.Start - First);
                Store(b, 48, Sample->Loop.End - First);
                // The same id as in the loop record, so that the loop's name and comment in the
                // adtl list refer to it. Region ids count up from 1 and stay clear of it for any
                // count below 0x20000.
                Sample->Loop.CueID = 0x20000;
            } else {
                // Clears an id left by an earlier save; otherwise the adtl list would label a loop
                // that is not in this image.
                Sample->Loop.CueID = -1;
            }
            WriteChunk(Stream, WAVChunkIDs[ciSmpl], b.data(), static_cast<Int32>(b.size()));
        }
        // inst
        {
            // Rounds to the nearest semitone, unlike S above, because the remainder goes into a
            // signed byte of -50 to 50. RootNote 60 with FineTune 70 gives note 61 and -30 here,
            // but note 60 and 70 cents in smpl.
            const Int32 R = Round(Sample->FineTune / 100 + 12000) - 12000;
            Byte b[7];
            b[0] = static_cast<Byte>(ClampI(Int64(Sample->RootNote) + R, 0, 127));
            b[1] = static_cast<Byte>(static_cast<Int8>(ClampI(Round(Sample->FineTune - R * 100.0), -50, 50)));
            b[2] = 0;
            b[3] = static_cast<Byte>(Sample->LowKey);
            b[4] = static_cast<Byte>(Sample->HighKey);
            b[5] = static_cast<Byte>(Sample->LowVelocity);
            b[6] = static_cast<Byte>(Sample->HighVelocity);
            WriteChunk(Stream, WAVChunkIDs[ciInst], b, 7);
        }
        // acid
        {
            // Beats per frame, with 120 standing in when no tempo is set. At 44100 and 120, 88200
            // frames are 4 beats.
            const double bpf = (Sample->Tempo > 0 ? Sample->Tempo : 120.0) / (Sample->SampleRate * 60);
            const Int32 beats = Round(N * bpf);
            const Int32 back = Round(beats / bpf);
            Int32 flags = 0;
            // Turns the whole beats back into frames and allows a difference of 2 for rounding. At
            // 44100 and 120, 90000 frames round to 4 beats, which is 88200 frames, so the flag is
            // set.
            if (std::llabs(Int64(back) - N) > 2 && !Sample->NoStretch) flags |= 4;
            if (!Sample->Loopable) flags |= 1;
            std::vector<Byte> b(24, 0);
            Store(b, 0, flags);
            Store(b, 4, Word(0x3C));
            Store(b, 6, Word(0x80));
            Store(b, 8, Single(0));
            Store(b, 12, beats);
            Store(b, 16, Word(4));
            Store(b, 18, Word(4));
            Store(b, 20, static_cast<Single>(Sample->NoStretch ? 0.0 : Sample->Tempo));
            WriteChunk(Stream, WAVChunkIDs[ciAcid], b.data(), 24);
        }
        auto& regions = Sample->Regions;
        const Int32 count = static_cast<Int32>(regions.size());
        if (count > 0) {
            if (Flags & wfNoRegions) {
                // The adtl and tlst blocks below skip negative ids, so this one step drops the
                // regions from them too.
                for (auto& r : regions) r.CueID = -1;
            } else {
                Int32 cued = 0;
                for (Int32 i = 0; i < count; ++i) {
                    TWAVRegion& r = regions[i];
                    // Only the start decides whether a region is kept; an end beyond the range is
                    // cut later. Ids are the index plus one, so gaps appear where regions fall
                    // outside.
                    r.CueID = (r.Start >= First && r.Start <= Last) ? i + 1 : -1;
                    if (r.CueID >= 0) ++cued;
                }
                if (!(Flags & wfNoStrc) && cued > 0) {
                    const Int32 K = 1 + cued;
                    std::vector<Byte> b(size_t(K) * 24 + 28, 0);
                    Store(b, 0, Int32(28));
                    Store(b, 4, K);
                    Store(b, 16, Int32(1));
                    Store(b, 20, Int32(10));
                    Store(b, 28, Int32(2));
                    for (Int32 j = 1; j < K; ++j) Store(b, 28 + size_t(j) * 24 + 4, static_cast<Int64>(regions[j - 1].Start));
                    WriteChunk(Stream, WAVChunkIDs[ciStrc], b.data(), static_cast<Int32>(b.size()));
                }
                // The count, then 24 bytes for each cued region: three of them make 76 bytes. With
                // none cued the chunk is still written, with a count of 0.
                std::vector<Byte> b(4 + size_t(cued) * 24, 0);
                Store(b, 0, cued);
                size_t at = 4;
                for (const TWAVRegion& r : regions) {
                    if (r.CueID < 0) continue;
                    Store(b, at, r.CueID);
                    Store(b, at + 4, r.Start - First);
                    std::memcpy(b.data() + at + 8, WAVChunkIDs[ciData], 4);
                    Store(b, at + 20, r.Start - First);
                    at += 24;
                }
                WriteChunk(Stream, WAVChunkIDs[ciCue], b.data(), static_cast<Int32>(b.size()));
            }
        }
        // LIST adtl
        {
            // This list is written even when it has no entries; its size is then 4, for the adtl
            // code alone.
            PutID(Stream, ciLIST);
            const Int64 sizePos = Stream->Position();
            PutI32(Stream, 0);
            PutID(Stream, ciAdtl);
            auto texts = [&](const TWAVRegion& r) {
                if (!r.Name.empty()) WriteLabelChunk(Stream, WAVChunkIDs[ciLabl], r.CueID, r.Name);
                if (!r.Comment.empty()) WriteLabelChunk(Stream, WAVChunkIDs[ciNote], r.CueID, r.Comment);
            };
            if (Sample->Loop.CueID >= 0) texts(Sample->Loop);
            for (const TWAVRegion& r : regions) {
                if (r.CueID < 0) continue;
                texts(r);
                // An end of INT_MAX marks a point without length. It gets a length of 0, or no
                // ltxt entry at all when its Kind is 2.
                const bool marker = r.End == INT_MAX;
                if (marker && r.Kind == 2) continue;
                // Ends are inclusive and cut at the last written frame: start 100, end 5000 and
                // Last 999 give 900 frames.
                const Int32 len = marker ? 0 : std::min(r.End, Last) - r.Start + 1;
                // A Kind of 7 or more uses the last code in the table, "none".
                WriteLtxtChunk(Stream, r.CueID, len, WAVChunkIDs[ciLabelKinds + std::min<Int32>(r.Kind, 7)]);
            }
            Stream->Seek(0, soEnd);
            PatchI32(Stream, sizePos, static_cast<Int32>(Stream->Size() - sizePos - 4));
            PadToEven(Stream);
        }
        // tlst
        if (count > 0) {
            Int32 triggers = 0;
            for (auto& r : regions) {
                // Reuses CueID as the filter for this chunk, so it must run after the cue and adtl
                // blocks. Regions without a trigger note keep -1 after the save.
                if (r.CueID >= 0 && r.TriggerNote < 0) r.CueID = -1;
                if (r.CueID >= 0) ++triggers;
            }
            if (triggers > 0) {
                PutID(Stream, ciTlst);
                const Int64 sizePos = Stream->Position();
                PutI32(Stream, 0);
                PutI32(Stream, triggers);
                for (const TWAVRegion& r : regions) {
                    if (r.CueID < 0) continue;
                    Byte e[24] = {};
                    std::memcpy(e, WAVChunkIDs[ciCue], 4);
                    // Takes the one added for the cue id away again, giving the region's index.
                    const Int32 id = r.CueID - 1, one = 1;
                    std::memcpy(e + 4, &id, 4);
                    std::memcpy(e + 8, &one, 4);
                    e[12] = 0xFF;
                    e[13] = static_cast<Byte>(r.TriggerNote);
                    e[14] = 0x90;
                    Put(Stream, e, 24);
                }
                PatchI32(Stream, sizePos, static_cast<Int32>(Stream->Size() - sizePos - 4));
                PadToEven(Stream);
            }
        }
        // LIST INFO
        {
            PutID(Stream, ciLIST);
            const Int64 sizePos = Stream->Position();
            PutI32(Stream, 0);
            PutID(Stream, ciINFO);
            // The sample's own text wins over the application's default; if both are empty, the
            // chunk is left out.
            const String& name = Sample->InfoName.empty() ? WAVDefaultName : Sample->InfoName;
            const String& comment = Sample->InfoComment.empty() ? WAVDefaultComment : Sample->InfoComment;
            if (!name.empty()) WriteTextChunk(Stream, WAVChunkIDs[ciINAM], WideToUtf8(name));
            if (!comment.empty()) WriteTextChunk(Stream, WAVChunkIDs[ciICMT], WideToUtf8(comment));
            if (!WAVSoftware.empty()) WriteTextChunk(Stream, WAVChunkIDs[ciISFT], WideToUtf8(WAVSoftware));
            Stream->Seek(0, soEnd);
            PatchI32(Stream, sizePos, static_cast<Int32>(Stream->Size() - sizePos - 4));
            PadToEven(Stream);
        }
    }

    if (riffSizePos >= 0) {
        // The position is already 4 bytes into the image, so taking away 4 more leaves out the 8
        // bytes of code and size, as RIFF requires.
        PatchI32(Stream, riffSizePos, static_cast<Int32>(Stream->Size() + extra - riffSizePos - 4));
        Stream->Seek(0, soEnd);
    }
}

// The leading :: is needed, since the plain name would find this member and not the free function.
void TWAVSample::WritePCM24(TStream* Stream, Int32 First, Int32 Last) { ::WritePCM24(this, Stream, First, Last); }
