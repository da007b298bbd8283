#include "src/celleditor/model/RecordAccess.h"

#include "platform/base/conversion/Digits.h"
#include "platform/base/values/Variant.h"
#include "vlkGen/zofStruc.h"

namespace vlkCellEd::records {

Text field(vlkGen::zofStruc& codec, Text& record, TextView path) {
    Text name(path);
    Long start = 0, end = 0;
    return codec.ReadField(record, name, start, end);
}

bool fieldExists(vlkGen::zofStruc& codec, Text& record, TextView path) {
    Text name(path);
    return codec.FieldExists(record, name);
}

Text struc(vlkGen::zofStruc& codec, Text& record, TextView path) {
    Text name(path);
    Long start = 0, end = 0;
    return codec.ReadStruc(record, name, start, end);
}

Text property(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name) {
    Text element(path);
    Long start = 0, end = 0;
    return codec.ReadProperty(record, element, Text(name), start, end);
}

double propertyNumber(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name) {
    Text element(path);
    Long start = 0, end = 0;
    return codec.ReadPropertyDBL(record, element, Text(name), start, end);
}

bool propertyBool(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name) {
    Text element(path);
    Long start = 0, end = 0;
    return codec.ReadPropertyBool2(record, element, Text(name), start, end);
}

void writeField(vlkGen::zofStruc& codec, Text& record, TextView path, const Text& value) {
    Text name(path);
    Long start = 0, end = 0, crypt = -1, code = -1;
    codec.WriteField(record, name, value, start, end, crypt, code);
}

void writeStruc(vlkGen::zofStruc& codec, Text& record, TextView path, const Text& value) {
    Text name(path);
    Long start = 0, end = 0;
    codec.WriteStruc(record, name, value, start, end);
}

void writeProperty(vlkGen::zofStruc& codec, Text& record, TextView path, TextView name, const Text& value) {
    Text element(path);
    Long start = 0, end = 0;
    codec.WriteProperty(record, element, Text(name), value, start, end);
}

Text firstRowCell(vlkGen::zofStruc& codec, Text& recordSet, TextView column) {
    bool found = false;
    return codec.recfld(recordSet, Text(column), u"0", u"<NR>", found);
}

Text tableCell(const platform::VArray& table, Long row, Long column) {
    if (table.dimensions() != 2 || row < 0 || column < 0 || row > table.ubound(1) || column > table.ubound(2))
        return {};
    return table.at({row, column}).toText();
}

Long tableRows(const platform::VArray& table) { return table.dimensions() == 2 ? table.ubound(1) + 1 : 0; }

bool isQuestionEan(TextView ean) {
    if (!ean.empty() && ean.front() == u'@') ean.remove_prefix(1);
    return ean.size() <= 14 && platform::isDigits(ean);
}

bool isRecordEan(TextView ean) {
    using platform::isDigits;
    if (isDigits(ean, 7) || isDigits(ean, 13)) return true;
    return !ean.empty() && ean[0] == u'@' && (isDigits(ean.substr(1), 6) || isDigits(ean.substr(1), 7));
}

bool loginRefused(TextView answer) { return answer.starts_with(LoginFailedAnswer); }

bool setlableFailed(TextView answer, bool callFailed) { return callFailed || loginRefused(answer); }

Text newLableName(TextView oldName, TextView entered) {
    Text name;
    for (char16_t c : entered) {
        if (c >= 0x20 && c != 0x7F) name += c;
    }
    if (name == oldName) name.clear();
    return name;
}

}  // namespace vlkCellEd::records
