// Cell patterns: one cell's pattern evaluated into its value, the pass over
// all cells with the page and cell scripts, the named patterns the server
// keeps for the customer, the entity codes of outside values, and the
// editor's handlers of the page model's pattern events.
#include <cmath>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/conversion/Format.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/documents/fill/RichTextEdits.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/CellControl.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace rec = records;
namespace richtext = platform::richtext;
using platform::CStr;
using vlk::VLKREGISTRYWRITEBACK::DontWrite;
using vlk::common::Operation;

namespace {

constexpr char16_t PatternKey[] = u".\\vlkCellEd\\Pattern";
// Script indices of the page scripts.
constexpr Long PageScriptStart = -1, PageScriptEnd = -2, PageScriptStartAlways = -3, PageScriptEndAlways = -4;
// A price this high is a placeholder, never a price to convert.
constexpr double UnformattedPrice = 999999;
// Named patterns expanded in one evaluation at most; a pattern naming
// itself would otherwise never end.
constexpr int MaxPatternExpansions = 32;
// The server copies no more named patterns than this.
constexpr Long MaxServerPatterns = 100;
// What an effect-text cell shows when the page has no template.
constexpr char16_t EffectTextWithoutTemplate[] = u"Veltmark";
// The pictogram macro message.
constexpr TextView PictogramMacroMessage =
    u"Sie haben ein Preisschild mit fehlerhaften Makrozuordnungen für Piktogramme erstellt. Bitte korrigieren Sie "
    u"diese Zuordnungen, damit Sie das Schild speichern können.";

using platform::isDigits;

// The working state of one cell's evaluation and the word table that acts
// on it.
class PatternEvaluation {
public:
    PatternEvaluation(LabelDocuments& docs, IEditorControl& editor, DocumentHost& host, LibraryServices& services)
        : docs_(docs), editor_(editor), host_(host), services_(services) {}

    Text value;
    bool keepEuro = false;

    // The pattern's words after "=".
    void run(Text rest) {
        starPattern_ = rest == u"currency data price *";
        while (!rest.empty()) {
            const Text word = gen().GetWordLCase(rest, true, false);
            if (word.empty()) break;
            act(word, rest);
        }
    }

    // A column of the product record's first row; empty when missing.
    Text column(const Text& name) {
        return rec::firstRowCell(services_.struc(), editor_.State().PageRec.Product.ProductRecord, name);
    }

private:
    vlkGen::kefGeneric& gen() { return services_.generic(); }
    PageProduct& product() { return editor_.State().PageRec.Product; }

    void act(const Text& word, Text& rest) {
        if (word == u"currency") {
            const Text id = column(u"currencyid");
            source_ = id.empty() ? product().CurrencyID : platform::CLng(gen().CorrectDBL(id));
            currencyMode_ = true;
        } else if (word == u"strformat") {
            const Text format = rest;
            rest.clear();
            value = platform::Format(Variant(gen().CorrectDBL(value)), format);
        } else if (word == u"format" || word == u"formatcurrency") {
            formatWord(rest);
        } else if (word == u"euro" || word == u"\u20AC") {
            value = gen().FormatCurrencyStr(value, CStr(source_), gen().CurrencyIDEuro(), true, {}, true);
        } else if (word == u"data") {
            dataWord(gen().GetWord(rest, true, false));
        } else if (word == u"tmlogo") {
            value = platform::Trim(value);
            if (value.empty()) return;
            const Text folder = host_.privSenderObjectNamedPath(u"tmlogo");
            // A name of dots only would lead out of the logo folder.
            const Text name = gen().ConvertString(value, 37);
            if (folder.empty() || name.find_first_not_of(u'.') == Text::npos) {
                value.clear();
                return;
            }
            Text directory = services_.files().PathName(folder, name);
            value = firstFile(directory, u"std.*");
            if (value.empty()) value = firstFile(directory, u"*.*");
        } else if (word == u"dealerlogo") {
            Text folder = host_.privSenderObjectNamedPath(u"userlogouser");
            value = folder.empty() ? Text() : firstFile(folder, u"dealerlogo.*");
        } else if (word == u"original") {
            const Text next = gen().GetWordLCase(rest, true, false);
            if (next == u"euro" || next == u"\u20AC" || next == u"e") keepEuro = true;
        } else if (word == u"productpicture") {
            // Fetched when the label is printed.
        } else if (currencyMode_) {
            targetWord(word);
        } else if (word.starts_with(u'[')) {
            namedPattern(word, rest);
        } else if (word.starts_with(u"pictogram")) {
            // A rest that is no number names no pictogram: an empty value.
            const Text number = word.substr(9);
            value = isDigits(number) && number.size() <= 9
                        ? docs_.SelectedPicture(platform::CLng(gen().CorrectDBL(number)) - 1)
                        : Text();
        } else {
            value = gen().ConCatWords(value, column(word), u" ", 0);
        }
    }

