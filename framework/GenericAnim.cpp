#include "GenericAnim.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>

#include "AllTools.h"
#include "DIB.h"
#include "DIBFormat.h"
#include "Forms.h"
#include "QuickBusyCursor.h"
#include "QuickDispMetrics.h"

TWaitAnimForm* WaitAnimForm = nullptr;

namespace {
constexpr double TwoPi = 6.283185307179586;
} // namespace

bool IsForegroundProcess() {
    HWND w = GetForegroundWindow();
    if (!w) return false;
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    return process == GetCurrentProcessId();
}

// ---------------------------------------------------------------------------
TWaitAnimForm::TWaitAnimForm(TComponent* AOwner) : TThreadedLayeredControl(AOwner) { SetThreaded(true); }

void TWaitAnimForm::BeforeDestruction() {
    if (WaitAnimForm == this) WaitAnimForm = nullptr;
    TThreadedLayeredControl::BeforeDestruction();
    // Also when the owner frees the spinner at teardown: a lost atom would
    // keep every module of the process from showing one again.
    if (FAtom) DeleteAtom(FAtom);
    FAtom = 0;
}

void TWaitAnimForm::Show() {
    ResetClock();
    const Single scale = MainDispMetrics ? MainDispMetrics->Scale : 1.0f;
    const Int32 size = Round(33.0 * scale - 0.49999997) | 1;
    DotRadius = 2.2f * scale;
    SetBoundsRect(TRect{0, 0, size, size}, false);
    SetVisible(true);
}

void TWaitAnimForm::Animate() {
    TDIBmp* b = Bitmap();
    if (!b) return;
    if (++TickCount % 16 == 0) {
        const Int32 wanted = IsForegroundProcess() ? 255 : 0;
        if (wanted != Alpha) {
            Alpha = wanted;
            if (Alpha > 0) ResetClock(); // fades in again on return to the foreground
        }
    }
    const double e = Elapsed;
    const double fade = std::min(std::max(e, 0.0), 500.0) * 0.002;
    const double t = e * (TwoPi / 5600) - 2.0 / 3.0;
    const double p = Frac(t);
    const double q = (std::sin(TwoPi * Frac(t / 4)) + 1) * 0.5;
    const double u = 0.85 * q + 0.15;
    const TRect clip = b->GetClipRect();
    b->FillRect(clip, 0, 256);
    const Int32 w = clip.Right - clip.Left;
    const double C = (w - 1) * 0.5;
    const double F = (C - DotRadius + 0.5) * (0.25 * q + 0.75);
    const double D = u * TwoPi / 6;
    const double E = (1 - q) / 6;
    const double hue = Frac(static_cast<double>(timeGetTime()) * 0.0001);
    const TPixel color = 0xFF000000u | SwapRedBlue(HLSToColor(static_cast<Single>(hue), 0.7f, 1.0f));
    for (Int32 i = 0; i < 6; ++i) {
        const double a = i * D - TwoPi * p;
        Single s, k;
        SinCosF(static_cast<Single>(a), s, k);
        b->Disc(static_cast<Single>(C + s * F), static_cast<Single>(C + k * F), 0,
                static_cast<Single>(DotRadius * (1 - i * E / 3) + 0.5), color, static_cast<Single>((1 - i * E) * fade));
    }
    MoveToCursor(TPoint{-Round(0.25 * w), -Round(0.95 * w)});
}

// ---------------------------------------------------------------------------
void BeginWaitAnimation() {
    if (WaitAnimForm) {
        ++WaitAnimForm->NestingCount;
        return;
    }
    if (FindAtomW(WaitAnimAtomName)) return; // another module shows its spinner
    const ATOM atom = AddAtomW(WaitAnimAtomName);
    if (!atom) return;
    TWaitAnimForm* f = nullptr;
    try {
        f = New<TWaitAnimForm>(Application);
    } catch (...) {
        DeleteAtom(atom);
        return;
    }
    f->FAtom = atom;
    WaitAnimForm = f;
    f->Start();
}

void EndWaitAnimation() {
    TWaitAnimForm* f = WaitAnimForm;
    if (!f) return;
    if (--f->NestingCount >= 0) return;
    WaitAnimForm = nullptr;
    f->Free(); // ends its thread, which destroys the window; the atom goes with it
}

void GenericAnimInit() {
    BeginWaitAnimationHook = &BeginWaitAnimation;
    EndWaitAnimationHook = &EndWaitAnimation;
}

void GenericAnimDone() {
    if (BeginWaitAnimationHook == &BeginWaitAnimation) BeginWaitAnimationHook = nullptr;
    if (EndWaitAnimationHook == &EndWaitAnimation) EndWaitAnimationHook = nullptr;
    // At unload, under the loader's lock, before the application (the
    // spinner's owner) goes with the static objects.
    if (TWaitAnimForm* f = WaitAnimForm) {
        WaitAnimForm = nullptr;
        const ATOM atom = f->FAtom;
        // Left to its thread, the spinner still gives the other modules
        // their turn.
        if (!f->FreeAbandoningThread() && atom) {
            DeleteAtom(atom);
            f->FAtom = 0;
        }
    }
}
