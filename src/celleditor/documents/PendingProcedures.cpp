// Procedures of document roads that are not built yet. Each records its call
// (test builds) and answers as PendingAnswers says; when its road is built,
// the body moves to the road's own file and leaves this one.
#include "src/celleditor/documents/LabelDocuments.h"

#include "platform/base/Conversions.h"

namespace vlkCellEd {

namespace {


Text call(TextView name, std::initializer_list<Text> args) {
    Text line(name);
    line += u'(';
    bool first = true;
    for (const Text& a : args) {
        if (!first) line += u',';
        line += a;
        first = false;
    }
    return line + u')';
}

}  // namespace

void LabelDocuments::pending([[maybe_unused]] const Text& iCall) {
#ifdef VLK_TESTING
    if (recordPending) recordPending(iCall);
#endif
}

void LabelDocuments::AddSpecialRows(const Text& iHeadOfWGr, const Text& iNameOfColor, const Text& iWarranty) {
    pending(call(u"AddSpecialRows", {iHeadOfWGr, iNameOfColor, iWarranty}));
}

void LabelDocuments::ClearFeatureGrid() { pending(u"ClearFeatureGrid()"); }

void LabelDocuments::grdFeature_OLECompleteDrag(Long& ioEffect) {
    pending(call(u"grdFeature_OLECompleteDrag", {platform::CStr(ioEffect)}));
}

}  // namespace vlkCellEd
