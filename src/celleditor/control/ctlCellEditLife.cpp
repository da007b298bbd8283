// The editor control's one-time start (init) and its two teardowns: the
// host's Terminate, which ends the objects the start made, and
// UserControl_Terminate, when the control goes.
#include <filesystem>
#include <system_error>

#include "platform/base/conversion/DateTime.h"
#include "platform/base/values/Numbers.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/bars/RtfBar.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/hosted/ObjectWindowControl.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/parts/GalleryChooser.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/rtfprinter/RtfControl.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkData/kefDataGrid.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefCreator.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/kefUserInteraction.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using com::invoke;
using com::VbMethod;
using vlk::common::Operation;

namespace {

constexpr TextView PictogramLastCleared = u"PictogramLastCleared";
// Settings the start reads are never written back.
constexpr Long DontWrite = vlk::VLKREGISTRYWRITEBACK::DontWrite;

template <class T>
void obtain(std::shared_ptr<T>& slot, EditorFactories& factories, Long kind) {
    if (!slot) slot = com::queryInterface<T>(factories.GenNewObject(kind));
}

// Today as the number whose digits are the year, the month and the day,
// two digits each for month and day, so that no two days share a stamp.
Long todayStamp() {
    const Date today = Today();
    return Long(Year(today) * 10000 + Month(today) * 100 + Day(today));
}

// The process's input-control service; null without the generic library.
std::shared_ptr<vlkGen::kefControl> inputControls() {
    const auto global = GenGlobal();
    return global ? global->ContClass() : nullptr;
}

// Late-bound Terminate of an object the start made; missing objects skip.
void terminate(const ObjectRef& object) {
    if (object) invoke(object, u"Terminate", VbMethod);
}

}  // namespace

// The print list's and template chooser's events, answered by the control
// while it lives.
class OutsideEventsSink : public __OutsideClass {
public:
    explicit OutsideEventsSink(ctlCellEdit& editor) : editor_(editor) {}
    void GetSenderObject(ObjectRef& bkSO) override { editor_.answerGetSenderObject(bkSO); }
    void GetDBInformation(Text& pQuestion, Text& bkAnswer) override {
        editor_.answerGetDBInformation(pQuestion, bkAnswer);
    }

private:
    ctlCellEdit& editor_;
};

std::shared_ptr<OutsideEventsSink> ctlCellEdit::outsideSink() {
    if (!outsideSink_) outsideSink_ = std::make_shared<OutsideEventsSink>(*this);
    return outsideSink_;
}

// Made on first use and kept; a new one the caller lets go of after use.
std::shared_ptr<ITemplateChooser> ctlCellEdit::TemplateChooser(bool iNew) {
    if (!iNew && chooser_) return chooser_;
    auto chooser = NewTemplateChooser();
    if (chooser) chooser->events().connect(outsideSink());
    if (!iNew) chooser_ = chooser;
    return chooser;
}

// The feature-grid feeder's question for the log-in, answered by the
// control while it lives (the feeder declares no GetUser).
class FeederEventsSink : public vlkData::__kefDataGrid {
public:
    explicit FeederEventsSink(ctlCellEdit& editor) : editor_(editor) {}
    void GetLogIn(Text& pLogin, Long /*Why*/) override { editor_.answerGetLogIn(pLogin); }

private:
    ctlCellEdit& editor_;
};

