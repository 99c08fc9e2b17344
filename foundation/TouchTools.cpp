/*
 * Keeps a list of the touch contacts now known and tells each control about its own contacts as a
 * group. ProcessTouch reads the inputs of one WM_TOUCH, finds or inserts an entry for each
 * contact, and Dispatch then calls DoTouch once for each run of neighbouring entries with the same
 * control. During that call DispatchStart and DispatchCount mark the group, which the control
 * reads through GetPoint. Lifted and hovering contacts leave the list after they are reported.
 * Free notifications clear links to controls that go away, and the hooks and late-bound system
 * functions may be null.
 */
#include "TouchTools.h"

#include <vector>

#include "Controls.h"
#include "QuickControlHooks.h"
#include "QuickDispMetrics.h"
#include "VistaUtil.h"

Int32 InputDeviceType = 0;
Int32 DefaultInputDeviceType = 0;
TTouchEngine* TouchEngine = nullptr;

namespace {
// The engine's links to the controls of the platform layer.
TComponent* ControlTouchTargetAt(TPoint ScreenPoint) {
    TControl* c = FindDragTarget(ScreenPoint, false);
    // Only the control found here is considered: without csTouch the answer is null, and no parent
    // is tried.
    return c && (c->ControlStyle & csTouch) ? c : nullptr;
}
TPoint ControlScreenToClient(TComponent* Control, TPoint ScreenPoint) {
    auto* c = dynamic_cast<TControl*>(Control);
    return c ? c->ScreenToClient(ScreenPoint) : ScreenPoint;
}
void ControlDoTouch(TComponent* Control) {
    if (auto* c = dynamic_cast<TControl*>(Control)) c->DoTouch();
}
HWND ControlWindowHandle(TComponent* Window) {
    auto* w = dynamic_cast<TWinControl*>(Window);
    return w && w->HandleAllocated() ? w->Handle() : nullptr;
}
} // namespace

TComponent* (*TouchTargetAtHook)(TPoint) = &ControlTouchTargetAt;
TPoint (*TouchScreenToClientHook)(TComponent*, TPoint) = &ControlScreenToClient;
void (*TouchDoTouchHook)(TComponent*) = &ControlDoTouch;
HWND (*TouchWindowHandleHook)(TComponent*) = &ControlWindowHandle;

decltype(&::GetTouchInputInfo) GetTouchInputInfoProc = nullptr;
decltype(&::CloseTouchInputHandle) CloseTouchInputHandleProc = nullptr;

namespace {
BOOL CallGetTouchInputInfo(HTOUCHINPUT h, UINT n, TOUCHINPUT* inputs) {
    // Returns FALSE when the system function is not bound, which makes ProcessTouch skip the
    // message's inputs.
    return GetTouchInputInfoProc ? GetTouchInputInfoProc(h, n, inputs, sizeof(TOUCHINPUT)) : FALSE;
}
BOOL CallCloseTouchInputHandle(HTOUCHINPUT h) { return CloseTouchInputHandleProc ? CloseTouchInputHandleProc(h) : FALSE; }
} // namespace

void SetInputDeviceType(Int32 Value, bool KeepCursors) {
    if (Value != InputDeviceType) {
        // Stored before the hook is called, so that the hook already sees the new type.
        InputDeviceType = Value;
        if (!KeepCursors && BuildCursorSetHook) BuildCursorSetHook();
    }
    ApplyDefaultMenuLook();
}

// ---------------------------------------------------------------------------
void TTouchPoint::Restart() {
    // Works only while the contact is reported as a touch-down; Dispatch turns that flag into a
    // move afterwards. New entries have zero start fields, so until this has run GetDelta measures
    // from the origin.
    if (!(Flags & 0x2)) return;
    StartX = X;
    StartY = Y;
    StartTime = StartTime2 = EventTime;
}

