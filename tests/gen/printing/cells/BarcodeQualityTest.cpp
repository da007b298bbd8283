// Print quality of barcode cells: every bar and space of every symbology,
// drawn at 203, 300 and 600 pixels per inch, measured against the cell's
// nominal module (the width without the quiet zones over the modules), on
// memory bitmaps in device units and in mapping modes of tenths of a
// millimetre, and once through the PDF printer rasterised at 300 dpi
// without smoothing; each symbol read back by zxing-cpp and zbarimg.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/text/Strings.h"
#include "platform/gdi/Gdi.h"
#include "platform/print/Print.h"
#include "src/gen/printing/TestHooks.h"
#include "src/gen/printing/modules/Coordinates.h"
#include "tests/gen/printing/BarcodeReading.h"
#include "tests/platform/print/PrintTestSupport.h"
#include "vlkGen/kefPrinter.h"

namespace {

namespace fs = std::filesystem;
namespace gdi = platform::gdi;
using platform::Long;
using platform::Text;
using printtest::MemoryBitmap;
using printtest::Symbol;
using printtest::Symbols;
using vlkGen::kefPrinter;

constexpr int Resolutions[] = {203, 300, 600};

// Where the symbol's edges belong along a row of device pixels: module k
// begins at start + k × module.
struct Nominal {
    double start = 0, module = 0;
};

// The quiet zone and module of an area width in the context's units, as
// the cell defines them: a tenth of the width on each side (EAN-13 11/113),
// the rest shared by the modules.
struct Layout {
    Long quiet = 0;
    double module = 0;
};
Layout layoutOf(Long type, Long width, size_t modules) {
    const float fraction = type == vlkGen::EAN13 ? 11.0f / 113.0f : 0.1f;
    const Long quiet = Long(std::nearbyint(double(fraction) * width));
    return {quiet, double(float(width - 2 * quiet) / float(modules))};
}

// The modules the cell draws for a symbol.
Text modulesOf(const Symbol& s) {
    Text text = s.text;
    return vlkGen::testhooks::barcodeModules(s.type, text);
}

// The pixel boundaries within [from, to) where a row turns from light to
// dark or back.
std::vector<int> edgesOf(const uint8_t* row, int from, int to) {
    std::vector<int> edges;
    bool dark = false;
    for (int x = from; x < to; ++x) {
        if ((row[x] < 128) != dark) {
            edges.push_back(x);
            dark = !dark;
        }
    }
    if (dark) edges.push_back(to);
    return edges;
}

// Measures the edges found against the pattern: each edge within half a
// pixel of its nominal place, each bar and space less than a pixel off its
// nominal width. Answers the first faults, empty when there are none.
std::string measure(const std::vector<int>& edges, const Text& pattern, Nominal nominal) {
    std::vector<size_t> boundaries;  // module indices where the colour changes
    for (size_t k = 0; k < pattern.size(); ++k) {
        const bool dark = pattern[k] == u'1';
        const bool before = k > 0 && pattern[k - 1] == u'1';
        if (dark != before) boundaries.push_back(k);
    }
    if (!pattern.empty() && pattern.back() == u'1') boundaries.push_back(pattern.size());
    if (edges.size() != boundaries.size())
        return "found " + std::to_string(edges.size()) + " edges, the pattern has " +
               std::to_string(boundaries.size());
    std::string faults;
    auto at = [&](size_t j) { return nominal.start + nominal.module * double(boundaries[j]); };
    for (size_t j = 0; j < edges.size() && faults.size() < 300; ++j) {
        if (std::abs(edges[j] - at(j)) > 0.5 + 1e-9)
            faults += "edge " + std::to_string(j) + " at " + std::to_string(edges[j]) + "; ";
        if (j == 0) continue;
        const double error = double(edges[j] - edges[j - 1]) - (at(j) - at(j - 1));
        if (std::abs(error) >= 1.0)
            faults += std::string(j % 2 == 1 ? "bar " : "space ") + "before edge " + std::to_string(j) + " is " +
                      std::to_string(edges[j] - edges[j - 1]) + " pixels; ";
    }
    return faults;
}

class BarcodeQuality : public printtest::PrintTest {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        for (const char* tool : {"zbarimg", "pdftoppm"})
            if (printtest::findProgram(tool).empty()) SKIP_OR_FAIL(std::string(tool) + " is not installed");
        printer_ = std::make_unique<kefPrinter>();
    }
    void TearDown() override {
        printer_.reset();
        PrintTest::TearDown();
    }

