// Prices and currencies: the page price set through the price window or by
// typing into a price cell, the product record kept in step with it, the
// server's currency table and default currency at the editor's start, and
// the euro price texts of the print list and the marked euro cells.
#include <cmath>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/rtfprinter/RtfControl.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/CellControl.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace rec = records;
namespace richtext = platform::richtext;
namespace win = platform::win;
using platform::CLng;
using platform::CStr;
using platform::Currency;
using platform::Integer;
using platform::LCase;
using vlk::common::Operation;

namespace {

constexpr Integer KeyEnter = 13, KeyBar = 124;
// A price this high is a placeholder, shown as it stands.
constexpr double UnformattedPrice = 999999;
// The currency service's error for a currency it cannot convert.
constexpr Long CurrencyError = static_cast<Long>(0x80040000);
constexpr char16_t CurrencyErrorSource[] = u"vlkGen.kefGENERIC.TransformCurrency";
constexpr char16_t CurrencyErrorText[] = u"invalid or no currency sign to transform";
constexpr Long CurrencyIDNotSet = 999;
// The server's currency table: its columns in the order they are read.
constexpr char16_t CurrencyColumns[] =
    u"CurrencyID NameOfCurrency SignOfCurrency IntCurrencyCode SmallestCurrencyUnit RoundFactor EuroFactor "
    u"EuroFactorIsFix OwnEuroFactor";
enum CurrencyColumn { cID, cName, cSign, cCode, cSmallestUnit, cRoundFactor, cEuroFactor, cIsFix, cOwnFactor };
// What a price pattern may name after " price " and still tell its currency.
constexpr const char16_t* CurrencyWords[] = {
    u"dm", u"\u20AC", u"\u00F6s", u"eur", u"format * cur2", u"format * cur1", u"format * cur2 ,-", u"format * cur1 ,-",
};
constexpr char16_t EuroMarker[] = u"\u00A7Euro\u00A7";
// The symbol font whose "e" is the euro sign.
constexpr char16_t EuroSymbolFont[] = u"Veltmark";

bool contains(const Text& text, TextView part) { return text.find(part) != Text::npos; }

bool isPriceWord(const Text& rest) {
    for (const char16_t* word : CurrencyWords) {
        if (rest == word) return true;
    }
    return false;
}


// The window core's focus goes back to where it was, unless the focus loss
// of a price cell handed the price on (the user has moved the focus).
class FocusReturn {
public:
    explicit FocusReturn(const EditorState& state) : state_(state), window_(win::GetFocus()) {}
    void operator()() const {
        if (!state_.PriceFromFocusLoss && window_) win::SetFocus(window_);
    }

private:
    const EditorState& state_;
    win::HWND window_;
};

// Sets a flag for a scope; it is cleared on every way out.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// A price is converted between two different currencies only when both have
// a euro rate: the currency service answers 0 for a rate of 0, and that 0
// must never become a price or a price shown.
void requireEuroRates(vlkGen::kefGeneric& gen, const Text& from, const Text& to) {
    if (CLng(gen.CorrectDBL(from)) == CLng(gen.CorrectDBL(to))) return;
    // Any amount that is not 0 comes back 0 exactly when one side's rate is
    // 0; 10000 units stay clear of the currencies' smallest units.
    if (gen.TransformCurrency(Currency::fromLong(10000), from, to, false).raw() == 0) {
        platform::raise(CurrencyError, CurrencyErrorSource, CurrencyErrorText);
    }
}

}  // namespace

