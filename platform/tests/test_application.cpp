// The application object: modal bookkeeping of owned windows, the idle step,
// and threads whose calls are synchronised to the GUI thread.
#include <gtest/gtest.h>
#include <windows.h>

#include "ControlsTestKit.h"

namespace {
// Runs the process-wide Application object through modal, idle, thread, hint and main form
// scenarios, with real windows and real threads. The modal tests bracket their checks with
// ModalStarted and ModalFinished and look at the counters, the owned list and window visibility in
// between. The thread tests depend on the GUI thread servicing synchronised calls, whether from a
// message loop, from the idle step or while it frees the thread. Because Application outlives each
// test, any handle, main form or event handler put into it has to be gone again by the end of that
// test.
HWND MakeTopLevel(HWND owner, bool visible) {
    // With WS_POPUP the window passed here becomes the owner and not a parent, and ownership is
    // what the modal enumeration goes by.
    HWND w = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 20, 20, owner, nullptr, nullptr,
                             nullptr);
    if (visible) ShowWindow(w, SW_SHOWNOACTIVATE);
    return w;
}

// The application window with two owned windows, one hidden owned window
// and one window that it does not own.
struct ModalFixture : ::testing::Test {
    // Foreign is visible but has no owner, so it shows that hiding is limited to windows owned by
    // AppWnd.
    HWND AppWnd = nullptr, A = nullptr, B = nullptr, Hidden = nullptr, Foreign = nullptr;
    TCustomForm* Main = nullptr;
    Int32 Begins = 0, Ends = 0;
    void Begin(TObject*) { ++Begins; }
    void End(TObject*) { ++Ends; }
    // The fixture is a gtest class and not a TObject, so this small TObject serves as the event
    // target and passes the calls on to the fixture's counters.
    struct THook : TObject {
        ModalFixture* F;
        explicit THook(ModalFixture* f) : F(f) {}
        void Begin(TObject* s) { F->Begin(s); }
        void End(TObject* s) { F->End(s); }
    };
    THook* Hook = nullptr;

    // AppWnd has to be made first, since it is handed to the next three windows as their owner.
    void SetUp() override {
        AppWnd = MakeTopLevel(nullptr, false);
        A = MakeTopLevel(AppWnd, true);
        B = MakeTopLevel(AppWnd, true);
        Hidden = MakeTopLevel(AppWnd, false);
        Foreign = MakeTopLevel(nullptr, true);
        Application->SetHandle(AppWnd);
        Hook = New<THook>(this);
        Application->OnModalBegin = TNotifyEvent(Hook, &THook::Begin);
        Application->OnModalEnd = TNotifyEvent(Hook, &THook::End);
    }
    // The events point into Hook and MainForm points to Main, so Application lets go of them
    // before either object is freed.
    void TearDown() override {
        Application->OnModalBegin = nullptr;
        Application->OnModalEnd = nullptr;
        Application->MainForm = nullptr;
        Application->MainFormOnTaskBar = false;
        Application->SetHandle(nullptr);
        FreeAndNil(Main);
        FreeAndNil(Hook);
        // Destroying an owner also destroys the windows it owns; with AppWnd last, each handle in
        // the list is still valid when its turn comes.
        for (HWND w : {A, B, Hidden, Foreign, AppWnd})
            DestroyWindow(w);
    }
    std::vector<HWND> Owned() const { return Application->OwnedWindows(); }
};
} // namespace

