// The editor command language: every toolbar button, menu item, key and
// host request reaches the editor as a short text whose first word names the
// operation. Commands whose operation belongs to a part of the editor that
// does not answer yet do nothing.
#include <set>

#include "platform/base/Strings.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/documents/RecordAccess.h"
#include "src/celleditor/documents/ServerCall.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/clsIDList.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"
#include "src/gen/registry/vlkRegistry.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

constexpr char16_t kTitle[] = u"Veltmark Brindlet";
constexpr char16_t kHostObjectType[] = u"vlkCellEd";
constexpr Long kMbOk = 0, kMbYesNo = 4, kIdYes = 6;

}  // namespace

void ctlCellEdit::Action(const Text& iCommand, ObjectRef& ioObject, const Text& iText) {
    Operation op{ClassName, u"Action", [this] { raisePleaseTerminate(); }};
    vlkGen::kefGeneric& gen = services_->generic();
    Text args = iCommand;
    Text command;
    op.step([&] { command = gen.GetWordLCase(args); });
    if (op.left()) return;
    EditorDocuments& docs = *documents_;
    const auto printPage = [&](bool toList, Text mode, const Text& job) {
        docs.PrintPage(Currency::fromLong(1), toList, mode, job);
        return mode;
    };

    if (command == u"all") {
        const Text sub = gen.GetWord(args);
        if (sub == u"select") {
            op.step([&] { cellsForAll(3); });
        } else if (sub == u"delete") {
            op.step([&] {
                if (vlk::common::host::messageBox(u"Wollen Sie wirklich ALLES löschen?", kTitle, kMbYesNo) == kIdYes)
                    cellsDeleteAll();
            });
        }
    } else if (command == u"page") {
        const Text sub = gen.GetWord(args);
        op.step([&] {
            if (sub == u"new") {
                docs.SaveIfChanged();
                docs.NewPage(true);
            } else if (sub == u"open") {
                docs.SaveIfChanged();
                docs.LoadLable(args, false);
            } else if (sub == u"save") {
                if (privSenderObjectPermisson(u"ctlCellEdit Save")) {
                    bool asTemplate = false;
                    docs.SaveLable(args, asTemplate);
                }
            } else if (sub == u"import") {
                docs.LoadFromFile(args);
            } else if (sub == u"caption") {
                docs.cellsInputDescription(args);
            } else if (sub == u"reset") {
                docs.NewPage(false);
                ObjectRef none;
                Action(u"zoom page", none, Text());
            }
        });
    } else if (command == u"print") {
        const Text sub = gen.GetWord(args);
        op.step([&] {
            if (sub == u"printer") {
                Text mode = printPage(true, args, Text());
                if (!mode.empty()) privSenderObjectSendEvent(u"printlist " + mode, kHostObjectType);
            } else if (sub == u"preview") {
                docs.preView();
            } else if (sub == u"printlist") {
                printPage(true, u"print", args);
            } else if (sub == u"-") {
                printPage(false, u"print", args);
            } else if (sub == u"updateprintjob") {
                printPage(true, u"updprintjob", args);
            }
        });
    } else if (command == u"printlist") {
        op.step([&] { privSenderObjectSendEvent(u"printlist " + args, kHostObjectType); });
    } else if (command == u"picture") {
        const Text sub = gen.GetWordLCase(args);
        if (sub == u"list") op.step([&] { docs.LoadFromPicList(); });
    } else if (command == u"zoom+") {
        op.step([&] { zoom(Currency::fromLong(2)); });
    } else if (command == u"zoom-") {
        op.step([&] { zoom(Currency::fromRaw(5000)); });
    } else if (command == u"rezoom") {
        op.step([&] { cmbPageZoom_Click(); });
    } else if (command == u"zoom") {
        op.step([&] { zoomTo(args); });
    } else if (command == u"grid") {
        op.step([&] { pagegridSetup(); });
    } else if (command == u"ruler") {
        op.step([&] { ResizeMe(); });
    } else if (command == u"designmode") {
        op.step([&] { DesignMode(!DesignMode()); });
    } else if (command == u"executescripts") {
        op.step([&] {
            bool skipScripts = false;
            docs.privReplaceWithPattern(true, true, true, skipScripts);
        });
    } else if (command == u"resetscriptparameters") {
        op.step([&] { state_.PageRec.Parameters.reset(); });
    } else if (command == u"reexecute") {
        op.step([&] {
            bool stop = false;
            docs.SetPrice(state_.PageRec.Product.Price, state_.PageRec.Product.CurrencyID, false, stop);
            if (stop) return;
            ObjectRef none;
            Action(u"resetscriptparameters", none, Text());
            bool skip = false;
            docs.privReplaceWithPattern(false, true, false, skip);
            if (!skip) Action(u"executescripts", none, Text());
        });
    } else if (command == u"exporttopicture") {
        op.step([&] { docs.PrintToPictureFile(); });
    } else if (command == u"search") {
        op.step([&] { savedLabelSearch(args, iText); });
    } else if (command == u"fillwithproduct") {
        op.step([&] { docs.FillWithProduct(args, false, true, false, false, true); });
    } else if (command == u"fillwithexternalvalues") {
        op.step([&] { docs.FillPageWithExternalValues(args); });
    } else if (command == u"loadparameters") {
        op.step([&] { docs.LoadPageParameters(args); });
    } else if (command == u"setprice") {
        op.step([&] {
            PageProduct& product = state_.PageRec.Product;
            product.Price = Currency::fromDouble(gen.CorrectDBL(gen.GetWord(args)));
            Long currency = gen.CurrencyID(gen.GetWord(args));
            if (currency == -1) currency = Long(gen.CorrectDBL(gen.CurrencyIDDefault()));
            product.CurrencyID = currency;
        });
    } else if (command == u"setlablename") {
        if (!args.empty()) state_.PageRec.Caption = args;
    } else if (command == u"setcustomerproductcode") {
        op.step([&] { state_.PageRec.Product.CustomerProductCode = gen.GetWord(args); });
    } else if (command == u"changeformat") {
        state_.FormatChanged = true;
    } else if (command == u"exportlabel") {
        op.step([&] { docs.ConvertCurrentLabel(); });
    } else if (command == u"alltoprintlist") {
        allToPrintList(args);
    }
    (void)ioObject;
}

