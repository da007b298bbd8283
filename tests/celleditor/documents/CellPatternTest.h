#pragma once
// What the tests of cell patterns and template conversion share: the label
// documents in the German locale with the euro and the mark as the default
// currencies, a product record of named columns, and cells to read back.
#include <string>
#include <utility>
#include <vector>

#include "platform/richtext/TextControl.h"
#include "tests/celleditor/documents/DocumentTest.h"
#include "vlkGen/kefGeneric.h"

namespace celledtest {

// Currency ids of the built-in table.
inline constexpr Long Mark = 0, Euro = 4;

class CellPatternTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        setCurrencies(u"EUR", u"DM");
        setProduct({{u"ean", u"4012345678901"},
                    {u"NameOfTradeMark", u""},
                    {u"NameOfProduct1", u"Apfel"},
                    {u"price", u"12.5"},
                    {u"currencyid", u"4"}});
        page().Product.Price = platform::Currency::fromRaw(125000);
        page().Product.CurrencyID = Euro;
    }

    // The default and the second default currency, as the editor's start
    // sets them.
    void setCurrencies(const Text& first, const Text& second) {
        docs().generic().InitDefaultCurrencies(first, second, 1, true);
    }

    // A one-row record set of the product with these columns.
    void setProduct(const std::vector<std::pair<Text, Text>>& columns) {
        Text names, row;
        for (const auto& [name, value] : columns) {
            names += name + u"\x02";
            row += value + u"\x02";
        }
        page().Product.ProductRecord = u"<rows >1</rows><FLDS >" + names + u"</FLDS><RS >" + row + u"\x03</RS>";
    }

    // A named pattern in the settings, as the macro editor stores them.
    static void setNamedPattern(const Text& name, const Text& pattern) {
        ASSERT_EQ(platform::settings::writeText(platform::settings::HKEY_CURRENT_USER,
                                                Text(LibraryKey) + u"\\vlkCellEd\\Pattern", name, pattern),
                  0);
    }

    // Evaluates a cell's pattern with apply set as the pass would.
    void evaluate(Long cell, const Text& pattern) {
        bool apply = platform::Len(pattern) > 1;
        docs().privReplWithPatSUB1(cell, pattern, apply);
    }

    // The value a pattern gives a barcode cell, whose value is kept as
    // given.
    Text valueOf(const Text& pattern) {
        const Long cell = addCell(vlkCellEd::idBarCode, 100, 100, 400, 100);
        evaluate(cell, pattern);
        return cells().Value(cell);
    }

    // The text control of a text cell.
    std::shared_ptr<platform::richtext::TextControl> control(Long cell) {
        return editor->RTF(com::invoke(cells().Control(cell), u"Index", com::VbGet).toLong());
    }

    static size_t count(const Text& text, const Text& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != Text::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

}  // namespace celledtest
