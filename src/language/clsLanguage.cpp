#include "src/language/clsLanguage.h"

#include "platform/base/Conversions.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/com/Dispatch.h"

namespace vlkLng {
namespace {

constexpr platform::TextView kGermanLibrary = u"vlklngde";
// The source libraries a translation may name (the selection of the
// user's language knows these four; two of them are not delivered).
constexpr platform::TextView kSourceLibraries[] = {u"vlklngde", u"vlklngen", u"vlklnges", u"vlklngnl"};

Text firstWord(Text text) { return clsLanguage::GetWordToken(text, u" ", false); }

// Rounds (low + high) / 2 to the nearest integer, halves to the even one,
// as the classic integer conversion does.
Long middleOf(Long low, Long high) {
    const Long sum = low + high;
    const Long half = sum / 2;
    if (sum % 2 == 0) return half;
    return (half % 2 == 0) ? half : half + 1;
}

}  // namespace

// Error handling: each member of clsLanguage runs under the shared basic
// modules' error handler (class "clsLanguage", the member's name), which
// also raises PleaseTerminate for the terminate request. Until that handler
// exists the members raise to their caller.

clsLanguage::clsLanguage(const TextTable& table, Text libraryName, LanguageCreator create)
    : table_(table), libraryName_(std::move(libraryName)), create_(create) {}

clsLanguage::~clsLanguage() = default;

Text clsLanguage::GetString(Long& iTextId) {
    Text text;
    if (TryLoadString(iTextId, text)) return text;
    if (platform::equalsNoCase(libraryName_, kGermanLibrary)) return Text();
    std::shared_ptr<_clsLanguage> german = create_(kGermanLibrary);
    return german->GetString(iTextId);
}

bool clsLanguage::TryLoadString(Long id, Text& text) const {
    const std::optional<platform::TextView> found = table_.find(id);
    if (!found) return false;
    text.assign(*found);
    return true;
}

Text clsLanguage::GetWordToken(Text& text, platform::TextView separator, bool remove) {
    const size_t at = text.find(separator);
    if (at == Text::npos) {
        Text whole = text;
        if (remove) text.clear();
        return whole;
    }
    Text head = text.substr(0, at);
    if (remove) text.erase(0, at + separator.size());
    return head;
}

Long clsLanguage::GetUbound(const std::vector<Long>& index) noexcept {
    return static_cast<Long>(index.size()) - 1;
}

void clsLanguage::zzzAddValue(std::vector<Long>& index, Long position, Long value) {
    index.insert(index.begin() + position, value);
}

bool clsLanguage::zzzBinSearch(const std::vector<Long>& index, const Text& wanted, Long& position,
                               _clsLanguage* source) const {
    auto textOf = [&](Long id) {
        if (source) return source->GetString(id);
        Text own;
        TryLoadString(id, own);
        return own;
    };
    Long low = 0, high = GetUbound(index), middle = 0;
    Text middleText;
    position = 0;
    if (high < 0) return false;
    while (low <= high) {
        middle = middleOf(low, high);
        middleText = textOf(index[static_cast<size_t>(middle)]);
        const int order = wanted.compare(middleText);
        if (order < 0) {
            high = middle - 1;
        } else if (order > 0) {
            low = middle + 1;
        } else {
            position = middle;
            return true;
        }
    }
    position = wanted.compare(middleText) > 0 ? middle + 1 : middle;
    return false;
}

void clsLanguage::GetResFileIndexArray(std::vector<Long>& oIndexArray) {
    Text range;
    TryLoadString(0, range);
    Text rest = range;
    const Long first = platform::CLng(platform::Val(GetWordToken(rest, Text(1, u'\x02'), true)));
    const Long last = platform::CLng(platform::Val(rest));
    oIndexArray.assign(1, first);
    Text text;
    Long position = 0;
    for (Long id = first + 1; id <= last; ++id) {
        if (!TryLoadString(id, text)) continue;
        // A text already present keeps its smaller identifier.
        if (!zzzBinSearch(oIndexArray, text, position, nullptr)) zzzAddValue(oIndexArray, position, id);
    }
}

Text clsLanguage::TranslateString(Text iString, Text iOriginalLanguage, Long& NumOfWordsToReturn) {
    auto answer = [&](Text text) { return NumOfWordsToReturn == 1 ? firstWord(std::move(text)) : text; };

    if (platform::equalsNoCase(iOriginalLanguage, libraryName_)) return iString;
    if (iString.empty()) return Text();

    if (cache_) {
        bool found = false;
        Text cached = cache_->TranslatedString(iString, iOriginalLanguage, found);
        if (found) return answer(std::move(cached));
    } else {
        cache_ = std::make_unique<clsCache>();
    }

    const Text sourceName = platform::LCase(iOriginalLanguage);
    std::shared_ptr<_clsLanguage> source;
    for (platform::TextView known : kSourceLibraries)
        if (sourceName == known) source = create_(known);
    if (!source) platform::raise(platform::err::ObjectVariableNotSet);

    // Built once per object, from the first translation's source library.
    if (index_.empty()) source->GetResFileIndexArray(index_);

    Text result;
    Long position = 0;
    if (zzzBinSearch(index_, iString, position, source.get())) {
        Text own;
        if (TryLoadString(index_[static_cast<size_t>(position)], own)) {
            cache_->AddString(iString, iOriginalLanguage, own);
            result = answer(std::move(own));
        } else {
            result = iString;
        }
    } else {
        result = answer(iString);
    }
    source->Terminate();
    return result;
}

void clsLanguage::Terminate() { cache_.reset(); }

const platform::com::DispatchTable* clsLanguage::dispatchTable() const noexcept {
    using namespace platform::com;
    using platform::Variant;
    static const DispatchTable table = dispatchTableOf<clsLanguage>(u"clsLanguage", {
        {u"GetString", VbMethod, [](clsLanguage& l, Args a) {
            Long id = a[0].toLong();
            Text text = l.GetString(id);
            a[0] = Variant(id);
            return text;
        }, 1},
        {u"TranslateString", VbMethod, [](clsLanguage& l, Args a) {
            Long words = a[2].toLong();
            Text text = l.TranslateString(a[0].toText(), a[1].toText(), words);
            a[2] = Variant(words);
            return text;
        }, 2, {Variant(Long(-1))}},
        {u"GetResFileIndexArray", VbMethod, [](clsLanguage& l, Args a) {
            std::vector<Long> index;
            l.GetResFileIndexArray(index);
            platform::VArray array(platform::VarType::Long, {{0, static_cast<Long>(index.size())}});
            for (size_t i = 0; i < index.size(); ++i) array[i] = Variant(index[i]);
            a[0] = Variant(std::move(array));
        }, 1},
        {u"Terminate", VbMethod, [](clsLanguage& l) { l.Terminate(); }},
    });
    return &table;
}

std::optional<platform::TextView> TextTable::find(Long id) const noexcept {
    size_t low = 0, high = entries.size();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (entries[mid].id < id)
            low = mid + 1;
        else
            high = mid;
    }
    if (low < entries.size() && entries[low].id == id) return entries[low].text;
    return std::nullopt;
}

}  // namespace vlkLng
