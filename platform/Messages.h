// portable: the message record that every control and window object
// dispatches by number, and the class library's own message numbers.
// The system's WM_* numbers come from the Windows headers.
#pragma once

#include "BaseTypes.h"

// One window message as the window procedure of an object sees it. The
// fields are wide enough for a 64-bit window procedure; handlers set Result.
struct TMessage {
    Cardinal Msg = 0;
    NativeUInt WParam = 0;
    NativeInt LParam = 0;
    NativeInt Result = 0;

    Word WParamLo() const { return static_cast<Word>(WParam & 0xFFFF); }
    Word WParamHi() const { return static_cast<Word>((WParam >> 16) & 0xFFFF); }
    Word LParamLo() const { return static_cast<Word>(static_cast<NativeUInt>(LParam) & 0xFFFF); }
    Word LParamHi() const { return static_cast<Word>((static_cast<NativeUInt>(LParam) >> 16) & 0xFFFF); }
};

// A mouse message's position: the two signed 16-bit halves of LParam, so a
// captured drag left of or above the window reads negative.
inline TPoint MessagePoint(NativeInt LParam) {
    return TPoint{static_cast<Int16>(LParam & 0xFFFF), static_cast<Int16>((LParam >> 16) & 0xFFFF)};
}
inline NativeInt PointToLParam(TPoint P) {
    return static_cast<NativeInt>((static_cast<Cardinal>(static_cast<Word>(P.Y)) << 16) |
                                  static_cast<Word>(P.X));
}

// The class library's control messages.
enum : Cardinal {
    CM_BASE = 0xB000,
    CM_ACTIVATE = CM_BASE + 0x00,
    CM_DEACTIVATE = CM_BASE + 0x01,
    CM_GOTFOCUS = CM_BASE + 0x02,
    CM_LOSTFOCUS = CM_BASE + 0x03,
    CM_CANCELMODE = CM_BASE + 0x04,
    CM_DIALOGKEY = CM_BASE + 0x05,
    CM_DIALOGCHAR = CM_BASE + 0x06,
    CM_FOCUSCHANGED = CM_BASE + 0x07,
    CM_PARENTFONTCHANGED = CM_BASE + 0x08,
    CM_PARENTCOLORCHANGED = CM_BASE + 0x09,
    CM_HITTEST = CM_BASE + 0x0A,
    CM_VISIBLECHANGED = CM_BASE + 0x0B,
    CM_ENABLEDCHANGED = CM_BASE + 0x0C,
    CM_COLORCHANGED = CM_BASE + 0x0D,
    CM_FONTCHANGED = CM_BASE + 0x0E,
    CM_CURSORCHANGED = CM_BASE + 0x0F,
    CM_TEXTCHANGED = CM_BASE + 0x12,
    CM_MOUSEENTER = CM_BASE + 0x13,
    CM_MOUSELEAVE = CM_BASE + 0x14,
    CM_SHOWINGCHANGED = CM_BASE + 0x19,
    CM_ENTER = CM_BASE + 0x1A,
    CM_EXIT = CM_BASE + 0x1B,
    CM_DESIGNHITTEST = CM_BASE + 0x1C,
    CM_WANTSPECIALKEY = CM_BASE + 0x1E,
    CM_RELEASE = CM_BASE + 0x21,
    CM_SHOWHINTCHANGED = CM_BASE + 0x22,
    CM_CHILDKEY = CM_BASE + 0x2E,
    CM_RECREATEWND = CM_BASE + 0x33,
    CM_CONTROLCHANGE = CM_BASE + 0x36,
    CM_MOUSEWHEEL = CM_BASE + 0x43,
    CM_PARENTTABLETOPTIONSCHANGED = CM_BASE + 0x58,
};

// Messages reflected back to a control by its parent: CN_BASE plus the
// system's message number.
enum : Cardinal {
    CN_BASE = 0xBC00,
    CN_KEYDOWN = CN_BASE + 0x0100,
    CN_KEYUP = CN_BASE + 0x0101,
    CN_CHAR = CN_BASE + 0x0102,
    CN_SYSKEYDOWN = CN_BASE + 0x0104,
    CN_SYSCHAR = CN_BASE + 0x0106,
};
