// Lines, shapes and fills with the classic pixel rules: a line leaves out its
// end point, a one-pixel outline lies on the shape's own pixels, fills leave
// out the right and bottom edge.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/drawing/Draw.h"

namespace platform::gdi {
using namespace detail;

namespace detail {
namespace {

// Cosmetic dash patterns in pixels, on/off alternating.
const std::vector<int>& dashPattern(int style) {
    // Even positions are dashes, odd positions gaps. The vectors are static because PixelLines
    // keeps a reference to the one returned. An empty pattern means a solid line, and that is how
    // callers test for a styled pen.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3}, none{};
    switch (style) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    default: return none;
    }
}

// A line is walked pixel by pixel only near where it can show: an end far
// beyond the surface is first cut to the surface grown by this margin, so a
// line millions of pixels long costs what shows. Lines within the margin
// keep every classic pixel.
constexpr int kLineReach = 4096;

// Collects the pixels of cosmetic lines into two paths: pen pixels and, for
// styled pens, the gaps between dashes.
struct PixelLines {
    // Refers to one of the static vectors of dashPattern. Empty means that each pixel is drawn and
    // phase stays put.
    const std::vector<int>& pattern;
    int phase = 0;       // pixels into the pattern
    // Receives one unit rectangle per pen pixel. Nothing is painted here; strokePolyline fills the
    // collected path afterwards.
    cairo_t* on;
    cairo_t* off;        // null: gaps stay transparent
    RECT reach;          // the surface and the margin around it
    // The pattern moves on by the pixels of a part not walked.
    void skip(int64_t pixels) {
        if (pattern.empty()) return;
        int64_t total = 0;
        for (int v : pattern) total += v;
        // Both terms are reduced first, so a very long stretch cannot overflow: phase 5 plus 50
        // pixels in a 24-pixel pattern gives 5 + 2 = 7.
        phase = int((phase % total + pixels % total) % total);
    }
    // The longer axis decides, because line makes one step along it per pixel: (0,0) to (10,3) is
    // 10 pixels. The 64-bit difference holds even for ends at opposite limits of int.
    static int64_t pixelsBetween(POINT a, POINT b) {
        return std::max(std::abs(int64_t(b.x) - a.x), std::abs(int64_t(b.y) - a.y));
    }
    bool near(POINT p) const {
        return p.x >= reach.left && p.x <= reach.right && p.y >= reach.top && p.y <= reach.bottom;
    }
    // The part of a to b within reach (Liang-Barsky); false when none is.
    bool cut(POINT& a, POINT& b) {
        // Points on the line are a + t * (b - a) with t from 0 to 1; the four edge tests narrow
        // that range to t0..t1. For a line from x = -10000 to 10000 and a surface 100 wide, reach
        // runs from -4096 to 4196, so t0 is 0.2952 and t1 is 0.7098.
        const double x0 = a.x, y0 = a.y, dx = double(b.x) - a.x, dy = double(b.y) - a.y;
        double t0 = 0, t1 = 1;
        auto edge = [&](double p, double q) {  // keeps p * t <= q
            // The line runs parallel to this edge, so it is wholly inside or wholly outside, and
            // dividing would fail.
            if (p == 0) return q >= 0;
            const double r = q / p;
            // A negative p means the line enters across this edge and raises the start; a positive
            // p means it leaves and lowers the end. Once the two cross, nothing is left.
            if (p < 0) t0 = std::max(t0, r);
            else t1 = std::min(t1, r);
            return t0 <= t1;
        };
        if (!edge(-dx, x0 - reach.left) || !edge(dx, reach.right - x0) || !edge(-dy, y0 - reach.top) ||
            !edge(dy, reach.bottom - y0)) {
            // The unseen segment still uses up its share of the pattern, so that the next segment
            // of a polyline goes on at the right dash.
            skip(pixelsBetween(a, b));
            return false;
        }
        const POINT from{int(std::lround(x0 + t0 * dx)), int(std::lround(y0 + t0 * dy))};
        const POINT to{int(std::lround(x0 + t1 * dx)), int(std::lround(y0 + t1 * dy))};
        // The stretch before the first walked pixel counts too: in the example above 5904 pixels,
        // which is 246 whole 24-pixel dash patterns.
        skip(pixelsBetween(a, from));
        a = from;
        b = to;
        return true;
    }
    // Files one pixel under dash or gap and moves the pattern on. With {18, 6} and phase 20, 18 is
    // taken off, leaving 2 in entry 1, which is odd and so a gap.
    void pixel(int x, int y) {
        bool draw = true;
        if (!pattern.empty()) {
            int total = 0;
            for (int v : pattern) total += v;
            int p = phase % total, i = 0;
            while (p >= pattern[size_t(i)]) p -= pattern[size_t(i++)];
            draw = (i % 2) == 0;
            ++phase;
        }
        cairo_t* cr = draw ? on : off;
        // With no gap context, a gap pixel leaves what is underneath untouched.
        if (cr) cairo_rectangle(cr, x, y, 1, 1);
    }
    // Bresenham from a towards b, b itself left out.
    void line(POINT a, POINT b) {
        // Lines with both ends in reach skip the cut and its rounding, so their pixels are exact.
        if ((!near(a) || !near(b)) && !cut(a, b)) return;
        int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
        int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
        // err carries the distance from the ideal line, scaled to integers. From (0,0) to (3,1) it
        // starts at 3 - 1 = 2 and the loop visits (0,0), (1,0) and (2,1), stopping before (3,1).
        int err = dx + dy, x = a.x, y = a.y;
        // Equal ends draw nothing. Leaving out b keeps a joint in a polyline from being counted
        // twice in the dash pattern, as the next segment starts with it.
        while (x != b.x || y != b.y) {
            pixel(x, y);
            int e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
    }
};

}  // namespace

// Such pens, width 0 included, are drawn pixel by pixel; wider ones go through cairo's stroker.
bool cosmetic(const Dc& dc, const Pen& p) { return dc.widthToDevice(p.width) <= 1; }

// Draws straight segments given in device coordinates. A thin pen is walked by PixelLines and
// filled as unit squares, a wide one is stroked by cairo. The caller's path is discarded, and the
// context's other settings are restored on return. The pen in dc must not be null.
void strokePolyline(cairo_t* cr, Dc& dc, const std::vector<POINT>& pts, bool closed) {
    const Pen& pen = *dc.st.pen.obj;
    if (pen.style == PS_NULL || pts.empty()) return;
    COLORREF color = dc.mapColor(pen.color);
    if (cosmetic(dc, pen)) {
        cairo_save(cr);
        cairo_new_path(cr);
        // Gaps get the background colour only in OPAQUE mode; otherwise gaps stays null and
        // PixelLines skips them.
        bool styled = !dashPattern(pen.style).empty() && dc.st.bkMode == OPAQUE;
        CairoSurface gapSurface;
        CairoContext gaps;
        if (styled) {
            // Serves only as somewhere to gather a second path beside the one in cr; nothing is
            // painted on it.
            gapSurface.reset(cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr));
            gaps = contextOn(gapSurface.get());
        }
        PixelLines px{dashPattern(pen.style), 0, cr, gaps.get(),
                      RECT{-kLineReach, -kLineReach, dc.width() + kLineReach, dc.height() + kLineReach}};
        // One PixelLines runs through the whole figure, so dashes carry on around corners instead
        // of restarting at each segment.
        for (size_t i = 0; i + 1 < pts.size(); ++i) px.line(pts[i], pts[i + 1]);
        if (closed && pts.size() > 1) px.line(pts.back(), pts.front());
        // A single point has no segment to walk, so its pixel is set directly.
        if (pts.size() == 1) px.pixel(pts[0].x, pts[0].y);
        if (gaps) {
            // The dash path has to be lifted out of cr while the gaps are filled there, then put
            // back. cairo_fill empties the path, so the dashes are appended to a clean one.
            CairoPath onPath(cairo_copy_path(cr));
            CairoPath gp(cairo_copy_path(gaps.get()));
            setSourceColor(cr, dc.mapColor(dc.st.bkColor));
            cairo_new_path(cr);
            cairo_append_path(cr, gp.get());
            cairo_fill(cr);
            cairo_append_path(cr, onPath.get());
        }
        setSourceColor(cr, color);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    cairo_save(cr);
    cairo_new_path(cr);
    for (size_t i = 0; i < pts.size(); ++i)
        (i ? cairo_line_to : cairo_move_to)(cr, pts[i].x + 0.5, pts[i].y + 0.5);
    if (closed) cairo_close_path(cr);
    strokeCurrentPath(cr, dc);
    cairo_restore(cr);
}

// Strokes the path already built in cr and leaves it empty. A null pen draws nothing but clears
// the path too, so that a later fill or stroke does not pick it up.
void strokeCurrentPath(cairo_t* cr, Dc& dc) {
    const Pen& pen = *dc.st.pen.obj;
    if (pen.style == PS_NULL) {
        cairo_new_path(cr);
        return;
    }
    setSourceColor(cr, dc.mapColor(pen.color));
    // Zero-width pens still show as one pixel.
    cairo_set_line_width(cr, std::max(1, dc.widthToDevice(pen.width)));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (const auto& d = dashPattern(pen.style); !d.empty()) {
        std::vector<double> dd(d.begin(), d.end());
        cairo_set_dash(cr, dd.data(), int(dd.size()), 0);
        // Round caps would lengthen each dash by half the line width at both ends; at a width of 3
        // the 3-pixel gaps of PS_DOT would close up.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    }
    cairo_stroke(cr);
}

// Gives the half-open pixel box of the points, grown by margin: (2,3) and (5,3) span {2,3,6,4},
// and a margin of 2 makes that {0,1,8,6}.
RECT boundsOf(const std::vector<POINT>& pts, int margin) {
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (auto& p : pts) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x + 1);
        r.bottom = std::max(r.bottom, p.y + 1);
    }
    InflateRect(&r, margin, margin);
    return r;
}

// Half the pen lies outside the points it follows; the extra 2 covers rounding and the half-pixel
// shift. A device width of 5 gives 4.
int penMargin(const Dc& dc) { return dc.widthToDevice(dc.st.pen->width) / 2 + 2; }

// While a path is open, figures are added to it instead of being drawn. True tells the caller that
// it is done and must not draw as well.
bool toPath(Dc& dc, const std::function<void(cairo_t*)>& figure) {
    if (!dc.path.open) return false;
    figure(dc.path.cr.get());
    return true;
}

cairo_fill_rule_t fillRule(const Dc& dc) {
    return dc.st.fillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD;
}

// Adds a unit circle stretched to the box. Restoring the matrix before anyone strokes keeps the
// line width even all round; the path itself survives the restore.
void ellipsePath(cairo_t* cr, double l, double t, double r, double b) {
    cairo_save(cr);
    cairo_translate(cr, (l + r) / 2, (t + b) / 2);
    // The lower limit keeps a flat box from giving a zero scale, which would put the cairo context
    // into an error state.
    cairo_scale(cr, std::max((r - l) / 2, 0.01), std::max((b - t) / 2, 0.01));
    // Starts afresh, so no line joins the ellipse to whatever was in the path before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void roundRectPath(cairo_t* cr, double l, double t, double r, double b, double w, double h) {
    // w and h are full axes of the corner ellipse, so each is halved, and no corner may pass the
    // middle of a side: w = 80 on a box 30 wide gives a radius of 15. A zero radius leaves a plain
    // rectangle.
    double rx = std::min(w / 2, (r - l) / 2), ry = std::min(h / 2, (b - t) / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(cr, l, t, r - l, b - t);
        return;
    }
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + M_PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    // The corners go clockwise from the top right. cairo_arc draws a straight line from the
    // current point to its start, and these lines are the sides.
    corner(r - rx, t + ry, -M_PI / 2);
    corner(r - rx, b - ry, 0);
    corner(l + rx, b - ry, M_PI / 2);
    corner(l + rx, t + ry, M_PI);
    cairo_close_path(cr);
}

}  // namespace detail

