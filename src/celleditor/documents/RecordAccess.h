#pragma once
// Short forms of the record codec's calls for the document roads: the whole
// text as the range, the codec's default coding and protection, names and
// paths by value.
#include "vlkCellEd/Api.h"

namespace vlkGen {
class zofStruc;
}

namespace vlkCellEd::records {

Text field(vlkGen::zofStruc& codec, Text& record, TextView path);
bool fieldExists(vlkGen::zofStruc& codec, Text& record, TextView path);
Text struc(vlkGen::zofStruc& codec, Text& record, TextView path);
Text property(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name);
double propertyNumber(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name);
bool propertyBool(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name);
void writeField(vlkGen::zofStruc& codec, Text& record, TextView path, const Text& value);
void writeStruc(vlkGen::zofStruc& codec, Text& record, TextView path, const Text& value);
void writeProperty(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name, const Text& value);
// The cell of a column in row 0 of a record set; empty when missing.
Text firstRowCell(vlkGen::zofStruc& codec, Text& recordSet, TextView column);

}  // namespace vlkCellEd::records
