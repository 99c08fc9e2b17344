// The tab strip with the fixed test font: tab bounds, corners and the
// strip's width per shape from the measured captions, the look of the
// active tab, clicks through the strip's window, the wheel and StepActive
// over disabled sheets, and the slide of vector sheets on the fake timer.
#include <gtest/gtest.h>

#include <algorithm>

#include "CommonQuickControls_Tabs.h"
#include "FakeAnimTimer.h"
#include "FontUnits.h"
#include "PaintRootKit.h"

using namespace lctest;

namespace {
// Registered during static initialisation, before the tests run. GoogleTest takes ownership of
// both environments, sets them up in the order of registration and tears them down in reverse.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Fonts = testing::AddGlobalTestEnvironment(new TFontUnitsEnvironment);

// Sets the global animation level for one scope. The destructor puts the old level back even when
// a failed ASSERT leaves the test early, so later tests don't inherit it.
struct FancyLevel {
    // Member initialisers run before the constructor body, so this holds the level from before
    // SetFancyAnimations.
    Int32 Saved = FancyAnimations;
    explicit FancyLevel(Int32 L) { SetFancyAnimations(L); }
    ~FancyLevel() { SetFancyAnimations(Saved); }
};

// Empties the thread's message queue and returns; PeekMessageW doesn't wait when nothing is
// queued. Posted input takes effect only once this has dispatched it.
void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
}

// A strip 300 x 24 at (10, 10) of a shown paint root, over three vector
// sheets below it.
struct TStrip {
    // Root is the one owning member. Sel and Sheets are plain pointers to controls created with
    // Root as constructor argument, and nothing here frees them.
    TOwned<TPaintRootWindow> Root{New<TPaintRootWindow>(nullptr)};
    TQuickSheetSelector* Sel = nullptr;
    std::vector<TVectorSheet*> Sheets;
    // With Show false the root stays hidden, which is enough for tests that only read the layout.
    explicit TStrip(TTabSelectorOptions Options = tsShowPressed | tsStayDown, bool Show = true,
                    std::vector<const wchar_t*> Captions = {L"One", L"Second", L"Third tab"}) {
        Root->SetParentColor(false);
        Root->SetColor(static_cast<TColor>(0x00303030));
        Sel = New<TQuickSheetSelector>(Root.get());
        Sel->QuickFont()->SetName(L"DejaVuSans");
        Sel->QuickFont()->SetHeight(16);
        Sel->QuickFont()->SetColor(0x00C0C0C0);
        Sel->SetParentColor(false);
        Sel->SetColor(0x00605040);
        Sel->SetBounds(10, 10, 300, 24);
        Sel->SetParent(Root.get());
        Sel->SetOptions(Options);
        Int32 k = 0;
        for (const wchar_t* c : Captions) {
            TVectorSheet* s = New<TVectorSheet>(Root.get());
            s->SetBounds(10, 40, 300, 100);
            s->SetParent(Root.get());
            s->SetCaption(c);
            // The indexes run from 0 in the order of Captions, so Sheets[i] and Tab(i) belong
            // together in the tests.
            s->SetSheetIndex(k++);
            // Registration comes after caption and index are set. The first sheet to register
            // becomes the active one, so a new strip starts on Sheets[0].
            s->SetSelector(Sel);
            Sheets.push_back(s);
        }
        if (Show) Root->ShowAt(200, 200, 330, 160);
        // Handles what creating and showing the windows left in the queue, so a test's own Pump
        // sees its own messages.
        Pump();
    }
    TQuickBtn* Tab(Int32 I) { return Sel->GetTab(I); }
    // The position among the strip's graphic controls, where a higher index is nearer the front.
    // Returns -1 for a control that isn't in the strip.
    Int32 ZIndex(TControl* C) {
        for (Int32 i = 0; i < Sel->GraphicControlCount(); ++i)
            if (Sel->GraphicControls(i) == C) return i;
        return -1;
    }
};
} // namespace

