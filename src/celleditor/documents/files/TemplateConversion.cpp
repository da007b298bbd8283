// Template conversion: a label's cell contents carried into another
// template's cells, matched by normalised logic names and patterns (or by
// position), with rich text fitted to the new cells.
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/documents/fill/RichTextEdits.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/common/Operation.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace rec = records;
using platform::CStr;
using vlk::common::Operation;

namespace {

// The product-description cell, whose template text the chooser's format
// option formats.
constexpr char16_t ProductDescriptionCell[] = u"Artikelbezeichnung";
// Looked for anywhere in the lower-cased pattern, so "= Currency Data Price format * cur1" counts
// as a price too.
constexpr char16_t PricePattern[] = u"= currency data price";

// The names are compared exactly with a lower-cased cell name, so a new entry has to be written in
// lower case to match.
struct NameGroup {
    std::initializer_list<const char16_t*> names;
    const char16_t* normalised;
};

// Logic names of the same cell across the templates of the product's
// history; the price names are told apart by their patterns.
const NameGroup NameGroups[] = {
    {{u"feature", u"features", u"feature (1)", u"features1", u"features (1)"}, u"feature"},
    {{u"features (2)", u"feature2", u"features2"}, u"feature2"},
    {{u"features (3)", u"feature3"}, u"feature3"},
    {{u"h\u00E4ndlerlogo", u"h\u00E4ndler-logo", u"logo"}, u"logo"},
    {{u"marke", u"trademark", u"brand"}, u"brand"},
    {{u"product", u"produkt", u"artikelbezeichnung"}, u"product"},
    {{u"info", u"sonstiges"}, u"info"},
    {{u"clipart", u"koop-logo"}, u"clipart"},
};
constexpr std::initializer_list<const char16_t*> PriceNames = {
    u"euro", u"price", u"preis", u"price1", u"preis1", u"price2", u"preis2", u"europreis", u"preiseuro",
};

// An exact comparison, case included; the callers lower-case the value first.
bool isOneOf(const Text& value, std::initializer_list<const char16_t*> list) {
    for (const char16_t* item : list) {
        if (value == item) return true;
    }
    return false;
}

// One cell of a label document as the conversion reads it.
struct DocumentCell {
    Text path;  // "Page\PageCell<n>\<its element>"
    Text value, kind, name, pattern;
    double width = 0, height = 0;
};

// Holds references, so the codec and the document text must outlive it. Each read looks the cell
// up in the text as it stands at that moment, which is why ConvertWithTemplate reads from one copy
// of the template and writes into another.
class DocumentCells {
public:
    DocumentCells(vlkGen::zofStruc& codec, Text& document) : codec_(codec), doc_(document) {}

    // The cells numbered without a gap from 1; the first missing number
    // ends them.
    Long count() {
        // With cells 1, 2 and 4 the result is 2, and cell 4 is not converted.
        Long n = 0;
        while (rec::fieldExists(codec_, doc_, cellStruc(n + 1))) ++n;
        return n;
    }

    DocumentCell read(Long n) {
        DocumentCell cell;
        Text content = rec::struc(codec_, doc_, cellStruc(n));
        Long start = 0, end = 0;
        // The cell's data sits one level down, in an element whose name varies. The name of the
        // first field inside PageCell<n> therefore completes the path that the reads below and the
        // later write use.
        cell.path = cellStruc(n) + u"\\" + platform::Trim(codec_.FieldName(content, 1, start, end));
        cell.value = rec::field(codec_, doc_, cell.path + u"\\Value");
        cell.kind = property(cell.path, u"CellType");
        cell.name = property(cell.path, u"CellLogicName");
        // The plain cell name stands in where there is no logic name, so matching treats both
        // alike.
        if (cell.name.empty()) cell.name = property(cell.path, u"CellName");
        cell.pattern = property(cell.path, u"CellPattern");
        // Differences of the corner coordinates; they can be zero or negative, which fill tests
        // before it scales.
        cell.width = rec::propertyNumber(codec_, doc_, cell.path, u"x2") - rec::propertyNumber(codec_, doc_, cell.path, u"x1");
        cell.height = rec::propertyNumber(codec_, doc_, cell.path, u"y2") - rec::propertyNumber(codec_, doc_, cell.path, u"y1");
        return cell;
    }

private:
    static Text cellStruc(Long n) { return u"Page\\PageCell" + CStr(n); }
    Text property(const Text& path, TextView name) { return rec::property(codec_, doc_, path, name); }

