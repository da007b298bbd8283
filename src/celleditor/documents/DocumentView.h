#pragma once
// What a label document tells whoever shows it, as it happens: the page
// view hidden and shown again or cleared, the title above it, the rulers,
// the page settings and the toolbar drawn again, the page-format dialog
// put away, the feature panel's buttons and view, the cell frames, the
// mouse pointer while a road works, and a file that joins the list of the
// last files. Each is an event the view follows; a document nobody shows
// raises them into this class, which does nothing.
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class VLKCELLED_TEST_VISIBLE DocumentView {
public:
    virtual ~DocumentView();

    virtual void PageVisible(bool /*iValue*/) {}
    virtual void PageCls() {}
    virtual void TitleText(const Text& /*iText*/) {}
    virtual void privDrawRuler(Long /*iMode*/) {}
    virtual void privDrawPageSettings() {}  // background picture and frame zone
    virtual void ToolbarRepaint() {}
    // The page-format dialog, no longer topmost, hidden when it is open.
    virtual void HidePageFormatDialog() {}
    // The feature panel's bar ("ShowFeatures", "Marketing"), and its
    // feature view (the grid shown, the pictogram frame hidden) or its
    // pictogram view.
    virtual void FeatureButtonHidden(const Text& /*iKey*/, bool /*iHidden*/) {}
    virtual void FeatureButtonStatus(const Text& /*iKey*/, Long /*iStatus*/) {}
    virtual void FeatureViewShown(bool /*iFeatures*/) {}
    // The cells' frames drawn again as the view's flag says.
    virtual void DrawCellFrames() {}
    virtual void MousePointer(platform::Integer /*iPointer*/) {}
    // A label file opened or saved, for the list of the last files.
    virtual void filelstInsert(const Text& /*iPath*/, Long /*iMaxEntries*/) {}
};

}  // namespace vlkCellEd
