#pragma once
// OTA_SPLITTER: picture boxes that act as splitter bars the user drags; the
// owner limits and answers moves through the events.
#include <memory>

#include "vlkGen/Api.h"
#include "platform/com/Events.h"

namespace platform::forms {
class PictureBox;
}

namespace vlkGen {

class kefSplitterPicEvents {
public:
    virtual ~kefSplitterPicEvents() = default;
    virtual void Resize() {}
    virtual void ResizeFinished() {}
    virtual void ReSizeStarted() {}
    // The proposed centre line; the handler may correct it or cancel.
    virtual void GoingToChangeX(Long& /*pDX*/, bool& /*bkCancel*/) {}
    virtual void GoingToChangeY(Long& /*pDY*/, bool& /*bkCancel*/) {}
    // The bar's position as a fraction of its form's size.
    virtual void UserChangedX(float& /*pDX*/) {}
    virtual void UserChangedY(float& /*pDY*/) {}
    virtual void PleaseTerminate() {}
};

class VLKGEN_API kefSplitterPic : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefSplitterPic";

    kefSplitterPic();
    ~kefSplitterPic() override;
    kefSplitterPic(const kefSplitterPic&) = delete;
    kefSplitterPic& operator=(const kefSplitterPic&) = delete;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    bool AutoSplitH() const { return autoSplitH_; }
    void AutoSplitH(bool value) { autoSplitH_ = value; }
    bool AutoSplitV() const { return autoSplitV_; }
    void AutoSplitV(bool value) { autoSplitV_ = value; }
    // Puts the bars back at their fractions when asked to, and repaints them.
    void Resize();
    ObjectRef SplitPicH() const;
    void SplitPicH(const ObjectRef& box);  // a forms picture box
    ObjectRef SplitPicV() const;
    void SplitPicV(const ObjectRef& box);
    // The bars' centre lines in their form's scale.
    Long x() const;
    void x(Long value);
    Long y() const;
    void y(Long value);
    Text ClassVersion() const;

    platform::com::EventSource<kefSplitterPicEvents>& events() { return events_; }
    Text typeName() const override { return Text(ClassName); }

    struct Bar;
    class Sink;

private:
    void paintGroove(const Bar& bar) const;
    void paintGrooves() const;  // of the bars that have a box
    // Offers the centre line's new place to the handlers; false when one
    // cancels, else the bar is there.
    bool proposePlace(Bar& bar, Long centre);
    void setBar(Bar& bar, const ObjectRef& box);
    void dragStep(Bar& bar);
    void letPosition(Bar& bar, Long value);

    Text creator_;
    bool autoSplitH_ = false, autoSplitV_ = false;
    std::unique_ptr<Bar> h_, v_;
    platform::com::EventSource<kefSplitterPicEvents> events_;
    void* lightPen_ = nullptr;
    void* darkPen_ = nullptr;
};

}  // namespace vlkGen