bool TTouchPoint::GetDelta(Single& DX, Single& DY) const {
    if (!(Flags & 0x7)) return false;
    Single scale = MainDispMetrics ? MainDispMetrics->TrueScale : 1.0f;
    if (!(scale > 0)) scale = 1.0f; // an unset true scale must not divide by zero
    // At a scale of 1.5, a move of X from 100 to 130 gives a DX of 20.
    const Single inv = 1.0f / scale;
    DX = (X - StartX) * inv;
    DY = (Y - StartY) * inv;
    return true;
}

// ---------------------------------------------------------------------------
TTouchEngine::TTouchEngine(TComponent* AOwner) : TComponent(AOwner) {}

void TTouchEngine::AfterConstruction() {
    TComponent::AfterConstruction();
    Points = New<TBufList>(static_cast<Int32>(sizeof(TTouchPoint)), true);
}

void TTouchEngine::BeforeDestruction() {
    // Must run while Points still exists, since it walks the list to remove the free
    // notifications.
    ResetTouch();
    FreeAndNil(Points);
    TComponent::BeforeDestruction();
}

TTouchPoint* TTouchEngine::GetPoint(Int32 Index) {
    if (Index < 0 || Index >= DispatchCount) return nullptr;
    // With DispatchStart 2 and DispatchCount 3, indexes 0 to 2 map to entries 2 to 4. The list's
    // own count is checked as well because a handler may have shrunk the list, for example through
    // ResetTouch.
    const Int32 at = DispatchStart + Index;
    return at >= 0 && at < Points->Count() ? Point(at) : nullptr;
}

Int32 TTouchEngine::IndexOfControl(TComponent* Control) const {
    for (Int32 i = 0; i < Points->Count(); ++i)
        if (Point(i)->Control == Control) return i;
    return -1;
}

Int32 TTouchEngine::IndexOfContact(Int32 Id) const {
    for (Int32 i = 0; i < Points->Count(); ++i)
        if (Point(i)->ContactId == Id) return i;
    return -1;
}

TComponent* TTouchEngine::TargetAt(TPoint ScreenPoint) const {
    return TouchTargetAtHook ? TouchTargetAtHook(ScreenPoint) : nullptr;
}

void TTouchEngine::ResetTouch() {
    if (TouchWindow) TouchWindow->RemoveFreeNotification(this);
    TouchWindow = nullptr;
    if (!Points) return;
    for (Int32 i = 0; i < Points->Count(); ++i) {
        TComponent* c = Point(i)->Control;
        if (c) c->RemoveFreeNotification(this);
    }
    Points->SetCount(0);
}

void TTouchEngine::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    // Points is null before AfterConstruction and after BeforeDestruction has freed it, and
    // notifications can arrive at both times.
    if (Operation != opRemove || !Points) return;
    if (AComponent == TouchWindow) {
        // Cleared first so that ResetTouch does not go back to the departing window through this
        // field.
        TouchWindow = nullptr;
        ResetTouch();
    }
    // Entries are only unlinked, not deleted, because Dispatch may be walking the list; its second
    // pass removes those without a control.
    for (Int32 i = 0; i < Points->Count(); ++i)
        if (Point(i)->Control == AComponent) Point(i)->Control = nullptr;
}

