// The glyph cursor set: sizes and layout, the cursors it makes with a font
// object that fills its box, and the set built with the font-cache library
// present and absent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "DIB.h"
#include "DSP_IPP.h"
#include "Forms.h"
#include "HNLibrary.h"
#include "QuickCursors.h"
#include "QuickCursors_DIB.h"
#include "QuickDispMetrics.h"
#include "QuickFont.h"
#include "QuickFont_Util.h"
#include "TouchTools.h"
#include "VistaUtil.h"

namespace {

// Starts the libraries once for all tests and ends them in exactly the reverse order. The cursor
// set goes first at the end, in case a test stopped before its own QuickCursorsDone.
class CursorEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // Answers every message box with OK, so a run with nobody at the screen is not held up by
        // one.
        Application->SetMessageBoxHandler([](const String&, const String&, Int32) { return IDOK; });
        HNLibraryInit();
        ASSERT_TRUE(LoadIPP());
        VistaUtilInit();
        QuickFontUtilInit();
        InitQuickFont();
        InitDIBmp();
    }
    void TearDown() override {
        QuickCursorsDone();
        DoneDIBmp();
        DoneQuickFont();
        QuickFontUtilDone();
        VistaUtilDone();
        UnloadIPP();
        HNLibraryDone();
        Application->SetMessageBoxHandler(nullptr);
    }
};
// Registered during static initialisation, before the tests run. The test framework takes
// ownership and deletes the object.
testing::Environment* const Env = testing::AddGlobalTestEnvironment(new CursorEnvironment);

// Measures a fixed box and fills the box it is given with the colour.
struct TBoxFont : IFontCacheFont {
    double Box[4] = {-0.4, -0.6, 13.2, 19.8};
    int Measures = 0;
    // The one instance is a static object, so releasing it must not delete anything.
    void Release() override {}
    std::int32_t Reserved1() override { return 0; }
    std::int32_t Reserved2() override { return 0; }
    void RenderText(TQFTextRequest* r) override {
        // A request with either of these two flag bits only asks for the box: it is answered and
        // counted, and nothing is drawn.
        if (r->Flags & 0x300000) {
            ++Measures;
            r->Left = Box[0];
            r->Top = Box[1];
            r->Right = Box[2];
            r->Bottom = Box[3];
            return;
        }
        const std::uint32_t c = r->Color;
        // The box is cut to the target, so a box that starts at -0.4 fills from pixel 0. Stride is
        // in bytes, with four bytes to a pixel.
        for (int y = std::max(0, int(r->Top)); y < std::min(r->ClipHeight, int(r->Bottom)); ++y)
            for (int x = std::max(0, int(r->Left)); x < std::min(r->ClipWidth, int(r->Right)); ++x)
                std::memcpy(static_cast<Byte*>(r->Target) + y * r->Stride + x * 4, &c, 4);
    }
    void GetMetrics(TQFMetrics* m) override { *m = TQFMetrics{}; }
};
TBoxFont GFake;
// Hands out the same object whatever font is asked for, so Measures counts the requests of all
// fonts together.
IFontCacheFont* AcquireFake(const char*, const TQFParams*) { return &GFake; }

// The colour plane of a cursor, top-down B, G, R, A.
struct TCursorBits {
    Int32 W = 0, H = 0;
    TPoint Hotspot{};
    std::vector<Cardinal> Px;
};
// Reads a cursor back as 32-bit pixels. A handle without icon information gives an empty result
// with W == 0, which callers check before they index Px.
TCursorBits ReadCursor(HCURSOR c) {
    TCursorBits r;
    ICONINFO ii{};
    if (!GetIconInfo(c, &ii)) return r;
    EXPECT_FALSE(ii.fIcon);
    r.Hotspot = TPoint{Int32(ii.xHotspot), Int32(ii.yHotspot)};
    BITMAP bm{};
    GetObjectW(ii.hbmColor, sizeof bm, &bm);
    r.W = bm.bmWidth;
    r.H = bm.bmHeight;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = r.W;
    // A negative height asks for the top row first, so pixel x, y is at Px[y * W + x].
    bi.bmiHeader.biHeight = -r.H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    r.Px.resize(size_t(r.W) * size_t(r.H));
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, ii.hbmColor, 0, UINT(r.H), r.Px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetIconInfo makes new bitmaps that belong to the caller; leaving them would leak two for
    // each cursor read.
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return r;
}

