// Timers whose ticks come from the system's timer-queue thread but are
// handled as the message 0x8FFC on the thread of one message-only window of
// class "TTimerWindow"; parasite timers ticked by the shared animation
// timer; and the shared repeat timer of buttons and knobs.
#pragma once

#include <windows.h>

#include <atomic>
#include <vector>

#include "Classes.h"
#include "glyphvault/GlyphVaultApi.h"

constexpr UINT QuickTimerMessage = 0x8FFC;

class TQuickBaseTimer : public TComponent {
public:
    explicit TQuickBaseTimer(TComponent* AOwner);

    TNotifyEvent OnTimer;
    Int32 Interval = 100;
    std::atomic<Int32> MissedCount{0};
    std::atomic<Int32> Pending{0};
    HWND Window = nullptr;
    // The message's count of missed ticks while OnTimer runs, else 0.
    Int32 MissedTicks = 0;

    void AfterConstruction() override;
    void BeforeDestruction() override;

protected:
    ~TQuickBaseTimer() override = default;
    // Counts a tick while one is pending, else posts one with the count.
    void PostCoalesced();
};

enum TQuickTimerMode { QT_Normal = 0, QT_Video = 1 };

class TQuickCustomTimer : public TQuickBaseTimer {
public:
    explicit TQuickCustomTimer(TComponent* AOwner);

    TQuickTimerMode Mode = QT_Normal;
    Int32 Resolution = -1;
    Int32 ActiveResolution = -1;
    Int64 PeriodCounts = 0;
    bool NoOverflow = false;

    virtual bool Start();
    virtual void Stop();
    void SetInterval(Int32 Value);
    void SetResolution(Int32 Value);
    bool Enabled() const { return FEnabled; }
    bool Running() const { return FQueueTimer != nullptr; }

    void BeforeDestruction() override;

protected:
    ~TQuickCustomTimer() override;
    bool FEnabled = false;

private:
    static void CALLBACK PlainTick(PVOID Self, BOOLEAN);
    static void CALLBACK CoalescingTick(PVOID Self, BOOLEAN);
    static void CALLBACK VideoTick(PVOID Self, BOOLEAN);
    void TickHosted();
    void RemoveTimerMessages();

    HANDLE FQueueTimer = nullptr;
    CRITICAL_SECTION FLock;
    std::vector<class TQuickTimerParasite*> FHosted; // ticked after each tick; nothing adds to it here
};

class TQuickTimer : public TQuickCustomTimer {
public:
    explicit TQuickTimer(TComponent* AOwner) : TQuickCustomTimer(AOwner) {}
    void SetEnabled(bool Value);

protected:
    ~TQuickTimer() override = default;
};

class TQuickTimerParasite : public TQuickBaseTimer {
public:
    explicit TQuickTimerParasite(TComponent* AOwner) : TQuickBaseTimer(AOwner) {}
    void Attach(glyphvault::ISharedAnimTimer* Host);
    void Detach(glyphvault::ISharedAnimTimer* Host);
    // For the owning thread's message loop: True when the message was this
    // parasite's tick and has been handled.
    bool HandleMessage(const MSG& Msg);
    static void ParasiteTick(void* Parasite);

    void BeforeDestruction() override;

protected:
    ~TQuickTimerParasite() override = default;

private:
    glyphvault::ISharedAnimTimer* FHost = nullptr;
};

// The hidden window that receives the ticks, made on the first Start.
HWND QuickTimerWindow();

void StartSharedTimer(Int32 Interval, const TNotifyEvent& Method);
bool StopSharedTimer(const TNotifyEvent& Method);
bool StopSharedTimerFor(void* Control);
extern TQuickTimer* SharedTimer;

// "Corvalt transport" and "Corvalt automation", registered at load.
extern UINT CorvaltTransportMessage;
extern UINT CorvaltAutomationMessage;

void GenericTransportInit();
void QuickTimersInit();
void QuickTimersDone();
