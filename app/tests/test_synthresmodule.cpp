// The shared menus driven as a host drives them, by the navigation codes
// of host command 23, with one or two instances.
#include <gtest/gtest.h>
#include <windows.h>

#include "../../controls/tests/MenuScriptKit.h"
#include "EditorTestKit.h"
#include "SynthOSDForm.h"

using namespace lctest;
using testhost::THostMenuEntry;

namespace {
constexpr Int32 NavDown = 41, NavEnter = 10, NavEscape = 11;

class SharedMenus : public SynthEditor {
  protected:
    TMenuScript Script;
    void PumpMessages() {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    }
    // Pops Menu up for Component, then runs Steps of host navigation codes
    // on P; a step's code 0 runs Check instead.
    void Drive(TTestPlug* P, TPopupMenu* Menu, TComponent* Component, std::vector<Int32> Codes,
               std::function<void()> Check = {}) {
        Menu->SetPopupComponent(Component);
        // The pointer away from where the menu opens: an item under it
        // would take the selection from the keys.
        SetCursorPos(2, 2);
        for (Int32 c : Codes) {
            if (c == 0)
                Script.Then([&, Check] {
                    if (Check) Check();
                });
            else
                Script.Then([P, c] { P->HostCommand(23, c, 1); });
        }
        Script.Run([&] { Menu->Popup(200, 150); });
        PumpMessages();
    }
    static std::vector<Int32> Down(Int32 N, Int32 Last) {
        std::vector<Int32> v(size_t(N), NavDown);
        v.push_back(Last);
        return v;
    }
    std::vector<std::pair<std::string, std::pair<Int32, Int32>>> Dispatches() {
        std::vector<std::pair<std::string, std::pair<Int32, Int32>>> r;
        for (const auto& e : Host->Log())
            if (e.Slot == 0) r.push_back({std::to_string(e.Command), {e.Index, Int32(e.Value)}});
        return r;
    }
};
} // namespace

TEST_F(SharedMenus, TheWindowMenuShowsAndChangesItsOwnInstance) {
    TTestPlug* a = Make(0xA);
    TTestPlug* b = Make(0xB);
    a->SetViewMode(1);
    b->SetViewMode(3);
    b->FAutoView = false;
    Ed(b)->MiniViewBox->SetDownAndClick(true, false);
    TSynthResModule* m = SynthResModule;
    ASSERT_NE(m, nullptr);
    bool checked = false;
    // The window menu of the second instance shows the second instance.
    Drive(b, m->OSDMenu, Ed(b)->OSD(), {0, NavEscape}, [&] {
        checked = true;
        EXPECT_EQ(CurrentEditor, Ed(b));
        EXPECT_TRUE(m->VisibleMenu->Checked());
        EXPECT_TRUE(m->MiniViewMenu->Checked());
        EXPECT_TRUE(m->BackgroundMenu->Checked());
        EXPECT_FALSE(m->VisAutoMenu->Checked());
        for (Int32 v = 0; v < 4; ++v) EXPECT_EQ(m->ViewMenus[v]->Checked(), v == 3) << v;
    });
    EXPECT_TRUE(checked);
    // Visible, Mini view, Background, Auto, then the views: the seventh
    // selectable item is "Meter".
    Drive(b, m->OSDMenu, Ed(b)->OSD(), Down(7, NavEnter));
    EXPECT_EQ(b->FParams[1], 2);
    EXPECT_EQ(a->FParams[1], 1);
    // The first is "Visible": its box toggles with its handler.
    Drive(a, m->OSDMenu, Ed(a)->OSD(), Down(1, NavEnter));
    EXPECT_FALSE(Ed(a)->VisibleBox->Down());
    EXPECT_FALSE(Ed(a)->OSD()->GetVisible_Anim());
    EXPECT_TRUE(Ed(b)->VisibleBox->Down());
    // "Auto" follows its own check.
    Drive(a, m->OSDMenu, Ed(a)->OSD(), Down(4, NavEnter));
    EXPECT_FALSE(a->FAutoView);
    // "View settings" asks the host to show the settings.
    Host->ClearLog();
    Drive(a, m->OSDMenu, Ed(a)->OSD(), Down(9, NavEnter));
    const auto d = Dispatches();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].first, "53");
    EXPECT_EQ(d[0].second, std::make_pair(0, 1));
}

