// Enhanced metafile records (32-bit parameters after the type and size,
// offsets counted from the record's start) and the playback of a whole
// enhanced metafile into a rectangle.
#include <algorithm>

#include "platform/imaging/MetafilePlayerInternal.h"

namespace platform::imaging::detail {

using namespace gdi::detail::emr;

namespace {

constexpr uint32_t ETO_PDY = 0x2000;

}  // namespace

bool Player::emfRecord(uint32_t type, const Reader& r) {
    auto i32 = [&](size_t field) { return double(r.s32(8 + 4 * field)); };  // the n-th 32-bit field
    auto u32f = [&](size_t field) { return r.u32(8 + 4 * field); };
    // Points of the POLY* records: after the bounds, a count, then the points
    // as 32-bit pairs or, in the 16-bit forms, 16-bit pairs.
    auto readPoints = [&](size_t at, size_t n, bool small) {
        r.slice(at, n * (small ? 4 : 8));
        std::vector<std::pair<double, double>> pts;
        pts.reserve(n);
        for (size_t i = 0; i < n; ++i)
            pts.emplace_back(small ? r.s16(at + 4 * i) : r.s32(at + 8 * i),
                             small ? r.s16(at + 4 * i + 2) : r.s32(at + 8 * i + 4));
        return pts;
    };
    auto dibOf = [&](size_t offBmi, size_t cbBmi, size_t offBits, size_t cbBits) {
        return std::pair<Bytes, Bytes>{r.slice(offBmi, cbBmi), r.slice(offBits, cbBits)};
    };
    switch (type) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT:
    case EMR_SETMAPPERFLAGS:
    case EMR_SETICMMODE:
        return true;
    case EMR_SETWINDOWEXTEX: map_.wex = i32(0); map_.wey = i32(1); break;
    case EMR_SETWINDOWORGEX: map_.wox = i32(0); map_.woy = i32(1); break;
    case EMR_SETVIEWPORTEXTEX: map_.vex = i32(0); map_.vey = i32(1); break;
    case EMR_SETVIEWPORTORGEX: map_.vox = i32(0); map_.voy = i32(1); break;
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX: {
        // xNum, xDenom, yNum, yDenom
        if (!i32(1) || !i32(3)) return true;
        double& ex = type == EMR_SCALEWINDOWEXTEX ? map_.wex : map_.vex;
        double& ey = type == EMR_SCALEWINDOWEXTEX ? map_.wey : map_.vey;
        ex = ex * i32(0) / i32(1);
        ey = ey * i32(2) / i32(3);
        break;
    }
    case EMR_SETMAPMODE: map_.mode = int(i32(0)); break;
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        Xform x{r.f32(8), r.f32(12), r.f32(16), r.f32(20), r.f32(24), r.f32(28)};
        const uint32_t mode = type == EMR_SETWORLDTRANSFORM ? 4 : r.u32(32);
        switch (mode) {
        case 1: map_.world = Xform{}; break;                   // identity
        case 2: map_.world = x.then(map_.world); break;        // left multiply
        case 3: map_.world = map_.world.then(x); break;        // right multiply
        case 4: map_.world = x; break;                         // set
        default: return false;
        }
        map_.graphicsMode = 2;
        break;
    }
    case EMR_SAVEDC: save(); return true;
    case EMR_RESTOREDC: restore(int(i32(0))); return true;
    case EMR_SETBKMODE: SetBkMode(dc_, int(i32(0))); return true;
    case EMR_SETPOLYFILLMODE: SetPolyFillMode(dc_, int(i32(0))); return true;
    case EMR_SETROP2: SetROP2(dc_, int(i32(0))); return true;
    case EMR_SETSTRETCHBLTMODE: SetStretchBltMode(dc_, int(i32(0))); return true;
    case EMR_SETTEXTALIGN: SetTextAlign(dc_, u32f(0)); return true;
    case EMR_SETTEXTCOLOR: SetTextColor(dc_, u32f(0) & 0xFFFFFF); return true;
    case EMR_SETBKCOLOR: SetBkColor(dc_, u32f(0) & 0xFFFFFF); return true;
    case EMR_SETBRUSHORGEX: {
        POINT d = pt(i32(0), i32(1));
        SetBrushOrgEx(dc_, d.x, d.y, nullptr);
        return true;
    }
    case EMR_MOVETOEX: {
        POINT d = pt(i32(0), i32(1));
        MoveToEx(dc_, d.x, d.y, nullptr);
        return true;
    }
    case EMR_LINETO: {
        POINT d = pt(i32(0), i32(1));
        LineTo(dc_, d.x, d.y);
        return true;
    }
    case EMR_SETPIXELV: {
        POINT d = pt(i32(0), i32(1));
        SetPixel(dc_, d.x, d.y, u32f(2) & 0xFFFFFF);
        return true;
    }
    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT:
        clipRect(i32(0), i32(1), i32(2), i32(3), type == EMR_EXCLUDECLIPRECT);
        return true;
    case EMR_SELECTOBJECT: select(u32f(0)); return true;
    case EMR_DELETEOBJECT: remove(u32f(0)); return true;
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN: {
        const uint32_t index = u32f(0);
        if (index >= table_.size()) return false;
        Entry e;
        e.type = Entry::Pen;
        if (type == EMR_CREATEPEN) {
            e.pen.lopnStyle = u32f(1);
            e.pen.lopnWidth = POINT{int(i32(2)), 0};
            e.pen.lopnColor = u32f(4) & 0xFFFFFF;
        } else {
            // offBmi, cbBmi, offBits, cbBits, then the extended pen: style,
            // width, brush style, colour.
            e.pen.lopnStyle = u32f(5) & PS_STYLE_MASK;
            e.pen.lopnWidth = POINT{int(i32(6)), 0};
            e.pen.lopnColor = u32f(8) & 0xFFFFFF;
            if (u32f(7) == BS_NULL) e.pen.lopnStyle = PS_NULL;
        }
        table_[index] = e;
        return true;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const uint32_t index = u32f(0);
        if (index >= table_.size()) return false;
        Entry e;
        e.type = Entry::Brush;
        LOGBRUSH lb;
        lb.lbStyle = u32f(1);
        lb.lbColor = u32f(2) & 0xFFFFFF;
        lb.lbHatch = u32f(3);
        if (lb.lbStyle == BS_PATTERN || lb.lbStyle > BS_HATCHED) lb = LOGBRUSH{};
        e.made = keep(CreateBrushIndirect(&lb));
        table_[index] = e;
        return true;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        // ihBrush, iUsage, offBmi, cbBmi, offBits, cbBits
        const uint32_t index = u32f(0);
        if (index >= table_.size()) return false;
        auto [bmi, bits] = dibOf(u32f(2), u32f(3), u32f(4), u32f(5));
        Entry e;
        e.type = Entry::Brush;
        e.made = dibBrush(bmi, bits);
        table_[index] = e;
        return true;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        const uint32_t index = u32f(0);
        if (index >= table_.size()) return false;
        Entry e;
        e.type = Entry::Font;
        LOGFONT& lf = e.font;
        lf.lfHeight = r.s32(12);
        lf.lfWidth = r.s32(16);
        lf.lfEscapement = r.s32(20);
        lf.lfOrientation = r.s32(24);
        lf.lfWeight = r.s32(28);
        lf.lfItalic = r.u8(32);
        lf.lfUnderline = r.u8(33);
        lf.lfStrikeOut = r.u8(34);
        lf.lfCharSet = r.u8(35);
        lf.lfQuality = r.u8(38);
        lf.lfPitchAndFamily = r.u8(39);
        for (size_t i = 0; i < 32 && r.has(40 + 2 * i, 2); ++i) {
            const char16_t c = r.u16(40 + 2 * i);
            if (!c) break;
            lf.lfFaceName.push_back(c);
        }
        table_[index] = e;
        return true;
    }
    case EMR_RECTANGLE: rectangle(i32(0), i32(1), i32(2), i32(3)); return true;
    case EMR_ELLIPSE: ellipse(i32(0), i32(1), i32(2), i32(3)); return true;
    case EMR_ROUNDRECT: roundRect(i32(0), i32(1), i32(2), i32(3), i32(4), i32(5)); return true;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
        arc(type == EMR_ARC ? 0 : type == EMR_PIE ? 1 : 2, i32(0), i32(1), i32(2), i32(3), i32(4), i32(5), i32(6),
            i32(7));
        return true;
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16: {
        const bool small = type >= EMR_POLYBEZIER16;
        auto pts = readPoints(28, u32f(4), small);
        auto d = points(pts);
        if (d.empty()) return true;
        switch (type) {
        case EMR_POLYGON:
        case EMR_POLYGON16: Polygon(dc_, d.data(), int(d.size())); break;
        case EMR_POLYLINE:
        case EMR_POLYLINE16: Polyline(dc_, d.data(), int(d.size())); break;
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIER16: PolyBezier(dc_, d.data(), DWORD(d.size())); break;
        case EMR_POLYBEZIERTO:
        case EMR_POLYBEZIERTO16: PolyBezierTo(dc_, d.data(), DWORD(d.size())); break;
        default:
            for (const POINT& q : d) LineTo(dc_, q.x, q.y);
            break;
        }
        return true;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYLINE16: {
        const bool small = type >= EMR_POLYBEZIER16;
        const size_t polys = u32f(4), total = u32f(5);
        r.slice(32, polys * 4);
        std::vector<int> counts;
        size_t sum = 0;
        for (size_t i = 0; i < polys; ++i) {
            counts.push_back(int(std::min<uint32_t>(r.u32(32 + 4 * i), 1u << 24)));
            sum += size_t(counts.back());
        }
        if (sum != total) return false;
        auto pts = readPoints(32 + 4 * polys, total, small);
        polyPolygon(pts, counts, type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16);
        return true;
    }
    case EMR_BEGINPATH: BeginPath(dc_); return true;
    case EMR_ENDPATH: EndPath(dc_); return true;
    case EMR_CLOSEFIGURE: CloseFigure(dc_); return true;
    case EMR_FILLPATH: FillPath(dc_); return true;
    case EMR_STROKEPATH: StrokePath(dc_); return true;
    case EMR_STROKEANDFILLPATH: StrokeAndFillPath(dc_); return true;
    case EMR_FLATTENPATH: FlattenPath(dc_); return true;
    case EMR_WIDENPATH: WidenPath(dc_); return true;
    case EMR_ABORTPATH: AbortPath(dc_); return true;
    case EMR_SELECTCLIPPATH: SelectClipPath(dc_, int(i32(0))); return true;
    case EMR_EXTSELECTCLIPRGN: {
        // cbRgnData, iMode, then the region in device units of the
        // reference device; none with RGN_COPY gives back the target's clip.
        const uint32_t bytes = u32f(0);
        const int mode = int(i32(1));
        if (bytes == 0) {
            if (mode != RGN_COPY) return false;
            SelectClipRgn(dc_, baseClip_);
            return true;
        }
        const uint32_t count = r.u32(16 + 8);
        r.slice(16 + 32, size_t(count) * 16);
        // The region is built from its whole list at once (in one pass for
        // the banded order a region's data has), within the drawing layer's
        // bound: a region per rectangle joined one by one cost the square of
        // the count.
        std::vector<RECT> rects;
        rects.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const size_t o = 16 + 32 + 16 * size_t(i);
            auto corner = [&](double x, double y) {
                return POINT{clampRound(x * base_.m11 + y * base_.m21 + base_.dx),
                             clampRound(x * base_.m12 + y * base_.m22 + base_.dy)};
            };
            const POINT a = corner(r.s32(o), r.s32(o + 4)), b = corner(r.s32(o + 8), r.s32(o + 12));
            rects.push_back(RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        }
        HRGN rgn = CreateRegionFromRects(std::move(rects));
        if (!rgn) return false;
        const bool kept = !(mode == RGN_COPY && baseClip_) || CombineRgn(rgn, rgn, baseClip_, RGN_AND) != ERROR;
        const bool selected = kept && ExtSelectClipRgn(dc_, rgn, mode) != ERROR;
        DeleteObject(rgn);
        return selected;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
        // bounds, xDest, yDest, cxDest, cyDest, dwRop, xSrc, ySrc, xformSrc,
        // crBkColorSrc, iUsageSrc, offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc
        // (and cxSrc, cySrc for the stretching form).
        const double x = r.s32(24), y = r.s32(28), w = r.s32(32), h = r.s32(36);
        const DWORD rop = r.u32(40);
        const int sx = r.s32(44), sy = r.s32(48);
        const uint32_t cbBmi = r.u32(88);
        if (cbBmi == 0) {
            patBlt(x, y, w, h, rop);
            return true;
        }
        auto [bmi, bits] = dibOf(r.u32(84), cbBmi, r.u32(92), r.u32(96));
        const int sw = type == EMR_STRETCHBLT ? r.s32(100) : int(w);
        const int sh = type == EMR_STRETCHBLT ? r.s32(104) : int(h);
        blit(bmi, bits, x, y, w, h, sx, sy, sw, sh, false, rop);
        return true;
    }
    case EMR_STRETCHDIBITS: {
        // bounds, xDest, yDest, xSrc, ySrc, cxSrc, cySrc, offBmiSrc, cbBmiSrc,
        // offBitsSrc, cbBitsSrc, iUsageSrc, dwRop, cxDest, cyDest
        const double x = r.s32(24), y = r.s32(28);
        const int sx = r.s32(32), sy = r.s32(36), sw = r.s32(40), sh = r.s32(44);
        auto [bmi, bits] = dibOf(r.u32(48), r.u32(52), r.u32(56), r.u32(60));
        const DWORD rop = r.u32(68);
        const double w = r.s32(72), h = r.s32(76);
        blit(bmi, bits, x, y, w, h, sx, sy, sw, sh, true, rop);
        return true;
    }
    case EMR_EXTTEXTOUTW: {
        // bounds, iGraphicsMode, exScale, eyScale, then the text: reference
        // point, nChars, offString, fOptions, rcl, offDx.
        const double x = r.s32(36), y = r.s32(40);
        const size_t n = r.u32(44);
        const size_t offString = r.u32(48);
        const UINT options = r.u32(52);
        RECT rc{r.s32(56), r.s32(60), r.s32(64), r.s32(68)};
        const size_t offDx = r.u32(72);
        Bytes chars = r.slice(offString, n * 2);
        Text s;
        s.reserve(n);
        for (size_t i = 0; i < n; ++i) s.push_back(char16_t(chars[2 * i] | chars[2 * i + 1] << 8));
        std::vector<int> dx;
        const size_t step = options & ETO_PDY ? 8 : 4;
        if (offDx && r.has(offDx, n * step))
            for (size_t i = 0; i < n; ++i) dx.push_back(r.s32(offDx + step * i));
        const bool haveRect = (options & (ETO_OPAQUE | ETO_CLIPPED)) != 0;
        text(x, y, options, haveRect ? &rc : nullptr, s, dx.empty() ? nullptr : &dx);
        return true;
    }
    default: return false;
    }
    // The mapping changed: later shapes and the selected pen and font follow.
    update();
    realizePen();
    realizeFont();
    return true;
}

}  // namespace platform::imaging::detail

