// One run of a page or cell script: the header questions, the text
// substitutions, the objects the script sees, the run in the script control
// and the report of a failing script.
//
// Scripts come from label documents, shared pools and hosts, so every value
// put into a script's text is data: a number or amount becomes a plain
// number, a text is made safe for a string literal. A script that uses a
// text value outside quotes may therefore fail to compile, but a value can
// never become code.
#include "src/celleditor/documents/LabelDocuments.h"

#include <optional>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/script/ScriptControl.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/documents/fill/PriceText.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/model/kefCellScript.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/clsProduct.h"
#include "vlkCellEd/clsVBA.h"
#include "vlkCellEd/vlkCacheCollection.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefSystem.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using platform::CStr;
using platform::script::ScriptControl;

namespace {

constexpr char16_t CRLF[] = u"\r\n";
constexpr char16_t ParameterTitle[] = u"Schild-Parameter";
constexpr char16_t ValueLabel[] = u"|Parameter-Wert: ";

ParameterKind kindOf(const Text& key) {
    if (key.ends_with(u"&]")) return ParameterKind::Number;
    if (key.ends_with(u"$]")) return ParameterKind::Amount;
    return ParameterKind::Text;
}

Text replaceAll(const Text& text, const Text& find, const Text& with) {
    return platform::Replace(text, find, with, 1, -1, platform::vbTextCompare);
}

// A value as it may stand in a script. Numbers and amounts: an optional
// "-", digits and one ".", read as a price is ("€ 2,50" is 2.50, "1.234,50"
// is 1234.50, "1.234" stays 1.234); nothing when the value is no number.
// Texts: fit for a string literal.
std::optional<Text> scriptValue(vlkGen::kefGeneric& generic, const Text& key, const Text& value) {
    if (kindOf(key) == ParameterKind::Text) {
        Text out;
        out.reserve(value.size());
        for (const char16_t c : value) {
            if (c == u'"') out += u"\"\"";
            else if (c == u'\r' || c == u'\n') out += u' ';
            else out += c;
        }
        return out;
    }
    return readPrice(generic, value);
}

// A header line "[" name mark "|" default "|" prompt "]" split into the
// parameter's key, default and prompt.
struct Header {
    Text key, defaultValue, prompt;
};

Header splitHeader(const Text& line) {
    Header h;
    const size_t bar = line.find(u'|');
    if (bar == Text::npos) {
        h.key = h.prompt = line;
        return h;
    }
    h.key = line.substr(0, bar) + u"]";
    Text rest = line.substr(bar + 1);
    rest = rest.substr(0, rest.find(u']'));
    const size_t second = rest.find(u'|');
    if (second == Text::npos) {
        h.prompt = rest;
    } else {
        h.defaultValue = rest.substr(0, second);
        h.prompt = rest.substr(second + 1);
    }
    return h;
}

// The editor's side of the product object: the server, the customer and the
// generic object with the currency table, held for as long as the object.
class EditorProductData : public ProductDataProvider {
public:
    EditorProductData(std::shared_ptr<vlkGen::kefGeneric> generic, Long customer)
        : generic_(std::move(generic)), customer_(customer) {}
    Text serverCall(const Text& iQuestion) override { return callDataServer(iQuestion); }
    Long customerID() override { return customer_; }
    vlkGen::kefGeneric& generic() override { return *generic_; }

private:
    std::shared_ptr<vlkGen::kefGeneric> generic_;
    Long customer_;
};

ObjectRef objectOf(platform::com::Object& object) { return object.shared_from_this(); }

Text elementName(kefCell& model, Long index) {
    switch (index) {
        case -1: return u"PageScriptStart";
        case -2: return u"PageScriptEnd";
        case -3: return u"PageScriptStartAlways";
        case -4: return u"PageScriptEndAlways";
        default: return model.LogicName(index);
    }
}

}  // namespace

