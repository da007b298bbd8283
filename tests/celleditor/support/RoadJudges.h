#pragma once
// The label road's templates and its outside judges: a template document of
// text, barcode and picture cells written as a label file holds it, and what
// poppler (pdftotext, pdftoppm), zbarimg and the JPEG header say of the
// printed page and the exported picture.
#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/print/PrintTestSupport.h"

namespace celledtest {

// A cell of a template: its corners in tenths of a millimetre, its pattern,
// mapping, logic name and script, and its text in 10-point Arial; another
// kind of cell (3 a barcode, 0 a picture) gives its whole VALUE element.
struct RoadCell {
    int x1, y1, x2, y2;
    std::string pattern;
    std::string mapping = {};
    std::string name = {};
    std::string script = {};
    std::string text = "Text:";
    int type = 1;
    std::string value = {};
};

// The VALUE element of a barcode cell with its code.
inline std::string barcodeValue(const std::string& code, const std::string& kind = "EAN13") {
    return "<VALUE CODE=\"L\"  Type=\"BarCode\" BCode=\"" + kind + "\" FontSpace=\"-1\">" + code + "</VALUE>";
}

// The light coding of record values.
inline std::string lightCoded(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&#038;";
        else if (c == '<') out += "&#060;";
        else if (c == '>') out += "&#062;";
        else if (c == '\'') out += "&#039;";
        else out += c;
    }
    return out;
}

// A template document: the cells on a page of width x height millimetres,
// then the page's own fields ("PageScriptStart", "BackGroundPicture", ...).
inline std::string roadTemplate(const std::string& caption, const std::vector<RoadCell>& cells, int width = 100,
                                int height = 60,
                                const std::vector<std::pair<std::string, std::string>>& pageFields = {}) {
    std::string doc = "<Page CODE=\"L\"  page Caption=\"" + caption + "\" GridWidth=\"10\" Width=\"" +
                      std::to_string(width) + "\" Height=\"" + std::to_string(height) +
                      "\" Frame=\"False\" Portrait=\"False\" Author=\"Test\">";
    for (size_t i = 0; i < cells.size(); ++i) {
        const RoadCell& c = cells[i];
        const std::string n = std::to_string(i + 1);
        doc += "<PageCell" + n + " ><CellCount CODE=\"L\" >1</CellCount>\r\n<CELL0  x1=\"" + std::to_string(c.x1) +
               "\" y1=\"" + std::to_string(c.y1) + "\" x2=\"" + std::to_string(c.x2) + "\" y2=\"" + std::to_string(c.y2) +
               "\" CellType=\"" + std::to_string(c.type) + "\" CellVisible=\"True\" CellLogicName=\"" +
               (c.name.empty() ? "Text" + n : c.name) + "\" CellPattern=\"" + c.pattern + "\" CellMapping=\"" +
               c.mapping + "\">";
        if (!c.script.empty()) doc += "<Script CODE=\"L\" >" + lightCoded(c.script) + "</Script>";
        doc += c.type != 1 ? c.value
                           : "<VALUE CODE=\"L\"  Type=\"TextRTF\">{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " +
                                 c.text + "}</VALUE>";
        doc += "</CELL0></PageCell" + n + ">";
    }
    for (const auto& [name, value] : pageFields) doc += "<" + name + " CODE=\"L\" >" + lightCoded(value) + "</" + name + ">";
    return doc + "</Page><CellVersion CODE=\"L\" >1</CellVersion><Parameters ><N CODE=\"L\" >-1</N></Parameters>";
}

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
