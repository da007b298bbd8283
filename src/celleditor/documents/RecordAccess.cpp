#include "src/celleditor/documents/RecordAccess.h"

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

}  // namespace vlkCellEd::records
