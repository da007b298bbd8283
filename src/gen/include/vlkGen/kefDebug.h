#pragma once
// OTA_DBG: the shared debug object (debug print window, call stack, SQL trace).
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefDebug : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefDebug";

    kefDebug();
    ~kefDebug() override;

    Variant DSPrintText(Args args = {});
    void let_DSPrintText(Args args);
    Variant ReDirector(Args args = {});
    void let_ReDirector(Args args);
    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant CallStack(Args args = {});
    void let_CallStackVisible(Args args);
    void let_TraceSQLVisible(Args args);
    void let_CallStackRealTime(Args args);
    void let_CallStackMode(Args args);
    Text ClassVersion() const;
    Variant PrintTimerKill(Args args = {});
    Variant PrintTimerStart(Args args = {});
    Variant TraceSQLStart(Args args = {});
    Variant dsPrint(Args args = {});
    Variant TraceSQLDone(Args args = {});

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
