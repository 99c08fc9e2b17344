// The popup menu window: its layout against the work area the system
// reports, measuring, hit testing, scrolling through columns, the keys that
// move between columns and levels, the wheel, dragging, painting into the
// back buffer, the hover animation and the click flash on the fake timer.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CommonQuickControls_Scroller.h"
#include "FakeAnimTimer.h"
#include "FakeCursor.h"
#include "MenuScriptKit.h"
#include "PaintRootKit.h"
#include "QuickSysUtils.h"
#include "TestSupport.h"
#include "VistaUtil.h"
#include "ReferenceImage.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TMenuEnvironment);

TRect WorkArea() {
    RECT r;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0);
    return TRect{r.left, r.top, r.right, r.bottom};
}

// Turns a TColor, which has red in its lowest byte, into an opaque pixel with blue there. The mask
// drops the top byte first. Pure red, 0x0000FF, becomes 0xFFFF0000.
TPixel Px(TColor C) {
    return 0xFF000000u | SwapRedBlue(static_cast<Cardinal>(C) & 0xFFFFFFu);
}

// Sets the animation level for one scope. Saved is initialised before the constructor's body
// changes the global, and the destructor restores it even when a failed ASSERT leaves the test
// early.
struct FancyLevel {
    Int32 Saved = FancyAnimations;
    explicit FancyLevel(Int32 L) { SetFancyAnimations(L); }
    ~FancyLevel() { SetFancyAnimations(Saved); }
};

class MenuWindowTest : public TMenuFixture {
  public:
    // Runs Check on the root window once it is open, then closes the menu.
    void Inspect(const std::function<void(TQuickPopupMenuWindow*)>& Check, Int32 AtX = X, Int32 AtY = Y) {
        // The window exists only while the modal loop runs, so the check is queued as a step and
        // the menu is closed right after it. Popup below returns when that is done, which makes it
        // fine for a check to write to the caller's locals.
        Script.Then([&] {
            ASSERT_NE(Root(), nullptr);
            Check(Root());
            CloseActiveQuickMenu();
        });
        Popup(AtX, AtY);
    }
    // The width of a text in one of the window's fonts.
    static Int32 TextW(TQuickPopupMenuWindow* W, Int32 Font, const String& Text, Int32 Flags = 0) {
        Int32 w = 0, h = 0;
        W->Look()->FFonts[Font]->MeasureText(Text, w, h, Flags);
        return w;
    }
    // What a row takes besides its text: the gutter and the arrow column, or the narrower space
    // that stands for each when no item needs it, and the glyph column. Subtracting it from a
    // column's width leaves the part that depends on the captions.
    static Int32 Extras(TQuickPopupMenuWindow* W) {
        const TQuickMenuProp* p = W->Look();
        return (W->HasGutter() ? p->FCheckWidth : p->FNoCheckWidth) +
               (W->HasArrows() ? p->FArrowWidth : p->FNoArrowWidth) + p->FGlyphWidth;
    }
    // The window painted into a bitmap of its size.
    static TDIB* PaintOf(TQuickPopupMenuWindow* W) {
        // The caller frees the bitmap.
        TDIB* t = NewTarget(W->Width(), W->Height(), 0);
        PaintRootInto(W, t);
        return t;
    }
    // How far the pixels of a rectangle stray from a colour, summed.
    static Int64 Ink(TDIB* D, const TRect& R, TPixel Ground) {
        Int64 sum = 0;
        for (Int32 y = R.Top; y < R.Bottom; ++y)
            for (Int32 x = R.Left; x < R.Right; ++x) {
                const TPixel p = PixelAt(D, x, y);
                // Adds the distances of the three colour channels and leaves alpha out. A black
                // pixel on a white ground counts 3 x 255 = 765, and 0 means that the rectangle
                // shows nothing but the ground.
                for (Int32 s = 0; s < 24; s += 8) sum += std::abs(Int32((p >> s) & 0xFF) - Int32((Ground >> s) & 0xFF));
            }
        return sum;
    }
    // The window reports item rectangles in screen coordinates. Subtracting the screen position of
    // its client origin makes them fit the painted bitmap and the client size.
    static TRect ClientRectOf(TQuickPopupMenuWindow* W, Int32 Index) {
        const TRect r = W->ItemScreenRect(W->ParentItem()->Items(Index));
        const TPoint o = W->ClientToScreen(TPoint{0, 0});
        return TRect{r.Left - o.X, r.Top - o.Y, r.Right - o.X, r.Bottom - o.Y};
    }
};
} // namespace

