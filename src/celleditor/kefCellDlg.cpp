#include "src/celleditor/kefCellDlg.h"

#include <algorithm>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/forms/Forms.h"
#include "platform/win/messages/Input.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/dialogs/labels/frmLableAdmin.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkData/kefHighData.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefMenu.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

constexpr int LoginAttempts = 3;
constexpr Long MenuOffset = 50;
// The number of a report the code makes itself, without a failing step.
constexpr Long DirectReport = 9999;
// Texts of the host's language object.
constexpr Long PriceTagsHeader = 3148;
constexpr Long AdministrateText = 3149;
constexpr Long AvailableHeader = 3150;
constexpr Long NoPriceTagsHeader = 3151;

std::shared_ptr<vlkGen::kefPlugInRec> needHost(const HostedPlugIn* plugIn) {
    auto host = HostFor(plugIn);
    if (!host) raise(err::ObjectVariableNotSet, Text(kefCellDlg::ClassName));
    return host;
}

Text hostText(const HostedPlugIn* plugIn, Long id) {
    const ObjectRef language = needHost(plugIn)->LanguageObject();
    return com::invoke(language, u"GetString", com::VbMethod, {Variant(id)}).toText();
}

void addItem(vlkGen::kefMenu& menu, const Text& caption, const Text& key) {
    Variant item[] = {Variant(caption),  Variant(Text()), Variant(Long(0)), Variant(),
                      Variant(Long(-1)), Variant(false),  Variant(true),    Variant(key)};
    menu.AddItem(item);
}

}  // namespace

// The administration window's requests, carried out by the dialog object
// that showed it (and that outlives it).
class AdminRequests : public frmLableAdminEvents {
public:
    explicit AdminRequests(kefCellDlg& owner) : owner_(owner) {}
    void OpenLable(Long& pID) override { owner_.OpenLable(pID); }
    void RenameLable(Long& pID, Text& pNewName) override { owner_.RenameLable(pID, pNewName); }
    void DeleteLable(Long& pID, bool& pRemove) override {
        if (!owner_.DeleteLable(pID)) pRemove = false;
    }

private:
    kefCellDlg& owner_;
};

kefCellDlg::kefCellDlg() = default;
kefCellDlg::~kefCellDlg() = default;

LibraryServices& kefCellDlg::services() {
    if (!services_) services_ = std::make_unique<LibraryServices>();
    return *services_;
}

void kefCellDlg::raisePleaseTerminate() { events_.raise(&__kefCellDlg::PleaseTerminate); }

void kefCellDlg::StartQuestion(Text& pQuestion) {
    Operation op{ClassName, u"StartQuestion", [this] { raisePleaseTerminate(); }};
    vlkGen::kefGeneric& gen = services().generic();
    vlkGen::zofStruc& codec = services().struc();
    std::shared_ptr<vlkGen::kefMenu> menu;
    Long mainWindow = 0;
    Long lastRow = -1;
    op.step([&] {
        Long kind = vlkGen::OTA_MENU;
        menu = com::queryInterface<vlkGen::kefMenu>(GenCreator()->GetNewObject(kind));
        if (!menu) raise(err::ObjectVariableNotSet, Text(ClassName));
    });
    // Without a menu there is nothing to show, whatever the report's answer.
    if (!menu) return;
    op.step([&] { needHost(this)->AskForWindowObject(mainWindow); });
    op.step([&] {
        if (!gen.IsStrucString(pQuestion)) return;
        Text record = pQuestion;
        pQuestion = records::firstRowCell(codec, record, u"EAN");
        gen.EANShrink(pQuestion);
    });
    op.step([&] {
        if (query_) return;
        const ObjectRef creator = com::applicationObject(u"vlkData.kefCreator");
        const Long kind = vlkGen::OTA_DATAHIGH;
        com::invoke(creator, u"Instance", com::VbMethod, {Variant(kind), Variant(Text(u"registry"))});
        query_ = com::invoke(creator, u"GetNewObject", com::VbMethod, {Variant(kind)}).toObject();
    });
    op.step([&] {
        labels_.clear();
        // The question comes from a host or a record: only a product
        // number's shapes go into the server question.
        if (!records::isRecordEan(pQuestion)) return;
        const Text customer = CStr(EditorState().CustomerID());
        Text answer = askWithLoginRetry(u"links lable ean" + pQuestion + u" cui" + customer);
        Text columns = u"LableID, LableName";
        const VArray table = codec.recarray(answer, columns).array();
        // "rows" is the server's word: no more rows are read than the record
        // set holds.
        const double rows = gen.CorrectDBL(records::field(codec, answer, u"rows"));
        lastRow = Long(std::clamp(rows, 0.0, double(records::tableRows(table)))) - 1;
        for (Long row = 0; row <= lastRow; ++row) {
            labels_.emplace_back(CLng(gen.CorrectDBL(records::tableCell(table, row, 0))),
                                 records::tableCell(table, row, 1));
        }
    });
    op.step([&] {
        Variant owner[] = {Variant(mainWindow)};
        menu->let_hWndOwner(owner);
        menu->Clear();
    });
    op.step([&] {
        if (lastRow < 0) {
            addItem(*menu, hostText(this, NoPriceTagsHeader), Text());
            return;
        }
        addItem(*menu, hostText(this, PriceTagsHeader), Text());
        addItem(*menu, hostText(this, AdministrateText), u"lable admin");
        addItem(*menu, hostText(this, AvailableHeader), Text());
        for (const auto& [id, name] : labels_) addItem(*menu, name, u"lable load " + CStr(id));
    });
    Long chosen = 0;
    op.step([&] {
        win::POINT at{0, 0};
        win::GetCursorPos(&at);
        win::ScreenToClient(static_cast<win::HWND>(mainWindow), &at);
        at.x -= MenuOffset;
        if (menu->Count().toLong() >= 2) at.y -= MenuOffset;
        Variant place[] = {Variant(Long(at.x)), Variant(Long(at.y)), Variant(Long(0)), Variant(Long(0)),
                           Variant(Long(0)),    Variant(Long(0)),    Variant(true)};
        chosen = menu->ShowPopupMenu(place).toLong();
    });
    op.step([&] {
        if (chosen == 0) return;
        Variant which[] = {Variant(chosen)};
        Text key = menu->ItemKey(which).toText();
        if (gen.GetWordLCase(key) != u"lable") return;
        const Text verb = gen.GetWordLCase(key);
        if (verb == u"load") {
            OpenLable(CLng(gen.CorrectDBL(gen.GetWordLCase(key))));
        } else if (verb == u"admin") {
            showAdministration();
        }
    });
#ifdef VLK_TESTING
    lastMenu_ = menu;
#endif
}

