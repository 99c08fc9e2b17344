// The plug-in base on the class library: joining and leaving the process's
// instance list, the base handling of host commands, hint and status texts
// to the host, the host's parameter menu entries and the string format of
// the state stream; and the one per-process helper that keeps the lists.
// All of it runs on the GUI thread.
#pragma once

#include <string>
#include <vector>

#include "AllTools.h"
#include "BaseTypes.h"
#include "PlugEditor.h"
#include "QuickLists.h"
#include "VantorPlug.h"

class TAudioRenderer;
class TControl;
class TNativeVantorPlug;

// The host's path manager, kept unread.
class TPathManagerWrapper : public TObject {
  public:
    explicit TPathManagerWrapper(TPlugValue Manager) : FManager(Manager) {}
    TPlugValue FManager;

  protected:
    ~TPathManagerWrapper() override = default;
};

// The side inputs (kind 0) or outputs (kind 1) of an instance; nothing
// registers entries.
class TRegisteredSideIOList : public TObject {
  public:
    TRegisteredSideIOList(TNativeVantorPlug* Owner, Byte Kind);
    void BeforeDestruction() override;
    TNativeVantorPlug* FOwner;
    Byte FKind;
    TQuickList* FEntries = nullptr;
    Int32 FHostCommand; // 72 inputs, 73 outputs, -1 otherwise

  protected:
    ~TRegisteredSideIOList() override = default;
};

class TPlugHelper : public TComponent {
  public:
    TPlugHelper();
    void BeforeDestruction() override;

    NativeUInt GetMainFormHandle();
    // The application's main-form query: the host's main window.
    void ApplicationMainFormHandle(HWND& Handle);
    // The application's idle step: host command 59 through the first instance.
    void ApplicationIdle(TObject* Sender, bool& Done);
    // The application's hint handler: the hint's long part to the host of
    // the shown editor that holds the hint control.
    void ApplicationHint(TObject* Sender);
    // Per frame while an editor is shown: the control under the cursor
    // becomes the hint control, and its hint the application's.
    void TrackHintControl();

    NativeUInt FMainWindow = 0; // host command 46's answer
    // The application's hint control, as the tracking found it; cleared
    // when that control goes away.
    TControl* FHintControl = nullptr;
    void SetHintControl(TControl* Control);
    TQuickList* FInstances = nullptr;
    TQuickList* FShownEditors = nullptr;

    TNativeVantorPlug* FirstInstance() const;

  protected:
    ~TPlugHelper() override = default;
    void Notification(TComponent* AComponent, TOperation Operation) override;
};

// Created when the library loads, freed when it unloads.
extern TPlugHelper* PlugHelper;
void NativeVantorPlugInit();
void NativeVantorPlugDone();

// One entry of a parameter's host menu, as a menu item gets it.
struct TParamMenuItem {
    String Caption;
    Int32 Tag;
    bool Checked;
    bool Enabled;
};

class TNativeVantorPlug : public TVantorPlug {
  public:
    void ReleaseInstance() override;
    TPlugValue HostCommand(Int32 Command, Int32 Index, TPlugValue Value) override;
    TPlugValue HandleEvent(Int32 Event, TPlugValue Value) override;

    // Slots 20 to 22.
    virtual void ShowHintText(const String& Text);
    virtual String GetNameFolder();
    virtual void EditorTick();
    // After the slots of the interface, so they keep their places.
    virtual ~TNativeVantorPlug();

    void SetEditorTick(bool On);
    void SendStatusText(const String& Text);
    void ShowPercentHint(Double Value, Double Maximum);
    void ProgressHook(TObject* Sender, Int32 Position, Int32 Total);
    bool OwnsControl(TControl* Control);
    // The host's entries of a parameter's menu (command 18, until nil).
    std::vector<TParamMenuItem> ReadParamMenuEntries(Int32 ParamIndex);

    TPlugHost* FHost = nullptr;
    TEffectEditor* FEditorForm = nullptr; // owned
    TAudioRenderer* FRenderer = nullptr; // owned
    String FHostText; // host command 29's answer, unread
    Int32 FEvent1 = 0;
    TPathManagerWrapper* FPathManager = nullptr; // owned
    TRegisteredSideIOList* FSideInputs = nullptr; // owned
    TRegisteredSideIOList* FSideOutputs = nullptr; // owned

  protected:
    TNativeVantorPlug() = default;
    // The construction steps; the derived creator runs them first.
    void CreateBase(TPlugTag HostTag, TPlugHost* Host);
    TPlugValue Dispatch(Int32 Command, Int32 Index, TPlugValue Value);
};

// The state stream's strings: a count byte below 255, or 255 and an int32
// count, then UTF-8 bytes.
void WriteStreamString(IStream* Stream, const String& S);
// Trailing bytes below 32 are dropped. A negative count, or one running past
// the stream's end, reads empty, moves to the end and answers False.
bool ReadStreamString(IStream* Stream, String& S);

Int32 MulDivInt(Int32 A, Int32 B, Int32 C);
inline Int32 MinInt(Int32 A, Int32 B) { return B < A ? B : A; }
