// Every frame style, corner kind, classic frame and border at every level and
// display scale, drawn into one image and compared with the reference image
// shipped beside this test (LC_REGEN_REFERENCE=1 writes it anew): once on a
// grey ground and once on a coloured one, where a translucent paint that mixes
// one channel into another shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "BtnFrames.h"
#include "VectorTestKit.h"

using namespace vectest;

namespace {

// The gallery must end inside this height (checked after the last cell) and the reference image
// must have exactly this size, so changing either number means writing the reference images anew.
constexpr Int32 GalleryW = 340;
constexpr Int32 GalleryH = 1400;
constexpr double Pi = 3.14159265358979323846;

// The colour behind the controls (red low) and the same as an opaque pixel.
struct TGround {
    // The two values list their channels in opposite order: Back 0x2A9050 has red 0x50 in its low
    // byte, while BackPixel 0xFF50902A has blue 0x2A there. Change them together, or every frame
    // blends towards a colour that is not behind it.
    Cardinal Back, BackPixel;
    const wchar_t* Reference;
};
constexpr TGround Grounds[] = {{0x303030, 0xFF303030u, L"frame_gallery.bmp"},
                               {0x2A9050, 0xFF50902Au, L"frame_gallery_coloured.bmp"}};

// Puts a slash-separated build path on drive Z:, so /src/tests becomes Z:\src\tests. The cast to
// unsigned char keeps a byte above 127 from being sign-extended into a wrong wide character.
std::wstring SourceDir() {
    std::wstring w = L"Z:";
    for (const char* s = LC_TEST_SOURCE_DIR; *s; ++s) w.push_back(*s == '/' ? L'\\' : static_cast<unsigned char>(*s));
    return w;
}

struct TCell {
    TRect R;
    // Lifts only the "drew nothing" check for this cell; the comparison with the reference image
    // still covers it.
    bool MayBeEmpty;
    std::string Name;
};

class TGallery {
public:
    const TGround& G;
    // The image is cleared to the ground's colour through G, so G has to stay declared before it:
    // members are initialised in declaration order.
    TFreeDIB D{MakeDIB(GalleryW, GalleryH, G.BackPixel)};
    std::vector<TCell> Cells;
    TDispMetrics* M[3];
    // Top-left corner of the next cell, and the tallest cell of the current row so far. X == 2
    // also means that the row is still empty, which NewRow relies on.
    Int32 X = 2, Y = 2, RowH = 0;

    // The three resolutions are indexed by the Scale argument of Frame. The metrics are owned here
    // and freed in the destructor.
    explicit TGallery(const TGround& Ground) : G(Ground) {
        const Int32 ppi[3] = {96, 144, 192};
        for (int i = 0; i < 3; ++i) {
            M[i] = New<TDispMetrics>();
            M[i]->SetPPI(ppi[i], ppi[i]);
        }
        D->UseReal();
    }
    ~TGallery() {
        for (TDispMetrics* m : M) m->Free();
    }
    // The next cell of W x H, wrapping rows.
    TRect Place(Int32 W, Int32 H) {
        // A cell has to leave two pixels free at the right edge. With 22-pixel cells X runs 2, 27,
        // 52 and so on; 302 is the last that fits (302 + 24 = 326), and 327 wraps, so a row holds
        // 13.
        if (X + W + 2 > GalleryW) NewRow();
        TRect r{X, Y, X + W, Y + H};
        // The gap of three lets Clip and Differs each reach one pixel around a cell without
        // touching its neighbour.
        X += W + 3;
        RowH = std::max(RowH, H);
        return r;
    }
    void NewRow() {
        // An empty row is not closed again, so a call straight after another adds no blank band.
        if (X == 2) return;
        X = 2;
        Y += RowH + 3;
        RowH = 0;
    }
    void Clip(const TRect& R) { D->Renderer()->ClipBox(R.Left - 1, R.Top - 1, R.Right + 1, R.Bottom + 1); }
    void Unclip() { D->Renderer()->ClipBox(0, 0, GalleryW, GalleryH); }

