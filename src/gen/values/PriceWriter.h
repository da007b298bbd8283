#pragma once
// Many prices written one after another, as CurrencyServices::FormatCurrency
// writes them without a pattern, with what they share worked out once: the
// rows the currency texts name and the target's decimals.
#include <cstdint>
#include <vector>

#include "src/gen/values/Currencies.h"

namespace vlkGen {

class PriceWriter {
public:
    // Over the table and default currencies a caller's CurrencyServices use.
    PriceWriter(CurrencyTable& table, DefaultCurrencies& defaults);

    // The text, or the error, of CurrencyServices(table, defaults,
    // decimalSeparator).FormatCurrency(value, from, to, round, {},
    // localDecimal). The rows and decimals it keeps hold while the table,
    // the default currency ids and the regional setting stay as they were;
    // each call checks them.
    Text write(Currency value, const Text& from, const Text& to, bool round, bool localDecimal,
               TextView decimalSeparator);

    const CurrencyTable& table() const { return table_; }

private:
    struct KnownRow {
        Text text;
        Long row;
    };
    struct KnownDecimals {
        Long row;
        Long decimals;
    };
    void dropStale();
    Long rowOf(const CurrencyServices& services, const Text& text);
    Long decimalsOf(const CurrencyServices& services, Long row);

    CurrencyTable& table_;
    DefaultCurrencies& defaults_;
    uint64_t tableStamp_ = 0;
    uint64_t localeSwitches_ = 0;
    Text defaultId_, secondId_;
    std::vector<KnownRow> rows_;
    std::vector<KnownDecimals> decimals_;
};

}  // namespace vlkGen
