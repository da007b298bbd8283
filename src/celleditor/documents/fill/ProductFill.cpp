// The product fill: the server's product record on the page, its caption,
// currency and price, the pattern pass, the feature grid and pictograms;
// the outside values a host hands in, with the feature lines spread over
// the feature cells as far as each cell's height allows.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/grid/Grid.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "vlkCellEd/CellControl.h"
#include "vlkData/kefDataGrid.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace rec = records;
namespace richtext = platform::richtext;
namespace win = platform::win;
using platform::CLng;
using platform::CStr;
using platform::Currency;
using platform::LCase;
using vlk::common::Operation;

namespace {

constexpr Long CurrencyIDNotSet = 999;
constexpr char16_t EuroCurrency[] = u"4";
constexpr Long FeatureSlots = 6;  // slot 0 exists but is never filled

// The column names of a record set, without the empty name the closing
// separator leaves.
std::vector<Text> columnNames(vlkGen::zofStruc& codec, Text& record) {
    std::vector<Text> names = platform::Split(rec::field(codec, record, u"FLDS"), vlk::common::FieldSeparator());
    if (!names.empty() && names.back().empty()) names.pop_back();
    return names;
}

// Replaces the first data row's cell of a column (any case); a missing
// column is passed over.
void setFirstRowCell(vlkGen::zofStruc& codec, Text& record, TextView column, const Text& value) {
    const Text& fs = vlk::common::FieldSeparator();
    const Text& rs = vlk::common::RecordSeparator();
    const std::vector<Text> names = columnNames(codec, record);
    const Text wanted = LCase(Text(column));
    size_t at = 0;
    while (at < names.size() && LCase(platform::Trim(names[at])) != wanted) ++at;
    if (at == names.size()) return;
    const Text rows = rec::field(codec, record, u"RS");
    const size_t end = rows.find(rs);
    std::vector<Text> cells = platform::Split(rows.substr(0, end), fs);
    if (!cells.empty() && cells.back().empty() && cells.size() > names.size()) cells.pop_back();
    if (cells.size() <= at) cells.resize(at + 1);
    cells[at] = value;
    Text row;
    for (const Text& c : cells) row += c + fs;
    rec::writeField(codec, record, u"RS", row + (end == Text::npos ? rs : rows.substr(end)));
}

// A whole number of the pattern's rest, sign allowed; false for any other text.
bool wholeNumber(const Text& text, Long& out) {
    const Text t = platform::Trim(text);
    size_t i = (!t.empty() && (t[0] == u'-' || t[0] == u'+')) ? 1 : 0;
    if (i == t.size() || t.size() - i > 9) return false;
    Long n = 0;
    for (size_t k = i; k < t.size(); ++k) {
        if (t[k] < u'0' || t[k] > u'9') return false;
        n = n * 10 + (t[k] - u'0');
    }
    out = t[0] == u'-' ? -n : n;
    return true;
}

// One feature line: the item's text and its bullet word.
struct FeatureLine {
    Text text;
    Text bullet;
};

// The working form of a list: each item's line is its text, a carriage
// return, its Bullet property and a line feed.
Text featureLinesText(const std::vector<FeatureLine>& lines) {
    Text out;
    for (const FeatureLine& l : lines) out += l.text + u"\r" + l.bullet + u"\n";
    return out;
}

std::vector<FeatureLine> parseFeatureLines(const Text& value) {
    std::vector<FeatureLine> lines;
    for (const Text& line : platform::Split(value, u"\n")) {
        const size_t cr = line.find(u'\r');
        if (cr == Text::npos || cr == 0) continue;
        lines.push_back({line.substr(0, cr), line.substr(cr + 1)});
    }
    return lines;
}

bool bulletWanted(const Text& bullet) {
    const Text word = LCase(platform::Trim(bullet));
    return word.substr(0, word.find(u' ')) == u"true";
}

// The pixel height of one line of a font at zoom 100: the font's size with
// the usual line spacing.
platform::Integer lineMeasure(double points) {
    return static_cast<platform::Integer>(std::max(1.0, std::round(points * 96.0 / 72.0 * 1.2)));
}

}  // namespace