// Works out the expected bounds from the measured captions, step by step: width of each tab,
// additions for the slant or arrow, equal widths, then the spread of the fill. The order matters,
// as each step starts from the widths the one before left.
TEST(TabStrip, Layout) {
    struct Case {
        const char* Name;
        TTabSelectorStyle Style;
        TTabSelectorOptions Options;
        Byte BtnStyle;
        // A MaxWidth below 1 means no limit; with tsFillWidth the tabs then fill the strip's 300
        // pixels.
        Int32 TextSpacing, MaxWidth;
    } cases[] = {
        {"normal", tsNormal, tsShowPressed | tsStayDown, FS_ZevFlat2, 10, 0},
        {"editor: alt italic", tsAltItalic, tsStayDown | tsBottomUp | tsAltZOrder, FS_Sober, 16, 0},
        {"fixed width", tsNormal, tsStayDown | tsFixedWidth, FS_ZevFlat2, 10, 0},
        {"fill width", tsNormal, tsStayDown | tsFillWidth, FS_Sober, 10, 0},
        {"fill width, at most 150", tsNormal, tsStayDown | tsFillWidth, FS_Sober, 10, 150},
        {"arrow", tsArrow, tsStayDown, FS_Sober, 10, 0},
        {"negative spacing", tsNormal, tsStayDown, FS_Sober, -500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TStrip s(c.Options, false);
        s.Sel->SetBtnStyle(c.BtnStyle);
        s.Sel->SetTextSpacing(c.TextSpacing);
        s.Sel->SetStyle(c.Style);
        s.Sel->SetMaxWidth(c.MaxWidth);
        const Int32 n = 3, H = 24;
        const bool vector = c.BtnStyle >= FS_VectorTransparent;
        // A is the pixel between neighbouring tabs, which button styles from FS_VectorTransparent
        // upward go without.
        const Int32 A = vector ? 0 : 1;
        std::vector<Int32> D(n), overlap(n, 0);
        for (Int32 i = 0; i < n; ++i) {
            // No tab gets narrower than 18 before the additions below. The case with a spacing of
            // -500 drives each caption's sum far below zero and so tests this floor.
            D[i] = std::max(18, s.Tab(i)->GetCaptionWidth() + c.TextSpacing + (c.Style == tsAltItalic ? 1 : 0));
            if (c.Style == tsAltItalic) {
                D[i] += i == 0 ? 8 : 16; // 0.6 x 12 + 1, doubled after the first
                if (i < n - 1) overlap[i] = 10; // 12 - 4/3 rounded down
            }
            if (c.Style == tsArrow) {
                // The first tab has only the outgoing point and gains 3, a middle tab gains 4 + 3
                // = 7, and the last has only the notch and gains 4.
                D[i] += Round((i > 0 ? 4 : 0) + (i < n - 1 ? 3.0 : 0)); // 0.371 x 12 in, 0.25 x 12 out
                // The point reaches into the next tab's notch, so that tab starts 3 pixels
                // earlier. The last tab has no successor and overlaps nothing.
                if (i < n - 1) overlap[i] = 3;
            }
        }
        // Runs after the additions, so the widest finished tab sets the common width, not the
        // widest caption.
        if (c.Options & tsFixedWidth) std::fill(D.begin(), D.end(), *std::max_element(D.begin(), D.end()));
        Int32 total = 0;
        // The sum includes A after the last tab as well. That pixel isn't part of the strip, which
        // is why A is added or taken off again below.
        for (Int32 i = 0; i < n; ++i) total += A + D[i] - overlap[i];
        if (c.Options & tsFillWidth) {
            // F is the width to hand out. Without a limit it may widen or shrink the tabs: a total
            // of 180 with A = 1 gives 301 - 180 = 121. With a limit of 150 it is 151 - 180 = -29,
            // and min keeps it from ever widening tabs that already fit.
            const Int32 F = c.MaxWidth < 1 ? A + 300 - total : std::min(0, A + c.MaxWidth - total);
            // Differences of rounded multiples lose no pixel. For F = 121 and three tabs the
            // shares are 80 - 40 = 40, 121 - 80 = 41 and 161 - 121 = 40, together 121 again.
            // Dividing F by 3 for each tab would leave one pixel over.
            for (Int32 u = 1; u <= n; ++u) D[u - 1] += ((u + 1) * F) / n - (u * F) / n;
            total += F;
        }
        Int32 x = 0;
        for (Int32 i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(s.Tab(i)->Left(), x);
            EXPECT_EQ(s.Tab(i)->Width(), D[i]);
            EXPECT_EQ(s.Tab(i)->Height(), H);
            x += A + D[i] - overlap[i];
        }
        const bool fillsClient = (c.Options & tsFillWidth) && c.MaxWidth < 1;
        // In the filling case total - A is 300 too. With a limit it is the limit if the tabs had
        // to shrink, otherwise their natural width.
        EXPECT_EQ(s.Sel->Width(), fillsClient ? 300 : total - A) << "the strip's width";
        if (fillsClient) EXPECT_EQ(s.Tab(2)->Left() + s.Tab(2)->Width(), 300) << "to the pixel";
        if (c.Style == tsAltItalic) {
            // Upside down: the slant at the lower right of every tab and the
            // upper left of all but the first; precise hit tests.
            EXPECT_EQ(s.Tab(0)->Corner(0), BC_Square);
            EXPECT_EQ(s.Tab(1)->Corner(0), BC_SharpSkew_H);
            EXPECT_EQ(s.Tab(0)->Corner(2), BC_SharpSkew_H);
            // No later tab covers the last tab's slant, and it has a corner kind of its own.
            EXPECT_EQ(s.Tab(2)->Corner(2), BC_AltSkew_H);
            EXPECT_EQ(s.Tab(1)->Corner(3), BC_Square);
            EXPECT_EQ(s.Tab(1)->Corner(1), BC_Square);
            EXPECT_TRUE(s.Tab(1)->GetPreciseHitTest());
            for (Int32 i = 0; i < n; ++i) EXPECT_GE(s.Tab(i)->Width(), 18);
        }
        // The ends of the row stay square: nothing points into the first tab, and the last points
        // at nothing.
        if (c.Style == tsArrow) {
            EXPECT_EQ(s.Tab(0)->Corner(0), BC_Square);
            EXPECT_EQ(s.Tab(0)->Corner(1), BC_Arrow_Out_H);
            EXPECT_EQ(s.Tab(1)->Corner(3), BC_Arrow_In_H);
            EXPECT_EQ(s.Tab(2)->Corner(2), BC_Square);
        }
    }
}

TEST(TabStrip, ActiveAndInactiveLooks) {
    TStrip s(tsStayDown | tsBottomUp | tsAltZOrder);
    s.Sel->SetBtnStyle(FS_Sober);
    ASSERT_EQ(s.Sel->ActiveSheet(), s.Sheets[0]) << "the first registered sheet became active";
    s.Sel->SetActiveIndex(1);
    EXPECT_TRUE(s.Tab(1)->Down());
    EXPECT_FALSE(s.Tab(0)->Down());
    EXPECT_FALSE(s.Tab(2)->Down());
    // No pressed or active text colour is set yet, so the active tab derives both from the strip:
    // its colour shifted by -8 and its text by +24. The other tabs keep the strip's own values.
    EXPECT_EQ(static_cast<Cardinal>(s.Tab(1)->Color()), ColorAdd(0x605040, -8));
    EXPECT_EQ(s.Tab(0)->Color(), 0x00605040);
    EXPECT_EQ(static_cast<Cardinal>(s.Tab(1)->QuickFont()->Color), ColorAdd(0xC0C0C0, 24));
    EXPECT_EQ(s.Tab(0)->QuickFont()->Color, 0x00C0C0C0);
    // The three tabs occupy indexes 0 to 2, so 2 is the front.
    EXPECT_EQ(s.ZIndex(s.Tab(1)), 2) << "the active tab in front";
    EXPECT_LT(s.ZIndex(s.Tab(0)), s.ZIndex(s.Tab(2))) << "later tabs above earlier ones";
    EXPECT_TRUE(s.Sheets[1]->Visible());
    EXPECT_FALSE(s.Sheets[0]->Visible());
    EXPECT_FALSE(s.Sheets[2]->Visible());

    // Explicit colours replace the derived ones. The text colour is checked on the tab that is
    // already active, and both are checked on the tab activated afterwards.
    s.Sel->SetBtnPressedColor(0x000000FF);
    s.Sel->SetActiveTextColor(0x0000FF00);
    EXPECT_EQ(s.Tab(1)->QuickFont()->Color, 0x0000FF00);
    s.Sel->SetActiveIndex(0);
    EXPECT_EQ(s.Tab(0)->Color(), 0x000000FF);
    EXPECT_EQ(s.Tab(0)->QuickFont()->Color, 0x0000FF00);

    // Without tsAltZOrder earlier tabs lie above later ones.
    s.Sel->SetOptions(tsStayDown);
    s.Sel->SetActiveIndex(2);
    EXPECT_GT(s.ZIndex(s.Tab(0)), s.ZIndex(s.Tab(1)));
    // The active tab is in front whichever way the others are stacked.
    EXPECT_EQ(s.ZIndex(s.Tab(2)), 2);
}

TEST(TabStrip, PostedClickSwitchesTheSheet) {
    TStrip s;
    // Leaves room between the tabs, so the point 5 pixels left of the second tab lies on no tab.
    s.Sel->SetBtnGap(10);
    s.Sel->SetActiveIndex(0);
    const HWND w = s.Sel->Handle();
    const TPoint inTab{s.Tab(1)->Left() + 5, 10}, gap{s.Tab(1)->Left() - 5, 10};
    // WM_NCHITTEST carries screen coordinates, while the button messages below carry client
    // coordinates.
    const TPoint sp = s.Sel->ClientToScreen(inTab), sg = s.Sel->ClientToScreen(gap);
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(sp.X, sp.Y)), HTCLIENT) << "a tab takes the press";
    // HTTRANSPARENT makes Windows offer the mouse to the window underneath, so a press between
    // tabs goes past the strip.
    EXPECT_EQ(SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(sg.X, sg.Y)), HTTRANSPARENT);
    // Posted, not sent, so that the click takes the way of real input through the queue; nothing
    // happens before Pump.
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inTab.X, inTab.Y));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(inTab.X, inTab.Y));
    Pump();
    EXPECT_EQ(s.Sel->ActiveSheet(), s.Sheets[1]);
    EXPECT_TRUE(s.Tab(1)->Down());
    // A second click on the active tab keeps it down.
    PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(inTab.X, inTab.Y));
    PostMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(inTab.X, inTab.Y));
    Pump();
    EXPECT_EQ(s.Sel->ActiveSheet(), s.Sheets[1]);
    // A plain toggle would have released the button here and left a strip without a pressed tab.
    EXPECT_TRUE(s.Tab(1)->Down());
}

