// The caption bar on its forms: colours, the sober opacity, the drag that
// moves an unpainted form, the double click; and the unpainted form's
// caption text, modal run and modal mouse hook.
#include <gtest/gtest.h>

#include "NewCaption.h"
#include "FormTestKit.h"
#include "QuickFont.h"
#include "WPControl_Forms.h"

using namespace lctest;

namespace {
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new QuickControlsEnvironment);
testing::Environment* const Env2 = testing::AddGlobalTestEnvironment(new WorkAreasEnvironment);

TUnpaintedWPForm* NewDialog(Int32 X = 300, Int32 Y = 300) {
    auto* f = New<TUnpaintedWPForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(X, Y, 200, 100);
    return f;
}
} // namespace

TEST(NewCaption, FollowsTheFormsTextAndItsOwner) {
    TUnpaintedWPForm* f = NewDialog();
    f->SetText(L"first");
    auto* bar = New<TNewCaption>(f);
    bar->SetParent(f);
    EXPECT_EQ(f->CaptionBar(), bar);
    EXPECT_EQ(bar->Text(), L"first");
    f->SetText(L"second");
    EXPECT_EQ(bar->Text(), L"second");
    FreeAndNil(bar);
    EXPECT_EQ(f->CaptionBar(), nullptr);
    f->SetText(L"third"); // no caption bar any more
    FreeAndNil(f);
    // Without a form owner nothing is followed or moved.
    auto* lone = New<TNewCaption>(nullptr);
    lone->Loaded(); // its font was never named
    EXPECT_EQ(lone->QuickFont()->Name, L"P_TitleBar");
    lone->SetActiveLevel(0.5f);
    lone->MouseDown(mbLeft, ssLeft, 1, 1);
    lone->MouseMove(ssLeft, 30, 30);
    lone->DblClick();
    EXPECT_EQ(lone->ActiveLevel(), 0.5f);
    FreeAndNil(lone);
}