// The cursor shadow is a setting of the whole system, so the value found at the start is put back
// when the test ends, even after a failed assertion.
struct ShadowSetting {
    BOOL Saved = FALSE;
    ShadowSetting() { SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &Saved, 0); }
    ~ShadowSetting() { Set(Saved); }
    static bool Set(BOOL On) {
        // This call takes the new value in the pointer argument itself, not the address of a
        // variable.
        SystemParametersInfoW(SPI_SETCURSORSHADOW, 0, reinterpret_cast<PVOID>(static_cast<INT_PTR>(On)), 0);
        // Starts as the opposite of what was asked, so a read that fails counts as a setting that
        // did not take.
        BOOL now = !On;
        SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &now, 0);
        return (now != 0) == (On != 0);
    }
};

} // namespace

TEST(QuickCursors, CursorSizeAndGlyphHeight) {
    const Int32 saved = CursorsPPI;
    // A resolution of 0, like one below 96, falls back on the system's cursor size.
    CursorsPPI = 0;
    ComputeCursorSize();
    EXPECT_EQ(CursorWidth, GetSystemMetrics(SM_CXCURSOR));
    EXPECT_EQ(CursorHeight, GetSystemMetrics(SM_CYCURSOR));
    struct {
        Int32 ppi, size, glyph;
    } table[] = {{192, 64, 32}, {480, 160, 64}, {96, 32, 16}, {95, -1, -1}};
    for (auto& t : table) {
        CursorsPPI = t.ppi;
        ComputeCursorSize();
        if (t.size < 0) {
            EXPECT_EQ(CursorWidth, GetSystemMetrics(SM_CXCURSOR));
            continue;
        }
        EXPECT_EQ(CursorWidth, t.size) << t.ppi;
        EXPECT_EQ(CursorHeight, t.size) << t.ppi;
        EXPECT_EQ(CursorGlyphHeight(CursorWidth, CursorHeight), t.glyph) << t.ppi;
    }
    EXPECT_EQ(CursorGlyphHeight(32, 32), 16);
    // Half of 20 would be 10, so the height is also held to at least 16.
    EXPECT_EQ(CursorGlyphHeight(20, 48), 16);
    EXPECT_EQ(CursorGlyphHeight(1000, 1000), 64);
    CursorsPPI = saved;
    // The sizes are globals that later tests read, so they are computed again from the restored
    // resolution.
    ComputeCursorSize();
}

TEST(QuickCursors, LayoutFromTheMeasuredBox) {
    const Double box[4] = {-0.4, -0.6, 13.2, 19.8};
    struct {
        Int32 shadow, l, t, w, h, hx, hy;
    } want[] = {{0, 1, 1, 15, 21, 1, 2}, {1, 2, 2, 20, 26, 2, 3}};
    for (auto& e : want) {
        TGlyphCursorLayout r;
        ASSERT_TRUE(GlyphCursorLayout(box, e.shadow, r));
        EXPECT_EQ(r.L, e.l);
        EXPECT_EQ(r.T, e.t);
        EXPECT_EQ(r.W, e.w);
        EXPECT_EQ(r.H, e.h);
        EXPECT_EQ(r.S, 32);
        EXPECT_EQ(r.Hotspot.X, e.hx);
        EXPECT_EQ(r.Hotspot.Y, e.hy);
    }
    // A box that nothing measured, or one beyond any cursor, gives no layout.
    TGlyphCursorLayout c;
    const Double unmeasured[4] = {0, 0, 1048576, 1048576};
    const Double huge[4] = {0, 0, 300, 10};
    // Every ordered comparison with NaN is false, so a check that only asks whether a side is too
    // large would let it through.
    const Double nan[4] = {std::nan(""), 0, 10, 10};
    EXPECT_FALSE(GlyphCursorLayout(unmeasured, 0, c));
    EXPECT_FALSE(GlyphCursorLayout(huge, 0, c));
    EXPECT_FALSE(GlyphCursorLayout(nan, 0, c));
}

