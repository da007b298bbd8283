#pragma once
// The utility object label scripts see as "VBA": number and price
// formatting with free separators, the general formatter, pattern matching,
// replacing, file tests on picture paths, the default currency's sign and,
// when the host allows unsafe scripting, the generic library's services.
// Nothing of the library offers it to a script host by identifier: the
// script runner makes one per run and hands it over.
#include <memory>

#include "platform/com/Events.h"
#include "vlkCellEd/Api.h"

namespace vlkCellEd {

class LibraryServices;

class VLKCELLED_API __clsVBA {
public:
    virtual ~__clsVBA();
    virtual void PleaseTerminate() {}
};

class VLKCELLED_API clsVBA : public platform::com::Object {
public:
    static constexpr TextView ClassName = u"clsVBA";

    // Reads the user's decimal and grouping separators.
    clsVBA();
    ~clsVBA() override;

    ObjectRef gen;
    ObjectRef fil;
    ObjectRef ui;
    ObjectRef sys;

    bool FileExists(const Text& iPath);
    Text FileFirstMatching(const Text& iPath);
    bool IsLike(const Text& iStr1, const Text& iStr2);
    bool IsLikeCS(const Text& iStr1, const Text& iStr2);
    Text CurrencySign();
    // Errors reach the caller.
    Text Format(const Variant& iExpression, const Variant& iFormat = Variant::missing(), Long iFirstDayOfWeek = 0,
                Long iFirstWeekOfYear = 0);
    // The amount is converted inside the member, so an amount past the
    // currency range is reported like the member's own errors.
    Text FormatNumber(const Variant& iExpression, const Text& iDecimalSeperator = u"[local]",
                      const Text& iThousandsSeperator = u"[local]", const Text& i00Substitute = u"00",
                      Long iDecimalCount = 2);
    // A new global object of the generic library, or Nothing unless the host
    // allows unsafe scripting.
    ObjectRef vlk();
    Text PriceFormat(const Variant& iExpression, const Text& iPatternName);
    // Errors reach the caller.
    Text Replace(const Text& iExpression, const Text& iSearchFor, const Text& iReplaceWith);

    // Not on the interface.
    Text DecimalSeparator() const { return decimal_; }
    Text ThousandSeparator() const { return thousands_; }
    bool UnsafeAllowed() const { return unsafe_; }
    void UnsafeAllowed(bool value) { unsafe_ = value; }

    platform::com::EventSource<__clsVBA>& events() { return events_; }
    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Text formatNumber(platform::Currency amount, Text decimal, Text thousands, const Text& substitute, Long count) const;
    LibraryServices& services();

    Text decimal_;
    Text thousands_;
    bool unsafe_ = false;
    std::unique_ptr<LibraryServices> services_;
    platform::com::EventSource<__clsVBA> events_;
};

}  // namespace vlkCellEd
