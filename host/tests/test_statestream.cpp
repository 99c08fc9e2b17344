#include <gtest/gtest.h>
#include <windows.h>

#include <random>

#include "PlugTestKit.h"
#include "StateBlock.h"

namespace {
// Where a version 9 block's title begins: after version, Hold and the colours.
constexpr Int64 RecordTitleAt = 4 + 4 + 672;

class StateStreamTest : public TestPlugTest {
  protected:
    std::vector<std::uint8_t> Save(TTestPlug* P) {
        TStreamHolder st;
        P->SaveLoadState(st.S, true);
        return TTestHost::StreamBytes(st.S);
    }
    // Loads Bytes and answers how far the instance read.
    UInt64 Load(TTestPlug* P, const std::vector<std::uint8_t>& Bytes, const std::string& After = "") {
        TStreamHolder st;
        st.Put(std::string(Bytes.begin(), Bytes.end()) + After);
        st.Rewind();
        P->SaveLoadState(st.S, false);
        return st.Position();
    }
    static Int32 ParamChanges(TTestHost* H) {
        Int32 n = 0;
        for (const auto& e : H->Log()) n += e.Slot == 1;
        return n;
    }
};

// The values differ from field to field, and each colour target gets its own multiples (target 2
// gets 2, 4, 6, 8, 10, 2), so swapped or skipped fields change the bytes saved again.
TStateBlock NonDefaultBlock() {
    TStateBlock b;
    b.Title = "Mix bus";
    b.FontName = "Arial";
    b.FontHeight = -13;
    b.Settings.Gain = 60;
    b.Settings.MeterMode = 3;
    b.Rects[0] = MakeRect(10, 20, 310, 145);
    b.Rects[1] = MakeRect(900, 700, 971, 771);
    for (Int32 i = 0; i < ColorTargetCount; ++i) b.Colors[i] = {i, 2 * i, 3 * i, 4 * i, 5 * i, Cardinal(i)};
    return b;
}
} // namespace

TEST_F(StateStreamTest, ABlockSavedWithHoldOnRestoresEverythingAndResavesTheSameBytes) {
    TTestPlug* a = Make(0xA);
    EditorOf(a)->State = NonDefaultBlock();
    // PA_Set alone stores Hold without moving the button, so a button found pressed in the second
    // instance can only come from loading.
    a->AccessParam(0, 1, PA_Set);
    a->SetViewMode(2);
    a->FAutoView = false;
    const auto bytes = Save(a);
    ASSERT_GT(bytes.size(), 812u);
    EXPECT_EQ(bytes[0], 9);

    TTestPlug* b = Make(0xB);
    Host->ClearLog();
    EditorOf(b)->Calls.clear();
    EXPECT_EQ(Load(b, bytes), bytes.size());
    EXPECT_EQ(b->FParams[0], 1);
    EXPECT_EQ(b->FHold.load(), 1);
    EXPECT_EQ(EditorOf(b)->HoldButton, 1); // the button pressed ...
    EXPECT_EQ(ParamChanges(Host), 0); // ... without telling the host
    EXPECT_EQ(b->FParams[1], 2);
    EXPECT_FALSE(b->FAutoView);
    EXPECT_FALSE(b->FLoading);
    // The editor's halves around the view change, then the show.
    const std::vector<std::string> calls(EditorOf(b)->Calls.begin(), EditorOf(b)->Calls.end());
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls.front(), "load");
    EXPECT_EQ(calls[1], "view 2");
    EXPECT_EQ(calls[calls.size() - 2], "load end");
    EXPECT_EQ(calls.back(), "show");
    EXPECT_EQ(EditorOf(b)->State.Title, "Mix bus");
    EXPECT_EQ(Save(b), bytes);
}

TEST_F(StateStreamTest, ReadingStopsAtTheBlocksEndAndMalformedBlocksApplyNothing) {
    TTestPlug* a = Make(0xA);
    EditorOf(a)->State = NonDefaultBlock();
    a->SetViewMode(3);
    const auto bytes = Save(a);
    TTestPlug* b = Make(0xB);
    // The host's data after the block stays unread.
    EXPECT_EQ(Load(b, bytes, "NEXT PLUG-IN"), bytes.size());
    EXPECT_EQ(b->FParams[1], 3);

    TTestPlug* c = Make(0xC);
    // View 1 differs from the saved view 3, so a block that was applied even in part would show in
    // FParams[1].
    c->SetViewMode(1);
    auto bad = [&](const std::vector<std::uint8_t>& Block) {
        EditorOf(c)->Calls.clear();
        Load(c, Block);
        EXPECT_TRUE(EditorOf(c)->Calls.empty());
        EXPECT_EQ(c->FParams[1], 1);
        EXPECT_FALSE(c->FLoading);
    };
    // Each length tried, 0, 7, 14 and so on, is below the full size, so each block is incomplete.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        SCOPED_TRACE(n);
        bad(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + Int64(n)));
    }
    for (Int32 version : {0, -1}) {
        SCOPED_TRACE(version);
        auto v = bytes;
        std::memcpy(v.data(), &version, 4);
        bad(v);
    }
    auto huge = bytes;
    huge[RecordTitleAt] = 255;
    const Int32 n = 0x7FFFFFF0;
    // The title now starts with 255 and a 32-bit count of 2147483632, far more than the stream
    // holds. The load must give up without applying the fields it has already read.
    huge.insert(huge.begin() + RecordTitleAt + 1, reinterpret_cast<const Byte*>(&n), reinterpret_cast<const Byte*>(&n) + 4);
    bad(huge);
}

TEST_F(StateStreamTest, RandomlyDamagedBlocksThroughTheHostStream) {
    TTestPlug* a = Make(0xA);
    EditorOf(a)->State = NonDefaultBlock();
    const auto good = Save(a);
    TTestPlug* p = Make(0xB);
    std::mt19937 rng(33);
    Int32 applied = 0;
    for (Int32 round = 0; round < 3000; ++round) {
        auto b = good;
        for (Int32 h = 1 + Int32(rng() % 6); h > 0; --h) {
            // About one damage in three changes the length, to between 4 bytes and 3 more than the
            // current size; added bytes are zero. The block never becomes empty, so the modulo
            // below stays valid.
            if (rng() % 3 == 0)
                b.resize(4 + rng() % b.size());
            else
                b[rng() % b.size()] = Byte(rng());
        }
        EditorOf(p)->Calls.clear();
        Load(p, b);
        applied += !EditorOf(p)->Calls.empty();
        ASSERT_GE(p->FParams[1], 0);
        ASSERT_LE(p->FParams[1], 3);
        ASSERT_FALSE(p->FLoading);
    }
    // Both bounds matter: with nearly all blocks refused, or nearly all applied, the range checks
    // above would exercise just one path.
    EXPECT_GT(applied, 100);
    EXPECT_LT(applied, 2900);
}