// Follows the modal level through 1, 2, 1 and 0. Hiding and OnModalBegin belong to the step from 0
// to 1, showing and OnModalEnd to the step from 1 to 0; the inner pair must change neither the
// windows nor the counters.
TEST_F(ModalFixture, NestedModalFormsHideTheOwnedWindowsOnceAndShowThemOnce) {
    Main = New<TCustomForm>(nullptr);
    Main->HandleNeeded();
    Application->MainForm = Main;
    Application->MainFormOnTaskBar = true;

    Application->ModalStarted();
    EXPECT_EQ(Application->ModalLevel(), 1);
    EXPECT_EQ(Begins, 1);
    EXPECT_EQ(Owned().size(), 2u); // the visible owned ones only
    EXPECT_FALSE(IsWindowVisible(A));
    EXPECT_FALSE(IsWindowVisible(B));
    EXPECT_TRUE(IsWindowVisible(Foreign));

    // A window shown while the first modal form runs stays: no second pass.
    ShowWindow(A, SW_SHOWNOACTIVATE);
    Application->ModalStarted();
    EXPECT_EQ(Application->PopupLevel(), 1);
    EXPECT_EQ(Begins, 1);
    EXPECT_TRUE(IsWindowVisible(A));
    // Hidden by hand, so that the check after the inner finish can tell whether that finish
    // wrongly showed the window again.
    ShowWindow(A, SW_HIDE);

    Application->ModalFinished();
    EXPECT_FALSE(IsWindowVisible(A));
    EXPECT_EQ(Ends, 0);
    Application->ModalFinished();
    EXPECT_EQ(Application->ModalLevel(), 0);
    EXPECT_EQ(Ends, 1);
    EXPECT_TRUE(IsWindowVisible(A));
    EXPECT_TRUE(IsWindowVisible(B));
    // It was invisible when the list was made, so it was never entered there and is not shown at
    // the end.
    EXPECT_FALSE(IsWindowVisible(Hidden));
    EXPECT_TRUE(Owned().empty());

    // A third start enumerates afresh into an empty list.
    Application->ModalStarted();
    EXPECT_EQ(Owned().size(), 2u);
    Application->ModalFinished();
    EXPECT_TRUE(Owned().empty());
}

// The owned windows are still listed, but with no main form set they stay visible. The second
// round guards against entries left over from the first, which would give 2 + 2 = 4.
TEST_F(ModalFixture, WithoutAMainFormNothingIsHiddenAndTheListStillEmpties) {
    Application->ModalStarted();
    EXPECT_EQ(Owned().size(), 2u);
    EXPECT_TRUE(IsWindowVisible(A));
    Application->ModalFinished();
    EXPECT_TRUE(IsWindowVisible(A));
    EXPECT_TRUE(Owned().empty());
    EXPECT_TRUE(Application->PopupOwners().empty());
    Application->ModalStarted();
    EXPECT_EQ(Owned().size(), 2u); // not four
    Application->ModalFinished();
}

// With no window to enumerate for, the popup level stays at 0, yet the finish must still bring the
// modal level back to 0.
TEST(ApplicationModal, NoApplicationWindowNoEnumeration) {
    Application->SetHandle(nullptr);
    Application->ModalStarted();
    EXPECT_EQ(Application->PopupLevel(), 0);
    Application->ModalFinished();
    EXPECT_EQ(Application->ModalLevel(), 0);
}

// ---------------------------------------------------------------------------
// Idle step and synchronised calls

namespace {
// InGui is expected to run on the GUI thread, the same one that reads the counters, so plain
// integers are enough.
struct TIdleProbe : TObject {
    Int32 Idles = 0, Syncs = 0;
    DWORD SyncThread = 0;
    void OnIdle(TObject*, bool& Done) {
        ++Idles;
        Done = true;
    }
    void InGui() {
        ++Syncs;
        SyncThread = GetCurrentThreadId();
    }
    TIdleProbe() = default;
    ~TIdleProbe() override = default;
};

class TSyncThread : public TThread {
  public:
    // The base constructor runs before Probe and Entered are set. Creating the thread suspended
    // keeps Execute from using them until Start is called.
    TSyncThread(TIdleProbe* p) : TThread(true), Probe(p) {}
    TIdleProbe* Probe;
    // A manual-reset event, so it stays signalled however often or late it is waited for.
    HANDLE Entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~TSyncThread() override { CloseHandle(Entered); }
    void Execute() override {
        // Signalled before the synchronised call, which cannot return until the GUI thread has
        // serviced it.
        SetEvent(Entered);
        Synchronize(TThreadMethod(Probe, &TIdleProbe::InGui));
    }
};

// Pumps the GUI thread's messages until Done or the watchdog's time is out.
template <class F> bool PumpUntil(F done) {
    const DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned difference stays right even when the tick count wraps to zero during the
        // wait.
        if (GetTickCount() - start > 10000) return false;
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&m);
        // Sleeps until input arrives, but for 10 ms at most, so the loop does not spin and still
        // looks at the condition regularly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}
} // namespace

