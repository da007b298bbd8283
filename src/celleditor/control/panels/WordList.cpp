// The word list: a list box filled with named picture entries from a
// pattern description, each entry's file kept as the list's item data.
#include "platform/base/text/Strings.h"
#include "platform/forms/lists/ListBox.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/LibraryServices.h"
#include "src/celleditor/model/RecordAccess.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "src/common/Operation.h"
#include "vlkGen/kefControl.h"
#include "vlkGen/kefFiles.h"
#include "vlkGen/kefGlobal.h"
#include "vlkGen/kefWindow.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd {

using namespace platform;
using vlk::common::Operation;

void ctlCellEdit::intellisenz_aufbauen(forms::ListBox& iList, const Text& iDescription) {
    Operation op{ClassName, u"intellisenz_aufbauen", [this] { raisePleaseTerminate(); }};
    vlkGen::zofStruc& codec = services_->struc();
    vlkGen::IkefFiles& files = services_->files();
    const auto global = GenGlobal();
    const auto manager = global ? global->ContClass() : nullptr;
    auto window = library().Window ? library().Window : std::make_shared<vlkGen::kefWindow>();
    const ObjectRef list = std::static_pointer_cast<com::Object>(iList.shared_from_this());
    const auto itemData = [&](const Text& name) { return manager ? manager->ItemData(list, name) : Text(); };
    const auto setItemData = [&](const Text& name, const Text& value) {
        if (manager) manager->ItemData(list, name, value);
    };
    Text description = iDescription;
    bool more = true;
    for (Long n = 0; more && !op.left(); ++n) {
        op.step([&] {
            Text field = u"Pattern" + Variant(n).toText();
            if (!codec.FieldExists(description, field)) {
                more = false;
                return;
            }
            const Text logic = records::property(codec, description, field, u"logic");
            if (!logic.empty()) {
                const Text file = records::property(codec, description, field, u"File");
                if (!files.FileExist(file)) return;
                const Long at = window->InList(list, file, true);
                if (at >= 0) iList.RemoveItem(Integer(at));
                iList.AddItem(logic);
                setItemData(logic, file);
            } else {
                Text folder = records::property(codec, description, field, u"Path");
                const Text mask = records::property(codec, description, field, u"File");
                files.FileSearch(folder, mask, true, list, {}, false, false);
            }
        });
    }
    for (Integer i = iList.ListCount() - 1; i >= 0 && !op.left(); --i) {
        op.step([&] {
            const Text entry = iList.List(i);
            if (!entry.empty() && entry.back() == u'.') {
                iList.RemoveItem(i);
                return;
            }
            const Text index = u"Pfad" + Variant(Long(i)).toText();
            const Text named = itemData(entry);
            if (!named.empty()) {
                setItemData(index, named);
            } else {
                setItemData(index, entry);
                iList.List(i, files.OnlyName(entry));
            }
        });
    }
}

}  // namespace vlkCellEd
