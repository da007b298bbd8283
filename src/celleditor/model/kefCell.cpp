/*
 * Keeps the cells of one label page in cells_ and answers the editor's questions about them by
 * index, by view control or by logic name. Reads go through entry(), which checks the index, to
 * the typed record; values the record cannot handle itself are written out as text and passed
 * through the zofStruc codec. The setters change the record first and then raise an event such as
 * Change or MoveIt, except for LogicName, which raises ReName before it stores the name. While
 * geometryBusy_ is set, several setters return at once, so a handler's answer to an event does not
 * start the same change again. Whether the page has changed is found by comparing a digest of the
 * serialized page with the one saved earlier.
 */
#include "src/celleditor/model/kefCell.h"

#include "platform/base/conversion/Conversions.h"
#include "platform/base/conversion/Digits.h"
#include "platform/base/errors/Error.h"
#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/celleditor/model/kefCellEdModuleRtf.h"
#include "src/celleditor/model/kefCellInternal.h"
#include "src/common/Operation.h"
#include "src/gen/printing/modules/CellRecord.h"
#include "vlkGen/PlugIn.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefPrinter.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;
namespace com = platform::com;

namespace cellrecord {

// The name is a local copy and the positions are scratch variables, so nothing the codec leaves in
// them reaches the caller. The other helpers here work the same way.
Text readProperty(vlkGen::zofStruc& struc, Text& record, TextView path, TextView property) {
    Text name(path);
    Long start = 0, end = 0;
    return struc.ReadProperty(record, name, Text(property), start, end);
}

void writeProperty(vlkGen::zofStruc& struc, Text& record, TextView path, TextView property, const Text& value) {
    Text name(path);
    Long start = 0, end = 0;
    struc.WriteProperty(record, name, Text(property), value, start, end);
}

Text readField(vlkGen::zofStruc& struc, Text& record, TextView path) {
    Text name(path);
    Long start = 0, end = 0;
    return struc.ReadField(record, name, start, end);
}

// The record is changed in place. Callers that hold a typed cell must parse the text again
// afterwards, which is what rewrite() does.
void writeField(vlkGen::zofStruc& struc, Text& record, TextView path, const Text& value) {
    Text name(path);
    Long start = 0, end = 0, crypt = -1, code = -1;
    struc.WriteField(record, name, value, start, end, crypt, code);
}

Text readStruc(vlkGen::zofStruc& struc, Text& record, TextView path) {
    Text name(path);
    Long start = 0, end = 0;
    return struc.ReadStruc(record, name, start, end);
}

void writeStruc(vlkGen::zofStruc& struc, Text& record, TextView path, const Text& value) {
    Text name(path);
    Long start = 0, end = 0;
    struc.WriteStruc(record, name, value, start, end);
}

Text fieldName(vlkGen::zofStruc& struc, Text& record, Long index) {
    Long start = 0, end = 0;
    return struc.FieldName(record, index, start, end);
}

void renameField(vlkGen::zofStruc& struc, Text& record, const Text& from, TextView to) {
    Text name(from);
    Long start = 0, end = 0;
    struc.RenameField(record, name, Text(to), start, end);
}

// Text that does not parse arrives in the overload below as an empty optional and raises
// TypeMismatch there.
Long wholeNumber(TextView text) { return wholeNumber(vlkGen::detail::RecordNumber(text)); }

Long wholeNumber(const std::optional<double>& number) {
    // Corners and counts are written as decimal integers; anything that is
    // no decimal number is a damaged record, as the classic conversion
    // would have it (13), never a silent 0.
    if (!number) raise(err::TypeMismatch);
    return CLng(*number);
}

}  // namespace cellrecord

using namespace cellrecord;

