#pragma once
// The clip-art gallery as a graphics filter: LoadPicture opens the gallery
// as a modal picture picker and hands back the chosen picture and its path;
// every other member of the contract answers neutrally. Other components
// create it as "vlkClipArt.clsClipArt". The instances share the library's
// service objects, obtained by the first and released by the last.
#include "platform/com/Events.h"
#include "vlkClprt/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkClprt {

using platform::Long;
using platform::ObjectRef;
using platform::Text;

class VLKCLPRT_API __clsClipArt {
public:
    virtual ~__clsClipArt() = default;
    virtual void PleaseTerminate() {}
};

class VLKCLPRT_API clsClipArt : public platform::com::Object, public vlkGen::IStdGraphFilter {
public:
    clsClipArt();
    ~clsClipArt() override;

    Text LibName() override;
    bool CanLoad(Text& pFileName) override;
    bool CanSave(Text& pFileName) override;
    // "[alle]" shows the gallery; pFileName then holds the chosen path or
    // the empty text. Any other text gives the empty path without a show.
    ObjectRef LoadPicture(Text& pFileName, Long* pHWnd = nullptr) override;

    ObjectRef creator() const { return creator_; }
    void creator(ObjectRef value) { creator_ = std::move(value); }

    platform::com::EventSource<__clsClipArt>& events() noexcept { return events_; }
    Text typeName() const override { return u"clsClipArt"; }

private:
    ObjectRef creator_;
    platform::com::EventSource<__clsClipArt> events_;
};

}  // namespace vlkClprt
