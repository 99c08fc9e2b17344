// The plug-in base on the class library and the per-process helper.
#include "NativeVantorPlug.h"

#include <windows.h>
#include <objidl.h>

#include <algorithm>

#include "Controls.h"
#include "Forms.h"
#include "Menus.h"
#include "QuickAnimTimer.h"
#include "QuickPopup.h"
#include "SoundProcs.h"
#include "SysUtils.h"

// Joins plug-in instances to the host and to the class library's Application object. One helper
// per process keeps two lists: CreateBase enters an instance in the first, PC_ShowEditor keeps the
// second to those with a shown editor, and ReleaseInstance leaves both. Application's idle, hint
// and main-window calls arrive at the helper, which answers from the stored window or picks an
// instance and forwards to its host. NativeVantorPlugInit must come before the first CreateBase
// and NativeVantorPlugDone after the last ReleaseInstance, since both use PlugHelper unchecked.
// The remaining code reads the host's parameter menus and the stream's strings.
TPlugHelper* PlugHelper = nullptr;

// ---------------------------------------------------------------------------

TRegisteredSideIOList::TRegisteredSideIOList(TNativeVantorPlug* Owner, Byte Kind)
    : FOwner(Owner), FKind(Kind), FHostCommand(Kind == 0 ? HC_SideInputs : Kind == 1 ? HC_SideOutputs : -1) {
    FEntries = New<TQuickList>();
}

void TRegisteredSideIOList::BeforeDestruction() {
    FreeAndNil(FEntries);
    TObject::BeforeDestruction();
}

// ---------------------------------------------------------------------------

TPlugHelper::TPlugHelper() : TComponent(nullptr) {
    FInstances = New<TQuickList>();
    FShownEditors = New<TQuickList>();
}

// The frame callback goes first, because TrackHintControl must not run on a dying helper. The hint
// control's free notification is withdrawn while this object is still a whole component.
void TPlugHelper::BeforeDestruction() {
    RemoveAnimCallbacksOf(this);
    SetHintControl(nullptr);
    FreeAndNil(FInstances);
    FreeAndNil(FShownEditors);
    TComponent::BeforeDestruction();
}

// Nil once the list is empty. ReleaseInstance takes the leaving instance out before it asks here,
// so the answer is never the one being freed.
TNativeVantorPlug* TPlugHelper::FirstInstance() const {
    return FInstances->Count() > 0 ? static_cast<TNativeVantorPlug*>(FInstances->GetItem(0)) : nullptr;
}

NativeUInt TPlugHelper::GetMainFormHandle() { return FMainWindow; }

void TPlugHelper::ApplicationMainFormHandle(HWND& Handle) { Handle = reinterpret_cast<HWND>(GetMainFormHandle()); }

void TPlugHelper::ApplicationIdle(TObject*, bool&) {
    // A single instance speaks for the process, so the host gets one HC_Idle per idle step however
    // many instances are loaded.
    if (TNativeVantorPlug* p = FirstInstance()) p->FHost->Dispatch(p->FHostTag, HC_Idle, 0, 0);
}

void TPlugHelper::ApplicationHint(TObject*) {
    const Int32 n = FShownEditors->Count();
    if (n == 0) return;
    TNativeVantorPlug* target = nullptr;
    // The search runs from the end of the list and stops at the first editor that owns the
    // control. Without a hint control, or when no shown editor owns it, the first entry gets the
    // text.
    if (FHintControl)
        for (Int32 i = n - 1; i >= 0 && !target; --i) {
            auto* p = static_cast<TNativeVantorPlug*>(FShownEditors->GetItem(i));
            if (p->OwnsControl(FHintControl)) target = p;
        }
    if (!target) target = static_cast<TNativeVantorPlug*>(FShownEditors->GetItem(0));
    const String& hint = Application->Hint();
    // "Gain|Input gain" sends "Input gain"; a hint without a bar is sent whole, and "Gain|" sends
    // an empty text, which clears nothing by itself but is still passed on.
    const size_t bar = hint.find(L'|');
    target->ShowHintText(bar == String::npos ? hint : hint.substr(bar + 1));
}

void TPlugHelper::SetHintControl(TControl* Control) {
    // TrackHintControl calls this each frame, so an unchanged control returns early and the
    // notification is registered only once per control.
    if (Control == FHintControl) return;
    if (FHintControl) RemoveFreeNotification(FHintControl);
    FHintControl = Control;
    if (FHintControl) FreeNotification(FHintControl);
}

