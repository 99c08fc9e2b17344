// The popup menus' look, the shared menu state, the two thread hooks and
// the unit's start and end.
#include "QuickPopup.h"

#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "Controls.h"
#include "Forms.h"
#include "QuickAnimTimer.h"
#include "QuickDispMetrics.h"
#include "QuickPopupMenu.h"
#include "VistaUtil.h"

// Derives a menu's metrics from a scale and its colours from a few base colours, and steps window
// alpha towards a target frame by frame. Free functions and the two hook procedures reach the open
// menu through ActiveQuickMenu and do nothing to it while that is null. InitQuickPopup settles the
// alpha mode, builds the default look and then publishes the callbacks; DoneQuickPopup withdraws
// the callbacks before it frees that look. These globals have no locking.
IQuickOpenMenu* ActiveQuickMenu = nullptr;
TControl* ActiveNewMenu = nullptr;
HWND ActiveNewMenuWnd = nullptr;
Int32 QuickMenuAlphaMode = 0;
TQuickMenuProp* DefaultQuickMenuProp = nullptr;
TRect QuickMenuScreenMargins{1, 1, 1, 12};
Int32 SubmenuDelay = 300;
Int32 ClickFlashTime = 1152;
String QuickMenuPathDelimiter = L"\\";
// Entry 0 is the time for a rising alpha, entry 1 for a falling one, in the unit of FrameInterval.
Int32 QuickMenuAlphaFadeTimes[2] = {400, 1800};
HWND SavedActiveWindow = nullptr;
TPoint LastMenuMousePos{2147483647, 0};
HHOOK QuickMenuCallWndHook = nullptr;
HHOOK QuickMenuMouseHook = nullptr;

namespace {
bool QuickPopupStarted = false;

Cardinal U(TColor C) {
    return static_cast<Cardinal>(C);
}
TColor Add(TColor C, Int32 Amount) {
    return static_cast<TColor>(ColorAdd(U(C), Amount));
}
TColor Blend(TColor A, TColor B, Int32 W) {
    return static_cast<TColor>(ColorBlend(U(A), U(B), static_cast<Word>(W)));
}

// Writes a font property only when it differs; the setter marks it changed.
void SetXSpacing(TQuickFont* F, Double Value) {
    if (F->XSpacing == Value) return;
    F->XSpacing = Value;
    F->Changed();
}
} // namespace

// ---------------------------------------------------------------------------
TQuickMenuProp::TQuickMenuProp() {
    for (TQuickFont*& f : FFonts)
        f = New<TQuickFont>();
}

// The six fonts belong to this object and are freed here, so no two objects may hold the same
// font.
void TQuickMenuProp::BeforeDestruction() {
    for (TQuickFont*& f : FFonts)
        FreeAndNil(f);
    TObject::BeforeDestruction();
}

// Font 0 must be named first, because fonts 1 to 3 start as copies of it. UpdateScale comes last
// and replaces the copied heights.
void TQuickMenuProp::SetDefaults() {
    const Single scale = PopupDispMetrics ? PopupDispMetrics->Scale : 1.0f;
    FFonts[0]->SetName(scale >= 2.0f ? L"P_NormalLight" : L"P_Normal");
    FFonts[1]->Assign(FFonts[0]);
    FFonts[1]->SetWeight(0.5f);
    FFonts[2]->Assign(FFonts[0]);
    FFonts[2]->SetWeight(0.2f);
    // Reads the weight back, so it has to follow SetWeight; a stored weight of 0.2 gives a spacing
    // of 0.5.
    SetXSpacing(FFonts[2], static_cast<Double>(FFonts[2]->Params.Weight) + 0.3);
    FFonts[3]->Assign(FFonts[0]);
    FFonts[3]->SetItalic(0.75f);
    FFonts[3]->SetAspect(0.97f);
    FFonts[3]->SetWeight(0.25f);
    FFonts[4]->SetName(L"P_HNGlyphs");
    FFonts[5]->SetName(L"P_HNGlyphs");
    SetColorPair(0xC7C2B9, 0x756C5E, 1);
    // The mode is read only at this moment; a later mode change does not alter FAlpha until the
    // defaults are set again.
    FAlpha = QuickMenuAlphaMode <= 0 ? 255 : 251;
    FAlphaStep = 40;
    FMinWidth = 0;
    FTextIndent = 0;
    UpdateScale();
}

void TQuickMenuProp::UpdateScale() {
    SetScale(PopupDispMetrics ? PopupDispMetrics->Scale : 1.0f);
}

