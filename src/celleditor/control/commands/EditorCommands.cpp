// The editor command language: every toolbar button, menu item, key and
// host request reaches the editor as a short text whose first word names the
// operation. Commands whose operation belongs to a part of the editor that
// does not answer yet do nothing.
#include <cmath>
#include <set>
#include <utility>

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/forms/Forms.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/documents/EffectLog.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/clsIDList.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

constexpr char16_t kTitle[] = u"Veltmark Brindlet";
constexpr char16_t kHostObjectType[] = u"vlkCellEd";
constexpr Long kMbOk = 0, kMbYesNo = 4, kMbQuestion = 32, kIdYes = 6;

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
    } else if (command == u"selected") {
        if (gen.GetWordLCase(args) == u"delete") {
            op.step([&] {
                if (vlk::common::host::messageBox(u"Sie haben mehrere Schilder markiert!\r\nWollen Sie alle löschen?",
                                                  kTitle, kMbYesNo | kMbQuestion) == kIdYes)
                    cellsForMarked(0);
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
            } else if (sub == u"newtemplate") {
                layoutLockCommand(u"page newtemplate");
            } else if (sub == u"setup") {
                mPageSetupDlg(true, false);
            } else if (sub == u"redraw") {
                cellsRedraw();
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
            if (sub == u"printermenu") {
                privPopupMenu(u"print");
            } else if (sub == u"printer") {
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
    } else if (command == u"recent") {
        op.step([&] {
            const Long n = Long(std::nearbyint(gen.CorrectDBL(args)));
            if (n == 0) return;
            const Text path = filelstEntry(n);
            if (!path.empty()) docs.LoadFromFile(path);
        });
    } else if (command == u"alignment") {
        const Text sub = gen.GetWord(args);
        static const std::pair<TextView, Long> codes[] = {{u"pagehcenter", 1}, {u"pagevcenter", 2}, {u"left", 8},
                                                          {u"right", 9},       {u"top", 10},        {u"bottom", 11}};
        for (const auto& [word, code] : codes) {
            if (sub == word) op.step([&, code = code] { cellsForMarked(code); });
        }
    } else if (command == u"picture") {
        const Text sub = gen.GetWordLCase(args);
        if (sub == u"list") {
            // Filled afresh, so logo files added meanwhile are offered.
            op.step([&] { initPicLoadMenu(); });
            op.step([&] { docs.LoadFromPicList(); });
        } else if (sub == u"load") {
            op.step([&] {
                const Text path = fileOpenDlgForPicture();
                const Long index = currentCellIndex();
                if (!path.empty() && index >= 0) PageCell().Value(index, true, path);
            });
        } else if (sub == u"loadfile") {
            // An empty path changes nothing, not even the picture's source.
            if (args.empty()) return;
            op.step([&] {
                const Long index = ostravelTarget_ >= 0 ? ostravelTarget_ : currentCellIndex();
                if (index >= 0) PageCell().Value(index, true, args);
            });
        } else if (sub == u"clipart") {
            op.step([&] { ShowClipArts(); });
        } else {
            return;
        }
        const bool toTarget = sub == u"loadfile" && ostravelTarget_ >= 0;
        if (!op.left()) op.step([&] { pictureFollowUp(toTarget ? ostravelTarget_ : currentCellIndex(), false); });
    } else if (command == u"showcliparts" || command == u"showostravel") {
        op.step([&] {
            if (command == u"showcliparts") ShowClipArts();
            else ShowOstravel();
        });
        if (!op.left()) op.step([&] { pictureFollowUp(currentCellIndex(), true); });
    } else if (command == u"copy") {
        op.step([&] { clpbCopy(); });
    } else if (command == u"paste") {
        op.step([&] { clpbPaste(); });
    } else if (command == u"properties") {
        op.step([&] { showProperties(); });
    } else if (command == u"showfxproperties") {
        op.step([&] { ShowFXProperties(); });
    } else if (command == u"layout") {
        op.step([&] { layoutLockCommand(u"layout"); });
    } else if (command == u"userauthenticated") {
        layoutAuthenticated_ = true;
    } else if (command == u"equalwidth" || command == u"equalheight") {
        op.step([&] { cellsForMarked(command == u"equalwidth" ? 12 : 13); });
    } else if (command == u"name" || command == u"rename") {
        op.step([&] {
            if (!currentCell_) return;
            Text name;
            Umbenennen(currentCell_, name, false);
        });
    } else if (command == u"front" || command == u"back") {
        op.step([&] {
            const Long index = currentCellIndex();
            if (index < 0) return;
            if (command == u"front") PageCell().BringToFront(index);
            else PageCell().BringToBack(index);
        });
    } else if (command == u"visible") {
        op.step([&] {
            if (!ioObject) return;
            // The cell window is reached by name, whatever kind of view it is.
            const bool shown = !com::invoke(ioObject, u"Visible", com::VbGet).toBool();
            com::invoke(ioObject, u"Visible", com::VbLet, {Variant(shown)});
            const Long index = currentCellIndex();
            if (index >= 0) PageCell().Visible(index, shown);
            propertyGridText(5, 1, shown ? u"True" : u"False");
        });
    } else if (command == u"barcode") {
        op.step([&] {
            const Long index = currentCellIndex();
            if (index >= 0) PageCell().CellProperty(index, u"BCode", gen.GetWord(args));
        });
    } else if (command == u"delete") {
        const Text sub = gen.GetWordLCase(args);
        if (sub == u"current" && ioObject) {
            op.step([&] { Marked(ioObject, false); });
            op.step([&] { propertyGridDeleteCurrent(); });
            op.step([&] {
                // The cell view with the window's index, also when the
                // window is one of the cell's parts.
                ObjectRef cell = ioObject;
                auto* window = dynamic_cast<forms::Control*>(ioObject.get());
                for (forms::Control* c : allControls()) {
                    if (window && window->isArrayElement() && c->Name() == u"picCell" && c->isArrayElement() &&
                        c->Index() == window->Index())
                        cell = c->shared_from_this();
                }
                DeleteCellByControl(cell);
            });
            op.step([&] {
                ioObject.reset();
                SwapToCtl(nullptr);
                currentTextHandle_ = 0;
            });
        }
    } else if (command == u"bulletsettings") {
        op.step([&] {
            const Long index = currentCellIndex();
            if (index < 0) return;
            Text content = PageCell().Content(index);
            bulletSettingsDialog(content);
            PageCell().Content(index, content);
        });
    } else if (command == u"execvbscript") {
        op.step([&] {
            Long index = currentCellIndex();
            if (index < 0) return;
            bool validate = false, stop = false;
            Text script;
            ObjectRef engine;
            docs.ExecuteVBScript(index, validate, script, engine, stop);
        });
    } else if (command == u"zoom+") {
        op.step([&] { zoom(Currency::fromLong(2)); });
    } else if (command == u"zoom-") {
        op.step([&] { zoom(Currency::fromRaw(5000)); });
    } else if (command == u"rezoom") {
        op.step([&] { cmbPageZoom_Click(); });
    } else if (command == u"zoom") {
        noteEffect(state_, [&] { return effect::zoom(args); });
        op.step([&] { zoomTo(args); });
    } else if (command == u"grid") {
        op.step([&] { pagegridSetup(); });
    } else if (command == u"ruler") {
        op.step([&] { ResizeMe(); });
    } else if (command == u"designmode") {
        op.step([&] { DesignMode(!DesignMode()); });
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
        savedLabelSearch(args, iText);
    } else if (command == u"changeformat") {
        state_.FormatChanged = true;
    } else if (command == u"exportlabel") {
        op.step([&] { docs.ConvertCurrentLabel(); });
    } else if (command == u"alltoprintlist") {
        allToPrintList(args);
    } else {
        // The price, the product, the outside values, the parameters, the
        // caption and the scripts change only the document.
        docs.DocumentCommand(iCommand);
    }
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

Long ctlCellEdit::currentCellIndex() {
    if (!currentCell_ || !pageCell_) return -1;
    return pageCell_->CellIndex(currentCell_, Text());
}

void ctlCellEdit::pictureFollowUp(Long iIndex, bool iResolve) {
    if (iIndex < 0) return;
    kefCell& model = PageCell();
    const Text value = model.Value(iIndex);
    const Text tested = iResolve ? documents_->ReplaceDataPath(value, false) : value;
    if (!services_->generic().IsPath(tested)) return;
    model.Pattern(iIndex, Text());
    model.CellProperty(iIndex, u"source", u"file");
    // Set again, the value makes the cell read its picture from the file.
    model.Value(iIndex, true, value);
}

}  // namespace vlkCellEd
