// portable: the outside time-stretch library as its callers see it: the
// file name of our stand-in, the slot layouts of its objects and the types
// of its entry points.
#pragma once

#include "BaseTypes.h"

// The stand-in library's file, in the shared folder.
constexpr const wchar_t* TimeStretchDllName = L"TimeStretch_x64.dll";

// The objects of the library are tables of operations with an explicit
// release; they are declared slot by slot, without virtual destructors, so
// that the positions do not depend on the compiler.

// Resample source: slot 0 release, 3 set read position, 4 produce.
struct TElastiqueResampleSource;
struct TElastiqueResampleSourceVtbl {
    void (*Release)(TElastiqueResampleSource* Self);
    void (*Slot1)(TElastiqueResampleSource* Self);
    void (*Slot2)(TElastiqueResampleSource* Self);
    void (*SetReadPosition)(TElastiqueResampleSource* Self, Double Position);
    Double (*Produce)(TElastiqueResampleSource* Self, Single** Channels, Int32 Frames);
};
struct TElastiqueResampleSource {
    const TElastiqueResampleSourceVtbl* Vtbl;
};

// The factory object the font-cache library hands back with the module: the
// binding calls its sixth entry (no arguments), then its fourth (0x1000000).
struct TElastiqueFactory;
struct TElastiqueFactoryVtbl {
    void (*Slot0)(TElastiqueFactory* Self);
    void (*Slot1)(TElastiqueFactory* Self);
    void (*Slot2)(TElastiqueFactory* Self);
    void (*Configure)(TElastiqueFactory* Self, Int32 Value);
    void (*Slot4)(TElastiqueFactory* Self);
    void (*Prepare)(TElastiqueFactory* Self);
};
struct TElastiqueFactory {
    const TElastiqueFactoryVtbl* Vtbl;
};

// The input provider as the library sees it: one object whose first table
// entry is fillNextInputBlock (C calling convention).
struct TElastiqueInputProviderIntf;
struct TElastiqueInputProviderVtbl {
    void (*fillNextInputBlock)(TElastiqueInputProviderIntf* Self, Int64 lReadPosition, Int32 iNumFrames,
                               Single** arrayOfChannels);
};
struct TElastiqueInputProviderIntf {
    const TElastiqueInputProviderVtbl* Vtbl;
    void* Owner; // the provider object behind the interface
};

// Creation entries of the library, as bound by name.
using TElCreateInstanceFunc = void* (*)();
using TElResampleSourceCreateFunc = TElastiqueResampleSource* (*)(TElastiqueInputProviderIntf* Provider,
                                                                  Cardinal Channels, Single SourceRate,
                                                                  Single TargetRate, Int32 A, Single B, Int32 C,
                                                                  Int32 D);
// ---- metering engine ----
//
// Metering_CreateInstance (rate, channels, mode) makes one meter for
// interleaved stereo audio; nil unless the channel count is 2, the mode one
// of the five below and the rate 8000..384000 Hz. Slot 1 turns n frames of
// interleaved stereo Singles into 2n Singles, the left and right level of
// each frame as a linear amplitude (finite, >= 0); its state carries across
// calls, and it does nothing for n <= 0 or nil buffers (in place is allowed).
// Slot 7 with 0 resets the meter to silence; slots 2..6 answer 0. Input that
// is not finite counts as 0. Filters are designed for the rate from their
// analogue definitions, in double.
//
// 0 PPM (IEC 60268-10 Type I): full-wave rectifier charging the reading with
//   a 5 ms integration time while the input lies above it (a 5 ms burst of a
//   tone reads 2 dB, a 10 ms burst 1 dB under the steady tone); the reading
//   holds 20 ms after the last crest and then returns exponentially, 20 dB in
//   1.5 s from the end of the tone. A steady tone reads its peak.
// 1 RMS: true RMS over a sliding 300 ms, so a square of amplitude A reads A
//   and a sine A/sqrt 2 (not the AES17 convention, which reads a sine's peak).
// 2 VU (IEC 60268-17): full-wave average scaled by pi/(2 sqrt 2), so a sine
//   reads its RMS and a square 1.11 times its amplitude, through second-order
//   ballistics: 99 % of the reading 300 ms after onset, 1.25 % overshoot.
// 3 Leq(A): IEC 61672-1 A-weighting (0 dB at 1 kHz), RMS over a sliding 1 s,
//   per channel; a 1 kHz sine reads its RMS.
// 4 BS.1770 momentary loudness: K-weighting (shelf and RLB high-pass), mean
//   square over a sliding 400 ms of each channel, L = -0.691 + 10 log10(zL +
//   zR) LUFS, output 10^(L/20) on both sides, 0 for silence. Not gated: the
//   gate belongs to integrated loudness, which a per-frame meter does not show.
//
// The sliding windows sum the squares of the filtered signal in fixed point
// (2^-26 steps, saturating at +-32), so their sums stay exact however long
// the meter runs.
enum TMeteringMode : Int32 { MM_PPM = 0, MM_RMS = 1, MM_VU = 2, MM_LeqA = 3, MM_BS1770 = 4 };
constexpr Int32 MeteringMinRate = 8000;
constexpr Int32 MeteringMaxRate = 384000;

struct TMeteringEngine;
struct TMeteringEngineVtbl {
    void (*Release)(TMeteringEngine* Self);
    void (*Process)(TMeteringEngine* Self, const Single* Input, Single* Output, Int32 Frames);
    Int32 (*Slot2)(TMeteringEngine* Self);
    Int32 (*Slot3)(TMeteringEngine* Self);
    Int32 (*Slot4)(TMeteringEngine* Self);
    Int32 (*Slot5)(TMeteringEngine* Self);
    Int32 (*Slot6)(TMeteringEngine* Self);
    void (*Setting)(TMeteringEngine* Self, Int32 Value); // 0: reset
};
struct TMeteringEngine {
    const TMeteringEngineVtbl* Vtbl;
};

using TMeteringCreateFunc = TMeteringEngine* (*)(Int32 SampleRate, Int32 Channels, Int32 Mode);