void TPlugHelper::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // The pointer is cleared directly, not through SetHintControl, which would call back into a
    // component that is already being removed.
    if (Operation == opRemove && AComponent == FHintControl) FHintControl = nullptr;
}

void TPlugHelper::TrackHintControl() {
    // While a control holds the mouse capture, as during a drag, the hint control and hint stay as
    // they are even if the cursor leaves it.
    if (GetCaptureControl()) return;
    POINT pt{};
    GetCursorPos(&pt);
    // The control is set before the hint, because ApplicationHint chooses its target instance from
    // FHintControl.
    SetHintControl(FindDragTarget(TPoint{pt.x, pt.y}, true));
    Application->SetHint(FHintControl ? FHintControl->Hint() : String());
}

void NativeVantorPlugInit() {
    PlugHelper = New<TPlugHelper>();
    if (Application) {
        Application->OnIdle = TIdleEvent(PlugHelper, &TPlugHelper::ApplicationIdle);
        Application->OnGetMainFormHandle = TGetHandleEvent(PlugHelper, &TPlugHelper::ApplicationMainFormHandle);
    }
}

void NativeVantorPlugDone() {
    if (Application) {
        // These handlers hold a pointer to the helper, so they are unhooked before it is freed.
        Application->OnIdle = nullptr;
        Application->OnHint = nullptr;
        Application->OnGetMainFormHandle = nullptr;
        Application->SetHandle(nullptr);
    }
    FreeAndNil(PlugHelper);
}

// ---------------------------------------------------------------------------

void TNativeVantorPlug::CreateBase(TPlugTag HostTag, TPlugHost* Host) {
    // Tag and host must be stored first: every Dispatch below goes through them.
    FHostTag = HostTag;
    FHost = Host;
    Dispatch(HC_Hello, 0, 0);
    PlugHelper->FInstances->Add(this);
    if (Application) Application->MainFormOnTaskBar = true;
    // The window is kept once for the process, so each new instance's answer replaces the one
    // before.
    PlugHelper->FMainWindow = NativeUInt(Dispatch(HC_MainWindow, 0, 0));
    if (Application) {
        Application->OnHint = TNotifyEvent(PlugHelper, &TPlugHelper::ApplicationHint);
        Application->SetHandle(reinterpret_cast<HWND>(Host->AppWindow));
    }
    SkipIdleHintUpdate = true;
    FRenderer = New<TAudioRenderer>();
    FRenderer->SetSampleRate(44100);
    // The newest instance takes over the progress reports. Whenever an instance is released, they
    // pass to the first one left in the list.
    ThreadProgress().ProgressHandler = TProgressEvent(this, &TNativeVantorPlug::ProgressHook);
    FPathManager = New<TPathManagerWrapper>(Dispatch(HC_PathManager, 0, 0));
    // A nil answer leaves FHostText empty.
    if (const char* text = reinterpret_cast<const char*>(Dispatch(HC_HostText, 0, 0))) FHostText = Utf8ToWide(text);
    FSideInputs = New<TRegisteredSideIOList>(this, Byte(0));
    FSideOutputs = New<TRegisteredSideIOList>(this, Byte(1));
}

TNativeVantorPlug::~TNativeVantorPlug() = default;

TPlugValue TNativeVantorPlug::Dispatch(Int32 Command, Int32 Index, TPlugValue Value) {
    return FHost->Dispatch(FHostTag, Command, Index, Value);
}

// Everything that could still call this instance, from frame callbacks to the shared lists and the
// progress handler, is detached before its objects are freed.
void TNativeVantorPlug::ReleaseInstance() {
    RemoveAnimCallbacksOf(this);
    TQuickList* all = PlugHelper->FInstances;
    if (Int32 i = all->IndexOf(this); i >= 0) all->Delete(i);
    // An instance that goes with its editor shown leaves that list too, so
    // that no hint reaches it afterwards; tracking stops with the last one.
    TQuickList* shown = PlugHelper->FShownEditors;
    if (Int32 i = shown->IndexOf(this); i >= 0) {
        shown->Delete(i);
        if (shown->Count() == 0) RemoveAnimCallback(AnimMethod<&TPlugHelper::TrackHintControl>(PlugHelper));
    }
    TThreadProgress& progress = ThreadProgress();
    if (TNativeVantorPlug* first = PlugHelper->FirstInstance())
        progress.ProgressHandler = TProgressEvent(first, &TNativeVantorPlug::ProgressHook);
    else
        progress.ProgressHandler = nullptr;
    FreeAndNil(FRenderer);
    if (TEffectEditor* editor = FEditorForm) {
        // The field is cleared before the editor is freed, so calls that come back during the
        // teardown find no editor: OwnsControl answers false and PC_RenderImage does nothing.
        FEditorForm = nullptr;
        editor->FreeEditor();
    }
    FreeAndNil(FPathManager);
    FreeAndNil(FSideInputs);
    FreeAndNil(FSideOutputs);
    // The instance frees itself, so it must have been made with new, and the caller's pointer is
    // dead once this returns.
    delete this;
}

