// The visualisation window's state as the system sees it: style bits,
// parent, window margins and the blur region handed to the late-bound blur
// function. Without a compositor only the arguments can be checked.
#include "SynthOSDForm.h"

#include <gtest/gtest.h>

#include "OSDTestKit.h"
#include "DSP_IPP.h"
#include "QuickSysUtils.h"
#include "WPControl.h"

using namespace lctest;

namespace {
// The initialiser runs the registration before main starts the tests. Googletest takes ownership
// of the environment, so nothing here deletes it.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new TOSDEnvironment);

LONG_PTR ExStyle(TWinControl* F) { return GetWindowLongPtrW(F->Handle(), GWL_EXSTYLE); }

// What the blur function was last given.
struct TBlurCall {
    Int32 Calls = 0;
    bool Enable = false;
    bool HasRegion = false;
    RECT Box{};
    Int32 BoxKind = 0; // GetRgnBox: SIMPLEREGION for a plain rectangle
};
// A global because the blur function is a plain function pointer with no room for a context. Tests
// clear it just before the step they measure.
TBlurCall Blur;

// The region is measured during the call, so the test does not rely on the handle staying valid
// afterwards. hRgnBlur has meaning only when DWM_BB_BLURREGION is set; without it BoxKind becomes
// 0 and Box keeps its earlier value.
HRESULT WINAPI FakeBlur(HWND, const DWM_BLURBEHIND* B) {
    ++Blur.Calls;
    Blur.Enable = B->fEnable != 0;
    Blur.HasRegion = (B->dwFlags & DWM_BB_BLURREGION) != 0;
    Blur.BoxKind = Blur.HasRegion ? GetRgnBox(B->hRgnBlur, &Blur.Box) : 0;
    return S_OK;
}
HRESULT WINAPI FakeComposition(BOOL* On) {
    *On = TRUE;
    return S_OK;
}

class SynthOSDForm : public testing::Test {
  public:
    TSynthOSDForm* Form = nullptr;
    // These initialisers run when the fixture is constructed, before SetUp overwrites the
    // pointers, so they hold the real functions for TearDown to put back.
    decltype(VistaUtil::DwmEnableBlurBehindWindow) OldBlur = VistaUtil::DwmEnableBlurBehindWindow;
    decltype(VistaUtil::DwmIsCompositionEnabled) OldComp = VistaUtil::DwmIsCompositionEnabled;
    void SetUp() override {
        Blur = {};
        VistaUtil::DwmEnableBlurBehindWindow = &FakeBlur;
        VistaUtil::DwmIsCompositionEnabled = &FakeComposition;
        // Created only after both fakes are in place, so blur calls made while the form is built
        // also land in the fake.
        Form = New<TSynthOSDForm>(nullptr);
        Form->SetLayeredBounds(MakeRect(600, 200, 901, 325), false);
    }
    void TearDown() override {
        FreeAndNil(Form);
        // Messages left over from the form are drained while the fakes are still installed; the
        // real functions return only after that.
        PumpQueued();
        VistaUtil::DwmEnableBlurBehindWindow = OldBlur;
        VistaUtil::DwmIsCompositionEnabled = OldComp;
    }
};
} // namespace

