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
constexpr size_t kLine = 76;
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
        const auto& sym = table_->radix.symbolChar;
        const size_t n = iBytes.size();
        const size_t symbols = n / 3 * 4 + (n % 3 ? n % 3 + 1 : 0);
        out.reserve(symbols + symbols / (kLine - 2) * 2 + 1);
        size_t written = 0;
        for (size_t i = 0; i < n; i += 3) {
            uint32_t v = iBytes[i];
            if (i + 1 < n) v |= uint32_t(iBytes[i + 1]) << 8;
            if (i + 2 < n) v |= uint32_t(iBytes[i + 2]) << 16;
            const size_t count = std::min<size_t>(4, symbols - written);
            for (size_t k = 0; k < count; ++k) {
                if ((out.size() + 2) % kLine == 0) out += u"\r\n";
                out += sym[(v >> (6 * k)) & 63];
            }
            written += count;
        }
        if (n % 3) out += char16_t(kFill);
    });
    return out;
}

void vlkCodeBase64::Base64DeCodeFASTBA(TextView iString, Bytes& oBytes) {
    Operation op{ClassName, u"Base64DeCodeFASTBA"};
    op.step([&] {
        oBytes.clear();
        const Bytes raw = vlk::base64::textBytes(iString, vlk::base64::Unmapped::Zero);
        Bytes symbols;
        symbols.reserve(raw.size());
        for (Byte b : raw)
            if (b > 30) symbols.push_back(b);
        if (symbols.empty()) return;
        const size_t groups = (symbols.size() + 3) / 4;
        const bool dropTwo = symbols.size() > (groups - 1) * 4 + 2 && symbols[(groups - 1) * 4 + 2] == kFill;
        const bool dropOne = !dropTwo && symbols.size() > (groups - 1) * 4 + 3 && symbols[(groups - 1) * 4 + 3] == kFill;
        symbols.resize(groups * 4, 0);
        const auto& value = table_->radix.value;
        oBytes.resize(groups * 3);
        for (size_t g = 0; g < groups; ++g) {
            const Byte* s = &symbols[g * 4];
            // Padding symbols of value 0 stand for the missing ones.
            auto val = [&](size_t k) -> uint32_t { return s[k] ? value[s[k]] : 0; };
            const uint32_t v = val(0) | val(1) << 6 | val(2) << 12 | val(3) << 18;
            oBytes[g * 3] = static_cast<Byte>(v & 0xFF);
            oBytes[g * 3 + 1] = static_cast<Byte>((v >> 8) & 0xFF);
            oBytes[g * 3 + 2] = static_cast<Byte>(v >> 16);
        }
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
