// The real parts of the editor control: the data and generic libraries'
// factories, the label documents, and the dialog windows' stand-ins.
#include "src/celleditor/control/EditorParts.h"

#include <map>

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

class StandInDialogs : public EditorDialogs {
public:
    std::shared_ptr<forms::Form> Window(TextView iName) override {
        auto found = windows_.find(Text(iName));
        return found == windows_.end() ? nullptr : found->second;
    }
    std::shared_ptr<forms::Form> Create(TextView iName) override {
        auto& slot = windows_[Text(iName)];
        if (!slot) slot = std::make_shared<DialogStandIn>(Text(iName), nullptr);
        return slot;
    }
    void Release(TextView iName) override {
        auto found = windows_.find(Text(iName));
        if (found == windows_.end()) return;
        auto window = found->second;
        windows_.erase(found);
        window->Unload();
    }

    void CellModel(TextView iName, const std::shared_ptr<kefCell>& iModel) override {
        if (auto* window = dynamic_cast<DialogStandIn*>(Window(iName).get())) window->sh(iModel);
    }

private:
    std::map<Text, std::shared_ptr<forms::Form>> windows_;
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
    parts.dialogs = std::make_shared<StandInDialogs>();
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