Long LabelDocuments::GetRecFieldIndex(const Text& iRecord, const Text& iColumn) {
    vlkGen::zofStruc& codec = services_.struc();
    Text record = iRecord;
    const std::vector<Text> names = columnNames(codec, editor_.State().PageRec.Product.ProductRecord);
    const auto found = std::find(names.begin(), names.end(), iColumn);
    if (found == names.end()) return -1;
    return CLng(services_.generic().CorrectDBL(rec::field(codec, record, u"cols"))) + Long(found - names.begin());
}

void LabelDocuments::ClearCurrentPageProduct() {
    pending(u"ClearCurrentPageProduct()");
    editor_.State().UnknownProduct.clear();
    PageProduct& product = editor_.State().PageRec.Product;
    product.ProductRecord.clear();
    product.ProductName.clear();
    product.CustomerProductCode.clear();
    product.Price = Currency();
    product.CurrencyID = 0;
}

void LabelDocuments::FillWithProduct(const Text& iEAN, bool iKeepLabelID, bool iOwnPrice, bool iKeepContent,
                                     bool iNoPatterns, bool iKeepParameters) {
#ifdef VLK_TESTING
    if (pendingAnswers.recordProductFill) {
        pending(u"FillWithProduct(" + iEAN + u"," + CStr(iKeepLabelID) + u"," + CStr(iOwnPrice) + u"," +
                CStr(iKeepContent) + u"," + CStr(iNoPatterns) + u"," + CStr(iKeepParameters) + u")");
        return;
    }
#endif
    Operation op = operation(u"FillWithProduct");
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    PageProduct& product = r.Product;
    vlkGen::kefGeneric& gen = services_.generic();
    vlkGen::zofStruc& codec = services_.struc();
    Text ean = iEAN;
    view_.MousePointer(win::vbHourglass);
    // The pointer's earlier shape comes back on every way out.
    struct PointerBack {
        DocumentView& view;
        ~PointerBack() { view.MousePointer(win::vbDefault); }
    } pointerBack{view_};

    op.step([&] { gen.EANShrink(ean); });
    op.step([&] {
        if (!iKeepParameters) r.Parameters.reset();
    });
    op.step([&] {
        host_.privSenderObjectStatus(text(3023));
        if (!iKeepContent) editor_.cellsForAll(7);
    });
    op.step([&] {
        if (iKeepLabelID) return;
        r.LabelID = -1;
        r.LoadedLabelID = 0;
        r.NegativeLabelID = false;
    });
    Long country = 0;
    op.step([&] {
        win::DoEvents();
        host_.privSenderObjectStatus(text(3024));
        host_.privSenderObjectAskForCountryIDf(country);
    });
    // A fill that emptied the cells and gets no product leaves them showing
    // placeholders: a host's silent series hears it and sends that page
    // nowhere.
    if (!iKeepContent) s.UnknownProduct.clear();
    const auto unknown = [&] {
        if (iKeepContent) return;
        s.UnknownProduct = iEAN;
        if (s.Silent) refuse(kTextProductUnknown, {iEAN});
    };
    const bool askable = rec::isQuestionEan(ean);
    op.step([&] {
        product.ProductRecord = askable ? serverCall(u"product shtinfo cdd" + CStr(country) + u" ean" + ean) : Text();
    });
    if (!askable) {
        if (!iEAN.empty()) unknown();
        return;
    }
    op.step([&] {
        Text& record = product.ProductRecord;
        if (!rec::field(codec, record, u"RS").empty()) return;
        // One empty row as wide as the column list the server sent.
        const Text& fs = vlk::common::FieldSeparator();
        Text row;
        for (size_t i = columnNames(codec, record).size(); i > 0; --i) row += fs;
        rec::writeField(codec, record, u"RS", row + vlk::common::RecordSeparator());
    });
    op.step([&] {
        if (!iOwnPrice) return;
        setFirstRowCell(codec, product.ProductRecord, u"VK1", CStr(product.Price));
        setFirstRowCell(codec, product.ProductRecord, u"CurrencyID", CStr(product.CurrencyID));
    });
    if (op.left()) return;
    auto column = [&](TextView name) { return rec::firstRowCell(codec, product.ProductRecord, name); };
    const bool known = gen.CorrectDBL(rec::field(codec, product.ProductRecord, u"rows")) > 0;
    bool stop = false;
    if (!known) {
        unknown();
        if (iOwnPrice || iNoPatterns) return;
        op.step([&] {
            Currency price;
            Long currency = CLng(gen.CorrectDBL(gen.CurrencyIDDefault()));
            SetPrice(price, currency, iOwnPrice, stop);
        });
        op.step([&] { privReplaceWithPattern(true, iKeepContent, false, stop); });
        return;
    }

    op.step([&] {
        if (iKeepContent) return;
        Text caption = column(u"NameOfTradeMark") + u" " + column(u"NameOfProduct1");
        const Text second = column(u"NameOfProduct2");
        if (!second.empty()) caption += u" (" + second + u")";
        cellsInputDescription(caption);
    });
    // With its own price the label's price and currency stand where the
    // record has no column to carry them (they would read as 0).
    const std::vector<Text> names = columnNames(codec, product.ProductRecord);
    const auto hasColumn = [&](TextView name) {
        return std::any_of(names.begin(), names.end(),
                           [&](const Text& n) { return LCase(platform::Trim(n)) == LCase(Text(name)); });
    };
    const bool keepCurrency = iOwnPrice && !hasColumn(u"CurrencyID");
    const bool keepPrice = iOwnPrice && !hasColumn(u"VK1") && column(u"price").empty();
    op.step([&] {
        if (keepCurrency) return;
        const Text currency = column(u"CurrencyID");
        if (!currency.empty()) {
            product.CurrencyID = CLng(gen.CorrectDBL(currency));
            return;
        }
        product.CurrencyID = CLng(gen.CorrectDBL(gen.CurrencyIDDefault()));
        // A price of its own needs a currency: the seller's country's, else
        // the default one once the user has been told.
        if (gen.CorrectDBL(column(u"VK1")) <= 0) return;
        const Text countryOfSeller = column(u"CountryIDf");
        if (!countryOfSeller.empty()) {
            product.CurrencyID = gen.CountryIDToCurrencyID(CLng(gen.CorrectDBL(countryOfSeller)));
            return;
        }
        platform::raise(CurrencyIDNotSet, u"ctlCellEdit", u"Currency ID not set");
    });
    op.step([&] {
        if (keepPrice) return;
        const Text price = column(u"price");
        if (!price.empty()) {
            product.Price = gen.CorrectCur(price, -1);
            return;
        }
        // The reference price, from VK1 or from the euro price.
        Text euro = EuroCurrency, target = CStr(product.CurrencyID);
        product.Price = gen.CorrectPrice(gen.CorrectCur(column(u"VK1"), -1), target,
                                         gen.CorrectCur(column(u"VK1Euro"), -1), euro, target);
    });
    op.step([&] {
        host_.privSenderObjectStatus(text(3025));
        Currency price = product.Price;
        Long currency = product.CurrencyID;
        SetPrice(price, currency, iOwnPrice, stop);
    });
    op.step([&] {
        if (iNoPatterns) return;
        // A stored server label keeps its contents: only its scripts run.
        privReplaceWithPattern(true, iKeepContent, r.NonNegativeLabelID, stop);
    });
    op.step([&] { win::DoEvents(); });
    op.step([&] {
        host_.privSenderObjectStatus(text(3026));
        host_.privSenderObjectAskForCountryIDf(country);
    });
    if (s.DisableProductLoad) return;
    op.step([&] { fillFeatureGrid(ean, country, column(u"WGrID"), column(u"FGrID")); });
    op.step([&] {
        AddSpecialRows(column(u"HeadOfWGr"), column(u"NameOfColor"), column(u"Warranty1"));
    });
    op.step([&] {
        view_.FeatureButtonStatus(u"ShowFeatures", 1);
        view_.FeatureButtonStatus(u"Marketing", 0);
        view_.FeatureViewShown(true);
        LoadPictograms(ean);
    });
    op.step([&] {
        if (PictogramCount() > 0) {
            view_.FeatureButtonHidden(u"Marketing", false);
            return;
        }
        view_.FeatureButtonHidden(u"Marketing", true);
        if (!product.ProductRecord.empty() && PictogramsInLabel()) {
            plainMessage(u"Zu dem ausgew\u00E4hlten Produkt sind keine Piktogramme hinterlegt, die in die aktuelle "
                         u"Vorlage \u00FCbernommen werden k\u00F6nnen. M\u00F6chten Sie eine andere Vorlage verwenden, "
                         u"brechen Sie die Preisschild-Erstellung ab und klicken dann auf 'Vorlage w\u00E4hlen'.");
        }
    });
    op.step([&] {
        if (!s.LoadingLabel) UpdatePictogramsInLabel();
    });
    // A page filled anew shows the product's features in its feature cells,
    // not only in the grid beside it (a host's outside values spread theirs
    // over the same cells afterwards).
    op.step([&] {
        if (!iKeepContent) spreadGridFeatures();
    });
    op.step([&] { refuseCutText(false); });
    op.step([&] { win::DoEvents(); });
}

