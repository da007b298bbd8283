#pragma once
// The generic library's global object (an application object): the library
// start and end, the shared objects, the window-handle table and small
// library-wide services. Members that are not built yet raise 9999.
#include <memory>

#include "vlkGen/Api.h"

namespace vlkGen {

class kefControl;
class kefCreator;
class kefDebug;
class IMainApplication;

class VLKGEN_API kefGlobal : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefGlobal";

    // Creates the library settings accessor when it is missing.
    kefGlobal();
    ~kefGlobal() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // This object's settings accessor: at first the library settings
    // accessor (the registry accessor on "Software\Veltmark\Brindlet").
    ObjectRef Registry() const { return registry_; }
    void Registry(ObjectRef value) { registry_ = std::move(value); }
    void DBGSTOP(const Text& iContext = u"undefined");
    Variant DisplayStandardMessage(Args args = {});
    Variant MainApplication(Args args = {});
    void set_MainApplication(Args args);
    Text NullTrim(const Text& pString);
    Variant GetWord(Args args = {});
    Variant PriceRounding(Args args = {});
    Variant PriceToolTip(Args args = {});
    // pFIX formatted once for each blank-separated word of pVarList, the
    // results joined without separator.
    Text RepeateIt(const Text& pFIX, const Text& pVarList);
    Variant IsIN(Args args = {});
    Variant SQLtoTXT(Args args = {});
    // The library end: unloads the library's windows and releases its
    // shared instances; the library does not start again on this thread.
    void TERMINATEkefGENERIC();
    Variant ErrorMessage(Args args = {});
    Variant PrintToScreen(Args args = {});
    Variant GetSystemErrorString(Args args = {});
    void Terminating(bool value);
    bool Terminating() const;
    Variant TXTtoSQL(Args args = {});
    // The placeholder formatter on a copy of the values ("[*]", "[0.00]", "[2]").
    Text sprintf(const Text& message, const platform::VArray& Values);
    Text NewGUID();
    Variant CBoolTS(Args args = {});
    Variant CTSBool(Args args = {});
    // The shared debug object; the first reading on each object starts the
    // library.
    std::shared_ptr<kefDebug> dbg();
    void INITkefGENERIC();
    std::shared_ptr<kefCreator> GenCreator() const;
    std::shared_ptr<kefControl> ContClass() const;
    Long GenericHWnd(const Text& pContext = u"MainWindow") const;
    void GenericHWnd(const Text& pContext, Long hwnd);
    void XRDataPath(const Text& value);
    Text XRDataPath() const;

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
    ObjectRef registry_;
    bool dbgRead_ = false;
};

}  // namespace vlkGen