// The expected break is worked out here from the look's own measures, so the test holds for every
// font size and work area height.
TEST_F(MenuWindowTest, TallMenuOverflowsIntoASecondColumnAtTheItemThatWouldPassTheHeight) {
    for (Int32 i = 0; i < 120; ++i) Add(Menu->Items(), L"Item");
    Inspect([&](TQuickPopupMenuWindow* W) {
        const TQuickMenuProp* p = W->Look();
        const Int32 B = p->FBorder, H = p->FItemHeight;
        const Int32 AH = WorkArea().Height() - 1 - 12 - 2 * B;
        const Int32 room = AH - W->ScrollBarHeight() + 1 - p->FMargins.Top - p->FMargins.Bottom;
        ASSERT_GE(W->ColumnCount(), 2);
        // Whole rows only: if 100 were left and a row took 22, items 0 to 3 would fit and item 4
        // would open the second column.
        EXPECT_EQ(W->Column(1).FirstItem, room / H);
        EXPECT_EQ(W->Info(0).Rect.Top, B + p->FMargins.Top);
        EXPECT_EQ(W->Info(room / H).Rect.Top, B + p->FMargins.Top);
        EXPECT_EQ(W->Info(room / H - 1).Column, 0);
        EXPECT_EQ(W->Column(0).Gap, p->FColumnGap + p->FMargins.Right + p->FMargins.Left);
        // 13 is the 1 and the 12 taken off the work area height above.
        EXPECT_LE(W->Height(), WorkArea().Height() - 13);
    });
}

TEST_F(MenuWindowTest, BreaksSeparateColumnsByTheFrameOrTheColumnGap) {
    AddAll(Menu->Items(), {L"A", L"B", L"C"});
    // The kind of break on an item decides the gap before its column: mbBreak gives the frame
    // width, mbBarBreak the column gap. Both add the right margin of one column and the left
    // margin of the next.
    Item(1)->Break = mbBreak;
    Item(2)->Break = mbBarBreak;
    Inspect([&](TQuickPopupMenuWindow* W) {
        const TQuickMenuProp* p = W->Look();
        const Int32 margins = p->FMargins.Right + p->FMargins.Left;
        ASSERT_EQ(W->ColumnCount(), 3);
        EXPECT_EQ(W->Column(0).Gap, p->FBorder + margins);
        EXPECT_EQ(W->Column(1).Gap, p->FColumnGap + margins);
        EXPECT_EQ(W->Info(1).Rect.Left, W->Info(0).Rect.Left + W->Column(0).Width + W->Column(0).Gap);
        EXPECT_EQ(W->Info(2).Rect.Left, W->Info(1).Rect.Left + W->Column(1).Width + W->Column(1).Gap);
        // Everything fits, so the window is as wide as its content and needs no scroll bar.
        EXPECT_EQ(W->Width(), W->ContentWidth());
        EXPECT_FALSE(W->ScrollBarVisible());
    });
}

TEST_F(MenuWindowTest, WindowsNearTheEdgesEndInsideTheWorkArea) {
    AddAll(Menu->Items(), {L"A", L"B"});
    const TRect work = WorkArea();
    Inspect([&](TQuickPopupMenuWindow* W) {
        // The menu is asked for 3 pixels from the corner, where it cannot fit, and is pushed back
        // until one pixel stays free at the right.
        EXPECT_EQ(W->BoundsRect().Right, work.Right - 1);
        // The available height leaves out the frame once more.
        EXPECT_EQ(W->BoundsRect().Bottom, work.Bottom - 12 - 2 * W->Look()->FBorder);
    }, work.Right - 3, work.Bottom - 3);
    Inspect([&](TQuickPopupMenuWindow* W) {
        EXPECT_EQ(W->Left(), work.Left + 1);
        EXPECT_EQ(W->Top(), work.Top + 1);
    }, work.Left - 50, work.Top - 50);
    // paRight ends the window at the point, paCenter centres it.
    Menu->Alignment = paRight;
    // The window covers the point itself, so its exclusive right edge is 401 for a point at 400.
    Inspect([&](TQuickPopupMenuWindow* W) { EXPECT_EQ(W->BoundsRect().Right, 401); }, 400, 200);
    Menu->Alignment = paCenter;
    Inspect([&](TQuickPopupMenuWindow* W) { EXPECT_EQ(W->Left(), 400 - W->Width() / 2); }, 400, 200);
}