    // "format" (or "formatcurrency"), the word after it, which "[std]" and
    // "*" alike leave without a format text, and the target currency.
    void formatWord(Text& rest) {
        gen().GetWord(rest, true, false);
        const Text last = gen().GetWordLCase(rest, true, false);
        if (!currencyMode_) return;
        Text target;
        if (last == u"cur1") {
            target = gen().CurrencyIDDefault();
        } else if (last == u"cur2") {
            target = gen().CurrencyIDDefault2();
        } else if (!last.empty()) {
            // Any other currency word names the target, as it does after
            // the currency words.
            const Long row = gen().CurrencyID(last);
            if (row >= 0) target = CStr(row);
        }
        if (target.empty() || gen().CorrectDBL(value) >= UnformattedPrice) return;
        // The conversion is the cell's own: the page keeps the price the
        // user or host set, in its own currency, so that a label run again
        // prints the same prices (writing each conversion back moved the
        // page price into the last cell's currency and let it drift by the
        // rounding of every run).
        value = gen().FormatCurrency(gen().CorrectCur(value), CStr(source_), target, true, {}, true);
    }

    void dataWord(const Text& what) {
        // The columns each price word reads, in order; the first that is
        // not 0 is the price.
        static const std::vector<const char16_t*> Price = {u"price", u"priceeuro", u"vk1", u"vk1euro"};
        static const std::vector<const char16_t*> OwnPrice = {u"price", u"priceeuro"};
        static const std::vector<const char16_t*> SellerPrice = {u"vk1", u"vk1euro"};
        value.clear();
        const std::vector<const char16_t*>* columns = nullptr;
        if (what == u"price") {
            columns = &Price;
        } else if (what == u"ownprice") {
            columns = &OwnPrice;
        } else if (what == u"kefprice") {
            columns = &SellerPrice;
        } else {
            value = column(what);
            return;
        }
        for (const char16_t* name : *columns) {
            value = column(name);
            if (gen().CorrectDBL(value) == 0) continue;
            if (TextView(name).ends_with(u"euro")) source_ = platform::CLng(gen().CorrectDBL(gen().CurrencyIDEuro()));
            return;
        }
    }

    // A word that names the target currency; currency mode ends.
    void targetWord(const Text& word) {
        currencyMode_ = false;
        if (word == u",-") {
            const double amount = gen().CorrectDBL(value);
            value = platform::Format(Variant(amount), amount - std::floor(amount) <= 0.001 ? u"0.-" : u"0.00");
            return;
        }
        Text target = word;
        if (word == u"*") {
            target = CStr(source_);
            if (starPattern_) {
                target = gen().CurrencyIDDefault();
                if (target == gen().CurrencyIDEuro()) target = gen().CurrencyIDDefault2();
            }
        }
        value = gen().FormatCurrency(gen().CorrectCur(value), CStr(source_), target, true, {}, true);
    }

