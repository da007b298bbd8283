/*
 * Runs the label roads for a document that has no editor, answering what they ask of one from
 * objects the document keeps itself. Page model, printer, script engine and text controls are made
 * on first request and then kept; asking for the page model also makes the printer. The page
 * model's events arrive in CellEvents, which gives a new cell a windowless body and a text cell a
 * hidden text control, joined through the body's index in cellText_. Opening, commands and
 * printing are handed to roads_, which works on the same state_ and reaches the user only through
 * host_.
 */
#include "src/celleditor/documents/LabelDocument.h"

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/richtext/TextControl.h"
#include "platform/script/ScriptControl.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/dialogs/EditorWindows.h"
#include "src/celleditor/dialogs/labels/SaveDialogFields.h"
#include "src/celleditor/documents/EffectLog.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/documents/fill/RichTextEdits.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/rtfprinter/RtfControl.h"
#include "vlkCellEd/CellControl.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefPrinter.h"

namespace vlkCellEd {

using namespace platform;

namespace {

// The body of a cell nobody shows: what the page model asks of a cell's view
// (its Index, visibility, Tag, Text, its place in the stack) answered with
// no window behind it.
class CellBody : public com::Object {
public:
    explicit CellBody(Long iIndex) : index(iIndex) {}

    // The page model reaches the body by these names. Text has a getter only and reads as empty,
    // because a text cell's content lives in its text control. ZOrder may be called without its
    // argument.
    const com::DispatchTable* dispatchTable() const noexcept override {
        using B = CellBody;
        static const com::DispatchTable table = com::dispatchTableOf<B>(
            u"CellBody", {
                             {u"Index", com::VbGet, [](B& b) { return b.index; }},
                             {u"Visible", com::VbGet, [](B& b) { return b.visible; }},
                             {u"Visible", com::VbLet, [](B& b, com::Args a) { b.visible = a[0].toBool(); }, 1},
                             {u"Tag", com::VbGet, [](B& b) { return b.tag; }},
                             {u"Tag", com::VbLet, [](B& b, com::Args a) { b.tag = a[0].toText(); }, 1},
                             {u"Text", com::VbGet, [](B&) { return Text(); }},
                             {u"Refresh", com::VbMethod, [](B&) {}},
                             {u"ZOrder", com::VbMethod, [](B&, com::Args) {}, 0, {Variant::missing()}},
                         });
        return &table;
    }

    // Key of the cell's text control in cellText_. The table offers no setter for it, so a call by
    // name cannot part a cell from its text.
    Long index;
    bool visible = true;
    Text tag;
};

// The document's host as the page model asks a plug-in's host: the named
// folders its picture cells are stored against, the language its cells'
// kinds are named in, and the rest of what a host answers.
class ModelHost : public vlkGen::kefPlugInRec {
public:
    explicit ModelHost(DocumentHost& iHost) : host_(iHost) {}

    Text NamedPath(Text& pPathName) override { return host_.privSenderObjectNamedPath(pPathName); }
    bool Permission(Text& pAction) override { return host_.privSenderObjectPermisson(pAction); }
    void AskForUserID(Text& pUserID) override { host_.privSenderObjectAskForUserID(pUserID); }
    void AskForCountryIDf(Long& bkCountryIDf) override { host_.privSenderObjectAskForCountryIDf(bkCountryIDf); }
    void SendEvent(Text& pMessage, Text& pObjectType) override {
        host_.privSenderObjectSendEvent(pMessage, pObjectType);
    }
    void Status(Text& pStatus) override { host_.privSenderObjectStatus(pStatus); }
    ObjectRef LanguageObject() override { return host_.LanguageObject(); }

private:
    // Not owned: the host has to live as long as the page model that asks through this object.
    DocumentHost& host_;
};

}  // namespace

class LabelDocument::CellEvents : public __kefCell {
public:
    explicit CellEvents(LabelDocument& iDocument) : document_(iDocument) {}

