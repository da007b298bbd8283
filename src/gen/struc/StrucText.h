#pragma once
// The structured record text: finding fields and properties by name or path,
// reading and writing coded values, renaming fields and converting the old
// field form. Every record of the system (label documents, cell trees,
// server questions and replies, settings) goes through these functions, so
// they scan the caller's text in place and never copy it to look for a tag.
//
// Positions are 1-based and ranges inclusive, as the codec's callers pass
// them; a range start of 0 or less means 1 and a range end of 0 means the
// text's length. Functions that take `name`, `start` and `end` by reference
// leave them holding the last name of the path and the range of the last
// path step, which the writers and the codec's callers rely on.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/text/Text.h"

namespace vlkGen::detail {

using platform::Bytes;
using platform::Long;
using platform::Text;
using platform::TextView;

// Codings and protections as the CODE and CRYPT properties name them; the
// numbers are those of the generic library's kefCodeMethods and
// kefCryptMethods.
namespace coding {
constexpr Long UseStd = -1, UnCoded = 0, Base64 = 1, XMLlike = 6, XMLlite = 7, URLEncoded = 8;
}
namespace protection {
constexpr Long UseStd = -1, UnCrypted = 0, BlowFish = 7, GZipOnly = 8;
}

// The answer of the integrity check (the type library's TriState1).
enum class TriState1 : int32_t { tsTrue = -1, tsUnknown = 0, tsFalse = 1 };

// The codec object's state that the rules read: the defaults a writer uses
// when given -1, and the key schedule name for protection F.
struct CodecSettings {
    Long coding = coding::XMLlite;
    Long crypting = protection::UnCrypted;
    Text passwordName;
};

// Positions found for a field: its start tag's "<" and ">" and its end tag's
// "<"; 0 where not found.
struct FieldLocation {
    Long tagStart = 0;
    Long tagEnd = 0;
    Long endTag = 0;
    bool hasStartTag() const { return tagStart > 0 && tagEnd > 0; }
    bool complete() const { return hasStartTag() && endTag > 0; }
};

// Positions found for a property: the blank before its name, its value's
// first character and the value's length; blank is 0 when not found.
struct AttributeLocation {
    Long blank = 0;
    Long valueStart = 0;
    Long valueLength = 0;
    bool found() const { return blank > 0; }
};

// Names compare as the code page's upper case folds the codes 0 to 255;
// characters of higher codes match only themselves.
bool TagNameEquals(TextView a, TextView b) noexcept;

FieldLocation LocateElement(TextView text, Text& name, Long& start, Long& end);
AttributeLocation LocateAttribute(TextView text, TextView propertyName, Long start, Long end);

// The value as a reader gives it: decoded, unprotected; a field that holds
// nested fields reads as the text before the first of them.
Text ReadField(const CodecSettings& codec, TextView text, Text& name, Long& start, Long& end);
// ReadField of a field the caller has located already: loc as LocateElement
// found it in text, end the range end it searched to.
Text ReadFieldAt(const CodecSettings& codec, TextView text, const FieldLocation& loc, Long end);
// The stored value between the tags, nested fields included, undecoded.
Text ReadStruc(TextView text, Text& name, Long& start, Long& end);
bool FieldExists(TextView text, Text& name);
// The raw value of a property of the field's start tag.
Text ReadProperty(TextView text, Text& name, TextView propertyName, Long& start, Long& end);
// Raises 5 (the text unchanged) for a value holding a double quote or ">",
// which would break the start tag.
void WriteProperty(Text& text, Text& name, TextView propertyName, TextView value, Long& start,
                   Long& end);
// WriteProperty of a field the caller has located already with a start
// tag: an existing property's value replaced, a new one put before ">".
void WritePropertyAt(Text& text, const FieldLocation& loc, TextView propertyName, TextView value);
// Writes the field coded and protected as asked (-1: the codec's defaults,
// written back into crypt and code). A coding readers cannot mark is stored
// with the light entity coding. A missing parent on the path writes nothing.
void WriteField(const CodecSettings& codec, Text& text, Text& name, TextView value, Long& start,
                Long& end, Long& crypt, Long& code);
// WriteField of a field the caller has located already with a start tag:
// loc as LocateElement found it in text, end the range end it searched to.
void WriteFieldAt(const CodecSettings& codec, Text& text, const FieldLocation& loc, Long end, TextView value,
                  Long& crypt, Long& code);
// Stores value unchanged as the field's content; raises 5 when a parent on
// the path is missing.
void WriteStruc(Text& text, Text& name, TextView value, Long& start, Long& end);
void RenameField(Text& text, Text& name, TextView newName, Long& start, Long& end);
// The name of the top-level field with that zero-based index, "" when none.
Text FieldName(TextView text, Long index, Long& start, Long& end);
// Every top-level field in one pass over the text: for each index from 0
// until FieldName gives "", FieldName's name and what ReadStruc gives for
// that name (the first complete field of the name). Walking a record by
// FieldName and ReadStruc reads it from its start for every field.
std::vector<std::pair<Text, Text>> TopLevelFields(TextView text);

// Byte-array fields: Base64 of the bytes, compressed (E) or enciphered (F)
// underneath. The reader gives nothing (an unallocated array) unless both
// tags are found.
std::optional<Bytes> ReadFieldBA(const CodecSettings& codec, TextView text, Text& name, Long& start,
                                 Long& end);
// value comes back holding what was coded: its container or crypt block,
// with the length prefix and padding of the byte-array coder.
void WriteFieldBA(const CodecSettings& codec, Text& text, Text& name, Bytes& value, Long& start,
                  Long& end, Long& crypt);

// The integrity hash (property KEFHashCode) of a field's decoded value.
TriState1 HashIsIntact(const CodecSettings& codec, TextView text, Text& name);
void SetHashIsIntact(const CodecSettings& codec, Text& text, Text& name, TriState1 value);

// Rewrites texts of the old FLD element form into the current form.
void ConvertFromOldVersion(Text& text);

// Value coding as the writers and readers apply it. EncodeFieldValue
// replaces -1 (and a coding readers cannot mark) in crypt and code and gives
// the attribute text ("CRYPT=\"F\" CODE=\"B\" ").
Text EncodeFieldValue(const CodecSettings& codec, TextView value, Long& crypt, Long& code,
                      Text& attributes);
Text DecodeFieldValue(const CodecSettings& codec, TextView stored, Long coding, Long crypt,
                      TextView startTag);

// Convenience forms over the whole text for callers that do not need the
// by-reference results.
Text ReadField(const CodecSettings& codec, TextView text, TextView name);
void WriteField(const CodecSettings& codec, Text& text, TextView name, TextView value,
                Long crypt = protection::UseStd, Long code = coding::UseStd);
Text ReadProperty(TextView text, TextView name, TextView propertyName);

}  // namespace vlkGen::detail