    void namedPattern(const Text& word, Text& rest) {
        Text name = word;
        if (word.find(u']') == Text::npos) {
            const size_t close = rest.find(u']');
            const size_t taken = close == Text::npos ? rest.size() : close + 1;
            name += u" " + rest.substr(0, taken);
            rest.erase(0, taken);
        }
        // Past the limit a named pattern is read, not expanded.
        if (expansions_ >= MaxPatternExpansions) return;
        ++expansions_;
        name = name.substr(1, name.find(u']') == Text::npos ? Text::npos : name.find(u']') - 1);
        rest = GenRegistry()->Value(name, {}, PatternKey, DontWrite) + u" " + rest;
    }

    Text firstFile(Text directory, const Text& pattern) {
        return services_.files().FileSearch(directory, pattern, true);
    }

    LabelDocuments& docs_;
    IEditorControl& editor_;
    DocumentHost& host_;
    LibraryServices& services_;
    Long source_ = 0;
    bool currencyMode_ = false;
    bool starPattern_ = false;
    int expansions_ = 0;
};

}  // namespace

void LabelDocuments::privReplWithPatSUB1(Long iCellIndex, const Text& iPattern, bool& ioApply) {
    Operation op = operation(u"privReplWithPatSUB1");
    EditorState& s = editor_.State();
    kefCell& cells = editor_.PageCell();
    vlkGen::zofStruc& codec = services_.struc();
    PatternEvaluation eval(*this, editor_, host_, services_);
    Long kind = idNothing;
    Long templateCell = 0;

    // The value the cell's own element has in the template.
    auto templateValue = [&] {
        Text element = rec::struc(codec, s.TemplateText, u"page\\PageCell" + CStr(templateCell));
        if (element.empty()) return Text();
        cells.ReOrganize(element, 0);
        return rec::field(codec, element, u"cell0\\value");
    };

    op.step([&] {
        eval.keepEuro = GenRegistry()->ValueBoolean(u"KeepOrigEuro", false, CellEdKey, DontWrite);
        templateCell = cells.CellObject(iCellIndex).TemplateIndex + 1;
        kind = cells.TypeID(iCellIndex);
    });
    if (iPattern.empty()) {
        op.step([&] {
            const Text value = kind == idFXText && s.TemplateText.empty() ? Text(EffectTextWithoutTemplate)
                                                                          : templateValue();
            cells.Value(iCellIndex, true, value);
        });
        return;
    }
    op.step([&] {
        if (!ioApply) {
            eval.value = templateValue();
            return;
        }
        Text rest = iPattern;
        const Text first = services_.generic().GetWord(rest, true, false);
        if (first != u"=") {
            eval.value = eval.column(first);
            return;
        }
        eval.run(rest);
    });

    Long setting = 0;
    op.step([&] {
        if (kind != idTxt) return;
        const auto control = textControlOf(iCellIndex);
        if (ioApply && control) {
            // The new value takes the formatting of the cell's text where it
            // begins, laid out at the cell's width.
            richtext::TextControl& formater = editor_.RtfFormater();
            platform::win::RECT box{};
            platform::win::GetWindowRect(control->hWnd(), &box);
            const Long zoom = control->zoomFactor() > 0 ? control->zoomFactor() : 100;
            formater.move(0, 0, (box.right - box.left) * 120 / zoom, (box.bottom - box.top) * 120 / zoom);
            setting = sendFormat(*control, richtext::TCM_GETFORMAT, 0);
            sendFormat(formater, richtext::TCM_SETFORMAT, setting);
            formater.setText(u".");
            editor_.TextRTF(formater, cells.Value(iCellIndex));
            formater.setSelStart(0);
            formater.setSelLength(platform::Len(formater.text()) + 8);
            formater.setSelText(eval.value);
            eval.value = editor_.TextRTF(formater);
        }
        if (!eval.keepEuro) eval.value = rtf::withEuroFont(eval.value);
        if (control) {
            control->setSelLength(0);
            if (setting != 0) sendFormat(*control, richtext::TCM_SETFORMAT, setting);
        }
    });
    op.step([&] { cells.Value(iCellIndex, true, eval.value); });
    op.step([&] {
        switch (kind) {
            case idTxt:
                if (const auto control = textControlOf(iCellIndex)) {
                    sendFormat(*control, richtext::TCM_SETFORMAT, setting);
                }
                break;
            case idPic: cells.RedrawCell(iCellIndex, false); break;
            case idFXText: cells.RedrawCell(iCellIndex, true); break;
            default: break;
        }
    });
}

