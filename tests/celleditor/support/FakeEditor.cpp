#include "tests/celleditor/support/FakeEditor.h"

#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/lists/ListBox.h"
#include "platform/grid/Grid.h"
#include "platform/richtext/TextControl.h"
#include "platform/script/ScriptControl.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/model/TestHooks.h"
#include "src/celleditor/model/kefCell.h"
#include "vlkCellEd/CellControl.h"
#include "vlkGen/kefMenu.h"
#include "vlkGen/kefPrinter.h"

namespace celledtest {

namespace effect = vlkCellEd::effect;
using vlkCellEd::noteEffect;

namespace {

const Text& titleWindowClass() {
    static const Text name = [] {
        win::WNDCLASS wc;
        wc.lpszClassName = u"vlkCellEdTestWindow";
        win::RegisterClass(wc);
        return Text(wc.lpszClassName);
    }();
    return name;
}

std::string flag(bool value) { return value ? "True" : "False"; }
std::string utf8(const Text& text) { return platform::toUtf8(text); }

}  // namespace

// The pictogram panel as the editor control holds it: the frame with the
// first picture box and check box, and the picture list box beside it.
class FakeEditor::Panel : public platform::forms::Form {
public:
    explicit Panel(vlkCellEd::LabelDocuments& docs) : Form(u"ctlCellEditPanel"), docs_(docs) {
        namespace forms = platform::forms;
        Move(0, 0, 6000, 6000);
        auto& frame = add<forms::Frame>(u"fraMarketting");
        frame.Caption(u"Piktogramme");
        frame.Move(120, 120, 4500, 5000);
        add<forms::PictureBox>(u"picPicture", &frame, 0).Visible(false);
        add<forms::CheckBox>(u"chkPicture", &frame, 0).Visible(false);
        auto& list = add<forms::ListBox>(u"lstPicture");
        list.Move(0, 0, 1800, 1200);
        list.Visible(false);
    }

    void Control_Click(platform::forms::Control& sender) override {
        if (sender.Name() == u"chkPicture") docs_.chkPicture_Click(sender.Index());
        else if (sender.Name() == u"lstPicture") docs_.lstPicture_Click();
    }
    void Control_DblClick(platform::forms::Control& sender) override {
        if (sender.Name() == u"lstPicture") docs_.lstPicture_DblClick();
    }
    void Control_KeyDown(platform::forms::Control& sender, platform::Integer& key, platform::Integer shift) override {
        if (sender.Name() == u"lstPicture") docs_.lstPicture_KeyDown(key, shift);
    }
    void Control_LostFocus(platform::forms::Control& sender) override {
        if (sender.Name() == u"lstPicture") docs_.lstPicture_LostFocus();
    }
    void Control_MouseDown(platform::forms::Control& sender, platform::Integer button, platform::Integer shift,
                           platform::Single x, platform::Single y) override {
        if (sender.Name() == u"picPicture") docs_.picPicture_MouseDown(sender.Index(), button, shift, x, y);
    }
    void Control_DragDrop(platform::forms::Control& sender, platform::forms::Control& source, platform::Single x,
                          platform::Single y) override {
        if (sender.Name() == u"picPicture") docs_.picPicture_DragDrop(sender.Index(), source, x, y);
    }

private:
    vlkCellEd::LabelDocuments& docs_;
};

TitleWindow::TitleWindow()
    : hwnd(win::CreateWindowEx(0, titleWindowClass(), Text(), win::WS_POPUP, 5, 7, 100, 20, 0, 0)) {}
TitleWindow::~TitleWindow() { win::DestroyWindow(hwnd); }

bool TitleWindow::visible() const { return (win::GetWindowLong(hwnd, win::GWL_STYLE) & win::WS_VISIBLE) != 0; }
void TitleWindow::show() { win::ShowWindow(hwnd, win::SW_SHOW); }

const com::DispatchTable* TitleWindow::dispatchTable() const noexcept {
    using W = TitleWindow;
    static const com::DispatchTable table = com::dispatchTableOf<W>(u"TitleWindow", {
        {u"hWnd", com::VbGet, [](W& w) { return Long(w.hwnd); }},
        {u"Visible", com::VbGet, [](W& w) { return w.visible(); }},
        {u"Visible", com::VbLet, [](W& w, com::Args a) {
             win::ShowWindow(w.hwnd, a[0].toBool() ? win::SW_SHOW : win::SW_HIDE);
         }, 1},
        {u"Move", com::VbMethod, [](W& w, com::Args a) {
             std::vector<double> args;
             for (const Variant& v : a) {
                 if (!v.isMissing()) args.push_back(v.toDouble());
             }
             w.moves.push_back(args);
         }, 1, {Variant::missing(), Variant::missing(), Variant::missing()}},
        {u"ZOrder", com::VbMethod, [](W& w) { ++w.zorders; }},
    });
    return &table;
}

const com::DispatchTable* FakeView::dispatchTable() const noexcept {
    using V = FakeView;
    static const com::DispatchTable table = com::dispatchTableOf<V>(u"FakeView", {
        {u"Index", com::VbGet, [](V& v) { return v.index; }},
        {u"Visible", com::VbGet, [](V& v) { return v.visible; }},
        {u"Visible", com::VbLet, [](V& v, com::Args a) { v.visible = a[0].toBool(); }, 1},
        {u"Tag", com::VbGet, [](V& v) { return v.tag; }},
        {u"Tag", com::VbLet, [](V& v, com::Args a) {
             v.tag = a[0].toText();
             if (v.log) v.log->push_back("Tag=" + platform::toUtf8(v.tag));
         }, 1},
        {u"Text", com::VbGet, [](V& v) { return v.text; }},
        {u"Refresh", com::VbMethod, [](V&) {}},
        {u"ZOrder", com::VbMethod, [](V& v, com::Args) {
             if (v.stacking_) v.stacking_->push_back(v.index);
         }, 0, {Variant::missing()}},
    });
    return &table;
}

// The editor's handlers of the page model's events: a view per new cell, a
// loaded text control per text cell, its rich text shown on each change.
class FakeEditor::Views : public vlkCellEd::__kefCell {
public:
    explicit Views(FakeEditor& editor) : editor_(editor) {}