TEST_F(MenuWindowTest, SubmenusFlipLeftNearTheRightEdgeAndDeeperLevelsKeepGoingLeft) {
    TMenuItem* a = Add(Menu->Items(), L"Level one");
    TMenuItem* b = Add(a, L"Level two");
    Add(b, L"Level three");
    const TRect work = WorkArea();
    Int32 windows = 0;
    TRect item0{}, item1{}, w1{}, w2{};
    bool left1 = false, left2 = false;
    // Down selects the only item of a level and Right opens its submenu, twice in a row, which
    // gives three windows.
    Script.Keys({VK_DOWN, VK_RIGHT, VK_DOWN, VK_RIGHT}).Then([&] {
        windows = Menu->WindowCount();
        // The third window may be read only if it was opened. The ASSERT on the count after the
        // loop reports the other case.
        if (windows == 3) {
            item0 = Menu->Windows(0)->ItemScreenRect(a);
            item1 = Menu->Windows(1)->ItemScreenRect(b);
            w1 = Menu->Windows(1)->BoundsRect();
            w2 = Menu->Windows(2)->BoundsRect();
            left1 = Menu->Windows(1)->Look()->FOpenLeft;
            left2 = Menu->Windows(2)->Look()->FOpenLeft;
        }
        CloseActiveQuickMenu();
    });
    // 60 pixels from the right edge leave no room for a submenu on that side.
    Popup(work.Right - 60, 100);
    ASSERT_EQ(windows, 3);
    // The submenu overlaps its parent item by one pixel.
    EXPECT_EQ(w1.Right, item0.Left + 1); // paRight at the parent item's left edge
    EXPECT_EQ(w2.Right, item1.Left + 1);
    EXPECT_TRUE(left1);
    // The third level keeps the direction of the second instead of turning back to the right over
    // its parents.
    EXPECT_TRUE(left2);
}

TEST_F(MenuWindowTest, ColumnsWiderThanTheWorkAreaScrollAndKeysBringTheSelectionIntoView) {
    for (Int32 i = 0; i < 2000; ++i) Add(Menu->Items(), L"A rather long caption");
    const TRect work = WorkArea();
    Int32 offsetAfterEnd = -1, offsetAfterHome = -1, width = 0, range = -1, cw = 0;
    TRect endRect{};
    Int32 clientW = 0;
    Script.Key(VK_END)
        .Then([&] {
            TQuickPopupMenuWindow* W = Root();
            width = W->Width();
            // The bar's range is the part of the content that does not fit into the window.
            range = W->ScrollBar()->MoveMax();
            EXPECT_EQ(W->ScrollBar()->MoveMin(), 0);
            cw = W->ContentWidth();
            offsetAfterEnd = W->ScrollOffset();
            endRect = ClientRectOf(W, 1999);
            clientW = W->ClientWidth();
            TMenuScript::PostKey(VK_HOME);
        })
        .Then([&] {
            offsetAfterHome = Root()->ScrollOffset();
            CloseActiveQuickMenu();
        });
    Popup();
    // One pixel stays free on either side of the work area.
    EXPECT_EQ(width, work.Width() - 2);
    EXPECT_EQ(range, cw - width);
    EXPECT_EQ(offsetAfterEnd, range);
    EXPECT_LE(endRect.Right, clientW);
    // With the check before it this means that the last item is in view over its whole width, not
    // just touched by the window.
    EXPECT_GE(endRect.Left, 0);
    EXPECT_EQ(offsetAfterHome, 0);
    // The wheel turns the visible scroll bar instead of moving the selection.
    Int32 selectedBefore = -2, selectedAfter = -2, offsetAfterWheel = -1;
    Script.Key(VK_DOWN)
        .Then([&] {
            selectedBefore = Selected();
            // The turn is in the high word of WPARAM as a signed 16 bit number. The casts keep the
            // bits of -120 and stop its sign from spreading any further.
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEWHEEL, TPoint{X + 10, Y + 10},
                                   MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(-120))));
        })
        .Then([&] {
            selectedAfter = Selected();
            offsetAfterWheel = Root()->ScrollOffset();
            CloseActiveQuickMenu();
        });
    Popup();
    EXPECT_EQ(selectedAfter, selectedBefore);
    EXPECT_GT(offsetAfterWheel, 0);
}

TEST_F(MenuWindowTest, LeftAndRightMoveBetweenColumnsAndLevels) {
    AddAll(Menu->Items(), {L"A", L"B", L"C"});
    Item(2)->Break = mbBreak;
    TMenuItem* sub = Add(Menu->Items(), L"Sub");
    AddAll(sub, {L"S1"});
    std::vector<Int32> seen;
    auto note = [&](Word Next) {
        // Next is captured by value because the step runs long after this call of note has ended.
        // Each step records the state before it posts its key, so an entry shows what the key
        // before it did.
        return [&, Next] {
            // One number for both facts: 103 is one window with item 3 selected, and 199 is two
            // windows with nothing selected in the second, 200 - 1.
            seen.push_back(Menu->WindowCount() * 100 + Selected());
            TMenuScript::PostKey(Next);
        };
    };
    // Columns: A B | C Sub. B -> Right: Sub, at B's height -> Right opens
    // its window -> Left closes it -> Down wraps to A -> Right: C -> Left:
    // A -> Left wraps from the first column to the last: C.
    Script.Keys({VK_DOWN, VK_DOWN})
        .Then(note(VK_RIGHT))
        .Then(note(VK_RIGHT))
        .Then(note(VK_LEFT))
        .Then(note(VK_DOWN))
        .Then(note(VK_RIGHT))
        .Then(note(VK_LEFT))
        .Then(note(VK_LEFT))
        .Then(note(VK_ESCAPE));
    Popup();
    EXPECT_EQ(seen, (std::vector<Int32>{101, 103, 199, 103, 100, 102, 100, 102}));
}

