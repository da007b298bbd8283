#pragma once
// The library's plug-in factory: a host's plug-in switcher creates it as
// "vlkCellEd.kefPlugIn" and asks it to set up the label editor or the cell
// dialog in the host's window. Every factory object shares the library's
// service objects and host reference (kefCellEdModule).
#include <memory>

#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"

namespace vlkGen {
class IStdPlugIn;
class kefPlugInRec;
}  // namespace vlkGen

namespace vlkCellEd {

class VLKCELLED_API __kefPlugIn {
public:
    virtual ~__kefPlugIn();
    virtual void PleaseTerminate() {}
};

class VLKCELLED_API kefPlugIn : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"kefPlugIn";

    // Counts the factory and creates the shared service objects the library
    // lacks.
    kefPlugIn();
    // The last factory releases the shared service objects.
    ~kefPlugIn() override;
    kefPlugIn(const kefPlugIn&) = delete;
    kefPlugIn& operator=(const kefPlugIn&) = delete;

    // Held for whoever sets it; the factory never reads it.
    ObjectRef Creator() const { return creator_; }
    void Creator(ObjectRef value) { creator_ = std::move(value); }
    // "major.minor.revision" of the library.
    Text LibVersion();
    // The class of the plug-in table's row for that type (any case); empty
    // for a type the table lacks.
    Text ObjectName(const Text& pObjType);
    // Moves and sizes a control given in pixels; pStandalone has no effect.
    void move(const ObjectRef& pControl, Long pX, bool pStandalone, Long pY, Long pDX, Long pDY);
    // The row's kind: 0 a control in the host's window, 2 a plain object;
    // 0 for a type the table lacks.
    Long PlugInType(const Text& pObjType);
    void Register() {}
    // Creates the plug-in of that type in the host's window (a form, or its
    // controls collection) or, without a window, as a plain object, and
    // places its title window. Answers the name of the control added to a
    // window, empty otherwise. A refused permission creates nothing and
    // leaves the returned arguments untouched.
    Text SetUp(const ObjectRef& pMainWindow, ObjectRef& bkPlugInWindow,
               std::shared_ptr<vlkGen::IStdPlugIn>& bkPlugInClass, const Text& pObjType,
               const std::shared_ptr<vlkGen::kefPlugInRec>& pRecieverObject, const ObjectRef& pSenderObject,
               ObjectRef& pTitleDestination);
    // Takes a plug-in out of the host's view: hides it and gives its title
    // window and title container back to it.
    void Remove(const std::shared_ptr<vlkGen::IStdPlugIn>& pPlugInWindow);
    void Terminate() {}

    platform::com::EventSource<__kefPlugIn>& events() { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    ObjectRef creator_;
    platform::com::EventSource<__kefPlugIn> events_;
};

}  // namespace vlkCellEd
