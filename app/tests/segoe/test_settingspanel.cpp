// The settings panel as a user sees it, embedded in the host's window at
// 100 % and 200 %: every caption of the panels, sheets and tabs whole in
// its control's own font, no two controls on each other, all inside their
// panel or sheet; the selectors' captions legible on their boxes; the Hold
// icon drawn in the glyph font; and the whole panel against a reference
// picture. This program runs in a Wine prefix of its own whose fonts folder
// holds the fixed test font as "segoeui.ttf", so the text presets draw with
// it and the picture does not depend on the machine's fonts.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EditorTestKit.h"
#include "QuickFont.h"
#include "ReferenceImage.h"

using namespace lctest;

namespace {
const char* const RefDir = LC_TEST_SOURCE_DIR;

TRect Offset(const TRect& R, Int32 DX, Int32 DY) { return TRect{R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY}; }
bool Empty(const TRect& R) { return R.Left >= R.Right || R.Top >= R.Bottom; }
TRect Intersect(const TRect& A, const TRect& B) {
    return TRect{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right), std::min(A.Bottom, B.Bottom)};
}

std::string Narrow(const String& S) {
    std::string out;
    for (wchar_t c : S) out += c < 128 ? char(c) : '?';
    return out;
}

// A control as the messages name it: its class and caption.
std::string NameOf(TControl* C) {
    std::string n = typeid(*C).name();
    while (!n.empty() && n[0] >= '0' && n[0] <= '9') n.erase(0, 1);
    return n + " \"" + Narrow(C->Caption()) + "\"";
}

TQuickFont* FontOf(TControl* C) {
    if (auto* g = dynamic_cast<TQuickGraphicControl*>(C)) return g->QuickFont();
    if (auto* w = dynamic_cast<TQuickWinControl*>(C)) return w->QuickFont();
    return nullptr;
}

// The text's extent in Font with Flags in a box W wide (0: unbounded), as
// the font cache measures it.
struct TExtent {
    double W, H;
};
TExtent Measure(TQuickFont* Font, const String& Text, Int32 Flags, double W = 0) {
    TQFTextRequest r;
    Font->FillRequest(r, Text, (Flags & ~0x100040) | 0x100000 | 0x80000);
    r.Right = W > 0 ? W : 1048576;
    r.Bottom = 1048576;
    if (IFontCacheFont* f = Font->Ready()) f->RenderText(&r);
    return {r.Right - r.Left, r.Bottom - r.Top};
}

