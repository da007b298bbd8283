#pragma once
// The label road's outside judges: what poppler (pdftotext, pdftoppm),
// zbarimg and the JPEG header say of the printed page and the exported
// picture; the road's templates come with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/celleditor/support/RoadTemplates.h"
#include "tests/platform/print/PrintTestSupport.h"

namespace celledtest {

// The words of a printed page, one line of the page per line.
inline std::string pdfText(const std::filesystem::path& pdf) {
    return printtest::run({printtest::findProgram("pdftotext"), "-layout", pdf.string(), "-"}).output;
}

// A word of the first page and its box in points from the sheet's top left.
struct PdfWord {
    std::string text;
    double xMin, yMin, xMax, yMax;
};
inline std::vector<PdfWord> pdfWords(const std::filesystem::path& pdf) {
    const std::string html =
        printtest::run({printtest::findProgram("pdftotext"), "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}).output;
    static const std::regex word(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::vector<PdfWord> words;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        // pdftotext writes its numbers with a point, whatever the locale.
        const auto number = [&](int i) {
            double v = 0;
            std::from_chars(m[i].first.base(), m[i].second.base(), v);
            return v;
        };
        words.push_back({m[5].str(), number(1), number(2), number(3), number(4)});
    }
    return words;
}

// What zbarimg reads in a picture ("EAN-13:4006381333931" a line each);
// empty when it finds nothing.
inline std::vector<std::string> barcodesIn(const std::filesystem::path& picture) {
    const std::string out = printtest::run({printtest::findProgram("zbarimg"), "-q", picture.string()}).output;
    std::vector<std::string> codes;
    size_t from = 0;
    for (size_t at = out.find('\n'); at != std::string::npos; from = at + 1, at = out.find('\n', from)) {
        if (at > from) codes.push_back(out.substr(from, at - from));
    }
    return codes;
}

// The first page of a PDF as a PNG at that resolution (pdftoppm); its path.
inline std::filesystem::path pageAsPicture(const std::filesystem::path& pdf, int dpi) {
    const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-page");
    printtest::run({printtest::findProgram("pdftoppm"), "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-png",
                    "-singlefile", pdf.string(), stem.string()});
    return stem.string() + ".png";
}

// A number as the findings write it: fixed, that many decimals.
inline std::string fixedText(double v, int decimals) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    return std::string(buffer, r.ptr);
}

// The label's part of a printed page as a grey map, rasterised by pdftoppm
// from the sheet's top left: widthMm x heightMm at that resolution. Empty
// when pdftoppm made none; the PGM file lies beside the PDF ("-grey.pgm").
struct GreyMap {
    int width = 0, height = 0, dpi = 0;
    std::string pixels;
    std::filesystem::path file;
};
inline GreyMap labelGreyMap(const std::filesystem::path& pdf, double widthMm, double heightMm, int dpi) {
    const int w = int(widthMm * dpi / 25.4), h = int(heightMm * dpi / 25.4);
    const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-grey");
    printtest::run({printtest::findProgram("pdftoppm"), "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-gray", "-x",
                    "0", "-y", "0", "-W", std::to_string(w), "-H", std::to_string(h), "-singlefile", pdf.string(),
                    stem.string()});
    GreyMap map;
    map.file = stem.string() + ".pgm";
    std::ifstream in(map.file, std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> map.width >> map.height >> depth;
    in.get();
    if (magic != "P5" || depth != 255) return {};
    map.pixels.assign(std::istreambuf_iterator<char>(in), {});
    if (map.pixels.size() != size_t(map.width) * size_t(map.height)) return {};
    map.dpi = dpi;
    return map;
}

// The label's part of a printed page in colour, as labelGreyMap: pdftoppm's
// PPM from the sheet's top left ("-colour.ppm" beside the PDF); empty when
// pdftoppm made none.
struct ColourMap {
    int width = 0, height = 0, dpi = 0;
    std::string pixels;  // red, green, blue a pixel
    // The colour (0xRRGGBB) at a point given in tenths of a millimetre; 0
    // outside the map.
    uint32_t at(int xTenths, int yTenths) const {
        const int x = xTenths * dpi / 254, y = yTenths * dpi / 254;
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return uint32_t(uint8_t(pixels[i])) << 16 | uint32_t(uint8_t(pixels[i + 1])) << 8 | uint8_t(pixels[i + 2]);
    }
};
inline ColourMap labelColourMap(const std::filesystem::path& pdf, double widthMm, double heightMm, int dpi) {
    const int w = int(widthMm * dpi / 25.4), h = int(heightMm * dpi / 25.4);
    const std::filesystem::path stem = pdf.parent_path() / (pdf.stem().string() + "-colour");
    printtest::run({printtest::findProgram("pdftoppm"), "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-x", "0",
                    "-y", "0", "-W", std::to_string(w), "-H", std::to_string(h), "-singlefile", pdf.string(),
                    stem.string()});
    ColourMap map;
    std::ifstream in(stem.string() + ".ppm", std::ios::binary);
    std::string magic;
    int depth = 0;
    in >> magic >> map.width >> map.height >> depth;
    in.get();
    if (magic != "P6" || depth != 255) return {};
    map.pixels.assign(std::istreambuf_iterator<char>(in), {});
    if (map.pixels.size() != size_t(map.width) * size_t(map.height) * 3) return {};
    map.dpi = dpi;
    return map;
}

// The mean darkness (0 to 255) of a part of the label given in tenths of a
// millimetre.
inline long inkOf(const GreyMap& map, int x1, int y1, int x2, int y2) {
    const auto px = [&](int tenths) { return tenths * map.dpi / 254; };
    long ink = 0, n = 0;
    for (int y = px(y1); y < std::min(map.height, px(y2)); ++y) {
        for (int x = px(x1); x < std::min(map.width, px(x2)); ++x, ++n) {
            ink += 255 - static_cast<unsigned char>(map.pixels[size_t(y) * size_t(map.width) + size_t(x)]);
        }
    }
    return n ? ink / n : 0;
}

// The findings of a printed label, a line each: "w" a word of the first
// page with its box in points (pdftotext -bbox), "c" a code zbarimg reads
// in the grey map, "i" a row of the ink grid: the mean darkness of each
// block of blockMm millimetres over the label's width x height (tenths).
inline std::string wordFindings(const std::filesystem::path& pdf) {
    std::string out;
    for (const PdfWord& w : pdfWords(pdf)) {
        out += "w " + fixedText(w.xMin, 2) + " " + fixedText(w.yMin, 2) + " " + fixedText(w.xMax, 2) + " " +
               fixedText(w.yMax, 2) + " " + w.text + "\n";
    }
    return out;
}
inline std::string codeFindings(const GreyMap& map) {
    std::string out;
    for (const std::string& code : barcodesIn(map.file)) out += "c " + code + "\n";
    return out;
}
inline std::string inkGridFindings(const GreyMap& map, int widthTenths, int heightTenths, int blockMm = 5) {
    std::string out;
    const int block = blockMm * 10;
    for (int y = 0; y < heightTenths; y += block) {
        out += "i";
        for (int x = 0; x < widthTenths; x += block) out += " " + std::to_string(inkOf(map, x, y, x + block, y + block));
        out += "\n";
    }
    return out;
}

// Two lines of findings agree: the same words and codes, the boxes of "w"
// within 0.05 points, the darkness of "i" and "p" within 2 of 255; any
// other line only when it is the same.
inline bool findingsAgree(const std::string& want, const std::string& got) {
    if (want == got) return true;
    const auto split = [](const std::string& line) {
        std::vector<std::string> out;
        std::istringstream in(line);
        for (std::string w; in >> w;) out.push_back(w);
        return out;
    };
    const auto number = [](const std::string& s) {
        double v = NAN;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    };
    const auto a = split(want), b = split(got);
    if (a.empty() || b.empty() || a[0] != b[0] || a.size() != b.size()) return false;
    const bool inked = a[0] == "i" || a[0] == "p";
    if (!inked && a[0] != "w") return false;
    const double tolerance = inked ? 2.0 : 0.05;
    for (size_t k = 1; k < a.size(); ++k) {
        if (a[k] == b[k]) continue;
        const bool measure = inked || k <= 4;
        if (!measure || !(std::fabs(number(a[k]) - number(b[k])) <= tolerance)) return false;
    }
    return true;
}

// Each line of findings held against the expected line by findingsAgree,
// and their counts; `whole` is shown when the counts differ.
inline void expectFindingsAgree(const std::vector<std::string>& want, const std::vector<std::string>& got,
                                const std::string& whole = {}) {
    EXPECT_EQ(got.size(), want.size()) << whole;
    for (size_t k = 0; k < std::min(got.size(), want.size()); ++k) {
        EXPECT_TRUE(findingsAgree(want[k], got[k]))
            << "finding " << k + 1 << "\n  expected: " << want[k] << "\n  found:    " << got[k];
    }
}

// A JPEG's width and height from its frame header; 0, 0 when it has none.
inline std::pair<int, int> jpegSize(const std::filesystem::path& jpeg) {
    std::ifstream in(jpeg, std::ios::binary);
    const std::string b(std::istreambuf_iterator<char>(in), {});
    for (size_t i = 2; i + 9 < b.size();) {
        if (static_cast<unsigned char>(b[i]) != 0xFF) return {0, 0};
        const unsigned marker = static_cast<unsigned char>(b[i + 1]);
        const size_t length = static_cast<unsigned char>(b[i + 2]) * 256u + static_cast<unsigned char>(b[i + 3]);
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const int height = static_cast<unsigned char>(b[i + 5]) * 256 + static_cast<unsigned char>(b[i + 6]);
            const int width = static_cast<unsigned char>(b[i + 7]) * 256 + static_cast<unsigned char>(b[i + 8]);
            return {width, height};
        }
        i += 2 + length;
    }
    return {0, 0};
}

}  // namespace celledtest