TEST(QuickCursors, GlyphTable) {
    EXPECT_EQ(CursorGlyph(200), L'C');
    EXPECT_EQ(CursorGlyph(204), 0);
    EXPECT_EQ(CursorGlyph(213), L'v');
    EXPECT_EQ(CursorGlyph(214), 0);
    EXPECT_EQ(CursorGlyph(-22), L'M');
    EXPECT_EQ(CursorGlyph(-19), 0);
    EXPECT_EQ(CursorGlyph(-3), L'A');
    EXPECT_EQ(CursorGlyph(-2), L'Z');
    EXPECT_EQ(CursorGlyph(-1), 0);
    EXPECT_EQ(CursorGlyph(-23), 0);
    EXPECT_EQ(CursorGlyph(0), L'Z');
    const Int32 saved = InputDeviceType;
    // Index 0 follows the input device, while -2 keeps the arrow glyph whatever the device is.
    InputDeviceType = 1;
    EXPECT_EQ(CursorGlyph(0), L'u');
    EXPECT_EQ(CursorGlyph(-2), L'Z');
    InputDeviceType = saved;
}

TEST(QuickCursors, GlyphCursorPixelsAndHotspot) {
    // The acquire function is a global pointer. It is swapped before the font is created and put
    // back at the end, so later tests use the real library again.
    const auto saved = FontCache_AcquireFont;
    FontCache_AcquireFont = AcquireFake;
    TOwned<TQuickFont> font(New<TQuickFont>());
    ShadowSetting shadow;
    for (BOOL on : {FALSE, TRUE}) {
        if (!ShadowSetting::Set(on)) continue; // the system keeps its setting
        GFake.Measures = 0;
        // The colour has red in its low byte, so 0x0000FF must come back as the pixel 0xFFFF0000.
        HCURSOR c = MakeGlyphCursor(L'Z', 0x7FFFFFFF, 0x0000FF, font.get()); // red
        ASSERT_NE(c, nullptr);
        // The glyph is measured once, and the later drawing uses that box.
        EXPECT_EQ(GFake.Measures, 1);
        const TCursorBits bits = ReadCursor(c);
        DestroyCursor(c);
        ASSERT_EQ(bits.W, 32);
        ASSERT_EQ(bits.H, 32);
        // The fake font's box is the one from the layout test, so the same origin is expected: 1
        // without a shadow and 2 with it.
        const Int32 l = on ? 2 : 1;
        EXPECT_EQ(bits.Hotspot.X, l);
        EXPECT_EQ(bits.Hotspot.Y, l + 1);
        // The fill is the colour, opaque, inside the box; the corner stays clear.
        EXPECT_EQ(bits.Px[size_t(l + 3) * 32 + size_t(l + 3)], 0xFFFF0000u) << on;
        if (!on) {
            EXPECT_EQ(bits.Px[0], 0u);
        }
        EXPECT_EQ(font->Params.Weight, 0.0f); // the fill draws at weight 0
        EXPECT_EQ(font->Params.Filter, QFF_Sharper);
    }
    FontCache_AcquireFont = saved;
}

