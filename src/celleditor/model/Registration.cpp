// The classes other components and hosts create by identifier
// ("vlkCellEd.<class>").
#include "platform/com/Factory.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/model/kefCellDlg.h"
#include "vlkCellEd/kefPlugIn.h"
#include "vlkCellEd/vlkRTFPrinter.h"
#include "vlkCellEd/vlkVersion.h"

VLK_EXPORT void vlkRegisterClasses(platform::com::Registrar& r) {
    using platform::com::Instancing;
    using namespace vlkCellEd;
    r.add(u"kefPlugIn", [] { return platform::ObjectRef(std::make_shared<kefPlugIn>()); }, Instancing::Creatable);
    r.add(u"ctlCellEdit", [] { return platform::ObjectRef(std::make_shared<ctlCellEdit>()); },
          Instancing::Creatable);
    r.add(u"kefCellDlg", [] { return platform::ObjectRef(std::make_shared<kefCellDlg>()); }, Instancing::Creatable);
    // Its constructor's refusal reaches the creator.
    r.add(u"vlkRTFPrinter", [] { return platform::ObjectRef(std::make_shared<vlkRTFPrinter>()); },
          Instancing::Creatable);
    r.add(u"vlkVersion", [] { return platform::ObjectRef(std::make_shared<vlkVersion>()); }, Instancing::Creatable);
}
