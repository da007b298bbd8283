#pragma once
// The cell dialog plug-in ("vlkCellEd.kefCellDlg", plug-in type
// "celldialog"): a windowless plug-in whose one service, StartQuestion,
// lists the saved labels of a product in a popup menu. Hosts reach it only
// through IStdPlugIn.
#include "platform/com/Events.h"
#include "src/celleditor/model/HostedPlugIn.h"
#include "vlkCellEd/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkCellEd {

class __kefCellDlg {
public:
    virtual ~__kefCellDlg() = default;
    virtual void PleaseTerminate() {}
};

class kefCellDlg : public platform::com::Object, public vlkGen::IStdPlugIn, public HostedPlugIn {
public:
    static constexpr TextView ClassName = u"kefCellDlg";

    // Held for whoever sets it.
    ObjectRef Creator() const { return creator_; }
    void Creator(ObjectRef value) { creator_ = std::move(value); }

    // Product information (1) and product labels (4).
    Long DataAreas() override { return vlkGen::ProductInformation | vlkGen::ProductLables; }
    // Not built yet: raises 9999 "not implemented".
    void StartQuestion(Text& pQuestion) override;
    void Terminate() override {}

    platform::com::EventSource<__kefCellDlg>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    ObjectRef creator_;
    platform::com::EventSource<__kefCellDlg> events_;
};

}  // namespace vlkCellEd
