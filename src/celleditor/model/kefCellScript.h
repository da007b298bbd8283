#pragma once
// The page model as scripts reach it by name ("PageElements"): the model's
// members in their interface order, each forwarded to the model, which runs
// it under its own error handler. The object only borrows the model: it
// lives for one script run, while the editor keeps the model.
#include "platform/com/Object.h"
#include "src/celleditor/model/TestVisible.h"

namespace vlkCellEd {

class kefCell;

class VLKCELLED_TEST_VISIBLE kefCellScript : public platform::com::Object {
public:
    explicit kefCellScript(kefCell& model) : model_(model) {}
    kefCell& model() const { return model_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    platform::Text typeName() const override;

private:
    kefCell& model_;
};

}  // namespace vlkCellEd
