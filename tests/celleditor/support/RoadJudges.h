#pragma once
// The label road's outside judges: what poppler (pdftotext, pdftoppm),
// zbarimg and the JPEG header say of the printed page and the exported
// picture; the road's templates come with it.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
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
