#pragma once
// The imaging filter: loads picture files of many formats through the
// imaging control of its hidden form, scales them into picture boxes, hands
// them out as picture objects and draws them into device contexts. Other
// components create it as "vlkGFLLead.kefGFLead" and use it through the
// graphics-filter contract.
#include <memory>
#include <vector>

#include "platform/com/Events.h"
#include "vlkGF001/Api.h"
#include "vlkGen/PlugIn.h"

namespace vlkGF001 {

using platform::Long;
using platform::ObjectRef;
using platform::Text;

class frmGraphFilter;

constexpr Long GraphFilterOK = 0x1060000;
constexpr Long GraphFilterLoadFail = 0x1060001;

// Events of kefGFLead.
class VLKGF_API __kefGFLead {
public:
    virtual ~__kefGFLead() = default;
    // A load failed: the number is GraphFilterLoadFail.
    virtual void Error(Long& pNumber, Text& pDescription) {
        (void)pNumber;
        (void)pDescription;
    }
    virtual void PleaseTerminate() {}
};

class VLKGF_API kefGFLead : public platform::com::Object, public vlkGen::IStdGraphFilter {
public:
    kefGFLead();
    ~kefGFLead() override;

    ObjectRef OptionFrame() override { return optionFrame_; }
    void OptionFrame(ObjectRef value) override { optionFrame_ = std::move(value); }
    bool AutoResize() override { return autoResize_; }
    void AutoResize(bool value) override { autoResize_ = value; }
    bool FixRatio() override { return fixRatio_; }
    void FixRatio(bool value) override { fixRatio_ = value; }
    ObjectRef Picture() override { return picture_; }
    void Picture(ObjectRef& value) override { picture_ = value; }
    Text LibName() override;
    bool CanLoad(Text& pFileName) override;
    bool CanSave(Text& pFileName) override;
    ObjectRef LoadPicture(Text& pFileName, Long* pHWnd = nullptr) override;
    Long LoadPictureBox(Text& pFileName, ObjectRef pPicture = {}, Long* pHWnd = nullptr) override;
    Long PrintToDC(Long pDC, Long pX1 = 0, Long pY1 = 0, Long pDX = -1, Long pDY = -1, ObjectRef pPic = {}) override;
    Text FilterApply(Text& pFilterDescription) override;
    Text FilterSupportedActions(Long& pIndex) override;
    Text FilterSupportedFormats(Long& pIndex) override;
    void Terminate() override;
    Long LoadPictureBoxCentered(Text& pFileName, ObjectRef pPicture = {}, Long* pHWnd = nullptr) override;

    ObjectRef Creator() const { return creator_; }
    void Creator(ObjectRef value) { creator_ = std::move(value); }

    platform::com::EventSource<__kefGFLead>& events() noexcept { return events_; }
    // The filter form, or null when the imaging control could not be loaded.
    frmGraphFilter* form() const { return form_.get(); }

    Text typeName() const override { return u"kefGFLead"; }

private:
    Long loadIntoBox(Text& fileName, ObjectRef& box, bool centred);
    void raiseLoadError(Long number, const Text& text);
    // The entry at index, the empty text past the end; a negative index is
    // reported.
    Text tableEntry(const std::vector<Text>& table, Long index, platform::TextView procedure);
    void release();

    std::unique_ptr<frmGraphFilter> form_;
    bool autoResize_ = false;
    bool fixRatio_ = false;
    bool centred_ = false;
    bool released_ = false;
    ObjectRef picture_;
    ObjectRef optionFrame_;
    ObjectRef creator_;
    std::vector<Text> formats_;
    std::vector<Text> actions_;
    platform::com::EventSource<__kefGFLead> events_;
};

#ifdef VLK_TESTING
// Test switch: the imaging control fails to load for instances made from
// now on, as when it is not installed (the library's flag stays as it was).
VLKGF_API void setImagingControlMissing(bool missing);
// Test switch: the imaging control refuses every file, as it does files
// of formats it does not read.
VLKGF_API void setControlRefusesFiles(bool refuses);
// Clears the library's imaging-unavailable flag.
VLKGF_API void resetImagingUnavailable();
#endif

}  // namespace vlkGF001