    // Places, paints and records one frame. The same level goes into both level fields, and the
    // cell's size follows the scale of the chosen metrics: 33 x 18 at a scale of 1.5.
    void Frame(Byte Style, Single Level, int Scale, Byte Corner, TQuickBorderStyleEx Border, bool MayBeEmpty,
               const std::string& Name) {
        const Single s = M[Scale]->Scale;
        const TRect r = Place(Round(22 * s), Round(12 * s));
        TBtnFrameParams p;
        p.Color = 0x3C8CD2;
        p.BackColor = G.Back;
        p.Color2 = 0x4080D0;
        p.Level = Level;
        p.Level2 = Level;
        p.Lift = 0;
        p.Left = static_cast<Single>(r.Left);
        p.Top = static_cast<Single>(r.Top);
        p.Right = static_cast<Single>(r.Right);
        p.Bottom = static_cast<Single>(r.Bottom);
        SetAllCornerStyles(p.Corners, Corner);
        p.Style = Style;
        p.Border = Border;
        p.Metrics = M[Scale];
        // Paint that spills more than a pixel out of the cell is cut off here, so it cannot make
        // an empty neighbour look drawn.
        Clip(r);
        p.Paint(D.P);
        Unclip();
        D->SyncRenderer();
        // A transform set while painting must not carry over and shift the next cell.
        D->Renderer()->ResetTransform();
        Cells.push_back({r, MayBeEmpty, Name});
    }
};

// Searches the cell and a one-pixel rim, held to the image, for a pixel that is not exactly the
// ground colour. The rim counts because an outline may lie just outside the rectangle.
bool Differs(TVecDIB* D, const TRect& R, Cardinal BackPixel) {
    for (Int32 y = std::max(0, R.Top - 1); y < std::min(GalleryH, R.Bottom + 1); ++y)
        for (Int32 x = std::max(0, R.Left - 1); x < std::min(GalleryW, R.Right + 1); ++x)
            if (D->Px(x, y) != BackPixel) return true;
    return false;
}

// Draws all cells in a fixed order, then checks them and writes or compares the image. A cell's
// position depends on the cells before it, so adding or resizing one moves the later ones and
// calls for new reference images.
void CheckGallery(const TGround& Ground, bool Regen) {
    TGallery g(Ground);

    // Vector styles: three levels at three scales each.
    for (Byte st = FS_VectorTransparent; st <= FS_Pad2Color; ++st) {
        // With scales of 1, 1.5 and 2 the nine cells of a style take 3 * (25 + 36 + 47) = 324 of
        // the 340 pixels, so each style fills one row of its own.
        for (Single level : {0.0f, 0.5f, 1.0f})
            for (int sc = 0; sc < 3; ++sc) {
                // The transparent style may stay blank at every level, the other four only at
                // level 0. Any other blank cell fails the test.
                const bool empty = st == FS_VectorTransparent ||
                                   (level == 0 && (st == FS_SoberOutlineTransparent || st == FS_SoberOutlineSwitch ||
                                                   st == FS_SoberOutlineFill || st == FS_SoberPlainFadeIn));
                g.Frame(st, level, sc, BC_Rounded_Medium, bsxSingle, empty, "style " + std::to_string(st));
            }
        g.NewRow();
    }
    // The border flags on one style.
    const TQuickBorderStyleEx borders[] = {0,
                                           bsxDouble,
                                           bsxDouble | bsxOpaque | bsxGradient,
                                           bsxDoubleAlt | bsxMiter,
                                           bsxDoubleOutline | bsxOpaque,
                                           bsxSingle | bsxColor,
                                           bsxSingle | bsxRoom,
                                           bsxSingle | bsxBlackFill,
                                           bsxSingle | bsxOpaque | bsxMiter};
    for (TQuickBorderStyleEx b : borders) {
        // Only the two end levels are drawn here, and the frame must show at both, even with no
        // border flag set.
        for (Single level : {0.0f, 1.0f})
            for (int sc = 0; sc < 3; ++sc) g.Frame(FS_Sober, level, sc, BC_Rounded_Light, b, false, "border");
        g.NewRow();
    }
    // Every corner kind, on all four corners, at three scales.
    for (Byte c = BC_Square; c <= BC_SharpSkew_V; ++c)
        for (int sc = 0; sc < 3; ++sc) g.Frame(FS_Sober, 0.5f, sc, c, bsxSingle, false, "corner " + std::to_string(c));
    g.NewRow();
    // Classic frames up and down, and the borders.
    TColorShades sh;
    sh.Init(0x00A08060, 64);
    for (Byte st = FS_Zev3D; st <= FS_ZevFlatOld; ++st)
        for (Int32 state : {0, 1}) {
            const TRect r = g.Place(22, 14);
            DrawClassicFrame(st, g.D.P, r, sh, state);
            g.Cells.push_back({r, false, "classic " + std::to_string(st)});
        }
    g.NewRow();
    for (Byte b = bsNone; b <= bsOpaqueDoubleAlt; ++b) {
        const TRect r = g.Place(14, 10);
        DrawQuickBorderDIB(b, g.D.P, r, sh);
        // These six kinds must leave a mark. The others are merely allowed to stay blank, not
        // required to.
        const bool drawn = b == bsRaised || b == bsSingle || b == bsDouble || b == bsFlatSingle || b == bsFlatDouble ||
                           b == bsBlack;
        g.Cells.push_back({r, !drawn, "border " + std::to_string(b)});
    }
    g.NewRow();
    // Arrows filled, notched and outlined, and the anti-aliased circle.
    for (int k = 0; k < 8; ++k) {
        const TRect r = g.Place(16, 16);
        const Byte flags = k < 4 ? 0 : 1;
        // Even k take 0 without the flag and 1.2 with it, odd k take 0.4 in both halves. The angle
        // advances an eighth of a turn each time, so every combination appears in two directions.
        g.D->DrawArrowShape(static_cast<Single>(r.Left + 7), static_cast<Single>(r.Top + 7), 11, 0.9f,
                            k % 2 ? 0.4f : (flags ? 1.2f : 0.0f), static_cast<Single>(k * Pi / 4), 0xFFE0C040u,
                            flags);
        g.Cells.push_back({r, false, "arrow"});
    }
    {
        const TRect r = g.Place(20, 20);
        g.D->Renderer()->SetLineColor(0xFF2060E0u);
        g.D->Renderer()->SetFillColor(0xC0FFFFFFu);
        g.D->RendererCircleAA(r.Left + 10, r.Top + 10, 6.3, 2.2);
        g.Cells.push_back({r, false, "circle"});
    }
    g.NewRow();
    // NewRow has just closed the last row, so Y already includes its height and gap, and RowH is
    // 0.
    ASSERT_LE(g.Y + g.RowH, GalleryH) << "the gallery outgrew its image";

    for (const TCell& c : g.Cells)
        EXPECT_TRUE(c.MayBeEmpty || Differs(g.D.P, c.R, Ground.BackPixel)) << c.Name << " drew nothing";
    // Valid premultiplied pixels everywhere.
    std::vector<Cardinal> px(std::size_t(GalleryW) * GalleryH);
    for (Int32 y = 0; y < GalleryH; ++y)
        for (Int32 x = 0; x < GalleryW; ++x) {
            const Cardinal p = g.D->Px(x, y);
            px[std::size_t(y) * GalleryW + x] = p;
            const Cardinal a = p >> 24;
            // In a premultiplied pixel no colour byte exceeds alpha: 0x80402010 passes, 0x80FF0000
            // does not. This runs before the reference is written, so an image that breaks the
            // rule never becomes one.
            ASSERT_TRUE((p & 0xFF) <= a && (p >> 8 & 0xFF) <= a && (p >> 16 & 0xFF) <= a) << x << "," << y;
        }

    const std::wstring ref = SourceDir() + L"\\" + Ground.Reference;
    if (Regen) {
        ASSERT_TRUE(WriteBMP(ref, GalleryW, GalleryH, px));
        return;
    }
    Int32 w = 0, h = 0;
    std::vector<Cardinal> want;
    ASSERT_TRUE(ReadBMP(ref, w, h, want)) << "reference image missing; run with LC_REGEN_REFERENCE=1";
    ASSERT_EQ(w, GalleryW);
    ASSERT_EQ(h, GalleryH);
    // Small rounding differences are allowed, a changed drawing is not.
    std::size_t off = 0;
    for (std::size_t i = 0; i < px.size(); ++i)
        for (int s = 0; s < 32; s += 8)
            if (std::abs(int(px[i] >> s & 0xFF) - int(want[i] >> s & 0xFF)) > 2) {
                // A pixel counts once, however many of its channels are off by more than 2. The
                // limit is 340 * 1400 / 1000 = 476 pixels.
                ++off;
                break;
            }
    // The new drawing is saved for any counted difference, even one within the limit, so it can be
    // laid beside the reference.
    if (off) WriteBMP(lctest::TempDir(L"frame_gallery") + L"\\" + Ground.Reference, GalleryW, GalleryH, px);
    EXPECT_LE(off, px.size() / 1000) << off << " pixels differ from the reference image";
}

TEST(FrameGallery, EveryStyleCornerAndBorderAtEveryLevelAndScale) {
    InitQuickDispMetrics();
    ASSERT_NE(Factory(), nullptr);
    const char* regen = std::getenv("LC_REGEN_REFERENCE");
    for (const TGround& ground : Grounds) {
        SCOPED_TRACE(testing::Message() << "ground " << std::hex << ground.Back);
        // Only the exact value 1 regenerates. A fatal failure inside CheckGallery returns from
        // that call alone, so the second ground is still tested.
        CheckGallery(ground, regen && std::string(regen) == "1");
    }
}

} // namespace