TEST(TabStrip, WheelAndStepSkipDisabledSheets) {
    TStrip s(tsStayDown, true, {L"A", L"B", L"C", L"D"});
    s.Sel->SetActiveIndex(3);
    s.Sheets[1]->SetEnabled(false);
    EXPECT_FALSE(s.Tab(1)->Visible()) << "a disabled sheet's tab is hidden";
    EXPECT_FALSE(s.Sheets[1]->Visible());
    struct Step {
        Int32 Delta;
        Int32 Expected;
    } steps[] = {{1, 0}, {1, 2}, {-1, 0}, {-1, 3}, {5, 0}, {-2, 2}};
    // Each step starts from the sheet the previous one reached, so the order of the table matters.
    for (const Step& st : steps) {
        SCOPED_TRACE(st.Delta);
        s.Sel->StepActive(st.Delta);
        EXPECT_EQ(s.Sel->GetActiveIndex(), st.Expected);
    }
    s.Sel->SetActiveIndex(3);
    // One wheel notch is 120, and turning it down gives a negative delta.
    s.Sel->DoMouseWheel(0, -120, TPoint{}); // down: the next, wrapping
    EXPECT_EQ(s.Sel->GetActiveIndex(), 0);
    s.Sel->DoMouseWheel(0, 120, TPoint{}); // up: the previous
    EXPECT_EQ(s.Sel->GetActiveIndex(), 3);

    // Disabling the active sheet activates the last enabled one.
    s.Sel->SetActiveIndex(0);
    s.Sheets[0]->SetEnabled(false);
    // Sheets 2 and 3 are both enabled at this point, and the higher index wins.
    EXPECT_EQ(s.Sel->ActiveSheet(), s.Sheets[3]);
    // With none enabled a step ends without a change.
    for (TVectorSheet* v : s.Sheets) v->SetEnabled(false);
    // Read after all sheets are disabled, as disabling the active one may itself move the
    // selection. The steps must then come to an end after finding no enabled sheet and leave this
    // one active.
    TQuickCustomControl* before = s.Sel->ActiveSheet();
    s.Sel->StepActive(1);
    s.Sel->StepActive(-7);
    EXPECT_EQ(s.Sel->ActiveSheet(), before);
}

