#pragma once
// Short forms of the record codec's calls for the document roads: the whole
// text as the range, the codec's default coding and protection, names and
// paths by value.
#include "vlkCellEd/Api.h"

namespace platform {
class VArray;
}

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
// A table of text cells as the codec's recarray gives it (row, column): a
// cell it does not have reads as "", a table that is none has no rows.
Text tableCell(const platform::VArray& table, Long row, Long column);
Long tableRows(const platform::VArray& table);

// The only EAN texts that go into a server question: 1 to 14 digits,
// optionally after "@", so that no text from a host or a document adds
// words to the question.
bool isQuestionEan(TextView ean);
// A product number as a record from a host or a web page may carry it: 7 or
// 13 digits, or "@" and 6 or 7 digits.
bool isRecordEan(TextView ean);

// The server answers a question with this when it refuses the login.
inline constexpr char16_t LoginFailedAnswer[] = u"login failed : ";
bool loginRefused(TextView answer);
// A "setlable" question that did not go through: the call failed or the
// server refused the login. Servers answer nothing to these on success.
bool setlableFailed(TextView answer, bool callFailed);
// A label's new name as the user entered it, made fit for a "setlable
// rename" question: control characters (line breaks, the record
// separators) removed. Empty when there is nothing to rename: no name left,
// or the name unchanged.
Text newLableName(TextView oldName, TextView entered);

}  // namespace vlkCellEd::records