    // What zbarimg reads in the bitmap, written as a picture file.
    std::string readWithZbar(const MemoryBitmap& image) {
        const fs::path png = root_ / "code.png";
        EXPECT_TRUE(gdi::SaveBitmapAsPng(image.bitmap(), platform::fromUtf8(png.string())));
        return printtest::readWithZbar(png);
    }

    std::unique_ptr<kefPrinter> printer_;
};

// Barcode cells 80 mm by 25 mm in device units, as the renderer hands them
// to the drawer.
TEST_F(BarcodeQuality, EveryBarAndSpaceWithinAPixelOnBitmaps) {
    for (const int dpi : Resolutions) {
        const auto pixels = [dpi](int tenths) { return Long(std::lround(tenths * dpi / 254.0)); };
        const Long x1 = pixels(50), y1 = pixels(50), x2 = pixels(850), y2 = pixels(300);
        for (const Symbol& s : Symbols) {
            SCOPED_TRACE(std::to_string(dpi) + " ppi, " + s.decoded);
            MemoryBitmap image(x2 + x1, y2 + y1, dpi);
            Long handle = vlkGen::detail::LongFromDc(image.dc());
            printer_->PrintCell(printer_->CellBarCode(s.text, s.type), x1, y1, x2, y2, &handle, false, false);

            const Text pattern = modulesOf(s);
            const Layout layout = layoutOf(s.type, x2 - x1, pattern.size());
            const Long band = Long(std::nearbyint((y2 - y1) * 0.2));
            const std::vector<uint8_t> grey = image.grey();
            const uint8_t* row = grey.data() + size_t((y1 + y2 - band) / 2) * size_t(image.width());
            EXPECT_EQ(measure(edgesOf(row, x1, x2), pattern, {double(x1 + layout.quiet), layout.module}), "");
            EXPECT_EQ(printtest::readWithZxing(grey, image.width(), image.height()), s.decoded);
            EXPECT_EQ(readWithZbar(image), s.decoded);
        }
    }
}

// The same area in tenths of a millimetre on contexts whose mapping does
// the scaling: bars snap to the device's pixels, not to logical units.
TEST_F(BarcodeQuality, MappingModesOfTenthsOfAMillimetre) {
    struct Case {
        const char* name;
        int mode;
        bool yUp;
    } const cases[] = {
        {"MM_LOMETRIC, y upwards", gdi::MM_LOMETRIC, true},
        {"MM_ANISOTROPIC, y downwards", gdi::MM_ANISOTROPIC, false},
    };
    constexpr Long Left = 50, Bottom = 50, Width = 800, Height = 250;
    for (const int dpi : Resolutions) {
        const double scale = dpi / 254.0;
        for (const Case& c : cases) {
            for (const Symbol& s : Symbols) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(dpi) + " ppi, " + s.decoded);
                MemoryBitmap image(int(std::lround(900 * scale)), int(std::lround(350 * scale)), dpi);
                gdi::SetMapMode(image.dc(), c.mode);
                if (c.yUp) {
                    // The origin in the bitmap's bottom-left corner.
                    gdi::SetViewportOrgEx(image.dc(), 0, image.height(), nullptr);
                } else {
                    gdi::SetWindowExtEx(image.dc(), 254, 254, nullptr);
                    gdi::SetViewportExtEx(image.dc(), dpi, dpi, nullptr);
                }
                Long handle = vlkGen::detail::LongFromDc(image.dc());
                Text text = s.text;
                printer_->PrintCode(text, s.type, vlkGen::mmWidth, Width, Height, Left, Bottom, nullptr, false,
                                    &handle, false);

                const Text pattern = modulesOf(s);
                const Layout layout = layoutOf(s.type, Width, pattern.size());
                // A row through the bars' first quarter, clear of the text.
                const double logicalRow = Bottom + (Height * 0.8) / 4;
                const int y = int(c.yUp ? image.height() - logicalRow * scale : logicalRow * scale);
                const std::vector<uint8_t> grey = image.grey();
                const uint8_t* row = grey.data() + size_t(y) * size_t(image.width());
                const Nominal nominal{double(Left + layout.quiet) * scale, layout.module * scale};
                EXPECT_EQ(measure(edgesOf(row, 0, image.width()), pattern, nominal), "");
                EXPECT_EQ(printtest::readWithZxing(grey, image.width(), image.height()), s.decoded);
                EXPECT_EQ(readWithZbar(image), s.decoded);
            }
        }
    }
}