TEST(NewCaption, ColoursAndOpacityFollowTheActiveLevel) {
    auto* bar = New<TNewCaption>(nullptr);
    // System colours are resolved before they are blended.
    bar->SetActiveLevel(1.0f);
    EXPECT_EQ(static_cast<Cardinal>(bar->Color()), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(static_cast<Cardinal>(bar->QuickFont()->Color), GetSysColor(COLOR_CAPTIONTEXT));
    bar->SetActiveLevel(0.0f);
    EXPECT_EQ(static_cast<Cardinal>(bar->Color()), GetSysColor(COLOR_INACTIVECAPTION));
    bar->SetActiveColor(static_cast<TColor>(0x0000FF));
    bar->SetInactiveColor(static_cast<TColor>(0xFF0000));
    bar->SetActiveLevel(0.5f);
    EXPECT_EQ(static_cast<Cardinal>(bar->Color()), 0x7F007Fu);
    // The background as painted into the compositor's target.
    TDIB* t = NewTarget(60, 20, 0);
    bar->SetBounds(0, 0, 60, 20);
    QuickCanvasOf(bar)->DIB = t;
    bar->Paint();
    QuickCanvasOf(bar)->DIB = nullptr;
    EXPECT_EQ(PixelAt(t, 2, 2), 0xFF7F007Fu);
    FreeAndNil(t);
    bar->SetStyle(CS_Sober);
    bar->SetActiveLevel(0.0f);
    EXPECT_EQ(bar->FPaintAlpha, 128);
    bar->SetActiveLevel(1.0f);
    EXPECT_EQ(bar->FPaintAlpha, 256);
    FreeAndNil(bar);
}

TEST(NewCaption, DragMovesTheFormPastTheThreshold) {
    TUnpaintedWPForm* f = NewDialog();
    f->ShowNoActivate();
    auto* bar = New<TNewCaption>(f);
    bar->SetParent(f);
    bar->HandleNeeded();
    SetCapture(bar->Handle());
    bar->MouseDown(mbLeft, ssLeft, 10, 10);
    bar->MouseMove(ssLeft, 11, 10);
    EXPECT_EQ(f->Left(), 300);
    bar->MouseMove(ssLeft, 12, 10); // reaches the threshold: switches only
    EXPECT_EQ(f->Left(), 300);
    bar->MouseMove(ssLeft, 30, 15);
    EXPECT_EQ(f->Left(), 320);
    EXPECT_EQ(f->Top(), 305);
    // Without the left button, or without the capture, moves are ignored.
    bar->MouseMove(0, 60, 15);
    EXPECT_EQ(f->Left(), 320);
    ReleaseCapture();
    bar->MouseMove(ssLeft, 60, 15);
    EXPECT_EQ(f->Left(), 320);
    FreeAndNil(f);
}

TEST(NewCaption, TouchPanOnTheCaptionDragsItsVectorForm) {
    // Client (300, 300, 600, 100) in a sizable frame of 6, the bar at its top.
    auto* f = New<TVectorForm>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(300, 300, 600, 100);
    f->ApplyStyle(4);
    auto* bar = New<TNewCaption>(f);
    bar->SetParent(f);
    f->ShowNoActivate();
    PumpMessages();
    const TPoint barAt = bar->ClientToScreen(TPoint{});
    ASSERT_GE(barAt.X - f->Left(), 2);
    // A finger as the system reports it: in the bar's client coordinates.
    const auto pan = [&](TPoint Screen, TInteractiveGestureFlags Flags) {
        TGestureEventInfo e;
        e.GestureID = igiPan;
        e.Flags = Flags;
        e.Location = bar->ScreenToClient(Screen);
        bool handled = false;
        bar->DoGesture(e, handled);
        return handled;
    };
    // 94 in the bar lies past the corner zone (96 wide) of the form's edge
    // in the form's coordinates: the pan moves the form instead of sizing it.
    const TPoint start{barAt.X + 94, barAt.Y + 5};
    EXPECT_TRUE(pan(start, gfBegin));
    EXPECT_EQ(f->DragCode(), -1); // touch moves at once
    EXPECT_TRUE(pan(TPoint{start.X + 30, start.Y + 20}, 0));
    EXPECT_EQ(f->Left(), 324);
    EXPECT_EQ(f->Top(), 314);
    EXPECT_EQ(f->Width(), 612);
    EXPECT_TRUE(pan(TPoint{start.X + 50, start.Y + 10}, gfEnd));
    EXPECT_EQ(f->Left(), 344);
    EXPECT_EQ(f->Top(), 304);
    EXPECT_EQ(f->DragCode(), -2);
    // A pan near the bar's left end sizes from the form's top-left corner.
    const TPoint bl = bar->ClientToScreen(TPoint{});
    EXPECT_TRUE(pan(TPoint{bl.X + 10, bl.Y + 5}, gfBegin));
    EXPECT_EQ(f->DragCode(), 4);
    EXPECT_TRUE(pan(TPoint{bl.X + 10, bl.Y + 5}, gfEnd));
    // Without a vector form owner the gesture is not taken.
    auto* lone = New<TNewCaption>(nullptr);
    bool handled = false;
    TGestureEventInfo e;
    e.GestureID = igiPan;
    e.Flags = gfBegin;
    lone->DoGesture(e, handled);
    EXPECT_FALSE(handled);
    FreeAndNil(lone);
    FreeAndNil(f);
}

TEST(NewCaption, DoubleClickMaximisesOnlyWithoutAReducedMaximum) {
    TUnpaintedWPForm* f = NewDialog();
    f->ShowNoActivate();
    auto* bar = New<TNewCaption>(f);
    bar->SetParent(f);
    f->DirectMinMax().Right = 500;
    bar->DblClick();
    EXPECT_FALSE(f->GetMaximized());
    f->DirectMinMax().Right = 8192;
    bar->DblClick();
    EXPECT_TRUE(f->GetMaximized());
    // A maximised form is not moved by its caption.
    const Int32 left = f->Left();
    bar->HandleNeeded();
    SetCapture(bar->Handle());
    bar->MouseDown(mbLeft, ssLeft, 10, 10);
    bar->MouseMove(ssLeft, 14, 10);
    bar->MouseMove(ssLeft, 40, 10);
    EXPECT_EQ(f->Left(), left);
    ReleaseCapture();
    FreeAndNil(f);
}

namespace {
struct ModalScript {
    TUnpaintedWPForm* Form = nullptr;
    TFormStyle StyleSeen = fsStayOnTop;
    HHOOK HookSeen = nullptr;
    void OnShow(TObject*) {
        StyleSeen = Form->FormStyle();
        PostMessageW(Form->Handle(), WM_APP + 7, 0, 0);
    }
};
// Calls the hook procedure as the system would for a right press on a
// non-client area of some window of the thread.
class TScriptedDialog : public TUnpaintedWPForm {
  public:
    using TUnpaintedWPForm::TUnpaintedWPForm;
    ModalScript* Script = nullptr;
    void Dispatch(TMessage& M) override {
        if (M.Msg == WM_APP + 7) {
            Script->HookSeen = ModalMouseHook;
            MOUSEHOOKSTRUCT mh{};
            ModalMouseHookProc(HC_ACTION, WM_NCRBUTTONDOWN, reinterpret_cast<LPARAM>(&mh));
            if (ModalResult == mrNone) ModalResult = mrAbort; // the hook missed: end anyway
            return;
        }
        TUnpaintedWPForm::Dispatch(M);
    }

  protected:
    ~TScriptedDialog() override = default;
};
} // namespace

TEST(UnpaintedForm, ModalRunsAsNormalAndANonClientRightPressCancels) {
    auto* f = New<TScriptedDialog>(nullptr);
    f->SetBorderStyle(TFormBorderStyle::bsNone);
    f->SetBounds(300, 300, 200, 100);
    ModalScript script;
    script.Form = f;
    f->Script = &script;
    f->OnShow = TNotifyEvent(&script, &ModalScript::OnShow);
    f->SetFormStyle(fsStayOnTop);
    const TModalResult r = f->ShowModal();
    EXPECT_EQ(script.StyleSeen, fsNormal);
    EXPECT_EQ(f->FormStyle(), fsNormal);
    EXPECT_EQ(r, mrCancel);
    EXPECT_NE(script.HookSeen, nullptr);
    FreeAndNil(f);
    EXPECT_EQ(ModalMouseHook, nullptr); // gone with its form at the latest
}

TEST(UnpaintedForm, AHiddenChildFormFocusesItsLastVisibleSibling) {
    TForm* host = New<TForm>(nullptr);
    host->SetBorderStyle(TFormBorderStyle::bsNone);
    host->SetBounds(300, 300, 300, 200);
    host->Show();
    auto* a = New<TPlainChild>(nullptr);
    a->SetBounds(0, 0, 50, 50);
    a->SetParent(host);
    auto* hidden = New<TPlainChild>(nullptr);
    hidden->SetParent(host);
    hidden->Hide();
    auto* child = New<TUnpaintedWPForm>(nullptr);
    child->SetBorderStyle(TFormBorderStyle::bsNone);
    child->SetParent(host);
    child->SetBounds(60, 0, 100, 80);
    child->Show();
    child->Hide();
    EXPECT_EQ(GetFocus(), a->Handle());
    FreeAndNil(host);
}

TEST(UnpaintedForm, TabFromAFocusedChildFormGoesToTheNextForm) {
    TOwned<TForm> host(New<TForm>(nullptr));
    host->SetBounds(300, 500, 400, 200);
    host->Show();
    TUnpaintedWPForm* forms[2];
    TPlainChild* inner[2];
    for (Int32 i = 0; i < 2; ++i) {
        auto* f = New<TUnpaintedWPForm>(host.get());
        f->SetBorderStyle(TFormBorderStyle::bsNone);
        f->SetParent(host.get());
        f->SetBounds(10 + i * 190, 10, 180, 150);
        f->TabStop = true;
        f->Show();
        auto* c = New<TPlainChild>(f);
        c->SetParent(f);
        c->SetBounds(10, 10, 60, 20);
        c->TabStop = true;
        forms[i] = f;
        inner[i] = c;
    }
    PumpMessages();
    forms[0]->SetFocus();
    PumpMessages();
    ASSERT_EQ(GetFocus(), forms[0]->Handle());
    // Tab, as the focused window hears it.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PumpMessages();
    EXPECT_EQ(GetFocus(), forms[1]->Handle()) << "not into the focused form's own controls";
    EXPECT_NE(GetFocus(), inner[0]->Handle());
    // From a control inside a form, Tab walks on through the forms.
    inner[0]->SetFocus();
    PumpMessages();
    ASSERT_EQ(GetFocus(), inner[0]->Handle());
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 0);
    PumpMessages();
    EXPECT_EQ(GetFocus(), forms[1]->Handle());
}
