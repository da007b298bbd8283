#pragma once
// OTA_DBG: the shared debug object. It keeps a print text and a redirection
// handle and prints onto the screen; its call stack and SQL trace were never
// built and say so.
#include <cstdint>

#include "vlkGen/Api.h"
#include "vlkGen/GenericEnums.h"

namespace vlkGen {

class VLKGEN_API kefDebug : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefDebug";

    kefDebug();
    // Stops the print timer when one runs.
    ~kefDebug() override;

    Text DSPrintText() const { return dsPrintText_; }
    void DSPrintText(const Text& value) { dsPrintText_ = value; }
    Long ReDirector() const { return reDirector_; }
    void ReDirector(Long value) { reDirector_ = value; }
    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // Does nothing.
    void CallStack(const ObjectRef& pMe, const Text& pProcName, const Text& pAction,
                   CallStackEnterModes pEnter = csemInnerProc, Long* pbkTiming = nullptr);
    // These raise 9999 "not implemented" with the source "kefGeneric".
    void CallStackVisible(bool value);
    void TraceSQLVisible(bool value);
    void CallStackRealTime(bool value);
    void CallStackMode(CallStackModes value);
    Text ClassVersion() const;
    void PrintTimerKill();
    // Does nothing: no member starts the print timer.
    void PrintTimerStart(Long pIntervall = 1000);
    void TraceSQLStart(const Text& pSQL);
    // Draws the text straight onto the screen, as kefGlobal.PrintToScreen.
    void dsPrint(const Text& pString);
    void TraceSQLDone();

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text dsPrintText_ = u"Veltmark";
    Long reDirector_ = 0;
    Text creator_;
    // 0 unless a print timer runs.
    std::uintptr_t printTimer_ = 0;
};

}  // namespace vlkGen
