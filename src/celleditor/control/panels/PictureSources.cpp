// Where a picture cell's picture comes from: the clip-art gallery, the
// open-file dialog, or the host's product-picture service (Ostravel), which
// answers later with the editor command "picture loadfile".
#include "platform/base/errors/Error.h"
#include "platform/com/Factory.h"
#include "platform/win/Constants.h"
#include "platform/win/messages/Input.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/parts/GalleryChooser.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCell.h"
#include "src/common/Host.h"
#include "src/common/Operation.h"
#include "vlkGen/kefCrypt.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGeneric.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

namespace {

constexpr char16_t PictureMask[] = u"*.bmp;*.ico;*.cur;*.gif;*.jpg;*.wmf";
constexpr char16_t NoProductMessage[] =
    u"Der Ostravel kann nicht ohne ein Produkt aus der Veltmark-Datenbank aufgerufen werden.";
constexpr char16_t MessageTitle[] = u"Veltmark Brindlet";
constexpr char16_t SenderName[] = u"vlkCellEd";
constexpr char16_t FieldSeparator = u'\x02';
constexpr char16_t RecordSeparator = u'\x03';

}  // namespace

void ctlCellEdit::ShowClipArts() {
    const Long index = currentCellIndex();
    if (index < 0 || PageCell().TypeID(index) != idPic) return;
    Operation op{ClassName, u"ShowClipArts", [this] { raisePleaseTerminate(); }};
    MousePointer(win::vbHourglass);
    std::shared_ptr<vlkGen::IStdGraphFilter> gallery;
    op.step([&] {
        // Kept only once it has shown to be a gallery.
        const ObjectRef made = clipArt_ ? clipArt_ : com::CreateObject(ClipArtGalleryClass);
        gallery = AsGallery(made);
        clipArt_ = made;
    });
    Text path;
    op.step([&] {
        if (!gallery) return;
        Long owner = 0;
        privSenderObjectAskForWindowObject(owner);
        // Without the host's main window the gallery centres over the editor.
        if (owner == 0) owner = WindowsOwner();
        path = LoadGalleryPicture(*gallery, owner);
    });
    op.step([&] {
        if (!path.empty()) PageCell().Value(index, true, path);
    });
    op.step([&] { fillProperty(currentCell_, 7, -1, -1, -1, -1, -1, -1); });
    // Also when the report's answer left: no busy pointer stays behind.
    MousePointer(win::vbDefault);
}

void ctlCellEdit::ShowOstravel() {
    const Long index = currentCellIndex();
    if (index < 0 || PageCell().TypeID(index) != idPic) return;
    Operation op{ClassName, u"ShowOstravel", [this] { raisePleaseTerminate(); }};
    MousePointer(win::vbHourglass);
    vlkGen::zofStruc& codec = services_->struc();
    Text& product = state_.PageRec.Product.ProductRecord;
    Text ean;
    op.step([&] {
        ean = records::firstRowCell(codec, product, u"EAN");
        services_->generic().EANExpand(ean);
    });
    op.step([&] { ostravelTarget_ = index; });
    if (ean.empty()) {
        op.step([&] { vlk::common::host::messageBox(NoProductMessage, MessageTitle, win::MB_OK); });
        // A later "picture loadfile" must not fill a cell no request was
        // made for.
        ostravelTarget_ = -1;
    } else {
        Text message;
        op.step([&] {
            const Text F(1, FieldSeparator);
            const Text fields = u"EAN" + F + u"NameOfTradeMark" + F + u"NameOfProduct1" + F;
            const Text row = ean + F + records::firstRowCell(codec, product, u"NameOfTradeMark") + F +
                             records::firstRowCell(codec, product, u"NameOfProduct1") + Text(1, RecordSeparator);
            // The mark CODE="L" promises light entity coding: a trade mark
            // with "<" or "&" must neither break the record nor arrive
            // changed.
            const auto coded = [&](TextView name, Text value) {
                services_->crypt().XMLCode(value, false);
                return u"<" + Text(name) + u" CODE=\"L\" >" + value + u"</" + Text(name) + u">";
            };
            message = u"pluggabledialog dlgexport " + coded(u"FLDS", fields) + coded(u"Rows", u"1") +
                      coded(u"RS", row) + u"<Plugin>" + Text(SenderName) + u"</Plugin>";
        });
        op.step([&] { privSenderObjectSendEvent(message, SenderName); });
        op.step([&] { ostravelTarget_ = -1; });
        op.step([&] { privSenderObjectSendEvent(u"pluggabledialog dlgexport hide", SenderName); });
    }
    MousePointer(win::vbDefault);
}

Text ctlCellEdit::fileOpenDlgForPicture() {
    Text result;
    Operation op{ClassName, u"fileOpenDlgForPicture", [this] { raisePleaseTerminate(); }};
    op.step([&] {
        const Text mask = PictureMask;
        const Text nul(1, u'\0');
        const Text folder = privSenderObjectNamedPath(u"ClipArt");
        const Text filter = u"Pictures" + nul + mask + nul + nul;
        Long owner = 0;
        privSenderObjectAskForWindowObject(owner);
        Long error = 0;
        Integer filterIndex = 0;
        result = services_->files().DialogOpen(owner, error, filter, folder, mask, Text(), filterIndex,
                                               vlkGen::ofnFILEMUSTEXIST);
    });
    return result;
}

}  // namespace vlkCellEd
