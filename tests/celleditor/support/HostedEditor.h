#pragma once
// A real editor control set up by the library's plug-in factory on a host
// window of the toolkit and started, over parts a test or benchmark gives:
// the generic library's real objects (button bars and menus only when
// asked) and none of the data library's; documents and dialogs of the
// caller's choosing.
#include <functional>
#include <memory>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/forms/Forms.h"
#include "src/celleditor/control/EditorParts.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "tests/celleditor/support/FakeHost.h"
#include "tests/celleditor/support/HostWindow.h"
#include "vlkCellEd/kefPlugIn.h"
#include "vlkGen/kefCreator.h"

namespace celledtest {

class GenOnlyFactories : public vlkCellEd::EditorFactories {
public:
    // With bars, the button bars are the generic library's real ones; with
    // menus, the menu objects (whose start asks the server for the print
    // groups).
    explicit GenOnlyFactories(bool bars = false, bool menus = false) : bars_(bars), menus_(menus) {}
    void DataInstance(platform::Long, const platform::Text&) override {}
    void GenInstance(platform::Long iKinds) override { creator()->Instance(iKinds); }
    platform::ObjectRef GenNewObject(platform::Long iKind) override {
        if ((iKind == vlkGen::OTA_COOLBAR && !bars_) || (iKind == vlkGen::OTA_MENU && !menus_)) return nullptr;
        return creator()->GetNewObject(iKind);
    }
    platform::ObjectRef NewFeatureFeeder() override { return nullptr; }

private:
    bool bars_;
    bool menus_;
    static std::shared_ptr<vlkGen::kefCreator> creator() {
        return platform::com::queryInterface<vlkGen::kefCreator>(
            platform::com::applicationObject(u"vlkGen.kefCreator"));
    }
};

struct HostedEditor {
    std::shared_ptr<vlkCellEd::kefPlugIn> factory;
    std::shared_ptr<HostWindow> form;
    std::shared_ptr<FakeHost> host;
    std::shared_ptr<vlkGen::IStdPlugIn> plugIn;
    vlkCellEd::ctlCellEdit* editor = nullptr;
    // Set before start: the editor gets real button bars, real menus.
    bool withBars = false;
    bool withMenus = false;

    // Installs the parts (documents and dialogs from the callers; null ones
    // take the plain documents and the stand-in dialogs), sets the editor up
    // 900 × 600 pixels on a shown host window and starts it.
    void start(std::function<std::shared_ptr<vlkCellEd::EditorDocuments>(vlkCellEd::ctlCellEdit&)> documents,
               std::shared_ptr<vlkCellEd::EditorDialogs> dialogs) {
        vlkCellEd::testhooks::setEditorParts([documents, dialogs, bars = withBars, menus = withMenus] {
            vlkCellEd::EditorParts parts;
            parts.factories = std::make_shared<GenOnlyFactories>(bars, menus);
            parts.documents = documents;
            parts.dialogs = dialogs;
            return parts;
        });
        factory = platform::com::queryInterface<vlkCellEd::kefPlugIn>(
            platform::com::CreateObject(u"vlkCellEd.kefPlugIn"));
        form = std::make_shared<HostWindow>();
        form->ScaleMode(platform::forms::vbPixels);
        form->Move(0, 0, 1000 * 15, 700 * 15);
        form->picTitle->Move(0, 650, 100, 20);
        form->Show();
        host = std::make_shared<FakeHost>();
        platform::ObjectRef window, title;
        const platform::Text name = factory->SetUp(form, window, plugIn, u"celleditor", host, host, title);
        editor = &dynamic_cast<vlkCellEd::ctlCellEdit&>(form->control(name));
        platform::com::invoke(window, u"Move", platform::com::VbMethod,
                              {platform::Variant(platform::Single(0)), platform::Variant(platform::Single(0)),
                               platform::Variant(platform::Single(900)), platform::Variant(platform::Single(600))});
        platform::Text configuration;
        editor->INIT(configuration);
    }
    // The page's size in page units, laid out at 100 %.
    void page(platform::Long width, platform::Long height) {
        editor->State().PageRec.Width = width;
        editor->State().PageRec.Height = height;
        editor->ResizeX(900, 600);
        editor->zoom(platform::Currency::fromLong(1));
    }
    void stop() {
        editor = nullptr;
        if (form) form->Unload();
        form.reset();
        plugIn.reset();
        factory.reset();
        vlkCellEd::testhooks::setEditorParts(nullptr);
    }
};

}  // namespace celledtest
