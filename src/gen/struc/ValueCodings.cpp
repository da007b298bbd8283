#include "src/gen/struc/ValueCodings.h"

#include "src/gen/crypt/Base64Bridge.h"
#include "src/gen/crypt/CompressionContainer.h"
#include "src/gen/crypt/CryptBlock.h"
#include "src/gen/crypt/HashServices.h"
#include "src/gen/crypt/TextCodings.h"
#include "src/resources/base64/Base64.h"

namespace vlkGen::detail {

namespace {

// Byte-array fields use the coding class's own table (the standard one).
const vlk::base64::RadixTable& table() {
    static const vlk::base64::RadixTable t = vlk::base64::RadixTable::standard();
    return t;
}

}  // namespace

Text encodeEntities(TextView value, bool full) {
    Text v(value);
    Code(v, full ? XMLlike : XMLlite);
    return v;
}

Text decodeEntities(TextView stored, bool full) { return DecodeXmlEntities(stored, full); }

Text encodeBase64Text(TextView value) { return resourceBase64Code(value); }
Text decodeBase64Text(TextView coded) { return resourceBase64DeCode(coded); }

Text decodeBase64TextInPlace(TextView coded) {
    Text v(coded);
    Base64DeCodeFAST(v);
    return v;
}

Text encodeBase64Bytes(Bytes& bytes) { return vlk::base64::encodeBytesInPlace(table(), bytes); }

std::optional<Bytes> decodeBase64Bytes(TextView coded) {
    Bytes out;
    if (!vlk::base64::decodeBytes(table(), coded, vlk::base64::Unmapped::Zero, out)) return std::nullopt;
    return out;
}

Text compressText(TextView value) {
    Text v(value);
    CompressString(v, deflate, UnCoded);
    return v;
}

Text decompressText(TextView container) {
    Text v(container);
    platform::Currency size;
    DecompressString(v, size, deflate, UnCoded);
    return v;
}

Text decompressBase64Text(TextView coded) {
    Text v;
    const std::optional<Bytes> container = resourceBase64DeCodeBytes(coded);
    if (container && !container->empty()) unpackDeflateText(*container, v);
    return v;
}

void compressBytes(Bytes& bytes) { CompressByteArray(bytes, deflate); }
void decompressBytes(Bytes& bytes) { DecompressByteArray(bytes, deflate); }

Text encipherText(TextView value, TextView keyName) { return Crypt(value, false, keyName, deflate); }
Text decipherText(TextView block, TextView keyName) { return DeCrypt(block, false, keyName, deflate); }
Bytes encipherBytes(const Bytes& bytes, TextView keyName) { return CryptBA(bytes, keyName, deflate); }
Bytes decipherBytes(Bytes& block, TextView keyName) { return DeCryptBA(block, false, keyName, deflate); }

Text md5Digest(TextView value) { return CreateHashCode(value, CALG_MD5, false); }

}  // namespace vlkGen::detail
