// A renderer that records the calls it gets, for tests of the code that feeds it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "quorin/IAggRenderer.h"

// Each named override turns its call into one line of text, the method name followed by its
// arguments, and appends it to a shared list in call order; nothing is drawn. A test passes the
// object to the code under test as an IAggRenderer and afterwards reads the public lists or
// filters them by name. Gradient tables are the one thing handed back that a caller can write to,
// so they are real memory inside the recorder. Nothing here empties the lists, so a test
// interested only in later calls has to clear them itself.
class TAggRecorder : public IAggRenderer {
public:
    // An entry is the name, then a space and a value per argument, as in "FillRect 0 0 10 20.5". A
    // call without arguments is the bare name, as in "NoFill".
    std::vector<std::string> Calls;
    // The colours exactly, in call order (the call log rounds them).
    std::vector<Cardinal> FillColors, LineColors;
    // One table of 1024 entries per gradient target, zero until the caller fills it. GradientTable
    // hands out pointers into this array, so they are valid only while the recorder lives.
    Int16 Tables[2][256 * 4] = {};

    // Arguments of mixed types travel as double, which holds any 32-bit integer exactly, so digits
    // are lost only in the printing below.
    void Log(const char* Name, std::initializer_list<double> Args) {
        std::string s = Name;
        // The longest text "%.6g" gives is about 14 characters, such as " -1.23457e-308", so no
        // number is cut off.
        char b[40];
        for (double a : Args) {
            // Six significant digits hide small rounding noise: 0.1 + 0.2 prints as 0.3 and 1.0 as
            // 1. Large values lose their low digits: 0xFF2060C0 is 4280312000 and prints as
            // 4.28031e+09.
            std::snprintf(b, sizeof b, " %.6g", a);
            s += b;
        }
        Calls.push_back(s);
    }

