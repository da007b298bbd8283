// Label files, templates and the folder paths stored inside labels: the
// opener that decides what a label address names, the file reader and
// writer, the resolution of stored template and picture paths against the
// installation's folders, and the replacement templates.
#include "src/celleditor/documents/LabelDocuments.h"

#include <algorithm>
#include <array>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/files/Files.h"
#include "platform/win/Constants.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/ServerCall.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "src/common/kefConstEnums.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/OutsideClasses.h"
#include "vlkGen/GenericEnums.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/zofStruc.h"
#include "vlkRights/RightsEnums.h"

namespace vlkCellEd {

namespace rec = records;
using vlk::common::Operation;

namespace {

constexpr TextView NoDataFolderMessage =
    u"Das Vorlagenverzeichnis wurde noch nicht festgelegt. Bitte stellen Sie im folgenden Dialog den Pfad zu den "
    u"Vorlagen-Dateien ein.";
constexpr TextView NoTemplatesMessage =
    u"Es wurde noch kein Vorlagenpaket installiert. Bitte führen Sie alle Updates aus dem VedoZizavo durch.";
constexpr TextView UnresolvedPathQuestion =
    u"Die Pfad-Angabe für ein Bild konnte nicht erfolgreich aufgelöst werden:\\n\\n[*]\\n\\nSoll diese Angabe "
    u"aus dem Schild gelöscht werden?\\n\\nHinweis:\\nPfade zu nicht verfügbaren Rechnern können Brindlet stark "
    u"verlangsamen.";
constexpr char16_t DeleteMarker[] = u"<<DELETE>>";
constexpr char16_t ObjectName[] = u"ctlCellEdit";
// The key of the replacement templates: value name the old template's file
// name, data the replacement's full path.
constexpr char16_t TemplateReplacementsKey[] = u".\\vlkCellEd\\TemplateReplacements";

// The page commands a label address may name in angle brackets; any other
// word names nothing, so a stored or chosen text cannot run other editor
// commands.
constexpr std::array<TextView, 5> PageCommands{u"new", u"newtemplate", u"open", u"save", u"import"};

// The folder markers of stored paths, in the order they are cut after.
constexpr std::array<TextView, 4> PathMarkers{u"\\clipart\\logos\\", u"\\kefdata\\", u"\\zozide\\", u"\\xrdata\\"};

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

using platform::startsWithNoCase;

// The folder part of a path, either separator.
Text folderOf(const Text& path) {
    for (size_t i = path.size(); i > 0; --i) {
        if (isSeparator(path[i - 1])) return path.substr(0, i - 1);
    }
    return {};
}

}  // namespace

Text dataLibraryFolder(TextView name) {
    namespace com = platform::com;
    const ObjectRef creator = com::applicationObject(u"vlkData.kefCreator");
    const ObjectRef server = com::invoke(creator, u"Server", com::VbGet).toObject();
    if (!server) platform::raise(platform::err::ObjectVariableNotSet);
    return com::invoke(server, u"PathByName", com::VbMethod, {Variant(Text(name))}).toText();
}

void LabelDocuments::LoadLable(Text& ioText, bool iDifferentTemplate) {
    EditorState& s = editor_.State();
    PageRecord& r = s.PageRec;
    // The mark goes on every way out, the early ends and a left step too.
    struct LoadingMark {
        EditorState& state;
        ~LoadingMark() { state.LoadingLabel = false; }
    } mark{s};
    s.LoadingLabel = true;
    s.FormatChanged = false;
    Operation op = operation(u"LoadLable");
    bool ready = false;
    op.step([&] {
        const Text data = dataLibraryFolder(u"data");
        if (data.empty()) {
            plainMessage(Text(NoDataFolderMessage));
            if (const auto app = GenGlobal()->MainApplication()) {
                Text question = u"show config &tab=BrindletConfigure.aspx";
                app->SpecialInfo(question);
            }
            return;
        }
        if (!platform::files::folderExists(data)) {
            plainMessage(u"Das Vorlagenverzeichnis " + data +
                         u" konnte nicht erreicht werden. Bitte stellen Sie sicher, dass dieser Datei-Pfad korrekt "
                         u"ist.");
            return;
        }
        if (!platform::files::folderExists(dataLibraryFolder(u"labletemplate"))) {
            plainMessage(Text(NoTemplatesMessage));
            return;
        }
        ready = true;
    });
    if (!ready) return;
    bool chosen = false;
    op.step([&] {
        if (!ioText.empty()) return;
        const auto chooser = editor_.TemplateChooser();
        if (!chooser) return;
        Text name, author;
        bool asTemplate = false, asIs = false;
        ioText = chooser->ChooseTemplate(tcmOpen, name, author, asTemplate, asIs, ObjectName);
        chosen = true;
    });
    op.step([&] {
        if (platform::equalsNoCase(ioText, u"<abort>")) return;
        vlkGen::kefGeneric& gen = services_.generic();
        const Text number = ioText.substr(0, ioText.find(u'|'));
        if (gen.IsPath(ioText)) {
            LoadFromFile(ioText);
            // The template the user chose is the label's; a page command
            // the chooser answered leaves the record as its command made it.
            if (chosen) {
                r.TemplatePath = ioText;
                r.FormatName = TemplateCaption(ioText);
            }
        } else if (startsWithNoCase(ioText, u"db.") ||
                   (gen.CorrectCur(number).raw() > 0 &&
                    (platform::IsNumeric(Variant(number)) || platform::IsNumeric(Variant(ioText))))) {
            LoadFromDB(ioText, iDifferentTemplate, Text());
        } else if (ioText.size() > 2 && ioText.front() == u'<' && ioText.back() == u'>') {
            const Text word = platform::LCase(TextView(ioText).substr(1, ioText.size() - 2));
            for (TextView command : PageCommands) {
                if (word != command) continue;
                ObjectRef none;
                editor_.Action(u"page " + word + u" false", none, Text());
                break;
            }
        }
    });
    op.step([&] {
        Long effect = 0;
        grdFeature_OLECompleteDrag(effect);
    });
}

struct LabelDocuments::KeptTemplate {
    Text bytes;
    kefCell::Kept cells;
};

void LabelDocuments::LoadFromFile(const Text& iPath) {
    Operation op = operation(u"LoadFromFile");
    Text path = platform::equalsNoCase(iPath, u"false") ? Text() : iPath;
    op.step([&] {
        if (!path.empty()) return;
        const Text filter = text(3040) + u'\0' + u"*.pld" + u'\0' + text(3041) + u'\0' + u"*.*" + u'\0' + u'\0';
        Long error = 0;
        platform::Integer index = 0;
        path = services_.files().DialogOpen(host_.MainWindow(), error, filter,
                                            host_.privSenderObjectNamedPath(u"labletemplate"), u"*.pld", text(3042),
                                            index, vlkGen::ofnFILEMUSTEXIST);
        if (!path.empty() && !host_.privSenderObjectPermisson(Text(ObjectName) + u" load file")) path.clear();
    });
    if (path.empty()) return;
    op.step([&] {
        if (std::none_of(path.begin(), path.end(), isSeparator)) {
            path = services_.files().PathName(host_.privSenderObjectNamedPath(u"labletemplate"), path);
        }
    });
    EditorState& s = editor_.State();
    bool exists = false;
    op.step([&] { exists = labelFileExists(path); });
    if (op.left()) return;
    if (!exists) {
        // Passed over by the user's own load; the host hears it.
        if (s.Silent) refuse(kTextFileMissing, {path});
        return;
    }
    // The file is read and checked before the page loses anything: one that
    // cannot be read (empty, cut short, damaged) leaves the page as it was.
    Text content;
    bool readable = false;
    op.step([&] {
        content = labelFileText(path);
        readable = isLabelDocument(content);
    });
    if (op.left()) return;
    if (!readable) {
        refuse(kTextLabelRefused, {}, false);
        plainMessage(text(kTextLabelRefused));
        return;
    }
    // The same template again: its page is reset from the kept one rather
    // than built anew (parsing it and making its cells' views is most of
    // what opening a template costs). Everything else of the load stays.
    struct Reading {
        LabelDocuments& docs;
        ~Reading() {
            docs.fileBytes_.clear();
            docs.resetFromKept_ = false;
        }
    } reading{*this};
    fileBytes_ = content;
    resetFromKept_ =
        keptTemplate_ && keptTemplate_->bytes == content && editor_.PageCell().HoldsViewsOf(keptTemplate_->cells);
    op.step([&] {
        if (resetFromKept_) editor_.cellsUnmarkAll();
        else editor_.cellsDeleteAll();
    });
    op.step([&] { view_.filelstInsert(path, 5); });
    op.step([&] {
        PageRecord& r = s.PageRec;
        r.SourcePath = path;
        r.LabelID = -1;
        r.LoadedLabelID = 0;
        r.NegativeLabelID = false;
    });
    op.step([&] {
        bool keepProduct = false, noProductQuestion = false;
        LoadFromString(content, false, true, keepProduct, noProductQuestion, path);
    });
}

void LabelDocuments::buildCells(Text& iText, const Text& iFileName) {
    kefCell& cells = editor_.PageCell();
    if (resetFromKept_ && cells.ResetTo(keptTemplate_->cells)) return;
    // The kept views went meanwhile: the page is built anew.
    if (resetFromKept_) editor_.cellsDeleteAll();
    vlkGen::zofStruc& codec = services_.struc();
    cells.DeSerialize(rec::struc(codec, iText, u"PAGE"), iFileName);
    // Only a template is kept: a label naming a product fills its page
    // before the page is built.
    const bool keep =
        !fileBytes_.empty() && services_.generic().CorrectDBL(rec::property(codec, iText, u"Page", u"EAN")) <= 0;
    keptTemplate_ = keep ? std::make_shared<KeptTemplate>(KeptTemplate{fileBytes_, cells.Keep()}) : nullptr;
}

void LabelDocuments::SaveToFile(const Text& iPath, bool iAsTemplate, bool iWithEAN) {
    Operation op = operation(u"SaveToFile");
    bool allowed = false;
    op.step([&] { allowed = RequireUserRight(vlkRights::RightSaveLabelTemplates, vlkRights::AccessWrite); });
    if (!allowed) return;
    const vlk::common::BusyPointer busy;
    Text path = iPath;
    op.step([&] {
        if (services_.generic().IsPath(path)) return;
        vlkGen::IkefFiles& files = services_.files();
        const Text folder = files.PathName(host_.privSenderObjectNamedPath(u"labletemplate"), u"user files");
        if (!platform::files::folderExists(folder)) files.Makedir(folder);
        Long error = 0;
        platform::Integer index = 0;
        path = files.DialogSave(
            host_.MainWindow(), error, Text(u"Preisschild (*.pld)") + u'\0' + u"*.pld" + u'\0' + u'\0', folder,
            editor_.State().PageRec.SourcePath, Text(), index, vlkGen::ofnOVERWRITEPROMPT | vlkGen::ofnHIDEREADONLY);
    });
    if (path.empty()) return;
    bool written = false;
    op.step([&] {
        writeLabelFile(path, GetCompleteCell(iAsTemplate, iWithEAN, iAsTemplate));
        written = true;
    });
    if (!written) return;
    op.step([&] {
        editor_.State().PageRec.SourcePath = path;
        view_.filelstInsert(path, 5);
        kefCell& cells = editor_.PageCell();
        cells.Changed(false);
        cells.SetOriginalContentAll();
    });
}

void LabelDocuments::writeLabelFile(const Text& iPath, const Text& iDocument) {
    // The new label goes into a file of its own beside the old one and
    // replaces it only once it is complete, so a failed write (a full disk,
    // a refused folder) leaves the old label whole. The label is a file on
    // this machine: it is written by the local file services even when the
    // library reads through a server-side file object.
    const Text folder = folderOf(iPath);
    platform::files::createDirectories(folder.empty() ? Text(u".") : folder);
    const Text temp = platform::files::tempFileName(folder.empty() ? Text(u".") : folder, u"pld");
    if (temp.empty()) platform::raise(platform::err::PathFileAccessError, u"ctlCellEdit", iPath);
    try {
        vlkGen::kefFiles local;
        Long start = 1, length = -1;
        local.StringFile(temp, start, length, false, iDocument);
        if (!platform::files::moveFile(temp, iPath, platform::files::MOVEFILE_REPLACE_EXISTING)) {
            platform::raise(platform::err::PathFileAccessError, u"ctlCellEdit", iPath);
        }
    } catch (...) {
        platform::files::deleteFile(temp);
        throw;
    }
}

Text LabelDocuments::ReplaceDataPath(const Text& iPath, bool iAskDelete) {
    Text result = iPath;
    Operation op = operation(u"ReplaceDataPath");
    op.step([&] {
        vlkGen::IkefFiles& files = services_.files();
        vlkGen::kefGeneric& gen = services_.generic();
        const Text lower = platform::LCase(iPath);
        // A web address is never a file, whatever a folder holds.
        if (startsWithNoCase(lower, u"http:") || startsWithNoCase(lower, u"https:")) return;
        if (labelFileExists(iPath)) return;
        // The first of the named folders that holds the relative path. A
        // folder the host does not name is passed over: joined to nothing,
        // the path would name whatever the current folder holds.
        auto findBelow = [&](const Text& relative, std::initializer_list<TextView> folders) {
            for (TextView name : folders) {
                const Text folder = host_.privSenderObjectNamedPath(Text(name));
                if (folder.empty()) continue;
                const Text candidate = files.PathName(folder, relative);
                if (labelFileExists(candidate)) return candidate;
            }
            return Text();
        };
        const bool fullPath = gen.IsPath(iPath);
        if (fullPath || platform::Like(lower, u".\\*\\*") || lower.find(u"\\xrdata\\") != Text::npos) {
            // Markers are found in the lower-case copy; the rest keeps the
            // stored letter case, which a case-sensitive folder needs.
            size_t from = 0;
            for (TextView marker : PathMarkers) {
                // The last one in what the earlier cuts left.
                const size_t at = lower.rfind(marker);
                if (at != Text::npos && at >= from) from = at + marker.size();
            }
            const Text rest = iPath.substr(from);
            if (!gen.IsPath(rest)) {
                const Text found = findBelow(rest, {u"userlogo", u"userlogouser", u"data", u"zozide"});
                if (!found.empty()) {
                    result = found;
                    return;
                }
            }
        }
        if (fullPath) {
            const size_t at = lower.find(u"\\kefdata\\");
            if (at != Text::npos) {
                const Text rest = iPath.substr(at + 9);
                if (!gen.IsPath(rest)) {
                    const Text found = findBelow(rest, {u"data", u"zozide", u"userlogo", u"userlogouser"});
                    if (!found.empty()) {
                        result = found;
                        return;
                    }
                }
            }
        }
        if (!fullPath) return;
        if (!iAskDelete) {
            result.clear();
            return;
        }
        platform::VArray values(platform::VarType::Variant, {{0, 1}});
        values[0] = Variant(iPath);
        const Text question = GenGlobal()->sprintf(Text(UnresolvedPathQuestion), values);
        if (plainMessage(question, platform::win::MB_YESNO) == platform::win::IDYES) result = DeleteMarker;
    });
    return result;
}

Text LabelDocuments::TranslateCellPath(const Text& iCellText, Long iCellNumber) {
    Text result = iCellText;
    Operation op = operation(u"TranslateCellPath");
    op.step([&] {
        vlkGen::zofStruc& codec = services_.struc();
        if (!services_.generic().IsStrucString(result)) return;
        const Text cellName = u"CELL" + platform::CStr(iCellNumber);
        Text cell = rec::struc(codec, result, cellName);
        if (!rec::fieldExists(codec, cell, u"Value")) return;
        if (!platform::equalsNoCase(rec::property(codec, cell, u"Value", u"Type"), u"picture") ||
            !platform::equalsNoCase(rec::property(codec, cell, u"Value", u"source"), u"file")) {
            return;
        }
        const Text stored = rec::field(codec, cell, u"Value");
        Text resolved = ReplaceDataPath(stored, true);
        if (resolved == DeleteMarker) resolved.clear();
        if (resolved == stored) return;
        rec::writeField(codec, cell, u"Value", resolved);
        rec::writeStruc(codec, result, cellName, cell);
    });
    return result;
}

Text LabelDocuments::GetRightTemplate(const Text& iTemplateFileName) {
    Text replacement;
    Operation op = operation(u"GetRightTemplate");
    op.step([&] {
        if (iTemplateFileName.empty()) return;
        replacement = GenRegistry()->Value(platform::LCase(iTemplateFileName), {}, TemplateReplacementsKey,
                                           vlk::VLKREGISTRYWRITEBACK::DontWrite);
    });
    return replacement;
}

void LabelDocuments::GetTemplateTitle(Text& pbkQuestionAndData) {
    pbkQuestionAndData = TemplateCaption(pbkQuestionAndData);
}

}  // namespace vlkCellEd
