// The fixture of the instance's tests: the units an instance rests on,
// started as the plug-in's load starts them, our own host object, and the
// editor stand-in installed through the instance's editor factory.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "DSP_IPP.h"
#include "EditorDouble.h"
#include "HNLibrary.h"
#include "NativeVantorPlug.h"
#include "QuickSysUtils.h"
#include "TestHost.h"
#include "TestPlug.h"

using testhost::TTestHost;

// A host stream, released with the holder.
struct TStreamHolder {
    IStream* S = TTestHost::NewStream();
    ~TStreamHolder() { S->Release(); }
    void Rewind() {
        LARGE_INTEGER zero{};
        S->Seek(zero, STREAM_SEEK_SET, nullptr);
    }
    void Put(const std::string& Bytes) { S->Write(Bytes.data(), ULONG(Bytes.size()), nullptr); }
    UInt64 Position() {
        ULARGE_INTEGER p{};
        LARGE_INTEGER zero{};
        S->Seek(zero, STREAM_SEEK_CUR, &p);
        return p.QuadPart;
    }
};

class TestPlugTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        HNLibraryInit();
        InitDSP_IPP();
        QuickSysUtilsInit();
        NativeVantorPlugInit();
    }
    static void TearDownTestSuite() {
        NativeVantorPlugDone();
        QuickSysUtilsDone();
        DoneDSP_IPP();
        HNLibraryDone();
    }
    void SetUp() override {
        ASSERT_TRUE(IPPReady());
        CreateEffectEditor = &TEditorDouble::Make;
        Host = new TTestHost;
    }
    void TearDown() override {
        for (TTestPlug* p : Plugs) p->ReleaseInstance();
        Plugs.clear();
        CreateEffectEditor = nullptr;
        EXPECT_EQ(Host->LockDepth(), 0);
        EXPECT_EQ(Host->LockErrors(), 0);
        delete Host;
    }
    TTestPlug* Make(TPlugTag Tag = 0x77, TEditorDouble* Editor = nullptr) {
        TEditorDouble::Next() = Editor;
        auto* p = static_cast<TTestPlug*>(NewPlugInstance(reinterpret_cast<TPlugHost*>(Host), Tag));
        if (p) Plugs.push_back(p);
        return p;
    }
    void Release(TTestPlug* P) {
        std::erase(Plugs, P);
        P->ReleaseInstance();
    }
    static TEditorDouble* EditorOf(TTestPlug* P) { return static_cast<TEditorDouble*>(P->FEditorForm); }
    TTestHost* Host = nullptr;
    std::vector<TTestPlug*> Plugs;
};
