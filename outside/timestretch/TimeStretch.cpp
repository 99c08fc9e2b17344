// The stand-in time-stretch library: the creation entries the binding looks
// up, a factory object, a plain resample source and the metering engine
// (Metering.cpp).
#include "timestretch/Metering.h"
#include "timestretch/TimeStretchApi.h"

#include <windows.h>

#include <cmath>
#include <new>
#include <vector>

// Exports C-named creation entries whose objects are reached through a function table at offset
// zero, so a caller needs only the slot positions. The factory is one static object shared by the
// whole module and merely counts its calls. A resample source is created per call, pulls input
// from the caller's provider, interpolates it and keeps its read position between calls until its
// Release slot deletes it. Metering goes straight to NewMeteringEngine.
#define TS_EXPORT extern "C" __declspec(dllexport)

namespace {

// ---- factory: its two operations only count their calls ----
struct TFactory {
    // Has to stay the first member: the slot functions cast the TElastiqueFactory pointer back to
    // TFactory.
    TElastiqueFactory Base;
    Int32 Prepared = 0;
    Int32 Configured = 0;
    Int32 LastValue = 0;
};
void FactoryNop(TElastiqueFactory*) {}
void FactoryConfigure(TElastiqueFactory* Self, Int32 Value) {
    auto* f = reinterpret_cast<TFactory*>(Self);
    ++f->Configured;
    f->LastValue = Value;
}
void FactoryPrepare(TElastiqueFactory* Self) { ++reinterpret_cast<TFactory*>(Self)->Prepared; }
const TElastiqueFactoryVtbl FactoryVtbl = {FactoryNop, FactoryNop, FactoryNop, FactoryConfigure, FactoryNop,
                                           FactoryPrepare};
TFactory Factory{{&FactoryVtbl}};

// ---- resample source: linear interpolation over input pulled from the provider ----
struct TSource {
    TElastiqueResampleSource Base;
    // Borrowed: SourceRelease deletes only the source, so the provider must outlive it.
    TElastiqueInputProviderIntf* Provider;
    Int32 Channels;
    Double Step; // source frames per output frame
    Double Pos = 0;
    // Scratch input for one SourceProduce call, refilled each time.
    std::vector<Single> In[2];
};

void SourceRelease(TElastiqueResampleSource* Self) { delete reinterpret_cast<TSource*>(Self); }
void SourceNop(TElastiqueResampleSource*) {}
void SourceSetPos(TElastiqueResampleSource* Self, Double Position) {
    reinterpret_cast<TSource*>(Self)->Pos = Position;
}
Double SourceProduce(TElastiqueResampleSource* Self, Single** Channels, Int32 Frames) {
    auto* s = reinterpret_cast<TSource*>(Self);
    if (Frames <= 0 || !Channels) return s->Pos;
    try {
        const Int64 first = static_cast<Int64>(std::floor(s->Pos));
        // The extra frame is the right-hand neighbour of the last position. Pos 10.5, Step 2 and 3
        // frames read at 10.5, 12.5 and 14.5, so frames 10 to 15 are fetched, 6 in all.
        const Int64 last = static_cast<Int64>(std::floor(s->Pos + s->Step * (Frames - 1))) + 1;
        const Int64 n64 = last - first + 1;
        // Bounds the scratch memory to 2^24 frames a channel; beyond that the position stays put
        // and the provider is not asked.
        if (n64 <= 0 || n64 > (1 << 24)) return s->Pos;
        const Int32 n = static_cast<Int32>(n64);
        Single* arrays[2];
        for (Int32 c = 0; c < s->Channels; ++c) {
            // Zeroed first, so frames the provider leaves unwritten read as silence.
            s->In[c].assign(n, 0.0f);
            arrays[c] = s->In[c].data();
        }
        s->Provider->Vtbl->fillNextInputBlock(s->Provider, first, n, arrays);
        for (Int32 i = 0; i < Frames; ++i) {
            const Double p = s->Pos + s->Step * i;
            Int64 k = static_cast<Int64>(std::floor(p)) - first;
            if (k < 0) k = 0;
            // Keeps in[k + 1] inside the block when rounding pushes p past the expected end.
            if (k > n - 2) k = n > 1 ? n - 2 : 0;
            const Double f = p - static_cast<Double>(first + k);
            for (Int32 c = 0; c < s->Channels; ++c) {
                const Single* in = arrays[c];
                const Single y1 = n > 1 ? in[k + 1] : in[k];
                Channels[c][i] = static_cast<Single>(in[k] + f * (y1 - in[k]));
            }
        }
        // Advanced only after the whole block, so an exception, which must not cross the C
        // interface, leaves the position where it was.
        s->Pos += s->Step * Frames;
    } catch (...) {
    }
    return s->Pos;
}
const TElastiqueResampleSourceVtbl SourceVtbl = {SourceRelease, SourceNop, SourceNop, SourceSetPos, SourceProduce};

} // namespace

// The factory object the font-cache library's loader hands out with the module.
TS_EXPORT TElastiqueFactory* TimeStretch_GetFactory() { return &Factory.Base; }

// Calls of the factory's two operations, for the binding's tests.
TS_EXPORT void TimeStretch_GetFactoryCalls(Int32* Prepared, Int32* Configured, Int32* LastValue) {
    if (Prepared) *Prepared = Factory.Prepared;
    if (Configured) *Configured = Factory.Configured;
    if (LastValue) *LastValue = Factory.LastValue;
}

TS_EXPORT void* ElPro_CreateInstance() { return nullptr; }
TS_EXPORT void* ElProDirect_CreateInstance() { return nullptr; }
TS_EXPORT void* ElProV3_CreateInstance() { return nullptr; }
#ifndef TS_LEAVE_OUT_V3DIRECT
TS_EXPORT void* ElProV3Direct_CreateInstance() { return nullptr; }
#endif

TS_EXPORT TElastiqueResampleSource* ElResampleSource_CreateInstance(TElastiqueInputProviderIntf* Provider,
                                                                    Cardinal Channels, Single SourceRate,
                                                                    Single TargetRate, Int32, Single, Int32, Int32) {
    if (!Provider || !Provider->Vtbl || (Channels != 1 && Channels != 2)) return nullptr;
    // Written as negated comparisons so that NaN rates are refused too.
    if (!(SourceRate > 0) || !(TargetRate > 0)) return nullptr;
    auto* s = new (std::nothrow) TSource{{&SourceVtbl}, Provider, static_cast<Int32>(Channels),
                                         static_cast<Double>(SourceRate) / TargetRate, 0, {}};
    return s ? &s->Base : nullptr;
}

TS_EXPORT TMeteringEngine* Metering_CreateInstance(Int32 SampleRate, Int32 Channels, Int32 Mode) {
    return NewMeteringEngine(SampleRate, Channels, Mode);
}
