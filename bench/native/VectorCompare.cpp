// Native comparison of the vector renderer with cairo's image surface on the
// same machine, one thread: the shared shapes drawn into the same 128 x 122
// premultiplied buffer, ours and cairo's batches alternating in rounds. Before
// anything is timed, our covered area is held to 0.1 % of a 16 x 16-sample
// reference of the shape (a stroke as the union of its round-ended segments);
// cairo's is shown beside it. Built and run by tools/bench-vector-native.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "AggRenderer.h"
#include "VectorCases.h"
#include "aggtests/SupersampleKit.h"

namespace {

using vcases::H;
using vcases::W;

void DrawCairo(cairo_t* Cr, const vcases::TCase& C, Cardinal Color) {
    cairo_new_path(Cr);
    cairo_move_to(Cr, C.Points[0].X, C.Points[0].Y);
    for (std::size_t i = 1; i < C.Points.size(); ++i) cairo_line_to(Cr, C.Points[i].X, C.Points[i].Y);
    cairo_set_source_rgba(Cr, (Color & 0xFF) / 255.0, ((Color >> 8) & 0xFF) / 255.0, ((Color >> 16) & 0xFF) / 255.0,
                          (Color >> 24) / 255.0);
    if (C.Stroke) {
        cairo_set_line_width(Cr, C.Width);
        cairo_set_line_join(Cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(Cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(Cr);
    } else {
        cairo_close_path(Cr);
        cairo_set_fill_rule(Cr, CAIRO_FILL_RULE_WINDING);
        cairo_fill(Cr);
    }
}

} // namespace

int main() {
    std::vector<Cardinal> ours(std::size_t(W) * H), theirs(std::size_t(W) * H);
    IAggRenderer* r = AggNewRenderer();
    r->AttachBuffer(ours.data(), W, H, W * 4);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(theirs.data()),
                                                                   CAIRO_FORMAT_ARGB32, W, H, W * 4);
    cairo_t* cr = cairo_create(surface);
    int status = 0;

    std::printf("%dx%d buffer, opaque ground; microseconds per drawing (median of rounds, batches >= 20 ms)\n", W, H);
    std::printf("%-26s %10s %10s %10s %10s %8s\n", "shape", "area ours", "reference", "cairo", "ours us", "cairo us");
    for (const vcases::TCase& c : vcases::SharedCases()) {
        // Same shape, opaque white on a transparent ground: the covered areas must agree.
        std::fill(ours.begin(), ours.end(), 0u);
        std::fill(theirs.begin(), theirs.end(), 0u);
        vcases::DrawOurs(r, c, 0xFFFFFFFFu);
        DrawCairo(cr, c, 0xFFFFFFFFu);
        cairo_surface_flush(surface);
        const double a = vcases::CoveredArea(ours), b = vcases::CoveredArea(theirs);
        const double ref = supersample::Sum(c.Stroke ? supersample::StrokeCoverage(c.Points, c.Width, W, H)
                                                     : supersample::FillCoverage(c.Points, W, H));
        const bool agree = std::fabs(a - ref) <= 0.001 * ref;
        if (!agree) status = 1;

        auto prepare = [&] {
            std::fill(ours.begin(), ours.end(), vcases::Ground);
            std::fill(theirs.begin(), theirs.end(), vcases::Ground);
            cairo_surface_mark_dirty(surface);
        };
        auto med = vcases::MedianMicros({[&] { vcases::DrawOurs(r, c, c.Color); },
                                         [&] {
                                             DrawCairo(cr, c, c.Color);
                                             cairo_surface_flush(surface);
                                         }},
                                        prepare);
        std::printf("%-26s %10.1f %10.1f %10.1f %10.2f %8.2f   ratio %.2f%s\n", c.Name, a, ref, b, med[0], med[1],
                    med[0] / med[1],
                    agree ? "" : "   AREAS DIFFER");
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    r->Release();
    return status;
}
