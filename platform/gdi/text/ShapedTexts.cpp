// The plain texts drawn lately on each thread, kept shaped (TextOut.cpp
// draws from them).
#include <pango/pango.h>

#include <algorithm>
#include <list>
#include <unordered_map>
#include <utility>

#include "platform/gdi/text/ShapedTexts.h"
#include "platform/gdi/text/TextInternal.h"

namespace platform::gdi {
using namespace detail;

namespace {

// Plain texts drawn lately, shaped, by font instance: a page repeats its
// texts ("Price" in every row) and a view repaints the same page on every
// move, so a text is shaped once and drawn from its shaped lines after.
// Shaping depends only on the text, the instance (face, size, quality)
// and the context the instance belongs to, so the lines drawn are those a
// fresh layout would give. Bounded by entries and by text length.
class ShapedTexts {
public:
    using Shaped = ShapedText;
    ~ShapedTexts() { clear(); }
    const Shaped* find(uint64_t serial, const Text& text) {
        if (index_.empty()) return nullptr;
        // A text is most often asked for twice in a row: measured for its
        // alignment, then drawn.
        if (found_ != order_.end() && sameKey(found_->key, serial, text)) {
            order_.splice(order_.begin(), order_, found_);
            return &found_->shaped;
        }
        auto it = index_.find(keyOf(serial, text));
        if (it == index_.end()) return nullptr;
        order_.splice(order_.begin(), order_, it->second);
        found_ = it->second;
        return &it->second->shaped;
    }
    // Takes over what the text was shaped into.
    const Shaped& add(uint64_t serial, const Text& text, Shaped&& shaped) {
        Text key = keyOf(serial, text);
        if (auto it = index_.find(key); it != index_.end()) {
            // Shaped as runs before, now wanted as a layout: the layout
            // serves both ways of drawing.
            releaseShaped(it->second->shaped);
            it->second->shaped = std::exchange(shaped, Shaped{});
            order_.splice(order_.begin(), order_, it->second);
            return it->second->shaped;
        }
        units_ += key.size();
        order_.push_front(Entry{key, std::exchange(shaped, Shaped{})});
        index_.emplace(std::move(key), order_.begin());
        while (order_.size() > MaxEntries || (units_ > MaxUnits && order_.size() > 1)) {
            Entry& last = order_.back();
            if (found_ != order_.end() && &*found_ == &last) found_ = order_.end();
            units_ -= last.key.size();
            releaseShaped(last.shaped);
            index_.erase(last.key);
            order_.pop_back();
        }
        return order_.front().shaped;
    }
    void clear() {
        for (Entry& e : order_) releaseShaped(e.shaped);
        order_.clear();
        found_ = order_.end();
        index_.clear();
        units_ = 0;
    }

private:
    static constexpr size_t MaxEntries = 2048, MaxUnits = 256 * 1024;
    struct Entry {
        Text key;
        Shaped shaped;
    };
    // The serial's four 16-bit parts, then the text.
    static Text keyOf(uint64_t serial, const Text& text) {
        Text key(4 + text.size(), u'\0');
        for (int i = 0; i < 4; ++i) key[size_t(i)] = char16_t(serial >> (16 * i));
        std::copy(text.begin(), text.end(), key.begin() + 4);
        return key;
    }
    static bool sameKey(const Text& key, uint64_t serial, const Text& text) {
        if (key.size() != 4 + text.size()) return false;
        for (int i = 0; i < 4; ++i)
            if (key[size_t(i)] != char16_t(serial >> (16 * i))) return false;
        return std::equal(text.begin(), text.end(), key.begin() + 4);
    }
    std::list<Entry> order_;  // the latest drawn first
    // The entry found last (end(): none), looked at before the index.
    std::list<Entry>::iterator found_ = order_.end();
    std::unordered_map<Text, std::list<Entry>::iterator> index_;
    size_t units_ = 0;
};

thread_local ShapedTexts shapedTexts;

}  // namespace

namespace detail {

const ShapedText* findShaped(uint64_t serial, const Text& text) { return shapedTexts.find(serial, text); }

const ShapedText& keepShaped(uint64_t serial, const Text& text, ShapedText&& shaped) {
    return shapedTexts.add(serial, text, std::move(shaped));
}

void releaseShaped(ShapedText& shaped) noexcept {
    if (shaped.layout) g_object_unref(shaped.layout);
    for (const GlyphRun& run : shaped.runs) {
        pango_item_free(run.item);
        pango_glyph_string_free(run.glyphs);
    }
    shaped = ShapedText{};
}

}  // namespace detail

#ifdef VLK_TESTING
void ForgetShapedTexts() { shapedTexts.clear(); }
#endif

}  // namespace platform::gdi
