// The host's commands that only change the document: the price, the
// product, the outside values, the script parameters, the caption and the
// customer's code, and the scripts run. The editor control hands them on
// from its command language, and a label document without an editor is
// filled by the same words, so both fill a label alike.
#include <optional>

#include "src/celleditor/documents/DocumentHost.h"
#include "src/celleditor/documents/IEditorControl.h"
#include "src/celleditor/documents/LabelDocuments.h"
#include "src/celleditor/documents/Refusals.h"
#include "src/celleditor/documents/fill/PriceText.h"
#include "src/celleditor/model/EditorState.h"
#include "src/common/Operation.h"
#include "vlkGen/kefGeneric.h"

namespace vlkCellEd {

using namespace platform;

bool LabelDocuments::DocumentCommand(const Text& iCommand) {
    // Errors are the command language's, as the host reads them.
    vlk::common::Operation op = operation(u"Action");
    vlkGen::kefGeneric& gen = services_.generic();
    EditorState& state = editor_.State();
    Text args = iCommand;
    Text command;
    op.step([&] { command = gen.GetWordLCase(args); });
    if (op.left()) return false;

    if (command == u"executescripts") {
        op.step([&] {
            bool skipScripts = false;
            privReplaceWithPattern(true, true, true, skipScripts);
        });
    } else if (command == u"resetscriptparameters") {
        op.step([&] { state.PageRec.Parameters.reset(); });
    } else if (command == u"fillwithproduct") {
        op.step([&] { FillWithProduct(args, false, true, false, false, true); });
    } else if (command == u"fillwithexternalvalues") {
        op.step([&] { FillPageWithExternalValues(args); });
    } else if (command == u"loadparameters") {
        op.step([&] { LoadPageParameters(args); });
    } else if (command == u"setprice") {
        op.step([&] { SetHostPrice(gen, args); });
    } else if (command == u"setlablename") {
        if (!args.empty()) state.PageRec.Caption = args;
    } else if (command == u"setcustomerproductcode") {
        op.step([&] { state.PageRec.Product.CustomerProductCode = gen.GetWord(args); });
    } else {
        return false;
    }
    return true;
}

void LabelDocuments::SetHostPrice(vlkGen::kefGeneric& gen, Text& ioArgs) {
    EditorState& state = editor_.State();
    PageProduct& product = state.PageRec.Product;
    const Text word = gen.GetWord(ioArgs);
    const Text currencyWord = gen.GetWord(ioArgs);
    Long currency = gen.CurrencyID(currencyWord);
    const bool named = currency != -1;
    if (!named) currency = Long(gen.CorrectDBL(gen.CurrencyIDDefault()));
    // A price that is no number, names another currency than the price's
    // own or is negative never becomes a price unseen: the page keeps its
    // price, and the host can learn why. A page without a price takes the
    // currency meant, never keeping the emptied record's 0 (a currency of
    // its own).
    const std::optional<PriceWord> price = readPriceWord(gen, word);
    const auto refuse = [&](Long iTextID, std::initializer_list<Text> iInserts) {
        Refuse(host_, state, iTextID, iInserts);
        if (product.Price.raw() == 0) product.CurrencyID = currency;
    };
    if (!price) {
        refuse(kTextPriceNoNumber, {word});
        return;
    }
    for (Long row : price->currencies) {
        if (row == currency) continue;
        refuse(kTextPriceOtherCurrency, {word, named ? currencyWord : gen.CurrencySign(currency)});
        return;
    }
    const Currency amount = gen.CorrectCur(price->number, -1);
    if (amount.raw() < 0) {
        refuse(kTextPriceNegative, {word});
        return;
    }
    product.Price = amount;
    product.CurrencyID = currency;
    // The product record's price cells follow, so the price cells of a
    // label already filled show the new price.
    bool stop = false;
    SetPrice(product.Price, product.CurrencyID, true, stop);
}

}  // namespace vlkCellEd