namespace {

// Converts logical points to device points; a count of zero or less gives an empty list.
std::vector<POINT> devicePoints(const Dc& dc, const POINT* pts, int n) {
    std::vector<POINT> out;
    out.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) out.push_back(dc.toDevice(pts[i].x, pts[i].y));
    return out;
}

// A closed shape: brush inside, pen on the outline. fillPath builds the area
// the brush covers, outline the path the pen follows (pixel centres).
// polyPts, when given, are the outline's vertices for cosmetic pens, drawn
// pixel by pixel like lines.
BOOL shape(HDC h, RECT devBox, const std::function<void(cairo_t*)>& fillPath,
           const std::function<void(cairo_t*)>& outline, const std::vector<POINT>* polyPts = nullptr) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    // With an open path only the fill area is recorded; the outline, with its half-pixel shift, is
    // for drawing.
    if (toPath(*dc, fillPath)) return 1;
    InflateRect(&devBox, penMargin(*dc), penMargin(*dc));
    drawShape(*dc, devBox, true, [&](cairo_t* cr) {
        // The brush goes first so that the outline lies on top where the two overlap.
        if (dc->st.brush.obj && dc->st.brush->style != BS_NULL) {
            cairo_new_path(cr);
            fillPath(cr);
            fillWithBrush(cr, *dc, *dc->st.brush.obj, fillRule(*dc));
        }
        if (dc->st.pen->style == PS_NULL) return;
        // Thin straight outlines take the pixel walk so they match LineTo; curved shapes pass no
        // vertices and are stroked.
        if (polyPts && cosmetic(*dc, *dc->st.pen.obj)) {
            strokePolyline(cr, *dc, *polyPts, true);
            return;
        }
        cairo_new_path(cr);
        outline(cr);
        strokeCurrentPath(cr, *dc);
    });
    return 1;
}