void LabelDocuments::privReplaceWithPattern(bool iAllPatterns, bool iOnlyWithPattern, bool iSkipPatterns,
                                            bool& ioSkipScripts) {
    Operation op = operation(u"privReplaceWithPattern");
    kefCell& cells = editor_.PageCell();
    bool stop = false;
    ObjectRef engine;
    bool validate = false;
    auto script = [&](Long index, bool& ioStop) {
        Text none;
        ExecuteVBScript(index, validate, none, engine, ioStop);
    };
    // A cancel in the "always" scripts stops nothing.
    bool alwaysStop = false;
    op.step([&] {
        if (!ioSkipScripts) script(PageScriptStart, stop);
    });
    op.step([&] { script(PageScriptStartAlways, alwaysStop); });
    for (Long i = 0; !op.left() && i < cells.CellCount(); ++i) {
        op.step([&] {
            if (iSkipPatterns) return;
            const Text pattern = cells.Pattern(i);
            if (iOnlyWithPattern && pattern.empty()) return;
            if (!iAllPatterns && platform::LCase(pattern).find(u"currency") == Text::npos) return;
            bool apply = platform::Len(pattern) > 1;
            privReplWithPatSUB1(i, pattern, apply);
        });
        op.step([&] {
            if (!stop && !ioSkipScripts) script(i, stop);
        });
    }
    op.step([&] {
        if (!ioSkipScripts && !stop) script(PageScriptEnd, stop);
    });
    alwaysStop = false;
    op.step([&] { script(PageScriptEndAlways, alwaysStop); });
    ioSkipScripts = ioSkipScripts || stop;
}

void LabelDocuments::GetPatternFromDataBase() {
    Operation op = operation(u"GetPatternFromDataBase");
    Text answer;
    op.step([&] { answer = serverCall(u"property private CellPattern"); });
    if (answer.empty()) return;
    vlkGen::zofStruc& codec = services_.struc();
    for (Long i = 0; !op.left() && i < MaxServerPatterns; ++i) {
        bool more = true;
        op.step([&] {
            Long start = 0, end = 0;
            const Text name = codec.FieldName(answer, i, start, end);
            if (name.empty()) {
                more = false;
                return;
            }
            // Stored as text: a named pattern is only ever read as a pattern.
            Long type = vlk::VLKREGISTRYVALUETYPES::REG_SZ;
            GenRegistry()->LetValue(platform::Replace(name, u"_", u" "), {}, PatternKey, DontWrite,
                                    vlk::VLKREGISTRYMAINKEYS::Std, nullptr, &type, rec::field(codec, answer, name));
        });
        if (!more) break;
    }
}

Text LabelDocuments::ReplaceEntities(Text& ioText) {
    static constexpr std::pair<TextView, TextView> Entities[] = {
        {u"[[amp]]", u"&"}, {u"[[lt]]", u"<"}, {u"[[gt]]", u">"}, {u"[[quot]]", u"\""}, {u"[[apos]]", u"'"},
    };
    Operation op = operation(u"ReplaceEntities");
    op.step([&] {
        for (const auto& [code, character] : Entities) ioText = platform::Replace(ioText, code, character);
    });
    return ioText;
}

void LabelDocuments::mPageCell_PatternChanged(Long, const Text&, const Text&) {
    Operation op = operation(u"mPageCell_PatternChanged");
    op.step([&] {
        if (!PictogramMacrosOK()) plainMessage(Text(PictogramMacroMessage));
    });
}

void LabelDocuments::mPageCell_UpdatePattern(Long iPageCellIndex, const Text& iPattern) {
    Operation op = operation(u"mPageCell_UpdatePattern");
    op.step([&] {
        bool apply = true;
        privReplWithPatSUB1(iPageCellIndex, iPattern, apply);
    });
}

}  // namespace vlkCellEd