void TQuickMenuProp::SetScale(Single Scale) {
    if (!(Scale >= QuickMenuMinScale)) Scale = QuickMenuMinScale; // NaN too
    if (Scale > QuickMenuMaxScale) Scale = QuickMenuMaxScale;
    FScale = Scale;
    // Below scale 1 the text still shrinks, but the glyph fonts and the sizes based on X keep
    // their scale 1 values.
    const Single X = std::max(FScale, 1.0f);
    FFonts[0]->SetHeight(11 * FScale);
    FFonts[1]->SetHeight(11 * FScale);
    // Follows font 0 up to 14, then holds there until 80% of the full height is larger. Scale 1.5
    // gives max(14, 13.2) = 14, scale 2 gives max(14, 17.6) = 17.6. Font 0 must have its height by
    // now.
    FFonts[3]->SetHeight(std::max(std::min(FFonts[0]->GetHeight(), 14.0f), 11 * FScale * 0.8f));
    FFonts[2]->SetHeight(9 * FScale);
    FFonts[4]->SetHeight(16 * X);
    FFonts[5]->SetHeight(9 * X);
    FCheckWidth = FArrowWidth = Round(FFonts[4]->GetHeight());
    // Row heights are taken from the fonts, so the heights above must be set first.
    FItemHeight = FFonts[0]->RowHeightFor(1.25f);
    FTitleHeight = FFonts[2]->RowHeightFor(1.25f);
    const Int32 m = Round(2 * FScale);
    // Each rescale overwrites the margins, including those set by SetColorsFromBase or
    // SetDefaultMenuMargins, so call those afterwards.
    FMargins = TRect{m, m, m, m};
    FBorder = std::max(2, Round(1.4f * X));
    FColumnGap = Round(0.6f * X);
    FTitleIndent = Round(3 * X);
    FLineWidth = std::max(1, Round(0.45f * X));
    FLineMargin = Round(3 * X);
    FShortCutGap = Round(22 * X);
    FNoCheckWidth = Round(3 * X);
    FNoArrowWidth = Round(8 * X);
    FGlyphGap = Round(8 * X);
    FGlyphWidth = 0;
}

void TQuickMenuProp::SetColors(TColor Back, TColor Hilite, TColor Text, TColor HiliteText, Int32 Mode) {
    FBorderColor = Add(Back, -168);
    FBackColor = Back;
    FHiliteColor = Hilite;
    FTextColor = Text;
    FHiliteTextColor = HiliteText;
    FTintColor = Blend(Hilite, Back, 32);
    // Any mode other than 0 or 1 leaves the disabled, line and title colours as they were.
    if (Mode == 0) {
        FDisabledColor = Blend(Text, Back, 58);
        FLineColor = 0;
        FTitleColor = Blend(Back, 0, 192);
    } else if (Mode == 1) {
        FDisabledColor = FLineColor = Blend(Hilite, Back, 110);
        FTitleColor = Add(FLineColor, 68);
    }
}

void TQuickMenuProp::SetColorPair(TColor Back, TColor Hilite, Int32 Mode) {
    SetColors(Back, Hilite, 0, Add(Hilite, 136), Mode);
}

void TQuickMenuProp::SetColorsFromBase(TColor Base, TColor Hilite) {
    const Int32 L = ColorLuminance(U(Base));
    // Aims the background at luminance 32 but darkens by at most 164. A base of 180 gives D = -148
    // and lands on 32; a base of 240 would need -208, gets -164 and stays near 76.
    const Int32 D = std::max(32 - L, -164);
    // Sets the whole palette first; the lines below then replace parts of it, and the tint needs
    // the new FBackColor.
    SetColorPair(Add(Base, D), Hilite, 1);
    FBorderColor = Add(Base, 16 - L);
    FLineColor = Add(Base, D + 20);
    FTitleColor = Add(Base, D + 112);
    FTextColor = Add(Base, 16);
    FHiliteTextColor = Add(Hilite, 152);
    FDisabledColor = Add(Base, D + 24);
    FTintColor = Add(FBackColor, 6);
    FMargins = TRect{0, 0, 0, 0};
    FAlpha = 236;
}

// Each text colour moves towards the colour it is paired with. The results are stored in place, so
// repeated calls add up.
void TQuickMenuProp::FadeTextColors(Int32 Weight) {
    FTextColor = Blend(FTextColor, FBackColor, Weight);
    FDisabledColor = Blend(FDisabledColor, FBackColor, Weight);
    FTitleColor = Blend(FTitleColor, FLineColor, Weight);
    FHiliteTextColor = Blend(FHiliteTextColor, FHiliteColor, Weight);
}

void TQuickMenuProp::Assign(const TQuickMenuProp* Source) {
    if (!Source || Source == this) return;
    // The plain fields go over in one assignment; the fonts are copied by content because each
    // object frees its own.
    static_cast<TQuickMenuPropFields&>(*this) = *Source;
    for (int i = 0; i < 6; ++i)
        FFonts[i]->Assign(Source->FFonts[i]);
}