    void AddNew(ObjectRef& r, Long& typ, Long&, Text&) override {
        auto view = std::make_shared<FakeView>(editor_.nextViewIndex_++);
        if (typ == vlkCellEd::idTxt) editor_.loadRTF(view->index);
        r = view;
    }
    void Change(ObjectRef& r, Long& typ, Long&, Text& value) override {
        auto view = std::dynamic_pointer_cast<FakeView>(r);
        if (!view || typ != vlkCellEd::idTxt) return;
        if (auto control = editor_.RTF(view->index)) editor_.TextRTF(*control, value);
    }
    void Delete(ObjectRef& r, Long&, Long&) override {
        if (auto view = std::dynamic_pointer_cast<FakeView>(r)) editor_.unloadRTF(view->index);
    }
    void PatternChanged(ObjectRef&, Long&, Long& index, Text& oldPattern, Text& newPattern) override {
        editor_.docs.mPageCell_PatternChanged(index, oldPattern, newPattern);
    }
    void UpdatePattern(ObjectRef&, Long&, Long& index, Text& pattern) override {
        editor_.docs.mPageCell_UpdatePattern(index, pattern);
    }
    void QueryRTFControl(Long& index, ObjectRef& control) override {
        auto view = std::dynamic_pointer_cast<FakeView>(editor_.PageCell().Control(index));
        if (view) control = editor_.RTF(view->index);
    }
    void PleaseTerminate() override { editor_.note("kefCell.PleaseTerminate"); }

private:
    FakeEditor& editor_;
};

// The editor's answers to the template chooser's and the print list's
// events: the host, and the server answers the test gave.
class FakeEditor::OutsideAnswers : public vlkCellEd::__OutsideClass {
public:
    explicit OutsideAnswers(FakeEditor& editor) : editor_(editor) {}