void ctlCellEdit::init() {
    if (initialised_) return;
    Operation op{ClassName, u"init", [this] { raisePleaseTerminate(); }};
    EditorFactories& factories = *parts_.factories;
    CellEdLibrary& lib = library();

    op.step([&] { StartLibrary(); });
    op.step([&] { factories.DataInstance(DataKinds, u"registry"); });
    op.step([&] {
        highData_ = factories.NewFeatureFeeder();
        if (auto feeder = std::dynamic_pointer_cast<vlkData::kefDataGrid>(highData_)) {
            feederSink_ = std::make_shared<FeederEventsSink>(*this);
            feeder->events().connect(feederSink_);
        }
    });
    op.step([&] { factories.GenInstance(GenKinds); });
    op.step([&] {
        obtain(lib.Crypt, factories, vlkGen::OTA_CRYPT);
        obtain(lib.Window, factories, vlkGen::OTA_WND);
        obtain(lib.Generic, factories, vlkGen::OTA_GEN);
        obtain(lib.Struc, factories, vlkGen::OTA_STRUC);
        obtain(lib.UserInteraction, factories, vlkGen::OTA_USR);
        menu_ = factories.GenNewObject(vlkGen::OTA_MENU);
        pictogramMenu_ = factories.GenNewObject(vlkGen::OTA_MENU);
        system_ = factories.GenNewObject(vlkGen::OTA_SYS);
    });
    op.step([&] {
        if (printer_) return;
        obtain(printer_, factories, vlkGen::OTA_PRT);
        // Product pictures, pictograms and data paths of the cells it draws
        // come from the documents.
        if (const auto events = documents_->PrinterEvents(); events && printer_) printer_->events().connect(events);
    });
    op.step([&] {
        for (ObjectRef& bar : toolbars_) {
            if (!bar) bar = factories.GenNewObject(vlkGen::OTA_COOLBAR);
        }
    });
    op.step([&] {
        if (printList_) return;
        printList_ = NewPrintList();
        if (printList_) printList_->events().connect(outsideSink());
    });
    op.step([&] {
        const Long memory = system_ ? invoke(system_, u"Memory", com::VbGet).toLong() : 0;
        lowMemory_ = memory < LowMemoryBytes &&
                     !GenRegistry()->ValueBoolean(u"NoLowMem", false, vlk::kStdKeyPath, DontWrite);
    });
    op.step([&] {
        ReadUseTXPrinting();
        ostravelTarget_ = -1;
    });
    op.step([&] {
        if (const auto manager = inputControls()) manager->AddAll(Controls().shared_from_this());
    });
    op.step([&] { privSenderObjectStatus(privSenderObjectLaguageGetString(3031)); });
    op.step([&] {
        Text document = u"Label-Pro - PrintJob";
        printer_->PrinterOpen(u"<default>", false, &document, false, Text());
    });
    op.step([&] { initVariables(); });
    op.step([&] { privSenderObjectStatus(privSenderObjectLaguageGetString(3032)); });
    op.step([&] { zoom_ = Currency::fromLong(1); });
    op.step([&] {
        pageCell_ = std::make_shared<kefCell>(host());
        pageCell_->prt = printer_;
        connectPageCell();
    });
    op.step([&] { pictogramCleanUp(); });
    if (op.left()) return;
    initialised_ = true;

    op.step([&] {
        parts_.dialogs->Create(u"frmProperty");
        parts_.dialogs->CellModel(u"frmProperty", pageCell_);
        connectPropertyWindows();
    });
    // The current cell and text handle start empty.
    op.step([&] { initMenus(); });
    op.step([&] { state_.GridWidth = 10; });
    op.step([&] { pageSetup(2100, 2970, false); });
    op.step([&] { win::DoEvents(); });
    op.step([&] { privSenderObjectStatus(privSenderObjectLaguageGetString(3033)); });
    op.step([&] { initToolBars(); });
    // Nothing of layout mode is applied yet: the switch goes from off to
    // the mode Ctrl asked for, with its right and permission tests.
    op.step([&] {
        const bool wanted = designMode_;
        designMode_ = false;
        DesignMode(wanted);
    });
    op.step([&] { documents_->ExpandCurrencies(); });
}

