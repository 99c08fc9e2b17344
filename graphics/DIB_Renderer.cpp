// The bridge from a bitmap to its vector path renderer.
#include "DIB.h"

IAggRenderer* TDIB::Renderer() {
    if (!FRenderer) CreateRenderer();
    return FRenderer;
}

void TDIB::CreateRenderer() {}

void TDIB::FreeRenderer() { FRenderer = nullptr; }

void TDIB::AttachRendererBuffer() {}

void TDIB::RendererClipBox() {}

void TDIB::SyncRenderer() {}
