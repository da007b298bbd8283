// The real parts of the editor control: the data and generic libraries'
// factories, the label documents, and the dialog windows' stand-ins.
#include "src/celleditor/control/EditorParts.h"

#include <cstdlib>
#include <string_view>

#include "platform/com/Dispatch.h"
#include "platform/com/Factory.h"
#include "platform/forms/Forms.h"
#include "src/celleditor/control/ctlCellEdit.h"
#include "src/celleditor/dialogs/EditorWindows.h"
#include "src/celleditor/dialogs/parts/DialogStandIn.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/model/kefCellEdModule.h"
#include "vlkGen/kefCreator.h"

namespace vlkCellEd {

using namespace platform;

EditorFactories::~EditorFactories() = default;
EditorDocuments::~EditorDocuments() = default;

void EditorDocuments::LoadLable(Text&, bool) {}
void EditorDocuments::LoadFromDB(Text&, bool, const Text&) {}
void EditorDocuments::LoadFromFile(const Text&) {}
void EditorDocuments::LoadFromPicList() {}
void EditorDocuments::ResetPage() {}
void EditorDocuments::NewPage(bool) {}
void EditorDocuments::SaveIfChanged() {}
void EditorDocuments::SaveLable(Text&, bool&) {}
void EditorDocuments::cellsInputDescription(Text&) {}
void EditorDocuments::FillWithProduct(const Text&, bool, bool, bool, bool, bool) {}
void EditorDocuments::FillPageWithExternalValues(Text&) {}
void EditorDocuments::LoadPageParameters(Text&) {}
void EditorDocuments::PrintPage(Currency, bool, Text&, const Text&) {}
void EditorDocuments::preView() {}
void EditorDocuments::PrintToPictureFile() {}
void EditorDocuments::privReplaceWithPattern(bool, bool, bool, bool&) {}
void EditorDocuments::SetPrice(Currency&, Long&, bool, bool&) {}
void EditorDocuments::ConvertCurrentLabel() {}
void EditorDocuments::ExecuteVBScript(Long&, bool&, Text&, ObjectRef&, bool&) {}
Text EditorDocuments::ReplaceDataPath(const Text& iPath, bool) { return iPath; }
void EditorDocuments::PictogramsRepaint() {}
bool EditorDocuments::DocumentCommand(const Text&) { return false; }
bool EditorDocuments::PictogramMacrosOK() { return true; }
Text EditorDocuments::ChangePrice(const Text& iText) { return iText; }
std::shared_ptr<vlkGen::__kefPrinter> EditorDocuments::PrinterEvents() { return nullptr; }
void EditorDocuments::grdFeature_OLECompleteDrag(Long&) {}
void EditorDocuments::grdFeature_MouseDown(Integer, Integer, Single, Single) {}
void EditorDocuments::grdFeature_MouseMove(Integer, Integer, Single, Single) {}
void EditorDocuments::grdFeature_MouseUp(Integer, Integer, Single, Single) {}
void EditorDocuments::grdFeature_DblClick() {}
void EditorDocuments::grdFeature_DrawCell(Long, Long, Long, Long, Long, Long, Long) {}
void EditorDocuments::grdFeature_OLEStartDrag(forms::DataObject&, Long&) {}
void EditorDocuments::ToolbarFeatures_ButtonClick(Long, Long, const Text&) {}
void EditorDocuments::chkPicture_Click(Integer) {}
void EditorDocuments::picPicture_MouseDown(Integer, Integer, Integer, Single, Single) {}
void EditorDocuments::picPicture_DragDrop(Integer, forms::Control&, Single, Single) {}
void EditorDocuments::lstPicture_Click() {}
void EditorDocuments::lstPicture_DblClick() {}
void EditorDocuments::lstPicture_KeyDown(Integer&, Integer) {}
void EditorDocuments::lstPicture_LostFocus() {}
void EditorDocuments::mPropertyForm_ValidateScript(const Text&, ObjectRef&) {}
void EditorDocuments::mPropertyForm_TestScript(const Text&, ObjectRef&, Long) {}

namespace {

class LibraryFactories : public EditorFactories {
public:
    // The data library is reached by name: it loads when the editor starts.
    void DataInstance(Long iKinds, const Text& iSource) override {
        com::invoke(com::applicationObject(u"vlkData.kefCreator"), u"Instance", com::VbMethod,
                    {Variant(iKinds), Variant(iSource)});
    }
    void GenInstance(Long iKinds) override { GenCreator()->Instance(iKinds); }
    ObjectRef GenNewObject(Long iKind) override { return GenCreator()->GetNewObject(iKind); }
    ObjectRef NewFeatureFeeder() override {
        return com::invoke(com::applicationObject(u"vlkData.kefCreator"), u"GetNewObject", com::VbMethod,
                           {Variant(Long(vlkGen::OTA_DATAGRID))})
            .toObject();
    }
};

// The label documents of the control.
class ControlDocuments : public EditorDocuments {
public:
    ControlDocuments(ctlCellEdit& editor, DocumentRoads roads) : documents_(editor, editor, editor) {
#ifdef VLK_TESTING
        const bool recorded = roads == DocumentRoads::Recorded;
        documents_.pendingAnswers.recordProductFill = recorded;
        documents_.pendingAnswers.recordLabelStore = recorded;
#else
        (void)roads;
#endif
    }
    void ExpandCurrencies() override { documents_.ExpandCurrencies(); }
    void LoadLable(Text& ioText, bool iDifferent) override { documents_.LoadLable(ioText, iDifferent); }
    void LoadFromDB(Text& ioText, bool iDifferent, const Text& iReplace) override {
        documents_.LoadFromDB(ioText, iDifferent, iReplace);
    }
    void LoadFromFile(const Text& iPath) override { documents_.LoadFromFile(iPath); }
    void LoadFromPicList() override { documents_.LoadFromPicList(); }
    void ResetPage() override { documents_.ResetPage(); }
    void NewPage(bool iFromTemplate) override { documents_.NewPage(iFromTemplate); }
    void SaveLable(Text& ioText, bool& ioAsTemplate) override { documents_.SaveLable(ioText, ioAsTemplate); }
    void cellsInputDescription(Text& ioCaption) override { documents_.cellsInputDescription(ioCaption); }
    void FillWithProduct(const Text& iEAN, bool a, bool b, bool c, bool d, bool e) override {
        documents_.FillWithProduct(iEAN, a, b, c, d, e);
    }
    void FillPageWithExternalValues(Text& ioValues) override { documents_.FillPageWithExternalValues(ioValues); }
    void LoadPageParameters(Text& ioText) override { documents_.LoadPageParameters(ioText); }
    void PrintPage(Currency iScale, bool iToList, Text& ioMode, const Text& iJobWord) override {
        documents_.PrintPage(iScale, iToList, ioMode, iJobWord);
    }
    void preView() override { documents_.preView(); }
    void PrintToPictureFile() override { documents_.PrintToPictureFile(); }
    void privReplaceWithPattern(bool a, bool b, bool c, bool& ioSkip) override {
        documents_.privReplaceWithPattern(a, b, c, ioSkip);
    }
    void SetPrice(Currency& ioPrice, Long& ioCurrency, bool iNoDialog, bool& ioStop) override {
        documents_.SetPrice(ioPrice, ioCurrency, iNoDialog, ioStop);
    }
    void ConvertCurrentLabel() override { documents_.ConvertCurrentLabel(); }
    void ExecuteVBScript(Long& ioIndex, bool& ioValidate, Text& ioScript, ObjectRef& ioEngine,
                         bool& ioStop) override {
        documents_.ExecuteVBScript(ioIndex, ioValidate, ioScript, ioEngine, ioStop);
    }
    Text ReplaceDataPath(const Text& iPath, bool iAskDelete) override {
        return documents_.ReplaceDataPath(iPath, iAskDelete);
    }
    void PictogramsRepaint() override { documents_.PictogramsRepaint(); }
    bool DocumentCommand(const Text& iCommand) override { return documents_.DocumentCommand(iCommand); }
    bool PictogramMacrosOK() override { return documents_.PictogramMacrosOK(); }
    void grdFeature_OLECompleteDrag(Long& ioEffect) override { documents_.grdFeature_OLECompleteDrag(ioEffect); }
    void grdFeature_MouseDown(Integer iButton, Integer iShift, Single iX, Single iY) override {
        documents_.grdFeature_MouseDown(iButton, iShift, iX, iY);
    }
    void grdFeature_MouseMove(Integer iButton, Integer iShift, Single iX, Single iY) override {
        documents_.grdFeature_MouseMove(iButton, iShift, iX, iY);
    }
    void grdFeature_MouseUp(Integer iButton, Integer iShift, Single iX, Single iY) override {
        documents_.grdFeature_MouseUp(iButton, iShift, iX, iY);
    }
    void grdFeature_DblClick() override { documents_.grdFeature_DblClick(); }
    void grdFeature_DrawCell(Long hDC, Long iRow, Long iCol, Long iLeft, Long iTop, Long iRight,
                             Long iBottom) override {
        documents_.grdFeature_DrawCell(hDC, iRow, iCol, iLeft, iTop, iRight, iBottom);
    }
    void grdFeature_OLEStartDrag(forms::DataObject& ioData, Long& ioAllowedEffects) override {
        documents_.grdFeature_OLEStartDrag(ioData, ioAllowedEffects);
    }
    void ToolbarFeatures_ButtonClick(Long iIndex, Long iState, const Text& iKey) override {
        documents_.ToolbarFeatures_ButtonClick(iIndex, iState, iKey);
    }
    Text ChangePrice(const Text& iText) override {
        Text text = iText;
        return documents_.ChangePrice(text);
    }
    void SaveIfChanged() override { documents_.SaveIfChanged(); }
    std::shared_ptr<vlkGen::__kefPrinter> PrinterEvents() override { return documents_.PrinterEvents(); }

