#pragma once
// A small white 32-bpp memory context for pixel-exact tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/gdi/Gdi.h"

namespace platform::gdi::test {

struct Canvas {
    HDC dc = nullptr;
    HBITMAP bm = nullptr;
    HGDIOBJ old = nullptr;
    int w, h;
    Canvas(int width, int height, int bpp = 32, int dpi = 0) : w(width), h(height) {
        dc = dpi ? CreateRecordingDC(1, 1, dpi) : nullptr;
        HDC ref = dc;
        dc = CreateCompatibleDC(ref);
        if (ref) DeleteDC(ref);
        bm = CreateBitmap(w, h, 1, bpp, nullptr);
        old = SelectObject(dc, bm);
        clear(RGB(255, 255, 255));
    }
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bm);
        DeleteDC(dc);
    }
    void clear(COLORREF c) {
        HBRUSH b = CreateSolidBrush(c);
        RECT r{0, 0, w, h};
        int mode = SetMapMode(dc, MM_TEXT);
        FillRect(dc, &r, b);
        SetMapMode(dc, mode);
        DeleteObject(b);
    }
    COLORREF at(int x, int y) const {
        int mode = GetMapMode(dc);
        POINT vo, wo;
        GetViewportOrgEx(dc, &vo);
        GetWindowOrgEx(dc, &wo);
        SetMapMode(dc, MM_TEXT);
        SetViewportOrgEx(dc, 0, 0, nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        HRGN saved = CreateRectRgn(0, 0, 0, 0);
        int had = GetClipRgn(dc, saved);
        SelectClipRgn(dc, nullptr);
        COLORREF c = GetPixel(dc, x, y);
        if (had == 1) SelectClipRgn(dc, saved);
        DeleteObject(saved);
        SetMapMode(dc, mode);
        SetViewportOrgEx(dc, vo.x, vo.y, nullptr);
        SetWindowOrgEx(dc, wo.x, wo.y, nullptr);
        return c;
    }
    // One character per pixel: '.' for white, '#' for black, '?' otherwise.
    std::string ascii() const {
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                COLORREF c = at(x, y);
                s += c == RGB(255, 255, 255) ? '.' : c == 0 ? '#' : '?';
            }
            s += '\n';
        }
        return s;
    }
    // The box of pixels that are not the given colour.
    RECT inkBox(COLORREF background = RGB(255, 255, 255)) const {
        RECT r{w, h, 0, 0};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (at(x, y) != background) {
                    r.left = std::min(r.left, x);
                    r.top = std::min(r.top, y);
                    r.right = std::max(r.right, x + 1);
                    r.bottom = std::max(r.bottom, y + 1);
                }
        return r;
    }
    int count(COLORREF c) const {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) n += at(x, y) == c;
        return n;
    }
};

inline std::string rows(std::initializer_list<const char*> lines) {
    std::string s;
    for (auto* l : lines) (s += l) += '\n';
    return s;
}

}  // namespace platform::gdi::test
