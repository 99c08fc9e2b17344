// The bridge from a bitmap to its vector path renderer, made by the
// primitive library's factory.
#include "DIB.h"

#include "DSP_IPP.h"

namespace {
using TAggCreateInstance = IAggRenderer* (*)();
TAggCreateInstance GAggCreateInstance = nullptr;
} // namespace

void LookUpRendererFactory() {
    HMODULE lib = reinterpret_cast<HMODULE>(GetIPPLibraryHandle());
    GAggCreateInstance = lib ? reinterpret_cast<TAggCreateInstance>(
                                   reinterpret_cast<void*>(GetProcAddress(lib, "AggCreateInstance")))
                             : nullptr;
}

bool RendererFactoryFound() { return GAggCreateInstance != nullptr; }

IAggRenderer* TDIB::Renderer() {
    if (!FRenderer) CreateRenderer();
    return FRenderer;
}

void TDIB::CreateRenderer() {}
void TDIB::FreeRenderer() { FRenderer = nullptr; }
void TDIB::AttachRendererBuffer() {}
void TDIB::RendererClipBox() {}
void TDIB::SyncRenderer() {}
