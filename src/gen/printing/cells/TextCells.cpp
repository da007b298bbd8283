// Text and variable cells: the cell's settings are read from its record
// and the writing is left to SimpleTextPrint.
#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "src/gen/printing/PrinterEngine.h"
#include "src/gen/printing/cells/CellDrawers.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "src/gen/values/ValueConversions.h"

namespace vlkGen {

namespace {

struct TextSettings {
    bool center = false;
    bool wordWrap = true;
    Text fontName;
    Long fontSize = -1;
    Long insert = -1;
};

// A whole number written as decimal text; a text that is no number is a
// type mismatch (13), which ends the drawing.
Long wholeNumber(const Text& value, Long missing) {
    if (value.empty()) return missing;
    return platform::CLng(platform::Variant(value));
}

TextSettings readSettings(const detail::RenderCell& cell) {
    const auto property = [&](TextView name) { return cell.property(name); };
    TextSettings s;
    s.center = CorrectBool(property(u"center"));
    if (const Text wrap = property(u"wordwrap"); !wrap.empty()) s.wordWrap = CorrectBool(wrap);
    s.fontName = property(u"fontname");
    s.fontSize = wholeNumber(property(u"fontsize"), -1);
    s.insert = wholeNumber(property(u"insert"), -1);
    return s;
}

}  // namespace

void DrawTextCell(CellDrawing& d) {
    const TextSettings s = readSettings(d.record);
    const bool bold = CorrectBool(d.record.property(u"bold"));
    d.printer.SimpleTextPrint(d.text, d.rect.left, d.rect.top, d.rect.right, d.rect.bottom, s.center, s.wordWrap,
                              s.fontName, s.fontSize, s.insert, &d.dc, false, bold, false);
}

void DrawVariableCell(CellDrawing& d) {
    const Text kind = platform::LCase(d.record.value());
    if (kind == u"rownumber") {
        d.text = platform::CStr(d.engine.currentRow);
    } else if (kind == u"pagenumber") {
        d.text = platform::CStr(d.printer.DocPageNumber);
    } else {
        d.text.clear();
    }
    const TextSettings s = readSettings(d.record);
    d.printer.SimpleTextPrint(d.text, d.rect.left, d.rect.top, d.rect.right, d.rect.bottom, s.center, s.wordWrap,
                              s.fontName, s.fontSize, s.insert, &d.dc, false, false, true);
}

}  // namespace vlkGen
