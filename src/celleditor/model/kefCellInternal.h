#pragma once
// The page model's access to one record text through the library's record
// codec: paths and names as the cell texts use them, and the strict reading
// of the numbers they hold.
#include <optional>

#include "platform/base/text/Text.h"

namespace vlkGen {
class zofStruc;
}

namespace vlkCellEd::cellrecord {

using platform::Long;
using platform::Text;
using platform::TextView;

Text readProperty(vlkGen::zofStruc& struc, Text& record, TextView path, TextView property);
// Raises 5 for a value with a double quote or ">", the record unchanged.
void writeProperty(vlkGen::zofStruc& struc, Text& record, TextView path, TextView property, const Text& value);
// Decoded; written with the codec's default coding and protection.
Text readField(vlkGen::zofStruc& struc, Text& record, TextView path);
void writeField(vlkGen::zofStruc& struc, Text& record, TextView path, const Text& value);
// The stored content, nested fields included.
Text readStruc(vlkGen::zofStruc& struc, Text& record, TextView path);
void writeStruc(vlkGen::zofStruc& struc, Text& record, TextView path, const Text& value);
// The name of the top-level element at the zero-based position; "" when none.
Text fieldName(vlkGen::zofStruc& struc, Text& record, Long index);
void renameField(vlkGen::zofStruc& struc, Text& record, const Text& from, TextView to);
// A decimal number, blanks around allowed, rounded to a whole number; 13
// for anything else (an empty text included).
Long wholeNumber(TextView text);
// The same of a number the typed cell has read.
Long wholeNumber(const std::optional<double>& number);

}  // namespace vlkCellEd::cellrecord