// Device y grows downwards, so these angles increase clockwise on screen, as cairo's do under an
// unflipped matrix.
double angleOf(double cx, double cy, int x, int y) { return std::atan2(y - cy, x - cx); }

enum class ArcKind { Arc, Pie, Chord };

// Shared by Arc, Pie and Chord. The two radial points give only directions from the centre of the
// box; they need not lie on the ellipse.
BOOL arcShape(HDC h, ArcKind kind, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, kind == ArcKind::Arc ? "Arc" : kind == ArcKind::Pie ? "Pie" : "Chord", l, t, r, b, x1, y1, x2, y2);
    RECT d = dc->toDevice(RECT{l, t, r, b});
    POINT p1 = dc->toDevice(x1, y1), p2 = dc->toDevice(x2, y2);
    double cx = (d.left + d.right) / 2.0, cy = (d.top + d.bottom) / 2.0;
    double a1 = angleOf(cx, cy, p1.x, p1.y), a2 = angleOf(cx, cy, p2.x, p2.y);
    // The sweep runs towards smaller angles, so the end must be below the start. From the right
    // (0) to straight above (-pi/2) is a quarter turn as it stands; to straight below (pi/2) the
    // end becomes -3pi/2, three quarters. Equal directions give the full ellipse.
    if (a2 >= a1) a2 -= 2 * M_PI;  // counter-clockwise on the device
    // The inset is 0 for recorded paths and filled areas, and 0.5 for the pen, which follows pixel
    // centres.
    auto path = [&, kind](cairo_t* cr, double inset) {
        double l0 = d.left + inset, t0 = d.top + inset, r0 = d.right - inset, b0 = d.bottom - inset;
        double rx = std::max((r0 - l0) / 2, 0.01), ry = std::max((b0 - t0) / 2, 0.01);
        cairo_new_sub_path(cr);
        // The arc is then joined to the centre by a line, and closing the figure adds the second
        // radius. A chord closes straight from end to start, and an arc stays open.
        if (kind == ArcKind::Pie) cairo_move_to(cr, cx, cy);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc_negative(cr, 0, 0, 1, a1, a2);
        cairo_restore(cr);
        if (kind != ArcKind::Arc) cairo_close_path(cr);
    };
    // An open arc has no area for the brush, so it bypasses shape and is only stroked.
    if (kind == ArcKind::Arc) {
        if (toPath(*dc, [&](cairo_t* cr) { path(cr, 0); })) return 1;
        RECT box = d;
        InflateRect(&box, penMargin(*dc), penMargin(*dc));
        drawShape(*dc, box, true, [&](cairo_t* cr) {
            cairo_new_path(cr);
            path(cr, 0.5);
            strokeCurrentPath(cr, *dc);
        });
        return 1;
    }
    return shape(h, d, [&](cairo_t* cr) { path(cr, 0); }, [&](cairo_t* cr) { path(cr, 0.5); });
}

}  // namespace

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, "MoveToEx", x, y);
    if (old) *old = dc->st.pos;
    // The position is kept in logical units, so a mapping changed before the next LineTo applies
    // to the start of that line as well.
    dc->st.pos = POINT{x, y};
    if (dc->path.open) {
        POINT p = dc->toDevice(x, y);
        cairo_move_to(dc->path.cr.get(), p.x, p.y);
    }
    return 1;
}

