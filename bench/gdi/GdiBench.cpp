// A full A4 label page at 300 dpi drawn through the drawing layer and the
// same primitives straight on Cairo and Pango, so the layer's overhead shows
// side by side. Run with FONTCONFIG_FILE pointing at tests/fixtures/fonts.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/text/ShapedTexts.h"

using namespace platform;
using namespace platform::gdi;

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
constexpr int kTexts = 300, kRects = 50, kRotated = 20, kPictures = 5;

std::string label(int i) { return "Article " + std::to_string(1000 + i) + "  EUR " + std::to_string(i % 97) + ",99"; }

// Where each element goes, in device pixels.
int textX(int i) { return 60 + (i % 4) * 600; }
int textY(int i) { return 80 + (i / 4) * 44; }
RECT rectAt(int i) {
    int x = 40 + (i % 5) * 480, y = 200 + (i / 5) * 330;
    return RECT{x, y, x + 440, y + 300};
}

void BM_PageThroughLayer(benchmark::State& state) {
    HDC screen = GetDC(nullptr);
    HDC ref = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(ref);
    HBITMAP page = CreateBitmap(kWidth, kHeight, 1, 32, nullptr);
    HGDIOBJ oldBm = SelectObject(dc, page);
    HDC picDc = CreateCompatibleDC(dc);
    HBITMAP pic = CreateBitmap(300, 200, 1, 32, nullptr);
    HGDIOBJ oldPic = SelectObject(picDc, pic);
    PatBlt(picDc, 0, 0, 300, 200, WHITENESS);
    HFONT font = CreateFont(-33, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, T("Arial"));
    HFONT rotated = CreateFont(-50, 0, 900, 900, FW_BOLD, 0, 0, 0, 0, 0, 0, ANTIALIASED_QUALITY, 0, T("Arial"));
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 128));
    HBRUSH brush = CreateSolidBrush(RGB(240, 240, 200));
    std::vector<Text> texts;
    for (int i = 0; i < kTexts; ++i) texts.push_back(T(label(i)));
    for (auto _ : state) {
        PatBlt(dc, 0, 0, kWidth, kHeight, WHITENESS);
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        for (int i = 0; i < kRects; ++i) {
            RECT r = rectAt(i);
            Rectangle(dc, r.left, r.top, r.right, r.bottom);
        }
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < kTexts; ++i) TextOut(dc, textX(i), textY(i), texts[size_t(i)]);
        SelectObject(dc, rotated);
        for (int i = 0; i < kRotated; ++i) TextOut(dc, 100 + i * 110, 3400, texts[size_t(i)]);
        for (int i = 0; i < kPictures; ++i) StretchBlt(dc, 100 + i * 460, 2900, 400, 300, picDc, 0, 0, 300, 200, SRCCOPY);
        benchmark::DoNotOptimize(GetPixel(dc, 10, 10));
    }
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : std::initializer_list<HGDIOBJ>{font, rotated, pen, brush}) DeleteObject(o);
    SelectObject(picDc, oldPic);
    DeleteObject(pic);
    DeleteDC(picDc);
    SelectObject(dc, oldBm);
    DeleteObject(page);
    DeleteDC(dc);
    DeleteDC(ref);
}
BENCHMARK(BM_PageThroughLayer)->Unit(benchmark::kMillisecond);

