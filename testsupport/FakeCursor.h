// A cursor that lives in the test: the late-bound physical-cursor functions
// replaced for one scope, so a drag can be read and warped without moving
// the real pointer. Header only, for programs that link the foundation.
#pragma once

#include <windows.h>

#include "VistaUtil.h"

namespace lctest {
struct TFakeCursor {
    static inline POINT Pos{};
    static inline Int32 Sets = 0; // cursor placements since the scope began
    static inline bool Fail = false; // reads and placements fail

    decltype(VistaUtil::GetPhysicalCursorPos) SavedGet;
    decltype(VistaUtil::SetPhysicalCursorPos) SavedSet;

    explicit TFakeCursor(POINT At) : SavedGet(VistaUtil::GetPhysicalCursorPos), SavedSet(VistaUtil::SetPhysicalCursorPos) {
        Pos = At;
        Sets = 0;
        Fail = false;
        VistaUtil::GetPhysicalCursorPos = [](LPPOINT P) -> BOOL {
            if (Fail) return FALSE;
            *P = Pos;
            return TRUE;
        };
        VistaUtil::SetPhysicalCursorPos = [](int X, int Y) -> BOOL {
            if (Fail) return FALSE;
            Pos = POINT{X, Y};
            ++Sets;
            return TRUE;
        };
    }
    ~TFakeCursor() {
        VistaUtil::GetPhysicalCursorPos = SavedGet;
        VistaUtil::SetPhysicalCursorPos = SavedSet;
    }
    TFakeCursor(const TFakeCursor&) = delete;
    TFakeCursor& operator=(const TFakeCursor&) = delete;

    void MoveBy(LONG DX, LONG DY) {
        Pos.x += DX;
        Pos.y += DY;
    }
};

// The system cursor's show state, as GetCursorInfo reports it.
inline bool CursorShowing() {
    CURSORINFO ci{};
    ci.cbSize = sizeof(ci);
    return GetCursorInfo(&ci) && (ci.flags & CURSOR_SHOWING) != 0;
}
} // namespace lctest