BOOL LineTo(HDC h, int x, int y) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, "LineTo", x, y);
    // Must be computed before the position is moved on the next line, since the old position is
    // the start of this one.
    std::vector<POINT> pts{dc->toDevice(dc->st.pos.x, dc->st.pos.y), dc->toDevice(x, y)};
    dc->st.pos = POINT{x, y};
    if (toPath(*dc, [&](cairo_t* cr) {
            // A path that has just been opened may have no current point yet; it then starts at
            // the context's position.
            if (!cairo_has_current_point(cr)) cairo_move_to(cr, pts[0].x, pts[0].y);
            cairo_line_to(cr, pts[1].x, pts[1].y);
        }))
        return 1;
    drawShape(*dc, boundsOf(pts, penMargin(*dc)), true,
              [&](cairo_t* cr) { strokePolyline(cr, *dc, pts, false); });
    return 1;
}

// Needs at least two points. It neither uses nor moves the current position.
BOOL Polyline(HDC h, const POINT* pts, int count) {
    auto dc = lookupDc(h);
    if (!dc || count < 2 || !pts) return 0;
    rec(*dc, "Polyline", count);
    auto dp = devicePoints(*dc, pts, count);
    if (toPath(*dc, [&](cairo_t* cr) {
            cairo_move_to(cr, dp[0].x, dp[0].y);
            for (size_t i = 1; i < dp.size(); ++i) cairo_line_to(cr, dp[i].x, dp[i].y);
        }))
        return 1;
    drawShape(*dc, boundsOf(dp, penMargin(*dc)), true,
              [&](cairo_t* cr) { strokePolyline(cr, *dc, dp, false); });
    return 1;
}

