// Pictograms: the product's pictogram list loaded from the server, the
// pictogram cells of the page ("= Pictogram" and a number: the n-th ticked
// pictogram), the pictures fetched into the temporary folder, and the
// pictogram panel with its progress window.
#include <algorithm>
#include <array>
#include <cmath>

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/text/Strings.h"
#include "platform/base/text/Text.h"
#include "platform/base/values/Variant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/forms/controls/PictureBox.h"
#include "platform/forms/lists/ListBox.h"
#include "platform/win/messages/Input.h"
#include "platform/win/messages/Message.h"
#include "platform/win/windows/Window.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/model/kefCellEdModuleMenus.h"
#include "src/common/Operation.h"
#include "src/gen/registry/vlkRegistry.h"
#include "vlkCellEd/clsPictograms.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

namespace com = platform::com;
namespace forms = platform::forms;
namespace win = platform::win;
using platform::CStr;
using platform::Integer;
using platform::Single;
using vlk::common::Operation;

namespace {

constexpr TextView PictogramPattern = u"= Pictogram";
// The highest pictogram number a label may use.
constexpr Long MaxPictogramNumber = 101;
constexpr char16_t PictogramPrefix[] = u"vlkpictog";
constexpr const char16_t* PictureBoxes = PictogramPictureBoxes;
constexpr const char16_t* CheckBoxes = PictogramCheckBoxes;
constexpr char16_t PanelFrame[] = u"fraMarketting";
constexpr char16_t PictureList[] = u"lstPicture";
constexpr char16_t MoveToKey[] = u"MoveTo ";
constexpr Integer KeyEscape = 27;

// The panel settings under "[_Std]" with their defaults, in twips.
struct PanelSettings {
    Long height = 1000, width = 1000, checkSeparator = 50, rowSeparator = 50, initTop = 300, columns = 3;
};

PanelSettings readPanelSettings() {
    PanelSettings s;
    const auto registry = GenRegistry();
    if (!registry) return s;
    constexpr Long writeBack = vlk::VLKREGISTRYWRITEBACK::WriteBack | vlk::VLKREGISTRYWRITEBACK::WriteStdValue;
    auto read = [&](TextView name, Long& value) { value = registry->ValueLong(name, value, vlk::kStdKeyPath, writeBack); };
    read(u"PICTOGRAMHEIGHT", s.height);
    read(u"PICTOGRAMWIDTH", s.width);
    read(u"CHECKBOXSEPARATOR", s.checkSeparator);
    read(u"ROWSEPARATOR", s.rowSeparator);
    read(u"INITTOP", s.initTop);
    read(u"NUMCOLS", s.columns);
    // A column count below one would divide by zero.
    if (s.columns < 1) s.columns = 1;
    return s;
}

using platform::isDigits;

// The number of a pictogram cell's pattern; 0 for a pattern that names no
// pictogram (the rest no plain number, or one outside 1 to 101).
Long pictogramNumber(const Text& pattern) {
    if (pattern.size() <= PictogramPattern.size() || TextView(pattern).substr(0, PictogramPattern.size()) != PictogramPattern)
        return 0;
    const TextView rest = TextView(pattern).substr(PictogramPattern.size());
    if (!isDigits(rest) || rest.size() > 3) return 0;
    Long n = 0;
    for (char16_t c : rest) n = n * 10 + (c - u'0');
    return n >= 1 && n <= MaxPictogramNumber ? n : 0;
}

// An element of one of the panel's control arrays; with create, loaded when
// it does not exist yet. Null when it cannot be had.
forms::Control* element(forms::Form& form, const Text& name, Integer index, bool create) {
    try {
        return &form.control(name, index);
    } catch (const platform::Error&) {
    }
    if (!create) return nullptr;
    try {
        return &form.LoadElement(name, index);
    } catch (const platform::Error&) {
        return nullptr;
    }
}

ObjectRef objectOf(forms::Control& control) {
    return std::static_pointer_cast<com::Object>(control.shared_from_this());
}

}  // namespace

clsPictograms& LabelDocuments::Pictograms() {
    if (!pictograms_) pictograms_ = std::make_shared<clsPictograms>();
    return *pictograms_;
}

platform::Integer LabelDocuments::PictogramCount() { return Pictograms().Count(); }

Text LabelDocuments::SelectedPicture(Long iIndex) {
    // The pattern pass's tests see where the pattern words ask for a pictogram.
    pending(u"SelectedPicture(" + CStr(iIndex) + u")");
    if (iIndex < 0 || iIndex > 32767) return {};
    return Pictograms().SelectedPicture(Integer(iIndex));
}