TEST(TabStrip, NoSheetsAndSheetsWithoutSelector) {
    TOwned<TPaintRootWindow> root(New<TPaintRootWindow>(nullptr));
    TQuickSheetSelector* sel = New<TQuickSheetSelector>(root.get());
    sel->SetBounds(0, 0, 20, 20);
    sel->SetParent(root.get());
    // Negative gaps and widths must be accepted even when there is no tab to lay out.
    sel->SetBtnGap(-30);
    sel->SetMaxWidth(-5);
    sel->StepActive(1);
    // The wheel counts as handled although there is nothing to switch to.
    EXPECT_TRUE(sel->DoMouseWheel(0, 120, TPoint{}));
    EXPECT_EQ(sel->ActiveSheet(), nullptr);
    EXPECT_EQ(sel->GetTab(0), nullptr);
    sel->SetActiveIndex(4);
    EXPECT_EQ(sel->ActiveSheet(), nullptr);
    TVectorSheet* lone = New<TVectorSheet>(root.get());
    lone->SetParent(root.get());
    lone->SetCaption(L"Alone");
    // Caption and enabled state are changed while the sheet has no strip to tell.
    lone->SetEnabled(false);
    EXPECT_EQ(lone->Selector(), nullptr);
    // Moving a sheet between strips, and freeing a strip before its sheet.
    TQuickSheetSelector* other = New<TQuickSheetSelector>(root.get());
    other->SetParent(root.get());
    // Enabled again before it registers, so that the strips below can make it their active sheet.
    lone->SetEnabled(true);
    lone->SetSelector(sel);
    EXPECT_EQ(sel->EntryCount(), 1);
    // Setting a new strip also takes the sheet off the old one, so it is never listed in both.
    lone->SetSelector(other);
    EXPECT_EQ(sel->EntryCount(), 0);
    EXPECT_EQ(other->ActiveSheet(), lone);
    // A strip that goes first clears the link in its sheets, and the sheet lives on to join
    // another strip.
    FreeAndNil(other);
    EXPECT_EQ(lone->Selector(), nullptr);
    lone->SetSelector(sel);
    EXPECT_EQ(sel->ActiveSheet(), lone);
    // The other order: a sheet that goes first removes its entry and stops being the active sheet,
    // so the strip keeps no dangling pointer.
    FreeAndNil(lone);
    EXPECT_EQ(sel->EntryCount(), 0);
    EXPECT_EQ(sel->ActiveSheet(), nullptr);
}