BOOL PolyPolygon(HDC h, const POINT* pts, const int* counts, int polygons) {
    auto dc = lookupDc(h);
    if (!dc || !pts || !counts || polygons <= 0) return 0;
    rec(*dc, "PolyPolygon", polygons);
    std::vector<std::vector<POINT>> polys;
    std::vector<POINT> all;
    // The polygons lie one after another in pts. The step adds the finished polygon's count before
    // moving to the next, so counts {3, 4} make the second start at pts + 3. A count below 2 ends
    // the call before anything is drawn.
    for (int i = 0, at = 0; i < polygons; at += counts[i++]) {
        if (counts[i] < 2) return 0;
        polys.push_back(devicePoints(*dc, pts + at, counts[i]));
        all.insert(all.end(), polys.back().begin(), polys.back().end());
    }
    // All polygons go into one path, so that where they overlap the fill mode decides; filled one
    // at a time, a polygon inside another could not make a hole.
    auto fill = [&](cairo_t* cr) {
        for (auto& p : polys) {
            cairo_move_to(cr, p[0].x, p[0].y);
            for (size_t i = 1; i < p.size(); ++i) cairo_line_to(cr, p[i].x, p[i].y);
            cairo_close_path(cr);
        }
    };
    if (toPath(*dc, fill)) return 1;
    drawShape(*dc, boundsOf(all, penMargin(*dc)), true, [&](cairo_t* cr) {
        if (dc->st.brush.obj && dc->st.brush->style != BS_NULL) {
            cairo_new_path(cr);
            fill(cr);
            fillWithBrush(cr, *dc, *dc->st.brush.obj, fillRule(*dc));
        }
        // Outlined one by one, each with its own dash phase and its own closing line.
        for (auto& p : polys) strokePolyline(cr, *dc, p, true);
    });
    return 1;
}

BOOL Polygon(HDC h, const POINT* pts, int count) {
    if (count < 2) return 0;
    // The local count serves as an array of one.
    return PolyPolygon(h, pts, &count, 1);
}

BOOL PolyBezier(HDC h, const POINT* pts, DWORD count) {
    auto dc = lookupDc(h);
    // One start point plus three for each curve: 4, 7, 10 and so on.
    if (!dc || !pts || count < 4 || (count - 1) % 3) return 0;
    rec(*dc, "PolyBezier", int(count));
    auto dp = devicePoints(*dc, pts, int(count));
    auto path = [&](cairo_t* cr, double o) {
        cairo_move_to(cr, dp[0].x + o, dp[0].y + o);
        for (size_t i = 1; i + 2 < dp.size(); i += 3)
            cairo_curve_to(cr, dp[i].x + o, dp[i].y + o, dp[i + 1].x + o, dp[i + 1].y + o, dp[i + 2].x + o, dp[i + 2].y + o);
    };
    if (toPath(*dc, [&](cairo_t* cr) { path(cr, 0); })) return 1;
    // A Bezier curve never leaves the hull of its control points, so the box around the points is
    // large enough for the curve.
    drawShape(*dc, boundsOf(dp, penMargin(*dc)), true, [&](cairo_t* cr) {
        cairo_new_path(cr);
        path(cr, 0.5);
        strokeCurrentPath(cr, *dc);
    });
    return 1;
}