void LabelDocuments::SetPrice(Currency& ioPrice, Long& ioCurrencyID, bool iNoDialog, bool& ioStop) {
    Operation op = operation(u"SetPrice");
    vlkGen::kefGeneric& gen = services_.generic();
    op.step([&] {
        // A silent question has nobody to answer the window: the price
        // stays as passed, as without the dialog.
        if (iNoDialog || editor_.State().Silent) return;
        const Text target = gen.CurrencyIDDefault();
        requireEuroRates(gen, CStr(ioCurrencyID), target);
        const Currency shown = gen.TransformCurrency(ioPrice, CStr(ioCurrencyID), target, true);
        const Long targetID = CLng(gen.CorrectDBL(target));
        const ValueAnswer answer = host_.AskPrice(CStr(shown), targetID);
        ioPrice = gen.CorrectCur(answer.value, -1);
        ioCurrencyID = targetID;
        ioStop = ioPrice.raw() == 0 ? true : answer.cancelled;
    });
    op.step([&] {
        if (ioStop) return;
        PageProduct& product = editor_.State().PageRec.Product;
        product.Price = ioPrice;
        product.CurrencyID = ioCurrencyID;
        keepProductRecordInStep();
    });
}

void LabelDocuments::keepProductRecordInStep() {
    vlkGen::zofStruc& codec = services_.struc();
    PageProduct& product = editor_.State().PageRec.Product;
    const Text& fs = vlk::common::FieldSeparator();
    const Text& rs = vlk::common::RecordSeparator();
    const Text price = CStr(product.Price);
    const Text currency = CStr(product.CurrencyID);
    Text& record = product.ProductRecord;
    const Text names = rec::field(codec, record, u"FLDS");
    std::vector<Text> columns = platform::Split(names, fs);
    if (!columns.empty() && columns.back().empty()) columns.pop_back();
    if (columns.empty()) {
        // The header as the server writes it, so the record has exactly
        // these two columns.
        rec::writeField(codec, record, u"FLDS", u"Price" + fs + u"CurrencyID" + fs);
        rec::writeField(codec, record, u"RS", price + fs + currency + fs + rs);
        return;
    }
    const Text rows = rec::field(codec, record, u"RS");
    const std::vector<Text> cells = platform::Split(rows.substr(0, rows.find(rs)), fs);
    Text row;
    bool priceColumn = false, currencyColumn = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const Text name = LCase(platform::Trim(columns[i]));
        if (name == u"price" || name == u"vk1") {
            row += price;
            priceColumn = true;
        } else if (name == u"currencyid") {
            row += currency;
            currencyColumn = true;
        } else if (i < cells.size()) {
            row += cells[i];
        }
        row += fs;
    }
    // A record without a column for the price or its currency gets one, so
    // the price cells read the page's price and not 0.
    if (!priceColumn || !currencyColumn) {
        Text header = names;
        if (!header.ends_with(fs)) header += fs;
        if (!priceColumn) {
            header += u"Price" + fs;
            row += price + fs;
            columns.push_back(u"Price");
        }
        if (!currencyColumn) {
            header += u"CurrencyID" + fs;
            row += currency + fs;
            columns.push_back(u"CurrencyID");
        }
        rec::writeField(codec, record, u"FLDS", header);
        if (rec::fieldExists(codec, record, u"cols")) rec::writeField(codec, record, u"cols", CStr(Long(columns.size())));
    }
    rec::writeField(codec, record, u"RS", row + rs);
}