    vlkGen::zofStruc& codec_;
    Text& doc_;
};

}  // namespace

// Brings different spellings of a price pattern to "price curr <id>", so that patterns meaning the
// same currency compare equal. Other patterns come back in lower case.
Text LabelDocuments::zzzNormFldPattern(const Text& iPattern) {
    Text result = iPattern;
    Operation op = operation(u"zzzNormFldPattern");
    op.step([&] {
        vlkGen::kefGeneric& gen = services_.generic();
        // The detour through a number gives each currency id one spelling, since the ids end up in
        // compared texts.
        auto id = [&](const Text& currency) { return CStr(platform::CLng(gen.CorrectDBL(currency))); };
        const Text euro = id(gen.CurrencyIDEuro());
        const Text first = id(gen.CurrencyIDDefault());
        const Text second = id(gen.CurrencyIDDefault2());
        // The first default currency that is not the euro. With euro 1, first default 1 and second
        // default 2, "= currency data price *" becomes "price curr 2", while the cur1 and eur
        // patterns both become "price curr 1".
        const Text nonEuro = first == euro ? second : first;
        const Text pattern = platform::LCase(iPattern);
        if (isOneOf(pattern, {u"= currency data price format * cur1", u"= currency data price format * cur1 ,-"})) {
            result = u"price curr " + first;
        } else if (isOneOf(pattern,
                           {u"= currency data price format * cur2", u"= currency data price format * cur2 ,-"})) {
            result = u"price curr " + second;
        } else if (isOneOf(pattern, {u"= currency data price *", u"= currency data price ,-"})) {
            result = u"price curr " + nonEuro;
        } else if (isOneOf(pattern, {u"= currency data price eur", u"= currency data price \u20AC"})) {
            result = u"price curr " + euro;
        } else if (isOneOf(pattern, {u"= nameofproduct1", u"= nameofproduct2", u"= headofwgr"})) {
            // Cuts off the leading "= ", so "= nameofproduct1" becomes "nameofproduct1".
            result = pattern.substr(2);
        } else {
            result = pattern;
        }
    });
    return platform::LCase(result);
}

// Gives the key by which cells of two templates are matched. A cell without a name is known by its
// pattern alone.
Text LabelDocuments::zzzNormFldNames(const Text& iName, const Text& iPattern) {
    Text result;
    Operation op = operation(u"zzzNormFldNames");
    op.step([&] {
        const Text name = platform::LCase(iName);
        if (name.empty()) {
            result = zzzNormFldPattern(iPattern);
            return;
        }
        if (isOneOf(name, PriceNames)) {
            // Price names say too little to tell two price cells apart, so the pattern joins the
            // key: "preis" with a pattern for currency 1 gives "price (price curr 1)", and so does
            // "euro" with the same pattern.
            result = u"price (" + zzzNormFldPattern(iPattern) + u")";
            return;
        }
        // A name found in no group stands for itself in lower case.
        result = name;
        for (const NameGroup& group : NameGroups) {
            if (isOneOf(name, group.names)) result = group.normalised;
        }
    });
    return result;
}

Text LabelDocuments::zzzTransformRTFFontSizes(const Text& iRTF, double iFactor) {
    // Starting from the input means that the unscaled text is returned if the step ends without a
    // result.
    Text result = iRTF;
    Operation op = operation(u"zzzTransformRTFFontSizes");
    op.step([&] { result = rtf::scaledFontSizes(iRTF, iFactor); });
    return result;
}

