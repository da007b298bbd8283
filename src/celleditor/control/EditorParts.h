#pragma once
// What the editor control asks of the libraries and subsystems around it
// while it starts and ends: the factories of the data and generic
// libraries, the label documents' procedures, and the editor's dialog
// windows (dialogs/EditorDialogs.h). The control made by the library gets
// the real ones; tests install recording ones (VLK_TESTING).
#include <functional>
#include <memory>

#include "src/celleditor/dialogs/EditorDialogs.h"
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace platform {
class Currency;
}
namespace platform::forms {
class DataObject;
class Control;
class Form;
}
namespace vlkGen {
class __kefPrinter;
}

namespace vlkCellEd {

using platform::Long;
using platform::ObjectRef;
using platform::Text;
using platform::TextView;

class ctlCellEdit;
class kefCell;

// The factories the start calls.
class VLKCELLED_TEST_VISIBLE EditorFactories {
public:
    virtual ~EditorFactories();
    // The data library's shared instance, with the object kinds and the
    // source of its configuration.
    virtual void DataInstance(Long iKinds, const Text& iSource) = 0;
    // The generic library's shared instance with the object kinds.
    virtual void GenInstance(Long iKinds) = 0;
    // A new object of the generic library's kind (vlkGen OTA_*); Nothing
    // for a kind it does not make.
    virtual ObjectRef GenNewObject(Long iKind) = 0;
    // A new feature-grid feeder of the data library (kefDataGrid).
    virtual ObjectRef NewFeatureFeeder() = 0;
};

// The label documents' procedures the control calls.
class VLKCELLED_TEST_VISIBLE EditorDocuments {
public:
    virtual ~EditorDocuments();
    // Extends the currency table from the server.
    virtual void ExpandCurrencies() = 0;

    // The procedures of the editor's questions and commands; each does
    // nothing unless a part overrides it.
    virtual void LoadLable(Text& ioText, bool iDifferentTemplate);
    virtual void LoadFromDB(Text& ioText, bool iDifferentTemplate, const Text& iReplaceTemplate);
    virtual void LoadFromFile(const Text& iPath);
    virtual void LoadFromPicList();
    virtual void ResetPage();
    virtual void NewPage(bool iFromTemplate);
    virtual void SaveIfChanged();
    virtual void SaveLable(Text& ioText, bool& ioAsTemplate);
    virtual void cellsInputDescription(Text& ioCaption);
    virtual void FillWithProduct(const Text& iEAN, bool iKeepLabelID, bool iOwnPrice, bool iKeepContent,
                                 bool iNoPatterns, bool iKeepParameters);
    virtual void FillPageWithExternalValues(Text& ioValues);
    virtual void LoadPageParameters(Text& ioText);
    virtual void PrintPage(platform::Currency iScale, bool iToList, Text& ioMode, const Text& iJobWord);
    virtual void preView();
    virtual void PrintToPictureFile();
    virtual void privReplaceWithPattern(bool iAllPatterns, bool iOnlyWithPattern, bool iSkipPatterns,
                                        bool& ioSkipScripts);
    virtual void SetPrice(platform::Currency& ioPrice, Long& ioCurrencyID, bool iNoDialog, bool& ioStop);
    virtual void ConvertCurrentLabel();
    virtual void ExecuteVBScript(Long& ioIndex, bool& ioValidate, Text& ioScript, ObjectRef& ioEngine,
                                 bool& ioStop);
    virtual Text ReplaceDataPath(const Text& iPath, bool iAskDelete);
    virtual void PictogramsRepaint();
    // A host's command that only changes the document ("setprice 2,49 EUR",
    // "fillwithproduct <ean>", ...); false when nothing took it.
    virtual bool DocumentCommand(const Text& iCommand);
    // Whether the label's pictogram macros are sound (true when nothing
    // checks them).
    virtual bool PictogramMacrosOK();
    // The end of a drag over the page: the text views shown again.
    virtual void grdFeature_OLECompleteDrag(Long& ioEffect);
    // The feature panel: the grid's events, the mouse in twips (the unit
    // of the handlers' drag threshold), and the feature bar's clicks by
    // button key.
    virtual void grdFeature_MouseDown(platform::Integer iButton, platform::Integer iShift, platform::Single iX,
                                      platform::Single iY);
    virtual void grdFeature_MouseMove(platform::Integer iButton, platform::Integer iShift, platform::Single iX,
                                      platform::Single iY);
    virtual void grdFeature_MouseUp(platform::Integer iButton, platform::Integer iShift, platform::Single iX,
                                    platform::Single iY);
    virtual void grdFeature_DblClick();
    virtual void grdFeature_DrawCell(Long hDC, Long iRow, Long iCol, Long iLeft, Long iTop, Long iRight,
                                     Long iBottom);
    virtual void grdFeature_OLEStartDrag(platform::forms::DataObject& ioData, Long& ioAllowedEffects);
    virtual void ToolbarFeatures_ButtonClick(Long iIndex, Long iState, const Text& iKey);
    // A text's price replaced by the print list's (the text as it is when
    // nothing re-prices).
    virtual Text ChangePrice(const Text& iText);
    // What answers the printer object's events (the cell texts before they
    // print, pictures by identifier); the control connects it to its
    // printer object. Null when nothing answers them.
    virtual std::shared_ptr<vlkGen::__kefPrinter> PrinterEvents();