TEST_F(MenuWindowTest, MeasuringTitlesShortcutsAndDefaultItems) {
    AddAll(Menu->Items(), {L"Alpha"});
    Int32 base = 0;
    Inspect([&](TQuickPopupMenuWindow* W) {
        // The text indent counts on both sides of the caption, and one extra pixel is added.
        EXPECT_EQ(W->Column(0).Width - Extras(W), 2 * W->Look()->FTextIndent + TextW(W, 0, L"Alpha") + 1);
        base = W->Width();
    });
    const String title = L"-A section title far wider than the one item";
    TMenuItem* t = Add(Menu->Items(), title);
    // With this flag the title gives way: it is cut short instead of widening the menu, so the
    // width stays that of Alpha alone.
    static_cast<TQuickMenuItem*>(t)->Flags = qmfEndEllipsis;
    Inspect([&](TQuickPopupMenuWindow* W) { EXPECT_EQ(W->Width(), base); });
    static_cast<TQuickMenuItem*>(t)->Flags = 0;
    Inspect([&](TQuickPopupMenuWindow* W) { EXPECT_GT(W->Width(), base); });
    // A hidden item takes no part in measuring, so the wide title no longer affects the checks
    // below.
    t->SetVisible(false);
    Item(0)->ShortCut = scCtrl | 'S';
    Inspect([&](TQuickPopupMenuWindow* W) {
        // The shortcut is measured in a font of its own, number 3, and is set off from the caption
        // by a gap.
        EXPECT_EQ(W->Column(0).Width - Extras(W), 2 * W->Look()->FTextIndent + TextW(W, 0, L"Alpha") +
                                                       TextW(W, 3, L"Ctrl+S") + W->Look()->FShortCutGap + 1);
    });
    Item(0)->ShortCut = scNone;
    Item(0)->Default = true;
    Inspect([&](TQuickPopupMenuWindow* W) {
        // The default item is measured in font 1 instead of 0, so that its caption fits the way it
        // is drawn.
        EXPECT_EQ(W->Column(0).Width - Extras(W), 2 * W->Look()->FTextIndent + TextW(W, 1, L"Alpha") + 1);
        EXPECT_EQ(W->SelectedItem(), Item(0)); // the default item starts selected
    });
}

TEST_F(MenuWindowTest, HitTestingGivesNothingOutsideTheColumns) {
    AddAll(Menu->Items(), {L"A", L"B"});
    Inspect([&](TQuickPopupMenuWindow* W) {
        const Int32 B = W->Look()->FBorder;
        const Int32 midA = (W->Info(0).Rect.Top + W->Info(0).Rect.Bottom) / 2;
        EXPECT_EQ(W->ItemAt(B + 1, midA), Item(0));
        EXPECT_EQ(W->ItemAt(B + 1, W->Info(1).Rect.Top), Item(1));
        // One pixel to the left is the frame, which belongs to no item even at the height of one.
        EXPECT_EQ(W->ItemAt(B - 1, midA), nullptr);
        EXPECT_EQ(W->ColumnAt(W->ClientWidth() - B - 1), -1); // the right margin
        EXPECT_EQ(W->ItemAt(W->ClientWidth() - B - 1, midA), nullptr);
        EXPECT_EQ(W->ItemAt(B + 1, W->Info(1).Rect.Bottom + 1), nullptr);
    });
}

