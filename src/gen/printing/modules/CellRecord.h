#pragma once
// Reading cell records: the cell's content and properties, its numbered
// sub-cell entries with their placement, the repetition words, the
// placeholders the renderer fills in, and how far the sub-cells reach.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/base/text/Text.h"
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

// A level of a cell record: the record itself, or the inner text of one of
// its sub-cell entries at any depth, as a range of the whole record with the
// tag scan that saw the level's own tags (see CellRecordIndex).
struct RecordLevel {
    size_t begin = 0;
    size_t end = 0;  // one past the level's last character
    uint32_t scan = 0;
    int32_t depth = 1;  // the depth of the level's own top-level tags in that scan
};

// The sub-cell entry "cell" followed by the index: its raw inner text (empty
// when the entry is missing or incomplete) and its start tag, as views into
// the record. From an indexed record (CellLevel::entry) level is the inner
// text's own level.
struct SubCellEntry {
    TextView inner;
    TextView startTag;
    RecordLevel level;
    Text property(TextView name) const;
    // A property read as a number (leading number, "," or ".") and rounded.
    Long corner(TextView name) const;
};
Text SubCellName(Long index);
SubCellEntry FindSubCell(TextView record, Long index);

// A whole cell record read in one pass: the VALUE field and the numbered
// sub-cell entries of every level, nested to any depth, each where the
// lookups by name (LocateElement) on that level's own text find them. A
// walk down n levels thus reads the record once instead of n times, and
// no level is copied. The record must outlive the index.
//
// A level's own text is scanned alike from its first character or as part
// of the record: the same tags, at depths that differ by the level's depth.
// Only the value of a length-coded entry is passed over by the scan of its
// parent, so its inner text gets a scan of its own.
class CellRecordIndex {
public:
    explicit CellRecordIndex(TextView record);
    CellRecordIndex(const CellRecordIndex&) = delete;
    CellRecordIndex& operator=(const CellRecordIndex&) = delete;

    TextView record() const { return record_; }
    RecordLevel root() const { return {0, record_.size(), 0, 1}; }

private:
    friend class CellLevel;
    static constexpr uint32_t NoScan = UINT32_MAX;
    // A start or end tag named VALUE or "cell" and a number.
    struct Mark {
        uint32_t scan;
        int32_t depth;
        uint32_t lt;
        uint32_t gt;
        int32_t number;    // the entry's number; -1 for VALUE
        uint32_t content;  // a length-coded entry's start tag: the scan of its value
        bool isEnd;
    };
    TextView record_;
    std::vector<Mark> marks_;       // by scan and position, as the scans found them
    std::vector<uint32_t> order_;   // marks_ by scan, depth and position
};

// One level of an indexed record with its VALUE and its entries found.
class CellLevel {
public:
    CellLevel(const CellRecordIndex& index, const RecordLevel& level);

    // The level's own text.
    TextView record() const { return text_; }
    // The VALUE field as LocateElement finds it in the level's text.
    FieldLocation valueLocation() const;
    // CellValue and CellProperty of the level's text.
    Text value() const;
    Text property(TextView name) const;
    // FindSubCell of the level's text, with the entry's own level.
    SubCellEntry entry(Long index) const;

private:
    struct Found {
        size_t startLt = TextView::npos;  // the latest start tag's "<" and ">"
        size_t startGt = 0;
        size_t endLt = TextView::npos;    // the first end tag's "<": the entry is settled
        uint32_t content = CellRecordIndex::NoScan;
    };
    TextView text_;  // the level's text
    RecordLevel level_;
    Found value_;
    std::unordered_map<Long, Found> entries_;
};

// A cell as the renderer prints it, read from its record once: its value
// (VALUE) found, the start tag of the entry that placed it, and its
// sub-cells 0, 1, ... up to the first missing or empty one, each a cell of
// its own. A cell is its level of the record, which the RenderPage holding
// it keeps; the value is decoded when it is read, so a broken value fails
// where the cell is printed, as the codec's reader fails.
class RenderCell {
public:
    // CellValue and CellProperty of the cell's text.
    Text value() const;
    Text property(TextView name) const;
    // A property of the entry's start tag, raw ("x1", "REPEATER" ...), and
    // one read as a number and rounded; "" and 0 for the record's top.
    Text placement(TextView name) const;
    Long corner(TextView name) const;
    const std::vector<RenderCell>& cells() const { return cells_; }
    // Whether its sub-cells were left unread: the record nests deeper than
    // the renderer prints.
    bool cut() const { return cut_; }
    // The cell's own text, its sub-cells' entries included.
    TextView text() const { return text_; }

private:
    friend class RenderPage;
    TextView text_;
    FieldLocation value_;
    TextView entryTag_;
    std::vector<RenderCell> cells_;
    bool cut_ = false;
};

// A record read once into its cells, every level of it; the record's text
// is kept with them. Levels below the depth given are left unread (their
// cell is cut).
class RenderPage {
public:
    explicit RenderPage(Text record, Long depth = 256);
    RenderPage(const RenderPage&) = delete;
    RenderPage& operator=(const RenderPage&) = delete;

    const RenderCell& top() const { return top_; }

private:
    static void read(RenderCell& cell, const CellRecordIndex& index, const RecordLevel& level, TextView entryTag,
                     Long at, Long depth);

    Text record_;
    RenderCell top_;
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
