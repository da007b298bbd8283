#include "src/data/tools/vlkCode.h"

#include "src/common/Operation.h"
#include "src/data/tools/TextBytes.h"
#include "src/resources/base64/Base64.h"

namespace vlkData {

using platform::Byte;
using vlk::common::Operation;

namespace {

// Output positions are counted with the line breaks, so a full line holds 74
// symbols and the text never ends in a break.
constexpr size_t kLineSymbols = 74;
constexpr Byte kFill = '=';

}  // namespace

Text IVLKCode::EnCode(TextView iStr, bool iUnicodeConversion) {
    Text result;
    Operation op{className(), u"EnCode"};
    op.step([&] { result = EnCodeB2S(detail::textToBytes(iStr, iUnicodeConversion)); });
    return result;
}

Text IVLKCode::Decode(TextView iStr, bool iUnicodeConversion) {
    Text result;
    Operation op{className(), u"Decode"};
    op.step([&] { result = detail::bytesToText(DeCodeS2B(iStr), iUnicodeConversion); });
    return result;
}

struct vlkCodeBase64::Table {
    vlk::base64::RadixTable radix = vlk::base64::RadixTable::standard();
};

vlkCodeBase64::vlkCodeBase64() : table_(std::make_unique<Table>()) {}
vlkCodeBase64::~vlkCodeBase64() = default;

void vlkCodeBase64::InitRadixTable(TextView pTableString) {
    Operation op{ClassName, u"InitRadixTable"};
    op.step([&] { table_->radix.init(vlk::base64::textBytes(pTableString, vlk::base64::Unmapped::Zero)); });
}

Text vlkCodeBase64::EnCodeB2S(const Bytes& iBytes) {
    Text out;
    Operation op{ClassName, u"EnCodeB2S"};
    op.step([&] {
        // The fill stands right behind the last symbol, on its line.
        out = vlk::base64::encodeLines(table_->radix, iBytes, kLineSymbols, char16_t(kFill));
    });
    return out;
}

void vlkCodeBase64::Base64DeCodeFASTBA(TextView iString, Bytes& oBytes) {
    Operation op{ClassName, u"Base64DeCodeFASTBA"};
    op.step([&] {
        vlk::base64::Symbols symbols;
        oBytes = vlk::base64::decodeSymbols(table_->radix, iString, vlk::base64::Unmapped::Zero, symbols);
        if (symbols.count == 0) return;
        // A fill in the last group's third or fourth place ends the data
        // before it; missing symbols of that group count as 0.
        const size_t inLast = symbols.count - (symbols.count - 1) / 4 * 4;
        const bool dropTwo = inLast > 2 && symbols.last[2] == kFill;
        const bool dropOne = !dropTwo && inLast > 3 && symbols.last[3] == kFill;
        oBytes.resize(oBytes.size() - (dropTwo ? 2 : dropOne ? 1 : 0));
    });
}

Bytes vlkCodeBase64::DeCodeS2B(TextView iStr) {
    Bytes out;
    Operation op{ClassName, u"DeCodeS2B"};
    op.step([&] { Base64DeCodeFASTBA(iStr, out); });
    return out;
}

vlkCodeHex::vlkCodeHex() {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    for (size_t b = 0; b < 256; ++b) digits_[b] = {kDigits[b >> 4], kDigits[b & 15]};
}

Text vlkCodeHex::EnCodeB2S(const Bytes& iBytes) {
    Text out(iBytes.size() * 2, u'\0');
    for (size_t i = 0; i < iBytes.size(); ++i) {
        out[2 * i] = digits_[iBytes[i]][0];
        out[2 * i + 1] = digits_[iBytes[i]][1];
    }
    return out;
}

Bytes vlkCodeHex::DeCodeS2B(TextView iStr) {
    Bytes out(iStr.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int high = platform::hexDigitValue(iStr[2 * i]);
        const int low = platform::hexDigitValue(iStr[2 * i + 1]);
        out[i] = static_cast<Byte>(high < 0 ? 0 : low < 0 ? high : high * 16 + low);
    }
    return out;
}

}  // namespace vlkData