TPlugValue TNativeVantorPlug::HostCommand(Int32 Command, Int32 Index, TPlugValue Value) {
    switch (Command) {
    case PC_ShowEditor: {
        TQuickList* shown = PlugHelper->FShownEditors;
        if (Value != 0) {
            // The count is tested before the instance is added, so only the first shown editor
            // starts the tracking. With two shown, hiding one leaves a count of 1 and the tracking
            // runs on; hiding the second stops it.
            if (shown->Count() == 0) AddAnimCallback(AnimMethod<&TPlugHelper::TrackHintControl>(PlugHelper), false);
            if (shown->IndexOf(this) < 0) shown->Add(this);
            SetEditorTick(true);
        } else {
            SetEditorTick(false);
            if (Int32 i = shown->IndexOf(this); i >= 0) shown->Delete(i);
            if (shown->Count() == 0) RemoveAnimCallback(AnimMethod<&TPlugHelper::TrackHintControl>(PlugHelper));
        }
        return 0;
    }
    case PC_MenuNav:
        // Sign-extended: the host reads a pointer-sized answer.
        return TPlugValue(QuickMenuNavCommand(Index, Int32(Value)));
    case PC_RenderImage: {
        auto* buffer = reinterpret_cast<THostImageBuffer*>(Value);
        // A written width other than 0 means a picture is already in the buffer, and the panel
        // must not overwrite it.
        if (buffer && FEditorHandle != 0 && buffer->WrittenWidth == 0 && FEditorForm)
            FEditorForm->RenderPanelToHost(buffer);
        return 0;
    }
    default:
        return 0;
    }
}

TPlugValue TNativeVantorPlug::HandleEvent(Int32 Event, TPlugValue Value) {
    if (Event == 1) FEvent1 = Int32(Value);
    return 0;
}

// The UTF-8 temporary lives only until ShowHint returns.
void TNativeVantorPlug::ShowHintText(const String& Text) { FHost->ShowHint(FHostTag, WideToUtf8(Text).c_str()); }

String TNativeVantorPlug::GetNameFolder() { return Utf8ToWide(FInfo ? FInfo->LongName : "") + L"\\"; }

void TNativeVantorPlug::EditorTick() {}

void TNativeVantorPlug::SetEditorTick(bool On) {
    // Adding and removing use the same method and instance pair, so the removal finds what was
    // added.
    const TAnimMethod tick = AnimMethod<&TNativeVantorPlug::EditorTick>(this);
    if (On)
        AddAnimCallback(tick, false);
    else
        RemoveAnimCallback(tick);
}

void TNativeVantorPlug::SendStatusText(const String& Text) {
    const std::string utf8 = WideToUtf8(Text);
    Dispatch(HC_StatusText, 0, reinterpret_cast<TPlugValue>(utf8.c_str()));
}

void TNativeVantorPlug::ShowPercentHint(Double Value, Double Maximum) { ShowHintText(FormatPercent(Value / Maximum)); }

void TNativeVantorPlug::ProgressHook(TObject*, Int32 Position, Int32 Total) {
    const String& text = ThreadProgress().ProgressText;
    if (Total <= 0) {
        SendStatusText(text);
        return;
    }
    // The position becomes one of 21 letters: 50 of 200 gives 50 * 20 / 200 = 5, so "^.f" precedes
    // the text. The clamp keeps the letter between a at the start and u at the full total.
    Position = std::clamp(Position, 0, Total);
    SendStatusText(String(L"^.") + wchar_t(L'a' + MulDivInt(Position, 20, Total)) + text);
}

bool TNativeVantorPlug::OwnsControl(TControl* Control) {
    if (!FEditorForm || !Control) return false;
    // Ownership by the form settles most cases without window handles; the test below catches
    // controls with another owner that lie inside the editor's window.
    if (FEditorForm->Form() && Control->Owner() == FEditorForm->Form()) return true;
    if (FEditorHandle == 0) return false;
    TWinControl* w = dynamic_cast<TWinControl*>(Control);
    // A control without a window of its own is judged by its parent's window.
    if (!w) w = Control->Parent();
    // Asking for Handle would create a missing window, so its existence is checked first. IsChild
    // does not count a window as its own child, hence the separate comparison below.
    if (!w || !w->HandleAllocated()) return false;
    const HWND h = w->Handle(), editor = reinterpret_cast<HWND>(FEditorHandle);
    return h && (h == editor || IsChild(editor, h));
}

