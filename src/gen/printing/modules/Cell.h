#pragma once
// A page cell's record read once: the cell's own tag ("CELL0") and its
// value's tag ("VALUE" inside it) as ordered properties, the stored value
// and everything else as it stands, so that writing it gives back the same
// text byte for byte, properties nobody here knows included. The kind and
// the corners are read when the record is, and again only when a property
// write changes them.
//
// Every read gives what the record codec would give for the record text;
// a record the typed form does not hold (a tag not written as the writers
// write it, a cell or value that is not complete) is kept as its text and
// read through the codec.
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

// A start tag as written: "<", its name, each property with the blanks in
// front of it, the blanks before ">".
struct RecordTag {
    struct Property {
        Text lead;
        Text name;
        Text value;  // raw, as between the double quotes
    };
    Text name;
    std::vector<Property> properties;
    Text trail;

    // The tag "<...>" read, or nullopt when it is not a run of blanks and
    // name="value" properties, each after a blank.
    static std::optional<RecordTag> read(TextView tag);
    void writeTo(Text& out) const;
    // The first property of that name, letters compared without case, as
    // the codec finds it; nullptr when none.
    const Property* find(TextView name) const;
    Property* find(TextView name);
};

class Cell {
public:
    // The corners, page units, in record order.
    enum Corner : size_t { X1, Y1, X2, Y2 };

    Cell() = default;
    explicit Cell(TextView record);

    // Whether the record is held typed; else its text is.
    bool typed() const { return typed_; }

    Text write() const;
    void writeTo(Text& out) const;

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
    // Whether the value is protected, which takes the codec's key.
    bool valueProtected() const;
    // The cell field's stored content, nested fields included.
    Text content() const;

    // The typed tags; nullptr for a record held as text.
    const RecordTag* tag() const { return typed_ ? &tag_ : nullptr; }
    const RecordTag* valueTag() const { return typed_ ? &valueTag_ : nullptr; }

private:
    void readNumbers();
    void setOn(RecordTag& tag, TextView path, TextView name, TextView value);
    Text valueStartTag() const;

    bool typed_ = false;
    Text text_;  // the record, when not typed
    // Typed: head, cell tag, before the value, value tag, stored value,
    // from the value's end tag to the cell's, and the rest.
    Text head_;
    RecordTag tag_;
    Text beforeValue_;
    RecordTag valueTag_;
    Text stored_;
    Text afterValue_;
    Text tail_;
    std::optional<double> kind_;
    std::array<std::optional<double>, 4> corners_;
};

}  // namespace vlkGen::detail