namespace {

constexpr TextView Cell0 = u"CELL0";
constexpr TextView Cell0Value = u"CELL0\\Value";
constexpr TextView Cell0Script = u"CELL0\\Script";

using platform::decimal;

// substr cuts the count to the text's length, so a text shorter than the prefix compares unequal
// and needs no check of its own.
bool startsWith(TextView s, TextView prefix) { return s.substr(0, prefix.size()) == prefix; }
// The size check must come first: without it the unsigned subtraction would wrap for a short text
// and substr would throw.
bool endsWith(TextView s, TextView suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Names of different length are settled without lowering either of them.
bool sameName(TextView a, TextView b) { return a.size() == b.size() && LCase(a) == LCase(b); }

// "/" and "\" alike, letters without regard to case.
Text pathKey(TextView path) {
    // Characters are replaced one for one, so offsets found in the key are used on the original
    // path as well; storedPicturePath depends on that.
    Text key = LCase(path);
    for (char16_t& c : key) {
        if (c == u'/') c = u'\\';
    }
    return key;
}

// Unlike pathKey this keeps the case, because the result goes into the stored value and is not
// just compared.
Text backslashed(TextView path) {
    Text out(path);
    for (char16_t& c : out) {
        if (c == u'/') c = u'\\';
    }
    return out;
}

}  // namespace

__kefCell::~__kefCell() = default;

// These four work on the library's shared state, so a switch set through one page model is seen by
// the others too.
bool AllToPrintList() { return library().allToPrintList; }
void SetAllToPrintList(bool value) { library().allToPrintList = value; }
bool PriceCellFlag() { return library().priceCell; }
void SetPriceCellFlag(bool value) { library().priceCell = value; }

const com::DispatchTable* clsRect::dispatchTable() const noexcept {
    using R = clsRect;
    // Built on the first call and kept for the life of the process, so the returned pointer stays
    // valid for every clsRect.
    static const com::DispatchTable table = com::dispatchTableOf<R>(u"clsRect", {
        {u"Left", com::VbGet, [](R& r) { return r.Left; }},
        {u"Left", com::VbLet, [](R& r, com::Args a) { r.Left = a[0].toLong(); }, 1},
        {u"Top", com::VbGet, [](R& r) { return r.Top; }},
        {u"Top", com::VbLet, [](R& r, com::Args a) { r.Top = a[0].toLong(); }, 1},
        {u"Right", com::VbGet, [](R& r) { return r.Right; }},
        {u"Right", com::VbLet, [](R& r, com::Args a) { r.Right = a[0].toLong(); }, 1},
        {u"Bottom", com::VbGet, [](R& r) { return r.Bottom; }},
        {u"Bottom", com::VbLet, [](R& r, com::Args a) { r.Bottom = a[0].toLong(); }, 1},
    });
    return &table;
}

// hostGiven_ is kept apart because a weak pointer that was never set and one whose host is gone
// both lock to null.
kefCell::kefCell(const std::shared_ptr<vlkGen::kefPlugInRec>& host) : host_(host), hostGiven_(host != nullptr) {}

kefCell::~kefCell() {
    // The teardown again, as when the last reference goes.
    for (Entry& e : cells_) e.cell.Control.reset();
    prt.reset();
}

Operation kefCell::operation(TextView procedure) {
    // The callback captures this, so an Operation must not outlive the model. The methods here
    // keep it as a local variable.
    return Operation{ClassName, procedure, [this] { pleaseTerminate(); }};
}

void kefCell::pleaseTerminate() { events_.raise(&__kefCell::PleaseTerminate); }

std::shared_ptr<vlkGen::kefPlugInRec> kefCell::host() const {
    // A model that was given a host does not fall back on the library's host when its own is gone;
    // it raises ObjectVariableNotSet instead.
    std::shared_ptr<vlkGen::kefPlugInRec> h = hostGiven_ ? host_.lock() : HostFor(nullptr);
    if (!h) raise(err::ObjectVariableNotSet);
    return h;
}

vlkGen::zofStruc& kefCell::struc() { return services_.struc(); }
vlkGen::IkefFiles& kefCell::files() { return services_.files(); }
vlkGen::kefCrypt& kefCell::crypt() { return services_.crypt(); }

// The reference holds until cells_ grows or shrinks. Fetch the entry again after raising an event,
// because a handler may add or delete cells.
kefCell::Entry& kefCell::entry(Long index) {
    if (index < 0 || index >= static_cast<Long>(cells_.size())) raise(err::SubscriptOutOfRange);
    return cells_[static_cast<size_t>(index)];
}

Text kefCell::cellProperty(Long index, TextView name) { return entry(index).record.property(name); }

void kefCell::writeCellProperty(Long index, TextView name, const Text& value) {
    entry(index).record.setProperty(name, value);
}

Text kefCell::cellField(Long index, TextView path) {
    const vlkGen::detail::Cell& record = entry(index).record;
    // A protected value takes the codec object's key.
    if (path == Cell0Value && !record.valueProtected()) return record.value(vlkGen::detail::EngineCodec());
    // The codec works on a written copy, so reading a field leaves the typed record untouched.
    Text text = record.write();
    return readField(struc(), text, path);
}

void kefCell::writeCellField(Long index, TextView path, const Text& value) {
    // Reading looks at how this cell's value is protected, while writing looks at the codec's
    // present setting, which decides how the new value is stored.
    vlkGen::zofStruc& codec = struc();
    // The value is written at the place the cell found once; a protected
    // one takes the codec object's key, which it keeps to itself.
    if (path == Cell0Value && codec.Crypting() != vlkGen::detail::protection::BlowFish) {
        entry(index).record.setValue({codec.Coding(), codec.Crypting(), Text()}, value);
        return;
    }
    // rewrite replaces the typed record after the codec and the parser have both finished, so if
    // either throws, the cell keeps its old record.
    rewrite(index, [&](Text& record) { writeField(codec, record, path, value); });
}

Long kefCell::corner(Long index, vlkGen::detail::Cell::Corner which) {
    return wholeNumber(entry(index).record.corner(which));
}

// ---- Reading and finding cells -------------------------------------------

Long kefCell::CellCount() { return static_cast<Long>(cells_.size()); }

// A given control decides the search alone and the name is then ignored. The result is the first
// match in list order, or -1 if there is none.
Long kefCell::CellIndex(const ObjectRef& iCellControl, const Text& iLogicName) {
    // A control is found by a plain walk: comparing it cannot fail, and the
    // walk runs for every cell the editor makes current.
    if (iCellControl) {
        for (Long i = 0; i < CellCount(); ++i)
            if (cells_[size_t(i)].cell.Control == iCellControl) return i;
        return -1;
    }
    // Searching by name can call into a view, since logicName asks the control for its Index when
    // the record has no name. That call can fail, so every cell compared gets its own step.
    Long result = -1;
    Operation op = operation(u"CellIndex");
    for (Long i = 0; i < CellCount() && result < 0; ++i) {
        op.step([&] {
            if (iCellControl) {
                if (entry(i).cell.Control == iCellControl) result = i;
            } else if (sameName(logicName(i), iLogicName)) {
                result = i;
            }
        });
    }
    return result;
}

Long kefCell::IndexByName(const Text& iLogicName) { return CellIndex(nullptr, iLogicName); }

ObjectRef kefCell::Control(Long index) {
    ObjectRef result;
    Operation op = operation(u"Control");
    op.step([&] { result = entry(index).cell.Control; });
    return result;
}

// Returns a copy whose Content is filled from the typed record, as the entry's own Content stays
// empty. Changing the copy's Content does not change the page.
CellControl kefCell::CellObject(Long index) {
    CellControl result;
    Operation op = operation(u"CellObject");
    op.step([&] {
        const Entry& e = entry(index);
        result = e.cell;
        result.Content = e.record.write();
    });
    return result;
}

Long kefCell::TypeID(Long index) {
    Long result = -1;
    // -1, which CellIndex returns for "not found", is passed through as -1 without an error. Other
    // indexes outside the list raise in entry().
    if (index == -1) return result;
    Operation op = operation(u"TypeID");
    op.step([&] { result = wholeNumber(entry(index).record.kind()); });
    return result;
}

Text kefCell::CellName(Long) { return Text(Cell0); }

Text kefCell::CellTypeNames(Long lTypID) {
    Text result;
    Operation op = operation(u"CellTypeNames");
    // Maps the cell type to the number of a text in the host's language object. An unknown type
    // leaves the lambda early, so the result is empty and the host is not asked.
    op.step([&] {
        Long id = 0;
        switch (lTypID) {
            case idCELL: id = 3726; break;
            case idPic: id = 3722; break;
            case idTxt: id = 3721; break;
            case idLine: id = 3723; break;
            case idBarCode: id = 3724; break;
            case idFXText: id = 3725; break;
            default: return;
        }
        const ObjectRef language = host()->LanguageObject();
        if (!language) raise(err::ObjectVariableNotSet);
        result = com::invoke(language, u"GetString", com::VbMethod, {Variant(id)}).toText();
    });
    return result;
}

Text kefCell::cellNameForTypeID(Long typ, Long& index) {
    // The index is the caller's variable. With four cells and an index of -1 the name ends in "
    // (4)" and the caller's index becomes 4.
    if (index < 0) index = CellCount();
    return CellTypeNames(typ) + u" (" + decimal(index) + u")";
}

Text kefCell::CellNameForTypeID(Long lTypID, Long& lIndex) {
    Text result;
    Operation op = operation(u"CellNameForTypeID");
    op.step([&] { result = cellNameForTypeID(lTypID, lIndex); });
    return result;
}

bool kefCell::isPageCell(const Text& pText) {
    bool result = false;
    Operation op = operation(u"isPageCell");
    op.step([&] {
        Text text = pText;
        // Looks at the name of the first field, and there at its first eight characters without
        // regard to case, so a name like "PageCell2" passes too.
        result = LCase(platform::Left(fieldName(struc(), text, 0), 8)) == u"pagecell";
    });
    return result;
}

// ---- Value, properties and texts -------------------------------------------

Text kefCell::Value(Long index, bool) {
    Text result;
    // A negative index gives an empty text without an error, while one past the end raises in
    // entry(). The setter below ignores both.
    if (index < 0) return result;
    Operation op = operation(u"Value");
    op.step([&] { cleanUp(index); });
    op.step([&] { result = cellField(index, Cell0Value); });
    return result;
}

void kefCell::Value(Long index, bool send, const Text& value) {
    if (index < 0 || index >= CellCount()) return;
    Operation op = operation(u"Value");
    op.step([&] { writeValue(index, send, value); });
}

// Brings the text into the form its cell type stores, writes it, and clears Dirty before raising
// Change, so a handler already finds the new value in the record.
void kefCell::writeValue(Long index, bool send, const Text& text) {
    Text stored = text;
    switch (entry(index).cell.CType) {
        case idPic: stored = storedPicturePath(text); break;
        case idTxt:
            // Text counts as RTF if it starts with "{\" and its very last character is "}".
            // Anything else, such as "Hello" or RTF followed by a line break, goes through
            // zzzReplaceTextInRTF together with the cell's present value.
            if (!(startsWith(text, u"{\\") && endsWith(text, u"}"))) {
                stored = zzzReplaceTextInRTF(cellField(index, Cell0Value), text);
            }
            break;
        default: break;
    }
    writeCellField(index, Cell0Value, stored);
    entry(index).cell.Dirty = false;
    if (send) {
        // The event takes its arguments by reference, so they are locals. The control is stored
        // again afterwards because a handler may have put another view in its place.
        ObjectRef control = entry(index).cell.Control;
        Long typ = entry(index).cell.CType, at = index;
        events_.raise(&__kefCell::Change, control, typ, at, stored);
        entry(index).cell.Control = control;
    }
}

// Tries three forms in order: relative to the "kef-path" folder, relative to the last "\xrdata\"
// in the path, and otherwise whatever FileUNCName returns.
Text kefCell::storedPicturePath(const Text& path) {
    Text name = u"kef-path";
    Text folder = host()->NamedPath(name);
    // The folder is a prefix only up to a separator, and an empty folder
    // holds nothing: C:\BaseOld\a.bmp does not lie in C:\Base.
    while (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/')) folder.pop_back();
    // The keys serve the comparison, while the stored text is cut from the original path. With the
    // folder C:\Base, "c:/base/Pics/a.bmp" matches and is stored as ".\Pics\a.bmp".
    const Text key = pathKey(path);
    const Text folderKey = pathKey(folder);
    if (!folder.empty() && key.size() >= folderKey.size() && key.compare(0, folderKey.size(), folderKey) == 0 &&
        (key.size() == folderKey.size() || key[folderKey.size()] == u'\\')) {
        Text rest = backslashed(TextView(path).substr(folder.size()));
        // The rest is empty when the path is the folder itself, which is stored as ".\".
        if (rest.empty() || rest.front() != u'\\') rest.insert(0, 1, u'\\');
        return u"." + rest;
    }
    // The last occurrence counts, so "D:\xrdata\old\xrdata\a.bmp" becomes ".\xrdata\a.bmp".
    const size_t at = key.rfind(u"\\xrdata\\");
    if (at != Text::npos) return u"." + backslashed(TextView(path).substr(at));
    return files().FileUNCName(path);
}

// Uses the record's valueProperty, not the property call that Pattern, Mapping and logicName read
// through.
Text kefCell::CellProperty(Long index, const Text& pPropName) {
    Text result;
    Operation op = operation(u"CellProperty");
    op.step([&] { result = entry(index).record.valueProperty(pPropName); });
    return result;
}

void kefCell::CellProperty(Long index, const Text& pPropName, const Text& pPropValue) {
    Operation op = operation(u"CellProperty");
    op.step([&] { entry(index).record.setValueProperty(pPropName, pPropValue); });
    // Change is raised whatever the caller wants, as there is no send flag, and it carries the
    // cell's whole value rather than the property's new text.
    op.step([&] {
        ObjectRef control = entry(index).cell.Control;
        Long typ = entry(index).cell.CType, at = index;
        Text value = cellField(index, Cell0Value);
        events_.raise(&__kefCell::Change, control, typ, at, value);
        entry(index).cell.Control = control;
    });
}

Text kefCell::Pattern(Long index) {
    Text result;
    Operation op = operation(u"Pattern");
    op.step([&] { result = cellProperty(index, u"CellPattern"); });
    return result;
}

Text kefCell::PreDefText(Long index) {
    Text result;
    Operation op = operation(u"PreDefText");
    op.step([&] { result = cellProperty(index, u"CellText"); });
    return result;
}

void kefCell::PreDefText(Long index, const Text& value) {
    // The write is dropped without an error while geometryBusy_ is set, for instance when a MoveIt
    // handler tries to set the text.
    if (geometryBusy_) return;
    Operation op = operation(u"PreDefText");
    op.step([&] { writeCellProperty(index, u"CellText", value); });
}

Text kefCell::Mapping(Long index) {
    Text result;
    Operation op = operation(u"Mapping");
    op.step([&] { result = cellProperty(index, u"CellMapping"); });
    return result;
}

void kefCell::Mapping(Long index, const Text& value) {
    Operation op = operation(u"Mapping");
    op.step([&] { writeCellProperty(index, u"CellMapping", value); });
}

Text kefCell::VBScript(Long index) {
    Text result;
    Operation op = operation(u"VBScript");
    op.step([&] { result = entry(index).cell.VBScript; });
    return result;
}

// The script is held twice, in the entry, where the getter reads it, and in the record's Script
// field. Both must be written, or the getter and the serialized cell would differ.
void kefCell::VBScript(Long index, const Text& value) {
    Operation op = operation(u"VBScript");
    op.step([&] { entry(index).cell.VBScript = value; });
    op.step([&] { writeCellField(index, Cell0Script, value); });
}

Text kefCell::Content(Long index) {
    Text result;
    Operation op = operation(u"Content");
    op.step([&] { cleanUp(index); });
    op.step([&] { result = entry(index).record.content(); });
    return result;
}

void kefCell::Content(Long index, const Text& value) {
    Operation op = operation(u"Content");
    // Replaces the CELL0 structure in the written record and parses the result anew. No event is
    // raised here.
    op.step([&] { rewrite(index, [&](Text& record) { writeStruc(struc(), record, Cell0, value); }); });
}

// A cell without a stored name gets one made from its type name and its control's Index, ending in
// " (3)" for Index 3. That name is not written to the record, and without a control the result
// stays empty.
Text kefCell::logicName(Long index) {
    Text name = cellProperty(index, u"CellLogicName");
    if (name.empty()) {
        const ObjectRef control = entry(index).cell.Control;
        if (control) {
            Long controlIndex = com::invoke(control, u"Index", com::VbGet).toLong();
            name = cellNameForTypeID(TypeID(index), controlIndex);
        }
    }
    return name;
}

Text kefCell::LogicName(Long index) {
    Text result;
    Operation op = operation(u"LogicName");
    op.step([&] { result = logicName(index); });
    return result;
}

void kefCell::LogicName(Long index, const Text& value) {
    Operation op = operation(u"LogicName");
    Text name = value;
    bool same = false;
    // Setting the name the cell already has ends here, before the search below would find the
    // cell's own name taken and append ".1".
    op.step([&] { same = logicName(index) == value; });
    if (same) return;
    op.step([&] {
        // Lookups by name ignore case, so another cell's name in another
        // case counts as taken; the cell's own name counts only exactly.
        bool taken = true;
        // Every ".1" starts the walk again at the first cell, since the longer name may be taken
        // by one already passed. If this cell is "Price.1" and another is "Price", asking for
        // "Price" first gives "Price.1", which is the cell's own name, and ends as "Price.1.1".
        while (taken) {
            taken = false;
            for (Long i = 0; i < CellCount(); ++i) {
                const Text other = logicName(i);
                if (i == index ? other == name : sameName(other, name)) {
                    name += u".1";
                    taken = true;
                    break;
                }
            }
        }
    });
    op.step([&] {
        ObjectRef control = entry(index).cell.Control;
        Long typ = entry(index).cell.CType, at = index;
        bool noReturn = true;
        // Raised before the record is written, so LogicName still returns the old name inside the
        // handler. The name is passed by reference, and what the handler leaves in it is what the
        // next step stores.
        events_.raise(&__kefCell::ReName, control, typ, at, name, noReturn);
        entry(index).cell.Control = control;
    });
    op.step([&] { writeCellProperty(index, u"CellLogicName", name); });
    op.step([&] {
        // In a batch the caller's loop goes over many cells, so the event is held back here.
        if (!internalBatch_) raiseCellsReorganized();
    });
}

bool kefCell::Visible(Long) { return true; }

void kefCell::Visible(Long index, bool) {
    // A cell cannot be hidden.
    Operation op = operation(u"Visible");
    op.step([&] { writeCellProperty(index, u"CellVisible", u"True"); });
    op.step([&] { com::invoke(entry(index).cell.Control, u"Visible", com::VbLet, {Variant(true)}); });
}

Text kefCell::OriginalPattern(Long index) {
    Text result;
    Operation op = operation(u"OriginalPattern");
    op.step([&] {
        result = entry(index).originalPattern;
        // "#keep#" is a marker and not a pattern: it stands for the cell's present CellPattern,
        // read at the time of the call.
        if (result == u"#keep#") result = cellProperty(index, u"CellPattern");
    });
    return result;
}

Text kefCell::OriginalContent(Long index) {
    Text result;
    Operation op = operation(u"OriginalContent");
    op.step([&] { result = entry(index).originalContent; });
    return result;
}

void kefCell::SetOriginalContent(Long index) {
    Operation op = operation(u"SetOriginalContent");
    // Replaces a "#keep#" marker by the actual pattern, so later changes to the pattern no longer
    // show in OriginalPattern.
    op.step([&] { entry(index).originalPattern = Pattern(index); });
    op.step([&] { entry(index).originalContent = Value(index); });
}

void kefCell::SetOriginalContentAll() {
    Operation op = operation(u"SetOriginalContentAll");
    for (Long i = 0; i < CellCount(); ++i) op.step([&] { SetOriginalContent(i); });
}

// ---- Geometry ----------------------------------------------------------------

Long kefCell::Left(Long index, bool) {
    Long result = 0;
    Operation op = operation(u"Left");
    op.step([&] { result = corner(index, vlkGen::detail::Cell::X1); });
    return result;
}

Long kefCell::Top(Long index, bool) {
    Long result = 0;
    Operation op = operation(u"Top");
    op.step([&] { result = corner(index, vlkGen::detail::Cell::Y1); });
    return result;
}

Long kefCell::width(Long index, bool) {
    Long result = 0;
    Operation op = operation(u"width");
    // The record holds corners, not sizes: X1 = 100 and X2 = 300 give 200. Corners in reverse
    // order give a negative width, and height works likewise.
    op.step([&] { result = corner(index, vlkGen::detail::Cell::X2) - corner(index, vlkGen::detail::Cell::X1); });
    return result;
}

Long kefCell::height(Long index, bool) {
    Long result = 0;
    Operation op = operation(u"height");
    op.step([&] { result = corner(index, vlkGen::detail::Cell::Y2) - corner(index, vlkGen::detail::Cell::Y1); });
    return result;
}

void kefCell::Left(Long index, bool send, Long value) {
    if (geometryBusy_) return;
    Operation op = operation(u"Left");
    // Mask 5 is 1 + 4 and writes both X1 and X2, so the cell moves and keeps its width. With X1 =
    // 100 and X2 = 300, a Left of 150 stores 150 and 350. The old width is read as an argument,
    // before either corner is written.
    op.step([&] { changePosition(index, value, Top(index), width(index), height(index), 5, send); });
}

void kefCell::Top(Long index, bool send, Long value) {
    if (geometryBusy_) return;
    Operation op = operation(u"Top");
    // Mask 10 is 2 + 8, which moves Y1 and Y2 together and keeps the height.
    op.step([&] { changePosition(index, Left(index), value, width(index), height(index), 10, send); });
}

void kefCell::width(Long index, bool send, Long value) {
    if (geometryBusy_) return;
    Operation op = operation(u"width");
    // Mask 4 writes X2 alone, so the left edge stays in place. The height setter does the same to
    // Y2 with mask 8.
    op.step([&] { changePosition(index, Left(index), Top(index), value, height(index), 4, send); });
}

void kefCell::height(Long index, bool send, Long value) {
    if (geometryBusy_) return;
    Operation op = operation(u"height");
    op.step([&] { changePosition(index, Left(index), Top(index), width(index), value, 8, send); });
}

void kefCell::CellProperties(Long index, Long& bkLeft, Long& bkTop, Long& bkWidth, Long& bkHeight) {
    bkLeft = Left(index);
    bkTop = Top(index);
    bkWidth = width(index);
    bkHeight = height(index);
}

// Does not look at geometryBusy_, unlike the four setters and move, so a MoveIt handler can place
// another cell through it.
void kefCell::ChangePosition(Long pCellIndex, Long pLeft, Long pTop, Long pWidth, Long pHeight, Long pMask,
                             bool pSendEvent) {
    if (pCellIndex < 0) return;
    Operation op = operation(u"ChangePosition");
    op.step([&] { changePosition(pCellIndex, pLeft, pTop, pWidth, pHeight, pMask, pSendEvent); });
}

// The mask selects the corners to write: 1 is X1, 2 is Y1, 4 is X2 and 8 is Y2. X2 and Y2 are
// worked out from the left, top, width and height passed in, so those must fit together even where
// their own bit is not set.
void kefCell::changePosition(Long index, Long left, Long top, Long width, Long height, Long mask, bool send) {
    if (index < 0) return;
    // Called for its index check, so an index past the end raises even if the mask selects
    // nothing.
    entry(index);
    if (mask & 1) writeCellProperty(index, u"X1", decimal(left));
    if (mask & 2) writeCellProperty(index, u"Y1", decimal(top));
    // Adding in double keeps two large values from wrapping around before CLng sees the sum.
    if (mask & 4) writeCellProperty(index, u"X2", decimal(CLng(double(left) + width)));
    if (mask & 8) writeCellProperty(index, u"Y2", decimal(CLng(double(top) + height)));
    // The flag as it was, not plain false: a MoveIt handler that moves
    // another cell must not open the geometry of an AddCell around it.
    const bool wasBusy = geometryBusy_;
    geometryBusy_ = true;
    if (send) {
        try {
            ObjectRef control = entry(index).cell.Control;
            Long typ = entry(index).cell.CType, at = index;
            // Read back from the record, so the event reports what is stored, including corners
            // the mask left alone. The parameter names hide the methods, hence this->.
            Long l = Left(index), t = Top(index), w = this->width(index), h = this->height(index);
            bool noRedraw = false, force = false;
            events_.raise(&__kefCell::MoveIt, control, typ, at, l, t, w, h, noRedraw, force);
            entry(index).cell.Control = control;
        } catch (...) {
            // The flag must be put back when a handler throws too, or the geometry setters would
            // stay shut for good.
            geometryBusy_ = wasBusy;
            throw;
        }
    }
    geometryBusy_ = wasBusy;
}

void kefCell::move(Long pCellIndex, Long pLeft, Long pTop, Long pWidth, Long pHeight, bool pSendEvent, Long) {
    if (geometryBusy_) return;
    // 15 is 1 + 2 + 4 + 8, so all four corners are written.
    ChangePosition(pCellIndex, pLeft, pTop, pWidth, pHeight, 15, pSendEvent);
}

std::shared_ptr<clsRect> kefCell::EffectiveRECT(Long index) {
    std::shared_ptr<clsRect> result;
    Operation op = operation(u"EffectiveRECT");
    op.step([&] {
        Entry& e = entry(index);
        // Makes sure that even a picture whose rectangle was not set, or was set to null, returns
        // an object.
        if (!e.effectiveRect) e.effectiveRect = std::make_shared<clsRect>();
    });
    op.step([&] {
        // A picture keeps the rectangle it was given. Other cells get a new one from their corners
        // on every call, so one handed out earlier does not change when the cell moves.
        if (TypeID(index) != idPic) {
            auto rect = std::make_shared<clsRect>();
            rect->Left = Left(index);
            rect->Top = Top(index);
            rect->Right = rect->Left + width(index);
            rect->Bottom = rect->Top + height(index);
            entry(index).effectiveRect = rect;
        }
    });
    op.step([&] { result = entry(index).effectiveRect; });
    return result;
}

void kefCell::EffectiveRECT(Long index, const std::shared_ptr<clsRect>& rect) {
    Operation op = operation(u"EffectiveRECT");
    // The object is shared and not copied, so later changes the caller makes to it show in the
    // model. For cells other than pictures, the next read replaces it.
    op.step([&] { entry(index).effectiveRect = rect; });
}

// ---- Page state --------------------------------------------------------------

Text kefCell::pageDigest() {
    Text page;
    // Digests can be compared as long as both come from the same Serialize arguments. Different
    // ones here would make an unchanged page look changed against a saved digest.
    Serialize(page, -1, 3, false);
    return crypt().CreateHashCode(page, vlkGen::CALG_MD5, false);
}

bool kefCell::Changed() {
    bool result = false;
    Operation op = operation(u"Changed");
    // Compares the content and not a flag, so a change that is taken back counts as no change. The
    // whole page is serialized on every call.
    op.step([&] { result = pageDigest() != savedHash_; });
    return result;
}

void kefCell::Changed(bool value) {
    Operation op = operation(u"Changed");
    // True empties the saved digest, so the next comparison finds a difference. False takes the
    // page as it is now for the unchanged state.
    op.step([&] { savedHash_ = value ? Text() : pageDigest(); });
}

void kefCell::Dirty(Long index, bool pDirty) {
    Operation op = operation(u"Dirty");
    op.step([&] { entry(index).cell.Dirty = pDirty; });
}

}  // namespace vlkCellEd
