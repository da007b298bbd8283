#pragma once
// The rich-text printer ("vlkCellEd.vlkRTFPrinter"): draws an RTF text into a
// rectangle of a device context, straight or through a temporary enhanced
// metafile whose path it hands back for the caller to draw and delete.
#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class VLKCELLED_API __vlkRTFPrinter {
public:
    virtual ~__vlkRTFPrinter();
    virtual void PleaseTerminate() {}
};

class VLKCELLED_API vlkRTFPrinter : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"vlkRTFPrinter";

    vlkRTFPrinter();  // makes the hidden working control when none exists
    ~vlkRTFPrinter() override;

    // 7 or more: RTF goes in and out of the control as bytes.
    Long TXTextControlMajorVersion = 0;

    // Draws iRTF into the rectangle (page units, tenths of a millimetre,
    // from the paper's edge) of the device iHDC. Straight when UseTXPrinting
    // is on and the bottom edge fits the control (iY2 x 5.67 < 32766
    // twips); iRTF then comes back empty. Otherwise through a new metafile in
    // the temporary folder, whose path (ending in ".wmf") comes back in iRTF.
    void PrintRTF(Text& iRTF, Long iHDC, Long iX1, Long iY1, Long iX2, Long iY2);

    platform::com::EventSource<__vlkRTFPrinter>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    platform::com::EventSource<__vlkRTFPrinter> events_;
};

}  // namespace vlkCellEd
