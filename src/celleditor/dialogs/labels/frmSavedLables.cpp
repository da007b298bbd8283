// The product and label search window on the forms toolkit: the server's
// table replies go into one grid that the tabs filter, the buttons hand the
// choice back through ShowWithData's result.
#include "src/celleditor/dialogs/labels/frmSavedLables.h"

#include <algorithm>
#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/DateTime.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/conversion/Format.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Factory.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/controls/TextBox.h"
#include "platform/forms/controls/VlkCtrls.h"
#include "platform/forms/form/Menu.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/forms/lists/ImageList.h"
#include "platform/grid/Grid.h"
#include "platform/win/dialogs/Dialogs.h"
#include "src/celleditor/dialogs/parts/DialogParts.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "vlkGen/GenericEnums.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkRights/RightsEnums.h"

namespace vlkCellEd {

namespace forms = platform::forms;
using platform::Integer;
using platform::grid::IGrid;
using vlk::common::Operation;

using dialogparts::inputControls;

namespace {

constexpr char16_t WindowCaption[] = u"Produkt- und Preisschildsuche";
constexpr char16_t ProductTab[] = u"Produkte";
constexpr char16_t OwnLabelsTab[] = u"Eigene Schilder ";
constexpr char16_t OpenProduct[] = u"Produkt &aufrufen";
constexpr char16_t NoResult[] = u"Es wurden keine Schilder gefunden.\r\n";
constexpr Long TabStripSetting = 22;
constexpr Integer Hourglass = 11;
constexpr Long PreparedProductColumns = 22;
constexpr Long LabelColumns = 8;
constexpr Long NarrowWidth = 8071;

// The texts of the language library the window shows, with the German
// wording for a window that has no language source.
struct LanguageText {
    Long id;
    const char16_t* german;
};
constexpr LanguageText Texts[] = {
    {3091, u"&Neues Schild"},
    {3092, u"Schild a&ufrufen"},
    {3093, u"&Abbrechen"},
    {3094, u"Schild &l\u00F6schen"},
    {3096, u"Sind Sie sicher, dass Sie das gew\u00E4hlte Schild l\u00F6schen wollen?"},
    {3097, u"ACHTUNG"},
    {3263, u"gefundene Schilder"},
    {3264, u"Format"},
    {3265, u"Letzte \u00C4nderung"},
    {3266, u"Artikel"},
    {frmSavedLables::SetLableFailedText, u"Die \u00C4nderung konnte auf dem Server nicht ausgef\u00FChrt werden."},
};

const char16_t* const ShownProductFields[] = {
    u"DateOfExpireSHT", u"HeadOfWGr",     u"NameOfTradeMark", u"NameOfProduct1", u"FeatureFlagSHT", u"PictureFlagSHT",
    u"LableFlagSHT",    u"VK1",           u"PriceTypeSign",   u"NameOfColor",    u"NameOfProduct2", u"InfoCode"};

Text productHeader(const Text& field) {
    const Text lower = platform::LCase(field);
    for (const char16_t* empty : {u"countryidf", u"stockinfocodes", u"stockinfosign", u"dateofexpiresht",
                                  u"pricetypesign", u"infocode"}) {
        if (lower == empty) return {};
    }
    static const std::pair<const char16_t*, const char16_t*> named[] = {
        {u"headofwgr", u"Warengruppe"}, {u"nameoftrademark", u"Marke"},   {u"nameofproduct1", u"Artikelbezeichnung"},
        {u"featureflagsht", u"F"},      {u"pictureflagsht", u"B"},        {u"lableflagsht", u"S"},
        {u"vk1", u"VK"},                {u"nameofcolor", u"Farbe"},       {u"nameofproduct2", u"Name 2"}};
    for (const auto& [name, header] : named) {
        if (lower == name) return header;
    }
    return field;
}

bool isShownProductField(const Text& field) {
    return std::any_of(std::begin(ShownProductFields), std::end(ShownProductFields),
                       [&](const char16_t* name) { return field == name; });
}

// "?:\*" or "\\*": a drive or network path.
bool isTemplatePath(const Text& text) {
    return (text.size() >= 2 && text[1] == u':') || (text.size() >= 2 && text[0] == u'\\' && text[1] == u'\\');
}

bool isLetter(char16_t c) {
    const char16_t lower = (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    return lower >= u'a' && lower <= u'z';
}
using platform::isDigit;

// The search words go into the question's own markup: its brackets and
// control characters become blanks.
Text questionWords(Text words) {
    for (char16_t& c : words) {
        if (c == u'<' || c == u'>' || c < 0x20 || c == 0x7F) c = u' ';
    }
    return words;
}

// "YYYYMMDD" of the day twelve months before today.
Text yearBefore() {
    const platform::Date then = platform::DateAdd(u"m", -12, platform::Today());
    return platform::Format(platform::Variant(then), u"yyyymmdd");
}

// A step the tab click may lose (the focus of a window not shown, a row
// the grid lacks): the view is filled as far as it goes, without a report.
template <class Body>
void resume(Body&& body) {
    try {
        body();
    } catch (const platform::Error&) {
    }
}

}  // namespace

// The grid's events, passed on to the window.
struct frmSavedLables::Sink : platform::grid::GridEvents {
    explicit Sink(frmSavedLables& w) : window(w) {}
    void DblClick() override { window.grid_DblClick(); }
    void MouseUp(Integer& button, Integer&, platform::Single&, platform::Single&) override {
        window.grid_MouseUp(button);
    }
    void MouseMove(Integer&, Integer&, platform::Single&, platform::Single&) override { window.grid_MouseMove(); }
    frmSavedLables& window;
};

Text frmSavedLables::LanguageString(Long iTextID) const {
    if (Language) {
        const Text translated = Language(iTextID);
        if (!translated.empty()) return translated;
    }
    for (const LanguageText& t : Texts) {
        if (t.id == iTextID) return t.german;
    }
    return {};
}

frmSavedLables::frmSavedLables() : Form(u"frmSavedLables") {
    Caption(WindowCaption);
    Width(9600);
    Height(6600);
    StartUpPosition(forms::vbStartUpOwner);
    auto& tabs = add<forms::kefTAB>(u"kefTAB1");
    tabs.Move(120, 120, 9240, 315);
    auto& grid = add<forms::GridView>(u"grdLableSelection");
    grid.Move(120, 435, 9240, 4400);
    auto& stock = add<forms::GridView>(u"grdStock");
    stock.Visible(false);
    auto& frame = add<forms::Frame>(u"fraSearch");
    frame.BorderStyle(0);
    auto& label = add<forms::Label>(u"lblSearch", &frame);
    label.Caption(u"Such&begriff :   ");
    label.AutoSize(true);
    auto& archive = add<forms::CheckBox>(u"chkArchive", &frame);
    archive.Caption(u"Archivsuche");
    // One line each, within the search frame's 375 twips.
    archive.Move(0, 45, 1200, 255);
    add<forms::TextBox>(u"txtsearch", &frame).Move(0, 0, 3000, 315);
    auto& search = add<forms::CommandButton>(u"btnSearch", &frame);
    search.Caption(u"Su&chen");
    search.Width(1215);
    search.Height(375);
    search.Visible(false);
    for (Integer i = 0; i < 5; ++i) {
        auto& b = add<forms::CommandButton>(u"btnAction", nullptr, i);
        b.Width(1575);
        b.Height(375);
    }
    btnAction(1).Default(true);
    btnAction(2).Cancel(true);
    auto& menu = add<forms::Menu>(u"mnuContext");
    menu.Caption(u"mnuContext");
    menu.Visible(false);
    auto& rename = add<forms::Menu>(u"mnuContextRename");
    rename.ParentMenu(&menu);
    rename.Caption(u"&Umbenennen");
    addStockControls();
    sink_ = std::make_shared<Sink>(*this);
    grid.grid().events().connect(sink_);
    server_ = [](const Text& q) { return callDataServer(q); };
}

frmSavedLables::~frmSavedLables() = default;

forms::kefTAB& frmSavedLables::kefTAB1() const { return static_cast<forms::kefTAB&>(control(u"kefTAB1")); }
IGrid& frmSavedLables::grdLableSelection() const {
    return static_cast<forms::GridView&>(control(u"grdLableSelection")).grid();
}
forms::TextBox& frmSavedLables::txtsearch() const { return static_cast<forms::TextBox&>(control(u"txtsearch")); }
forms::CommandButton& frmSavedLables::btnAction(Integer index) const {
    return static_cast<forms::CommandButton&>(control(u"btnAction", index));
}
forms::CommandButton& frmSavedLables::btnSearch() const {
    return static_cast<forms::CommandButton&>(control(u"btnSearch"));
}
forms::CheckBox& frmSavedLables::chkArchive() const { return static_cast<forms::CheckBox&>(control(u"chkArchive")); }
forms::Menu& frmSavedLables::mnuContextRename() const {
    return static_cast<forms::Menu&>(control(u"mnuContextRename"));
}

bool frmSavedLables::allowed(Long access) { return UserHoldsRight(vlkRights::RightCellEditorPlugIn, access); }

Text frmSavedLables::ask(const Text& question) { return server_ ? server_(question) : Text(); }

frmSavedLables::Table frmSavedLables::table(Text reply) {
    Table t;
    if (reply.empty() || !services_.generic().IsStrucString(reply)) return t;
    auto& codec = services_.struc();
    t.rowCount = Long(services_.generic().CorrectDBL(records::field(codec, reply, u"rows")));
    t.names = platform::Split(records::field(codec, reply, u"FLDS"), vlk::common::FieldSeparator());
    if (!t.names.empty() && t.names.back().empty()) t.names.pop_back();
    const Text rows = records::field(codec, reply, u"RS");
    for (const Text& line : platform::Split(rows, vlk::common::RecordSeparator())) {
        if (line.empty() && Long(t.rows.size()) >= t.rowCount) continue;
        std::vector<Text> cells = platform::Split(line, vlk::common::FieldSeparator());
        if (cells.size() > t.names.size() && cells.back().empty()) cells.pop_back();
        t.rows.push_back(std::move(cells));
    }
    if (Long(t.rows.size()) > t.rowCount) t.rows.resize(size_t(std::max<Long>(t.rowCount, 0)));
    return t;
}

void frmSavedLables::Form_Load() {
    Operation op{u"frmSavedLables", u"Form_Load"};
    op.step([&] {
        Caption(WindowCaption);
        for (Integer i = 0; i < 4; ++i) btnAction(i).Caption(LanguageString(3091 + i));
        btnAction(4).Caption(u"&Inhalte \u00FCbernehmen");
        btnSearch().Caption(u"Su&chen");
        txtsearch().Text_({});
    });
    op.step([&] {
        if (!allowed(vlkRights::AccessWrite)) {
            btnAction(0).Visible(false);
            btnAction(3).Visible(false);
            btnAction(4).Visible(false);
            btnAction(1).Caption(OpenProduct);
            mnuContextRename().Visible(false);
        }
    });
    op.step([&] {
        if (const auto manager = inputControls()) {
            manager->AddAll(std::static_pointer_cast<platform::com::Object>(shared_from_this()));
        }
    });
    op.step([&] { btnAction(3).Enabled(allowed(vlkRights::AccessDelete)); });
    result_ = -1;
    op.step([&] { control(u"tmrStockGridHider").Enabled(true); });
}

void frmSavedLables::Form_Activate() { forms::TheScreen()->MousePointer(0); }

void frmSavedLables::Form_QueryUnload(Integer& /*cancel*/, Integer /*unloadMode*/) {
    Operation op{u"frmSavedLables", u"Form_QueryUnload"};
    op.step([&] {
        if (const auto manager = inputControls()) {
            manager->RemoveAllInput(std::static_pointer_cast<platform::com::Object>(shared_from_this()));
        }
    });
    // A waiting ShowWithData finds the window as freshly loaded.
    result_ = -1;
}

Long frmSavedLables::ShowWithData(Text& pData, bool iSearchForLableNames, bool iShow, Long& oSelectedTabIndex,
                                  bool& oLabelExisting, bool& oNoProductTab) {
    Operation op{u"frmSavedLables", u"ShowWithData"};
    Load();
    forms::TheScreen()->MousePointer(Hourglass);
    oNoProductTab = false;
    oLabelExisting = false;
    noProductTab_ = false;
    products_ = {};
    searchText_.clear();
    Text labelReply;
    bool refused = false;
    forms::kefTAB& tabs = kefTAB1();
    if (iSearchForLableNames) {
        searchText_ = pData;
        txtsearch().Text_(pData);
        if (platform::Trim(pData).size() < 2 || pData == u"*") {
            refused = true;
            if (tabs.SelectedIndex() > 0) {
                ShowNoResultMessage();
            } else if (pData.size() > 1) {
                if (!LogoutMode()) {
                    platform::win::MessageBox(0, u"Sie m\u00FCssen mindestens ein Suchfragment eingeben.",
                                              u"Veltmark Brindlet", platform::win::MB_OK);
                }
            } else {
                platform::win::MessageBox(
                    0, u"Sie m\u00FCssen Suchfragmente mit mindestens 2 Zeichen eingeben, um die Suche zu starten.",
                    {}, platform::win::MB_OK);
            }
        }
    } else {
        btnAction(0).Visible(false);
        btnAction(3).Visible(false);
        btnAction(4).Visible(false);
    }
    tabs.Options(TabStripSetting);
    tabs.Clear();
    if (iSearchForLableNames && !refused) {
        tabs.Add(ProductTab, nullptr, {});
        const Text words = questionWords(pData);
        const Text question = chkArchive().Value() != 0
                                  ? u"product search <syntax2KEF>" + words + u"</syntax2KEF>"
                                  : u"product search ( ( dex>" + yearBefore() + u" ) | ( dex<null> ) ) <syntax2KEF>" +
                                        words + u"</syntax2KEF>";
        products_ = table(ask(question));
        tabs.tabCounter(0, products_.rowCount);
        pData = WordBreaker(pData);
        Text labels = u"lables display ";
        for (const Text& word : platform::Split(pData, u" ")) {
            if (!word.empty()) labels += u"lnm*" + word + u"* ";
        }
        if (chkArchive().Value() == 0) labels += u" \u00A7new\u00A7";
        labelReply = ask(labels);
    } else if (!iSearchForLableNames) {
        Text record = pData;
        if (!record.empty() && services_.generic().IsStrucString(record)) {
            searchText_ = pData;
            products_ = table(pData);
            const Table ids = table(record);
            Long at = -1;
            for (size_t i = 0; i < ids.names.size(); ++i) {
                if (ids.names[i] == u"LableID") at = Long(i);
            }
            Text joined;
            for (const auto& row : ids.rows) {
                const Text id = at >= 0 && size_t(at) < row.size() ? row[size_t(at)] : Text();
                joined += u" | lid" + id;
            }
            labelReply = ask(u"lables display " + joined.substr(std::min<size_t>(3, joined.size())));
            noProductTab_ = true;
        } else {
            btnSearch().Default(true);
        }
    }
    nameSearch_ = iSearchForLableNames;
    const Table labels = table(labelReply);
    if (labels.rowCount > 0) tabs.Add(OwnLabelsTab, nullptr, {});
    const Integer own = Integer(ownTab());
    Long poolColumn = -1, customerColumn = -1;
    for (size_t i = 0; i < labels.names.size(); ++i) {
        if (labels.names[i] == u"PriceTagPoolName") poolColumn = Long(i);
        if (labels.names[i] == u"CustomerID") customerColumn = Long(i);
    }
    auto cell = [](const std::vector<Text>& row, Long column) {
        return column >= 0 && size_t(column) < row.size() ? row[size_t(column)] : Text();
    };
    for (const auto& row : labels.rows) {
        const Text pool = cell(row, poolColumn);
        bool known = false;
        for (Integer t = own; t < tabs.Count(); ++t) known = known || tabs.tabKey(t) == pool;
        if (!known && !pool.empty()) tabs.Add(pool, nullptr, pool);
        const Long owner = Long(services_.generic().CorrectDBL(cell(row, customerColumn)));
        for (Integer t = own; t < tabs.Count(); ++t) {
            const bool counts = t == own ? (pool.empty() || owner == CustomerID) : tabs.tabKey(t) == pool;
            if (counts) tabs.tabCounter(t, tabs.tabCounter(t) + 1);
        }
    }
    for (Integer t = 1; t < tabs.Count(); ++t) {
        tabs.tabCaption(t, tabs.tabCaption(t) + u" [" + platform::CStr(tabs.tabCounter(t)) + u"]");
    }
    labelReply_ = labelReply;
    if (noProductTab_) {
        tabs.SelectedIndex(0);
    } else {
        Integer first = tabs.Count();
        for (Integer t = 0; t < tabs.Count(); ++t) {
            if (tabs.tabCounter(t) > 0) {
                first = t;
                break;
            }
        }
        // Nothing found anywhere: the strip ignores a position past its
        // tabs, so the window shows the empty view (and its message) itself.
        if (first < tabs.Count()) tabs.SelectedIndex(first);
        else emptyGrid();
    }
    forms::TheScreen()->MousePointer(0);
    if (!LogoutMode() && iShow) op.step([&] { Show(forms::vbModal); });
    oSelectedTabIndex = tabs.SelectedIndex();
    oNoProductTab = noProductTab_;
    if (tabs.SelectedIndex() == 0 && !noProductTab_) {
        resume([&] {
            IGrid& grid = grdLableSelection();
            oLabelExisting = platform::LCase(grid.TextMatrix(grid.Row(), 10)) == u"s";
        });
    }
    if (LogoutMode()) Hide();
    return result_;
}

Text frmSavedLables::WordBreaker(const Text& iText) {
    enum class Kind { Other, Letter, Digit };
    Text text = iText;
    Kind last = Kind::Other;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u' ') continue;
        if (isLetter(c) || isDigit(c)) {
            const Kind kind = isLetter(c) ? Kind::Letter : Kind::Digit;
            if (last != kind) {
                text.insert(i, 1, u' ');
                ++i;
            }
            last = kind;
        } else {
            text[i] = u' ';
            last = Kind::Other;
        }
    }
    size_t at;
    while ((at = text.find(u"  ")) != Text::npos) text.erase(at, 1);
    return platform::Trim(text);
}

