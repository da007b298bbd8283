#pragma once
// The label road's templates: a template document of text, barcode and
// picture cells written as a label file holds it. Free of the test
// framework, so the benchmarks of whole labels write the same documents.
#include <string>
#include <utility>
#include <vector>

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

}  // namespace celledtest