TEST(ApplicationThreads, SynchronizeIsServicedByAnyLoopOfTheGuiThread) {
    auto* probe = New<TIdleProbe>();
    auto* t = New<TSyncThread>(probe);
    EXPECT_EQ(probe->Syncs, 0); // created suspended
    t->Start();
    // A plain message loop (the host's) services the hidden window.
    EXPECT_TRUE(PumpUntil([&] { return probe->Syncs == 1; }));
    EXPECT_EQ(probe->SyncThread, GetCurrentThreadId());
    // The thread goes before the probe, because its Execute uses the probe.
    t->Free();
    probe->Free();
}

TEST(ApplicationThreads, FreeingWaitsAndServicesTheCallsMeanwhile) {
    auto* probe = New<TIdleProbe>();
    auto* t = New<TSyncThread>(probe);
    t->SetPriority(tpLower);
    EXPECT_EQ(t->Priority(), tpLower);
    t->Start();
    // Makes sure that Execute has begun, so that Free meets a thread that is about to need the GUI
    // thread. If Free only waited, the two would wait for each other forever.
    WaitForSingleObject(t->Entered, 10000);
    t->Free(); // waits for the end, running the synchronised call
    EXPECT_EQ(probe->Syncs, 1);
    // Freed without a start: Execute never runs.
    auto* never = New<TSyncThread>(probe);
    never->Free();
    EXPECT_EQ(probe->Syncs, 1);
    probe->Free();
}

TEST(ApplicationThreads, AnExceptionInExecuteIsKept) {
    struct TFailing : TThread {
        TFailing() : TThread(true) {}
        void Execute() override { throw Exception(L"boom"); }
    };
    auto* t = New<TFailing>();
    t->Start();
    // The message is read only after the thread has ended.
    t->WaitFor();
    EXPECT_EQ(t->FatalException(), L"boom");
    t->Free();
}

// The window covers screen (300, 300) to (400, 380) and the child (310, 310) to (330, 330). The
// cursor at (315, 315) is therefore over the child, and at (380, 370) over the window alone.
TEST(ApplicationIdle, IdleStepTracksTheControlUnderTheMouseAndItsHint) {
    auto* w = New<TWinControl>(nullptr);
    w->SetBounds(300, 300, 100, 80);
    w->SetHint(L"window hint");
    ShowWindow(w->Handle(), SW_SHOWNOACTIVATE);
    auto* c = New<ctlkit::TSolidGraphic>(nullptr);
    c->SetBounds(10, 10, 20, 20);
    c->SetHint(L"child hint");
    c->SetParent(w);
    auto* probe = New<TIdleProbe>();
    Application->OnIdle = TIdleEvent(probe, &TIdleProbe::OnIdle);

    SetCursorPos(315, 315);
    Application->Idle();
    EXPECT_EQ(Application->MouseControl(), c);
    EXPECT_EQ(Application->Hint(), L"child hint");
    EXPECT_EQ(probe->Idles, 1);

    // Switched off: the hint and the mouse control stay; OnIdle and the
    // synchronised calls still run.
    SkipIdleHintUpdate = true;
    SetCursorPos(380, 370);
    auto* t = New<TSyncThread>(probe);
    t->Start();
    const DWORD start = GetTickCount();
    // No messages are pumped in this loop, so the synchronised call can only have been run by Idle
    // itself.
    while (probe->Syncs == 0 && GetTickCount() - start < 10000) {
        Application->Idle();
        Sleep(1);
    }
    EXPECT_EQ(probe->Syncs, 1);
    EXPECT_GE(probe->Idles, 2);
    EXPECT_EQ(Application->MouseControl(), c);
    EXPECT_EQ(Application->Hint(), L"child hint");
    // Enter and leave still come from the mouse moves.
    ctlkit::TLog* log = New<ctlkit::TLog>();
    log->Watch(c);
    SetCursorPos(315, 315);
    SendMessageW(w->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(15, 15));
    EXPECT_EQ(log->Of("enter").size(), 1u);
    SkipIdleHintUpdate = false;
    t->Free();

    // Back on: the window under the mouse and its hint; a control that
    // goes away is forgotten.
    SetCursorPos(380, 370);
    Application->Idle();
    EXPECT_EQ(Application->MouseControl(), w);
    EXPECT_EQ(Application->Hint(), L"window hint");
    SetCursorPos(315, 315);
    Application->Idle();
    // The mouse control was pointed at the child again just before, so freeing it must clear that
    // reference.
    c->Free();
    EXPECT_EQ(Application->MouseControl(), nullptr);
    Application->OnIdle = nullptr;
    w->Free();
    log->Free();
    probe->Free();
}