void frmSavedLables::emptyGrid() {
    IGrid& grid = grdLableSelection();
    grid.Rows(0);
    grid.Cols(0);
    resume([&] {
        txtsearch().SetFocus();
        txtsearch().SelStart(0);
        txtsearch().SelLength(Long(txtsearch().Text_().size()));
    });
    if (nameSearch_) ShowNoResultMessage();
    btnAction(1).Default(false);
}

void frmSavedLables::fillGrid(const Table& t) {
    IGrid& grid = grdLableSelection();
    grid.Clear();
    grid.Rows(0);
    grid.Cols(Long(t.names.size()));
    grid.Rows(t.rowCount + 1);
    for (size_t r = 0; r < t.rows.size(); ++r) {
        for (size_t c = 0; c < t.rows[r].size() && c < t.names.size(); ++c) {
            grid.TextMatrix(Long(r) + 1, Long(c), t.rows[r][c]);
        }
    }
}

void frmSavedLables::showProducts() {
    const Table& t = products_;
    if (t.rowCount <= 0) {
        emptyGrid();
        return;
    }
    IGrid& grid = grdLableSelection();
    fillGrid(t);
    auto& gen = services_.generic();
    Long priceColumn = -1;
    for (Long c = 0; c < PreparedProductColumns && c < grid.Cols(); ++c) {
        const Text field = t.names[size_t(c)];
        resume([&] {
            grid.TextMatrix(0, c, productHeader(field));
            grid.AutoSize(c);
            grid.ColHidden(c, !isShownProductField(field));
        });
        const Text lower = platform::LCase(field);
        if (lower == u"vk1") {
            priceColumn = c;
            resume([&] {
                grid.ColAlignment(c, platform::grid::AlignRightCenter);
                for (Long r = grid.Rows() - 1; r >= 1; --r) {
                    const Text value = grid.TextMatrix(r, c);
                    if (value.empty() || value == u"0") {
                        grid.TextMatrix(r, c, {});
                    } else {
                        const Text currency = c + 1 < grid.Cols() ? grid.TextMatrix(r, c + 1) : Text();
                        grid.TextMatrix(r, c, gen.FormatCurrencyStr(value, currency, {}, true, {}, true));
                    }
                }
            });
        } else if (lower == u"pricetypesign") {
            resume([&] {
                for (Long r = grid.Rows() - 1; r >= 1; --r) {
                    if (grid.TextMatrix(r, c) == u"H" && priceColumn >= 0 && grid.TextMatrix(r, priceColumn).empty()) {
                        grid.TextMatrix(r, c, {});
                    }
                }
            });
        }
    }
    resume([&] { grid.Row(1); });
    if (!StockInfoCodes.empty()) ShowStockResults();
}