TEST_F(MenuWindowTest, BadInputGivesASaneLayout) {
    // No visible item: no window, no loop.
    TMenuItem* hidden = Add(Menu->Items(), L"Hidden");
    hidden->SetVisible(false);
    // Run without any step: nothing here would close a menu, so the call has to return by itself.
    Script.Run([&] { Menu->Popup(X, Y); });
    EXPECT_EQ(Menu->WindowCount(), 0);
    EXPECT_FALSE(IsQuickMenuActive());
    hidden->SetVisible(true);
    // Heights a handler makes 0 or negative, empty, "&" and very long
    // captions.
    struct TMeasure : TObject {
        void Measure(TObject*, TCanvas*, Int32& W, Int32& H) {
            W = -10;
            H = -5;
        }
    };
    TMeasure* m = New<TMeasure>();
    Item(0)->OnMeasureItem = TMenuMeasureItemEvent(m, &TMeasure::Measure);
    Add(Menu->Items(), L"");
    Add(Menu->Items(), L"&");
    Add(Menu->Items(), String(5000, L'W'));
    const TRect work = WorkArea();
    Inspect([&](TQuickPopupMenuWindow* W) {
        // The negative height becomes 0, so the next item starts at the same place instead of
        // moving up over the frame.
        EXPECT_EQ(W->Info(0).Rect.Height(), 0);
        EXPECT_EQ(W->Info(1).Rect.Top, W->Info(0).Rect.Bottom);
        EXPECT_GT(W->Info(2).Rect.Height(), 0);
        // The caption of 5000 letters cannot push the window past the work area.
        EXPECT_LE(W->Width(), work.Width() - 2);
        // An item without height cannot be hit. The point at its top already belongs to the item
        // after it.
        EXPECT_EQ(W->ItemAt(W->Look()->FBorder + 1, W->Info(0).Rect.Top), Item(1));
    });
    FreeAndNil(m);
    // A work area smaller than one item: one item per column, none empty.
    const TRect saved = QuickMenuScreenMargins;
    // Leaves a work area of 4 rows of pixels, less than any normal item needs. Each of the four
    // items then gets a column of its own, where a layout that waits for enough room would produce
    // empty columns without end.
    QuickMenuScreenMargins.Bottom = work.Height() - 4;
    Inspect([&](TQuickPopupMenuWindow* W) {
        ASSERT_EQ(W->ColumnCount(), 4);
        for (Int32 c = 0; c < 4; ++c) EXPECT_EQ(W->Column(c).FirstItem, c);
        EXPECT_EQ(W->Top(), work.Top + 1);
    });
    // The margins are global and would shrink every menu opened later.
    QuickMenuScreenMargins = saved;
}

TEST_F(MenuWindowTest, WheelMovesTheSelectionAndTheCursorOntoIt) {
    AddAll(Menu->Items(), {L"A", L"B", L"C"});
    // The pointer is faked because the menu moves it. The real one stays where it is.
    TFakeCursor cursor(POINT{X + 10, Y + 5});
    std::vector<Int32> seen;
    TPoint cursorOnB{};
    TRect b{};
    auto wheel = [&](Int32 Delta) {
        // Like the steps for the keys, this one records first and turns the wheel afterwards, so
        // each entry shows the effect of the turn before it.
        return [&, Delta] {
            seen.push_back(Selected());
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEWHEEL, TPoint{X + 10, Y + 5},
                                   MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(Delta))));
        };
    };
    Script.Then(wheel(-120))
        .Then(wheel(-120))
        .Then([&] {
            b = Root()->ItemScreenRect(Item(1));
            cursorOnB = TPoint{TFakeCursor::Pos.x, TFakeCursor::Pos.y};
            // Called on the spot, within this step. It records 1 and turns half a notch, and the
            // next step finds 1 again because a selection moves only by whole notches of 120.
            wheel(-60)(); // part of a notch: nothing
        })
        .Then(wheel(120))
        .Then([&] {
            seen.push_back(Selected());
            CloseActiveQuickMenu();
        });
    Popup();
    // Nothing, then A, then B, B again after the half notch, and A after the turn back.
    EXPECT_EQ(seen, (std::vector<Int32>{-1, 0, 1, 1, 0}));
    // The pointer follows the selection to the middle of the row. Otherwise its next small move
    // would select the item it had been left on.
    EXPECT_EQ(cursorOnB.Y, (b.Top + b.Bottom) / 2);
    EXPECT_EQ(cursorOnB.X, X + 10); // within the item: X stays
}

TEST_F(MenuWindowTest, ADraggableItemDragsAfterEightPixels) {
    AddAll(Menu->Items(), {L"A", L"Drag me"});
    static_cast<TQuickMenuItem*>(Item(1))->Flags = qmfDraggable;
    // Exactly 8 pixels are still a shaky click, 9 start the drag.
    for (Int32 move : {8, 9}) {
        SCOPED_TRACE(move);
        Clicks->Senders.clear();
        bool open = false;
        Script.Then([&] {
            const TPoint p = TMenuScript::ItemPoint(Root(), 1);
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEMOVE, p);
            TMenuScript::PostMouse(Root()->Handle(), WM_LBUTTONDOWN, p);
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEMOVE, TPoint{p.X + move, p.Y});
        });
        // At 8 the menu is still open and has to be closed. At 9 the drag has ended it.
        if (move == 8)
            Script.Then([&] {
                open = Menu->Running();
                CloseActiveQuickMenu();
            });
        Popup();
        // Starting the drag runs the item's command once, and that is where a handler can begin
        // its own drag operation.
        EXPECT_EQ(ClicksAfterPump(), move == 9 ? 1 : 0);
        if (move == 9) {
            ASSERT_NE(Menu->DragImage(), nullptr);
            // The picture is one row high and is still there after the menu has closed.
            EXPECT_EQ(Menu->DragImage()->Height(), DefaultQuickMenuProp->FItemHeight);
        } else {
            EXPECT_TRUE(open);
        }
    }
}

