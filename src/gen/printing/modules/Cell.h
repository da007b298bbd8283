#pragma once
// A page cell's record read once: the cell's own tag ("CELL0") and its
// value's tag ("VALUE" inside it) as ordered properties, the stored value
// and everything else as it stands, so that writing it gives back the same
// text byte for byte, properties nobody here knows included. The kind and
// the corners are read when the record is, and again only when a property
// write changes them.
//
// The cell keeps the record's text with the places of its tags, properties
// and value found once; a write changes the text in place and moves the
// places after it. Every read gives what the record codec would give for
// the record text; a record the typed form does not hold (a tag not
// written as the writers write it, a cell or value that is not complete)
// is kept as its text and read through the codec.
#include <array>
#include <optional>
#include <vector>

#include "platform/base/text/Text.h"
#include "src/gen/struc/StrucText.h"

namespace vlkGen::detail {

// The cell's own field in its record, and its value field within it.
inline constexpr TextView CellFieldName = u"CELL0";
inline constexpr TextView CellValuePath = u"CELL0\\Value";

// A number a cell record writes in a property: decimal, blanks around
// allowed; nullopt for anything else (an empty text included).
std::optional<double> RecordNumber(TextView text);

class Cell {
public:
    // The corners, page units, in record order.
    enum Corner : size_t { X1, Y1, X2, Y2 };
    // A range of the record.
    struct Span {
        size_t begin = 0;
        size_t length = 0;
        size_t end() const { return begin + length; }
    };
    // A property of a start tag: its name and its raw value, as between
    // the double quotes.
    struct Property {
        Span name;
        Span value;
    };
    // A start tag, "<" to ">", and its properties in order.
    struct Tag {
        Span whole;
        std::vector<Property> properties;
    };

    Cell() = default;
    explicit Cell(TextView record);

    // Whether the record is held typed; else only its text is.
    bool typed() const { return typed_; }

    const Text& write() const { return text_; }

    // CellType and the corners as RecordNumber read them.
    const std::optional<double>& kind() const { return kind_; }
    const std::optional<double>& corner(Corner c) const { return corners_[c]; }

    // A property of the cell's own tag, raw; "" when there is none.
    Text property(TextView name) const;
    // Raises 5 for a value with a double quote or ">", nothing changed.
    void setProperty(TextView name, TextView value);
    // A property of the value's tag.
    Text valueProperty(TextView name) const;
    void setValueProperty(TextView name, TextView value);

    // The value decoded (ReadField of the value field).
    Text value(const CodecSettings& codec) const;
    // The value written coded as the codec's writer codes it with these
    // settings (WriteField of the value field), the tag's coding
    // properties with it.
    void setValue(const CodecSettings& codec, TextView value);
    // Whether the value is protected, which takes the codec's key.
    bool valueProtected() const;
    // The cell field's stored content, nested fields included.
    Text content() const;

    TextView text(Span span) const { return TextView(text_).substr(span.begin, span.length); }

private:
    const Property* find(const Tag& tag, TextView name) const;
    // Where the codec finds the field of one of the cell's two tags.
    FieldLocation location(const Tag& tag) const;
    void readNumbers();
    void setOn(Tag& tag, TextView path, TextView name, TextView value);
    // text_[from, from + length) now holds by characters: every span after
    // it moved, every span around it grown or shrunk.
    void moved(size_t from, size_t length, size_t by);

    bool typed_ = false;
    Text text_;
    Tag tag_;
    Tag valueTag_;
    Span stored_;   // the value between its tags
    Span content_;  // the cell field between its tags
    std::optional<double> kind_;
    std::array<std::optional<double>, 4> corners_;
};

}  // namespace vlkGen::detail
