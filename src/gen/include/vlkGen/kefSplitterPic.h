#pragma once
// OTA_SPLITTER: splitter bars.
// Members that are not built yet keep their place and raise 9999.
#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefSplitterPic : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefSplitterPic";

    kefSplitterPic();
    ~kefSplitterPic() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    Variant AutoSplitH(Args args = {});
    void let_AutoSplitH(Args args);
    Variant AutoSplitV(Args args = {});
    void let_AutoSplitV(Args args);
    Variant Resize(Args args = {});
    Variant SplitPicH(Args args = {});
    void set_SplitPicH(Args args);
    Variant SplitPicV(Args args = {});
    void set_SplitPicV(Args args);
    Variant x(Args args = {});
    void let_x(Args args);
    Variant y(Args args = {});
    void let_y(Args args);
    Text ClassVersion() const;

    Text typeName() const override { return Text(ClassName); }

private:
    Text creator_;
};

}  // namespace vlkGen
