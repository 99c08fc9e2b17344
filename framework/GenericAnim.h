// The busy spinner: a ring of six coloured dots beside the mouse cursor
// while the process is busy, a threaded layered popup that keeps turning
// while the GUI thread is blocked. One spinner per process: the modules of
// the process agree through an atom of the process's own atom table.
#pragma once

#include <atomic>
#include <cmath>

#include "ThreadedLayeredControl.h"

constexpr const wchar_t* WaitAnimAtomName = L"Halvenor waiting cursor animation";

class TWaitAnimForm : public TThreadedLayeredControl {
  public:
    explicit TWaitAnimForm(TComponent* AOwner);
    void BeforeDestruction() override;

    // On the spinner's thread: an odd square of 33 pixels at the main scale.
    void Show() override;
    // Draws the ring for Elapsed and follows the cursor.
    void Animate() override;

    // Further begin requests while the spinner exists (GUI thread).
    std::atomic<Int32> NestingCount{0};
    // Animation ticks so far (spinner thread).
    std::atomic<Int32> TickCount{0};
    // Radius of the first dot in pixels.
    Single DotRadius = 0;

  protected:
    ~TWaitAnimForm() override = default;

  private:
    friend void BeginWaitAnimation();
    friend void GenericAnimDone();
    ATOM FAtom = 0; // the process's atom while this spinner holds it
};

// The process's spinner, nil while none is shown.
extern TWaitAnimForm* WaitAnimForm;

// Nested pairs on the GUI thread. Nothing happens while another module of
// the process shows its spinner.
void BeginWaitAnimation();
void EndWaitAnimation();
// The fraction with the sign of X: Frac(-0.25) = -0.25.
inline Double Frac(Double X) { return X - std::trunc(X); }

// True when the foreground window belongs to this process.
bool IsForegroundProcess();

// The unit's start-up and close: the busy cursor's hooks, and at close the
// spinner ended whatever its nesting, without waiting for its thread.
void GenericAnimInit();
void GenericAnimDone();