TEST_F(SharedMenus, TheHoldMenuHoldsTheHostsEntries) {
    TTestPlug* p = Make();
    TSynthResModule* m = SynthResModule;
    const std::vector<std::vector<THostMenuEntry>> cases = {
        {},
        {{"Link", 2}},
        {{"Link", 2}, {"Learn", 1}},
    };
    for (const auto& entries : cases) {
        SCOPED_TRACE(entries.size());
        Host->ParamMenus[0] = entries;
        bool looked = false;
        Drive(p, m->WheelMenu, Ed(p)->HoldBtn, {0, NavEscape}, [&] {
            looked = true;
            TMenuItem* root = m->WheelMenu->Items();
            ASSERT_EQ(root->Count(), 2 + Int32(entries.size()));
            EXPECT_EQ(root->Items(0)->Caption, L"&Reset");
            EXPECT_FALSE(root->Items(1)->Visible()); // the line after it
            for (size_t i = 0; i < entries.size(); ++i) {
                TMenuItem* it = root->Items(2 + Int32(i));
                EXPECT_EQ(it->Caption, Utf8ToWide(entries[i].Caption));
                EXPECT_EQ(it->Checked(), (entries[i].Flags & 2) != 0);
                EXPECT_EQ(it->Enabled, (entries[i].Flags & 1) == 0);
                EXPECT_EQ(it->Tag, NativeInt(i));
            }
        });
        EXPECT_TRUE(looked);
    }
    // A click on the first host entry tells the host: command 0 (parameter, entry).
    Host->ParamMenus[0] = {{"Link", 0}};
    Host->ClearLog();
    Drive(p, m->WheelMenu, Ed(p)->HoldBtn, Down(2, NavEnter));
    const auto d = Dispatches();
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.back().first, "0");
    EXPECT_EQ(d.back().second, std::make_pair(0, 0));
    // "&Reset" puts the button back to its default, up.
    Ed(p)->HoldBtn->SetDownAndClick(true, true);
    Drive(p, m->WheelMenu, Ed(p)->HoldBtn, Down(1, NavEnter));
    EXPECT_FALSE(Ed(p)->HoldBtn->Down());
    EXPECT_EQ(p->FHold.load(), 0);
}

TEST_F(SharedMenus, TheNoteMenuSetsTheOscilloscopeUpdateToANotesPeriod) {
    TTestPlug* a = Make(0xA);
    TTestPlug* b = Make(0xB);
    TSynthResModule* m = SynthResModule;
    TMenuItem* root = m->KeyMenu->Items();
    ASSERT_EQ(root->Count(), 37);
    EXPECT_EQ(root->Items(1)->Caption, L"C0");
    EXPECT_EQ(root->Items(36)->Caption, L"B2");
    for (Int32 i = 1; i <= 36; ++i) EXPECT_EQ(root->Items(i)->Break == mbBarBreak, (i - 1) % 12 == 0) << i;
    // "Default", then C0 .. A0: A0 is 55 Hz, a period of 18.18 ms.
    Drive(b, m->KeyMenu, Ed(b)->BlockLWheel, Down(11, NavEnter));
    EXPECT_EQ(Ed(b)->BlockLWheel->Value(), 1818);
    EXPECT_EQ(Ed(a)->BlockLWheel->Value(), 1000);
    struct Case {
        const wchar_t* note;
        Int32 tag, value;
    };
    for (const Case& c : {Case{L"C0", 3058, 3058}, Case{L"G2", 510, 510}, Case{L"G#2", 482, 500}, Case{L"B2", 405, 500},
                          Case{L"Default", 1000, 1000}}) {
        SCOPED_TRACE(testing::Message() << c.note);
        TMenuItem* item = nullptr;
        for (Int32 i = 0; i < root->Count(); ++i)
            if (root->Items(i)->Caption == c.note) item = root->Items(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->Tag, c.tag);
        item->Click();
        EXPECT_EQ(Ed(b)->BlockLWheel->Value(), c.value);
    }
    // The current editor goes with its editor.
    Release(b);
    EXPECT_EQ(CurrentEditor, nullptr);
}