TEST_F(SynthOSDForm, CreatedState) {
    EXPECT_TRUE(Form->NoActivate());
    EXPECT_EQ(Form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(Form->BorderStyle(), TFormBorderStyle::bsNone);
    EXPECT_EQ(Form->ClientMargins(), MakeRect(9, 9, 9, 9));
    EXPECT_EQ(Form->MinMax(), MakeRect(41, 41, 1041, 791));
    EXPECT_EQ(Form->SizingSnap(), MakePoint(2, 2));
    EXPECT_EQ(Form->FTitle, L"Lumacrest");
    EXPECT_EQ(Form->FReflection, 64);
    EXPECT_TRUE(Form->FBackground);
    EXPECT_TRUE(Form->FSolid);
    EXPECT_FALSE(Form->FOnDesktop);
    EXPECT_TRUE(Form->FPinch);
    // INT_MAX as the top marks that there is no hint band.
    EXPECT_EQ(Form->FHintBand.Top, INT_MAX);
    EXPECT_EQ(Form->FLabelStrip[0], INT_MAX);
    EXPECT_TRUE(Form->GetHitTest());
    // Without an instance nothing is laid out and the blur stays off.
    EXPECT_EQ(Form->FBlurCorner, -1);
    EXPECT_EQ(Form->AnimType(), atShrink);
}

TEST_F(SynthOSDForm, StyleBitsFollowTheOptions) {
    Form->ShowLayered();
    PumpQueued();
    const LONG_PTR ex = ExStyle(Form);
    EXPECT_NE(ex & WS_EX_LAYERED, 0);
    EXPECT_NE(ex & WS_EX_TOPMOST, 0);
    EXPECT_EQ(ex & WS_EX_TRANSPARENT, 0);
    // A click does not activate it.
    EXPECT_EQ(SendMessageW(Form->Handle(), WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);

    // Clicks pass through unless the window is both solid and has its background: of the four
    // combinations only true, true keeps the hit test.
    struct Case {
        bool Solid, Background, ClickThrough;
    } cases[] = {{true, true, false}, {false, true, true}, {true, false, true}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("solid ") + (c.Solid ? "on" : "off") + ", background " + (c.Background ? "on" : "off"));
        Form->FSolid = c.Solid;
        Form->FBackground = c.Background;
        Form->ApplyWindowMode();
        EXPECT_EQ(Form->GetHitTest(), !c.ClickThrough);
        Form->ShowLayered();
        PumpQueued();
        // The hit test already follows from ApplyWindowMode, but the style bit is read only after
        // the window is shown, the queue drained and the style updated.
        Form->UpdateExStyle();
        EXPECT_EQ((ExStyle(Form) & WS_EX_TRANSPARENT) != 0, c.ClickThrough);
    }
}

TEST_F(SynthOSDForm, OnDesktopParentsToTheDesktopWindow) {
    Form->FOnDesktop = true;
    Form->ApplyWindowMode();
    EXPECT_EQ(Form->ParentWindow(), GetDesktopWindow());
    // The fixture never showed the form, so this proves that changing the parent does not show it
    // as a side effect.
    EXPECT_FALSE(Form->Visible());
    Form->FOnDesktop = false;
    Form->ApplyWindowMode();
    EXPECT_EQ(Form->ParentWindow(), nullptr);
}

TEST_F(SynthOSDForm, WindowMarginsForReflectionOrBevel) {
    Form->SetLayeredBounds(MakeRect(0, 0, 300, 600), false);
    // The reflection takes a third of the height, at most 100: 600 / 3 = 200 is cut to 100, while
    // 150 / 3 = 50 fits.
    EXPECT_EQ(Form->WindowMargins(), MakeRect(0, 0, 0, 100));
    Form->SetLayeredBounds(MakeRect(0, 0, 300, 150), false);
    EXPECT_EQ(Form->WindowMargins(), MakeRect(0, 0, 0, 50));
    // The bevel sets the margins only once the reflection is off. The next bounds differ by one
    // row from the last ones, so they are a real change.
    Form->FReflection = 0;
    Form->FBevelWidth = 2;
    Form->SetLayeredBounds(MakeRect(0, 0, 300, 151), false);
    EXPECT_EQ(Form->WindowMargins(), MakeRect(2, 2, 2, 2));
}

TEST_F(SynthOSDForm, BlurRegionReachesTheBlurFunction) {
    Form->ShowLayered();
    PumpQueued();
    Form->FBlurRect = MakeRect(0, 0, 301, 125);
    struct Case {
        const char* Name;
        Int32 Corner;
        bool BlurOn, Opaque, Enable, HasRegion;
        Int32 Kind;
        // The box as GetRgnBox reports it. A rounded GDI region stops one pixel short at the right
        // and bottom, so a request for 302 x 126 measures 301 x 125.
        RECT Box;
    } cases[] = {
        {"rounded", 33, true, false, true, true, COMPLEXREGION, {0, 0, 301, 125}},
        {"rounded, opaque border", 33, true, true, true, true, COMPLEXREGION, {2, 2, 299, 123}},
        {"square", 1, true, true, true, true, SIMPLEREGION, {0, 0, 301, 125}},
        {"option off", 33, false, false, false, false, 0, {}},
        {"no frame", -1, true, false, false, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Form->FBlurCorner = c.Corner;
        Form->FBlurBehind = c.BlurOn;
        Form->FBorderOpaque = c.Opaque;
        Blur = {};
        Form->UpdateBlurBehind();
        // One call in every case, including the disabled ones: switching the blur off has to reach
        // the system too.
        EXPECT_EQ(Blur.Calls, 1);
        EXPECT_EQ(Blur.Enable, c.Enable);
        EXPECT_EQ(Blur.HasRegion, c.HasRegion);
        if (c.HasRegion) {
            EXPECT_EQ(Blur.BoxKind, c.Kind);
            EXPECT_EQ(Blur.Box.left, c.Box.left);
            EXPECT_EQ(Blur.Box.top, c.Box.top);
            EXPECT_EQ(Blur.Box.right, c.Box.right);
            EXPECT_EQ(Blur.Box.bottom, c.Box.bottom);
        }
    }
    // The composition change recomputes it.
    Form->FBlurCorner = 33;
    Form->FBlurBehind = true;
    Blur = {};
    SendMessageW(Form->Handle(), 0x031E, 0, 0);
    EXPECT_GE(Blur.Calls, 1);
    EXPECT_TRUE(Blur.Enable);
}