// ---------------------------------------------------------------------------
bool CloseActiveQuickMenu() {
    if (!ActiveQuickMenu) return false;
    ActiveQuickMenu->CloseAllWindows();
    return true;
}

Int32 QuickMenuNavCommand(Int32 Code, Int32 Value) {
    return ActiveQuickMenu ? ActiveQuickMenu->NavCommand(Code, Value) : 0;
}

namespace {
bool QuickMenuActiveNow() {
    return ActiveQuickMenu != nullptr;
}

// Unlike CloseActiveQuickMenu, this lets the menu refuse; false means that nothing was closed.
bool CloseOnClickOutside() {
    if (!ActiveQuickMenu || !ActiveQuickMenu->ClosesOnClickOutside()) return false;
    ActiveQuickMenu->CloseAllWindows();
    return true;
}

void SetDefaultMenuMargins(Int32 Value) {
    if (DefaultQuickMenuProp) DefaultQuickMenuProp->FMargins = TRect{Value, Value, Value, Value};
}

void DefaultMenuPropSetDefaults() {
    if (DefaultQuickMenuProp) DefaultQuickMenuProp->SetDefaults();
}

LRESULT CALLBACK CallWndHookProc(int Code, WPARAM W, LPARAM L) {
    // Copied before the menu closes, since closing may run code that removes the hooks and clears
    // the global.
    const HHOOK self = QuickMenuCallWndHook;
    if (Code == HC_ACTION) {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(L);
        // Windows sends this message both when the application gains and when it loses activation,
        // so either closes the menu.
        if (cwp && cwp->message == WM_ACTIVATEAPP) CloseActiveQuickMenu();
    }
    return CallNextHookEx(self, Code, W, L);
}

LRESULT CALLBACK MouseHookProc(int Code, WPARAM W, LPARAM L) {
    const HHOOK self = QuickMenuMouseHook;
    // Only presses on non-client areas such as a title bar count here. The event is still passed
    // on, so the press keeps its normal effect.
    if (Code == HC_ACTION && (W == WM_NCLBUTTONDOWN || W == WM_NCRBUTTONDOWN || W == WM_NCMBUTTONDOWN))
        CloseActiveQuickMenu();
    return CallNextHookEx(self, Code, W, L);
}
} // namespace

void SetActiveNewMenu(TControl* Bar) {
    ActiveNewMenu = Bar;
    // Cleared first, so that a bar that is no window and has no parent leaves no stale handle.
    ActiveNewMenuWnd = nullptr;
    if (!Bar) return;
    if (auto* w = dynamic_cast<TWinControl*>(Bar))
        ActiveNewMenuWnd = w->Handle();
    else if (Bar->Parent())
        ActiveNewMenuWnd = Bar->Parent()->Handle();
}

// Mode 1 is used only where DWM is unavailable; with DWM present but composition off, the result
// is 0.
void UpdateQuickMenuAlphaMode() {
    if (!MenuTransparency || FancyAnimations <= 0)
        QuickMenuAlphaMode = 0;
    else if (IsDwmAvailable())
        QuickMenuAlphaMode = IsCompositionEnabled() ? 2 : 0;
    else
        QuickMenuAlphaMode = 1;
}

void BeginQuickMenuMode() {
    SavedActiveWindow = GetActiveWindow();
    if (Screen) Screen->SetCursor(crArrow);
    // An X that no real mouse position has, so the stored point matches none.
    LastMenuMousePos.X = 2147483647;
}

void EndQuickMenuMode() {
    if (Screen) Screen->SetCursor(crDefault);
}

void InstallQuickMenuHooks() {
    const DWORD thread = GetCurrentThreadId();
    // Each handle is checked by itself, so a repeated call installs nothing twice and retries a
    // hook that failed before.
    if (!QuickMenuCallWndHook)
        QuickMenuCallWndHook = SetWindowsHookExW(WH_CALLWNDPROC, CallWndHookProc, nullptr, thread);
    if (!QuickMenuMouseHook) QuickMenuMouseHook = SetWindowsHookExW(WH_MOUSE, MouseHookProc, nullptr, thread);
}

void RemoveQuickMenuHooks() {
    if (QuickMenuCallWndHook) UnhookWindowsHookEx(QuickMenuCallWndHook);
    if (QuickMenuMouseHook) UnhookWindowsHookEx(QuickMenuMouseHook);
    QuickMenuCallWndHook = QuickMenuMouseHook = nullptr;
}

// An empty caption or "Open" gives 0, a lone "-" gives 1 and "-Tools" gives 2.
Int32 QuickMenuLineKind(const String& Caption) {
    if (Caption.empty() || Caption[0] != L'-') return 0;
    return Caption.size() == 1 ? 1 : 2;
}