BOOL PolyBezierTo(HDC h, const POINT* pts, DWORD count) {
    auto dc = lookupDc(h);
    if (!dc || !pts || count < 3 || count % 3) return 0;
    // The current position becomes the missing first point, so 6 points given become the 7 that
    // PolyBezier needs.
    std::vector<POINT> all{dc->st.pos};
    all.insert(all.end(), pts, pts + count);
    // Set only after the old position has been copied into all.
    dc->st.pos = pts[count - 1];
    return PolyBezier(h, all.data(), DWORD(all.size()));
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, "Rectangle", l, t, r, b);
    RECT d = dc->toDevice(RECT{l, t, r, b});
    // Too small to hold a pixel: that counts as success with nothing drawn.
    if (d.right - d.left < 1 || d.bottom - d.top < 1) return 1;
    // Moves the stroke inward by half its width, so the whole line stays inside the box; a device
    // width of 4 gives 2 on each side.
    double inset = dc->st.pen->style == PS_INSIDEFRAME ? dc->widthToDevice(dc->st.pen->width) / 2.0 : 0;
    // The right and bottom edges are excluded, so {0,0,10,5} has its corner pixels at (0,0),
    // (9,0), (9,4) and (0,4).
    std::vector<POINT> frame{{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
    return shape(h, d,
                 [&](cairo_t* cr) {
                     // A recorded path gets the full box. When drawing, the fill stops one pixel
                     // short on the right and bottom, where the outline runs.
                     if (dc->path.open) cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
                     else cairo_rectangle(cr, d.left, d.top, d.right - d.left - 1, d.bottom - d.top - 1);
                 },
                 [&](cairo_t* cr) {
                     cairo_rectangle(cr, d.left + 0.5 + inset, d.top + 0.5 + inset,
                                     d.right - d.left - 1 - 2 * inset, d.bottom - d.top - 1 - 2 * inset);
                 },
                 &frame);
}

BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int ht) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, "RoundRect", l, t, r, b, w, ht);
    RECT d = dc->toDevice(RECT{l, t, r, b});
    // A mapping can flip an axis and make its scale negative; the corner size must stay positive.
    double ew = std::abs(w * dc->scaleX()), eh = std::abs(ht * dc->scaleY());
    return shape(h, d,
                 [&](cairo_t* cr) { roundRectPath(cr, d.left, d.top, d.right - 1, d.bottom - 1, ew, eh); },
                 [&](cairo_t* cr) { roundRectPath(cr, d.left + 0.5, d.top + 0.5, d.right - 0.5, d.bottom - 0.5, ew, eh); });
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, "Ellipse", l, t, r, b);
    RECT d = dc->toDevice(RECT{l, t, r, b});
    bool pen = dc->st.pen->style != PS_NULL;
    return shape(h, d,
                 [&](cairo_t* cr) {
                     // With a pen the area reaches the middle of the outline, so no gap shows
                     // between the two. Without one it leaves out the last column and row, as a
                     // rectangle's fill does.
                     if (pen || dc->path.open) ellipsePath(cr, d.left + 0.5, d.top + 0.5, d.right - 0.5, d.bottom - 0.5);
                     else ellipsePath(cr, d.left, d.top, d.right - 1, d.bottom - 1);
                 },
                 [&](cairo_t* cr) { ellipsePath(cr, d.left + 0.5, d.top + 0.5, d.right - 0.5, d.bottom - 0.5); });
}

BOOL Arc(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return arcShape(h, ArcKind::Arc, l, t, r, b, x1, y1, x2, y2);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return arcShape(h, ArcKind::Pie, l, t, r, b, x1, y1, x2, y2);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    return arcShape(h, ArcKind::Chord, l, t, r, b, x1, y1, x2, y2);
}

namespace {
// Fills a rectangle given in device pixels. An empty one counts as done, which lets DrawEdge pass
// collapsed lines without checking.
int fillDeviceRect(Dc& dc, RECT d, const Brush& brush) {
    if (d.right <= d.left || d.bottom <= d.top) return 1;
    drawShape(
        dc, d, false,
        [&](cairo_t* cr) {
            cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
            fillWithBrush(cr, dc, brush, CAIRO_FILL_RULE_WINDING);
        },
        true, brush.style == BS_SOLID);
    return 1;
}
std::shared_ptr<Brush> brushOf(HBRUSH b) {
    // Classic callers pass a system colour index + 1 as a brush.
    auto v = reinterpret_cast<uintptr_t>(b);
    // Real handles start at 0x10001, so these small numbers cannot clash with one. The limit of 31
    // matches the size of the system colour table; 16 means index 15, the button face.
    if (v > 0 && v <= 31) return lookup<Brush>(GetSysColorBrush(int(v - 1)), Kind::Brush);
    return lookup<Brush>(b, Kind::Brush);
}
}  // namespace

int FillRect(HDC h, const RECT* r, HBRUSH hb) {
    auto dc = lookupDc(h);
    auto brush = brushOf(hb);
    if (!dc || !r || !brush) return 0;
    rec(*dc, "FillRect", r);
    RECT d = dc->toDevice(*r);
    return fillDeviceRect(*dc, d, *brush);
}