// Starts from the template's text and overwrites the values of matched cells and a few page
// properties. Template cells without a counterpart keep their own content, and label cells without
// one are dropped.
Text LabelDocuments::ConvertWithTemplate(const Text& iLabel, const Text& iTemplate, bool iMatchByPosition,
                                         bool iRebuildRichText) {
    Text result = iTemplate;
    Operation op = operation(u"ConvertWithTemplate");
    vlkGen::zofStruc& codec = services_.struc();
    Text label = iLabel;
    Text templ = iTemplate;
    DocumentCells labelCells(codec, label);
    DocumentCells templateCells(codec, templ);
    Long n = 0, m = 0;
    op.step([&] {
        n = labelCells.count();
        m = templateCells.count();
    });

    // The label's rich text poured into the template cell's formatting.
    auto rebuilt = [&](const DocumentCell& from, const DocumentCell& into) {
        // Both are the editor's shared controls, and their former content is overwritten. The
        // target holds the template's formatted text; the source serves to turn the label's rich
        // text into plain text.
        platform::richtext::TextControl& target = editor_.TXTextControl1();
        platform::richtext::TextControl& source = editor_.TXTextControl2();
        auto load = [](platform::richtext::TextControl& control, const Text& rich) {
            // The selection is set before the write, so that the new text replaces what the
            // previous cell left in the control.
            control.setSelStart(0);
            control.setSelLength(-1);
            control.setRtfSelText(rich);
        };
        load(target, into.value);
        if (platform::Trim(into.name) == ProductDescriptionCell) target.setFormatOption(true);
        load(source, from.value);
        // Plain text alone crosses over, so the label's own formatting gives way to that of the
        // template cell.
        target.setText(source.text());
        target.setSelStart(0);
        target.setSelLength(-1);
        // A price reads right-aligned, as price cells are laid out.
        if (platform::LCase(from.pattern).find(platform::LCase(PricePattern)) == Text::npos)
            return target.rtfSelText();
        target.setAlignment(platform::richtext::kAlignRight);
        const Text value = target.rtfSelText();
        // Put back after the text has been read, so that the shared control does not stay
        // right-aligned for the next cell.
        target.setAlignment(platform::richtext::kAlignLeft);
        return value;
    };

    auto fill = [&](const DocumentCell& from, const DocumentCell& into) {
        Text value = from.value;
        // Rich text of kind 1 is fitted; other kinds go over unchanged. The size tests also keep
        // the division below from meeting a zero height. A label cell 200 high going into one 100
        // high passes 200 / 100 = 2 as the factor.
        if (!value.empty() && services_.generic().CorrectDBL(into.kind) == 1 && from.width > 0 && from.height > 0 &&
            into.width > 0 && into.height > 0) {
            value = iRebuildRichText ? rebuilt(from, into) : zzzTransformRTFFontSizes(value, from.height / into.height);
        }
        rec::writeField(codec, result, into.path + u"\\Value", value);
    };

    for (Long i = 1; !op.left() && i <= n; ++i) {
        op.step([&] {
            // Kind and name are read for every cell, one with an empty value
            // too, so that none is matched by its predecessor's.
            const DocumentCell cell = labelCells.read(i);
            if (cell.name.empty() && cell.pattern.empty()) {
                // A cell with neither name nor pattern can be matched by its number alone, and
                // only on request. A number beyond the template's last cell has no counterpart.
                if (!iMatchByPosition || i > m) return;
                const DocumentCell candidate = templateCells.read(i);
                // The path includes the element's name, so equal numbers are not enough: the kind
                // and the element must agree as well.
                if (candidate.kind == cell.kind && platform::equalsNoCase(candidate.path, cell.path)) fill(cell, candidate);
                return;
            }
            const Text cellName = zzzNormFldNames(cell.name, cell.pattern);
            // The loop does not stop at a match, so one label cell fills each template cell that
            // fits it. If two label cells fit the same template cell, the later one wins.
            for (Long l = 1; l <= m; ++l) {
                DocumentCell candidate = templateCells.read(l);
                if (candidate.kind != cell.kind) continue;
                candidate.name = platform::Trim(candidate.name);
                const bool bothPatterns = !candidate.pattern.empty() && !cell.pattern.empty();
                const bool bothNames = !candidate.name.empty() && !cell.name.empty();
                bool match = false;
                // There must be something comparable on both sides: a cell with just a name never
                // matches one with just a pattern.
                if (bothPatterns || bothNames) {
                    // "Marke" matches "Brand", because both normalise to "brand". Cells whose
                    // names differ still match when both have patterns that normalise to the same
                    // text.
                    match = zzzNormFldNames(candidate.name, candidate.pattern) == cellName ||
                            (bothPatterns && zzzNormFldPattern(candidate.pattern) == zzzNormFldPattern(cell.pattern));
                }
                if (match) fill(cell, candidate);
            }
        });
    }
    op.step([&] {
        // These belong to the label rather than to its layout, so they replace the template's
        // entries; other page properties stay as the template has them.
        for (const char16_t* name : {u"page Caption", u"Author", u"EAN", u"Price", u"Currency"}) {
            rec::writeProperty(codec, result, u"page", name, rec::property(codec, label, u"page", name));
        }
    });
    return result;
}

