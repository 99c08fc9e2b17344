// The editor tests' kit: the units an editor rests on, started once, and
// the instance fixture with the real editor installed.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "../../framework/tests/LayeredTestKit.h"
#include "../../host/tests/PlugTestKit.h"
#include "CommonQuickControls.h"
#include "QuickPopup.h"
#include "SynthEditorForm.h"
#include "SynthResModule.h"
#include "WPControl.h"

namespace lctest {
// Starts the units an editor needs once per test program and stops them after the last test, with
// the layered environment first up and last down. The fixture below runs SynthEditorInit before
// each test, while the matching SynthEditorDone runs just once, here.
class TEditorEnvironment : public TLayeredTestEnvironment {
  public:
    void SetUp() override {
        TLayeredTestEnvironment::SetUp();
        WPControlInit();
        InitCommonQuickControls();
        InitQuickPopup();
    }
    void TearDown() override {
        // The shared module goes with the library in the plug-in.
        SynthEditorDone();
        DoneQuickPopup();
        TLayeredTestEnvironment::TearDown();
    }
};
// Being inline, the variable registers one environment however many sources include this header.
// The test framework takes ownership of the object.
inline testing::Environment* const EditorEnv = testing::AddGlobalTestEnvironment(new TEditorEnvironment);

class SynthEditor : public TestPlugTest {
  protected:
    void SetUp() override {
        TestPlugTest::SetUp();
        SynthEditorInit();
    }
    void TearDown() override {
        TestPlugTest::TearDown();
        // Messages still queued after the base teardown are handled now, so they don't run into
        // the next test.
        PumpQueued();
    }
    static TSynthEditorForm* Ed(TTestPlug* P) { return static_cast<TSynthEditorForm*>(P->FEditorForm); }
    // The text of the latest slot 2 entry in the host's log, empty if there is none.
    std::string LastHint() {
        std::string h;
        for (const auto& e : Host->Log())
            if (e.Slot == 2) h = e.Text;
        return h;
    }
    Int32 Count(int Slot) {
        Int32 n = 0;
        for (const auto& e : Host->Log()) n += e.Slot == Slot;
        return n;
    }
    std::vector<std::uint8_t> Save(TTestPlug* P) {
        TStreamHolder st;
        P->SaveLoadState(st.S, true);
        return TTestHost::StreamBytes(st.S);
    }
    void Load(TTestPlug* P, const std::vector<std::uint8_t>& Bytes) {
        TStreamHolder st;
        st.Put(std::string(Bytes.begin(), Bytes.end()));
        // Loading has to start at the first byte, not behind those just written.
        st.Rewind();
        P->SaveLoadState(st.S, false);
    }
    static std::vector<std::uint8_t> Block(const TStateBlock& B) { return WriteStateBlock(B); }
};
} // namespace lctest
