// Procedures of document roads that are not built yet. Each records its call
// (test builds) and answers as PendingAnswers says; when its road is built,
// the body moves to the road's own file and leaves this one.
#include "src/celleditor/documents/LabelDocuments.h"

#include "platform/base/Conversions.h"

namespace vlkCellEd {

namespace {

Text flag(bool value) { return platform::CStr(value); }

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

void LabelDocuments::ExecuteVBScript(Long& ioIndex, bool& ioValidate, Text& ioScript, ObjectRef&, bool& ioStop) {
    pending(call(u"ExecuteVBScript", {platform::CStr(ioIndex), flag(ioValidate), ioScript, flag(ioStop)}));
#ifdef VLK_TESTING
    if (pendingAnswers.scriptStops.count(ioIndex) != 0) ioStop = true;
#endif
}

void LabelDocuments::AddSpecialRows(const Text& iHeadOfWGr, const Text& iNameOfColor, const Text& iWarranty) {
    pending(call(u"AddSpecialRows", {iHeadOfWGr, iNameOfColor, iWarranty}));
}

void LabelDocuments::LoadPictograms(const Text& iEAN) { pending(call(u"LoadPictograms", {iEAN})); }

void LabelDocuments::UpdatePictogramsInLabel() { pending(u"UpdatePictogramsInLabel()"); }

void LabelDocuments::LoadFromDB(Text& ioText, bool iDifferentTemplate, const Text& iReplaceTemplate) {
    pending(call(u"LoadFromDB", {ioText, flag(iDifferentTemplate), iReplaceTemplate}));
}

void LabelDocuments::SaveLable(Text& ioText, bool& ioAsTemplate) {
    pending(call(u"SaveLable", {ioText, flag(ioAsTemplate)}));
}

platform::Integer LabelDocuments::PictogramCount() {
    pending(u"PictogramCount()");
#ifdef VLK_TESTING
    return pendingAnswers.pictogramCount;
#else
    return 0;
#endif
}

Text LabelDocuments::SelectedPicture(Long iIndex) {
    pending(call(u"SelectedPicture", {platform::CStr(iIndex)}));
#ifdef VLK_TESTING
    const auto& pictures = pendingAnswers.selectedPictures;
    if (iIndex >= 0 && size_t(iIndex) < pictures.size()) return pictures[size_t(iIndex)];
#endif
    return {};
}

bool LabelDocuments::PictogramMacrosOK() {
    pending(u"PictogramMacrosOK()");
#ifdef VLK_TESTING
    return pendingAnswers.pictogramMacrosOK;
#else
    return true;
#endif
}

void LabelDocuments::PictoGramsClear() { pending(u"PictoGramsClear()"); }

bool LabelDocuments::PictogramsInLabel() {
    pending(u"PictogramsInLabel()");
#ifdef VLK_TESTING
    return pendingAnswers.pictogramsInLabel;
#else
    return false;
#endif
}

void LabelDocuments::UpdatesPictogramsFromLable() { pending(u"UpdatesPictogramsFromLable()"); }

void LabelDocuments::ClearFeatureGrid() { pending(u"ClearFeatureGrid()"); }

void LabelDocuments::grdFeature_OLECompleteDrag(Long& ioEffect) {
    pending(call(u"grdFeature_OLECompleteDrag", {platform::CStr(ioEffect)}));
}

}  // namespace vlkCellEd
