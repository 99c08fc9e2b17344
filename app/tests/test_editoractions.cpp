// Every action the window and the settings panel offer a user, driven by
// mouse messages posted to the real windows as the system delivers them,
// with the real editor wired to a real instance: what reaches the window,
// the analysis and the host.
#include <gtest/gtest.h>
#include <windows.h>

#include "../../controls/tests/MenuScriptKit.h"
#include "EditorTestKit.h"
#include "SynthOSDForm.h"
#include "SynthResModule.h"
#include "WAVScope.h"

using namespace lctest;

namespace {
constexpr Int32 NavDown = 41, NavEnter = 10;

class EditorActions : public SynthEditor {
  protected:
    TMenuScript Script;
    TTestPlug* P = nullptr;
    TSynthEditorForm* E = nullptr;
    HWND Wnd = nullptr;

    void TearDown() override {
        if (P) P->HostCommand(0, 0, 0);
        SynthEditor::TearDown();
        FreeAndNil(ComboMenu);
    }
    // An instance at 44100 Hz with its panel in the host's window and its
    // window shown, in View.
    void Open(Int32 View = 0) {
        P = Make();
        E = Ed(P);
        P->HostCommand(4, 0, 44100);
        ShowWindow(Host->MainWindow(), SW_SHOWNOACTIVATE);
        ShowWindow(Host->HostWindow(), SW_SHOWNOACTIVATE);
        P->HostCommand(0, 0, testhost::intptr(Host->HostWindow()));
        P->SetViewMode(View);
        E->OSD()->SetNoAnimation(true);
        E->OSD()->ShowLayered();
        Host->Pump();
        Wnd = E->OSD()->Handle();
        Host->ClearLog();
    }
    // The window nearest C that has a handle, and C's point there.
    static HWND WindowOf(TControl* C, TPoint At, POINT& Client) {
        const TPoint s = C->ClientToScreen(At);
        TControl* w = C;
        while (w && !(dynamic_cast<TWinControl*>(w) && static_cast<TWinControl*>(w)->HandleAllocated())) w = w->Parent();
        if (!w) return nullptr;
        HWND h = static_cast<TWinControl*>(w)->Handle();
        Client = POINT{s.X, s.Y};
        ScreenToClient(h, &Client);
        return h;
    }
    static TPoint Middle(TControl* C) { return MakePoint(C->Width() / 2, C->Height() / 2); }
    // A press and release of the left button on C (at its middle by default).
    void Click(TControl* C, TPoint At = {-1, -1}) {
        if (At.X < 0) At = Middle(C);
        POINT c;
        HWND h = WindowOf(C, At, c);
        ASSERT_NE(h, nullptr);
        Host->PostMouse(h, WM_MOUSEMOVE, c.x, c.y);
        Host->PostMouse(h, WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        Host->PostMouse(h, WM_LBUTTONUP, c.x, c.y);
        Host->Pump();
    }
    // Notches of the wheel over C (positive: away from the user), at its
    // middle by default.
    void Wheel(TControl* C, Int32 Notches, TPoint At = {-1, -1}) {
        if (At.X < 0) At = Middle(C);
        POINT c;
        HWND h = WindowOf(C, At, c);
        ASSERT_NE(h, nullptr);
        const TPoint s = C->ClientToScreen(At);
        Host->PostMouse(h, WM_MOUSEMOVE, c.x, c.y);
        PostMessageW(h, WM_MOUSEWHEEL, MAKEWPARAM(0, Int16(120 * Notches)), MAKELPARAM(s.X, s.Y));
        Host->Pump();
    }
    // A left drag on C from its middle by Dy pixels (upward for a negative Dy).
    void Drag(TControl* C, Int32 Dy) {
        POINT c;
        HWND h = WindowOf(C, Middle(C), c);
        ASSERT_NE(h, nullptr);
        Host->PostMouse(h, WM_MOUSEMOVE, c.x, c.y);
        Host->PostMouse(h, WM_LBUTTONDOWN, c.x, c.y, MK_LBUTTON);
        for (Int32 i = 1; i <= 4; ++i) Host->PostMouse(h, WM_MOUSEMOVE, c.x, c.y + Dy * i / 4, MK_LBUTTON);
        Host->PostMouse(h, WM_LBUTTONUP, c.x, c.y + Dy);
        Host->Pump();
    }
    void PostWindow(UINT Message, Int32 X, Int32 Y, WPARAM Keys = 0) {
        Host->PostMouse(Wnd, Message, X, Y, Keys);
        Host->Pump();
    }
    // A reading under the mouse in the window.
    void Hover() {
        const TRect v = E->OSD()->FViewRect;
        PostWindow(WM_MOUSEMOVE, v.Left + 20, v.Top + 4);
        ASSERT_NE(E->OSD()->FHintBand.Top, INT_MAX);
        ASSERT_FALSE(E->OSD()->FHintText.empty());
    }
    void ExpectNoReading() {
        EXPECT_EQ(E->OSD()->FHintBand.Top, INT_MAX);
        EXPECT_TRUE(E->OSD()->FHintText.empty());
    }
    // Runs the script's steps in the menu that a click of the left or right
    // button at client point At of H opens.
    void ClickIntoMenu(HWND H, POINT At, bool Right) {
        POINT s = At;
        ClientToScreen(H, &s);
        Script.Run([&] {
            TMenuScript::PostMouse(H, Right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, MakePoint(s.x, s.y),
                                   Right ? MK_RBUTTON : MK_LBUTTON);
            TMenuScript::PostMouse(H, Right ? WM_RBUTTONUP : WM_LBUTTONUP, MakePoint(s.x, s.y));
            PumpMenuMessages();
        });
        PumpMenuMessages();
        EXPECT_FALSE(IsQuickMenuActive());
    }
    // Opens the window's menu with a right click and walks Down items down,
    // then takes the item with the host's navigation codes.
    void WindowMenu(Int32 Down) {
        SetCursorPos(2, 2);
        for (Int32 i = 0; i < Down; ++i) Script.Then([this] { P->HostCommand(23, NavDown, 1); });
        Script.Then([this] { P->HostCommand(23, NavEnter, 1); });
        const TRect v = E->OSD()->FViewRect;
        ClickIntoMenu(Wnd, POINT{v.Left + 20, v.Top + 4}, true);
    }
    Int32 ParamChanges() { return Count(1); }
};
} // namespace

// The last reading goes when the mini view comes or goes, from the box and
// from the window's menu alike.
TEST_F(EditorActions, SwitchingTheMiniViewClearsTheReadingFromTheBoxAndTheMenu) {
    Open();
    TSynthOSDForm* w = E->OSD();
    // A mini rectangle of the window's own size: no resize clears the
    // reading on the way.
    const TRect normal = w->LayeredBounds();
    const TRect mini = MakeRect(700, 500, 700 + normal.Width(), 500 + normal.Height());
    w->FViewRects[1] = mini;
    Hover();
    Click(E->MiniViewBox);
    EXPECT_TRUE(E->MiniViewBox->Down());
    EXPECT_TRUE(w->FMiniView);
    EXPECT_EQ(w->LayeredBounds(), mini);
    ExpectNoReading();
    Click(E->MiniViewBox);
    EXPECT_FALSE(w->FMiniView);
    Hover();
    WindowMenu(2); // Visible, Mini view
    EXPECT_TRUE(E->MiniViewBox->Down());
    EXPECT_TRUE(w->FMiniView);
    ExpectNoReading();
}

TEST_F(EditorActions, TheWindowsMouseShortcutsReachTheEditorAndTheHost) {
    Open();
    TSynthOSDForm* w = E->OSD();
    const TRect start = w->LayeredBounds();
    const Int32 x = w->FViewRect.Left + 30, y = w->FViewRect.Top + 10;
    // A left press clears the reading.
    Hover();
    PostWindow(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
    PostWindow(WM_LBUTTONUP, x, y);
    ExpectNoReading();
    // A middle click holds: the button, the audio and the host's parameter.
    PostWindow(WM_MBUTTONDOWN, x, y, MK_MBUTTON);
    PostWindow(WM_MBUTTONUP, x, y);
    EXPECT_TRUE(E->HoldBtn->Down());
    EXPECT_EQ(P->FHold.load(), 1);
    EXPECT_EQ(ParamChanges(), 1);
    // Ctrl with the left button releases it again, without moving the window.
    PostWindow(WM_LBUTTONDOWN, x, y, MK_LBUTTON | MK_CONTROL);
    PostWindow(WM_MOUSEMOVE, x + 30, y + 10, MK_LBUTTON | MK_CONTROL);
    PostWindow(WM_LBUTTONUP, x + 30, y + 10, MK_CONTROL);
    EXPECT_FALSE(E->HoldBtn->Down());
    EXPECT_EQ(P->FHold.load(), 0);
    EXPECT_EQ(w->LayeredBounds(), start);
    // The extra buttons step the sheets and with them the view.
    PostWindow(WM_XBUTTONDOWN, x, y, MAKEWPARAM(0, XBUTTON1));
    EXPECT_EQ(P->FParams[1], 1);
    EXPECT_EQ(E->SheetSelect->ActiveSheet(), E->Sheets[1]);
    PostWindow(WM_XBUTTONDOWN, x, y, MAKEWPARAM(0, XBUTTON2));
    PostWindow(WM_XBUTTONDOWN, x, y, MAKEWPARAM(0, XBUTTON2));
    EXPECT_EQ(P->FParams[1], 3);
    // A double click toggles the mini view both ways.
    w->FViewRects[1] = MakeRect(900, 600, 971, 671);
    PostWindow(WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    PostWindow(WM_LBUTTONUP, x, y);
    EXPECT_TRUE(E->MiniViewBox->Down());
    EXPECT_EQ(w->LayeredBounds(), MakeRect(900, 600, 971, 671));
    PostWindow(WM_LBUTTONDBLCLK, 30, 30, MK_LBUTTON);
    PostWindow(WM_LBUTTONUP, 30, 30);
    EXPECT_FALSE(E->MiniViewBox->Down());
    EXPECT_EQ(w->LayeredBounds(), start);
    // Sizing by the bottom-right corner to a square picks the vectorscope;
    // the window keeps the new size and is laid out for it.
    P->SetViewMode(0);
    const Int32 cx = start.Width() - 2, cy = start.Height() - 2;
    PostWindow(WM_MOUSEMOVE, cx, cy);
    PostWindow(WM_LBUTTONDOWN, cx, cy, MK_LBUTTON);
    PostWindow(WM_MOUSEMOVE, cx + 150 - start.Width(), cy + 150 - start.Height() + 50, MK_LBUTTON);
    PostWindow(WM_MOUSEMOVE, cx + 150 - start.Width(), cy + 150 - start.Height(), MK_LBUTTON);
    PostWindow(WM_LBUTTONUP, cx + 150 - start.Width(), cy + 150 - start.Height());
    EXPECT_NEAR(w->LayeredBounds().Width(), 150, 1); // on the sizing grid
    EXPECT_NEAR(w->LayeredBounds().Height(), 150, 1);
    EXPECT_EQ(P->FParams[1], 3);
    EXPECT_EQ(E->SheetSelect->ActiveSheet(), E->Sheets[3]);
    EXPECT_EQ(w->FViewRects[0], w->LayeredBounds());
    // The window's menu: "Meter", the seventh item.
    WindowMenu(7);
    EXPECT_EQ(P->FParams[1], 2);
    EXPECT_EQ(E->SheetSelect->ActiveSheet(), E->Sheets[2]);
}

TEST_F(EditorActions, ThePanelsBoxesKnobsAndButtonsApplyTheirSettings) {
    Open();
    TSynthOSDForm* w = E->OSD();
    struct Box {
        const char* what;
        TVectorCheckBox* box;
        std::function<bool()> applied; // what the setting changed, once the box went up
    };
    const Box boxes[] = {
        {"pinch", E->PinchBox, [&] { return !w->FPinch; }},
        {"interpolate", E->InterpolateBox, [&] { return E->Scope()->FMinMaxThreshold == 0; }},
        // Solid is disabled without a background, and keeps its setting.
        {"background", E->EnableBackgroundBox,
         [&] { return !w->FBackground && !E->ClickableBox->Enabled() && E->ClickableBox->Down(); }},
        {"stay on top", E->StayOnTopBox, [&] { return w->FormStyle() == fsNormal; }},
        {"solid", E->ClickableBox, [&] { return !w->FSolid && !w->TakesMouse(); }},
        {"visible", E->VisibleBox,
         [&] {
             // Halfway, the transition's direction shows: a hide.
             w->SetAnimPos(0.5f);
             const bool hiding = !w->GetVisible_Anim();
             w->SetAnimPos(0);
             return hiding;
         }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.what);
        ASSERT_TRUE(b.box->Down());
        Click(b.box);
        EXPECT_FALSE(b.box->Down());
        EXPECT_TRUE(b.applied());
        Click(b.box);
        EXPECT_TRUE(b.box->Down());
    }
    // Knobs: the wheel steps them, a drag moves them; each change applies.
    const Int32 gain = E->GainWheel->Value();
    Wheel(E->GainWheel, 1);
    EXPECT_GT(E->GainWheel->Value(), gain);
    EXPECT_GT(E->Scope()->FVisualGain, 1.0f);
    EXPECT_NE(LastHint(), "");
    const Int32 corners = E->CornerSizeWheel->Value();
    Drag(E->CornerSizeWheel, -40);
    EXPECT_GT(E->CornerSizeWheel->Value(), corners);
    EXPECT_FLOAT_EQ(w->FCornerScale, E->CornerSizeWheel->Value() / 256.0f);
    // A bevel makes the Glow box usable; it keeps its setting while disabled.
    // (Dragged in steps: the knob pauses at 0.)
    for (int i = 0; i < 6 && E->ReflectAWheel->Value() >= 0; ++i) Drag(E->ReflectAWheel, 100);
    ASSERT_LT(E->ReflectAWheel->Value(), 0);
    ASSERT_TRUE(E->BevelGlowBox->Enabled());
    Click(E->BevelGlowBox);
    EXPECT_FALSE(E->BevelGlowBox->Down());
    EXPECT_FALSE(w->FBevelGlow);
    Click(E->BevelGlowBox);
    EXPECT_TRUE(w->FBevelGlow);
    for (int i = 0; i < 20 && E->ReflectAWheel->Value() <= 0; ++i) Wheel(E->ReflectAWheel, 1);
    ASSERT_GT(E->ReflectAWheel->Value(), 0);
    EXPECT_FALSE(E->BevelGlowBox->Enabled());
    EXPECT_TRUE(E->BevelGlowBox->Down());
    // A colour knob edits the current target.
    const Int32 opacity = E->ColorTargets()[0].ObjectOpacity;
    Wheel(E->COAWheel, -2);
    EXPECT_LT(E->ColorTargets()[0].ObjectOpacity, opacity);
    // The oscilloscope's update knob reconfigures the analysis.
    const Int32 hop = P->FMonitor->FHop;
    Wheel(E->BlockLWheel, 3);
    EXPECT_GT(E->BlockLWheel->Value(), 1000);
    EXPECT_GT(P->FMonitor->FHop, hop);
    // The Hold button: a click holds and tells the host.
    Click(E->HoldBtn);
    EXPECT_TRUE(E->HoldBtn->Down());
    EXPECT_EQ(P->FHold.load(), 1);
    EXPECT_EQ(ParamChanges(), 1);
    Click(E->HoldBtn);
    EXPECT_EQ(P->FHold.load(), 0);
    // The title label asks the host for the title.
    Host->PromptAnswer = "Bus 2";
    Click(E->TitleLabel);
    EXPECT_EQ(Count(27), 1);
    EXPECT_EQ(w->FTitle, L"Bus 2");
    // The wheel over the panel's free part steps the sheets, the other way round.
    const Int32 view = P->FParams[1];
    Wheel(E->SynthPanel, -1, MakePoint(E->SynthPanel->Width() - 3, 150));
    EXPECT_EQ(P->FParams[1], (view + 1) % 4);
    // A sheet's tab in the selector picks its view.
    for (Int32 sheet : {2, 1}) {
        SCOPED_TRACE(sheet);
        Click(E->SheetSelect->GetTab(sheet));
        EXPECT_EQ(P->FParams[1], sheet);
    }
}

// A drop-down choice made in its list: the band count reaches the analysis.
TEST_F(EditorActions, ADropDownChoiceReconfiguresTheAnalysis) {
    Open(1);
    const Int32 locks = Host->LockCalls();
    SetCursorPos(2, 2);
    // "8192 bands", three lines below the chosen "1024 bands".
    for (int i = 0; i < 3; ++i) Script.Then([] { TMenuScript::PostKey(VK_DOWN); });
    Script.Key(VK_RETURN);
    POINT c;
    HWND h = WindowOf(E->SpecMaxBandSelect, Middle(E->SpecMaxBandSelect), c);
    ASSERT_NE(h, nullptr);
    ClickIntoMenu(h, c, false);
    EXPECT_EQ(E->SpecMaxBandSelect->GetItemIndex(), 8);
    EXPECT_EQ(P->FMaxBands, 8192);
    EXPECT_GT(Host->LockCalls(), locks); // the analysis was reconfigured
}