void TTouchEngine::Dispatch() {
    // A DoTouch may free controls or send more touch input: the group is
    // re-read after every call and never walked past the list's end.
    FDispatching = true;
    Int32 i = 0;
    while (i < Points->Count()) {
        TComponent* c = Point(i)->Control;
        Int32 j = i;
        bool changed = false;
        while (j < Points->Count() && Point(j)->Control == c) {
            // One changed contact is enough to report the whole group; a group in which nothing
            // changed is skipped.
            changed = changed || !(Point(j)->Flags & TP_Unchanged);
            ++j;
        }
        if (c && changed && TouchDoTouchHook) {
            // For entries with controls A, A, B the first call gets start 0 and count 2, the
            // second start 2 and count 1.
            DispatchStart = i;
            DispatchCount = j - i;
            TouchDoTouchHook(c);
        }
        i = j;
    }
    DispatchStart = DispatchCount = 0;
    // Runs backwards so that a deletion does not shift entries still to be visited.
    for (Int32 k = Points->Count(); k-- > 0;) {
        TTouchPoint* p = Point(k);
        if (!p->Control) {
            Points->Delete(k);
            continue;
        }
        const bool up = (p->Flags & 0x4) != 0, hover = (p->Flags & 0xF) == 0x8;
        if (!up && !hover) {
            // Marks the entry as reported, so the next input for this contact may overwrite it
            // without dispatching first.
            p->Flags |= TP_Dispatched;
            if (p->Flags & 0x2) p->Flags = (p->Flags & ~0x2u) | 0x1u; // a touch-down is reported once
            continue;
        }
        TComponent* c = p->Control;
        Points->Delete(k);
        // The entry is already deleted, so this finds out whether it was the control's last one.
        // The touch window keeps its link, which it needs for its own sake.
        if (up && c != TouchWindow && IndexOfControl(c) < 0) c->RemoveFreeNotification(this);
    }
    FDispatching = false;
}

