/*
 * Holds the small helpers that the label procedures share: file reading, server questions,
 * messages, and the mapping between page cells and their on-screen controls. A cell has two
 * numbers, its position in the page model and the Index of its view, and the lookups here
 * translate between them. Messages and refusals depend on the editor's state, so silent mode is
 * honoured in one place. File reads pass through one check that turns web addresses away before
 * the file library is asked.
 */
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/ServerCall.h"

#include "platform/base/text/Strings.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/richtext/TextControl.h"
#include "platform/win/messages/Message.h"
#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/DocumentView.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/model/EditorState.h"
#include "src/celleditor/model/UserRights.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"

namespace vlkCellEd {

IEditorControl::~IEditorControl() = default;
DocumentView::~DocumentView() = default;

// Web addresses are never opened as files, whatever a folder may hold.
bool LabelDocuments::isWebAddress(TextView path) {
    return platform::startsWithNoCase(path, u"http:") || platform::startsWithNoCase(path, u"https:");
}


// The callback captures this object, so the returned operation must not outlive it.
vlk::common::Operation LabelDocuments::operation(TextView procedure) {
    return vlk::common::Operation{u"ctlCellEdit", procedure, [this] { host_.RaisePleaseTerminate(); }};
}

#ifdef VLK_TESTING
vlkGen::kefGeneric& LabelDocuments::generic() { return services_.generic(); }
#endif

Text LabelDocuments::text(Long iTextID) { return host_.privSenderObjectLaguageGetString(iTextID); }

Text LabelDocuments::serverCall(const Text& iQuestion) { return callDataServer(iQuestion); }

// The data library's one server object holds the session; it is reached by
// name, as the library is loaded only when a road asks the server.
Text callDataServer(const Text& iQuestion) {
    namespace com = platform::com;
    const ObjectRef server = com::invoke(com::applicationObject(u"vlkData.kefCreator"), u"Server", com::VbGet).toObject();
    return com::invoke(server, u"CallVeltmarkServer", com::VbMethod,
                       {Variant(iQuestion), Variant(Text()), Variant(ObjectRef()), Variant(false)})
        .toText();
}

Long LabelDocuments::plainMessage(const Text& iText, Long iStyle) {
    // Checked before the host is asked, so a silent run never waits on a box; callers must take 0
    // as no answer given.
    if (editor_.State().Silent) return 0;
    return host_.AskPlainBox(iText, iStyle);
}

Text LabelDocuments::refuse(Long iTextID, std::initializer_list<Text> iInserts, bool iShowBox) {
    return Refuse(host_, editor_.State(), iTextID, iInserts, iShowBox);
}

void LabelDocuments::refuseEach(Long iTextID, const std::vector<Text>& iInserts) {
    RefuseEach(host_, editor_.State(), iTextID, iInserts);
}

bool LabelDocuments::labelFileExists(const Text& iPath) {
    // The order matters: an empty path or a web address ends the test before the file system is
    // touched.
    return !iPath.empty() && !isWebAddress(iPath) && services_.files().FileExist(iPath);
}

Text LabelDocuments::labelFileText(const Text& iPath) {
    if (!labelFileExists(iPath)) return {};
    Text content = services_.files().StringFile(iPath);
    // Text that is already a structured record skips decompression; other non-empty content is
    // unpacked in place, and the resulting size is not used.
    if (!content.empty() && !services_.generic().IsStrucString(content)) {
        platform::Currency size;
        services_.crypt().DecompressString(content, size, vlkGen::deflate, vlkGen::base64);
    }
    return content;
}

bool LabelDocuments::userRight(Long iAction, Long iAccess) { return UserHoldsRight(iAction, iAccess); }

void LabelDocuments::forEachTextCell(const std::function<void(Long, platform::richtext::TextControl&)>& action) {
    kefCell& cells = editor_.PageCell();
    // The count is read again on each pass, so an action that removes cells cannot drive the index
    // past the end.
    for (Long i = 0; i < cells.CellCount(); ++i) {
        if (cells.TypeID(i) != idTxt) continue;
        // Text cells without a loaded control are skipped; the action receives the model position,
        // not the view's Index. The local pointer keeps the control alive while the action runs.
        if (const auto control = textControlOf(i)) action(i, *control);
    }
}

std::shared_ptr<platform::richtext::TextControl> LabelDocuments::textControlOf(Long iCellIndex) {
    const Long index = viewIndexOf(iCellIndex);
    // A cell without a view gives -1, which must not reach the RTF array.
    if (index < 0) return nullptr;
    return editor_.RTFUsed(index) ? editor_.RTF(index) : nullptr;
}

Long LabelDocuments::viewIndexOf(Long iCellIndex) {
    const ObjectRef view = editor_.PageCell().Control(iCellIndex);
    if (!view) return -1;
    return platform::com::invoke(view, u"Index", platform::com::VbGet).toLong();
}

// The reverse of viewIndexOf, by linear search: if the cell at position 3 has a view with Index 7,
// then 7 gives 3.
Long LabelDocuments::cellOfElement(Long iIndex) {
    kefCell& cells = editor_.PageCell();
    for (Long i = 0; i < cells.CellCount(); ++i) {
        const ObjectRef view = cells.Control(i);
        if (view && platform::com::invoke(view, u"Index", platform::com::VbGet).toLong() == iIndex) return i;
    }
    return -1;
}

Long LabelDocuments::sendFormat(platform::richtext::TextControl& control, unsigned iMessage, Long iSetting) {
    namespace win = platform::win;
    // The setting travels in wParam with lParam 0, and the control's reply is narrowed to Long.
    return static_cast<Long>(win::SendMessage(control.hWnd(), iMessage, static_cast<win::WPARAM>(iSetting), 0));
}

}  // namespace vlkCellEd