void frmSavedLables::showLabels(Integer index, const Text& key) {
    const Table t = table(labelReply_);
    if (t.rowCount <= 0) {
        emptyGrid();
        return;
    }
    IGrid& grid = grdLableSelection();
    fillGrid(t);
    resume([&] {
        for (Long c = 0; c < grid.Cols(); ++c) {
            if (c < LabelColumns) grid.ColHidden(c, c == 0 || c == 7);
            grid.ColDataType(c, c == 3 ? platform::grid::kColumnTypeDate : platform::grid::kColumnTypeText);
        }
    });
    resume([&] { grid.Row(1); });
    resume([&] {
        const Text customer = platform::CStr(CustomerID);
        for (Long r = grid.Rows() - 1; r >= 1; --r) {
            const bool stays = grid.Cols() > 5 && grid.TextMatrix(r, 5) == key
                                   ? true
                                   : grid.Cols() >= LabelColumns && index == Integer(ownTab()) &&
                                         grid.TextMatrix(r, 7) == customer;
            if (!stays) grid.RemoveItem(r);
        }
    });
    resume([&] {
        const Text headers[] = {LanguageString(3263), LanguageString(3264), LanguageString(3265),
                                LanguageString(3266), u"Pool", u"Author"};
        for (Long c = 1; c <= 6 && c < grid.Cols(); ++c) {
            grid.TextMatrix(0, c, headers[c - 1]);
            grid.AutoSize(c);
        }
    });
    resume([&] { control(u"grdLableSelection").SetFocus(); });
    resume([&] { btnAction(1).Default(true); });
    resume([&] {
        if (grid.Cols() < 3) return;
        for (Long r = 1; r < grid.Rows(); ++r) {
            Text path = grid.TextMatrix(r, 2);
            if (!isTemplatePath(path)) continue;
            if (GetTemplateTitle) GetTemplateTitle(path);
            grid.TextMatrix(r, 2, path);
        }
    });
}

