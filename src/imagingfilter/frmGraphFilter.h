#pragma once
// The filter's hidden form: the imaging control, the fallback picture
// boxes, the option frames and the file-type and file-name boxes. It is
// never shown.
#include "platform/forms/Forms.h"
#include "vlkGF001/Api.h"

namespace platform::forms {
class ComboBox;
class ImagingControl;
class PictureBox;
}  // namespace platform::forms

namespace vlkGF001 {

class VLKGF_API frmGraphFilter : public platform::forms::Form {
public:
    frmGraphFilter();
    ~frmGraphFilter() override;

    platform::forms::ImagingControl& LEAD1;
    platform::forms::PictureBox& picOriginal;
    platform::forms::PictureBox& picPreview;
    platform::forms::Frame* Frame1[3];
    platform::forms::ComboBox& cmbFileTyp;
    platform::forms::ComboBox& cmbFilename;
};

}  // namespace vlkGF001