int FrameRect(HDC h, const RECT* r, HBRUSH hb) {
    auto dc = lookupDc(h);
    auto brush = brushOf(hb);
    if (!dc || !r || !brush) return 0;
    rec(*dc, "FrameRect", r);
    RECT d = dc->toDevice(*r);
    if (d.right <= d.left || d.bottom <= d.top) return 1;
    drawShape(
        *dc, d, false,
        [&](cairo_t* cr) {
            cairo_rectangle(cr, d.left, d.top, d.right - d.left, d.bottom - d.top);
            // Under the even-odd rule the inner rectangle cuts a hole, leaving a ring one device
            // pixel wide. A box of at most two pixels either way has no inside and is filled
            // whole.
            if (d.right - d.left > 2 && d.bottom - d.top > 2)
                cairo_rectangle(cr, d.left + 1, d.top + 1, d.right - d.left - 2, d.bottom - d.top - 2);
            fillWithBrush(cr, *dc, *brush, CAIRO_FILL_RULE_EVEN_ODD);
        },
        true);
    return 1;
}

BOOL InvertRect(HDC h, const RECT* r) {
    auto dc = lookupDc(h);
    if (!dc || !r) return 0;
    rec(*dc, "InvertRect", r);
    ropRect(*dc, dc->toDevice(*r), nullptr, DSTINVERT);
    return 1;
}

BOOL PatBlt(HDC h, int x, int y, int w, int ht, DWORD rop) {
    auto dc = lookupDc(h);
    if (!dc) return 0;
    rec(*dc, "PatBlt", x, y, w, ht, unsigned(rop));
    // Corners are converted instead of the size, so the result lines up with other calls that use
    // the same logical edges.
    ropRect(*dc, dc->toDevice(RECT{x, y, x + w, y + ht}), nullptr, rop);
    return 1;
}

BOOL DrawFocusRect(HDC h, const RECT* r) {
    auto dc = lookupDc(h);
    if (!dc || !r) return 0;
    rec(*dc, "DrawFocusRect", r);
    RECT d = dc->toDevice(*r);
    if (!dc->hasPixels() || d.right <= d.left || d.bottom <= d.top) return 1;
    // Every other pixel of the frame inverted, so drawing it twice removes it.
    Access access(*dc, true);
    cairo_surface_t* s = dc->surface();
    uint8_t* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Writes straight into the image, past cairo's clipping, so the surface limits and the clip
    // region have to be checked by hand.
    auto flip = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= dc->width() || y >= dc->height()) return;
        if (dc->st.clip && !dc->st.clip->contains(x, y)) return;
        // Parity comes from surface coordinates, so a second call on the same rectangle hits the
        // same pixels and undoes the first.
        if ((x + y) % 2) return;
        reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] ^= 0xFFFFFF;
    };
    for (int x = d.left; x < d.right; ++x) {
        flip(x, d.top);
        // In a frame one row high both edges are the same row, and flipping it twice would cancel
        // out. The columns below have the same guard and leave out the corners, which the rows
        // have already done.
        if (d.bottom - 1 > d.top) flip(x, d.bottom - 1);
    }
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        flip(d.left, y);
        if (d.right - 1 > d.left) flip(d.right - 1, y);
    }
    cairo_surface_mark_dirty(s);
    return 1;
}