    // Numbers the new body and stores the text control under that number before the body is handed
    // back, so a following Change finds it. With a text cell, a picture and another text cell as
    // the first three, the bodies get 1, 2 and 3 and cellText_ holds 1 and 3.
    void AddNew(ObjectRef& ioReceiver, Long& ioKind, Long&, Text&) override {
        const auto body = std::make_shared<CellBody>(nextIndex_++);
        if (ioKind == idTxt) document_.cellText_[body->index] = document_.newTextControl();
        ioReceiver = body;
    }
    // Only text cells have something to update here; for another kind, or a receiver that is not a
    // CellBody, the event is passed over.
    void Change(ObjectRef& ioReceiver, Long& ioKind, Long&, Text& ioValue) override {
        const auto body = std::dynamic_pointer_cast<CellBody>(ioReceiver);
        if (!body || ioKind != idTxt) return;
        if (const auto control = document_.RTF(body->index)) document_.TextRTF(*control, ioValue);
    }
    // A cell without a text control has no entry and needs nothing done. For a text cell the
    // window is destroyed explicitly before the entry goes.
    void Delete(ObjectRef& ioReceiver, Long&, Long&) override {
        const auto body = std::dynamic_pointer_cast<CellBody>(ioReceiver);
        if (!body) return;
        const auto found = document_.cellText_.find(body->index);
        if (found == document_.cellText_.end()) return;
        win::DestroyWindow(found->second->hWnd());
        document_.cellText_.erase(found);
    }
    // ioIndex is the cell's place in the page model, not the key of cellText_, so it is first
    // turned into the body's own index. A body without a text control gives null; with no body
    // oControl stays as it came.
    void QueryRTFControl(Long& ioIndex, ObjectRef& oControl) override {
        const auto body = std::dynamic_pointer_cast<CellBody>(document_.PageCell().Control(ioIndex));
        if (body) oControl = document_.RTF(body->index);
    }
    void PatternChanged(ObjectRef&, Long&, Long& ioIndex, Text& ioOld, Text& ioNew) override {
        document_.roads_.mPageCell_PatternChanged(ioIndex, ioOld, ioNew);
    }
    void UpdatePattern(ObjectRef&, Long&, Long& ioIndex, Text& ioPattern) override {
        document_.roads_.mPageCell_UpdatePattern(ioIndex, ioPattern);
    }

private:
    LabelDocument& document_;
    // Counts up and is not wound back when a cell is deleted, so an old index cannot find a later
    // cell's text control.
    Long nextIndex_ = 1;
};

SilentDocumentHost::SilentDocumentHost() : dialogs_(std::make_shared<EditorWindows>()) {}
SilentDocumentHost::~SilentDocumentHost() = default;

Text SilentDocumentHost::privSenderObjectLaguageGetString(Long iTextID) {
    if (!language) return {};
    return com::invoke(language, u"GetString", com::VbMethod, {Variant(iTextID)}).toText();
}

// Without a language object the text comes back untranslated, whereas a text asked for by number
// has nothing to fall back on and is empty.
Text SilentDocumentHost::privSenderObjectLanguageTranslateString(const Text& iText, const Text& iFromLibrary) {
    if (!language) return iText;
    return com::invoke(language, u"TranslateString", com::VbMethod, {Variant(iText), Variant(iFromLibrary)}).toText();
}

// The name is lowered before the search, so "Data" finds the key "data". A key stored with a
// capital letter would not be found. An unknown name gives an empty text.
Text SilentDocumentHost::privSenderObjectNamedPath(const Text& iName) {
    const auto found = namedPaths.find(LCase(iName));
    return found == namedPaths.end() ? Text() : found->second;
}

void SilentDocumentHost::privSenderObjectAskForCountryIDf(Long& oCountryID) {
    oCountryID = EditorState::DefaultCountryID();
}

ValueAnswer SilentDocumentHost::AskParameter(ParameterKind, const Text& iStart, Long, const Text&, const Text&) {
    return {iStart, false};
}

// The refusal travels in the tag alone; the other fields stay as the caller filled them.
void SilentDocumentHost::AskSaveToEAN(SaveDialogFields& ioFields) { ioFields.tag = u"<abort>"; }

// The style alone decides the answer, and the time-out is not waited for.
Long SilentDocumentHost::AskMessageBox(const Text&, Long iStyle, const Text&, Long) {
    return questions::defaultMessageAnswer(iStyle);
}

LabelDocument::LabelDocument() : LabelDocument(std::make_unique<SilentDocumentHost>(), nullptr, nullptr) {}
LabelDocument::LabelDocument(DocumentHost& iHost) : LabelDocument(nullptr, &iHost, nullptr) {}
LabelDocument::LabelDocument(DocumentHost& iHost, DocumentView& iView) : LabelDocument(nullptr, &iHost, &iView) {}

// Needs either a host of its own or a host given. The order of the members matters: ownHost_ is
// filled before host_ is bound to it, and modelHost_ and roads_ then take host_. The fallback
// reads the member because the parameter has been moved from by then. Without a view the document
// passes itself, and its inherited event handlers do nothing.
LabelDocument::LabelDocument(std::unique_ptr<SilentDocumentHost> iOwnHost, DocumentHost* iHost, DocumentView* iView)
    : ownHost_(std::move(iOwnHost)),
      host_(iHost ? *iHost : *ownHost_),
      modelHost_(std::make_shared<ModelHost>(host_)),
      roads_(*this, host_, iView ? *iView : static_cast<DocumentView&>(*this)) {
#ifdef VLK_TESTING
    // Test builds stop the product fill and the server loader at their
    // record for the tests of other roads; a document of its own runs them.
    roads_.pendingAnswers.recordProductFill = false;
    roads_.pendingAnswers.recordLabelStore = false;
#endif
    StartLibrary();
    // Rich text prints as the editor prints it.
    ReadUseTXPrinting();
}

LabelDocument::~LabelDocument() {
    // The page model goes before the printer its cells draw on and the
    // text controls its last events reach.
    pageCell_.reset();
    // The text controls go before the window that holds them: destroying a parent window destroys
    // its children too, and their handles would then be stale.
    for (const auto& [index, control] : cellText_) win::DestroyWindow(control->hWnd());
    for (const auto& control : working_) {
        if (control) win::DestroyWindow(control->hWnd());
    }
    if (holder_) win::DestroyWindow(holder_);
}

std::shared_ptr<IEditorControl::TextControl> LabelDocument::newTextControl() {
    // The text controls live in one window that is never shown: as windows
    // of their own each would come onto the screen, and be activated and
    // painted there, whenever the roads show it to read or write its text.
    if (!holder_) {
        constexpr char16_t holderClass[] = u"vlkLabelDocument";
        richtext::RegisterTextControlClass();
        // The window class is shared by the whole process, so a second document finds it
        // registered and must not register it again.
        if (!win::GetClassInfo(holderClass, nullptr)) {
            win::WNDCLASS wc;
            wc.lpszClassName = holderClass;
            win::RegisterClass(wc);
        }
        // Created without the visible style, so it stays off the screen.
        holder_ = win::CreateWindowEx(0, holderClass, u"", win::WS_POPUP, 0, 0, 640, 480, 0, 0);
    }
    return richtext::CreateTextControl(holder_, 0, 0, 200, 100);
}

// pageCell_ is set before the printer is asked for, so a request for the page model in the
// meantime gets this one and does not start another. The events are connected before the reference
// is returned, so even the first cell added gets its body.
kefCell& LabelDocument::PageCell() {
    if (!pageCell_) {
        pageCell_ = std::make_shared<kefCell>(modelHost_);
        pageCell_->prt = PrinterObject();
        cellEvents_ = std::make_shared<CellEvents>(*this);
        pageCell_->events().connect(cellEvents_);
    }
    return *pageCell_;
}

// The roads are connected before the printer is opened, so that events raised while opening reach
// them. This needs roads_ to be built already, which is why nothing may ask for the printer while
// the members are still being made.
std::shared_ptr<vlkGen::kefPrinter> LabelDocument::PrinterObject() {
    if (!printer_) {
        printer_ = std::make_shared<vlkGen::kefPrinter>();
        printer_->events().connect(roads_.PrinterEvents());
        Text document = LabelDocuments::PrintJobName;
        printer_->PrinterOpen(u"<default>", false, &document, false, Text());
    }
    return printer_;
}

script::ScriptControl& LabelDocument::scrScript() {
    if (!script_) script_ = std::make_shared<script::ScriptControl>();
    return *script_;
}

void LabelDocument::cellsDeleteAll() {
    noteEffect(state_, [] { return effect::cellsDeleted(); });
    kefCell& cells = PageCell();
    // Runs from the last cell to the first, so that a deletion does not shift the places still to
    // be visited: three cells go as 2, 1, 0. An empty page starts at -1 and the loop does not run.
    for (Long n = cells.CellCount() - 1; n >= 0; --n) cells.Delete(n, false);
}

// With no view to lay out, only the record changes; cells already on the page are not touched.
void LabelDocument::pageSetup(Long iWidth, Long iHeight, bool iFrame) {
    noteEffect(state_, [&] { return effect::pageSetUp(iWidth, iHeight, iFrame); });
    state_.PageRec.Width = iWidth;
    state_.PageRec.Height = iHeight;
    state_.PageFrame = iFrame;
}

// Whether the command was known is dropped here; command() is the way to learn it.
void LabelDocument::Action(const Text& iCommand, ObjectRef& /*ioObject*/, const Text& /*iText*/) {
    roads_.DocumentCommand(iCommand);
}

Text LabelDocument::TextRTF(TextControl& iControl) { return GetControlRTF(iControl, 0); }

void LabelDocument::TextRTF(TextControl& iControl, const Text& iRTF) { SetControlRTF(iControl, iRTF, 0); }

// The font's name and size play no part: the count rests on the height, the line measure and the
// zoom.
Integer LabelDocument::GetNumberLines(Long iHeight, const Text& /*iFontName*/, Integer /*iFontSize*/,
                                      Integer iLineMeasure, Integer iZoom) {
    return rtf::linesInHeight(iHeight, iLineMeasure, iZoom, u"LabelDocument");
}

Currency LabelDocument::ZoomFactor() { return Currency::fromLong(1); }

// Looks up without inserting. An empty entry made by asking would count as a used control in
// RTFUsed and be dereferenced in the destructor.
std::shared_ptr<IEditorControl::TextControl> LabelDocument::RTF(Long iIndex) {
    const auto found = cellText_.find(iIndex);
    return found == cellText_.end() ? nullptr : found->second;
}

// iWhich runs from 0 to 2, the slots of working_. A slot stays null until it is first asked for,
// which the destructor allows for.
IEditorControl::TextControl& LabelDocument::workingControl(int iWhich) {
    // Hidden controls of no window: the roads format rich text in them.
    if (!working_[iWhich]) working_[iWhich] = newTextControl();
    return *working_[iWhich];
}

void LabelDocument::expandCurrencies() {
    if (currenciesExpanded_) return;
    // Set before the call, so that a road coming back here does not start the expansion again. A
    // failed expansion is not repeated either.
    currenciesExpanded_ = true;
    roads_.ExpandCurrencies();
}

// Silence and the new series come first, so that the reset and the load already run under them.
// Silent is not taken back afterwards: the document stays silent for later commands and printing.
void LabelDocument::open(const Text& iAddress) {
    expandCurrencies();
    state_.Silent = true;
    state_.NewSeries();
    roads_.ResetPage();
    // Counted after the reset and just before the load, so that OpenRefused can tell this load's
    // refusals from earlier ones.
    const size_t before = state_.SeriesRefusals.size();
    // A copy, so the caller's address stays unchanged whatever the load does with its argument.
    Text address = iAddress;
    roads_.LoadLable(address, false);
    // A label that could not be opened is not the page left: nothing may
    // print, export or store it instead.
    if (OpenRefused(state_, before)) state_.LoadFailed = true;
}

// The currencies are expanded before the command is looked at, so even one that returns false has
// caused it the first time.
bool LabelDocument::command(const Text& iCommand) {
    expandCurrencies();
    return roads_.DocumentCommand(iCommand);
}

// Prints the page as the earlier open and command calls left it; it loads and fills nothing
// itself.
void LabelDocument::print() {
    Text mode = u"print";
    roads_.PrintPage(Currency::fromLong(1), false, mode, LabelDocuments::NoDialogWord);
}

}  // namespace vlkCellEd
