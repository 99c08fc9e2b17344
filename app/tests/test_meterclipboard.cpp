// The held meter levels as the Hold button copies them to the clipboard,
// end to end at 48 kHz: audio through the instance, the per-frame meter in
// each mode, the display scale and back, and the text.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <numbers>

#include "EditorTestKit.h"
#include "QuickFont.h"

using namespace lctest;

namespace {
constexpr Int32 Rate = 48000, Frames = 960; // the meter's window at 48 kHz

class MeterClipboard : public SynthEditor {
  protected:
    // About 1.2 s of a 1 kHz sine of amplitude A on both channels in Mode,
    // then the Hold button: the level it copied.
    Double HeldLevel(Int32 Mode, Double A) {
        LoadFontCacheLibrary(); // the metering engine comes through it
        TTestPlug* p = Make();
        TSynthEditorForm* e = Ed(p);
        p->HostCommand(PC_SampleRate, 0, Rate);
        p->SetViewMode(2);
        e->MeterModeSelect->SetValueEx(Mode, true);
        if (Mode > 0) {
            EXPECT_NE(p->FMeteringInstance, nullptr);
        }
        std::vector<Single> frames(2 * Frames);
        for (std::int64_t b = 0; b < 60; ++b) {
            for (Int32 i = 0; i < Frames; ++i)
                frames[2 * i] = frames[2 * i + 1] =
                    Single(A * std::sin(2 * std::numbers::pi * 1000 * Double(b * Frames + i) / Rate));
            p->RenderEffect(frames.data(), frames.data(), Frames);
            p->UpdateVisuals();
        }
        e->HoldBtn->SetDownAndClick(true, true);
        const std::wstring text = TTestHost::ClipboardText();
        EXPECT_EQ(text.substr(0, 3), L"LR:") << std::string(text.begin(), text.end());
        Release(p);
        return text.size() > 3 ? std::stod(text.substr(3)) : -1;
    }
};
} // namespace

TEST_F(MeterClipboard, EveryModeReadsTheSineAsItsBallisticsSay) {
    const Double rms = 0.5 / std::sqrt(2.0);
    struct Case {
        const char* name;
        Int32 mode;
        Double amplitude, low, high; // the copied level lies in [low, high]
    };
    const Double tenth = std::pow(10.0, 0.1 / 20); // 0.1 dB
    const Double case1 = std::pow(10.0, -23 / 20.0), case2 = std::pow(10.0, -33 / 20.0);
    const Case cases[] = {
        {"Peak", 0, 0.5, 0.5 * (1 - 1e-6), 0.5 * (1 + 1e-6)},
        {"PPM", 1, 0.5, 0.5 / tenth, 0.5 * tenth},
        {"RMS", 2, 0.5, rms / tenth, rms * tenth},
        {"VU, with the overshoot its hold catches", 3, 0.5, rms * 1.01, rms * 1.015},
        {"Leq(A)", 4, 0.5, rms / tenth, rms * tenth},
        {"BS.1770, Tech 3341 case 1", 5, case1, case1 / tenth, case1 * tenth},
        {"BS.1770, Tech 3341 case 2", 5, case2, case2 / tenth, case2 * tenth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Double v = HeldLevel(c.mode, c.amplitude);
        EXPECT_GE(v, c.low);
        EXPECT_LE(v, c.high);
    }
}