TEST_F(MenuWindowTest, PaintShowsTheSelectedRowSeparatorsAndOpacity) {
    AddAll(Menu->Items(), {L"A", L"-", L"B"});
    Script.Key(VK_DOWN).Then([&] {
        TQuickPopupMenuWindow* W = Root();
        const TQuickMenuProp* p = W->Look();
        TDIB* d = PaintOf(W);
        const TRect a = ClientRectOf(W, 0), line = ClientRectOf(W, 1), b = ClientRectOf(W, 2);
        EXPECT_EQ(PixelAt(d, 0, 0), Px(p->FBorderColor));
        // Sampled one pixel inside the row's corner, away from the caption, so that only the
        // ground colour is read.
        EXPECT_EQ(PixelAt(d, a.Left + 1, a.Top + 1), Px(p->FHiliteColor));
        EXPECT_EQ(PixelAt(d, b.Left + 1, b.Top + 1), Px(p->FBackColor));
        EXPECT_EQ(PixelAt(d, line.Left + 1, line.Top + p->FLineMargin), Px(p->FLineColor));
        // The row of pixels just above the line is still background, which fixes the line to its
        // exact height.
        EXPECT_EQ(PixelAt(d, line.Left + 1, line.Top + p->FLineMargin - 1), Px(p->FBackColor));
        FreeAndNil(d);
        W->SetOpacity(128);
        d = PaintOf(W);
        const TPixel back = Px(p->FBackColor), got = PixelAt(d, b.Left + 1, b.Top + 1);
        // The opacity scales all four channels, alpha included, since the pixels are
        // premultiplied. A channel of 255 becomes 128, and the tolerance of 1 allows for rounding.
        for (Int32 s = 0; s < 32; s += 8) EXPECT_NEAR((got >> s) & 0xFF, ((back >> s) & 0xFF) * 128 / 255.0, 1.0);
        FreeAndNil(d);
        CloseActiveQuickMenu();
    });
    Popup();
}

TEST_F(MenuWindowTest, MarksOfCheckedAutoCheckRadioAndSubmenuItems) {
    AddAll(Menu->Items(), {L"Checked", L"Auto", L"Radio", L"Disabled", L"Sub", L"Plain"});
    Item(0)->SetChecked(true);
    Item(1)->AutoCheck = true;
    Item(2)->SetRadioItem(true);
    Item(2)->SetChecked(true);
    Item(3)->SetChecked(true);
    Item(3)->Enabled = false;
    // A child is what turns the item into a submenu and gives it an arrow.
    Add(Item(4), L"Inner");
    Script.Then([&] {
        TQuickPopupMenuWindow* W = Root();
        const TQuickMenuProp* p = W->Look();
        TDIB* d = PaintOf(W);
        const TPixel back = Px(p->FBackColor);
        // Measures the marks by the ink in the strip they are drawn in, so the test does not
        // depend on their exact shape.
        auto gutter = [&](Int32 I) {
            const TRect r = ClientRectOf(W, I);
            return Ink(d, TRect{r.Left, r.Top, r.Left + p->FCheckWidth, r.Bottom}, back);
        };
        auto arrow = [&](Int32 I) {
            const TRect r = ClientRectOf(W, I);
            return Ink(d, TRect{r.Right - p->FArrowWidth, r.Top, r.Right, r.Bottom}, back);
        };
        EXPECT_GT(gutter(0), gutter(1)); // a check beats an empty box at 72/256
        EXPECT_GT(gutter(1), 0);
        EXPECT_GT(gutter(2), 0);
        // Disabled is checked as well, so an exact 0 shows that the mark is left out and not just
        // drawn paler.
        EXPECT_EQ(gutter(3), 0); // marks of disabled items are not drawn
        EXPECT_EQ(gutter(5), 0);
        EXPECT_GT(arrow(4), 0);
        EXPECT_EQ(arrow(5), 0);
        FreeAndNil(d);
        CloseActiveQuickMenu();
    });
    Popup();
}