void kefCellDlg::Terminate() { query_.reset(); }

Text kefCellDlg::askWithLoginRetry(const Text& iQuestion) {
    auto query = com::queryInterface<vlkData::kefHighData>(query_);
    if (!query) raise(err::ObjectVariableNotSet, Text(ClassName));
    Text answer;
    for (int attempt = 0; attempt < LoginAttempts; ++attempt) {
        Text& login = library().login;
        answer = query->GetDBInformation(iQuestion, u"1", login, Text(), false, Text(), {});
        if (!records::loginRefused(answer)) break;
        needHost(this)->AskForLogIn(login);
    }
    return answer;
}

bool kefCellDlg::changeOnServer(const Text& iQuestion, TextView iProcedure) {
    Text answer;
    bool failed = false;
    try {
        auto query = com::queryInterface<vlkData::kefHighData>(query_);
        if (!query) raise(err::ObjectVariableNotSet, Text(ClassName));
        answer = query->SetDBInformation(iQuestion, u"1", library().login);
    } catch (const Error& e) {
        if (e.number() == vlk::common::ERR_TERMINATE_REQUEST) throw;
        failed = true;
    }
    // An empty answer is success: the server answers nothing to these.
    if (!records::setlableFailed(answer, failed)) return true;
    vlk::common::ReportError(DirectReport, u"The server did not carry out \"set" + iQuestion + u"\": " + answer, 0, 0,
                             u"vlkCellEd." + Text(ClassName), ClassName, iProcedure);
    return false;
}

void kefCellDlg::OpenLable(Long iID) {
    Operation op{ClassName, u"OpenLable", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        Text message = u"command plugin celleditor loadlable " + CStr(iID);
        Text type = u"celldialog";
        needHost(this)->SendEvent(message, type);
    });
}

void kefCellDlg::RenameLable(Long iID, const Text& iNewName) {
    Operation op{ClassName, u"RenameLable", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        const auto listed =
            std::find_if(labels_.begin(), labels_.end(), [&](const auto& label) { return label.first == iID; });
        const Text name = records::newLableName(listed == labels_.end() ? Text() : listed->second, iNewName);
        if (name.empty()) return;
        changeOnServer(u"lable rename " + CStr(iID) + u" " + name, u"RenameLable");
    });
}

bool kefCellDlg::DeleteLable(Long iID) {
    bool deleted = false;
    Operation op{ClassName, u"DeleteLable", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        const Text customer = CStr(EditorState().CustomerID());
        deleted = changeOnServer(u"lable delete " + CStr(iID) + u" " + customer, u"DeleteLable");
    });
    return deleted;
}

// A window per request: it lists the labels of this answer only.
void kefCellDlg::showAdministration() {
    auto window = std::make_shared<frmLableAdmin>();
    if (!adminSink_) adminSink_ = std::make_shared<AdminRequests>(*this);
    window->Events.connect(adminSink_);
    for (const auto& [id, name] : labels_) window->AddLable(name, id);
    struct Unload {
        frmLableAdmin& window;
        ~Unload() {
            try {
                window.Unload();
            } catch (const Error&) {
            }
        }
    } unload{*window};
    window->Show(forms::vbModal);
}

const com::DispatchTable* kefCellDlg::dispatchTable() const noexcept {
    using namespace platform::com;
    using C = kefCellDlg;
    static const DispatchTable table =
        dispatchTableOf<C>(ClassName, {
                                          {u"Creator", VbGet, [](C& c) { return c.Creator(); }},
                                          {u"Creator", VbLet, [](C& c, Args a) { c.Creator(a[0].toObject()); }, 1},
                                          {u"Creator", VbSet, [](C& c, Args a) { c.Creator(a[0].toObject()); }, 1},
                                          {u"DataAreas", VbGet, [](C& c) { return c.DataAreas(); }},
                                          {u"StartQuestion", VbMethod,
                                           [](C& c, Args a) {
                                               Text question = a[0].toText();
                                               c.StartQuestion(question);
                                               a[0] = Variant(question);
                                           },
                                           1},
                                          {u"Terminate", VbMethod, [](C& c) { c.Terminate(); }},
                                      });
    return &table;
}

}  // namespace vlkCellEd
