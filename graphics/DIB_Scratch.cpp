// Scratch bitmaps lent for one paint, kept between paints so that steady
// painting allocates nothing.
#include "DIB.h"

#include <algorithm>
#include <stdexcept>

namespace {
std::vector<TDIB*>* GScratchPool = nullptr;
} // namespace

void CreateScratchPool() {
    if (!GScratchPool) GScratchPool = new std::vector<TDIB*>();
}

void FreeScratchPool() {
    if (!GScratchPool) return;
    while (!GScratchPool->empty()) {
        TDIB* d = GScratchPool->back();
        GScratchPool->pop_back();
        d->Free();
    }
}

void DestroyScratchPool() {
    FreeScratchPool();
    delete GScratchPool;
    GScratchPool = nullptr;
}

Int32 ScratchPoolCount() {
    return GScratchPool ? static_cast<Int32>(GScratchPool->size()) : 0;
}

TDIB* GetScratchDIB(Int32 Width, Int32 Height, bool MemoryOnly) {
    CreateScratchPool();
    Width = std::max(1, Width);
    Height = std::max(1, Height);
    for (TDIB* d : *GScratchPool) {
        if (!d) throw Exception(L"Invalid DIB");
        if (!d->ScratchFree() || (!MemoryOnly && d->MemoryOnly())) continue;
        TDIBSharedImage* store = d->Image();
        if (!store->Bits() || d->Width() < Width || d->Height() < Height) {
            store->FreePixels();
            store->AllocPixels(Width, Height);
            d->RefreshFromImage();
        }
        // A previous borrower's origin and pen mode would make the new clip
        // address pixels outside the bitmap.
        if (d->OriginX() || d->OriginY()) {
            d->SetClipRect(TRect{}, 0); // the free mark must not be moved
            d->MoveOrigin(-d->OriginX(), -d->OriginY(), 1);
        }
        d->SetPenMode(pmNormal);
        d->SetClipRect(TRect{0, 0, Width, Height}, 1);
        return d;
    }
    TDIB* d = New<TDIB>(Width, Height, 32, MemoryOnly);
    try {
        GScratchPool->push_back(d);
    } catch (...) {
        d->Free();
        throw;
    }
    return d;
}

void ReleaseScratchDIB(TDIB* DIB) {
    if (!DIB) return;
    TDIBSharedImage* store = DIB->Image();
    if (!store->Bitmap()) {
        store->FreePixels();
        DIB->RefreshFromImage();
    }
    DIB->MarkScratchFree();
}