Cardinal Pixel(TDIB* D, Int32 X, Int32 Y) {
    Cardinal c;
    std::memcpy(&c, D->PixelAddress(X, Y), 4);
    return c & 0xFFFFFFu;
}
double Luminance(Cardinal C) {
    auto lin = [](Cardinal v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(C >> 16 & 255) + 0.7152 * lin(C >> 8 & 255) + 0.0722 * lin(C & 255);
}

class SettingsPanel : public SynthEditor {
  protected:
    TTestPlug* Plug = nullptr;
    TSynthEditorForm* E = nullptr;
    Int32 OldPPI = 96, OldTrue = 96;

    // An instance whose panel the host embeds in its window, at PPI.
    void Open(Int32 PPI) {
        OldPPI = MainDispMetrics->PPI;
        OldTrue = MainDispMetrics->TruePPI;
        MainDispMetrics->SetPPI(PPI, PPI);
        Plug = Make(0x4200 + PPI);
        E = Ed(Plug);
        ShowWindow(Host->MainWindow(), SW_SHOWNOACTIVATE);
        ShowWindow(Host->HostWindow(), SW_SHOWNOACTIVATE);
        Plug->HostCommand(0, 0, TPlugValue(Host->HostWindow()));
        PumpQueued();
    }
    void TearDown() override {
        if (Plug) Plug->HostCommand(0, 0, 0);
        SynthEditor::TearDown();
        MainDispMetrics->SetPPI(OldPPI, OldTrue);
    }
    // The panel as the host shows it, painted into a bitmap.
    TOwned<TDIBmp> Picture() {
        PumpQueued();
        TOwned<TDIBmp> d(New<TDIBmp>(E->SynthPanel->Width(), E->SynthPanel->Height(), 32, false));
        PaintHostToDIB(E->SynthPanel, d.get(), 0, 0);
        return d;
    }
    void ShowSheet(Int32 I) {
        E->SheetSelect->SetActiveSheet(E->Sheets[I]);
        PumpQueued();
    }
    static TRect BoundsOf(TControl* C) { return TRect{C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()}; }
    static TRect InPanel(TControl* C) {
        TRect r = BoundsOf(C);
        for (TControl* p = C->Parent(); p && !dynamic_cast<TWPControlForm*>(p); p = p->Parent())
            r = Offset(r, p->Left(), p->Top());
        return r;
    }
};

// Whether C shows its caption whole: the room its paint gives the caption
// holds the caption measured in C's own font with C's own flags.
void ExpectWhole(TControl* C, const char* Where) {
    SCOPED_TRACE(std::string(Where) + ": " + NameOf(C));
    TQuickFont* f = FontOf(C);
    ASSERT_TRUE(f);
    const String text = C->Caption();
    if (auto* l = dynamic_cast<TQuickLabel*>(C)) {
        const bool wrap = l->Options() & loWordWrap;
        const TExtent e = Measure(f, text, wrap ? 0x8802 : 0x8000, wrap ? l->Width() : 0);
        EXPECT_LE(e.W, l->Width() + 0.01);
        EXPECT_LE(e.H, l->Height() + 1.01);
    } else if (auto* b = dynamic_cast<TVectorCheckBox*>(C)) {
        // Text from the check's right edge plus the spacing to the right edge less the spacing.
        const double room = b->Width() - (2 * b->Spacing() + b->GlyphWidth()) - b->Spacing();
        EXPECT_LE(Measure(f, text, 0).W, room);
        EXPECT_EQ(b->GlyphWidth(), b->Height());
    } else if (auto* c = dynamic_cast<TQuickCombo*>(C)) {
        // Every entry, in the room left beside the frame, spacing and arrow.
        const Int32 lw = GetDispMetrics(c)->LineWidth;
        const double z = c->Height() - 2 * c->GetBorderWidth() > 16 * GetDispMetrics(c)->Scale ? 8 : 6;
        const double arrow = Round(z * GetDispMetrics(c)->Scale) + GetDispMetrics(c)->ScaleInt(4) - lw;
        const double room = c->Width() - 2 * c->GetBorderWidth() - 2 * c->Spacing() - arrow;
        for (Int32 i = 0; i < c->Items()->Count(); ++i) {
            if (c->Items()->Strings(i).starts_with(L"-")) continue;
            SCOPED_TRACE(Narrow(c->Items()->Strings(i)));
            EXPECT_LE(Measure(f, c->Items()->Strings(i), 0).W, room);
        }
    } else if (auto* q = dynamic_cast<TCustomQuickBtn*>(C)) {
        const double room = q->Width() - 2 * q->Spacing();
        EXPECT_LE(Measure(f, text, 0).W, room);
        EXPECT_LE(Measure(f, text, 0).H, q->Height());
    }
}
} // namespace

// The panel's captions, where they sit; a "*" names the selector's entries.
struct TCaptionCase {
    Int32 Sheet; // -1: the three panels and the tabs
    const wchar_t* Caption;
};
const TCaptionCase Captions[] = {
    {-1, L"Input"}, {-1, L"Gain"}, {-1, L"Fade out"}, {-1, L"\uF07E"},
    {-1, L"Appearance"}, {-1, L"Title"}, {-1, L"Lumacrest"}, {-1, L"Visible"}, {-1, L"Mini view"},
    {-1, L"Background"}, {-1, L"Solid"}, {-1, L"Keep in front"}, {-1, L"On desktop"}, {-1, L"Blur behind"},
    {-1, L"Reflect / bevel"}, {-1, L"Glow"}, {-1, L"Corners"}, {-1, L"Punches"},
    {-1, L"Colors"}, {-1, L"\uE5A0Opacity\uE5FF   Object"}, {-1, L"Color"}, {-1, L"Hue"}, {-1, L"Lightness"},
    {-1, L"Saturation"},
    {-1, L"Oscilloscope"}, {-1, L"Spectrum"}, {-1, L"Meter"}, {-1, L"Vectorscope"},
    {0, L"Update"}, {0, L"Window"}, {0, L"Stereo separation"}, {0, L"Pinch"}, {0, L"Interpolate"},
    {1, L"Scale"}, {1, L"dB range"}, {1, L"Update"}, {1, L"Natural weighting"}, {1, L"Enhanced frequency"},
    {1, L"Max res"}, {1, L"1024 bands"},
    {2, L"Scale"}, {2, L"Hold time"}, {2, L"Decay speed"}, {2, L"Mode"}, {2, L"Peak"},
    {3, L"Thickness"}, {3, L"Update"}, {3, L"Mode"}, {3, L"Tube"}, {3, L"Add"},
};

