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
// Slot 0 release, 1 process (input frames, output levels, frames), 7 a setting.
using TMeteringCreateFunc = void* (*)(Int32 SampleRate, Int32 Channels, Int32 Mode);