    // The pictogram panel's and the picture list box's events, and the
    // property window's script checks (ioScriptHost: the engine checked,
    // handed back to the script editor); each does nothing unless a part
    // overrides it.
    virtual void chkPicture_Click(platform::Integer Index);
    virtual void picPicture_MouseDown(platform::Integer Index, platform::Integer Button, platform::Integer Shift,
                                      platform::Single X, platform::Single Y);
    virtual void picPicture_DragDrop(platform::Integer Index, platform::forms::Control& Source, platform::Single X,
                                     platform::Single Y);
    virtual void lstPicture_Click();
    virtual void lstPicture_DblClick();
    virtual void lstPicture_KeyDown(platform::Integer& KeyCode, platform::Integer Shift);
    virtual void lstPicture_LostFocus();
    virtual void mPropertyForm_ValidateScript(const Text& iScript, ObjectRef& ioScriptHost);
    virtual void mPropertyForm_TestScript(const Text& iScript, ObjectRef& ioScriptHost, Long iElementIndex);
};

struct EditorParts {
    std::shared_ptr<EditorFactories> factories;
    std::function<std::shared_ptr<EditorDocuments>(ctlCellEdit&)> documents;
    std::shared_ptr<EditorDialogs> dialogs;
};

// What the real label documents do in test builds. There their product fill
// (FillWithProduct) and server loader (LoadFromDB) only record their calls
// by default (LabelDocuments::PendingAnswers), so tests of the control's
// other roads need no server; DocumentRoads::Real runs both as the shipped
// editor does: a whole label road through the real editor (template,
// product from the server, price, scripts, print, save, reopen), as the
// road tests and benchmarks of the whole editor need it. Outside test
// builds the documents always run for real and the choice changes nothing.
enum class DocumentRoads { Recorded, Real };

// The real parts: the libraries' factories, the label documents over the
// control, and the dialog windows.
VLKCELLED_TEST_VISIBLE EditorParts RealEditorParts(DocumentRoads iRoads = DocumentRoads::Recorded);
// The parts a new control takes: the real ones, or in test builds those a
// test installed.
EditorParts NewEditorParts();

#ifdef VLK_TESTING
namespace testhooks {
// The parts every editor control made from now on takes; an empty maker
// restores the real ones.
VLKCELLED_TEST_VISIBLE void setEditorParts(std::function<EditorParts()> maker);
}  // namespace testhooks
#endif

}  // namespace vlkCellEd
