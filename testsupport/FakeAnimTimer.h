// A shared animation timer whose clock the test sets: it keeps the methods
// registered on it and calls them when the test ticks it. Header only, for
// the test programs that link the foundation layer.
#pragma once

#include <algorithm>
#include <vector>

#include "QuickAnimTimer.h"

namespace lctest {
struct TFakeAnimTimer : ISharedAnimTimer {
    Int32 Elapsed = 16, Periods = 1, Interval = 16, SetIntervalCalls = 0;
    std::vector<TAnimMethod> Ticks;

    std::int32_t AddRef() override { return 1; }
    std::int32_t GetElapsedPeriods() override { return Periods; }
    std::int32_t GetElapsedMs() override { return Elapsed; }
    std::int32_t GetInterval() override { return Interval; }
    void SetInterval(std::int32_t Ms) override {
        Interval = Ms;
        ++SetIntervalCalls;
    }
    void Release() override {}
    std::int32_t GetTickCount() override { return 0; }
    void NotifyShown() override {}
    std::int32_t AddTick(const TAnimMethod* m) override {
        if (Has(*m)) return 2;
        Ticks.push_back(*m);
        return 1;
    }
    bool RemoveTick(const TAnimMethod* m) override {
        auto it = std::find_if(Ticks.begin(), Ticks.end(),
                               [&](const TAnimMethod& t) { return t.Code == m->Code && t.Data == m->Data; });
        if (it == Ticks.end()) return false;
        Ticks.erase(it);
        return true;
    }
    bool RemoveObject(void* Object) override {
        const size_t n = Ticks.size();
        Ticks.erase(std::remove_if(Ticks.begin(), Ticks.end(), [&](const TAnimMethod& t) { return t.Data == Object; }),
                    Ticks.end());
        return Ticks.size() != n;
    }
    void AddParasite(const TAnimMethod*) override {}
    std::int32_t GetClientCount() override { return static_cast<std::int32_t>(Ticks.size()); }
    void RemoveParasite(void*) override {}

    bool Has(const TAnimMethod& m) const {
        return std::any_of(Ticks.begin(), Ticks.end(),
                           [&](const TAnimMethod& t) { return t.Code == m.Code && t.Data == m.Data; });
    }
    // One frame of Ms milliseconds: every method registered when it starts
    // is called once, unless an earlier one removed it.
    void Tick(Int32 Ms) {
        Elapsed = Ms;
        const std::vector<TAnimMethod> now = Ticks;
        for (const TAnimMethod& m : now)
            if (Has(m)) m.Code(m.Data);
    }
};

// Puts a fake timer in place of the shared one for one scope.
struct TWithFakeAnimTimer {
    TFakeAnimTimer Fake;
    ISharedAnimTimer* Saved;
    TWithFakeAnimTimer() : Saved(AnimTimer) { AnimTimer = &Fake; }
    ~TWithFakeAnimTimer() { AnimTimer = Saved; }
    TWithFakeAnimTimer(const TWithFakeAnimTimer&) = delete;
    TWithFakeAnimTimer& operator=(const TWithFakeAnimTimer&) = delete;
};
} // namespace lctest