TEST(TabStrip, SlideOnTheFakeTimer) {
    // Installed before the strip exists, so its animations register with the fake timer and
    // advance only through Tick.
    TWithFakeAnimTimer timer;
    FancyLevel fancy(2);
    TStrip s(tsStayDown | tsFadeAnim);
    s.Sel->SetActiveIndex(0);
    while (!timer.Fake.Ticks.empty()) timer.Fake.Tick(16);
    TVectorSheet* next = s.Sheets[1];
    // Stands for the sheet's content, to show that the slide moves the children.
    TVectorPanel* child = New<TVectorPanel>(next);
    child->SetBounds(20, 20, 40, 20);
    child->SetParent(next);

    s.Sel->SetActiveIndex(1); // a later tab: the content comes from the left
    EXPECT_FALSE(s.Sheets[0]->Visible());
    EXPECT_TRUE(next->Visible());
    EXPECT_EQ(s.Sheets[0]->Snapshot(), nullptr) << "handed over, not shared";
    ASSERT_NE(next->Snapshot(), nullptr);
    // Called at once with the timer's last interval.
    std::vector<Single> pos{next->SlidePos()};
    std::vector<Int32> alpha{next->SnapshotAlpha()};
    // SlidePos runs from below 0 up to 0, and 12 pixels is the full way. At -0.5 the offset is -6,
    // the child stands at 14 and SnapshotX is -12 + 6 = -6.
    EXPECT_EQ(next->ContentOffset(), Round(12 * next->SlidePos()));
    EXPECT_EQ(child->Left(), 20 + next->ContentOffset());
    EXPECT_EQ(next->SnapshotX(), -12 - next->ContentOffset());
    // Starts at 16 because the first step already ran inside SetActiveIndex.
    Int32 ms = 16;
    // The limit of 1000 ms makes a slide that never ends a failed test instead of a hang.
    while (next->SlidePos() != 0 && ms < 1000) {
        timer.Fake.Tick(16);
        ms += 16;
        pos.push_back(next->SlidePos());
        alpha.push_back(next->SnapshotAlpha());
        EXPECT_EQ(child->Left(), 20 + next->ContentOffset());
        // The old picture fades with the square of the position: halfway, at -0.5, its alpha is
        // 0.25 x 256 = 64.
        EXPECT_EQ(next->SnapshotAlpha(), next->SlidePos() == 0 ? 0 : Round(next->SlidePos() * next->SlidePos() * 256));
    }
    // Nine frames are 144 ms, still short of 150, so the tenth ends the slide.
    EXPECT_EQ(ms, 160) << "150 ms in 16 ms frames";
    EXPECT_LT(pos.front(), 0);
    EXPECT_TRUE(std::is_sorted(pos.begin(), pos.end()));
    // Reverse iterators turn the check round: the alpha must never rise.
    EXPECT_TRUE(std::is_sorted(alpha.rbegin(), alpha.rend()));
    // At the end nothing of the slide may remain: the child is back in place, the padding is zero
    // and the snapshot is gone.
    EXPECT_EQ(child->Left(), 20);
    EXPECT_EQ(next->Padding()->Left(), 0);
    EXPECT_EQ(next->Padding()->Right(), 0);
    EXPECT_EQ(next->Snapshot(), nullptr);
    while (!timer.Fake.Ticks.empty()) timer.Fake.Tick(16);

    // Without tsFadeAnim the switch is instant.
    s.Sel->SetOptions(tsStayDown);
    s.Sel->SetActiveIndex(2);
    // The callbacks were run to their end above, so an empty list shows that this switch
    // registered none.
    EXPECT_TRUE(timer.Fake.Ticks.empty());
    EXPECT_TRUE(s.Sheets[2]->Visible());
    EXPECT_FALSE(next->Visible());
    EXPECT_EQ(s.Sheets[2]->SlidePos(), 0.0f);
}