TEST_F(MenuWindowTest, HoverAnimatesOnlyAboveLevelOne) {
    AddAll(Menu->Items(), {L"A", L"B"});
    for (Int32 level : {1, 3}) {
        SCOPED_TRACE(level);
        FancyLevel fancy(level);
        TWithFakeAnimTimer timer;
        Int32 animated = -1, restingAnimated = -1;
        Single hover = -1, top = 0;
        Script.Key(VK_DOWN).Then([&] {
            TQuickPopupMenuWindow* W = Root();
            animated = W->AnimatedCount();
            // 300 steps of 16, ample time for every animation to come to rest.
            for (Int32 i = 0; i < 300; ++i) timer.Fake.Tick(16);
            // Finished items have to leave the animation list, or the timer would keep running for
            // an idle menu.
            restingAnimated = W->AnimatedCount();
            hover = W->Info(0).HoverLevel;
            top = 1.75f * W->Look()->FScale;
            EXPECT_EQ(W->OpenLevel(), 0.0f);
            CloseActiveQuickMenu();
        });
        Popup();
        EXPECT_EQ(animated > 0, level > 1);
        EXPECT_EQ(restingAnimated, 0);
        // An exact comparison is right here: the animation has to end on the value itself, not
        // near it. At level 1 the hover level stays at 0.
        EXPECT_EQ(hover, level > 1 ? top : 0.0f);
    }
}

TEST_F(MenuWindowTest, ClickFlashOutlivesTheMenuOnlyWithComposition) {
    AddAll(Menu->Items(), {L"A", L"No anim"});
    static_cast<TQuickMenuItem*>(Item(1))->Flags = qmfNoAnim;
    // Both are global function pointers that the test replaces, so their old values are kept for
    // the end.
    auto savedOn = VistaUtil::DwmIsCompositionEnabled;
    auto savedUlw = UpdateLayeredWindowProc;
    UpdateLayeredWindowProc = &::UpdateLayeredWindow;
    // Looks among the components of Application: the flash window has to outlive the menu, so the
    // menu cannot be its owner.
    auto flashes = [] {
        Int32 n = 0;
        for (Int32 i = 0; i < Application->ComponentCount(); ++i)
            if (auto* w = dynamic_cast<TQuickPopupMenuWindow*>(Application->Components(i)); w && w->IsClickFlash()) ++n;
        return n;
    };
    struct Case {
        bool Composition;
        // How often Down is pressed before Enter: 1 chooses the first item, 2 the one marked with
        // qmfNoAnim.
        Word Keys;
        Int32 Flashes;
    };
    const Case cases[] = {{true, 1, 1}, {true, 2, 0}, {false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Composition << " item " << c.Keys);
        VistaUtil::DwmIsCompositionEnabled = c.Composition ? [](BOOL* b) -> HRESULT { return *b = TRUE, S_OK; }
                                                           : [](BOOL* b) -> HRESULT { return *b = FALSE, S_OK; };
        TWithFakeAnimTimer timer;
        for (Int32 k = 0; k < c.Keys; ++k) Script.Key(VK_DOWN);
        Script.Key(VK_RETURN);
        Popup();
        EXPECT_EQ(ClicksAfterPump(), 1);
        // The list is shared by all cases, and each of them expects exactly one click.
        Clicks->Senders.clear();
        EXPECT_EQ(flashes(), c.Flashes);
        // Fades for about ClickFlashTime on its own, then frees itself.
        for (Int32 t = 0; t < 40; ++t) timer.Fake.Tick(16);
        PumpMenuMessages();
        // After 40 steps of 16, 640 in all, the flash is still there.
        EXPECT_EQ(flashes(), c.Flashes);
        // Another 512 make 1152 in all. By then the flash has faded, and the pump lets the
        // messages that free its window arrive.
        for (Int32 t = 0; t < 32; ++t) timer.Fake.Tick(16);
        PumpMenuMessages();
        EXPECT_EQ(flashes(), 0);
    }
    // An item chosen by a drag shows none either.
    VistaUtil::DwmIsCompositionEnabled = [](BOOL* b) -> HRESULT { return *b = TRUE, S_OK; };
    static_cast<TQuickMenuItem*>(Item(0))->Flags = qmfDraggable;
    {
        TWithFakeAnimTimer timer;
        Script.Then([&] {
            const TPoint p = TMenuScript::ItemPoint(Root(), 0);
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEMOVE, p);
            TMenuScript::PostMouse(Root()->Handle(), WM_LBUTTONDOWN, p);
            // 9 pixels down, one past the limit for a drag. Unlike in the drag test the move is
            // vertical.
            TMenuScript::PostMouse(Root()->Handle(), WM_MOUSEMOVE, TPoint{p.X, p.Y + 9});
        });
        Popup();
        EXPECT_EQ(ClicksAfterPump(), 1);
        EXPECT_EQ(flashes(), 0);
    }
    // Puts the saved functions back, so that later tests see the system's real state again.
    VistaUtil::DwmIsCompositionEnabled = savedOn;
    UpdateLayeredWindowProc = savedUlw;
}