BOOL DrawEdge(HDC h, RECT* r, UINT edge, UINT flags) {
    auto dc = lookupDc(h);
    if (!dc || !r) return 0;
    rec(*dc, "DrawEdge", static_cast<const RECT*>(r), edge, flags);
    RECT d = *r;  // logical; one device pixel per line in the modes the edges use
    // Each line is a filled rectangle one unit thick. The brush is a local object without a
    // handle; as in CreateSolidBrush, its default style is used.
    auto line = [&](const RECT& lr, COLORREF c) {
        auto b = std::make_shared<Brush>();
        b->color = c;
        fillDeviceRect(*dc, dc->toDevice(lr), *b);
    };
    // Outer then inner border: top-left colour, bottom-right colour. Soft
    // edges exchange the top-left colours of the two borders, so the
    // brightest (or darkest) line lies outside and the corner looks rounded.
    struct Pair { COLORREF tl, br; };
    const bool soft = flags & BF_SOFT;
    // Picks the two colours of one border. No value means that edge asks for neither form, and
    // then border draws nothing and does not shrink d. Raised wins if both bits are set; mono and
    // flat ignore the edge bits.
    auto colours = [&](UINT raised, UINT sunken, bool outer) -> std::optional<Pair> {
        if (flags & BF_MONO) return Pair{0, 0};
        if (flags & BF_FLAT) return Pair{GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW)};
        // True for the outer border of a normal edge and for the inner border of a soft one, which
        // is how soft exchanges the two top-left colours and leaves the bottom-right ones alone.
        const bool outerTopLeft = outer != soft;  // the top-left colour an outer border has
        if (edge & raised)
            return Pair{GetSysColor(outerTopLeft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT),
                        GetSysColor(outer ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW)};
        if (edge & sunken)
            return Pair{GetSysColor(outerTopLeft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW),
                        GetSysColor(outer ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT)};
        return std::nullopt;
    };
    auto border = [&](std::optional<Pair> c) {
        if (!c) return;
        // Bottom and right are drawn last, so the top-right and bottom-left corner pixels take the
        // bottom-right colour.
        if (flags & BF_TOP) line(RECT{d.left, d.top, d.right, d.top + 1}, c->tl);
        if (flags & BF_LEFT) line(RECT{d.left, d.top, d.left + 1, d.bottom}, c->tl);
        if (flags & BF_BOTTOM) line(RECT{d.left, d.bottom - 1, d.right, d.bottom}, c->br);
        if (flags & BF_RIGHT) line(RECT{d.right - 1, d.top, d.right, d.bottom}, c->br);
        // Only sides that were drawn move inward, leaving d as the space for the next border. Two
        // borders on all sides turn {0,0,20,10} into {2,2,18,8}.
        if (flags & BF_LEFT) ++d.left;
        if (flags & BF_TOP) ++d.top;
        if (flags & BF_RIGHT) --d.right;
        if (flags & BF_BOTTOM) --d.bottom;
    };
    border(colours(BDR_RAISEDOUTER, BDR_SUNKENOUTER, true));
    // Mono and flat edges consist of a single line.
    if (!(flags & (BF_MONO | BF_FLAT))) border(colours(BDR_RAISEDINNER, BDR_SUNKENINNER, false));
    if ((flags & BF_MIDDLE) && d.right > d.left && d.bottom > d.top)
        line(d, (flags & BF_MONO) ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    // The caller gets back what is left inside the borders, also when the middle has been filled.
    if (flags & BF_ADJUST) *r = d;
    return 1;
}

// Returns the colour really used after mapping, which can differ from c, or CLR_INVALID when the
// point is off the surface or clipped away.
COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
    auto dc = lookupDc(h);
    if (!dc) return CLR_INVALID;
    rec(*dc, "SetPixel", x, y, unsigned(c));
    POINT p = dc->toDevice(x, y);
    if (p.x < 0 || p.y < 0 || p.x >= dc->width() || p.y >= dc->height()) return CLR_INVALID;
    if (dc->st.clip && !dc->st.clip->contains(p.x, p.y)) return CLR_INVALID;
    COLORREF m = dc->mapColor(c);
    // Without an image to write into, the pixel is drawn as a filled 1 by 1 rectangle.
    if (!dc->hasPixels()) {
        drawShape(*dc, RECT{p.x, p.y, p.x + 1, p.y + 1}, false, [&](cairo_t* cr) {
            cairo_rectangle(cr, p.x, p.y, 1, 1);
            setSourceColor(cr, m);
            cairo_fill(cr);
        });
        return m;
    }
    Access access(*dc, true);
    cairo_surface_t* s = dc->surface();
    // The stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
    // pixels.
    reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + size_t(p.y) * cairo_image_surface_get_stride(s))[p.x] = toPixel(m);
    cairo_surface_mark_dirty(s);
    return m;
}

// Answers CLR_INVALID outside the surface or the clip region, and for a context that has no pixels
// to read.
COLORREF GetPixel(HDC h, int x, int y) {
    auto dc = lookupDc(h);
    if (!dc || !dc->hasPixels()) return CLR_INVALID;
    POINT p = dc->toDevice(x, y);
    if (p.x < 0 || p.y < 0 || p.x >= dc->width() || p.y >= dc->height()) return CLR_INVALID;
    if (dc->st.clip && !dc->st.clip->contains(p.x, p.y)) return CLR_INVALID;
    // False here, where pixels are only read; SetPixel and DrawFocusRect pass true because they
    // change them.
    Access access(*dc, false);
    cairo_surface_t* s = dc->surface();
    return fromPixel(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + size_t(p.y) * cairo_image_surface_get_stride(s))[p.x]);
}

}  // namespace platform::gdi
