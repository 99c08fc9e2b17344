// The styled dialog base: its caption row, the Tag-ordered custom alignment
// and the fixed size.
#include <gtest/gtest.h>

#include "CVBaseVectorForm.h"
#include "../../framework/tests/FormTestKit.h"

using namespace lctest;

namespace {
// Registering from a static initialiser gets both environments in place before the tests run.
// GoogleTest owns them from then on, sets them up in the order registered and tears them down in
// reverse.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Env2 = testing::AddGlobalTestEnvironment(new WorkAreasEnvironment);
} // namespace

TEST(CVBaseVectorForm, CaptionButtonsAndFixedSize) {
    auto* f = New<TCVBaseVectorForm>(nullptr);
    EXPECT_EQ(f->ClientWidth(), 322);
    EXPECT_EQ(f->ClientHeight(), 253);
    // Both width and height pairs of the limits equal the client size, so no range is left to
    // resize in.
    EXPECT_EQ(f->MinMax(), (TRect{322, 253, 322, 253}));
    EXPECT_EQ(f->NewCaption->Height(), 26);
    EXPECT_EQ(f->NewCaption->Width(), 322);
    // Only the close button shows, at the caption's right end, and Escape is its key.
    for (TSysBtn* b : {f->MaxBtn, f->MinBtn, f->MenuBtn, f->CaptionizeBtn}) EXPECT_FALSE(b->Visible());
    EXPECT_TRUE(f->CloseBtn->Visible());
    EXPECT_EQ(f->CloseBtn->Parent(), f->NewCaption);
    EXPECT_EQ(f->CloseBtn->Left() + f->CloseBtn->Width(), f->NewCaption->ClientWidth() - 1);
    EXPECT_EQ(f->CloseBtn->AccelKey(), 27);
    EXPECT_EQ(f->CloseBtn->SysCommand(), scClose);
    FreeAndNil(f);
}

TEST(CVBaseVectorForm, TaggedControlsSitAtTheRowEndsRaisedByALineWidth) {
    auto* f = New<TCVBaseVectorForm>(nullptr);
    struct Case {
        NativeInt Tag;
        Int32 Width;
        Int32 Left, Top; // expected, in the form's client area below the caption
    };
    // Top 25 is the caption's height of 26 less one, so the row overlaps the caption by a line.
    // Tags 101 and 130 are both measured from the right edge, giving 282 and 302, and do not stack
    // beside each other.
    const Case cases[] = {
        {101, 40, 322 - 40, 25},
        {100, 30, 0, 25},
        {130, 20, 322 - 20, 25},
        {7, 20, 50, 60}, // other Tags keep their place
    };
    std::vector<TQuickBtn*> made;
    for (const Case& c : cases) {
        TQuickBtn* b = New<TQuickBtn>(f);
        b->Tag = c.Tag;
        // Each button starts at 50, 60, so a changed position can only come from the alignment,
        // and Tag 7 must still be there afterwards.
        b->SetBounds(50, 60, c.Width, 20);
        b->SetAlign(alCustom);
        b->SetParent(f);
        made.push_back(b);
    }
    f->Realign();
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].Tag);
        EXPECT_EQ(made[i]->Left(), cases[i].Left);
        EXPECT_EQ(made[i]->Top(), cases[i].Top);
        EXPECT_EQ(made[i]->Width(), cases[i].Width);
    }
    // Tag 100 goes before 101 and not the other way round, so the order follows the Tags and not
    // the order of creation.
    EXPECT_TRUE(f->FormAlignInsertBefore(f, made[1], made[0]));
    EXPECT_FALSE(f->FormAlignInsertBefore(f, made[0], made[1]));
    FreeAndNil(f);
}

TEST(CVBaseVectorForm, AResizedDialogMustFixItsSizeAgain) {
    auto* f = New<TCVBaseVectorForm>(nullptr);
    // The constructor has already fixed the limits at 322 by 253, so they are cleared before a new
    // size is set.
    f->ResetMinMax();
    f->SetClientBounds(INT32_MAX, INT32_MAX, 233, 75);
    EXPECT_EQ(f->ClientWidth(), 233);
    EXPECT_EQ(f->MinMax().Left, 0); // not fixed yet
    // The limits are taken from the current client size, so this call has to follow the resize.
    f->FixMinMaxToClient();
    EXPECT_EQ(f->MinMax(), (TRect{233, 75, 233, 75}));
    FreeAndNil(f);
}
