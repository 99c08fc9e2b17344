// portable
#include <gtest/gtest.h>

#include <vector>

#include "IppForTests.h"
#include "QuickLists.h"

namespace {
class QuickLists : public testing::Test {
protected:
    static void SetUpTestSuite() { lctest::BindPrimitives(); }
};

void* P(std::intptr_t v) { return reinterpret_cast<void*>(v); }

std::vector<void*> Items(const TCustomQuickList& l) { return std::vector<void*>(l.FItems, l.FItems + l.FCount); }
} // namespace

TEST_F(QuickLists, GrowthSequence) {
    TOwned<TQuickList> l(New<TQuickList>(false));
    std::vector<Int32> capacities;
    for (int i = 1; i <= 200; ++i) {
        l->Add(P(i));
        if (capacities.empty() || capacities.back() != l->FCapacity) capacities.push_back(l->FCapacity);
        if (i == 65) {
            EXPECT_EQ(l->FCapacity, 80);
        }
        if (i == 101) {
            EXPECT_EQ(l->FCapacity, 125);
        }
    }
    EXPECT_EQ(capacities, (std::vector<Int32>{16, 32, 48, 64, 80, 100, 125, 156, 195, 243}));
    EXPECT_EQ(l->GetItem(199), P(200));
    l->SetCount(300); // exactly, no slack; new slots are nil
    EXPECT_EQ(l->FCapacity, 300);
    EXPECT_EQ(l->GetItem(250), nullptr);
    l->Clear();
    EXPECT_EQ(l->FItems, nullptr);
    EXPECT_EQ(l->FCapacity, 0);
}

TEST_F(QuickLists, DeleteInsertAndIndexOf) {
    for (bool ordered : {false, true}) {
        TOwned<TQuickList> l(New<TQuickList>(ordered));
        EXPECT_EQ(l->IndexOf(P(1)), -1);
        for (int i = 1; i <= 4; ++i) l->Add(P(i)); // A B C D
        l->Delete(1);
        EXPECT_EQ(Items(*l), ordered ? (std::vector<void*>{P(1), P(3), P(4)}) : (std::vector<void*>{P(1), P(4), P(3)}));
        l->Delete(2); // the last
        EXPECT_EQ(Items(*l), ordered ? (std::vector<void*>{P(1), P(3)}) : (std::vector<void*>{P(1), P(4)}));
        l->Insert(0, P(9));
        l->Insert(3, P(7));
        l->Insert(1, P(9));
        EXPECT_EQ(l->FCount, 5);
        EXPECT_EQ(l->GetItem(0), P(9));
        EXPECT_EQ(l->GetItem(4), P(7));
        EXPECT_EQ(l->IndexOf(P(9)), 0);
        EXPECT_EQ(l->IndexOf(P(7)), 4);
        // A bad index is refused instead of moving memory outside the array.
        EXPECT_THROW(l->Insert(6, P(1)), EListError);
        EXPECT_THROW(l->Delete(5), EListError);
        EXPECT_THROW(l->Delete(-1), EListError);
        EXPECT_EQ(l->FCount, 5);
    }
    TOwned<TQuickList> empty(New<TQuickList>(true));
    EXPECT_THROW(empty->Delete(0), EListError);
    EXPECT_EQ(empty->FCount, 0);
}

TEST_F(QuickLists, InsertMovesAcrossGrowth) {
    TOwned<TQuickList> l(New<TQuickList>(true));
    for (int i = 0; i < 16; ++i) l->Add(P(i + 1));
    l->Insert(0, P(100)); // full: grows, then moves 16 slots
    EXPECT_EQ(l->FCapacity, 32);
    EXPECT_EQ(l->GetItem(0), P(100));
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(l->GetItem(i), P(i));
}

TEST_F(QuickLists, BufListRecyclesBlocks) {
    TOwned<TBufList> l(New<TBufList>(24, false));
    void* a = l->Add();
    void* b = l->Add();
    EXPECT_NE(a, b);
    l->Delete(0); // unordered: A swapped into the spare slot
    EXPECT_EQ(l->GetItem(0), b);
    EXPECT_EQ(l->Add(), a);

    TOwned<TBufList> m(New<TBufList>(8, false));
    m->SetCount(5);
    std::vector<void*> blocks(m->FItems, m->FItems + 5);
    for (void* p : blocks) EXPECT_NE(p, nullptr);
    m->SetCount(2);
    m->SetCount(5);
    EXPECT_EQ(std::vector<void*>(m->FItems, m->FItems + 5), blocks);
    // Ordered delete keeps the order and parks the block as the spare.
    TOwned<TBufList> o(New<TBufList>(4, true));
    void* x = o->Add();
    void* y = o->Add();
    void* z = o->Add();
    o->Delete(0);
    EXPECT_EQ(Items(*o), (std::vector<void*>{y, z}));
    EXPECT_EQ(o->FItems[2], x);
    // Insert takes the spare into the hole.
    EXPECT_EQ(o->Insert(1), x);
    EXPECT_EQ(Items(*o), (std::vector<void*>{y, x, z}));
    void* w = o->Insert(0); // no spare left: a new block
    EXPECT_EQ(o->FCount, 4);
    EXPECT_EQ(Items(*o), (std::vector<void*>{w, y, x, z}));
    // Through the base class, delete still keeps every block owned once.
    TCustomQuickList* base = o.get();
    base->Delete(1);
    EXPECT_EQ(o->FItems[3], y);
    // Shrinking the capacity frees the spares beyond it.
    o->SetCapacity(3);
    EXPECT_EQ(o->FCapacity, 3);
    EXPECT_THROW(o->SetCapacity(2), EListError);
}
