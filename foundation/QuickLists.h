// portable: light lists: TQuickList, a growable array of pointers, and
// TBufList, a list of fixed-size blocks that it owns and recycles. Memory
// moves and the clearing of new slots go through the primitive library.
#pragma once

#include "BaseTypes.h"
#include "Classes.h"

class TCustomQuickList : public TObject {
public:
    explicit TCustomQuickList(bool Ordered) : FOrdered(Ordered) {}

    // Read directly by the users: slots 0 .. FCount − 1 are live.
    void** FItems = nullptr;
    Int32 FCount = 0;
    Int32 FCapacity = 0;
    // True: removal keeps the order; False: the last item fills the hole.
    bool FOrdered;

    virtual void SetCapacity(Int32 NewCapacity) = 0;
    virtual void SetCount(Int32 NewCount) = 0;
    // Virtual, so that a block list removed through this base keeps its
    // blocks' ownership straight.
    virtual void Delete(Int32 Index);

    void Clear();
    void Grow();
    Int32 IndexOf(const void* P) const;
    void* GetItem(Int32 Index) const { return FItems[Index]; }
    Int32 Count() const { return FCount; }

    void BeforeDestruction() override;

protected:
    ~TCustomQuickList() override;
    // Reallocates the slot array to N slots, keeping the first ones.
    void ResizeSlots(Int32 N);
    // Moves Count slots from slot From to slot To (overlap allowed).
    void MoveSlots(Int32 From, Int32 To, Int32 Count);
    void CheckIndex(Int32 Index, Int32 Limit) const;
};

// Pointers that the list does not own.
class TQuickList : public TCustomQuickList {
public:
    explicit TQuickList(bool Ordered = false) : TCustomQuickList(Ordered) {}
    void SetCapacity(Int32 NewCapacity) override;
    // Slots that become live are set to nil.
    void SetCount(Int32 NewCount) override;
    void Add(void* P);
    void Insert(Int32 Index, void* P);

protected:
    ~TQuickList() override = default;
};

// Blocks of FItemSize bytes. Slots from FCount on keep their blocks as
// spares, so a block that leaves the live range is reused by the next
// addition. Blocks are never cleared.
class TBufList : public TCustomQuickList {
public:
    TBufList(Int32 ItemSize, bool Ordered) : TCustomQuickList(Ordered), FItemSize(ItemSize) {}
    Int32 FItemSize;

    void SetCapacity(Int32 NewCapacity) override;
    void SetCount(Int32 NewCount) override;
    void* AllocItem();
    void* Add();
    void* Insert(Int32 Index);
    // The removed block becomes the spare of slot FCount.
    void Delete(Int32 Index) override;

protected:
    ~TBufList() override = default;
};