// The text is split at its first bar: "a|b|c" gives "a" and "b|c". Without a bar both parts are
// the whole text, and a leading bar leaves the short part empty.
TEST(ApplicationHints, ShortAndLongParts) {
    struct Case {
        const wchar_t *Hint, *Short, *Long;
    } cases[] = {{L"Gain|Sets the level", L"Gain", L"Sets the level"},
                 {L"Plain", L"Plain", L"Plain"},
                 {L"", L"", L""},
                 {L"a|b|c", L"a", L"b|c"},
                 {L"|tail", L"", L"tail"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(k.Hint)));
        EXPECT_EQ(GetShortHint(k.Hint), k.Short);
        EXPECT_EQ(GetLongHint(k.Hint), k.Long);
    }
}

namespace {
struct THandleSource : TObject {
    HWND Answer = nullptr;
    void Get(HWND& H) { H = Answer; }
    THandleSource() = default;
    ~THandleSource() override = default;
};
} // namespace

TEST(ApplicationForms, MainFormHandleAsksTheEventFirst) {
    EXPECT_EQ(Application->MainFormHandle(), nullptr);
    auto* form = New<TCustomForm>(nullptr);
    Application->MainForm = form;
    // Asking for the handle must not create the form's window as a side effect.
    EXPECT_EQ(Application->MainFormHandle(), nullptr); // no window yet
    form->HandleNeeded();
    EXPECT_EQ(Application->MainFormHandle(), form->Handle());
    auto* src = New<THandleSource>();
    // The value is only compared, never used as a window, and serves to tell the event's answer
    // from the form's own handle.
    src->Answer = reinterpret_cast<HWND>(0x1234);
    Application->OnGetMainFormHandle = TGetHandleEvent(src, &THandleSource::Get);
    EXPECT_EQ(Application->MainFormHandle(), reinterpret_cast<HWND>(0x1234));
    Application->OnGetMainFormHandle = nullptr;
    form->Free(); // the application forgets its main form
    EXPECT_EQ(Application->MainForm, nullptr);
    src->Free();
}

TEST(ApplicationForms, ScreenMonitorFromPoint) {
    TMonitor* m = Screen->MonitorFromPoint(TPoint{10, 10});
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->Primary());
    // This point lies far off any usual desktop: mdNull then gives null, while the default falls
    // back to some monitor.
    EXPECT_EQ(Screen->MonitorFromPoint(TPoint{-100000, -100000}, TScreen::mdNull), nullptr);
    EXPECT_NE(Screen->MonitorFromPoint(TPoint{-100000, -100000}), nullptr);
}