void LabelDocuments::forEachPictogramCell(const std::function<void(Long, Long)>& action) {
    kefCell& cells = editor_.PageCell();
    const Long count = cells.CellCount();
    for (Long i = 0; i < count; ++i) {
        const Long n = pictogramNumber(cells.Pattern(i));
        if (n > 0) action(i, n);
    }
}

void LabelDocuments::LoadPictograms(const Text& iEAN) {
    Operation op = operation(u"LoadPictograms");
    EditorState& s = editor_.State();
    s.PictogramsLoading = true;
    clsPictograms& list = Pictograms();
    op.step([&] {
        list.EAN(iEAN);
        list.Clear();
    });
    Text answer;
    op.step([&] {
        // Only a plain EAN goes into the question.
        if (!records::isQuestionEan(iEAN)) return;
        Long country = 0;
        host_.privSenderObjectAskForCountryIDf(country);
        answer = serverCall(u"pictograms cdd:" + CStr(country) + u" ean:" + iEAN);
    });
    op.step([&] {
        if (answer.empty()) return;
        vlkGen::zofStruc& codec = services_.struc();
        // The record's own count: the table has room for one row more.
        const double rowCount = services_.generic().CorrectDBL(records::field(codec, answer, u"rows"));
        Text all;
        const Variant table = codec.recarray(answer, all);
        if (!table.isArray()) return;
        const platform::VArray& rows = table.array();
        const Long count = std::min(records::tableRows(rows), rowCount > 0 ? platform::CLng(rowCount) : 0);
        for (Long r = 0; r < count; ++r) {
            list.AddPictogram(records::tableCell(rows, r, 1), false, records::tableCell(rows, r, 0));
        }
    });
    op.step([&] { PictogramsRepaint(); });
    s.PictogramsLoading = false;
}

void LabelDocuments::PictoGramsClear() {
    Operation op = operation(u"PictoGramsClear");
    op.step([&] { Pictograms().Clear(); });
    op.step([&] { PictogramsRepaint(); });
}

bool LabelDocuments::PictogramsInLabel() {
    bool found = false;
    Operation op = operation(u"PictogramsInLabel");
    op.step([&] { forEachPictogramCell([&](Long, Long) { found = true; }); });
    return found;
}

bool LabelDocuments::PictogramMacrosOK(platform::Integer& oIndex) {
    bool ok = true;
    Operation op = operation(u"PictogramMacrosOK");
    op.step([&] {
        std::array<bool, MaxPictogramNumber + 1> used{};
        Long highest = 0;
        forEachPictogramCell([&](Long, Long n) {
            used[size_t(n)] = true;
            highest = std::max(highest, n);
        });
        for (Long n = 1; n < highest; ++n) {
            if (used[size_t(n)]) continue;
            oIndex = Integer(n - 1);
            ok = false;
            return;
        }
    });
    return ok;
}

bool LabelDocuments::PictogramMacrosOK() {
    Integer index = 0;
    return PictogramMacrosOK(index);
}

void LabelDocuments::UpdatePictogramsInLabel() {
    Operation op = operation(u"UpdatePictogramsInLabel");
    kefCell& cells = editor_.PageCell();
    op.step([&] {
        forEachPictogramCell([&](Long cell, Long n) { cells.Value(cell, true, SelectedPicture(n - 1)); });
    });
}

void LabelDocuments::UpdatesPictogramsFromLable() {
    Operation op = operation(u"UpdatesPictogramsFromLable");
    EditorState& s = editor_.State();
    s.PictogramsLoading = true;
    // Position n - 1 takes the entry cell n shows; a number no cell uses
    // asks for nothing, so the rest of the list keeps its order.
    std::vector<Integer> order(MaxPictogramNumber, -1);
    Long cellsFound = 0, highest = 0;
    op.step([&] {
        kefCell& cells = editor_.PageCell();
        clsPictograms& list = Pictograms();
        forEachPictogramCell([&](Long cell, Long n) {
            ++cellsFound;
            highest = std::max(highest, n);
            order[size_t(n - 1)] = list.PictogramByPicture(cells.Value(cell));
        });
    });
    op.step([&] {
        if (cellsFound == 0) return;
        Pictograms().Reorder(highest, order, true);
        PictogramsRepaint();
    });
    s.PictogramsLoading = false;
}

Text LabelDocuments::GetURLFIleName(const Text& iAddress) {
    if (iAddress.find(u'/') == Text::npos) return {};
    const Text digest = addressDigest(iAddress);
    return digest.empty() ? Text() : digest + u".tmp";
}