std::vector<TParamMenuItem> TNativeVantorPlug::ReadParamMenuEntries(Int32 ParamIndex) {
    std::vector<TParamMenuItem> items;
    // A host that never answers nil still ends the list.
    for (Int32 n = 0; n < 4096; ++n) {
        auto* e = reinterpret_cast<const TParamMenuEntry*>(Dispatch(HC_ParamMenuEntry, ParamIndex, n));
        if (!e) break;
        // The tag is the index the host was asked for, so a click handler can name the same entry
        // again. Caption and flags are copied out before the next request.
        items.push_back({Utf8ToWide(e->Caption ? e->Caption : ""), n, (e->Flags & PME_Checked) != 0,
                         (e->Flags & PME_Disabled) == 0});
    }
    return items;
}

void TNativeVantorPlug::AddParamMenuItems(TMenuItem* Root, Int32 ParamIndex, Int32 Kept, TNotifyEvent OnClick) {
    if (!Root) return;
    Kept = std::max(Kept, 0);
    // Kept is the number of leading items that survive. A separator at their end is hidden rather
    // than deleted, so it still counts towards Kept on the next call.
    if (Kept > 0 && Kept <= Root->Count() && Root->Items(Kept - 1)->IsLine()) Root->Items(Kept - 1)->SetVisible(false);
    while (Root->Count() > Kept)
        Root->Delete(Root->Count() - 1);
    for (const TParamMenuItem& e : ReadParamMenuEntries(ParamIndex)) {
        auto* item = New<TMenuItem>(nullptr); // the root frees it
        item->Caption = e.Caption;
        item->Tag = e.Tag;
        item->SetChecked(e.Checked);
        item->Enabled = e.Enabled;
        item->OnClick = OnClick;
        Root->Add(item);
    }
}

// ---------------------------------------------------------------------------

Int32 MulDivInt(Int32 A, Int32 B, Int32 C) {
    if (C == 0) return 0;
    // The product is formed in 64 bits: 100000 * 100000 / 50000 passes through 10 billion and
    // gives 200000. The division cuts towards zero, so -7 * 1 / 2 gives -3.
    return Int32(Int64(A) * B / C);
}

void WriteStreamString(IStream* Stream, const String& S) {
    const std::string utf8 = WideToUtf8(S);
    const Int32 n = Int32(std::min<size_t>(utf8.size(), 0x7FFFFFFF));
    // 254 bytes still fit the single count byte. From 255 on, the byte 255 serves as a marker and
    // the real count follows in four bytes.
    if (n < 255) {
        const Byte b = Byte(n);
        Stream->Write(&b, 1, nullptr);
    } else {
        const Byte b = 255;
        Stream->Write(&b, 1, nullptr);
        Stream->Write(&n, 4, nullptr);
    }
    if (n > 0) Stream->Write(utf8.data(), ULONG(n), nullptr);
}

bool ReadStreamString(IStream* Stream, String& S) {
    S.clear();
    Byte b = 0;
    if (Stream->Read(&b, 1, nullptr) != S_OK) return false;
    Int32 n = b;
    if (b == 255) {
        n = -1;
        // A failed read leaves -1, which the range check below refuses.
        if (Stream->Read(&n, 4, nullptr) != S_OK) n = -1;
    }
    // The count is checked against what the stream still holds.
    ULARGE_INTEGER pos{}, end{};
    const LARGE_INTEGER zero{};
    if (Stream->Seek(zero, STREAM_SEEK_CUR, &pos) != S_OK || Stream->Seek(zero, STREAM_SEEK_END, &end) != S_OK)
        return false;
    // The stream stands at its end here and stays there on refusal. With the text starting at 10
    // and the end at 30, a count of 20 passes and 21 fails, before any memory is taken for it.
    if (n < 0 || UInt64(n) > end.QuadPart - pos.QuadPart) return false;
    LARGE_INTEGER back;
    back.QuadPart = LONGLONG(pos.QuadPart);
    Stream->Seek(back, STREAM_SEEK_SET, nullptr);
    std::string data(size_t(n), '\0');
    if (n > 0 && Stream->Read(data.data(), ULONG(n), nullptr) != S_OK) return false;
    while (!data.empty() && Byte(data.back()) < 32) data.pop_back();
    S = Utf8ToWide(data);
    return true;
}
