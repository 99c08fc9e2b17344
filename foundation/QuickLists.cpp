// portable: the light lists.
#include "QuickLists.h"

#include <cstdlib>

#include "IppEntries.h"

namespace {
constexpr int SlotSize = sizeof(void*);
}

TCustomQuickList::~TCustomQuickList() { std::free(FItems); }

void TCustomQuickList::BeforeDestruction() {
    // The virtual setters must run while the derived object is still whole, because TBufList frees
    // its blocks in SetCapacity. The destructor itself frees only the slot array.
    Clear();
    TObject::BeforeDestruction();
}

void TCustomQuickList::Clear() {
    // The count goes first, since a capacity below the count is refused.
    SetCount(0);
    SetCapacity(0);
}

// Steps of 16 up to a capacity of 80, then a quarter more: 64, 80, 100, 125.
void TCustomQuickList::Grow() { SetCapacity(FCapacity <= 64 ? FCapacity + 16 : FCapacity + FCapacity / 4); }

void TCustomQuickList::CheckIndex(Int32 Index, Int32 Limit) const {
    // A bad index would move memory outside the array.
    if (Index < 0 || Index > Limit) throw EListError(L"List index out of bounds (" + IntToStr(Index) + L")");
}

void TCustomQuickList::Delete(Int32 Index) {
    // On an empty list the limit is -1, so index 0 is refused too.
    CheckIndex(Index, FCount - 1);
    --FCount;
    if (Index >= FCount) return;
    // FCount is already reduced here. Deleting index 1 of 5 leaves FCount at 4 and moves the 3
    // slots 2 to 4 down by one.
    if (FOrdered)
        MoveSlots(Index + 1, Index, FCount - Index);
    else
        FItems[Index] = FItems[FCount];
}

Int32 TCustomQuickList::IndexOf(const void* P) const {
    for (Int32 i = 0; i < FCount; ++i)
        if (FItems[i] == P) return i;
    return -1;
}

void TCustomQuickList::ResizeSlots(Int32 N) {
    if (N < FCount) throw EListError(L"List capacity below count (" + IntToStr(N) + L")");
    // Zero is handled apart because realloc with size 0 does not behave the same everywhere.
    if (N == 0) {
        std::free(FItems);
        FItems = nullptr;
        FCapacity = 0;
        return;
    }
    void* p = std::realloc(FItems, static_cast<std::size_t>(N) * SlotSize);
    if (!p) throw EOutOfMemory(L"Out of memory"); // the old slots stay as they were
    FItems = static_cast<void**>(p);
    FCapacity = N;
}

void TCustomQuickList::MoveSlots(Int32 From, Int32 To, Int32 Count) {
    if (Count > 0)
        ippsMove_8u(reinterpret_cast<const Ipp8u*>(FItems + From), reinterpret_cast<Ipp8u*>(FItems + To),
                    Count * SlotSize);
}

// ---------------------------------------------------------------------------

void TQuickList::SetCapacity(Int32 NewCapacity) {
    if (NewCapacity != FCapacity) ResizeSlots(NewCapacity);
}

void TQuickList::SetCount(Int32 NewCount) {
    if (NewCount < 0) throw EListError(L"List count out of bounds (" + IntToStr(NewCount) + L")");
    // Grows to exactly NewCount, without the slack of Grow. A failed allocation throws before
    // FCount changes.
    if (NewCount > FCapacity) SetCapacity(NewCount);
    // New live slots would otherwise hold garbage pointers.
    if (NewCount > FCount)
        ippsZero_8u(reinterpret_cast<Ipp8u*>(FItems + FCount), (NewCount - FCount) * SlotSize);
    FCount = NewCount;
}

void TQuickList::Add(void* P) {
    if (FCount == FCapacity) Grow();
    FItems[FCount++] = P;
}

void TQuickList::Insert(Int32 Index, void* P) {
    // Index may equal FCount, which appends.
    CheckIndex(Index, FCount);
    if (FCount == FCapacity) Grow();
    MoveSlots(Index, Index + 1, FCount - Index);
    FItems[Index] = P;
    ++FCount;
}

// ---------------------------------------------------------------------------

void TBufList::SetCapacity(Int32 NewCapacity) {
    // Keeps the rule that a slot below FCapacity holds either nil or a block owned by the list;
    // Add, Insert and SetCount rely on it to tell a spare from an empty slot.
    if (NewCapacity == FCapacity) return;
    if (NewCapacity < FCount) throw EListError(L"List capacity below count (" + IntToStr(NewCapacity) + L")");
    const Int32 old = FCapacity;
    for (Int32 i = NewCapacity; i < old; ++i) {
        std::free(FItems[i]);
        // The array may still keep its old size if the reallocation below fails, so the freed
        // slots must not hold dangling pointers.
        FItems[i] = nullptr;
    }
    ResizeSlots(NewCapacity);
    if (NewCapacity > old)
        ippsZero_8u(reinterpret_cast<Ipp8u*>(FItems + old), (NewCapacity - old) * SlotSize);
}

void TBufList::SetCount(Int32 NewCount) {
    if (NewCount < 0) throw EListError(L"List count out of bounds (" + IntToStr(NewCount) + L")");
    if (NewCount > FCapacity) SetCapacity(NewCount);
    // Spares are taken before new blocks are allocated, and they keep their old contents. If an
    // allocation fails, FCount is unchanged and the blocks already made stay as spares.
    for (Int32 i = FCount; i < NewCount; ++i)
        if (!FItems[i]) FItems[i] = AllocItem();
    FCount = NewCount;
}

void* TBufList::AllocItem() {
    // malloc(0) may return nil, which would look like a failure, so at least one byte is
    // requested.
    void* p = std::malloc(static_cast<std::size_t>(FItemSize > 0 ? FItemSize : 1));
    if (!p) throw EOutOfMemory(L"Out of memory");
    return p;
}

void* TBufList::Add() {
    if (FCount == FCapacity) Grow();
    if (!FItems[FCount]) FItems[FCount] = AllocItem();
    return FItems[FCount++];
}

void* TBufList::Insert(Int32 Index) {
    CheckIndex(Index, FCount);
    if (FCount == FCapacity) Grow();
    // The block comes first, so that a failed allocation leaves the list intact.
    if (!FItems[FCount]) FItems[FCount] = AllocItem();
    if (Index < FCount) {
        // The move overwrites slot FCount, so its block is held aside first. Inserting at 1 into
        // A, B, C with spare S gives A, S, B, C.
        void* spare = FItems[FCount];
        MoveSlots(Index, Index + 1, FCount - Index);
        FItems[Index] = spare;
    }
    ++FCount;
    return FItems[Index];
}

void TBufList::Delete(Int32 Index) {
    CheckIndex(Index, FCount - 1);
    --FCount;
    if (Index >= FCount) return;
    // The removed block has to be kept: the base method would drop its only pointer and leave the
    // last block in two slots. Ordered removal of index 0 from A, B, C gives B, C with A as the
    // spare.
    void* b = FItems[Index];
    if (FOrdered) {
        MoveSlots(Index + 1, Index, FCount - Index);
        FItems[FCount] = b;
    } else {
        FItems[Index] = FItems[FCount];
        FItems[FCount] = b;
    }
}
