// The real parts of the editor control: the data and generic libraries'
// factories, the label documents, and the dialog windows' stand-ins.
#include "src/celleditor/control/EditorParts.h"

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/forms/Forms.h"
#include "src/celleditor/control/DialogStandIn.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "vlkGen/kefCreator.h"

namespace vlkCellEd {

using namespace platform;

EditorFactories::~EditorFactories() = default;
EditorDocuments::~EditorDocuments() = default;
EditorDialogs::~EditorDialogs() = default;

namespace {

class LibraryFactories : public EditorFactories {
public:
    // The data library is reached by name: it loads when the editor starts.
    void DataInstance(Long iKinds, const Text& iSource) override {
        com::invoke(com::applicationObject(u"vlkData.kefCreator"), u"Instance", com::VbMethod,
                    {Variant(iKinds), Variant(iSource)});
    }
    void GenInstance(Long iKinds) override { GenCreator()->Instance(iKinds); }
    ObjectRef GenNewObject(Long iKind) override { return GenCreator()->GetNewObject(iKind); }
    ObjectRef NewFeatureFeeder() override {
        return com::invoke(com::applicationObject(u"vlkData.kefCreator"), u"GetNewObject", com::VbMethod,
                           {Variant(Long(vlkGen::OTA_DATAGRID))})
            .toObject();
    }
};

// The label documents of the control.
class ControlDocuments : public EditorDocuments {
public:
    explicit ControlDocuments(ctlCellEdit& editor) : documents_(editor) {}
    void ExpandCurrencies() override { documents_.ExpandCurrencies(); }

private:
    LabelDocuments documents_;
};

#ifdef VLK_TESTING
std::function<EditorParts()>& installedMaker() {
    static std::function<EditorParts()> maker;
    return maker;
}
#endif

}  // namespace

EditorParts RealEditorParts() {
    EditorParts parts;
    parts.factories = std::make_shared<LibraryFactories>();
    parts.documents = [](ctlCellEdit& editor) { return std::make_shared<ControlDocuments>(editor); };
    parts.dialogs = std::make_shared<StandInDialogs>(nullptr);
    return parts;
}

EditorParts NewEditorParts() {
#ifdef VLK_TESTING
    if (installedMaker()) return installedMaker()();
#endif
    return RealEditorParts();
}

#ifdef VLK_TESTING
namespace testhooks {
void setEditorParts(std::function<EditorParts()> maker) { installedMaker() = std::move(maker); }
}  // namespace testhooks
#endif

}  // namespace vlkCellEd