// One menu with every kind of item at scale 1 and 2, the auto-check item
// selected (two steps down from the default item), against a shipped picture (LC_REGEN_REFERENCE=1 writes it).
TEST_F(MenuWindowTest, ReferenceSheetOfEveryItemKind) {
    AddAll(Menu->Items(), {L"Plain item", L"Second", L"Default", L"Disabled", L"-", L"-Section", L"Checked",
                           L"Auto check", L"Radio on", L"Radio off", L"Shortcut", L"Submenu", L"Glyph", L"Gutter"});
    Item(2)->Default = true;
    Item(3)->Enabled = false;
    Item(6)->SetChecked(true);
    Item(7)->AutoCheck = true;
    Item(8)->SetRadioItem(true);
    Item(8)->SetChecked(true);
    Item(9)->SetRadioItem(true);
    Item(10)->ShortCut = scCtrl | scShift | 'K';
    Add(Item(11), L"Inner");
    Item(12)->ImageIndex = static_cast<Int32>((0x0065u << 16) | 0xFFFFu); // item glyph "e", no mark
    Item(13)->ImageIndex = 0x0031; // gutter character "1"
    TWithFakeAnimTimer timer; // no animation moves while painting
    std::vector<TDIB*> pictures;
    for (Single scale : {1.0f, 2.0f}) {
        DefaultQuickMenuProp->SetScale(scale);
        // The default item, 2, starts selected. The first Down passes the disabled item 3, the
        // separator 4 and the title 5 and reaches 6, the second reaches 7.
        Script.Keys({VK_DOWN, VK_DOWN}).Then([&] {
            pictures.push_back(PaintOf(Root()));
            CloseActiveQuickMenu();
        });
        Popup();
    }
    // The look is shared by all menus, so the scale of 2 has to be taken back before the next
    // test.
    DefaultQuickMenuProp->UpdateScale();
    ASSERT_EQ(pictures.size(), 2u);
    // 12 is three strips of 4: left of the first picture, between the two and right of the second,
    // which therefore starts at its neighbour's width plus 8.
    const Int32 W = pictures[0]->Width() + pictures[1]->Width() + 12;
    const Int32 H = std::max(pictures[0]->Height(), pictures[1]->Height()) + 8;
    TDIB* sheet = NewTarget(W, H, 0xFF204060u);
    pictures[0]->CopyRectTo(sheet, 4, 4, TRect{0, 0, pictures[0]->Width(), pictures[0]->Height()});
    pictures[1]->CopyRectTo(sheet, pictures[0]->Width() + 8, 4, TRect{0, 0, pictures[1]->Width(), pictures[1]->Height()});
    // A reference to each pointer, so that FreeAndNil clears the entry in the list and not a copy.
    for (TDIB*& p : pictures) FreeAndNil(p);

    lctest::ExpectMatchesReference(*sheet, LC_TEST_SOURCE_DIR, L"menu_sheet.png", 2, 0);
    FreeAndNil(sheet);
}

// Columns wider than the work area show the scroll bar: an opaque flat track
// from edge to edge, whatever lies below it, with frameless vector parts.
TEST_F(MenuWindowTest, TheOverflowScrollBarIsAnOpaqueFlatTrackWithFramelessParts) {
    for (Int32 i = 0; i < 2000; ++i) Add(Menu->Items(), L"A rather long caption");
    // Both start with the opposite of what is expected, so a check that never ran cannot pass.
    bool shown = false, transparent = true;
    Byte knobStyle = 0, arrowStyle = 0;
    String font;
    std::vector<TPixel> column, expected;
    Inspect([&](TQuickPopupMenuWindow* W) {
        TNumBar* b = W->ScrollBar();
        shown = W->ScrollBarVisible();
        transparent = b->GetTransparent();
        knobStyle = b->Knob()->Style();
        arrowStyle = b->Arrow(1) ? b->Arrow(1)->Style() : 0;
        font = b->QuickFont() ? b->QuickFont()->Name : String();
        TOwned<TDIBmp> d{New<TDIBmp>(b->Width(), b->Height(), 32, true)};
        // Magenta goes underneath first. Wherever the track is not opaque it would shine through
        // and break the comparison.
        d->FillRect(TRect{0, 0, b->Width(), b->Height()}, 0xFFFF00FFu, 256);
        PaintControlToDIB(b, d.get(), 0, 0);
        for (Int32 y = 0; y < b->Height(); ++y) {
            TPixel p;
            // Copies the four bytes instead of reading them through a cast pointer, which keeps to
            // the language's aliasing rules.
            std::memcpy(&p, d->PixelAddress(b->Width() / 2, y), 4);
            column.push_back(p);
        }
        expected.assign(column.size(), Px(TColor(b->ColorShades().Color)));
    });
    ASSERT_TRUE(shown);
    EXPECT_FALSE(transparent);
    EXPECT_EQ(knobStyle, FS_VectorTransparent);
    EXPECT_EQ(arrowStyle, FS_VectorTransparent);
    EXPECT_EQ(font, L"P_Normal");
    // Two empty lists would compare as equal, so the bar must have given at least one pixel.
    ASSERT_FALSE(column.empty());
    EXPECT_EQ(column, expected);
}