void LabelDocuments::ExecuteVBScript(Long& ioIndex, bool& ioValidate, Text& ioScript, ObjectRef& ioEngine,
                                     bool& ioStop) {
    pending(u"ExecuteVBScript(" + CStr(ioIndex) + u"," + CStr(ioValidate) + u"," + ioScript + u"," +
            CStr(ioStop) + u")");
    if (LogoutMode()) return;
    vlk::common::Operation op = operation(u"ExecuteVBScript");
    EditorState& state = editor_.State();
    kefCell& model = editor_.PageCell();
    vlkGen::kefGeneric& generic = services_.generic();

    bool unsafe = false;
    ScriptControl* engine = nullptr;
    Text script = ioScript;
    if (!op.step([&] {
            unsafe = GenRegistry()->ValueBoolean(u"Allow Unsave Scripting", false, vlk::kStdKeyPath,
                                                 vlk::VLKREGISTRYWRITEBACK::DontWrite);
            if (ioEngine) {
                engine = dynamic_cast<ScriptControl*>(ioEngine.get());
                if (!engine) platform::raise(platform::err::TypeMismatch, u"ExecuteVBScript");
            } else {
                engine = &editor_.scrScript();
            }
            if (!script.empty()) return;
            switch (ioIndex) {
                case -1: script = model.PageScriptStart; break;
                case -2: script = model.PageScriptEnd; break;
                case -3: script = model.PageScriptStartAlways; break;
                case -4: script = model.PageScriptEndAlways; break;
                default: script = model.VBScript(ioIndex);
            }
        }))
        return;
    if (script.empty()) return;

    // The objects of this run.
    auto product = std::make_shared<clsProduct>();
    auto vba = std::make_shared<clsVBA>();
    if (!op.step([&] {
            product->DataProvider(std::make_shared<EditorProductData>(
                std::static_pointer_cast<vlkGen::kefGeneric>(objectOf(generic)), state.CustomerID()));
            const PageProduct& page = state.PageRec.Product;
            Text record = page.ProductRecord;
            vlkGen::zofStruc& codec = services_.struc();
            if (records::fieldExists(codec, record, u"FLDS")) {
                const Text ean = records::firstRowCell(codec, record, u"EAN");
                // The server's product number: anything else, a number past
                // 32 bits included, is no product number.
                if (platform::IsNumeric(Variant(ean))) {
                    const double number = platform::CDbl(Variant(ean));
                    if (number >= -2147483648.0 && number <= 2147483647.0) product->InternalID = platform::CLng(number);
                }
                product->ProductGroup = records::firstRowCell(codec, record, u"HeadOfWGr");
                product->ProductName1 = records::firstRowCell(codec, record, u"NameOfProduct1");
                product->ProductName2 = records::firstRowCell(codec, record, u"NameOfProduct2");
                product->ProductColor = records::firstRowCell(codec, record, u"NameOfColor");
                product->Brand = records::firstRowCell(codec, record, u"NameOfTradeMark");
            }
            product->Caption = page.ProductName;
            product->DBPrice = page.Price;
            product->DBPriceCurrency = page.CurrencyID;

            vba->UnsafeAllowed(unsafe);
            if (unsafe) {
                vba->gen = objectOf(generic);
                if (auto* files = dynamic_cast<platform::com::Object*>(&services_.files())) vba->fil = objectOf(*files);
                vba->ui = objectOf(services_.userInteraction());
                vba->sys = std::make_shared<vlkGen::kefSystem>();
            }
        }))
        return;

    // The engine, empty again.
    if (!op.step([&] {
            engine->Reset();
            engine->AllowUI(true);
            engine->UseSafeSubset(!unsafe);
            engine->Language(u"VBScript");
            if (engine->Timeout() < 0) engine->Timeout(ScriptControl::kDefaultTimeout);
            engine->AddObject(u"PageElements", std::make_shared<kefCellScript>(model), true);
            if (ioIndex >= 0 && ioIndex < model.CellCount()) {
                if (const ObjectRef view = model.Control(ioIndex)) engine->AddObject(u"CurrCtrl", view, true);
            }
            engine->AddObject(u"VBA", vba, false);
            engine->AddObject(u"Product", product, true);
        }))
        return;

    // A number or amount that is no number stops this script: it never
    // runs with a 0 or a wrong number in its place, and the host learns
    // which parameter it was.
    bool refused = false;
    const auto put = [&](const Text& key, const Text& value) {
        // A stored value the script does not use cannot stop it.
        if (platform::InStr(script, key, platform::vbTextCompare) == 0) return;
        const std::optional<Text> text = scriptValue(generic, key, value);
        if (!text && ioValidate) {
            // A syntax check runs nothing: any number will do.
            script = replaceAll(script, key, u"0");
            return;
        }
        if (!text) {
            refused = true;
            refuse(kTextParameterNoNumber, {value, key});
            return;
        }
        script = replaceAll(script, key, *text);
    };

    // The header lines: asked (or 1 in a check), then put in.
    for (;;) {
        const size_t end = script.find(CRLF);
        const Text line = script.substr(0, end);
        if (!line.starts_with(u'[') || !line.ends_with(u']')) break;
        script = end == Text::npos ? Text() : script.substr(end + 2);
        Header h = splitHeader(line);
        Text value = u"1";
        if (!ioValidate) value = zzzQueryParameterValue(h.key, h.prompt, h.defaultValue, *engine, ioStop);
        if (ioStop) break;
        put(h.key, value);
        if (refused) return;
    }
    if (ioStop) return;

    // The stored values, the index and the cells' names.
    if (!op.step([&] {
            if (const auto& params = state.PageRec.Parameters) {
                for (Long i = 0; i <= params->MaxIndex() && !refused; ++i) {
                    const Text key = params->ItemName(i);
                    if (key.empty()) continue;
                    put(key, params->Item(key).toText());
                }
            }
            if (refused) return;
            script = replaceAll(script, u"[index]", CStr(ioIndex));
            const Long count = model.CellCount();
            for (Long i = 0; i < count; ++i) {
                const Text name = model.LogicName(i);
                if (name.empty()) continue;
                script = replaceAll(script, u"$" + name + u"$", u"PageElements.Value(" + CStr(i) + u")");
            }
        }))
        return;
    if (refused) return;

    // The run: the script's own errors stay in the engine's Error. In a
    // host's silent series nobody answers the error box of what the script
    // calls (a cell the page lacks): each such error is recorded instead,
    // and the call is left as Abort leaves it.
    std::vector<vlk::common::ErrorFacts> callErrors;
    std::optional<vlk::common::ErrorCatcher> catcher;
    if (state.Silent) {
        catcher.emplace([&](const vlk::common::ErrorFacts& facts) {
            callErrors.push_back(facts);
            return vlk::common::erLeave;
        });
    }
    bool evaluated = false;
    Variant result;
    try {
        if (platform::LCase(script).find(u"main()") != Text::npos) {
            engine->AddCode(script);
            if (!ioValidate) engine->Run(u"Main");
        } else {
            result = engine->Eval(script);
            evaluated = true;
        }
    } catch (const platform::Error&) {
    }
    catcher.reset();
    if (evaluated && ioIndex >= 0 && !ioValidate) op.step([&] { model.Value(ioIndex, true, CStr(result)); });
    for (const vlk::common::ErrorFacts& facts : callErrors) {
        refuse(kTextScriptFailed, {elementName(model, ioIndex), CStr(facts.number), facts.description});
    }

    if (ioValidate || engine->Error().Number() == 0) return;
    op.step([&] {
        const platform::script::ScriptControlError& error = engine->Error();
        Text report = u"Ein Scriptfehler ist aufgetreten:\r\n"
                      u"Mit OK werden die Variablen dieses Schildes f\u00FCr eine neue Eingabe zur\u00FCckgesetzt.\r\n";
        report += u"Element: " + elementName(model, ioIndex) + CRLF;
        report += u"Fehler : " + error.Description() + CRLF;
        report += u"Quelle : " + error.Source() + CRLF;
        report += u"Zeile  : " + CStr(error.Line()) + CRLF;
        report += u"-------------- Script -------------------------\r\n";
        report += script + CRLF;
        report += u"------------ Variablen ------------------------\r\n";
        if (const auto& params = state.PageRec.Parameters) {
            for (Long i = 0; i <= params->MaxIndex(); ++i) {
                const Text key = params->ItemName(i);
                report += key + u" : " + params->Item(key).toText() + CRLF;
            }
        }
        // Silent commands show no window; the host hears the error, and
        // the values stay.
        if (state.Silent) {
            refuse(kTextScriptFailed, {elementName(model, ioIndex), CStr(error.Number()), error.Description()});
            return;
        }
        if (host_.ShowScriptError(report)) state.PageRec.Parameters.reset();
    });
}