void LabelDocuments::fillFeatureGrid(const Text& iEAN, Long iCountry, const Text& iWGrID, const Text& iFGrID) {
    vlkGen::kefGeneric& gen = services_.generic();
    const std::shared_ptr<platform::grid::IGrid> grid = editor_.FeatureGrid();
    if (!grid) return;
    grid->Rows(1);
    if (!featureFiller_) featureFiller_ = std::make_shared<vlkData::kefDataGrid>();
    featureFiller_->SetUp(grid, host_.MainWindow(), {}, 0, -1);
    featureFiller_->ModifyData(vlkData::BuildCombinedFeatureColumn);
    Text question = u"feature fast cdd" + CStr(iCountry) + u" ean" + iEAN + u" wgs";
    const Long goodsGroup = CLng(gen.CorrectDBL(iWGrID));
    const Long featureGroup = CLng(gen.CorrectDBL(iFGrID));
    if (goodsGroup > 0) question += u" iwg" + CStr(goodsGroup);
    if (featureGroup > 0) question += u" fgi" + CStr(featureGroup);
    featureFiller_->StartQuestion(question, library().login, true, false);
    featureFiller_->SetUp(grid, host_.MainWindow(), {}, 0, -1);
}

void LabelDocuments::FillPageWithExternalValues(Text& ioValues) {
    placeExternalValues(ioValues);
    // Lines left out of the feature cells are named by the placing; a text
    // cut at the bottom of any text cell is another line, named once here.
    refuseCutText(false);
}