namespace platform::gdi::detail {

BOOL playEnhancedMetafile(HDC dc, const EnhMetaFile& emf, const RECT& device) {
    using namespace imaging::detail;
    const ENHMETAHEADER& h = emf.header;
    const double pxPerMmX = h.szlMillimeters.cx > 0 && h.szlDevice.cx > 0 ? double(h.szlDevice.cx) / h.szlMillimeters.cx
                                                                          : 96 / 25.4;
    const double pxPerMmY = h.szlMillimeters.cy > 0 && h.szlDevice.cy > 0 ? double(h.szlDevice.cy) / h.szlMillimeters.cy
                                                                          : 96 / 25.4;
    // The frame, in pixels of the reference device, lands on the rectangle.
    double fl = h.rclFrame.left * pxPerMmX / 100, ft = h.rclFrame.top * pxPerMmY / 100;
    double fw = (double(h.rclFrame.right) - h.rclFrame.left) * pxPerMmX / 100;
    double fh = (double(h.rclFrame.bottom) - h.rclFrame.top) * pxPerMmY / 100;
    if (fw <= 0 || fh <= 0) {
        fl = h.rclBounds.left;
        ft = h.rclBounds.top;
        fw = double(h.rclBounds.right) - h.rclBounds.left + 1;
        fh = double(h.rclBounds.bottom) - h.rclBounds.top + 1;
        if (fw <= 0 || fh <= 0) return 0;
    }
    const double sx = (device.right - device.left) / fw, sy = (device.bottom - device.top) / fh;
    Reader r(emf.bits);
    int played = 0, skipped = 0;
    {
        Player player(dc, true);
        player.setReferenceResolution(pxPerMmX, pxPerMmY);
        player.setObjectTableSize(std::max<size_t>(h.nHandles, 1));
        player.setBase(Xform{sx, 0, 0, sy, device.left - fl * sx, device.top - ft * sy});
        size_t pos = 0;
        while (r.has(pos, 8)) {
            const uint32_t type = r.u32(pos), size = r.u32(pos + 4);
            if (size < 8 || !r.has(pos, size)) break;
            try {
                if (player.emfRecord(type, Reader(r.slice(pos, size)))) ++played;
                else ++skipped;
            } catch (const BadPicture&) {
                ++skipped;
            }
            if (type == 14) break;  // EMR_EOF
            pos += size;
        }
    }
    setPlayReport(played, skipped);
    return 1;
}

}  // namespace platform::gdi::detail