void TTouchEngine::ProcessTouch(TComponent* Window, WPARAM WParam, LPARAM LParam) {
    const auto handle = reinterpret_cast<HTOUCHINPUT>(LParam);
    try {
        if (FDispatching) { // input that arrives from inside a DoTouch waits for nothing
            CallCloseTouchInputHandle(handle);
            return;
        }
        if (Window != TouchWindow) {
            // A touch window that is also the control of contacts still down
            // keeps its link: those contacts must hear when it is freed.
            if (TouchWindow && IndexOfControl(TouchWindow) < 0) TouchWindow->RemoveFreeNotification(this);
            TouchWindow = Window;
            if (Window) Window->FreeNotification(this);
        }
        // The count is the low word of WParam; the buffer is sized from it.
        const UINT n = LOWORD(WParam);
        std::vector<TOUCHINPUT> inputs(n);
        // When there are no inputs or the call fails, the contacts stay as they are and nothing is
        // dispatched.
        if (n > 0 && CallGetTouchInputInfo(handle, n, inputs.data())) {
            HWND wnd = (Window && TouchWindowHandleHook) ? TouchWindowHandleHook(Window) : nullptr;
            std::vector<TPoint> whole(n);
            std::vector<Single> fracX(n), fracY(n);
            // All positions are converted before any Dispatch, whose handlers might free the
            // window behind wnd. Inputs come in hundredths of a pixel: 12345 becomes 123 with a
            // fraction of 0.45. The point conversions take whole pixels, so the fraction is set
            // aside and added back later.
            for (UINT i = 0; i < n; ++i) {
                const double fx = inputs[i].x * 0.01, fy = inputs[i].y * 0.01;
                POINT p{Round(fx), Round(fy)};
                fracX[i] = static_cast<Single>(fx - p.x);
                fracY[i] = static_cast<Single>(fy - p.y);
                if (VistaUtil::PhysicalToLogicalPoint && wnd) VistaUtil::PhysicalToLogicalPoint(wnd, &p);
                whole[i] = TPoint{p.x, p.y};
            }
            for (UINT i = 0; i < n; ++i) {
                const TOUCHINPUT& in = inputs[i];
                const Int32 id = static_cast<Int32>(in.dwID);
                Int32 at = IndexOfContact(id);
                if (at >= 0 && !(Point(at)->Flags & TP_Dispatched)) {
                    // If one message holds a touch-down and then a move of the same contact, the
                    // move would overwrite the unreported touch-down. The index is looked up again
                    // because Dispatch may delete or shift entries.
                    Dispatch(); // an update not dispatched yet goes out first
                    at = IndexOfContact(id);
                }
                // Only a touch-down or a hover chooses a control; a moving contact stays with the
                // one it has, even outside its bounds.
                if ((in.dwFlags & 0x2) || (in.dwFlags & 0xF) == 0x8) {
                    TComponent* target = TargetAt(whole[i]);
                    // Must be worked out before the insertion below, after which the control would
                    // always be found.
                    const bool first = (in.dwFlags & 0x2) && target && IndexOfControl(target) < 0;
                    // Every control that gets a contact is watched, not only the first
                    // one down: a contact may follow a hover that never asked.
                    if (target && target != TouchWindow) target->FreeNotification(this);
                    if (at < 0) {
                        Int32 last = -1;
                        for (Int32 k = 0; k < Points->Count(); ++k)
                            if (Point(k)->Control == target) last = k;
                        // Inserting behind the control's last entry keeps its group together for
                        // Dispatch. With A, A, B in the list, a new contact on A goes to index 2;
                        // a control not yet listed goes to index 0.
                        at = last + 1;
                        auto* p = static_cast<TTouchPoint*>(Points->Insert(at));
                        *p = TTouchPoint{};
                        // Every slot starts at -1, since the zero from the reset could be taken
                        // for a real value.
                        for (Int32& u : p->UserData) u = -1;
                        p->ContactId = id;
                        p->Flags = first ? Cardinal(TP_FirstOnControl) : Cardinal(0);
                    }
                    Point(at)->Control = target;
                }
                if (at < 0) continue; // a move of a contact we do not know
                TTouchPoint* p = Point(at);
                TPoint client = whole[i];
                if (p->Control && TouchScreenToClientHook) client = TouchScreenToClientHook(p->Control, client);
                p->EventTime = static_cast<Int32>(in.dwTime);
                const Single x = static_cast<Single>(client.X) + fracX[i];
                const Single y = static_cast<Single>(client.Y) + fracY[i];
                const bool area = (in.dwMask & 0x4) != 0;
                const Single w = area ? static_cast<Single>(in.cxContact * 0.01) : -1.0f;
                const Single h = area ? static_cast<Single>(in.cyContact * 0.01) : -1.0f;
                // Compared before the fields are overwritten. Dispatch has changed a touch-down's
                // 0x0A to 0x09, so a following move with 0x09 at the same place and size counts as
                // unchanged.
                const bool unchanged = ((p->Flags ^ in.dwFlags) & 0x1F) == 0 && x == p->X && y == p->Y &&
                                       w == p->ContactWidth && h == p->ContactHeight;
                // TP_Dispatched is dropped on purpose, which makes the entry unreported again
                // until the next Dispatch, while TP_FirstOnControl lasts as long as the entry.
                p->Flags = (in.dwFlags & 0x3FFFFFFFu) | (p->Flags & TP_FirstOnControl) | (unchanged ? Cardinal(TP_Unchanged) : 0u);
                p->X = x;
                p->Y = y;
                p->ContactWidth = w;
                p->ContactHeight = h;
            }
            Dispatch();
        }
    } catch (...) {
        // Errors of one message are dropped with it.
        FDispatching = false;
    }
    // Reached after success, failure and exceptions alike; the early return above closes the
    // handle itself.
    CallCloseTouchInputHandle(handle);
}

// ---------------------------------------------------------------------------
void InitTouch() {
    // Looked up at run time, so a system without these functions leaves the pointers null and
    // touch messages add no contacts.
    if (HMODULE user = GetModuleHandleW(L"user32")) {
        GetTouchInputInfoProc = reinterpret_cast<decltype(GetTouchInputInfoProc)>(
            reinterpret_cast<void*>(GetProcAddress(user, "GetTouchInputInfo")));
        CloseTouchInputHandleProc = reinterpret_cast<decltype(CloseTouchInputHandleProc)>(
            reinterpret_cast<void*>(GetProcAddress(user, "CloseTouchInputHandle")));
    }
    DefaultInputDeviceType = 0;
    if (!TouchEngine) TouchEngine = New<TTouchEngine>(nullptr);
}

void DoneTouch() {
    FreeAndNil(TouchEngine);
    GetTouchInputInfoProc = nullptr;
    CloseTouchInputHandleProc = nullptr;
}