TEST_F(SettingsPanel, EveryCaptionWholeInsideItsPanelAndNothingOverlapsAtBothScales) {
    for (Int32 ppi : {96, 192}) {
        SCOPED_TRACE(ppi == 96 ? "100 %" : "200 %");
        Open(ppi);
        // The text preset draws at its height in pixels: capitals as high as
        // the face's cap-height ratio says, at 11 px scaled.
        TQuickFont* normal = FontPresets[size_t(FindFontPreset(L"P_Normal"))];
        const double capRatio = normal->GetCapHeight() / normal->GetHeight();
        TQuickLabel* gain = nullptr;
        for (Int32 s = 0; s < 4; ++s) {
            SCOPED_TRACE("sheet " + std::to_string(s));
            ShowSheet(s);
            // The containers a user sees now: the three panels, this sheet, the tab strip.
            std::vector<TWinControl*> groups;
            for (Int32 i = 0; i < E->SynthPanel->ControlCount(); ++i) {
                auto* w = dynamic_cast<TWinControl*>(E->SynthPanel->Controls(i));
                if (w && w->Visible() && (dynamic_cast<TVectorPanel*>(w) || w == E->SheetSelect)) groups.push_back(w);
            }
            ASSERT_EQ(groups.size(), 5u);
            std::vector<std::pair<TControl*, TRect>> shown; // every visible control, in panel coordinates
            for (TWinControl* g : groups) {
                const std::string where = NameOf(g);
                const TRect client{0, 0, g->Width(), g->Height()};
                TRect caption{};
                if (auto* vp = dynamic_cast<TVectorPanel*>(g)) {
                    caption = vp->CaptionRect();
                    if (!Empty(caption)) {
                        ExpectWhole(g, "panel");
                        // The caption bar holds the caption.
                        EXPECT_LE(Measure(vp->QuickFont(), vp->Caption(), 0x8018).W + vp->TextLeft(), caption.Width())
                            << where;
                        shown.push_back({static_cast<TControl*>(g), Offset(caption, g->Left(), g->Top())});
                    }
                }
                for (Int32 i = 0; i < g->ControlCount(); ++i) {
                    TControl* c = g->Controls(i);
                    if (!c->Visible()) continue;
                    const TRect r = BoundsOf(c);
                    EXPECT_TRUE(r.Left >= client.Left && r.Top >= client.Top && r.Right <= client.Right &&
                                r.Bottom <= client.Bottom)
                        << NameOf(c) << " reaches out of " << where;
                    EXPECT_FALSE(!Empty(caption) && !Empty(Intersect(r, caption)))
                        << NameOf(c) << " lies on the caption of " << where;
                    if (!c->Caption().empty()) ExpectWhole(c, where.c_str());
                    shown.push_back({c, InPanel(c)});
                    if (c->Caption() == L"Gain") gain = dynamic_cast<TQuickLabel*>(c);
                }
            }
            // No two controls (the tabs of the strip overlap by design, the
            // strip itself is checked as a whole) and no control on a caption bar.
            for (size_t a = 0; a < shown.size(); ++a)
                for (size_t b = a + 1; b < shown.size(); ++b) {
                    TControl *ca = shown[a].first, *cb = shown[b].first;
                    if (ca->Parent() == E->SheetSelect && cb->Parent() == E->SheetSelect) continue;
                    if (ca == cb->Parent() || cb == ca->Parent()) continue;
                    EXPECT_TRUE(Empty(Intersect(shown[a].second, shown[b].second)))
                        << NameOf(ca) << " and " << NameOf(cb) << " overlap";
                }
            // Every caption of the table is shown, in the panels or this sheet.
            for (const TCaptionCase& k : Captions) {
                if (k.Sheet != -1 && k.Sheet != s) continue;
                const bool found = std::any_of(shown.begin(), shown.end(), [&](auto& p) {
                    return p.first->Caption() == k.Caption;
                });
                EXPECT_TRUE(found) << "no control shows \"" << Narrow(k.Caption) << "\"";
            }
        }
        // On a grid: in every sheet the knobs on one line and their labels on
        // one baseline, the knob columns the same in all four sheets; the
        // window switches in one column at one pitch.
        for (Int32 s = 0; s < 4; ++s) {
            SCOPED_TRACE("sheet " + std::to_string(s));
            std::vector<TControl*> knobs, labels;
            for (Int32 i = 0; i < E->Sheets[s]->ControlCount(); ++i) {
                TControl* c = E->Sheets[s]->Controls(i);
                if (dynamic_cast<TVectorWheel*>(c)) knobs.push_back(c);
            }
            ASSERT_GE(knobs.size(), 2u);
            for (TControl* k : knobs) {
                EXPECT_EQ(k->Top(), knobs[0]->Top());
                for (Int32 i = 0; i < E->Sheets[s]->ControlCount(); ++i) {
                    TControl* c = E->Sheets[s]->Controls(i);
                    if (dynamic_cast<TQuickLabel*>(c) && c->Left() > k->Left() + k->Width() &&
                        c->Left() <= k->Left() + k->Width() + 8 * ppi / 96)
                        labels.push_back(c);
                }
            }
            ASSERT_EQ(labels.size(), knobs.size());
            for (TControl* l : labels) EXPECT_EQ(l->Top() + l->Height(), labels[0]->Top() + labels[0]->Height());
            EXPECT_EQ(knobs[0]->Left(), E->BlockLWheel->Left());
            EXPECT_EQ(knobs[1]->Left(), E->BlockRWheel->Left());
        }
        TVectorCheckBox* switches[] = {E->VisibleBox, E->MiniViewBox, E->EnableBackgroundBox, E->ClickableBox,
                                       E->StayOnTopBox, E->OnDesktopBox, E->VistaBlurBox};
        for (TVectorCheckBox* b : switches) {
            EXPECT_EQ(b->Left(), switches[0]->Left()) << NameOf(b);
            EXPECT_EQ(b->Width(), switches[0]->Width()) << NameOf(b);
        }
        for (size_t i = 1; i < std::size(switches); ++i)
            EXPECT_EQ(switches[i]->Top() - switches[i - 1]->Top(), switches[1]->Top() - switches[0]->Top());
        // Capitals of the text font, as drawn on a black ground.
        ASSERT_TRUE(gain);
        TQuickFont* f = gain->QuickFont();
        EXPECT_EQ(f->Name, L"P_Normal");
        EXPECT_FLOAT_EQ(f->GetHeight(), 11.0f * ppi / 96);
        TOwned<TDIBmp> d(New<TDIBmp>(80, 80, 32, false));
        d->FillRect(TRect{0, 0, 80, 80}, 0xFF000000u, 256);
        Double box[4] = {4, 4, 76, 76};
        d->TextOutQF(f, L"HEH", box, 0x8000, 0xFFFFFFFFu, 256);
        Int32 top = -1, bottom = -1;
        for (Int32 y = 0; y < 80; ++y)
            for (Int32 x = 0; x < 80; ++x)
                if ((Pixel(d.get(), x, y) & 0xFF) > 96) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0);
        EXPECT_NEAR(bottom - top + 1, capRatio * 11 * ppi / 96, 1.0);
        TearDown();
        Plug = nullptr;
        SetUp();
    }
}

