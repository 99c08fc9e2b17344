// portable: the binding of the outside time-stretch library: slot layouts of
// its objects, the input-provider interface and the creation of resample
// sources. The library is found and bound by ElastiqueAPI.cpp (Windows only).
#pragma once

#include "BaseTypes.h"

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
class TElastiqueResampleSourceInputProvider;
struct TElastiqueInputProviderIntf {
    const TElastiqueInputProviderVtbl* Vtbl;
    TElastiqueResampleSourceInputProvider* Owner;
};

// The abstract provider: a resample source pulls its input through it. The
// object carries the interface record that is handed to the library.
class TElastiqueResampleSourceInputProvider {
public:
    TElastiqueResampleSourceInputProvider();
    virtual ~TElastiqueResampleSourceInputProvider() = default;
    TElastiqueResampleSourceInputProvider(const TElastiqueResampleSourceInputProvider&) = delete;
    TElastiqueResampleSourceInputProvider& operator=(const TElastiqueResampleSourceInputProvider&) = delete;

    // Writes iNumFrames frames from source frame lReadPosition (may be
    // negative) into one Single array per channel.
    virtual void fillNextInputBlock(Int64 lReadPosition, Int32 iNumFrames, Single** arrayOfChannels) = 0;

    TElastiqueInputProviderIntf* ProviderIntf() { return &FIntf; }

private:
    TElastiqueInputProviderIntf FIntf;
};

// Creation entries of the library, as bound by name.
using TElCreateInstanceFunc = void* (*)();
using TElResampleSourceCreateFunc = TElastiqueResampleSource* (*)(TElastiqueInputProviderIntf* Provider,
                                                                  Cardinal Channels, Single SourceRate,
                                                                  Single TargetRate, Int32 A, Single B, Int32 C,
                                                                  Int32 D);
// Slot 0 release, 1 process (input frames, output levels, frames), 7 a setting.
using TMeteringCreateFunc = void* (*)(Int32 SampleRate, Int32 Channels, Int32 Mode);

// Process-wide state of the binding; nil or 0 until the library is loaded.
extern NativeUInt ElastiqueModule;
extern TElastiqueFactory* ElastiqueFactory;
extern TElCreateInstanceFunc ElPro_CreateInstance;
extern TElCreateInstanceFunc ElProDirect_CreateInstance;
extern TElCreateInstanceFunc ElProV3_CreateInstance;
extern TElCreateInstanceFunc ElProV3Direct_CreateInstance;
extern TElResampleSourceCreateFunc ElResampleSource_CreateInstance;

// The module handle of the library, or 0. Asks the font-cache library each
// time; no message on failure.
NativeUInt LoadElastique();

// A new resample source, or nil when the library is not available.
TElastiqueResampleSource* CreateElastiqueResampleSource(TElastiqueResampleSourceInputProvider* Provider,
                                                        Cardinal Channels, Single SourceRate, Single TargetRate,
                                                        Int32 A, Single B, Int32 C, Int32 D);
