// The bridge from a bitmap to its vector path renderer, made by the
// primitive library's factory.
#include "DIB.h"

#include <algorithm>

#include "DSP_IPP.h"
#include "QuickDispMetrics.h"
#include "quorin/IAggRenderer.h"

namespace {
TAggCreateInstance GAggCreateInstance = nullptr;
} // namespace

void LookUpRendererFactory() {
    HMODULE lib = reinterpret_cast<HMODULE>(GetIPPLibraryHandle());
    GAggCreateInstance = lib ? reinterpret_cast<TAggCreateInstance>(
                                   reinterpret_cast<void*>(GetProcAddress(lib, "AggCreateInstance")))
                             : nullptr;
}

bool RendererFactoryFound() {
    return GAggCreateInstance != nullptr;
}

IAggRenderer* TDIB::Renderer() {
    if (!FRenderer) CreateRenderer();
    return FRenderer;
}

void TDIB::CreateRenderer() {
    if (FRenderer) return;
    if (!GAggCreateInstance) LookUpRendererFactory();
    if (!GAggCreateInstance) return; // no renderer: the vector drawing draws nothing
    FRenderer = GAggCreateInstance();
    if (!FRenderer) return;
    // Finer curves on displays well above the base resolution.
    if (MainDispMetrics) {
        const Double ppi = MainDispMetrics->TruePPI * 2.0 / 3.0;
        if (ppi > 96) FRenderer->SetOutputScale(192 / ppi);
    }
    AttachRendererBuffer();
    SyncRenderer();
}

void TDIB::FreeRenderer() {
    if (!FRenderer) return;
    IAggRenderer* r = FRenderer;
    FRenderer = nullptr;
    r->Release();
}

void TDIB::AttachRendererBuffer() {
    if (!FRenderer) return;
    // The renderer writes 32-bit pixels only: any other depth gets no buffer.
    Byte* base = FOnBuffer ? FBuffer : FImage->Bits();
    // Its stride is 32 bits wide: a longer row step would be cut to a wrong one.
    if (FBitCount == 32 && base && FWidth > 0 && FHeight > 0 && FStride >= INT32_MIN && FStride <= INT32_MAX)
        FRenderer->AttachBuffer(base, FWidth, FHeight, static_cast<Int32>(FStride));
    else
        FRenderer->AttachBuffer(nullptr, 0, 0, 0);
    // A new buffer resets the renderer's clip box.
    RendererClipBox();
}

void TDIB::RendererClipBox() {
    if (!FRenderer) return;
    // In 64 bits: a free scratch bitmap's clip carries a mark near the top of
    // the range (the renderer clamps the box to its buffer anyway).
    auto at = [](Int32 V, Int32 Origin) {
        return static_cast<Int32>(std::clamp<Int64>(Int64(V) + Origin, INT32_MIN, INT32_MAX));
    };
    FRenderer->ClipBox(at(FClipRect.Left, FOriginX), at(FClipRect.Top, FOriginY), at(FClipRect.Right, FOriginX),
                       at(FClipRect.Bottom, FOriginY));
}

void TDIB::SyncRenderer() {
    if (!FRenderer) return;
    FRenderer->ResetTransform();
    FRenderer->Translate(FOriginX, FOriginY);
}