TEST(QuickCursors, SetWithTheFontCacheLibrary) {
    ASSERT_NE(FontCacheLibrary, nullptr);
    ASSERT_NE(GlyphCursorDrawer, nullptr);
    // The system arrow stands for "no cursor of its own": the built entries must differ from it,
    // and they return to it after QuickCursorsDone.
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    QuickCursorsInit();
    for (Int32 i : {200, 213, -22, -2, 0}) {
        HCURSOR c = Screen->Cursors(i);
        ASSERT_NE(c, arrow) << i;
        const TCursorBits bits = ReadCursor(c);
        EXPECT_EQ(bits.W % 16, 0) << i;
        EXPECT_GE(bits.W, 16) << i;
        // Pixels are counted, not located, so the test holds for any glyph shape as long as both
        // the white fill and the dark outline are there.
        Int32 white = 0, black = 0;
        for (Cardinal p : bits.Px) {
            if (p == 0xFFFFFFFFu) ++white;
            // The outline: dark, mostly opaque pixels around the fill.
            if ((p >> 24) > 128 && (p & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && ((p >> 16) & 0xFF) < 96) ++black;
        }
        EXPECT_GT(white, 3) << i;
        EXPECT_GT(black, 3) << i;
    }
    // Glyph-less indexes keep what the table had.
    EXPECT_EQ(Screen->Cursors(204), Screen->Cursors(0));
    // Rebuilding replaces the cursors (the table frees the old ones).
    HCURSOR before = Screen->Cursors(201);
    BuildCursorSet();
    // The old handle is compared only as a number, because its cursor is gone by now.
    EXPECT_NE(Screen->Cursors(201), before);
    // Touch input rebuilds the set: the default cursor becomes the touch
    // glyph and comes back as the arrow glyph.
    std::vector<Cardinal> mouse = ReadCursor(Screen->Cursors(0)).Px;
    SetInputDeviceType(1, false);
    std::vector<Cardinal> touch = ReadCursor(Screen->Cursors(0)).Px;
    // Pixels are compared here, not handles: every rebuild makes new handles, even for the same
    // picture.
    EXPECT_NE(mouse, touch);
    SetInputDeviceType(0, false);
    EXPECT_EQ(ReadCursor(Screen->Cursors(0)).Px, mouse);
    QuickCursorsDone();
    EXPECT_EQ(Screen->Cursors(0), arrow);
    EXPECT_EQ(Screen->Cursors(200), arrow);
}

TEST(QuickCursors, EveryIndexOfTheSetHasItsCursorAndHotspot) {
    ASSERT_NE(FontCacheLibrary, nullptr);
    ShadowSetting shadow;
    // When the system refuses to turn the shadow off, the ink checks below are skipped, since
    // shadow pixels would widen the measured ink.
    const bool shadowOff = ShadowSetting::Set(FALSE);
    QuickCursorsInit();
    // Where each glyph's hot spot belongs on its ink: the centre, the tip at
    // the top-left, or the top centre (the up arrow).
    enum { Centre, TopLeft, TopCentre, Other };
    const struct {
        Int32 Index;
        int Where;
    } set[] = {{200, Other},  {201, Other},  {202, Other},  {203, Other},  {205, Centre},  {206, Centre},
               {207, Centre}, {208, Other},  {209, TopLeft}, {210, TopCentre}, {211, Other}, {212, Centre},
               {213, Centre}, {-22, Centre}, {-21, Other},  {-20, TopLeft}, {-18, Centre}, {-16, TopLeft},
               {-15, Centre}, {-14, Centre}, {-13, TopLeft}, {-12, TopLeft}, {-10, TopCentre}, {-9, Centre},
               {-8, Centre},  {-7, Centre},  {-6, Centre},  {-3, Centre},  {-2, TopLeft}, {0, TopLeft}};
    Int32 withGlyph = 0;
    // Counts the indexes that have a glyph, so one added without a row in the table fails here.
    for (Int32 i = -22; i <= 213; ++i) withGlyph += CursorGlyph(i) != 0;
    ASSERT_EQ(withGlyph, Int32(std::size(set)));
    EXPECT_EQ(GlyphCursorCount(), withGlyph);
    TQuickFont* font = CursorFont();
    for (const auto& e : set) {
        SCOPED_TRACE(testing::Message() << "index " << e.Index);
        const wchar_t g = CursorGlyph(e.Index);
        ASSERT_NE(g, 0);
        const HCURSOR c = Screen->Cursors(e.Index);
        ASSERT_NE(c, nullptr);
        // The measured box as the set measures it, and the hot spot the
        // layout gives it, kept inside the bitmap.
        font->SetWeight(1.25f);
        font->SetFilter(QFF_None);
        // The box depends on weight, filter and height, so all three are set before measuring.
        font->SetHeight(Single(CursorGlyphHeight(CursorWidth, CursorHeight)));
        Double box[4];
        ASSERT_TRUE(MeasureCursorGlyph(font, g, box));
        BOOL on = FALSE;
        // Reads the setting that is really in force, since the request to turn the shadow off may
        // have been refused.
        SystemParametersInfoW(SPI_GETCURSORSHADOW, 0, &on, 0);
        const Int32 sh = on ? 1 : 0;
        // Adding the largest double below 0.5 before rounding rounds up: 0.4 gives 1, -5.6 gives
        // -5, and an exact 0 stays 0.
        const Int32 L = Round(0.49999999999999994 - box[0]) + sh, T = Round(0.49999999999999994 - box[1]) + sh;
        const TCursorBits bits = ReadCursor(c);
        // The clamps below need an upper bound of at least 0, so an empty bitmap has to stop the
        // test here.
        ASSERT_GT(bits.W, 0);
        EXPECT_EQ(bits.Hotspot.X, std::clamp(L, 0, bits.W - 1));
        EXPECT_EQ(bits.Hotspot.Y, std::clamp(T + 1, 0, bits.H - 1));
        if (!shadowOff || e.Where == Other) continue;
        // The ink: every pixel the outline covers (the bold outline reaches about
    // a pixel past the shape, and the hot spot sits one row below the origin).
        Int32 x0 = bits.W, y0 = bits.H, x1 = -1, y1 = -1;
        for (Int32 y = 0; y < bits.H; ++y)
            for (Int32 x = 0; x < bits.W; ++x)
                if ((bits.Px[size_t(y) * size_t(bits.W) + size_t(x)] >> 24) > 96) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        ASSERT_GE(x1, x0);
        // x1 and y1 are the last covered pixels, hence the + 1: ink in columns 4 to 9 has its
        // centre at 7.
        const double cx = (x0 + x1 + 1) / 2.0, cy = (y0 + y1 + 1) / 2.0;
        const double hx = bits.Hotspot.X, hy = bits.Hotspot.Y;
        switch (e.Where) {
        case Centre:
            EXPECT_NEAR(hx, cx, 2.1);
            EXPECT_NEAR(hy, cy, 2.1);
            break;
        case TopLeft:
            EXPECT_NEAR(hx, x0, 2.1);
            EXPECT_NEAR(hy, y0, 2.1);
            break;
        case TopCentre:
            EXPECT_NEAR(hx, cx, 2.1);
            EXPECT_NEAR(hy, y0, 2.1);
            break;
        default:
            break;
        }
    }
    QuickCursorsDone();
    EXPECT_EQ(GlyphCursorCount(), 0);
}

TEST(QuickCursors, HotspotOfAGlyphRightOfAndBelowItsOrigin) {
    // Ink that starts 5.6 pixels right of and 3.2 below the origin: drawn
    // moved up and left, its hot spot kept at the bitmap's corner.
    const Double box[4] = {5.6, 3.2, 18.4, 20.0};
    TGlyphCursorLayout r;
    ASSERT_TRUE(GlyphCursorLayout(box, 0, r));
    // Rounding up -5.6 and -3.2 gives -5 and -3. The right edge then falls at 18.4 - 5 = 13.4, a
    // width of 14, and the bottom at 20 - 3 = 17. The hot spot would be at -5, -2 and is held to
    // 0, 0.
    EXPECT_EQ(r.L, -5);
    EXPECT_EQ(r.T, -3);
    EXPECT_EQ(r.W, 14);
    EXPECT_EQ(r.H, 17);
    EXPECT_EQ(r.S, 32);
    EXPECT_EQ(r.Hotspot.X, 0);
    EXPECT_EQ(r.Hotspot.Y, 0);
    // A hot spot past the bitmap stays on its last pixel.
    const Double left[4] = {-40.2, -0.6, -30.0, 4.0};
    ASSERT_TRUE(GlyphCursorLayout(left, 0, r));
    EXPECT_EQ(r.L, 41);
    EXPECT_EQ(r.S, 16);
    // The origin at 41 lies outside a bitmap of 16 pixels, so the hot spot stops at 15.
    EXPECT_EQ(r.Hotspot.X, 15);
}

TEST(QuickCursors, SystemCursorsStayWithoutTheLibrary) {
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    // Read before the library goes. Index -3 has a glyph of its own, so the unchanged handle later
    // shows that the build without the library replaced nothing.
    const HCURSOR cross = Screen->Cursors(-3);
    FreeFontCacheLibrary();
    TOwned<TQuickFont> font(New<TQuickFont>());
    EXPECT_EQ(MakeGlyphCursor(L'Z', 0, -1, font.get()), nullptr);
    BuildCursorSet();
    EXPECT_EQ(Screen->Cursors(0), arrow);
    EXPECT_EQ(Screen->Cursors(-3), cross);
    EXPECT_EQ(Screen->Cursors(200), arrow);
    // Loaded again so that tests running after this one find the library, whatever their order.
    LoadFontCacheLibrary();
    ASSERT_NE(FontCacheLibrary, nullptr);
}