void frmSavedLables::TabStrip_Click(forms::Control& /*sender*/, Integer index, const Text& key) {
    forms::kefTAB& tabs = kefTAB1();
    resume([&] {
        chkArchive().Visible(!(tabs.Count() == 1 && tabs.tabCaption(0).substr(0, 15) == u"Eigene Schilder"));
    });
    const bool productTab = index == 0 && !noProductTab_;
    resume([&] {
        btnAction(1).Caption(productTab ? Text(OpenProduct) : LanguageString(3092));
        if (allowed(vlkRights::AccessWrite)) {
            for (Integer b : {0, 3, 4}) btnAction(b).Visible(!productTab);
        }
    });
    if (productTab) showProducts();
    else showLabels(index, key);
}

void frmSavedLables::btnAction_Click(Integer index) {
    Operation op{u"frmSavedLables", u"btnAction_Click"};
    UseDiffererntTemplate = index == 4;
    if (index == 0) result_ = -2;
    if (index == 2) result_ = -1;
    if (index == 1 || index == 4) {
        op.step([&] {
            IGrid& grid = grdLableSelection();
            if (grid.Rows() < 2 || grid.Cols() < 1 || grid.Row() < 1) return;
            const Text id = grid.TextMatrix(grid.Row(), 0);
            result_ = id.empty() ? -1 : Long(services_.generic().CorrectDBL(id));
        });
    }
    if (index == 3) {
        DeleteCurrentLable();
        return;
    }
    Hide();
}