    void chkPicture_Click(Integer Index) override { documents_.chkPicture_Click(Index); }
    void picPicture_MouseDown(Integer Index, Integer Button, Integer Shift, Single X, Single Y) override {
        documents_.picPicture_MouseDown(Index, Button, Shift, X, Y);
    }
    void picPicture_DragDrop(Integer Index, forms::Control& Source, Single X, Single Y) override {
        documents_.picPicture_DragDrop(Index, Source, X, Y);
    }
    void lstPicture_Click() override { documents_.lstPicture_Click(); }
    void lstPicture_DblClick() override { documents_.lstPicture_DblClick(); }
    void lstPicture_KeyDown(Integer& KeyCode, Integer Shift) override { documents_.lstPicture_KeyDown(KeyCode, Shift); }
    void lstPicture_LostFocus() override { documents_.lstPicture_LostFocus(); }
    void mPropertyForm_ValidateScript(const Text& iScript, ObjectRef& ioScriptHost) override {
        documents_.mPropertyForm_ValidateScript(iScript, ioScriptHost);
    }
    void mPropertyForm_TestScript(const Text& iScript, ObjectRef& ioScriptHost, Long iElementIndex) override {
        documents_.mPropertyForm_TestScript(iScript, ioScriptHost, iElementIndex);
    }

private:
    LabelDocuments documents_;
};

#ifdef VLK_TESTING
std::function<EditorParts()>& installedMaker() {
    static std::function<EditorParts()> maker;
    return maker;
}
#endif

}  // namespace

EditorParts RealEditorParts(DocumentRoads iRoads) {
    EditorParts parts;
    parts.factories = std::make_shared<LibraryFactories>();
    parts.documents = [iRoads](ctlCellEdit& editor) { return std::make_shared<ControlDocuments>(editor, iRoads); };
    parts.dialogs = std::make_shared<EditorWindows>();
    return parts;
}

EditorParts NewEditorParts() {
#ifdef VLK_TESTING
    if (installedMaker()) return installedMaker()();
    // A test that runs a whole program of a test build (the screen tests)
    // asks for the shipped roads through the program's environment.
    if (const char* roads = std::getenv("VLK_TEST_EDITOR_ROADS"); roads && std::string_view(roads) == "real")
        return RealEditorParts(DocumentRoads::Real);
#endif
    return RealEditorParts();
}

#ifdef VLK_TESTING
namespace testhooks {
void setEditorParts(std::function<EditorParts()> maker) { installedMaker() = std::move(maker); }
}  // namespace testhooks
#endif

}  // namespace vlkCellEd