    void GetSenderObject(ObjectRef& bkSO) override {
        editor_.note("GetSenderObject");
        bkSO = editor_.host();
    }
    void GetDBInformation(Text& pQuestion, Text& bkAnswer) override {
        editor_.note("GetDBInformation", pQuestion);
        const auto found = editor_.serverAnswers.find(pQuestion);
        bkAnswer = found == editor_.serverAnswers.end() ? Text() : found->second;
    }

private:
    FakeEditor& editor_;
};

FakeEditor::FakeEditor(bool titleIsContainer)
    : title(std::make_shared<TitleWindow>()),
      container(titleIsContainer ? title : std::make_shared<TitleWindow>()),
      dialogs(std::make_shared<vlkCellEd::StandInDialogs>(nullptr)),
      docs(*this, *this, *this),
      views_(std::make_shared<Views>(*this)),
      outsideAnswers_(std::make_shared<OutsideAnswers>(*this)) {
    docs.recordPending = [this](const Text& call) { note(utf8(call)); };
}

FakeEditor::~FakeEditor() {
    if (panel_) panel_->Unload();
    // The model's last events still reach the views.
    model_.reset();
}

void FakeEditor::Visible(bool value) { win::ShowWindow(window.hwnd, value ? win::SW_SHOW : win::SW_HIDE); }

std::shared_ptr<vlkGen::kefPlugInRec> FakeEditor::host() {
    return vlkCellEd::testhooks::hostFor(this);
}

vlkCellEd::kefCell& FakeEditor::PageCell() {
    if (!model_) {
        model_ = std::make_unique<vlkCellEd::kefCell>(host());
        model_->prt = PrinterObject();
        model_->events().connect(views_);
    }
    return *model_;
}

std::shared_ptr<vlkGen::kefPrinter> FakeEditor::PrinterObject() {
    if (!printer_) {
        printer_ = std::make_shared<vlkGen::kefPrinter>();
        printer_->events().connect(docs.PrinterEvents());
    }
    return printer_;
}

platform::script::ScriptControl& FakeEditor::scrScript() {
    if (!scrScript_) scrScript_ = std::make_shared<platform::script::ScriptControl>();
    return *scrScript_;
}

std::shared_ptr<vlkCellEd::ITemplateChooser> FakeEditor::TemplateChooser(bool iNew) {
    if (!iNew && chooser_) return chooser_;
    auto chooser = vlkCellEd::NewTemplateChooser();
    if (chooser) chooser->events().connect(outsideAnswers_);
    if (!iNew) chooser_ = chooser;
    return chooser;
}

std::shared_ptr<vlkCellEd::IPrintList> FakeEditor::PrintList() {
    if (!printList_) {
        printList_ = vlkCellEd::NewPrintList();
        if (printList_) printList_->events().connect(outsideAnswers_);
    }
    return printList_;
}

void FakeEditor::cellsDeleteAll() {
    note(state.PageBeingCreated ? "cellsDeleteAll(creating)" : "cellsDeleteAll");
    noteEffect(state, [] { return effect::cellsDeleted(); });
    vlkCellEd::kefCell& cells = PageCell();
    for (Long i = cells.CellCount() - 1; i >= 0; --i) cells.Delete(i, false);
}

void FakeEditor::cellsForAll(Long iMode) { note("cellsForAll(" + std::to_string(iMode) + ")"); }

void FakeEditor::pageSetup(Long iWidth, Long iHeight, bool iFrame) {
    note("pageSetup(" + std::to_string(iWidth) + "," + std::to_string(iHeight) + "," + flag(iFrame) + ")");
    noteEffect(state, [&] { return effect::pageSetUp(iWidth, iHeight, iFrame); });
    state.PageRec.Width = iWidth;
    state.PageRec.Height = iHeight;
    state.PageFrame = iFrame;
}

void FakeEditor::DesignMode(bool iValue) {
    note("DesignMode=" + flag(iValue));
    designMode = iValue;
}

void FakeEditor::Action(const Text& iCommand, ObjectRef&, const Text& iText) {
    note("Action", iText.empty() ? iCommand : iCommand + u"," + iText);
    // The control's zoom command: "zoom <how>".
    if (platform::LCase(iCommand).starts_with(u"zoom "))
        noteEffect(state, [&] { return effect::zoom(iCommand.substr(5)); });
}

void FakeEditor::StartQuestion(Text& ioQuestion) { note("StartQuestion", ioQuestion); }

void FakeEditor::SwapToCtl(const ObjectRef& iControl) {
    auto view = std::dynamic_pointer_cast<FakeView>(iControl);
    std::string line = "SwapToCtl(";
    if (view) {
        line += 'v';
        line += std::to_string(view->index);
    } else {
        line += "none";
    }
    line += ')';
    note(line);
    currentCell = iControl;
}

void FakeEditor::privDrawRuler(Long iMode) {
    note("privDrawRuler(" + std::to_string(iMode) + ")");
    // Without scroll bars of its own, mode 0 hides them as the control's
    // hidden scroll bar does.
    noteEffect(state, [&] { return effect::rulers(iMode == -1); });
}

void FakeEditor::filelstInsert(const Text& iPath, Long iMaxEntries) {
    note("filelstInsert", iPath + u"," + platform::CStr(iMaxEntries));
}

Text FakeEditor::TextRTF(TextControl& iControl) {
    return platform::fromAnsiBytes(iControl.saveBytes(platform::richtext::kRtfFormat));
}

void FakeEditor::TextRTF(TextControl& iControl, const Text& iRTF) {
    iControl.loadBytes(platform::toAnsiBytes(iRTF), platform::richtext::kRtfFormat);
}

Long FakeEditor::zzzAddBullet(TextControl& iControl, Long iCellIndex) {
    note("zzzAddBullet(" + std::to_string(iCellIndex) + ")");
    if (bulletCharacters.empty()) return 0;
    iControl.setSelText(bulletCharacters + u"\t");
    return platform::Len(bulletCharacters) + 1;
}

std::shared_ptr<platform::grid::IGrid> FakeEditor::FeatureGrid() {
    if (!featureGrid_) featureGrid_ = platform::grid::CreateGrid(window.hwnd, 0, 0, 300, 200);
    return featureGrid_;
}

std::shared_ptr<vlkGen::kefMenu> FakeEditor::PictogramMenu() {
    if (!pictogramMenu_) pictogramMenu_ = std::make_shared<vlkGen::kefMenu>();
    return pictogramMenu_;
}

Text FakeEditor::privPopupPictogramMenu(const Text& iMenuName) {
    note("privPopupPictogramMenu", iMenuName);
    return pictogramMenuKey;
}

platform::forms::Form* FakeEditor::PanelForm() {
    if (!panel_) {
        panel_ = std::make_shared<Panel>(docs);
        panel_->Show();
    }
    return panel_.get();
}

void FakeEditor::ReplaceBulletsEnd(const Text& iText, Long iCellIndex) {
    note("ReplaceBulletsEnd(" + std::to_string(iCellIndex) + "," + utf8(iText) + ")");
}

platform::Integer FakeEditor::GetNumberLines(Long iHeight, const Text&, platform::Integer, platform::Integer iLineMeasure,
                                             platform::Integer iZoom) {
    return static_cast<platform::Integer>(std::trunc(double(iHeight) / iLineMeasure * 100 / iZoom));
}

std::shared_ptr<FakeEditor::TextControl> FakeEditor::RTF(Long iIndex) {
    const auto found = rtf_.find(iIndex);
    return found == rtf_.end() ? nullptr : found->second;
}

bool FakeEditor::RTFUsed(Long iIndex) { return rtf_.count(iIndex) != 0; }

// The editor's handlers of a text cell's control: the typed price.
class FakeEditor::TextEvents : public platform::richtext::TextControlEvents {
public:
    TextEvents(FakeEditor& editor, Long index) : editor_(editor), index_(index) {}
    void KeyPress(platform::Integer& keyAscii) override {
        editor_.docs.RTF_KeyPress(static_cast<platform::Integer>(index_), keyAscii);
    }
    void LostFocus() override { editor_.docs.RTF_LostFocus(static_cast<platform::Integer>(index_)); }

private:
    FakeEditor& editor_;
    Long index_;
};

std::shared_ptr<FakeEditor::TextControl> FakeEditor::loadRTF(Long index) {
    // Loaded hidden; the editor shows it.
    auto control = platform::richtext::CreateTextControl(window.hwnd, 0, 0, 200, 100, win::WS_CHILD);
    rtf_[index] = control;
    auto sink = std::make_shared<TextEvents>(*this, index);
    control->events().connect(sink);
    textEvents_[index] = sink;
    return control;
}

void FakeEditor::unloadRTF(Long index) {
    const auto found = rtf_.find(index);
    if (found == rtf_.end()) return;
    win::DestroyWindow(found->second->hWnd());
    rtf_.erase(found);
    textEvents_.erase(index);
}

FakeEditor::TextControl& FakeEditor::hidden(int which) {
    if (!hidden_[which]) hidden_[which] = platform::richtext::CreateTextControl(window.hwnd, 0, 0, 200, 100, win::WS_CHILD);
    // A test that reset the window system took the fake's window with it:
    // the formatter is then a hidden window of its own.
    if (!hidden_[which]) hidden_[which] = platform::richtext::CreateTextControl(0, 0, 0, 200, 100, 0);
    return *hidden_[which];
}

void FakeEditor::PageVisible(bool iValue) {
    note("PageVisible=" + flag(iValue));
    noteEffect(state, [&] { return effect::pageShown(iValue); });
    pageVisible = iValue;
}

void FakeEditor::TitleText(const Text& iText) {
    note("TitleText", iText);
    noteEffect(state, [&] { return effect::title(iText); });
    titleText = iText;
}

void FakeEditor::FeatureButtonHidden(const Text& iKey, bool iHidden) {
    note("FeatureButtonHidden", iKey + u"," + platform::CStr(iHidden));
}

void FakeEditor::FeatureButtonStatus(const Text& iKey, Long iStatus) {
    note("FeatureButtonStatus", iKey + u"," + platform::CStr(iStatus));
}

void FakeEditor::MousePointer(platform::Integer iPointer) { note("MousePointer=" + std::to_string(iPointer)); }

Long FakeEditor::MainWindow() {
    Long window = 0;
    if (auto h = host(); h && !state.HostCallsOff) h->AskForWindowObject(window);
    return window;
}

// The host wrappers: no host call while host calls are off.
Text FakeEditor::privSenderObjectLaguageGetString(Long iTextID) {
    auto h = host();
    if (!h || state.HostCallsOff) return {};
    const ObjectRef language = h->LanguageObject();
    return language ? com::invoke(language, u"GetString", com::VbMethod, {Variant(iTextID)}).toText() : Text();
}

Text FakeEditor::privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) {
    auto h = host();
    if (!h || state.HostCallsOff) return {};
    const ObjectRef language = h->LanguageObject();
    if (!language) return {};
    return com::invoke(language, u"TranslateString", com::VbMethod, {Variant(iText), Variant(iFromLibrary)}).toText();
}