// A binary grey map as pdftoppm writes it: "P5", width, height, maximum,
// one white space, the pixels.
struct GreyMap {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
};
GreyMap readGreyMap(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GreyMap map;
    if (data.compare(0, 2, "P5") != 0) return map;
    const char* p = data.c_str() + 2;
    const char* end = data.c_str() + data.size();
    int header[3] = {};
    for (int& v : header) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
        const auto read = std::from_chars(p, end, v);
        if (read.ec != std::errc()) return map;
        p = read.ptr;
    }
    ++p;
    if (header[0] <= 0 || header[1] <= 0 || end - p < ptrdiff_t(header[0]) * header[1]) return map;
    map.width = header[0];
    map.height = header[1];
    map.pixels.assign(p, p + ptrdiff_t(map.width) * map.height);
    return map;
}

// A label of all five symbols printed through the PDF printer at 300 dpi;
// the page rasterised at the printer's resolution without smoothing shows
// the printer's pixels.
TEST_F(BarcodeQuality, ThePdfPrintersPageAt300Dpi) {
    ASSERT_TRUE(printer_->PrinterOpen(u"PDF"));
    ASSERT_EQ(gdi::GetDeviceCaps(gdi::dcFromHandle(printer_->myHDC), gdi::LOGPIXELSX), 300);
    printer_->StartDocument(u"Barcodes");
    // Cells 76.2 mm by 25.4 mm, one inch apart: whole pixels at 300 dpi.
    constexpr Long Left = 254, Width = 762, Height = 254, Pitch = 381;
    for (size_t i = 0; i < std::size(Symbols); ++i) {
        const Long top = Left + Long(i) * Pitch;
        printer_->PrintCell(printer_->CellBarCode(Symbols[i].text, Symbols[i].type), Left, top, Left + Width,
                            top + Height);
    }
    printer_->EndDocument();
    printer_->PrinterClose();
    const std::vector<fs::path> documents = pdfFiles();
    ASSERT_EQ(documents.size(), 1u);

    const fs::path prefix = root_ / "page";
    const printtest::RunResult raster = printtest::run({"timeout", "60", "pdftoppm", "-r", "300", "-aa", "no",
                                                        "-aaVector", "no", "-gray", "-singlefile",
                                                        documents[0].string(), prefix.string()});
    ASSERT_EQ(raster.status, 0);
    const fs::path pgm = prefix.string() + ".pgm";
    const GreyMap page = readGreyMap(pgm);
    ASSERT_GT(page.width, 0);

    const double pixel = 300 / 254.0;
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(Symbols); ++i) {
        const Symbol& s = Symbols[i];
        SCOPED_TRACE(s.decoded);
        expected.push_back(s.decoded);
        const int x1 = int(std::lround(Left * pixel)), x2 = int(std::lround((Left + Width) * pixel));
        const int y1 = int(std::lround((Left + Long(i) * Pitch) * pixel)), height = int(std::lround(Height * pixel));
        ASSERT_LE(y1 + height, page.height);
        const Text pattern = modulesOf(s);
        const Layout layout = layoutOf(s.type, x2 - x1, pattern.size());
        const uint8_t* row = page.pixels.data() + size_t(y1 + height * 2 / 5) * size_t(page.width);
        EXPECT_EQ(measure(edgesOf(row, x1, x2), pattern, {double(x1 + layout.quiet), layout.module}), "");
        // The symbol's own strip of the page for the reader in process.
        const std::vector<uint8_t> strip(page.pixels.begin() + ptrdiff_t(y1) * page.width,
                                         page.pixels.begin() + ptrdiff_t(y1 + height) * page.width);
        EXPECT_EQ(printtest::readWithZxing(strip, page.width, height), s.decoded);
    }
    // zbarimg reads the whole page: every symbol once.
    std::vector<std::string> read;
    std::istringstream lines(printtest::readWithZbar(pgm));
    for (std::string line; std::getline(lines, line);) read.push_back(line);
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(read, expected);
}

}  // namespace
