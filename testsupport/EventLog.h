// A recorder of notify events for tests: each call keeps its sender.
// Header only.
#pragma once

#include <vector>

#include "Classes.h"

namespace lctest {
struct TNotifyLog : TObject {
    std::vector<TObject*> Senders;
    void Notified(TObject* Sender) { Senders.push_back(Sender); }
    TNotifyEvent Event() { return TNotifyEvent(this, &TNotifyLog::Notified); }
    TNotifyLog() = default;
    ~TNotifyLog() override = default;
};
} // namespace lctest