    // Only logs. The recorder does not delete itself, so whoever created it still owns it and can
    // read the lists after the release.
    void Release() override { Log("Release", {}); }
    // The address differs from run to run, so it is logged as 1 for a buffer and 0 for null. A 320
    // by 200 buffer of 32-bit pixels reads "AttachBuffer 1 320 200 1280".
    void AttachBuffer(void* Pixels, Int32 Width, Int32 Height, Int32 Stride) override { Log("AttachBuffer", {double(reinterpret_cast<std::uintptr_t>(Pixels) != 0), double(Width), double(Height), double(Stride)}); }
    // A call to a reserved slot does nothing and adds no entry, so Calls holds named calls only.
    void Reserved2() override {}
    void Reserved3() override {}
    void Reserved4() override {}
    void Reserved5() override {}
    void Reserved6() override {}
    void Reserved7() override {}
    void Reserved8() override {}
    void Reserved9() override {}
    void Reserved10() override {}
    void Reserved11() override {}
    void Reserved12() override {}
    void Reserved13() override {}
    void Reserved14() override {}
    void SetCompositionMode(Int32 Mode) override { Log("SetCompositionMode", {double(Mode)}); }
    void Reserved16() override {}
    void Reserved17() override {}
    void Reserved18() override {}
    void Reserved19() override {}
    void Reserved20() override {}
    void Reserved21() override {}
    void Reserved22() override {}
    void Reserved23() override {}
    void Reserved24() override {}
    void Reserved25() override {}
    // The n-th SetFillColor entry in Calls and FillColors[n] belong to the same call. Compare
    // colours there: 0xFF2060C0 and 0xFF2060C1 give the same text in the log.
    void SetFillColor(Cardinal Color) override {
        Log("SetFillColor", {double(Color)});
        FillColors.push_back(Color);
    }
    void Reserved27() override {}
    // Adds nothing to FillColors, so where the fill was switched off between two colours can be
    // seen only in Calls.
    void NoFill() override { Log("NoFill", {}); }
    void SetLineColor(Cardinal Color) override {
        Log("SetLineColor", {double(Color)});
        LineColors.push_back(Color);
    }
    void Reserved30() override {}
    void NoLine() override { Log("NoLine", {}); }
    void Reserved32() override {}
    void Reserved33() override {}
    void Reserved34() override {}
    void Reserved35() override {}
    void Reserved36() override {}
    void Reserved37() override {}
    void Reserved38() override {}
    void Reserved39() override {}
    void Reserved40() override {}
    void Reserved41() override {}
    void SetLineWidth(Double Width) override { Log("SetLineWidth", {double(Width)}); }
    void Reserved43() override {}
    void SetLineCap(Int32 Cap) override { Log("SetLineCap", {double(Cap)}); }
    void Reserved45() override {}
    void SetJoin(Int32 Join) override { Log("SetJoin", {double(Join)}); }
    void Reserved47() override {}
    void Reserved48() override {}
    void Reserved49() override {}
    void Reserved50() override {}
    void Reserved51() override {}
    void ResetTransform() override { Log("ResetTransform", {}); }
    void Reserved53() override {}
    void Reserved54() override {}
    // The angle is logged as received, without a change of unit. A quarter turn in radians would
    // read "Rotate 1.5708".
    void Rotate(Double Angle) override { Log("Rotate", {double(Angle)}); }
    void Scale(Double SX, Double SY) override { Log("Scale", {double(SX), double(SY)}); }
    void Reserved57() override {}
    void Translate(Double DX, Double DY) override { Log("Translate", {double(DX), double(DY)}); }
    void Reserved59() override {}
    void Reserved60() override {}
    void StrokeLine(Double X1, Double Y1, Double X2, Double Y2) override { Log("StrokeLine", {double(X1), double(Y1), double(X2), double(Y2)}); }
    void Reserved62() override {}
    void FillRect(Double X1, Double Y1, Double X2, Double Y2) override { Log("FillRect", {double(X1), double(Y1), double(X2), double(Y2)}); }
    void FillRoundRect(Double X1, Double Y1, Double X2, Double Y2, Double R) override { Log("FillRoundRect", {double(X1), double(Y1), double(X2), double(Y2), double(R)}); }
    void Reserved65() override {}
    void Reserved66() override {}
    void FillEllipse(Double CX, Double CY, Double RX, Double RY) override { Log("FillEllipse", {double(CX), double(CY), double(RX), double(RY)}); }
    void StrokeArc(Double CX, Double CY, Double RX, Double RY, Double Start, Double Sweep) override { Log("StrokeArc", {double(CX), double(CY), double(RX), double(RY), double(Start), double(Sweep)}); }
    void Reserved69() override {}
    void Reserved70() override {}
    void Reserved71() override {}
    void Reserved72() override {}
    void Reserved73() override {}
    void Reserved74() override {}
    void Reserved75() override {}
    void Reserved76() override {}
    void Reserved77() override {}
    void Reserved78() override {}
    void Reserved79() override {}
    void Reserved80() override {}
    void Reserved81() override {}
    void NewPath() override { Log("NewPath", {}); }
    void MoveTo(Double X, Double Y) override { Log("MoveTo", {double(X), double(Y)}); }
    void Reserved84() override {}
    void LineTo(Double X, Double Y) override { Log("LineTo", {double(X), double(Y)}); }
    void Reserved86() override {}
    void HLineTo(Double X) override { Log("HLineTo", {double(X)}); }
    void Reserved88() override {}
    void Reserved89() override {}
    void Reserved90() override {}
    // The two flags are logged as numbers between the rotation and the end point, as in "ArcTo 10
    // 10 0 0 1 30 40".
    void ArcTo(Double RX, Double RY, Double Rotation, Int32 LargeArc, Int32 Sweep, Double X, Double Y) override { Log("ArcTo", {double(RX), double(RY), double(Rotation), double(LargeArc), double(Sweep), double(X), double(Y)}); }
    void Reserved92() override {}
    void QuadTo(Double X1, Double Y1, Double X, Double Y) override { Log("QuadTo", {double(X1), double(Y1), double(X), double(Y)}); }
    void Reserved94() override {}
    void Reserved95() override {}
    void Reserved96() override {}
    void CurveTo(Double X1, Double Y1, Double X2, Double Y2, Double X, Double Y) override { Log("CurveTo", {double(X1), double(Y1), double(X2), double(Y2), double(X), double(Y)}); }
    void Reserved98() override {}
    void Reserved99() override {}
    void Reserved100() override {}
    void AddEllipse(Double CX, Double CY, Double RX, Double RY, Int32 Direction) override { Log("AddEllipse", {double(CX), double(CY), double(RX), double(RY), double(Direction)}); }
    void ClosePath() override { Log("ClosePath", {}); }
    void Render(Int32 Mode) override { Log("Render", {double(Mode)}); }
    void Reserved104() override {}
    void Reserved105() override {}
    void Reserved106() override {}
    void Reserved107() override {}
    void Reserved108() override {}
    void Reserved109() override {}
    void Reserved110() override {}
    void Reserved111() override {}
    void Reserved112() override {}
    void Reserved113() override {}
    void Reserved114() override {}
    void Reserved115() override {}
    void Reserved116() override {}
    void Reserved117() override {}
    void Reserved118() override {}
    void Reserved119() override {}
    // The call is logged before the target is checked, so a target other than 0 or 1 still shows
    // in Calls although it gets null. Asking twice for one target returns the same memory, so a
    // second fill overwrites the first.
    Int16* GradientTable(Int32 Target) override { Log("GradientTable", {double(Target)}); return Target == 0 || Target == 1 ? Tables[Target] : nullptr; }
    void LinearGradient(Double X1, Double Y1, Double X2, Double Y2, Int32 Target) override { Log("LinearGradient", {double(X1), double(Y1), double(X2), double(Y2), double(Target)}); }
    void CircleGradient(Double CX, Double CY, Double R, Int32 Target) override { Log("CircleGradient", {double(CX), double(CY), double(R), double(Target)}); }
    void RadialGradient(Double CX, Double CY, Double R, Double A, Double B, Int32 Target) override { Log("RadialGradient", {double(CX), double(CY), double(R), double(A), double(B), double(Target)}); }
    void ClipBox(Int32 X1, Int32 Y1, Int32 X2, Int32 Y2) override { Log("ClipBox", {double(X1), double(Y1), double(X2), double(Y2)}); }
    void Reserved125() override {}
    // The answer is 0 whatever the point, so code that branches on a hit takes the same path each
    // time.
    Int32 HitTest(Int32 X, Int32 Y, Int32 Flags) override { Log("HitTest", {double(X), double(Y), double(Flags)}); return 0; }
    void SetOutputScale(Double Scale) override { Log("SetOutputScale", {double(Scale)}); }
    void Reserved128() override {}
    void SetContour(Double A, Double B) override { Log("SetContour", {double(A), double(B)}); }

    // The calls whose name starts with Prefix.
    std::vector<std::string> Only(const std::string& Prefix) const {
        // The result holds copies in call order; Calls itself stays as it is.
        std::vector<std::string> r;
        for (const auto& c : Calls)
            if (c.compare(0, Prefix.size(), Prefix) == 0) r.push_back(c);
        // The match is on text, not on whole names: "SetLine" finds SetLineColor, SetLineWidth and
        // SetLineCap, and "MoveTo 1" also finds "MoveTo 10 5". An empty prefix returns the whole
        // log.
        return r;
    }
};