void FakeEditor::privSenderObjectStatus(const Text& iText) {
    note("Status", iText);
    if (!state.HostCallsOff) noteEffect(state, [&] { return effect::status(iText); });
    Text status = iText;
    if (auto h = host(); h && !state.HostCallsOff) h->Status(status);
}

Text FakeEditor::privSenderObjectNamedPath(const Text& iName) {
    Text name = iName;
    auto h = host();
    return h && !state.HostCallsOff ? h->NamedPath(name) : Text();
}

bool FakeEditor::privSenderObjectPermisson(const Text& iAction) {
    note("Permission", iAction);
    Text action = iAction;
    auto h = host();
    return h && !state.HostCallsOff && h->Permission(action);
}

void FakeEditor::privSenderObjectAskForLogin() {
    note("AskForLogin");
    Text login;
    if (auto h = host(); h && !state.HostCallsOff) h->AskForLogIn(login);
}

void FakeEditor::privSenderObjectAskForCountryIDf(Long& oCountryID) {
    if (auto h = host(); h && !state.HostCallsOff) h->AskForCountryIDf(oCountryID);
}

void FakeEditor::privSenderObjectAskForUserID(Text& oUserID) {
    if (auto h = host(); h && !state.HostCallsOff) h->AskForUserID(oUserID);
}

void FakeEditor::privSenderObjectSendEvent(const Text& iMessage, const Text& iObjectType) {
    note("SendEvent", iMessage + u"|" + iObjectType);
    Text message = iMessage, type = iObjectType;
    if (auto h = host(); h && !state.HostCallsOff && !vlkCellEd::testhooks::logoutMode()) h->SendEvent(message, type);
}

void FakeEditor::note(const std::string& line) {
    if (!failOn.empty() && line.rfind(failOn, 0) == 0) platform::raise(platform::err::InvalidProcedureCall);
    calls.push_back(line);
}

std::vector<std::string> FakeEditor::named(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> out;
    for (const auto& c : calls) {
        for (const char* p : prefixes) {
            if (c.rfind(p, 0) == 0) {
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

}  // namespace celledtest