Text LabelDocuments::GetPicturePath(const Text& iAddress) {
    Text path = iAddress;
    Operation op = operation(u"GetPicturePath");
    op.step([&] {
        if (isPictogramAddress(iAddress)) {
            path = pictogramFile(iAddress, library().login);
            return;
        }
        if (!isWebAddress(iAddress)) return;
        path.clear();
        const Text name = GetURLFIleName(iAddress);
        if (name.empty()) return;
        vlkGen::IkefFiles& files = services_.files();
        const Text file = files.PathName(files.SystemTempDirectory(), Text(PictogramPrefix) + name);
        path = files.FileExist(file) ? file : fetchWebPicture(iAddress, file);
    });
    return path;
}

void LabelDocuments::PictogramsRepaint() {
    Operation op = operation(u"PictogramsRepaint");
    forms::Form* form = editor_.PanelForm();
    if (!form) return;
    clsPictograms& list = Pictograms();
    const bool loading = editor_.State().PictogramsLoading;
    PanelSettings set;
    double columnWidth = 0, shift = 0;
    op.step([&] { set = readPanelSettings(); });
    op.step([&] {
        const forms::Control& frame = form->control(PanelFrame);
        const double twips = form->ScaleX(frame.Width(), form->ScaleMode(), forms::vbTwips);
        columnWidth = std::round(twips / double(set.columns));
        // Each check box sits left of its centred box; where the first
        // column leaves it too little room it would start on or beyond the
        // frame's edge, so the whole grid moves right by what is missing.
        const double edge = form->ScaleX(2, forms::vbPixels, forms::vbTwips);
        const double firstCheck = (columnWidth - double(set.width)) / 2 - double(set.checkSeparator) - 300;
        shift = std::max(0.0, edge - firstCheck);
    });
    op.step([&] {
        for (const char16_t* name : {PictureBoxes, CheckBoxes}) {
            for (forms::Control* c : form->controlArray(name)->elements()) c->Visible(false);
        }
    });
    const Integer count = list.Count();
    if (count == 0 || op.left()) return;
    bool progress = false;
    op.step([&] {
        if (!loading) return;
        progress = true;
        host_.ShowProgress(count);
    });
    for (Integer i = 0; i < count && !op.left(); ++i) {
        forms::Control* box = nullptr;
        op.step([&] {
            box = element(*form, PictureBoxes, i, true);
            if (!box) return;
            box->Height(Single(set.height));
            box->Width(Single(set.width));
            box->Tag(CStr(Long(i)));
            box->DragMode(1);
            // The centred load draws on the box's surface: without automatic
            // redraw that is the window, which the box's own image paints
            // over when it is shown. The design-time box starts without it;
            // boxes loaded later copy it from that one once it is on.
            if (auto* picture = dynamic_cast<forms::PictureBox*>(box)) picture->AutoRedraw(true);
        });
        op.step([&] {
            if (box) loadPictogramPicture(*box, list.Picture(i));
        });
        op.step([&] {
            if (box) box->Visible(true);
        });
        forms::Control* check = nullptr;
        op.step([&] {
            check = element(*form, CheckBoxes, i, true);
            auto* c = dynamic_cast<forms::CheckBox*>(check);
            if (!c) return;
            c->Value(list.Selected(i) ? forms::vbChecked : forms::vbUnchecked);
            c->Visible(true);
        });
        op.step([&] {
            const Long column = i % set.columns, row = i / set.columns;
            const double left = double(column) * columnWidth + (columnWidth - double(set.width)) / 2 + shift;
            const double top = double(set.initTop) + double(row) * double(set.height + set.rowSeparator);
            if (box) box->Move(Single(left), Single(top), Single(set.width), Single(set.height));
            if (check) {
                check->Move(Single(left - double(set.checkSeparator) - 300), Single(top + double(set.height) / 2 - 97.5),
                            300, 195);
            }
        });
        op.step([&] {
            if (progress) host_.AdvanceProgress(Integer(i + 1));
        });
    }
    op.step([&] {
        if (progress) host_.CloseProgress();
    });
}

void LabelDocuments::loadPictogramPicture(forms::Control& iBox, const Text& iAddress) {
    // A picture that cannot be had leaves its box empty.
    try {
        const auto filter = com::queryInterface<vlkGen::IStdGraphFilter>(com::CreateObject(u"vlkGFLLead.kefGFLead"));
        if (!filter) return;
        Text none;
        if (!filter->CanLoad(none)) return;
        filter->AutoResize(true);
        filter->FixRatio(true);
        Text file = GetPicturePath(iAddress);
        filter->LoadPictureBoxCentered(file, objectOf(iBox));
    } catch (const platform::Error&) {
    }
}

#ifdef VLK_TESTING
frmLoadPictograms& LabelDocuments::pictogramProgress() { return host_.ProgressWindow(); }
#endif