void frmSavedLables::btnSearch_Click() {
    Text text = platform::Trim(txtsearch().Text_());
    if (text == u"*") text.clear();
    if (text.empty()) {
        ShowNoResultMessage();
        return;
    }
    Long tab = 0;
    bool existing = false, noProduct = false;
    ShowWithData(text, true, false, tab, existing, noProduct);
}

void frmSavedLables::Control_Click(forms::Control& sender) {
    if (sender.Name() == u"btnAction") btnAction_Click(sender.Index());
    else if (sender.Name() == u"btnSearch") btnSearch_Click();
    else if (sender.Name() == u"mnuContextRename") mnuContextRename_Click();
}

void frmSavedLables::Control_GotFocus(forms::Control& sender) {
    if (sender.Name() == u"txtsearch") btnSearch().Default(true);
}

void frmSavedLables::Control_LostFocus(forms::Control& sender) {
    if (sender.Name() == u"txtsearch") btnAction(1).Default(true);
}

void frmSavedLables::Control_KeyPress(forms::Control& sender, Integer& keyAscii) {
    if (sender.Name() != u"txtsearch" || keyAscii != 13) return;
    keyAscii = 0;
    btnSearch_Click();
}

void frmSavedLables::Control_Resize(forms::Control& sender) {
    if (sender.Name() == u"kefTAB1") Form_Resize();
}

