#pragma once
// The state the editor control shares with its label documents: the page
// record that the label document stores, the editor's flags and texts that
// the document roads read and set, and the settings the host supplies. The
// control owns one (IEditorControl::State); every document procedure works
// on it. Later roads add their fields here, beside those they belong with.
#include <memory>
#include <vector>

#include "platform/base/values/Values.h"
#include "src/celleditor/model/TestVisible.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class vlkCacheCollection;
class EffectLog;

// The page's product. An empty ProductRecord means no product is on the page.
struct PageProduct {
    Text ProductRecord;          // the record set the server answered to the product question
    platform::Currency Price;    // the page price
    Long CurrencyID = 0;         // currency of the price
    Text ProductName;            // product name of a server label ("LableProductName")
    Text CustomerProductCode;    // the customer's own product code
};

// The label being edited. A value-initialised record is the emptied record
// of the document roads (LabelID 0, no product, no parameters).
struct PageRecord {
    Text Caption;       // also the label's name
    Long Width = 0;     // tenths of a millimetre
    Long Height = 0;
    Text Author;
    Text TemplatePath;  // the template file the label is based on
    Text FormatName;    // a template caption, a server label's "PLFormat", or a template path
    Text SourcePath;    // the label file or server label identifier it came from or went to last
    Long LabelID = 0;   // server label id; -1: not stored on the server
    PageProduct Product;
    // The frame zone as a rectangle in tenths of a millimetre from the
    // paper's top left corner (right and bottom are coordinates).
    Long BorderZoneLeft = 0;
    Long BorderZoneTop = 0;
    Long BorderZoneRight = 0;
    Long BorderZoneBottom = 0;
    Long HasBorderZone = 0;  // 32-bit Boolean: any non-zero value is true
    bool NegativeLabelID = false;
    bool NonNegativeLabelID = false;
    Long LoadedLabelID = 0;  // the server label's id as loaded, kept across a template change
    std::shared_ptr<vlkCacheCollection> Parameters;  // script parameters; made when first needed
};

// Names of the host-supplied settings under "[_Std]" of the library
// settings key. The host writes them; the editor reads them at each use and
// never writes them.
inline constexpr char16_t kCustomerIDSetting[] = u"CustomerID";            // 32-bit, default 0
inline constexpr char16_t kDefaultCountryIDSetting[] = u"DefaultCountryID";  // 32-bit country bit, default 1
inline constexpr char16_t kStockInfoCodesSetting[] = u"StockInfoCodes";      // text, default empty
inline constexpr char16_t kStockSymbolMediaIDSetting[] = u"StockSymbolMediaID";  // text ("mid..."), default empty
// The pictogram picture service's host (e.g. "media.example.net"); picture
// addresses holding it followed by "/pictograms" are pictograms. Empty: none.
inline constexpr char16_t kPictogramHostSetting[] = u"PictogramHost";

struct VLKCELLED_TEST_VISIBLE EditorState {
    PageRecord PageRec;

    Long GridWidth = 10;       // grid spacing in whole millimetres, stored as "GridWidth"
    bool PageFrame = false;    // the page frame is shown
    bool Portrait = false;
    bool Ruler = false;        // the rulers are shown
    Text TemplateText;         // the decompressed document of the label's template
    Text ProductQuestion;      // the last product question
    bool FormatChanged = false;  // set by the host message "changeformat"

    // Marks of the roads that run: the reader builds the page (the view
    // ignores selection and mouse work), a new page is being created (cells
    // go without the per-cell question), a label is being opened (the
    // product fill skips its pictogram update).
    bool PageBeingBuilt = false;
    bool PageBeingCreated = false;
    bool LoadingLabel = false;
    // The pictogram list is being loaded or sorted back: the panel ignores
    // ticks and mouse presses and shows the progress window.
    bool PictogramsLoading = false;
    // The last load of a label document failed (it did not decompress, was
    // no complete record or no label of this version): the page shows what
    // is left of it, and print, export and save refuse it until a label
    // loads or a new page starts.
    bool LoadFailed = false;

    // While set, the host wrappers make no host call and the reader ends
    // once the page is marked unchanged.
    bool HostCallsOff = false;

    // The typed price: the focus-loss check of a price cell runs (a second
    // focus loss meanwhile does nothing), and it hands the typed price to the
    // key handler (which then leaves the focus where the user put it).
    bool PriceCheckRunning = false;
    bool PriceFromFocusLoss = false;

    // Prefixes of the current editor command or question.
    bool Silent = false;              // "silent ": no messages or dialogs
    bool DisableProductLoad = false;  // "disableproductload "

    // The product the last fill that emptied the cells (not one keeping a
    // label's contents) asked for and did not get from the server: no row,
    // or a text it could not ask with. Its cells show placeholders; a host's
    // silent series neither prints, exports nor stores them. Empty: none.
    Text UnknownProduct;

    // A refusal or a loss the host must be able to learn of: the number of
    // its language text and the text as shown. Silent questions show no
    // box, so the editor question "getlasterror" lists the refusals of the
    // host's series in order: a series runs from a question with the
    // prefix "reset " to the next such question (NewSeries).
    struct Refusal {
        Long TextID = 0;
        Text Message;
    };
    std::vector<Refusal> SeriesRefusals;
    void NewSeries() { SeriesRefusals.clear(); }
    // The series' refusals, each "<text number> <text>", CR LF between
    // them; "" for none.
    Text RefusalList() const;

#ifdef VLK_TESTING
    // A test's log of what the host and the screen see (EffectLog.h); none
    // unless a test hands one.
    EffectLog* Effects = nullptr;
#endif

    // The host-supplied settings (names above).
    Long CustomerID() const;
    static Long DefaultCountryID();
    Text StockInfoCodes() const;
    Text StockSymbolMediaID() const;
    Text PictogramHost() const;
};

}  // namespace vlkCellEd
