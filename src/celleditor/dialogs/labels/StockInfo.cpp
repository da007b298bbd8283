// The search window's stock information: a symbol per product in the
// product view, the stock grid of the product under the mouse, the copy of
// an article number, the ordering page of a stock system and the timer that
// hides the stock grid when the mouse has left it.
#include <algorithm>
#include <limits>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Files.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/form/Clipboard.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/forms/lists/ImageList.h"
#include "platform/gdi/Gdi.h"
#include "platform/grid/Grid.h"
#include "platform/imaging/StdPicture.h"
#include "platform/win/messages/Input.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/dialogs/labels/frmSavedLables.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace forms = platform::forms;
namespace gdi = platform::gdi;
namespace win = platform::win;
using platform::Integer;
using platform::grid::IGrid;
using vlk::common::Operation;

namespace {

constexpr Long SymbolSize = 10;  // the sheet's symbols, pixels
constexpr Long StockColumnWidth = 15;
constexpr Long CopyColumnWidth = 20;
constexpr TextView StockSignField = u"StockInfoSign";
constexpr TextView StocksInfoField = u"StocksInfo";
constexpr TextView StockCodesField = u"StockInfoCodes";
constexpr TextView RightsPrefix = u"stockinfo rights ";
constexpr TextView StocksQuestion = u"productstocks";
constexpr TextView StocksFallback = u"strucsql SELECT StockID, StockName, HasOrderService FROM Stocks";

// Only "mid" and letters or digits is asked for, so nothing else reaches
// the question.
bool isMediaID(const Text& id) {
    if (id.size() <= 3 || !platform::startsWithNoCase(id, u"mid")) return false;
    return std::all_of(id.begin() + 3, id.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

Text before(const Text& text, char16_t mark) {
    const size_t at = text.find(mark);
    return at == Text::npos ? text : text.substr(0, at);
}

// Replaces every occurrence of a word in any case.
Text replaceNoCase(const Text& text, const Text& word, const Text& by) {
    return platform::Replace(text, word, by, 1, -1, platform::vbTextCompare);
}

// A box's picture that is not empty; Nothing otherwise.
ObjectRef pictureOf(const forms::PictureBox& box) {
    const ObjectRef picture = box.Picture();
    const platform::imaging::StdPicture* p = platform::imaging::PictureOf(picture);
    return p && !p->picture().empty() ? picture : nullptr;
}

// The copy symbol: two overlapping sheets.
ObjectRef copySymbol() {
    gdi::HDC screen = gdi::GetDC(nullptr);
    gdi::HBITMAP bm = gdi::CreateCompatibleBitmap(screen, 16, 16);
    gdi::HDC dc = gdi::CreateCompatibleDC(screen);
    gdi::ReleaseDC(nullptr, screen);
    gdi::HGDIOBJ old = gdi::SelectObject(dc, bm);
    gdi::HBRUSH white = gdi::CreateSolidBrush(0xFFFFFF), grey = gdi::CreateSolidBrush(0x808080);
    const gdi::RECT all{0, 0, 16, 16}, back{2, 1, 11, 12}, backInside{3, 2, 10, 11}, front{5, 4, 14, 15},
        frontInside{6, 5, 13, 14};
    gdi::FillRect(dc, &all, white);
    gdi::FillRect(dc, &back, grey);
    gdi::FillRect(dc, &backInside, white);
    gdi::FillRect(dc, &front, grey);
    gdi::FillRect(dc, &frontInside, white);
    gdi::DeleteObject(white);
    gdi::DeleteObject(grey);
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return platform::imaging::MakePicture(gdi::PictureFromBitmap(bm));
}

}  // namespace

// The stock grid's click, passed on to the window.
struct frmSavedLables::StockSink : platform::grid::GridEvents {
    explicit StockSink(frmSavedLables& w) : window(w) {}
    void Click() override { window.grdStock_Click(); }
    frmSavedLables& window;
};

void frmSavedLables::addStockControls() {
    auto& hider = add<forms::Timer>(u"tmrStockGridHider");
    hider.Interval(1000);
    hider.Enabled(false);
    auto& symbols = add<forms::ImageListControl>(u"imlSymbols");
    symbols.listImages()->Add(platform::Variant::missing(), platform::Variant::missing(), copySymbol());
    // The symbol sheet and the painter of one symbol, hidden, in pixels.
    for (const bool loader : {true, false}) {
        auto& box = loader ? add<forms::PictureBox>(u"picLoader", nullptr, 0) : add<forms::PictureBox>(u"picPainter");
        box.Visible(false);
        box.BorderStyle(0);
        box.ScaleMode(forms::vbPixels);
    }
    stockSink_ = std::make_shared<StockSink>(*this);
    static_cast<forms::GridView&>(control(u"grdStock")).grid().events().connect(stockSink_);
}

IGrid& frmSavedLables::grdStock() const { return static_cast<forms::GridView&>(control(u"grdStock")).grid(); }

Text frmSavedLables::COALESCE(std::initializer_list<Text> iValues) {
    for (const Text& v : iValues) {
        if (!v.empty()) return v;
    }
    return {};
}

Long frmSavedLables::FieldGridIndex(const Text& iField) {
    const Text key = platform::LCase(iField);
    for (size_t i = 0; i < products_.names.size(); ++i) {
        if (platform::LCase(products_.names[i]) != key) continue;
        return Long(i) < grdLableSelection().Cols() ? Long(i) : 0;
    }
    return 0;
}

void frmSavedLables::PainterClear(Long iWidth, Long iHeight) {
    auto& painter = static_cast<forms::PictureBox&>(control(u"picPainter"));
    painter.AutoRedraw(false);
    painter.Picture(nullptr);
    const Long width = iWidth * win::TwipsPerPixelX(), height = iHeight * win::TwipsPerPixelY();
    if (Long(painter.Width()) != width || Long(painter.Height()) != height) {
        painter.Width(platform::Single(width));
        painter.Height(platform::Single(height));
    }
    painter.AutoRedraw(true);
    painter.Cls();
}

ObjectRef frmSavedLables::GetIMLPicture(Integer iLoader, Long iCol, Long iRow, Long iHeight, Long iWidth) {
    PainterClear(iWidth, iHeight);
    auto& painter = static_cast<forms::PictureBox&>(control(u"picPainter"));
    auto& loader = static_cast<forms::PictureBox&>(control(u"picLoader", iLoader));
    const ObjectRef sheet = pictureOf(loader);
    if (iCol < 0 || iRow < 0 || !sheet) return platform::imaging::MakePicture({});
    // The sheet drawn shifted so that the wanted symbol lies at the origin;
    // the painter's size cuts the rest off.
    // In floating point: a far row's offset does not fit a Long.
    painter.PaintPicture(sheet, platform::Single(-double(iCol) * iWidth), platform::Single(-double(iRow) * iHeight));
    return painter.Image();
}

ObjectRef frmSavedLables::GetStockPicture(const Text& iEntry, bool iPerStock) {
    Long col = 0, row = 0;
    if (iPerStock) {
        const size_t hash = iEntry.find(u'#');
        if (iEntry.empty() || hash == Text::npos || hash + 1 >= iEntry.size()) return GetIMLPicture(0, -1, -1, 10, 10);
        col = Long(iEntry[hash + 1]) - 65;
        const double number = services_.generic().CorrectDBL(iEntry.substr(0, hash));
        // A state below "A" or a stock number outside 1 to the largest Long
        // (or not a number at all) has no symbol.
        if (col < 0 || !(number >= 1 && number <= double(std::numeric_limits<Long>::max())))
            return GetIMLPicture(0, -1, -1, SymbolSize, SymbolSize);
        row = Long(number) - 1;
    } else {
        col = iEntry.find(u'G') != Text::npos ? 1 : 0;
    }
    return GetIMLPicture(0, col, row, SymbolSize, SymbolSize);
}

void frmSavedLables::LoadImageListContainerFromDataBase(const Text& iMediaID, forms::PictureBox& iBox) {
    Operation op{u"frmSavedLables", u"LoadImageListContainerFromDataBase"};
    if (!isMediaID(iMediaID)) return;
    Text bytes;
    op.step([&] {
        Text reply = ask(u"picture " + iMediaID);
        bytes = records::field(services_.struc(), reply, u"file");
    });
    if (bytes.empty() || op.left()) return;
    Text file;
    op.step([&] {
        // A new file of the user's own, created exclusively; gone after loading.
        file = services_.files().SystemTempFile(u"vlk");
        // The reply's text carries one byte per character (the server's
        // single-byte code): written back byte for byte.
        const std::string raw = platform::toAnsi(bytes);
        const platform::Bytes content(raw.begin(), raw.end());
        Long start = 1, length = Long(content.size());
        services_.files().ByteFile(file, start, length, content);
        services_.generic().LoadPictureBox(file, std::static_pointer_cast<platform::com::Object>(iBox.shared_from_this()),
                                           false, true);
    });
    if (!file.empty()) platform::files::deleteFile(file);
}

void frmSavedLables::ShowStockResults() {
    Operation op{u"frmSavedLables", u"ShowStockResults"};
    IGrid& grid = grdLableSelection();
    auto& loader = static_cast<forms::PictureBox&>(control(u"picLoader", 0));
    op.step([&] {
        if (!pictureOf(loader)) LoadImageListContainerFromDataBase(StockSymbolMediaID, loader);
    });
    Long column = -1;
    for (size_t i = 0; i < products_.names.size() && Long(i) < grid.Cols(); ++i) {
        if (products_.names[i] == StockSignField || products_.names[i] == StocksInfoField) {
            column = Long(i);
            break;
        }
    }
    if (column < 0) return;
    op.step([&] { grid.ColAlignment(column, platform::grid::AlignRightCenter); });
    for (Long r = 1; r < grid.Rows(); ++r) {
        op.step([&] {
            const Text entry = grid.TextMatrix(r, column);
            if (platform::Trim(entry).empty()) return;
            grid.Cell(platform::grid::CellPicture, r, column, r, column, platform::Variant(GetStockPicture(entry, false)));
            grid.Cell(platform::grid::CellPictureAlignment, r, column, r, column,
                      platform::Variant(Long(platform::grid::AlignCenterCenter)));
            grid.Cell(platform::grid::CellData, r, column, r, column, platform::Variant(entry));
            grid.TextMatrix(r, column, {});
        });
    }
    op.step([&] {
        grid.ColHidden(column, false);
        grid.ColWidth(column, StockColumnWidth * win::TwipsPerPixelX());
    });
}

Text frmSavedLables::stockField(const Text& iStockID, const Text& iField) {
    Long idColumn = -1, fieldColumn = -1;
    for (size_t i = 0; i < stocks_.names.size(); ++i) {
        if (platform::LCase(stocks_.names[i]) == u"stockid") idColumn = Long(i);
        if (platform::LCase(stocks_.names[i]) == platform::LCase(iField)) fieldColumn = Long(i);
    }
    if (idColumn < 0 || fieldColumn < 0) return {};
    for (const auto& row : stocks_.rows) {
        if (size_t(idColumn) < row.size() && row[size_t(idColumn)] == iStockID)
            return size_t(fieldColumn) < row.size() ? row[size_t(fieldColumn)] : Text();
    }
    return {};
}

void frmSavedLables::ShowStockInfoGrid(Long iRow) {
    Operation op{u"frmSavedLables", u"ShowStockInfoGrid"};
    IGrid& products = grdLableSelection();
    IGrid& stock = grdStock();
    auto& stockView = control(u"grdStock");
    const Long signColumn = FieldGridIndex(Text(StockSignField));
    const Long codesColumn = FieldGridIndex(Text(StockCodesField));
    Text entries, codes;
    op.step([&] {
        entries = products.Cell(platform::grid::CellData, iRow, signColumn).toText();
        if (!entries.empty() && entries.back() == u'|') entries.pop_back();
        codes = codesColumn > 0 ? products.TextMatrix(iRow, codesColumn) : Text();
    });
    if (entries.empty() || op.left()) return;
    if (stockView.Tag() == codes && !codes.empty()) {
        stockView.Visible(true);
        products.Refresh();
        return;
    }
    op.step([&] {
        products.Row(iRow);
        products.Col(signColumn);
    });
    const std::vector<Text> articles = platform::Split(codes, u"|");
    op.step([&] {
        // Asked again while it holds no stock: an empty or failed reply
        // must not leave the window without stock names for good.
        if (!stocks_.rows.empty()) return;
        stocks_ = table(ask(Text(StocksQuestion)));
        if (stocks_.rows.empty()) stocks_ = table(ask(Text(StocksFallback)));
    });
    const std::vector<Text> list = platform::Split(entries, u"|");
    Text rights, rows;
    Long height = 0;
    op.step([&] {
        stock.Clear();
        stock.Cols(4);
        stock.Rows(Long(list.size()) + 1);
        stock.RowHidden(0, true);
        const ObjectRef copy = static_cast<forms::ImageListControl&>(control(u"imlSymbols"))
                                   .listImages()
                                   ->Item(platform::Variant(Long(1)))
                                   ->Picture();
        height = stock.GridLineWidth() * win::TwipsPerPixelY();
        for (size_t d = 0; d < list.size(); ++d) {
            const Long row = Long(d) + 1;
            const Text& entry = list[d];
            const Text s = before(entry, u'#');
            if (services_.generic().CorrectBool(stockField(s, u"HasOrderService"))) {
                rights += u" " + s;
                rows += s + u":" + platform::CStr(Long(d)) + u"|";
            }
            const Text article = d < articles.size() ? articles[d] : Text();
            stock.Cell(platform::grid::CellPicture, row, 0, row, 0, platform::Variant(GetStockPicture(entry, true)));
            stock.TextMatrix(row, 1, COALESCE({stockField(s, u"StockOrderLabel"), stockField(s, u"StockName")}));
            stock.TextMatrix(row, 2, u"Art.Nr.: " + article);
            stock.Cell(platform::grid::CellPicture, row, 3, row, 3, platform::Variant(copy));
            stock.Cell(platform::grid::CellData, row, 0, row, 0, platform::Variant(entry));
            stock.Cell(platform::grid::CellData, row, 3, row, 3, platform::Variant(article));
            stock.Cell(platform::grid::CellFontUnderline, row, 0, row, 2, platform::Variant(false));
            height += stock.RowHeight(row) + stock.GridLineWidth() * win::TwipsPerPixelY();
        }
    });
    op.step([&] {
        if (rights.empty()) return;
        rows = u"|" + rows;
        const Text reply = ask(u"stockinfo rights" + rights);
        if (!platform::startsWithNoCase(reply, RightsPrefix)) return;
        for (const Text& token : platform::Split(reply.substr(RightsPrefix.size()), u" ")) {
            const std::vector<Text> parts = platform::Split(token, u":");
            if (parts.size() != 2 || parts[1] != u"1") continue;
            const size_t at = rows.find(u"|" + parts[0] + u":");
            if (at == Text::npos) continue;
            const size_t from = rows.find(u':', at) + 1, to = rows.find(u'|', from);
            const Long d = Long(services_.generic().CorrectDBL(rows.substr(from, to - from)));
            if (d + 1 < stock.Rows()) stock.Cell(platform::grid::CellFontUnderline, d + 1, 0, d + 1, 2, platform::Variant(true));
        }
    });
    op.step([&] {
        stock.AutoSize(1, 2);
        stock.ColWidth(3, CopyColumnWidth * win::TwipsPerPixelX());
        Long width = 0;
        for (Long c = 0; c < stock.Cols(); ++c) width += stock.ColWidth(c) + stock.GridLineWidth() * win::TwipsPerPixelX();
        // The stock grid's upper left corner at the hovered cell's lower right.
        auto& view = control(u"grdLableSelection");
        const platform::Single x = view.Left() + ScaleX(platform::Single(products.CellLeft() + products.CellWidth()),
                                                        forms::vbTwips, ScaleMode());
        const platform::Single y = view.Top() + ScaleY(platform::Single(products.CellTop() + products.CellHeight()),
                                                       forms::vbTwips, ScaleMode());
        stockView.Move(x, y, ScaleX(platform::Single(width), forms::vbTwips, ScaleMode()),
                       ScaleY(platform::Single(height), forms::vbTwips, ScaleMode()));
        stockView.ZOrder();
        stock.Refresh();
        stockView.Tag(codes);
        stockView.Visible(true);
        products.Refresh();
    });
}

Text frmSavedLables::stockAddress(const Text& iTemplate, const Text& iStock, const Text& iArticle) {
    auto encoded = [&](Text value) {
        services_.crypt().Code(value, vlkGen::URLEncoded);
        return value;
    };
    Text address = replaceNoCase(iTemplate, u"[StockCode]", encoded(iArticle));
    address = replaceNoCase(address, u"[StockID]", encoded(iStock));
    address = replaceNoCase(address, u"[CustID]", encoded(platform::CStr(CustomerID)));
    address = platform::Replace(address, u"shellhttp ", u"");
    const Text from = GenRegistry()->Value(StockServicesHostSetting, {}, CellEdKey);
    const Text to = GenRegistry()->Value(StockPortalHostSetting, {}, CellEdKey);
    if (!from.empty() && !to.empty()) address = replaceNoCase(address, from, to);
    // The shell's command takes "(" address "|" window ")": an address that
    // could end it early, or that is no web page, opens nothing.
    const Text lower = platform::LCase(address);
    const bool web = lower.substr(0, 7) == u"http://" || lower.substr(0, 8) == u"https://";
    if (!web || address.find_first_of(u")|") != Text::npos) return {};
    return address;
}

void frmSavedLables::openStockPage(const Text& iAddress) {
    if (!shellCommand_) {
        try {
            shellCommand_ = platform::com::CreateObject(u"vlkWayglass.vlkJUXCMD");
        } catch (const platform::Error&) {
            return;  // no shell: nothing opens, and nobody is told
        }
    }
    if (!shellCommand_) return;
    platform::com::invoke(shellCommand_, u"Execute", platform::com::VbMethod,
                          {platform::Variant(u"openchildwindow(" + iAddress + u"|_stockinfo)")});
}

void frmSavedLables::grdStock_Click() {
    Operation op{u"frmSavedLables", u"grdStock_Click"};
    IGrid& stock = grdStock();
    const Long row = stock.Row(), col = stock.Col();
    if (row < 1 || row >= stock.Rows()) return;
    if (col == 3) {
        op.step([&] {
            const auto clipboard = forms::TheClipboard();
            clipboard->Clear();
            clipboard->SetText(stock.Cell(platform::grid::CellData, row, 3).toText());
        });
        return;
    }
    if (col != 1 && col != 2) return;
    if (!stock.Cell(platform::grid::CellFontUnderline, row, col).toBool()) return;
    op.step([&] {
        const Text number = before(stock.Cell(platform::grid::CellData, row, 0).toText(), u'#');
        const Text article = stock.Cell(platform::grid::CellData, row, 3).toText();
        const Text reply = ask(u"stockinfo request  sti" + number + u" sic" + article);
        if (reply.empty()) return;
        const Text address = stockAddress(reply, number, article);
        if (!address.empty()) openStockPage(address);
    });
}

void frmSavedLables::tmrStockGridHider_Timer() {
    auto& stockView = control(u"grdStock");
    if (!stockView.Visible()) return;
    IGrid& products = grdLableSelection();
    win::POINT cursor{};
    win::GetCursorPos(&cursor);
    gdi::RECT r{};
    win::GetWindowRect(stockView.hWnd(), &r);
    bool hide = products.MouseCol() < 0 || cursor.x > r.right || cursor.y > r.bottom;
    if (!hide && products.Row() > 0 && products.Row() < products.Rows()) {
        const Long rowPixels = products.RowHeight(products.Row()) / win::TwipsPerPixelY();
        hide = cursor.y < r.top - rowPixels;
    }
    if (hide) stockView.Visible(false);
}

void frmSavedLables::Timer_Timer(forms::Control& sender) {
    if (sender.Name() == u"tmrStockGridHider") tmrStockGridHider_Timer();
}

}  // namespace vlkCellEd