void LabelDocuments::ExpandCurrencies() {
    Operation op = operation(u"ExpandCurrencies");
    vlkGen::kefGeneric& gen = services_.generic();
    vlkGen::zofStruc& codec = services_.struc();
    platform::VArray table;
    op.step([&] {
        Text answer = serverCall(u"gen currencyex");
        if (gen.CorrectDBL(rec::field(codec, answer, u"rows")) <= 0) return;
        Text names = CurrencyColumns;
        table = codec.recarray(answer, names).array();
    });
    for (Long r = 0; !op.left() && r < rec::tableRows(table); ++r) {
        op.step([&] {
            const Text id = platform::Trim(rec::tableCell(table, r, cID));
            if (id.empty()) return;
            double factor = gen.CorrectDBL(rec::tableCell(table, r, cOwnFactor));
            if (factor == 0) factor = gen.CorrectDBL(rec::tableCell(table, r, cEuroFactor));
            const Text sign = rec::tableCell(table, r, cSign);
            platform::VArray texts(platform::VarType::String, {{0, 3}});
            texts.at({0}) = Variant(sign);
            texts.at({1}) = Variant(rec::tableCell(table, r, cCode));
            texts.at({2}) = Variant(rec::tableCell(table, r, cName));
            gen.ExpandCurrencySupportEX(CLng(gen.CorrectDBL(id)), sign, gen.CorrectDBL(rec::tableCell(table, r, cSmallestUnit)),
                                        factor, texts);
        });
    }
    Text defaultCurrency;
    op.step([&] {
        Text answer = serverCall(u"gen property ndpCurrencyID");
        Text all;
        const Variant cells = answer.empty() ? Variant() : codec.recarray(answer, all);
        if (cells.isArray()) defaultCurrency = platform::Trim(rec::tableCell(cells.array(), 0, 1));
        if (defaultCurrency.empty() || !platform::IsNumeric(Variant(defaultCurrency))) {
            defaultCurrency = CStr(gen.CountryIDToCurrencyID(editor_.State().DefaultCountryID()));
        }
    });
    op.step([&] {
        gen.InitDefaultCurrencies(defaultCurrency, defaultCurrency, editor_.State().DefaultCountryID(), true);
    });
    op.step([&] { zzzUpdateCurrencyEuroFactor(table, CLng(gen.CorrectDBL(gen.CurrencyIDDefault()))); });
    op.step([&] { zzzUpdateCurrencyEuroFactor(table, CLng(gen.CorrectDBL(gen.CurrencyIDDefault2()))); });
}

void LabelDocuments::zzzUpdateCurrencyEuroFactor(const platform::VArray& iTable, Long iCurrencyID) {
    Operation op = operation(u"zzzUpdateCurrencyEuroFactor");
    vlkGen::kefGeneric& gen = services_.generic();
    op.step([&] {
        for (Long r = 0; r < rec::tableRows(iTable); ++r) {
            const Text id = platform::Trim(rec::tableCell(iTable, r, cID));
            if (id.empty() || CLng(gen.CorrectDBL(id)) != iCurrencyID) continue;
            if (!GenRegistry()->ValueBoolean(u"NoNonEuroCurrencies", false, vlk::kStdKeyPath,
                                             vlk::VLKREGISTRYWRITEBACK::DontWrite)) {
                return;
            }
            if (gen.CorrectDBL(rec::tableCell(iTable, r, cIsFix)) != 0) return;
            gen.ExpandCurrencySupport(iCurrencyID, rec::tableCell(iTable, r, cSign),
                                      gen.CorrectDBL(rec::tableCell(iTable, r, cSmallestUnit)), 0);
            return;
        }
    });
}

