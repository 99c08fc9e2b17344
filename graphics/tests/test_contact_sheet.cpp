// Every drawing primitive of the bitmap into one picture, compared with the
// reference picture beside this test, once on a near-black ground and once on
// a ground whose channels all differ (where a channel mixed with another one
// shows). LC_REGEN_REFERENCE=1 rewrites the reference
// after a deliberate visual change; the picture of a failing run is kept in the
// build tree's test folder for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "DIB.h"
#include "DSP_IPP.h"
#include "TestSupport.h"

namespace {

// A fixed series of drawing calls fills a 320 by 200 bitmap of 32-bit pixels, which is then
// compared byte for byte with a stored BMP. The test loads IPP first, then runs the same sheet
// once per ground colour, each time on a fresh bitmap. Every run checks that the pixels are
// validly premultiplied before it either compares them or, when regenerating, writes them as the
// new reference. Several calls blend over or read back what earlier ones drew, so adding, moving
// or reordering a call can change both references.
constexpr Int32 kW = 320, kH = 200;

std::filesystem::path ReferencePath(const wchar_t* Name) {
    // The source directory is taken as an absolute path with forward slashes and placed on drive
    // Z:, so "/src/tests" becomes "Z:\src\tests". Characters are widened one by one, which keeps
    // ASCII paths intact.
    std::wstring p = L"Z:";
    for (const char* s = LC_TEST_SOURCE_DIR; *s; ++s) p.push_back(*s == '/' ? L'\\' : wchar_t(*s));
    return std::filesystem::path(p) / Name;
}

// A 32-bit top-down BMP: file header, info header, rows.
void WriteBmp(const std::filesystem::path& path, TDIB* d) {
    const Int32 w = d->GetWidth(), h = d->GetHeight();
    // 54 is the 14-byte file header plus the 40-byte info header. The buffer starts zeroed, so
    // header fields not set below read as 0. The sheet gives 54 + 320 * 200 * 4 = 256054 bytes.
    std::vector<Byte> f(54 + size_t(w) * h * 4, 0);
    auto put32 = [&](size_t at, Int32 v) { std::memcpy(&f[at], &v, 4); };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, Int32(f.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    // A negative height marks rows stored top-down; ReadBmp turns the sign back.
    put32(22, -h);
    f[26] = 1;
    f[28] = 32;
    // Asking for the address of each row avoids any assumption about how the bitmap lays out its
    // rows. Rows of 32-bit pixels need no padding in the file.
    for (Int32 y = 0; y < h; ++y) std::memcpy(&f[54 + size_t(y) * w * 4], d->PixelAddress(0, y), size_t(w) * 4);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

// Accepts the layout WriteBmp produces. px is filled only on success, while w and h may already be
// changed when it returns false.
bool ReadBmp(const std::filesystem::path& path, std::vector<Byte>& px, Int32& w, Int32& h) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Byte> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that is missing or cannot be opened gives an empty buffer and fails the size test,
    // which has to come before the bytes are indexed.
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || f[28] != 32) return false;
    std::memcpy(&w, &f[18], 4);
    std::memcpy(&h, &f[22], 4);
    h = -h;
    // A bottom-up file has a positive height, is negative after the flip and is refused here. The
    // size must match exactly, so a truncated file or one with trailing bytes fails too.
    if (w <= 0 || h <= 0 || f.size() != 54 + size_t(w) * h * 4) return false;
    px.assign(f.begin() + 54, f.end());
    return true;
}

void DrawSheet(TDIB* d, TPixel Ground) {
    // Covers the whole bitmap first, so everything after it blends over known pixels.
    d->FillRect(TRect{0, 0, kW, kH}, Ground, 256);
    // Row 1: fills, frames, gradients and patterns.
    d->FillRect(TRect{4, 4, 28, 28}, 0xFF2060C0, 256);
    d->FillRect(TRect{14, 14, 38, 38}, 0xC0C04020, 160);
    d->SetPenMode(1);
    d->FillRect(TRect{8, 24, 20, 36}, 0x40404040, 256);
    // The pen mode stays set on the bitmap, so it goes back to 0 before the frames that follow.
    d->SetPenMode(0);
    d->FrameRect(TRect{42, 4, 70, 36}, 0xFFE0E0E0, 128, 3);
    d->BevelRect(TRect{74, 4, 98, 36}, 0xFFFFFFFF, 0xFF000000, 200);
    d->FrameAndFill(TRect{102, 4, 126, 36}, 0xFF40C040, 0xFF204020, 256, 2);
    d->GradientRect(TRect{130, 4, 150, 36}, 0xFF000000, 0xFFFFC080, 256, 0);
    d->GradientRect(TRect{152, 4, 172, 36}, 0xFF0000FF, 0x80800000, 200, 3);
    // Modes 0 to 4 side by side, each 10 pixels wide at a pitch of 12; the last spans 224 to 234.
    for (Int32 t = 0; t <= 4; ++t) d->GradientRectEx(TRect{176 + t * 12, 4, 186 + t * 12, 36}, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF, t);
    d->FillRectF(238.3f, 4.6f, 246.8f, 35.2f, 0xFFFFFFFF, 256, 0);
    // Narrower than a pixel: from 250.5 to 251.25 it covers half of column 250 and a quarter of
    // column 251.
    d->FillRectF(250.5f, 4.25f, 251.25f, 35.75f, 0xFFFFFFFF, 256, 3);
    d->FillRectF(254.1f, 10.0f, 270.9f, 20.5f, 0xC0C0C0C0, 200, 2);
    d->FillRect(TRect{274, 4, 314, 36}, 0xFF8080FF, 256);
    // Only the left half of the fill above is multiplied, so changed and unchanged colour stand
    // side by side.
    d->MultiplyRect(TRect{274, 4, 294, 36}, 0.5f);
    // The clip rectangle encloses the one given to FillOutside, leaving a band 6 pixels wide at
    // the sides and 4 at top and bottom. Without the reset afterwards the rest of the sheet would
    // stay clipped.
    d->SetClipRect(TRect{282, 12, 310, 30}, 0);
    d->FillOutside(TRect{288, 16, 304, 26}, 0xFF000000, 128);
    d->ResetClip();
    // Row 2: waveform columns of a two-trace oscilloscope and anti-aliased lines.
    for (Int32 trace = 0; trace < 2; ++trace) {
        // The span carries the previous column's edges into the next one, so each trace needs its
        // own, and Update must run before the column is drawn.
        TWaveSpan s;
        for (Int32 x = 0; x < 120; ++x) {
            const float a = 60 + 14 * std::sin(x * 0.11f + trace * 2) + (trace ? 3 * std::sin(x * 1.7f) : 0);
            const float b = a + (trace ? 2.5f : 0.4f);
            s.Update(a, b, trace ? 0 : -1, x == 0 ? 1 : 0);
            d->DrawWaveColumn(4 + x, s.PrevTop, s.Top, s.PrevBottom, s.Bottom, trace ? 0xFF40FF40 : 0xFFFFA040,
                              trace ? 3 : 0, 256);
        }
    }
    for (Int32 i = 0; i < 8; ++i) {
        const float a = i * 0.39f;
        d->LineAA(160, 62, 160 + 34 * std::cos(a), 62 + 20 * std::sin(a), 0.6f + i * 0.3f, 0xE0E0E0E0,
                  i == 5 ? 0x80008000 : 0, i == 7 ? 0.5f : 1.0f);
    }
    // Start and end coincide, the case of a line without length or direction.
    d->LineAA(200, 44, 200, 44, 2.5f, 0xFFFF00FF, 0xFF00FF00, 1);
    // As a float, 80.00001 is the next value above 80, so this line is almost but not exactly
    // horizontal.
    d->LineAA(210, 80, 310, 80.00001f, 1.2f, 0xFF00FFFF, 0, 2);
    // Row 3: discs, rings, glows, the highlight disc and rounded rectangles.
    d->Disc(20, 110, 0, 12, 0xFFFFFFFF, 1);
    d->Disc(48, 110, 6, 12, 0xFF00C0FF, 0.8f);
    d->Disc(66, 102, 0, 0.4f, 0xFFFFFFFF, 1);
    d->Disc(70, 110, 0, 2.2f, 0xFFFFFFFF, 1);
    d->DiscSpans(90, 110, 0, 10.5f, 0xFF8040FF, 1);
    d->DiscSubpixel(114, 110, 0, 8, 0xFFFFFFFF, 1);
    d->Glow(140, 110, 0, 14, 0xFF40A0FF, 1, 6);
    d->SetPenMode(1);
    d->GlowRing(172, 110, 14, 0.6f, 0x80808080, 1, 4);
    d->Arc(204, 110, 0, 13, 0xFFFFFFFF, 0.7f, 2, 2 | 8, 0.3f, 0, 0, 0);
    d->SetPenMode(0);
    d->Ring(236, 110, 4, 13, 0xFFFF4040, 1, true);
    d->Arc(268, 110, 6, 13, 0xFFFFFF00, 1, 3, 1 | 16, -20, 0.7f, 0.6f, 0.2f);
    d->FillRoundRect(TRect{4, 130, 44, 160}, 8, 0xFF3070F0, 200, true, false, true, true);
    d->FrameRoundRect(TRect{48, 130, 88, 160}, 9, 3, 0xFFF0F0F0, 256, true, true, false, true);
    d->GradientRoundRect(TRect{92, 130, 132, 160}, 10, 0xFF800000, 0xFF008000, 256, true, true, true, false);
    // Row 3 right and row 4: copies, blends, resampling, the warp and blurs.
    TOwned<TDIB> tile(New<TDIB>(16, 16, 32, true));
    // Cleared to zero first, so the corners around the disc stay transparent in the alpha draws
    // below.
    tile->FillRect(TRect{0, 0, 16, 16}, 0, 256);
    tile->Disc(7.5f, 7.5f, 0, 7, 0xFFFFC040, 1);
    tile->FillRect(TRect{2, 2, 6, 6}, 0x80000080, 256);
    // A 24-bit source without alpha, so that copying it also covers the change to 32-bit pixels.
    TOwned<TDIB> rgb(New<TDIB>(16, 16, 24, true));
    rgb->FillRect(TRect{0, 0, 16, 16}, 0x204080, 256);
    rgb->FillRect(TRect{4, 4, 12, 12}, 0xF0F0F0, 256);
    rgb->CopyRectTo(d, 136, 130, TRect{0, 0, 16, 16});
    tile->DrawAlpha(d, 156, 130, TRect{0, 0, 16, 16}, 256);
    tile->DrawAlpha(d, 176, 130, TRect{0, 0, 16, 16}, 128);
    tile->DrawAlpha(d, 196, 130, TRect{0, 0, 16, 16}, -160);
    tile->DrawBlend(d, 216, 130, TRect{0, 0, 16, 16}, 100);
    // The sheet is passed twice, and position 156,130 already holds the tile drawn above, so this
    // call must stay after that one.
    tile->AlphaCompositeTo(d, 156, 130, d, 236, 130, TRect{0, 0, 16, 16}, 0, 160, 255);
    // In these four calls the target size is the 16-pixel source times the factor: 32 for 2, 8 for
    // 0.5 and 24 for 1.5.
    tile->StretchDraw(d, TRect{0, 0, 16, 16}, TRect{4, 164, 36, 196}, 2, 2, 0, 0, 2 | 0x20000);
    tile->StretchDraw(d, TRect{0, 0, 16, 16}, TRect{40, 164, 72, 196}, 2, 2, 0, 0, 16 | 0x10000);
    tile->StretchDraw(d, TRect{0, 0, 16, 16}, TRect{76, 164, 84, 172}, 0.5, 0.5, 0, 0, 8);
    tile->StretchDraw(d, TRect{0, 0, 16, 16}, TRect{76, 174, 100, 198}, 1.5, 1.5, 0, 0, 1);
    const double sq[4][2] = {{0, 0}, {15, 0}, {15, 15}, {0, 15}};
    // Corners in the same order as in sq. They lie inside the target rectangle 100,160 to 144,200,
    // so the rectangle does not cut the warped tile.
    const double dq[4][2] = {{108, 166}, {138, 170}, {134, 196}, {104, 190}};
    tile->DrawPerspective(d, TRect{0, 0, 16, 16}, TRect{100, 160, 144, 200}, sq, dq, 2);
    TOwned<TDIBmp> strip(New<TDIBmp>(32, 16, 32, true));
    // Splits the 32-pixel strip into two frames of 16, the tile on the left and the 24-bit picture
    // on the right, which FrameRect then picks by index.
    strip->SetILCount(2);
    tile->CopyRectTo(strip.get(), 0, 0, TRect{0, 0, 16, 16});
    rgb->CopyRectTo(strip.get(), 16, 0, TRect{0, 0, 16, 16});
    strip->SetDPI(144, 0);
    strip->DrawMode = dmAlphaBlend;
    strip->DrawTo(d, 150, 160, strip->FrameRect(0));
    strip->DrawTo(d, 176, 160, strip->FrameRect(1));
    d->FillRect(TRect{206, 160, 246, 198}, 0xFF000000, 256);
    d->FillRect(TRect{216, 170, 236, 188}, 0xFFFFFFFF, 256);
    // The white block has 10 pixels of black on each side, so the blur has hard edges to soften in
    // both directions.
    d->BlurRect(TRect{206, 160, 246, 198}, TPoint{5, 5}, TPoint{2, 2});
    tile->DrawBlurred(d, 252, 164, TRect{0, 0, 16, 16}, TPoint{3, 3}, ippBorderConst);
    tile->DrawBlurred(d, 272, 164, TRect{0, 0, 16, 16}, TPoint{5, 1}, ippBorderRepl);
    d->MakeOpaque(TRect{252, 184, 292, 196});
    d->PlotClipped(316, 196, 0xFFFFFFFF);
    // One column past the right edge, so this pixel must be dropped, while the one above is still
    // inside.
    d->PlotClipped(kW, 0, 0xFFFFFFFF);
}

// Draws the sheet on the ground and compares it with the reference of that
// name (or writes the reference when Regen).
void CheckSheet(TPixel Ground, const wchar_t* Reference, bool Regen) {
    TOwned<TDIB> d(New<TDIB>(kW, kH, 32, true));
    DrawSheet(d.get(), Ground);
    // Premultiplied pixels stay valid everywhere.
    Int32 bad = 0;
    for (Int32 y = 0; y < kH; ++y)
        for (Int32 x = 0; x < kW; ++x) {
            const Byte* p = d->PixelAddress(x, y);
            // A colour byte above alpha, such as 0x41 with alpha 0x40, is not a valid
            // premultiplied pixel. Counting gives one failure instead of up to 64000.
            if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) ++bad;
        }
    EXPECT_EQ(bad, 0);
    if (Regen) {
        WriteBmp(ReferencePath(Reference), d.get());
        return;
    }
    std::vector<Byte> ref;
    Int32 w = 0, h = 0;
    ASSERT_TRUE(ReadBmp(ReferencePath(Reference), ref, w, h)) << "no reference picture; run with LC_REGEN_REFERENCE=1";
    // The comparison indexes the reference with kW and kH, so both sizes must hold before it
    // starts.
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    Int32 differ = 0, firstX = -1, firstY = -1;
    for (Int32 y = 0; y < kH; ++y)
        for (Int32 x = 0; x < kW; ++x)
            if (std::memcmp(d->PixelAddress(x, y), &ref[(size_t(y) * kW + x) * 4], 4) != 0) {
                // Only the first mismatch in row order is remembered, for the failure message.
                if (differ++ == 0) firstX = x, firstY = y;
            }
    if (differ) WriteBmp(std::filesystem::path(lctest::TempDir(L"contact_sheet")) / Reference, d.get());
    // There is no tolerance: one differing bit makes a pixel count.
    EXPECT_EQ(differ, 0) << "first difference at " << firstX << "," << firstY;
}

} // namespace

TEST(ContactSheet, MatchesTheReference) {
    // The drawing calls rely on the loaded library, so a failed load ends the test here.
    ASSERT_TRUE(LoadIPP());
    const char* regen = std::getenv("LC_REGEN_REFERENCE");
    const bool write = regen && std::strcmp(regen, "1") == 0;
    const struct {
        TPixel Ground;
        const wchar_t* Reference;
    } sheets[] = {{0xFF101418, L"contact_sheet.bmp"}, {0xFF2A9050, L"contact_sheet_coloured.bmp"}};
    // A failed ASSERT in CheckSheet returns only to this loop, so the second ground is drawn even
    // when the first fails.
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(testing::Message() << "ground " << std::hex << sheet.Ground);
        CheckSheet(sheet.Ground, sheet.Reference, write);
    }
    // Nothing was compared in such a run, so it is reported as skipped rather than passed.
    if (write) GTEST_SKIP() << "references written";
}