void ctlCellEdit::allToPrintList(const Text& iJob) {
    Operation op{ClassName, u"Action", [this] { raisePleaseTerminate(); }};
    // Whatever way this ends, the editor is no longer silent and no longer
    // printing everything.
    struct Restore {
        ctlCellEdit& self;
        ~Restore() {
            self.state_.Silent = false;
            library().allToPrintList = false;
        }
    } restore{*this};
    library().allToPrintList = true;

    vlkGen::zofStruc& codec = services_->struc();
    platform::VArray labels;
    Text path;
    auto list = std::make_shared<clsIDList>();
    op.step([&] {
        Text answer = callDataServer(u"links lable ( cui" + Variant(state_.CustomerID()).toText() + u" )");
        Text names = u"lableid, LableName";
        labels = codec.recarray(answer, names).array();
    });
    op.step([&] {
        path = GenRegistry()->Value(u"LablesProcessedPath", {}, u".\\vlkCellEd", vlk::VLKREGISTRYWRITEBACK::DontWrite);
    });
    if (op.left()) return;
    if (path.empty()) {
        vlk::common::host::messageBox(
            u"There isn't a file name specified in the registry, use the key \"LablesProcessedPath\" for this", kTitle,
            kMbOk);
        return;
    }
    if (!services_->files().FileExist(path)) {
        vlk::common::host::messageBox(u"The file: " + path + u" specified in the registry does not exist", kTitle,
                                      kMbOk);
        return;
    }
    std::set<Long> processed;
    op.step([&] {
        list->Load(path);
        for (Long i = 0; i <= list->GetSizeArray(); ++i)
            processed.insert(Long(services_->generic().CorrectDBL(list->GetItemFromArray(i))));
        state_.Silent = true;
    });
    for (Long r = 0; !op.left() && r < records::tableRows(labels); ++r) {
        op.step([&] {
            const Text idText = Trim(records::tableCell(labels, r, 0));
            const Long id = Long(services_->generic().CorrectDBL(idText));
            // The table's closing empty row names no label.
            if (idText.empty() || processed.count(id)) return;
            Text asked = idText;
            state_.PageRec.LabelID = 0;
            documents_->LoadFromDB(asked, false, u"ok");
            // Only a label that really came and really went to the list
            // counts as processed; the next run tries the others again.
            if (state_.PageRec.LabelID != id || id == 0) return;
            Text mode = u"print";
            documents_->PrintPage(Currency::fromLong(1), true, mode, iJob);
            if (!mode.empty()) return;
            if (list->Add(id)) list->Save(path);
            processed.insert(id);
        });
    }
}

void ctlCellEdit::savedLabelSearch(const Text& /*iArgs*/, const Text& /*iSearchText*/) {
    // The saved-label window answers here once it exists.
}

}  // namespace vlkCellEd