void LabelDocuments::RTF_KeyPress(Integer iIndex, Integer& ioKeyAscii) {
    if (ioKeyAscii != KeyEnter && ioKeyAscii != KeyBar) return;
    Operation op = operation(u"RTF_KeyPress");
    EditorState& s = editor_.State();
    vlkGen::kefGeneric& gen = services_.generic();
    vlkGen::zofStruc& codec = services_.struc();
    PageProduct& product = s.PageRec.Product;
    const FocusReturn focusBack(s);
    Text pattern;
    op.step([&] {
        const Long cell = cellOfElement(iIndex);
        if (cell >= 0) pattern = editor_.PageCell().Pattern(cell);
    });
    const Text lower = LCase(pattern);
    const size_t at = lower.find(u" price ");
    if (at == Text::npos) {
        op.step([&] { focusBack(); });
        return;
    }
    const Text rest = lower.substr(at + 7);
    const Text recordCurrency = rec::firstRowCell(codec, product.ProductRecord, u"currencyid");
    if (!isPriceWord(rest) && recordCurrency.empty()) {
        op.step([&] { platform::raise(CurrencyIDNotSet, u"ctlCellEdit", u"Currency ID not set"); });
    }
    Text typed;
    Text fallback;
    op.step([&] {
        const auto control = editor_.RTF(iIndex);
        typed = control ? control->text() : Text();
        zNormalizePrice(typed);
        fallback = recordCurrency.empty() ? gen.CurrencyIDDefault() : recordCurrency;
    });
    op.step([&] {
        if (ioKeyAscii != KeyEnter) return;
        const Currency amount = Currency::fromDouble(gen.CorrectDBL(typed));
        const Text euro = gen.CurrencyIDEuro(), first = gen.CurrencyIDDefault(), second = gen.CurrencyIDDefault2();
        Text currency;
        const Long named = gen.CurrencyID(platform::Replace(typed, u"e", u"\u20AC"));
        if (named >= 0) {
            currency = CStr(named);
        } else if (rest == u"format * cur2" || rest == u"format * cur2 ,-") {
            currency = second;
        } else if (rest == u"format * cur1" || rest == u"format * cur1 ,-") {
            currency = first;
        } else if (rest == u"eur") {
            currency = euro;
        } else {
            const Text whole = u" " + lower + u" ";
            currency = fallback;
            if (contains(whole, u" * ")) currency = first == euro ? second : first;
            if (contains(whole, u" cur1 ")) currency = first;
            if (contains(whole, u" cur2 ")) currency = second;
            if (contains(whole, u" \u20AC ")) currency = euro;
        }
        product.Price = amount;
        product.CurrencyID = CLng(gen.CorrectDBL(currency));
    });
    op.step([&] { keepProductRecordInStep(); });
    op.step([&] { renderPriceCells(); });
    ioKeyAscii = 0;
    op.step([&] { focusBack(); });
}

void LabelDocuments::renderPriceCells() {
    kefCell& cells = editor_.PageCell();
    for (Long i = 0; i < cells.CellCount(); ++i) {
        if (cells.TypeID(i) != idTxt) continue;
        const Text pattern = cells.Pattern(i);
        if (!contains(LCase(pattern), u" price ")) continue;
        if (const auto control = textControlOf(i)) {
            richtext::TextControl& c = *control;
            win::SendMessage(c.hWnd(), win::WM_SETREDRAW, 0, 0);
            const Long start = c.selStart(), length = c.selLength();
            const Long setting = sendFormat(c, richtext::TCM_GETFORMAT, 0);
            c.setSelStart(0);
            c.setSelLength(platform::Len(c.text()));
            c.setSelText(u"Text:");
            c.setSelStart(0);
            c.setSelLength(platform::Len(c.text()));
            sendFormat(c, richtext::TCM_SETFORMAT, setting);
            const Long end = platform::Len(c.text());
            c.setSelStart(std::min(start, end));
            c.setSelLength(std::min(length, end - std::min(start, end)));
            win::SendMessage(c.hWnd(), win::WM_SETREDRAW, 1, 0);
        }
        bool apply = true;
        privReplWithPatSUB1(i, pattern, apply);
    }
}

