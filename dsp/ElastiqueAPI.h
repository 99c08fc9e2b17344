// portable: the binding of the outside time-stretch library: slot layouts of
// its objects, the input-provider interface and the creation of resample
// sources. The library is found and bound by ElastiqueAPI.cpp (Windows only).
// LoadElastique and CreateElastiqueResampleSource exist in the Windows build.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"
#include "timestretch/TimeStretchApi.h"

// The abstract provider: a resample source pulls its input through it. The
// object carries the interface record that is handed to the library.
class TElastiqueResampleSourceInputProvider : public TObject {
public:
    // Writes iNumFrames frames from source frame lReadPosition (may be
    // negative) into one Single array per channel.
    virtual void fillNextInputBlock(Int64 lReadPosition, Int32 iNumFrames, Single** arrayOfChannels) = 0;

    TElastiqueInputProviderIntf* ProviderIntf() { return &FIntf; }

protected:
    TElastiqueResampleSourceInputProvider();
    ~TElastiqueResampleSourceInputProvider() override = default;

private:
    TElastiqueInputProviderIntf FIntf;
};

// Process-wide state of the binding; nil or 0 until the library is loaded.
extern NativeUInt ElastiqueModule;
extern TElastiqueFactory* ElastiqueFactory;
extern TElCreateInstanceFunc ElPro_CreateInstance;
extern TElCreateInstanceFunc ElProDirect_CreateInstance;
extern TElCreateInstanceFunc ElProV3_CreateInstance;
extern TElCreateInstanceFunc ElProV3Direct_CreateInstance;
extern TElResampleSourceCreateFunc ElResampleSource_CreateInstance;

// Finds the module of the font-cache library, which exports the loader of
// the time-stretch library; by default the one the font unit loaded.
extern NativeUInt (*ElastiqueFontCacheModule)();

// The module handle of the library, or 0. Asks the font-cache library each
// time; no message on failure.
NativeUInt LoadElastique();

// A new resample source, or nil when the library is not available.
TElastiqueResampleSource* CreateElastiqueResampleSource(TElastiqueResampleSourceInputProvider* Provider,
                                                        Cardinal Channels, Single SourceRate, Single TargetRate,
                                                        Int32 A, Single B, Int32 C, Int32 D);