void frmSavedLables::grid_MouseUp(Integer button) {
    IGrid& grid = grdLableSelection();
    const Long row = grid.MouseRow();
    if (button == forms::vbRightButton && row > 0 && row < grid.Rows()) {
        PopupMenu(static_cast<forms::Menu&>(control(u"mnuContext")));
    }
}

void frmSavedLables::grid_MouseMove() {
    Operation op{u"frmSavedLables", u"grid_MouseMove"};
    auto& view = control(u"grdLableSelection");
    IGrid& grid = grdLableSelection();
    const Long row = grid.MouseRow();
    Text tip;
    if (row > 0 && row < grid.Rows() && kefTAB1().SelectedIndex() == 0 && !noProductTab_ && !StockInfoCodes.empty()) {
        const Long col = grid.MouseCol();
        if (col >= 0 && size_t(col) < products_.names.size() && products_.names[size_t(col)] == u"StockInfoSign")
            op.step([&] { ShowStockInfoGrid(row); });
    }
    if (row > 0 && row < grid.Rows() && kefTAB1().SelectedIndex() == 0 && !noProductTab_) {
        op.step([&] {
            const Table& t = products_;
            Long at = -1;
            for (size_t i = 0; i < t.names.size(); ++i) {
                if (t.names[i] == u"InfoPrice") at = Long(i);
            }
            if (at < 0 || size_t(row - 1) >= t.rows.size() || size_t(at) >= t.rows[size_t(row - 1)].size()) return;
            auto& gen = services_.generic();
            const platform::Currency amount = gen.CorrectCur(t.rows[size_t(row - 1)][size_t(at)]);
            if (amount == platform::Currency{}) return;
            const auto global = GenGlobal();
            if (global) tip = global->PriceToolTip(4, platform::Currency{}, amount);
            const Text standard = gen.CurrencyIDDefault();
            if (standard != u"4") {
                tip += u" | " + gen.FormatCurrency(amount, u"4", standard, true, {}, true);
            }
        });
    }
    view.ToolTipText(tip);
}

