// Finding the outside time-stretch library through the font-cache library
// and binding its creation entries.
#include "ElastiqueAPI.h"

#include "QuickFont.h"

#include <windows.h>

namespace {

// Asks a loader exported by an already loaded module for the library's handle and factory, then
// looks up the creation entries by name and keeps everything in process-wide variables. Creating a
// resample source runs that whole sequence again first, then readies the factory and calls the
// bound entry. Failure shows only as 0 or null.
NativeUInt DefaultFontCacheModule() { return reinterpret_cast<NativeUInt>(FontCacheLibrary); }

using TLoadSharedElastiqueDll = Int32 (*)(HMODULE* Module, TElastiqueFactory** Factory);

// A name the module does not export leaves Entry null, overwriting any earlier binding.
template <typename F> void Bind(F& Entry, HMODULE Module, const char* Name) {
    Entry = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

} // namespace

NativeUInt (*ElastiqueFontCacheModule)() = DefaultFontCacheModule;

NativeUInt ElastiqueModule = 0;
TElastiqueFactory* ElastiqueFactory = nullptr;
TElCreateInstanceFunc ElPro_CreateInstance = nullptr;
TElCreateInstanceFunc ElProDirect_CreateInstance = nullptr;
TElCreateInstanceFunc ElProV3_CreateInstance = nullptr;
TElCreateInstanceFunc ElProV3Direct_CreateInstance = nullptr;
TElResampleSourceCreateFunc ElResampleSource_CreateInstance = nullptr;

NativeUInt LoadElastique() {
    const HMODULE fontCache = reinterpret_cast<HMODULE>(ElastiqueFontCacheModule ? ElastiqueFontCacheModule() : 0);
    TLoadSharedElastiqueDll loader = nullptr;
    if (fontCache) Bind(loader, fontCache, "LoadSharedElastiqueDll");
    if (!loader) {
        ElastiqueModule = 0;
        return 0;
    }
    // The loader receives the current handle and factory and may replace both; they are stored
    // back before its result is tested, so they change even when it reports 0.
    HMODULE module = reinterpret_cast<HMODULE>(ElastiqueModule);
    TElastiqueFactory* factory = ElastiqueFactory;
    const Int32 loaded = loader(&module, &factory);
    ElastiqueModule = reinterpret_cast<NativeUInt>(module);
    ElastiqueFactory = factory;
    if (loaded == 0) return ElastiqueModule; // nothing bound; see the notes of the binding
    Bind(ElPro_CreateInstance, module, "ElPro_CreateInstance");
    Bind(ElProDirect_CreateInstance, module, "ElProDirect_CreateInstance");
    Bind(ElProV3_CreateInstance, module, "ElProV3_CreateInstance");
    Bind(ElProV3Direct_CreateInstance, module, "ElProV3Direct_CreateInstance");
    Bind(ElResampleSource_CreateInstance, module, "ElResampleSource_CreateInstance");
    // One missing entry makes the whole load count as failed, though the entries that were found
    // stay set.
    if (ElPro_CreateInstance && ElProDirect_CreateInstance && ElProV3_CreateInstance && ElProV3Direct_CreateInstance &&
        ElResampleSource_CreateInstance)
        return ElastiqueModule;
    ElastiqueModule = 0;
    return 0;
}

TElastiqueResampleSource* CreateElastiqueResampleSource(TElastiqueResampleSourceInputProvider* Provider,
                                                        Cardinal Channels, Single SourceRate, Single TargetRate,
                                                        Int32 A, Single B, Int32 C, Int32 D) {
    if (LoadElastique() == 0) return nullptr;
    // A loader that reported failure may leave a handle but no factory.
    if (!ElastiqueFactory || !ElastiqueFactory->Vtbl) return nullptr;
    // These two calls come before any source is created and are repeated for each request.
    ElastiqueFactory->Vtbl->Prepare(ElastiqueFactory);
    ElastiqueFactory->Vtbl->Configure(ElastiqueFactory, 0x1000000);
    if (!ElResampleSource_CreateInstance || !Provider) return nullptr;
    // The library gets the address of a record inside Provider, so Provider must outlive the
    // source that pulls input through it.
    return ElResampleSource_CreateInstance(Provider->ProviderIntf(), Channels, SourceRate, TargetRate, A, B, C, D);
}