Text LabelDocuments::zzzQueryParameterValue(Text& iKey, Text& iPrompt, Text& iDefault, ScriptControl& iEngine,
                                            bool& oCancelled) {
    Text value;
    vlk::common::Operation op = operation(u"zzzQueryParameterValue");
    PageRecord& page = editor_.State().PageRec;
    if (page.Parameters && page.Parameters->CacheHit(iKey)) return page.Parameters->Item(iKey).toText();

    const ParameterKind kind = kindOf(iKey);
    Text prompt = iPrompt;
    if (kind == ParameterKind::Number) prompt += u"\r\n(numerischer Wert)";
    Text defaultValue = iDefault;
    if (platform::LCase(defaultValue).starts_with(u"script:")) {
        const Text expression = defaultValue.substr(7);
        defaultValue.clear();
        op.step([&] { defaultValue = CStr(iEngine.Eval(expression)); });
    }
    const Text withLabel = prompt.find(u'|') == Text::npos ? prompt + ValueLabel : prompt;
    // A silent question has nobody to answer the window: the default
    // stands (the stored value was taken above), read as the window would
    // start from it.
    if (editor_.State().Silent) {
        oCancelled = false;
        if (kind != ParameterKind::Text && defaultValue.empty()) return u"0";
        return defaultValue;
    }

    op.step([&] {
        vlkGen::kefGeneric& generic = services_.generic();
        ValueAnswer answer;
        switch (kind) {
            case ParameterKind::Number: {
                const Text start = defaultValue.empty() ? Text(u"0") : defaultValue;
                answer = host_.AskParameter(kind, CStr(generic.CorrectCur(start)), 0, ParameterTitle, withLabel);
                answer.value = generic.CorrectValue(answer.value);
                break;
            }
            case ParameterKind::Amount: {
                const Text target = generic.CurrencyIDDefault();
                Long source = generic.CurrencyID(defaultValue);
                if (source < 0) source = platform::CLng(generic.CorrectDBL(target));
                platform::Currency start;
                try {
                    start = generic.TransformCurrency(generic.CorrectCur(defaultValue), CStr(source), target, true);
                } catch (const platform::Error&) {
                    start = platform::Currency();
                }
                answer = host_.AskParameter(kind, CStr(start), platform::CLng(generic.CorrectDBL(target)),
                                            ParameterTitle, prompt);
                answer.value = generic.CorrectValue(answer.value);
                break;
            }
            case ParameterKind::Text:
                answer = host_.AskParameter(kind, defaultValue, 0, ParameterTitle, withLabel);
                break;
        }
        value = answer.value;
        oCancelled = answer.cancelled;
    });
    if (!oCancelled) {
        op.step([&] {
            if (!page.Parameters) page.Parameters = std::make_shared<vlkCacheCollection>();
            page.Parameters->Add(Variant(value), iKey);
        });
    }
    return value;
}

void LabelDocuments::mPropertyForm_ValidateScript(const Text& iScript, ObjectRef& ioScriptHost) {
    if (!ioScriptHost) ioScriptHost = editor_.scrScript().shared_from_this();
    if (iScript.empty()) {
        // The last check's error would stay on show for a text now gone.
        if (auto* engine = dynamic_cast<ScriptControl*>(ioScriptHost.get())) engine->Error().Clear();
        return;
    }
    Long index = 0;
    bool validate = true, stop = false;
    Text script = iScript;
    ExecuteVBScript(index, validate, script, ioScriptHost, stop);
}

void LabelDocuments::mPropertyForm_TestScript(const Text& iScript, ObjectRef /*iScriptHost*/, Long iElementIndex) {
    if (iScript.empty()) return;
    Long index = iElementIndex;
    bool validate = false, stop = false;
    Text script = iScript;
    ObjectRef editorsOwn;
    ExecuteVBScript(index, validate, script, editorsOwn, stop);
}

}  // namespace vlkCellEd