void frmSavedLables::mnuContextRename_Click() {
    Operation op{u"frmSavedLables", u"mnuContextRename_Click"};
    forms::TheScreen()->MousePointer(Hourglass);
    op.step([&] {
        IGrid& grid = grdLableSelection();
        const Long row = grid.Row();
        if (row < 1 || row >= grid.Rows() || grid.Cols() < 2) return;
        const Text name = grid.TextMatrix(row, 1), id = grid.TextMatrix(row, 0);
        const Text answer = records::newLableName(
            name, platform::win::InputBox(u"Bitte geben Sie die neue Schild-Bezeichnung ein.", u"Preisschild umbenennen", name));
        if (answer.empty()) return;
        bool callFailed = false;
        Text reply;
        try {
            reply = ask(u"setlable rename " + id + u" " + answer);
        } catch (const platform::Error&) {
            callFailed = true;
        }
        if (setlableFailed(reply, callFailed)) return;
        Text search = searchText_;
        Long tab = 0;
        bool existing = false, noProduct = false;
        ShowWithData(search, true, false, tab, existing, noProduct);
    });
    forms::TheScreen()->MousePointer(0);
}

bool frmSavedLables::setlableFailed(const Text& reply, bool callFailed) {
    if (!records::setlableFailed(reply, callFailed)) return false;
    services_.userInteraction().MessageBox(LanguageString(SetLableFailedText), vlkGen::msgInfo);
    return true;
}

