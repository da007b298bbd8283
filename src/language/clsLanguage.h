#pragma once
// The language object of one library: its own text table, the German
// fallback for missing texts, and translation from another library's
// language through an index of that library's texts.
#include <memory>

#include "platform/com/Object.h"
#include "src/language/TextTable.h"
#include "src/language/clsCache.h"
#include "vlkLng/clsLanguage.h"

namespace vlk::common {
class Operation;
}

namespace vlkLng {

// Creates the language object of a library name in lower case
// ("vlklngde", "vlklngen", ...); raises 429 when it cannot.
using LanguageCreator = std::shared_ptr<_clsLanguage> (*)(platform::TextView library);

class clsLanguage final : public platform::com::Object, public _clsLanguage {
public:
    // libraryName is the library's file name without extension ("vlkLngDE").
    clsLanguage(const TextTable& table, Text libraryName, LanguageCreator create);
    ~clsLanguage() override;

    Text GetString(Long& iTextId) override;
    Text TranslateString(Text iString, Text iOriginalLanguage, Long& NumOfWordsToReturn) override;
    using _clsLanguage::TranslateString;
    void GetResFileIndexArray(std::vector<Long>& oIndexArray) override;
    void Terminate() override;
    platform::com::EventSource<__clsLanguage>& events() override { return events_; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return u"clsLanguage"; }

    // For tests: the cache of this object, null before the first translation.
    const clsCache* cache() const noexcept { return cache_.get(); }

    // The head of a text before the separator, the whole text when the
    // separator is missing; with remove the head and separator leave the text.
    static Text GetWordToken(Text& text, platform::TextView separator, bool remove);

private:
    // The error handler of one member: reports as "clsLanguage" and the
    // member's name, and raises PleaseTerminate on the terminate request.
    vlk::common::Operation handler(platform::TextView member);

    bool TryLoadString(Long id, Text& text) const;
    // Binary search of a text in an index array ordered by character code,
    // with the texts from the source object, or the own table without one.
    bool zzzBinSearch(const std::vector<Long>& index, const Text& wanted, Long& position, _clsLanguage* source);
    bool binarySearch(const std::vector<Long>& index, const Text& wanted, Long& position,
                      _clsLanguage* source) const;
    void zzzAddValue(std::vector<Long>& index, Long position, Long value);
    static Long GetUbound(const std::vector<Long>& index) noexcept;

    const TextTable& table_;
    Text libraryName_;
    LanguageCreator create_;
    std::unique_ptr<clsCache> cache_;
    std::vector<Long> index_;
    platform::com::EventSource<__clsLanguage> events_;
};

}  // namespace vlkLng
