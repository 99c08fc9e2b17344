/*
 * Runs native plug instances against a test host and checks what they exchange with it and with
 * the stream, menu, hint and progress code around them. The instance tests create plugs with Make,
 * send a command or call a method, then compare the host's log of commands, tags and texts with
 * the expected entries. The instances share PlugHelper, Application and one progress record, so
 * several tests also check what becomes of these when an instance is released. The log accumulates
 * and is therefore cleared before messages are counted.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "AllTools.h"
#include "EventLog.h"
#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "PlugTestKit.h"
#include "SoundProcs.h"
#include "SysUtils.h"

namespace {
class NativePlugTest : public TestPlugTest {};

// Builds the instance-and-method pair the progress handler should hold, so a comparison tells
// which instance is reporting.
TProgressEvent HookOf(TNativeVantorPlug* P) { return TProgressEvent(P, &TNativeVantorPlug::ProgressHook); }

// Copies the value as it lies in memory, on Windows low byte first: 3 becomes 03 00 00 00.
std::string Int32Bytes(Int32 V) { return std::string(reinterpret_cast<const char*>(&V), 4); }
} // namespace

TEST_F(NativePlugTest, StreamStringsByLength) {
    struct Case {
        size_t length;
        size_t header;
    };
    // One byte holds a length up to 254, because 255 marks the long form: the marker and a
    // four-byte count make a 5-byte header, so 300 characters take 305 bytes.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{254, 1}, Case{255, 5}, Case{300, 5}}) {
        SCOPED_TRACE(c.length);
        TStreamHolder st;
        std::string utf8;
        for (size_t i = 0; i < c.length; ++i) utf8 += char('a' + i % 26);
        WriteStreamString(st.S, Utf8ToWide(utf8));
        const auto bytes = TTestHost::StreamBytes(st.S);
        ASSERT_EQ(bytes.size(), c.header + c.length);
        if (c.header == 1) {
            EXPECT_EQ(bytes[0], c.length);
        } else {
            EXPECT_EQ(bytes[0], 255);
            Int32 n;
            std::memcpy(&n, &bytes[1], 4);
            EXPECT_EQ(n, Int32(c.length));
        }
        st.Rewind();
        String back = L"x";
        EXPECT_TRUE(ReadStreamString(st.S, back));
        EXPECT_EQ(WideToUtf8(back), utf8);
    }
    // Multi-byte text is counted in UTF-8 bytes.
    TStreamHolder st;
    // Three characters but five bytes, since each accented letter takes two in UTF-8: 2 + 1 + 2.
    WriteStreamString(st.S, L"\u00e9t\u00e9");
    EXPECT_EQ(TTestHost::StreamBytes(st.S)[0], 5);
}

TEST_F(NativePlugTest, StreamStringsDropTrailingControlBytesAndRefuseHostileCounts) {
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
        String text;
    };
    // Explicit lengths are passed where the bytes contain zeros, as a plain literal would end at
    // the first one: the count 9, "title" and four control bytes make 10. The last case supplies
    // nothing, so the N of the NEXT appended below, 78, becomes the count with only three bytes
    // behind it.
    const Case cases[] = {
        {"line breaks and zeros", std::string("\x09title\r\n\0\0", 10), true, L"title"},
        {"control bytes only inside stay", std::string("\x05" "a\tb\n\n", 6), true, L"a\tb"},
        {"empty", std::string("\0", 1), true, L""},
        {"long form", "\xff" + Int32Bytes(3) + "abc", true, L"abc"},
        {"negative count", "\xff" + Int32Bytes(-1) + "abc", false, L""},
        {"count past the end", "\xff" + Int32Bytes(1000) + "abc", false, L""},
        {"short count past the end", "\x09" "abc", false, L""},
        {"the next field taken for a count", "", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TStreamHolder st;
        st.Put(c.bytes + "NEXT");
        st.Rewind();
        // Old text must not survive a refusal: the failing cases expect an empty string.
        String s = L"old";
        EXPECT_EQ(ReadStreamString(st.S, s), c.ok);
        EXPECT_EQ(s, c.text);
        // A refused string ends the read: nothing after it is taken for data.
        const UInt64 expected = c.ok ? c.bytes.size() : c.bytes.size() + 4;
        EXPECT_EQ(st.Position(), expected);
    }
}

TEST_F(NativePlugTest, ProgressLettersAndTheHandlerFollowingTheInstances) {
    TTestPlug* a = Make(0xA);
    TTestPlug* b = Make(0xB);
    TThreadProgress& tp = ThreadProgress();
    // The newest instance reports.
    EXPECT_EQ(tp.ProgressHandler, HookOf(b));
    tp.ProgressText = L"Analysing";
    struct Case {
        Int32 pos, total;
        const char* text;
    };
    Host->ClearLog();
    // The letter is a plus twenty steps of pos / total, rounded down: 10 of 20 gives step 10, k; 1
    // of 3 gives 6.67, so step 6, g. Positions outside the range are held at a and u, and a total
    // of zero or less sends the text without a prefix.
    for (const Case& c : {Case{10, 20, "^.kAnalysing"}, Case{20, 20, "^.uAnalysing"}, Case{0, 20, "^.aAnalysing"},
                          Case{-5, 20, "^.aAnalysing"}, Case{99, 20, "^.uAnalysing"}, Case{1, 3, "^.gAnalysing"},
                          Case{5, 0, "Analysing"}, Case{5, -1, "Analysing"}}) {
        ReportProgress(nullptr, c.pos, c.total);
        const auto log = Host->Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().Command, 22);
        EXPECT_EQ(log.back().Tag, 0xB);
        EXPECT_EQ(log.back().Text, c.text) << c.pos << "/" << c.total;
    }
    // Releasing the first hands the handler to the other; the last clears it.
    Release(a);
    // b was reporting already, so releasing the older a must leave it in place.
    EXPECT_EQ(tp.ProgressHandler, HookOf(b));
    TTestPlug* c = Make(0xC);
    EXPECT_EQ(tp.ProgressHandler, HookOf(c));
    Release(c);
    EXPECT_EQ(tp.ProgressHandler, HookOf(b));
    Release(b);
    EXPECT_FALSE(tp.ProgressHandler.Assigned());
    tp.ProgressText.clear();
}

TEST_F(NativePlugTest, InstanceListsMoveTheLastIntoTheGapAndIdleGoesThroughTheFirst) {
    TTestPlug* a = Make(0xA);
    TTestPlug* b = Make(0xB);
    TTestPlug* c = Make(0xC);
    ASSERT_EQ(PlugHelper->FInstances->Count(), 3);
    // c, the last, takes the place of a, and the list becomes c, b; closing the gap in order would
    // have made b the first.
    Release(a);
    EXPECT_EQ(PlugHelper->FirstInstance(), c);
    Host->ClearLog();
    bool done = true;
    // Two instances are left, yet one message is expected: idle time reaches the host once, not
    // once per instance.
    PlugHelper->ApplicationIdle(nullptr, done);
    EXPECT_TRUE(done);
    ASSERT_EQ(Host->Log().size(), 1u);
    EXPECT_EQ(Host->Log()[0].Command, 59);
    EXPECT_EQ(Host->Log()[0].Tag, 0xC);
    EXPECT_EQ(PlugHelper->GetMainFormHandle(), NativeUInt(Host->MainWindow()));
    EXPECT_EQ(Application->MainFormHandle(), reinterpret_cast<HWND>(Host->MainWindow()));
    Release(b);
    Release(c);
    EXPECT_EQ(PlugHelper->FirstInstance(), nullptr);
    Host->ClearLog();
    PlugHelper->ApplicationIdle(nullptr, done);
    EXPECT_TRUE(Host->Log().empty());
}

TEST_F(NativePlugTest, HostMenuEntriesBecomeItemsAndHintsGoToTheHost) {
    TTestPlug* p = Make(0xD);
    Host->ParamMenus[0] = {{"Learn", 0}, {"Automate", PME_Checked}, {"Unlink", PME_Disabled},
                           {"Both", PME_Checked | PME_Disabled}};
    const auto items = p->ReadParamMenuEntries(0);
    ASSERT_EQ(items.size(), 4u);
    // Checked follows its flag directly, while Enabled is the opposite of PME_Disabled, so an
    // entry without flags is unchecked and enabled.
    const bool checked[] = {false, true, false, true}, enabled[] = {true, true, false, false};
    const wchar_t* captions[] = {L"Learn", L"Automate", L"Unlink", L"Both"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].Caption, captions[i]);
        EXPECT_EQ(items[i].Tag, i);
        EXPECT_EQ(items[i].Checked, checked[i]);
        EXPECT_EQ(items[i].Enabled, enabled[i]);
    }
    // A host that answers nil at once gives none; the queries name the parameter.
    EXPECT_TRUE(p->ReadParamMenuEntries(1).empty());
    const auto log = Host->Log();
    EXPECT_EQ(log.back().Command, 18);
    EXPECT_EQ(log.back().Index, 1);
    EXPECT_EQ(log.back().Value, 0);

    Host->ClearLog();
    p->ShowHintText(L"6.0dB \u00b1");
    // 50 of 200 is the fraction 0.25; the expected text comes from FormatPercent, so the test does
    // not fix the wording.
    p->ShowPercentHint(50, 200);
    p->SendStatusText(L"Ready");
    const auto hints = Host->Log();
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(hints[0].Slot, 2);
    EXPECT_EQ(hints[0].Text, "6.0dB \xc2\xb1");
    EXPECT_EQ(hints[1].Text, WideToUtf8(FormatPercent(0.25)));
    EXPECT_EQ(hints[2].Command, 22);
    EXPECT_EQ(hints[2].Text, "Ready");
    EXPECT_EQ(p->GetNameFolder(), L"Lumacrest\\");
    // The value of event 1 is kept; events answer 0.
    EXPECT_EQ(p->HandleEvent(1, 1234), 0);
    EXPECT_EQ(p->FEvent1, 1234);
    EXPECT_EQ(p->HandleEvent(2, 99), 0);
    EXPECT_EQ(p->FEvent1, 1234);
}

TEST_F(NativePlugTest, HostMenuEntriesAreAppendedAfterTheKeptItems) {
    lctest::TNotifyLog clicks;
    TTestPlug* p = Make(0xE);
    auto* root = New<TMenuItem>(nullptr);
    for (const wchar_t* c : {L"&Reset", L"-", L"old 1", L"old 2"}) {
        auto* item = New<TMenuItem>(nullptr);
        item->Caption = c;
        root->Add(item);
    }
    Host->ParamMenus[0] = {{"Learn", 0}, {"Automate", PME_Checked | PME_Disabled}};
    const TNotifyEvent click = clicks.Event();
    // The 2 is how many items stay: those from index 2 on, the old entries, are removed, then the
    // host's two are appended, so the count is again 4.
    p->AddParamMenuItems(root, 0, 2, click);
    ASSERT_EQ(root->Count(), 4);
    EXPECT_EQ(root->Items(0)->Caption, L"&Reset");
    EXPECT_FALSE(root->Items(1)->Visible()); // the separator as the last kept item
    EXPECT_EQ(root->Items(2)->Caption, L"Learn");
    EXPECT_EQ(root->Items(3)->Caption, L"Automate");
    // Tag is the number of the host's entry, counted from 0 after the kept items, so menu position
    // 3 carries 1.
    EXPECT_EQ(root->Items(2)->Tag, 0);
    EXPECT_EQ(root->Items(3)->Tag, 1);
    EXPECT_FALSE(root->Items(2)->Checked());
    EXPECT_TRUE(root->Items(3)->Checked());
    EXPECT_TRUE(root->Items(2)->Enabled);
    EXPECT_FALSE(root->Items(3)->Enabled);
    root->Items(3)->Click();
    ASSERT_EQ(clicks.Senders.size(), 1u);
    EXPECT_EQ(clicks.Senders[0], root->Items(3));
    // Built again: the host's old entries go, last first; a host with none
    // leaves the kept items only.
    Host->ParamMenus[0] = {};
    p->AddParamMenuItems(root, 0, 2, click);
    EXPECT_EQ(root->Count(), 2);
    p->AddParamMenuItems(root, 0, 0, click);
    EXPECT_EQ(root->Count(), 0);
    p->AddParamMenuItems(nullptr, 0, 2, click); // nothing
    root->Free();
}

TEST_F(NativePlugTest, ShowingAndHidingEditorsKeepsTheShownList) {
    TTestPlug* a = Make(0xA);
    TTestPlug* b = Make(0xB);
    TQuickList* shown = PlugHelper->FShownEditors;
    // The value carries the host's window to show the editor and 0 to hide it.
    a->HostCommand(0, 0, TPlugValue(Host->HostWindow()));
    a->HostCommand(0, 0, TPlugValue(Host->HostWindow())); // once only
    b->HostCommand(0, 0, TPlugValue(Host->HostWindow()));
    EXPECT_EQ(shown->Count(), 2);
    a->HostCommand(0, 0, 0);
    EXPECT_EQ(a->FEditorHandle, 0u);
    ASSERT_EQ(shown->Count(), 1);
    EXPECT_EQ(shown->GetItem(0), b);
    b->HostCommand(0, 0, 0);
    EXPECT_EQ(shown->Count(), 0);
}

TEST_F(NativePlugTest, HintsGoToTheShownEditorHoldingTheControl) {
    auto* ea = new TEditorDouble;
    auto* eb = new TEditorDouble;
    TComponent* formA = New<TComponent>(nullptr);
    TComponent* formB = New<TComponent>(nullptr);
    ea->FormObject = formA;
    eb->FormObject = formB;
    // Ownership decides where a hint goes: inB belongs to formB, while loose has no owner and so
    // no editor.
    TControl* inB = New<TGraphicControl>(formB);
    TControl* loose = New<TGraphicControl>(nullptr);
    TTestPlug* a = Make(0xA, ea);
    TTestPlug* b = Make(0xB, eb);
    EXPECT_TRUE(b->OwnsControl(inB));
    EXPECT_FALSE(a->OwnsControl(inB));
    EXPECT_FALSE(a->OwnsControl(loose));
    EXPECT_FALSE(a->OwnsControl(nullptr));
    struct Case {
        TControl* control;
        const wchar_t* hint;
        TPlugTag expectTag; // 0: no hint sent
        const char* text;
    };
    const Case hidden[] = {{inB, L"|nobody shows", 0, ""}};
    // The part behind the bar is sent, or the whole text if there is no bar. Without a control, or
    // with one that neither editor owns, the hint goes to the editor shown first, here a.
    const Case shown[] = {
        {inB, L"|^dGain 6.0dB", 0xB, "^dGain 6.0dB"},
        {nullptr, L"short|to the first", 0xA, "to the first"},
        {loose, L"|^anot ours", 0xA, "^anot ours"},
        {inB, L"no bar at all", 0xB, "no bar at all"},
    };
    auto run = [&](const Case& c) {
        SCOPED_TRACE(testing::Message() << c.text);
        Host->ClearLog();
        // The control has to be set first, since SetHint sends at once and the receiver is picked
        // from the control current at that moment.
        PlugHelper->SetHintControl(c.control);
        Application->SetHint(c.hint);
        const auto log = Host->Log();
        if (!c.expectTag) {
            EXPECT_TRUE(log.empty());
            return;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].Slot, 2);
        EXPECT_EQ(log[0].Tag, c.expectTag);
        EXPECT_EQ(log[0].Text, c.text);
    };
    // Runs before an editor is shown, when even an owned control has nowhere to send its hint.
    for (const Case& c : hidden) run(c);
    a->HostCommand(0, 0, TPlugValue(Host->HostWindow()));
    b->HostCommand(0, 0, TPlugValue(Host->HostWindow()));
    for (const Case& c : shown) run(c);
    // A hint control that goes away is forgotten.
    PlugHelper->SetHintControl(inB);
    // Freeing the form also frees inB, which it owns, so a pointer kept in the helper would
    // dangle.
    formB->Free();
    EXPECT_EQ(PlugHelper->FHintControl, nullptr);
    Application->SetHint(L"");
    Release(a);
    Release(b);
    formA->Free();
    loose->Free();
}