void ctlCellEdit::initVariables() {
    frameX_ = win::GetSystemMetrics(win::SM_CXFRAME);
    frameY_ = win::GetSystemMetrics(win::SM_CYFRAME);
    gripDragging_ = false;
    deletingAll_ = false;
    state_.PageRec.Caption.clear();
    state_.PageRec.SourcePath.clear();
    Long window = 0;
    privSenderObjectAskForWindowObject(window);
    mainWindow_ = window;
    designMode_ = library().UserInteraction && library().UserInteraction->KeyPressed(win::VK_CONTROL);
}

void ctlCellEdit::pictogramCleanUp() {
    const Long stamp = todayStamp();
    auto registry = GenRegistry();
    if (registry->ValueLong(PictogramLastCleared, 0, vlk::kStdKeyPath, DontWrite) == stamp) return;
    vlkGen::IkefFiles& files = services_->files();
    Text folder = files.SystemTempDirectory();
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/') folder += u'\\';
    files.FileKill(folder + u"vlkpictog*", false);
    registry->LetValueLong(PictogramLastCleared, 0, vlk::kStdKeyPath, vlk::VLKREGISTRYWRITEBACK::Std,
                           vlk::VLKREGISTRYMAINKEYS::Std, nullptr, stamp);
}

// ---------------------------------------------------------------- teardown

void ctlCellEdit::Terminate() {
    Operation op{ClassName, u"Terminate", [this] { raisePleaseTerminate(); }};
    op.step([&] { parts_.dialogs->Release(u"dlgSeite"); });
    op.step([&] {
        titleWnd_.reset();
        titleContainer_.reset();
    });
    op.step([&] { filelstSave(); });
    op.step([&] { cellsDeleteAll(); });
    op.step([&] { termMenu(); });
    op.step([&] {
        currentCell_.reset();
        currentTextHandle_ = 0;
    });
    op.step([&] {
        if (const auto manager = inputControls()) manager->RemoveAllInput(Controls().shared_from_this());
    });
    op.step([&] { com::invoke(kefRTFBar1->shared_from_this(), u"Terminate", com::VbMethod); });
    op.step([&] {
        if (auto properties = parts_.dialogs->Window(u"frmProperty")) {
            invoke(ObjectRef(properties), u"Terminate", VbMethod);
            parts_.dialogs->Release(u"frmProperty");
        }
    });
    op.step([&] { parts_.dialogs->Release(u"frmVorschau"); });
    for (ObjectRef& bar : toolbars_) {
        op.step([&] { terminate(bar); });
        bar.reset();
    }
    op.step([&] {
        // The gallery's Terminate is its graphics filter's: it has no
        // late-bound members, and by name it failed (438) at the end of
        // every editor that had shown the gallery.
        if (clipArt_) AsGallery(clipArt_)->Terminate();
    });
    clipArt_.reset();
    op.step([&] {
        if (pageCell_) pageCell_->Terminate();
    });
    pageCell_.reset();
    op.step([&] {
        // The feature grid's feeder has no late-bound members: asked for
        // "Terminate" by name it failed (438) at every editor's end.
        if (auto feeder = std::dynamic_pointer_cast<vlkData::kefDataGrid>(highData_)) feeder->Terminate();
        else terminate(highData_);
    });
    highData_.reset();
    op.step([&] {
        CellEdLibrary& lib = library();
        lib.Crypt.reset();
        lib.Window.reset();
        lib.Generic.reset();
        lib.Struc.reset();
        lib.UserInteraction.reset();
    });
    op.step([&] {
        if (printer_) printer_->PrinterClose();
    });
    printer_.reset();
}

void ctlCellEdit::UserControl_Terminate() {
    Operation op{ClassName, u"UserControl_Terminate", [this] { raisePleaseTerminate(); }};
    // Paints a batch left waiting have no page to show on any more.
    paintsDeferred_.clear();
    picturesOwed_.clear();
    for (size_t i = 0; i < rtfTable_.size(); ++i) {
        op.step([&] { UNLoadRTF(Long(i), false); });
    }
    op.step([&] { parts_.dialogs->Release(u"frmFXTextProperties"); });
}

}  // namespace vlkCellEd