// Virtual key codes of digits and letters equal their ASCII codes, letters in upper case. Numpad 7
// becomes '7', and any other key gives 0.
wchar_t MenuKeyToChar(Word Key) {
    if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) return static_cast<wchar_t>(Key);
    if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9) return static_cast<wchar_t>('0' + Key - VK_NUMPAD0);
    return 0;
}

// ---------------------------------------------------------------------------
void QuickMenuStackedAlphas(const TQuickMenuLevelAlpha* Levels, Int32 Count, bool MultiAlphaBlend,
                            Int32* Out) {
    // Runs from the last level to the first. With three levels of alpha 251 and step 40, blending
    // on and the last one active, Out becomes 171, 211, 251. If the middle one is active, it is
    // 211, 251, 251. In mode 0 every level gets 255.
    Int32 a = 255;
    bool aboveActive = false;
    for (Int32 i = Count - 1; i >= 0; --i) {
        const TQuickMenuLevelAlpha& l = Levels[i];
        if (!aboveActive && QuickMenuAlphaMode > 0) a = l.Alpha;
        Out[i] = std::clamp(a, 0, 255);
        if (QuickMenuAlphaMode > 0 && l.Active && MultiAlphaBlend) aboveActive = true;
        // The step also serves as the floor, so lower levels never fade out completely while it is
        // positive.
        if (aboveActive) a = std::max(a - l.AlphaStep, l.AlphaStep);
    }
}

// Returns the alpha to apply at once, or -1 when a fade was set up and Step will supply the
// values.
Int32 TQuickMenuAlphaFade::SetTarget(Int32 NewTarget, bool Animated) {
    Target = std::clamp(NewTarget, 0, 255);
    if (!Animated) {
        Current = static_cast<Single>(Target);
        return Target;
    }
    // Each window keeps the factor of its own direction.
    const Int32 t = QuickMenuAlphaFadeTimes[static_cast<Single>(Target) > Current ? 0 : 1];
    // After t / FrameInterval frames 1% of the distance is left. With t = 400 and an interval of
    // 20 the factor is about 0.794, so a fade from 0 to 200 reaches about 41 after one frame.
    Factor = static_cast<Single>(std::exp(std::log(0.01) * std::max(FrameInterval, 1) / std::max(t, 1)));
    return -1;
}

Int32 TQuickMenuAlphaFade::Step(Int32 Frames) {
    if (Current == static_cast<Single>(Target)) return -1;
    const Single target = static_cast<Single>(Target);
    // Late frames are caught up in one call; zero or fewer count as one, and the upper limit
    // bounds the loop.
    for (Int32 i = 0, n = std::clamp(Frames, 1, 1000); i < n; ++i)
        Current = target + (Current - target) * Factor;
    const Int32 applied = Round(Current);
    // The formula only approaches the target, so the value snaps to it once the rounded alpha
    // agrees. That call still returns the final alpha, and the next one returns -1.
    if (applied == Target) Current = target;
    return applied;
}

// ---------------------------------------------------------------------------
void InitQuickPopup() {
    if (QuickPopupStarted) return;
    QuickPopupStarted = true;
    InitQuickDispMetrics();
    // Has to run before SetDefaults, which picks the default alpha by this mode.
    UpdateQuickMenuAlphaMode();
    QuickMenuPathDelimiter = L"\\";
    DefaultQuickMenuProp = New<TQuickMenuProp>();
    DefaultQuickMenuProp->SetDefaults();
    QuickMenuScreenMargins = TRect{1, 1, 1, 12};
    RecomputeMenuAlphaModeHook = &UpdateQuickMenuAlphaMode;
    SetDefaultMenuMarginsHook = &SetDefaultMenuMargins;
    DefaultMenuPropSetDefaultsHook = &DefaultMenuPropSetDefaults;
    IsQuickMenuActiveHook = &QuickMenuActiveNow;
    CloseActiveQuickMenuOnClickOutsideHook = &CloseOnClickOutside;
    IsQuickPopupMenuWindowHook = &IsQuickMenuWindowObject;
}

void DoneQuickPopup() {
    if (!QuickPopupStarted) return;
    // Clearing the flag lets InitQuickPopup run again, which is why that function also resets the
    // delimiter and the margins.
    QuickPopupStarted = false;
    RecomputeMenuAlphaModeHook = nullptr;
    SetDefaultMenuMarginsHook = nullptr;
    DefaultMenuPropSetDefaultsHook = nullptr;
    IsQuickMenuActiveHook = nullptr;
    CloseActiveQuickMenuOnClickOutsideHook = nullptr;
    IsQuickPopupMenuWindowHook = nullptr;
    RemoveQuickMenuHooks();
    FreeAndNil(DefaultQuickMenuProp);
    QuickMenuPathDelimiter.clear();
}
