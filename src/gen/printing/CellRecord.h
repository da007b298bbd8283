#pragma once
// Reading cell records: the cell's content and properties, its numbered
// sub-cell entries with their placement, the repetition words, the
// placeholders the renderer fills in, and how far the sub-cells reach.
#include <unordered_map>
#include <vector>

#include "platform/base/Text.h"
#include "src/gen/struc/StrucText.h"

namespace vlkGen::detail {

// The codec settings the engine reads and writes records with: the
// record object's defaults (light entity coding, no protection).
inline const CodecSettings& EngineCodec() {
    static const CodecSettings codec;
    return codec;
}

// The decoded text of the VALUE field.
Text CellValue(TextView record);
// A property of the VALUE field, raw.
Text CellProperty(TextView record, TextView property);

// The sub-cell entry "cell" followed by the index: its raw inner text (empty
// when the entry is missing or incomplete) and its start tag, read once.
struct SubCellEntry {
    Text inner;
    Text startTag;
    Text property(TextView name) const;
    // A property read as a number (leading number, "," or ".") and rounded.
    Long corner(TextView name) const;
};
Text SubCellName(Long index);
SubCellEntry FindSubCell(TextView record, Long index);

// The numbered entries of one record found in a single pass, each where
// FindSubCell finds it: a renderer that visits n entries reads the record
// once instead of n times. The record must outlive the index.
class SubCellIndex {
public:
    explicit SubCellIndex(TextView record);
    SubCellEntry entry(Long index) const;

private:
    struct Found {
        size_t startLt = TextView::npos;  // the latest start tag's "<" and ">"
        size_t startGt = 0;
        size_t endLt = TextView::npos;    // the first end tag's "<": the entry is settled
    };
    TextView record_;
    std::unordered_map<Long, Found> found_;
};

// The words of a repetition text. Keys are compared exactly; unknown words
// are skipped. The count of "n" must be a whole number (13 otherwise).
struct RepeaterWords {
    Long count = -1;  // -1: no "n"
    bool rowNumbers = false;
    Long dx = 0;
    Long dy = 0;
    Long dp = 0;
};
RepeaterWords ParseRepeater(TextView repeater);
// The row-counter level named behind " ID=" (case-sensitive), 0 without.
Long RepeaterLevel(TextView repeater);
// Levels name the nesting of repeated cells, a handful in any record; a
// table beyond this many is taken for a damaged record (7, out of memory).
inline constexpr Long MaxRowCounterLevel = 65535;

struct PlaceholderValues {
    Long row = 0;
    const std::vector<Long>* levelCounters = nullptr;
    Long absoluteRow = 0;
    Long page = 0;
};
// Replaces the row, level, absolute-row and page placeholders, in any
// letter case, at every occurrence.
void ReplacePlaceholders(Text& text, const PlaceholderValues& values);

// The largest right (horizontal) or bottom edge that the direct sub-cells
// reach, a repeated entry counted with its repetitions (one and a half
// without a count). 13 for an edge or count that is not a number.
Long SubCellExtent(TextView record, bool horizontal);

// The symbology names of barcode records ("EAN13", "Code39" ...): the name
// of a kefBarCodeType (empty for none), and the type of a name in any
// letter case (EAN13 for an unknown one).
TextView BarcodeName(Long type);
Long BarcodeType(const Text& name);

}  // namespace vlkGen::detail