void LabelDocuments::chkPicture_Click(Integer Index) {
    if (editor_.State().PictogramsLoading) return;
    Operation op = operation(u"chkPicture_Click");
    forms::Form* form = editor_.PanelForm();
    if (!form) return;
    view_.MousePointer(win::vbHourglass);
    op.step([&] {
        auto* check = dynamic_cast<forms::CheckBox*>(element(*form, CheckBoxes, Index, false));
        if (check) Pictograms().Selected(Index, check->Value() == forms::vbChecked);
    });
    op.step([&] { UpdatePictogramsInLabel(); });
    view_.MousePointer(win::vbDefault);
}

void LabelDocuments::picPicture_MouseDown(Integer Index, Integer Button, Integer, Single, Single) {
    if (editor_.State().PictogramsLoading) return;
    Operation op = operation(u"picPicture_MouseDown");
    forms::Form* form = editor_.PanelForm();
    if (!form) return;
    view_.MousePointer(win::vbHourglass);
    Text key;
    op.step([&] {
        clsPictograms& list = Pictograms();
        if (Button != forms::vbRightButton || list.Count() == 0) return;
        const auto menu = editor_.PictogramMenu();
        if (!menu) return;
        BuilPictogramMenu(*menu, list.Count());
        key = editor_.privPopupPictogramMenu(u"reordering");
    });
    op.step([&] {
        const TextView moveTo = MoveToKey;
        if (TextView(key).substr(0, moveTo.size()) != moveTo) return;
        const TextView rest = TextView(key).substr(moveTo.size());
        if (!isDigits(rest) || rest.size() > 5) return;
        Pictograms().InsertInFront(Index, Integer(platform::CLng(Variant(Text(rest)))));
        PictogramsRepaint();
        UpdatePictogramsInLabel();
    });
    // The control's own pointer cannot be read back: it returns to the
    // default, as after a tick.
    view_.MousePointer(win::vbDefault);
}

void LabelDocuments::picPicture_DragDrop(Integer Index, forms::Control& Source, Single, Single) {
    Operation op = operation(u"picPicture_DragDrop");
    op.step([&] {
        const Text tag = Source.Tag();
        if (!isDigits(tag) || tag.size() > 5) return;
        Pictograms().InsertInFront(Integer(platform::CLng(Variant(tag))), Index);
        PictogramsRepaint();
        UpdatePictogramsInLabel();
    });
}

void LabelDocuments::LoadFromPicList() {
    Operation op = operation(u"LoadFromPicList");
    forms::Form* form = editor_.PanelForm();
    if (!form) return;
    op.step([&] {
        forms::Control& list = form->control(PictureList);
        win::POINT mouse{0, 0};
        win::GetCursorPos(&mouse);
        win::ScreenToClient(form->hWnd(), &mouse);
        const Single x = form->ScaleX(Single(mouse.x), forms::vbPixels, form->ScaleMode());
        const Single y = form->ScaleY(Single(mouse.y), forms::vbPixels, form->ScaleMode());
        list.Move(x - list.Width() / 2, y - list.Height() / 2);
        list.ZOrder(forms::vbBringToFront);
        list.Visible(true);
        list.SetFocus();
    });
}

void LabelDocuments::lstPicture_Click() {
    Operation op = operation(u"lstPicture_Click");
    forms::Form* form = editor_.PanelForm();
    if (!form) return;
    op.step([&] {
        const ObjectRef current = editor_.CurrentCell();
        if (!current) return;
        kefCell& cells = editor_.PageCell();
        const Long cell = cells.CellIndex(current, Text());
        if (cell < 0) return;
        auto& list = dynamic_cast<forms::ListBox&>(form->control(PictureList));
        const auto global = GenGlobal();
        const auto manager = global ? global->ContClass() : nullptr;
        const Text dataName = u"Pfad" + CStr(Long(list.ListIndex()));
        const Text path = manager ? manager->ItemData(objectOf(list), dataName) : Text();
        cells.Value(cell, true, path);
    });
}

void LabelDocuments::lstPicture_DblClick() {
    lstPicture_Click();
    Operation op = operation(u"lstPicture_DblClick");
    op.step([&] { hidePictureList(); });
}

void LabelDocuments::lstPicture_KeyDown(Integer& KeyCode, Integer) {
    Operation op = operation(u"lstPicture_KeyDown");
    op.step([&] {
        if (KeyCode == KeyEscape) hidePictureList();
    });
}

void LabelDocuments::lstPicture_LostFocus() {
    Operation op = operation(u"lstPicture_LostFocus");
    op.step([&] { hidePictureList(); });
}

void LabelDocuments::hidePictureList() {
    if (forms::Form* form = editor_.PanelForm()) form->control(PictureList).Visible(false);
}

}  // namespace vlkCellEd