void LabelDocuments::placeExternalValues(Text& ioValues) {
    Operation op = operation(u"FillPageWithExternalValues");
    kefCell& cells = editor_.PageCell();
    vlkGen::zofStruc& codec = services_.struc();
    Long slots[FeatureSlots];
    std::fill(std::begin(slots), std::end(slots), -1);

    // The items of a list up to the first empty one, as feature lines.
    auto listLines = [&](Text list) {
        std::vector<FeatureLine> lines;
        while (true) {
            Text item = rec::field(codec, list, u"Item");
            ReplaceEntities(item);
            if (item.empty()) break;
            lines.push_back({item, rec::property(codec, list, u"Item", u"Bullet")});
            const size_t end = list.find(u"</Item>");
            if (end == Text::npos) break;
            list = list.substr(end + 7);
        }
        return lines;
    };

    for (Long i = 0; !op.left() && i < cells.CellCount(); ++i) {
        op.step([&] {
            const Text mapping = cells.Mapping(i);
            Long slot = -1;
            if (mapping == FeatureMapping &&
                wholeNumber(platform::Replace(cells.Pattern(i), u"= Features", u""), slot) && slot >= 0 &&
                slot < FeatureSlots) {
                slots[slot] = i;
                return;
            }
            const Text key = mapping.empty() ? cells.LogicName(i) : mapping;
            Text value = rec::field(codec, ioValues, key);
            ReplaceEntities(value);
            if (value.empty()) {
                const Text list = rec::struc(codec, ioValues, key);
                if (!list.empty()) value = featureLinesText(listLines(list));
            }
            if (value.empty()) return;
            const Long kind = cells.TypeID(i);
            // A text cell's emptied control takes the value and gives back
            // its whole rich text; a cell without one takes the value as is.
            auto throughControl = [&](const std::function<void(richtext::TextControl&)>& put) {
                const auto control = textControlOf(i);
                if (!control) {
                    cells.Value(i, true, value);
                    return;
                }
                control->setText(u"");
                control->setSelStart(0);
                put(*control);
                cells.Value(i, true, editor_.TextRTF(*control));
            };
            if (value.find(u'\r') != Text::npos && value.find(u'\n') != Text::npos) {
                throughControl([&](richtext::TextControl& control) {
                    for (const FeatureLine& line : parseFeatureLines(value)) {
                        placeFeatureLine(control, i, line.text, line.bullet);
                    }
                });
            } else if (kind == idPic) {
                cells.CellProperty(i, u"Source", u"file");
                cells.Pattern(i, Text());
                cells.Value(i, true, value);
            } else if (kind == idTxt) {
                throughControl([&](richtext::TextControl& control) { control.setSelText(value); });
            } else {
                cells.Value(i, true, value);
            }
        });
    }
    if (op.left()) return;
    std::vector<FeatureLine> lines;
    op.step([&] {
        const Text list = rec::struc(codec, ioValues, FeatureMapping);
        if (!list.empty()) lines = listLines(list);
    });
    if (lines.empty()) return;
    // Each feature cell takes whole lines while they fit its height; a line
    // that wraps past it makes the cell start again with a budget lowered by
    // the lines it ran over, and opens the next cell itself.
    size_t next = 0;
    // The lines not shown: each one that does not fit even an empty cell,
    // and those left over after the last feature cell; all are named.
    std::vector<Text> lost;
    for (Long slot = 1; !op.left() && slot < FeatureSlots; ++slot) {
        const Long cell = slots[slot];
        if (cell < 0) continue;
        op.step([&] {
            const auto control = textControlOf(cell);
            if (!control) return;
            // The budget is what the page shows of the cell: its view's
            // height, not the text control's, which is twice as high for
            // editing in place.
            Long height = editor_.CellViewHeight(viewIndexOf(cell));
            if (height < 0) {
                win::RECT box{};
                win::GetClientRect(control->hWnd(), &box);
                height = box.bottom - box.top;
            }
            const platform::Integer zoom = control->zoomFactor() > 0 ? platform::Integer(control->zoomFactor()) : 100;
            const double points = control->selFontSize();
            const Long shown = editor_.GetNumberLines(height, control->selFontName(),
                                                      static_cast<platform::Integer>(std::lround(points)),
                                                      lineMeasure(points), zoom);
            // The cell shows lines [from, to) again, from an empty control.
            const auto placeAgain = [&](size_t from, size_t to) {
                control->setText(u"");
                control->setSelStart(0);
                for (size_t k = from; k < to; ++k) placeFeatureLine(*control, cell, lines[k].text, lines[k].bullet);
                return control->lineCount();
            };
            for (;;) {
                Long budget = shown;
                Long count = placeAgain(next, next);
                const size_t first = next;
                bool overflow = false;
                while (next < lines.size()) {
                    if (count == budget + 1) break;
                    if (count > budget + 1) {
                        overflow = true;
                        break;
                    }
                    placeFeatureLine(*control, cell, lines[next].text, lines[next].bullet);
                    count = control->lineCount();
                    ++next;
                }
                if (overflow) {
                    budget -= count - budget - 1;
                    next = first;
                    count = placeAgain(first, first);
                    while (next < lines.size() && count < budget + 1) {
                        placeFeatureLine(*control, cell, lines[next].text, lines[next].bullet);
                        count = control->lineCount();
                        ++next;
                    }
                }
                // No line is drawn past the cell's bottom: the lines that run
                // past it come out again and open the next cell.
                while (count > shown + 1 && next > first) count = placeAgain(first, --next);
                if (next > first || next == lines.size() || shown < 1) break;
                // The empty cell took not even its first line: shown alone it
                // fits (the cell shows it), or it fits no cell of this
                // height and is shown nowhere, the cell going on with the
                // lines after it.
                if (placeAgain(next, next + 1) <= shown + 1) {
                    ++next;
                    break;
                }
                placeAgain(next, next);
                lost.push_back(lines[next].text);
                ++next;
            }
            cells.Value(cell, true, editor_.TextRTF(*control));
        });
    }
    for (; next < lines.size(); ++next) lost.push_back(lines[next].text);
    if (!lost.empty()) refuseEach(kTextFeatureLineLost, lost);
}

void LabelDocuments::placeFeatureLine(richtext::TextControl& control, Long iCellIndex, const Text& iText,
                                      const Text& iBullet) {
    const Long at = control.selStart();
    Long bullet = 0;
    if (bulletWanted(iBullet)) bullet = editor_.zzzAddBullet(control, iCellIndex);
    control.setSelText(iText + u"\r\n");
    control.setSelStart(at + platform::Len(iText) + bullet + 1);
}

}  // namespace vlkCellEd