void LabelDocuments::RTF_LostFocus(Integer iIndex) {
    EditorState& s = editor_.State();
    if (s.PriceCheckRunning) return;
    const FlagScope running(s.PriceCheckRunning);
    Operation op = operation(u"RTF_LostFocus");
    vlkGen::kefGeneric& gen = services_.generic();
    op.step([&] {
        const auto control = editor_.RTF(iIndex);
        if (!control) return;
        Text text = control->text();
        const size_t digit = text.find_first_of(u"0123456789");
        text = digit == Text::npos ? Text() : text.substr(digit);
        if (!vlk::common::kefIsNumeric(text, true)) return;
        const Long cell = cellOfElement(iIndex);
        if (cell < 0) return;
        const Text pattern = u" " + LCase(editor_.PageCell().Pattern(cell)) + u" ";
        if (!contains(pattern, u" price ")) return;

        const PageProduct& product = s.PageRec.Product;
        const Text euro = gen.CurrencyIDEuro(), first = gen.CurrencyIDDefault(), second = gen.CurrencyIDDefault2();
        Text target;
        if (contains(pattern, u" \u20AC ") || contains(pattern, u" eur ") ||
            (contains(pattern, u" cur1 ") && first == euro) || (contains(pattern, u" cur2 ") && second == euro)) {
            target = euro;
        } else if (product.Price.toDouble() < UnformattedPrice) {
            if (contains(pattern, u" cur1 ")) target = first;
            else if (contains(pattern, u" cur2 ")) target = second;
        }
        Currency shown = product.Price;
        if (!target.empty()) {
            requireEuroRates(gen, CStr(product.CurrencyID), target);
            shown = gen.TransformCurrency(shown, CStr(product.CurrencyID), target, true);
        }
        zNormalizePrice(text);
        if (shown.toDouble() == gen.CorrectDBL(text)) return;
        {
            const FlagScope handing(s.PriceFromFocusLoss);
            Integer enter = KeyEnter;
            RTF_KeyPress(iIndex, enter);
        }
        win::DoEvents();
    });
}

Text LabelDocuments::zNormalizePrice(Text& ioText) {
    Operation op = operation(u"zNormalizePrice");
    op.step([&] {
        if (platform::Like(ioText, u"*#.###,*")) ioText = platform::Replace(ioText, u".", u"");
        else if (platform::Like(ioText, u"*#,###.*")) ioText = platform::Replace(ioText, u",", u"");
    });
    return ioText;
}

Text LabelDocuments::ChangePrice(Text& ioText) {
    Operation op = operation(u"ChangePrice");
    Text result;
    op.step([&] {
        Text number;
        for (char16_t c : ioText) {
            if ((c >= u'0' && c <= u'9') || c == u',' || c == u'.') number += c;
        }
        const double value = services_.generic().CorrectDBL(number);
        if (value > 0) number = CStr(std::floor(value) + 0.99);
        // Whatever stood before the number, the price point is the euro's.
        result = u"\u20AC " + number;
    });
    return result;
}

void LabelDocuments::cellReplaceEUR(Text& ioPrice) {
    Operation op = operation(u"cellReplaceEUR");
    if (!contains(ioPrice, u".") && !contains(ioPrice, u",")) ioPrice += u",00";
    kefCell& cells = editor_.PageCell();
    for (Long i = 0; !op.left() && i < cells.CellCount(); ++i) {
        op.step([&] {
            if (cells.TypeID(i) != idTxt) return;
            Text pattern = cells.Pattern(i);
            if (!contains(LCase(pattern), LCase(EuroMarker))) return;
            richtext::TextControl& formater = editor_.RtfFormater();
            editor_.TextRTF(formater, cells.Value(i));
            Text none;
            Long mode = -3;
            InsertTextRTF(formater, pattern, none, mode);
            Text marker = EuroMarker;
            mode = -3;
            Text rtf = InsertTextRTF(formater, ioPrice, marker, mode);
            cells.Value(i, true, cellAppendEUR(rtf));
        });
    }
}

Text LabelDocuments::cellAppendEUR(Text& ioRTF) {
    Operation op = operation(u"cellAppendEUR");
    Text result;
    op.step([&] {
        richtext::TextControl& formater = editor_.RtfFormater();
        editor_.TextRTF(formater, ioRTF);
        const Long length = platform::Len(formater.text());
        formater.setSelStart(length);
        formater.setSelText(u" e ");
        formater.setSelStart(length + 1);
        formater.setSelLength(1);
        formater.setSelFontName(EuroSymbolFont);
        result = editor_.TextRTF(formater);
    });
    return result;
}

}  // namespace vlkCellEd