// Each selector's caption on its box: the text's colour against the box's,
// as contrast ratio of the pixels.
TEST_F(SettingsPanel, SelectorCaptionsAreLegibleOnTheirBoxes) {
    Open(96);
    const struct {
        TQuickCombo* Combo;
        Int32 Sheet;
    } cases[] = {{E->CTargetSelect, 0}, {E->SpecMaxBandSelect, 1}, {E->MeterModeSelect, 2}, {E->LissajouModeSelect, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(NameOf(k.Combo));
        ShowSheet(k.Sheet);
        TOwned<TDIBmp> d = Picture();
        const TRect r = InPanel(k.Combo);
        // The box's colour is the middle row's most common one; the caption's
        // the one farthest from it in luminance.
        std::vector<Cardinal> row;
        const Int32 y0 = (r.Top + r.Bottom) / 2;
        for (Int32 x = r.Left + 4; x < r.Right - 4; ++x) row.push_back(Pixel(d.get(), x, y0));
        std::sort(row.begin(), row.end());
        Cardinal box = row[0];
        size_t best = 0;
        for (size_t i = 0; i < row.size();) {
            size_t j = i;
            while (j < row.size() && row[j] == row[i]) ++j;
            if (j - i > best) best = j - i, box = row[i];
            i = j;
        }
        double text = Luminance(box), lb = Luminance(box);
        for (Int32 y = r.Top + 3; y < r.Bottom - 3; ++y)
            for (Int32 x = r.Left + 4; x < r.Right - 20; ++x) {
                const double l = Luminance(Pixel(d.get(), x, y));
                if (std::fabs(l - lb) > std::fabs(text - lb)) text = l;
            }
        const double ratio = (std::max(text, lb) + 0.05) / (std::min(text, lb) + 0.05);
        EXPECT_GE(ratio, 4.5) << "box " << std::hex << box;
    }
}

// The Hold button's icon: the glyph font's character, not the text font's.
TEST_F(SettingsPanel, TheHoldButtonShowsTheGlyphFontsIcon) {
    Open(96);
    TOwned<TDIBmp> panel = Picture();
    TQuickBtn* b = E->HoldBtn;
    const TRect r = InPanel(b);
    // The light pixels' box inside the button, as drawn on its frame.
    auto inkBox = [](TDIB* D, TRect R, Cardinal Ground) {
        TRect ink{R.Right, R.Bottom, R.Left, R.Top};
        Int32 n = 0;
        for (Int32 y = R.Top; y < R.Bottom; ++y)
            for (Int32 x = R.Left; x < R.Right; ++x) {
                const Cardinal p = Pixel(D, x, y);
                if (Luminance(p) > Luminance(Ground) + 0.35) {
                    ink.Left = std::min(ink.Left, x), ink.Top = std::min(ink.Top, y);
                    ink.Right = std::max(ink.Right, x + 1), ink.Bottom = std::max(ink.Bottom, y + 1);
                    ++n;
                }
            }
        return std::pair{ink, n};
    };
    const Cardinal frame = Pixel(panel.get(), r.Left + 3, r.Top + 3);
    const auto shown = inkBox(panel.get(), TRect{r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2}, frame);
    ASSERT_GT(shown.second, 0) << "the Hold button draws no icon";
    // The same character drawn alone in each font at the button's size.
    auto alone = [&](const wchar_t* Preset) {
        TOwned<TQuickFont> f(New<TQuickFont>());
        f->SetName(Preset);
        f->SetSize(28);
        TOwned<TDIBmp> d(New<TDIBmp>(r.Width(), r.Height(), 32, false));
        d->FillRect(TRect{0, 0, r.Width(), r.Height()}, 0xFF000000u, 256);
        Double box[4] = {0, 0, double(r.Width()), double(r.Height())};
        d->TextOutQF(f.get(), L"\uF07E", box, 0x8002 | 0x18, 0xFFFFFFFFu, 256);
        return inkBox(d.get(), TRect{0, 0, r.Width(), r.Height()}, 0);
    };
    const auto glyph = alone(L"P_HNGlyphs"), text = alone(L"P_Normal");
    EXPECT_EQ(shown.first.Width(), glyph.first.Width());
    EXPECT_EQ(shown.first.Height(), glyph.first.Height());
    EXPECT_NEAR(shown.second, glyph.second, glyph.second / 10);
    EXPECT_TRUE(text.second == 0 || text.first.Width() != glyph.first.Width() ||
                text.first.Height() != glyph.first.Height() || std::abs(text.second - glyph.second) > glyph.second / 10)
        << "the text font draws the same icon: the test cannot tell the fonts apart";
}

// The panel a user sees first, against its reference picture.
TEST_F(SettingsPanel, ThePanelAtOneHundredPercentLooksAsItsReference) {
    Open(96);
    ShowSheet(0);
    TOwned<TDIBmp> d = Picture();
    ExpectMatchesReference(*d, RefDir, L"settings_panel.png", 8, 40);
}