// Moves the label on the page onto a chosen template: the page is written out as text, converted,
// and loaded again. A cancelled choice takes the same path without the conversion.
void LabelDocuments::ConvertCurrentLabel() {
    Operation op = operation(u"ConvertCurrentLabel");
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    vlkGen::zofStruc& codec = services_.struc();
    std::shared_ptr<ITemplateChooser> chooser;
    Text answer, label, format;
    bool converted = false;
    op.step([&] {
        chooser = editor_.TemplateChooser();
        view_.MousePointer(platform::win::vbHourglass);
        // Cleared before the chooser opens, since its value afterwards decides whether rich text
        // is rebuilt or merely scaled.
        s.FormatChanged = false;
    });
    op.step([&] {
        if (!chooser) return;
        Text name, author;
        bool asTemplate = false, asIs = false;
        answer = chooser->ChooseTemplate(tcmOpen, name, author, asTemplate, asIs, ChangeTemplateOptions);
    });
    // The label is taken whatever the answer, so that an empty one reloads
    // it as a cancel does rather than dropping its template.
    op.step([&] { label = GetCompleteCell(false, true, false); });
    op.step([&] {
        // With no answer or no template text, converted stays false and the label is reloaded as
        // it was taken from the page.
        if (answer.empty()) return;
        Text templ = labelFileText(answer);
        if (templ.empty()) return;
        label = ConvertWithTemplate(label, templ, false, s.FormatChanged);
        // The conversion result carries the template's page properties, so the chosen path is
        // entered here; the next step reads TemplatePath back from it.
        rec::writeProperty(codec, label, u"page", u"Template", answer);
        format = rec::property(codec, templ, u"page", u"caption");
        converted = true;
    });
    op.step([&] {
        r.TemplatePath = rec::property(codec, label, u"page", u"template");
        r.FormatName = converted ? format : Text();
        r.LabelID = 0;
    });
    op.step([&] {
        bool keepProduct = true, noQuestion = true;
        LoadFromString(label, true, true, keepProduct, noQuestion, Text());
    });
    op.step([&] {
        // Follows the load so that the id set here is the one that remains. After a conversion -1
        // makes SaveToDB leave out LableID, whereas 0 would still be sent.
        r.LabelID = converted ? -1 : 0;
        view_.MousePointer(platform::win::vbDefault);
    });
}

}  // namespace vlkCellEd