void frmSavedLables::DeleteCurrentLable() {
    Operation op{u"frmSavedLables", u"DeleteCurrentLable"};
    IGrid& grid = grdLableSelection();
    const Long row = grid.Row();
    if (row < 1 || row >= grid.Rows() || grid.Cols() < 1) return;
    const Long id = Long(services_.generic().CorrectDBL(grid.TextMatrix(row, 0)));
    if (id == 0) return;
    if (!allowed(vlkRights::AccessDelete)) {
        ShowAccessDenied();
        return;
    }
    const Long answer = services_.userInteraction().MessageBox(LanguageString(3096), vlkGen::msgQuestion | vlkGen::msgYesNo,
                                                               LanguageString(3097), 0, false);
    if (answer != vlkGen::msgResultYes) return;
    bool callFailed = false;
    Text reply;
    try {
        reply = ask(u"setlable delete " + platform::CStr(id) + u" " + platform::CStr(CustomerID));
    } catch (const platform::Error&) {
        callFailed = true;
    }
    if (setlableFailed(reply, callFailed)) return;
    op.step([&] { grid.RemoveItem(row); });
}

void frmSavedLables::ShowNoResultMessage() {
    if (LogoutMode()) return;
    services_.userInteraction().MessageBox(NoResult, vlkGen::msgInfo, u"keine Schilder gefunden", 5, false);
}

void frmSavedLables::Form_Resize() {
    if (layingOut_) return;
    layingOut_ = true;
    Operation op{u"frmSavedLables", u"Form_Resize"};
    const double W = ScaleWidth(), H = ScaleHeight();
    const double B = std::round(W - 6526.666666666667);
    op.step([&] {
        if (H - 1165 > 435) {
            kefTAB1().Move(120, 120, std::max(0.0, W - 240));
            control(u"grdLableSelection").Move(120, 435, std::max(0.0, W - 240), std::max(0.0, H - 1600));
        }
    });
    op.step([&] { control(u"fraSearch").Move(120, H - 1090, std::max(0.0, W - 120), 375); });
    const double button = btnSearch().Width();
    op.step([&] {
        if (!(W > B + 240 + button)) return;
        auto& label = control(u"lblSearch");
        chkArchive().Move(0, 45);
        if (W < NarrowWidth) {
            label.Move(1318 - label.Width(), 45);
            txtsearch().Move(1318, 0, std::max(0.0, W - 1798 - button + 30));
        } else {
            label.Move(B - 240 - label.Width(), 45);
            txtsearch().Move(B - 240, 0, std::max(0.0, W - B - 120 - button + 30));
        }
    });
    op.step([&] {
        btnSearch().Move(W - 240 - button, 0);
        btnSearch().Visible(true);
    });
    const Integer slots[] = {0, 2, 3, -1, 1};  // by index; 3 stands at the left
    for (Integer i = 0; i < 5; ++i) {
        op.step([&] {
            const double left = i == 3 ? 120 : (W < NarrowWidth ? slots[i] * 1650 + 1438 : B + slots[i] * 1650 - 120);
            btnAction(i).Move(left, H - 525);
        });
    }
    layingOut_ = false;
}

}  // namespace vlkCellEd