void BM_PageStraightCairo(benchmark::State& state) {
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    cairo_surface_t* pic = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 200);
    PangoFontMap* map = pango_cairo_font_map_new();
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, o);
    cairo_font_options_destroy(o);
    PangoFontDescription* font = pango_font_description_from_string("Liberation Sans");
    pango_font_description_set_absolute_size(font, 33 * PANGO_SCALE);
    PangoFontDescription* rotated = pango_font_description_from_string("Liberation Sans Bold");
    pango_font_description_set_absolute_size(rotated, 50 * PANGO_SCALE);
    std::vector<std::string> texts;
    for (int i = 0; i < kTexts; ++i) texts.push_back(label(i));
    auto show = [&](cairo_t* cr, PangoFontDescription* d, const std::string& s) {
        PangoLayout* l = pango_layout_new(ctx);
        pango_layout_set_text(l, s.data(), int(s.size()));
        pango_layout_set_font_description(l, d);
        pango_cairo_show_layout(cr, l);
        g_object_unref(l);
    };
    for (auto _ : state) {
        cairo_t* cr = cairo_create(page);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        for (int i = 0; i < kRects; ++i) {
            RECT r = rectAt(i);
            cairo_rectangle(cr, r.left, r.top, r.right - r.left - 1, r.bottom - r.top - 1);
            cairo_set_source_rgb(cr, 240 / 255.0, 240 / 255.0, 200 / 255.0);
            cairo_fill(cr);
            cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, r.right - r.left - 1, r.bottom - r.top - 1);
            cairo_set_source_rgb(cr, 0, 0, 128 / 255.0);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        }
        cairo_set_source_rgb(cr, 0, 0, 0);
        for (int i = 0; i < kTexts; ++i) {
            cairo_move_to(cr, textX(i), textY(i));
            show(cr, font, texts[size_t(i)]);
        }
        for (int i = 0; i < kRotated; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 100 + i * 110, 3400);
            cairo_rotate(cr, -M_PI / 2);
            cairo_move_to(cr, 0, 0);
            show(cr, rotated, texts[size_t(i)]);
            cairo_restore(cr);
        }
        for (int i = 0; i < kPictures; ++i) {
            cairo_save(cr);
            cairo_translate(cr, 100 + i * 460, 2900);
            cairo_scale(cr, 400 / 300.0, 300 / 200.0);
            cairo_set_source_surface(cr, pic, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(page);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(page)[0]);
    }
    pango_font_description_free(font);
    pango_font_description_free(rotated);
    g_object_unref(ctx);
    g_object_unref(map);
    cairo_surface_destroy(pic);
    cairo_surface_destroy(page);
}
BENCHMARK(BM_PageStraightCairo)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A grid's page of cell texts none of which was drawn before (a sort shows
// rows never shown): 25 rows of 10 cells, each measured for its alignment
// and drawn. Shaped as glyph runs, as screens and bitmaps draw them, and
// beside it through one-line layouts, as printers draw them.
void drawNewCells(benchmark::State& state, bool layouts) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    HBITMAP page = CreateBitmap(780, 580, 1, 32, nullptr);
    HGDIOBJ oldBm = SelectObject(dc, page);
    HFONT font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, T("MS Sans Serif"));
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    DrawTextsFromLayouts(layouts);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ForgetShapedTexts();
        PatBlt(dc, 0, 0, 780, 580, WHITENESS);
        std::vector<Text> cells;
        for (int i = 0; i < 250; ++i) {
            const int n = round * 250 + i;
            cells.push_back(T(i % 10 == 2   ? std::to_string(n % 997) + "," + std::to_string(10 + n % 90)
                              : i % 10 == 0 ? "Artikel " + std::to_string(100000 + n) + " M\u00fcsli"
                                            : "Wert " + std::to_string(n * 7 % 1000)));
        }
        ++round;
        state.ResumeTiming();
        for (int i = 0; i < 250; ++i) {
            RECT r{(i % 10) * 78, (i / 10) * 23, (i % 10) * 78 + 76, (i / 10) * 23 + 22};
            DrawText(dc, cells[size_t(i)], &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (i % 10 == 2 ? DT_RIGHT : 0));
        }
        benchmark::DoNotOptimize(GetPixel(dc, 10, 10));
    }
    DrawTextsFromLayouts(false);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBm);
    DeleteObject(page);
    DeleteDC(dc);
}

void BM_NewCellsAsRuns(benchmark::State& state) { drawNewCells(state, false); }
void BM_NewCellsAsLayouts(benchmark::State& state) { drawNewCells(state, true); }

}  // namespace

BENCHMARK(BM_NewCellsAsRuns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NewCellsAsLayouts)->Unit(benchmark::kMillisecond);
