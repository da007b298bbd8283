#include "src/resources/base64/Base64.h"

#include <algorithm>

#include "platform/base/Error.h"

namespace vlk::base64 {
namespace {

template <class Out>
void encodeInto(const std::array<Out, 64>& sym, std::span<const Byte> data, Out* out, size_t count) {
    const size_t n = data.size();
    const size_t stated = n + 3;
    if (stated > MaxStatedLength) platform::raise(platform::err::InvalidProcedureCall);

    size_t pos = 0;
    auto putGroup = [&](uint32_t x) {
        const Out g[4] = {sym[x & 63], sym[(x >> 6) & 63], sym[(x >> 12) & 63], sym[x >> 18]};
        for (int k = 0; k < 4 && pos < count; ++k) out[pos++] = g[k];
    };
    putGroup(static_cast<uint32_t>(stated));

    // The prefix fills the first group exactly, so the data starts on a
    // group boundary and its whole groups need no bounds checks.
    const Byte* d = data.data();
    size_t i = 0;
    while (i + 3 <= n && pos + 4 <= count) {
        const uint32_t x = d[i] | (uint32_t(d[i + 1]) << 8) | (uint32_t(d[i + 2]) << 16);
        out[pos] = sym[x & 63];
        out[pos + 1] = sym[(x >> 6) & 63];
        out[pos + 2] = sym[(x >> 12) & 63];
        out[pos + 3] = sym[x >> 18];
        pos += 4;
        i += 3;
    }
    while (i < n && pos < count) {
        uint32_t x = d[i];
        if (i + 1 < n) x |= uint32_t(d[i + 1]) << 8;
        if (i + 2 < n) x |= uint32_t(d[i + 2]) << 16;
        putGroup(x);
        i += 3;
    }
    while (pos < count) out[pos++] = sym[0];
}

// Symbols of a coded text, with the control bytes dropped; the number of
// groups follows the text's length as given, missing symbols count as 0.
Bytes decodeAll(const RadixTable& table, TextView coded, Unmapped unmapped) {
    const size_t groups = (coded.size() + 1) / 2;
    std::vector<Byte> symbols;
    symbols.reserve(coded.size());
    const Bytes raw = textBytes(coded, unmapped);
    for (Byte b : raw)
        if (b > 30) symbols.push_back(table.value[b]);
    symbols.resize(std::max(symbols.size(), groups * 4), 0);

    Bytes out(groups * 3);
    for (size_t g = 0; g < groups; ++g) {
        const Byte* s = &symbols[g * 4];
        const uint32_t x = s[0] | (uint32_t(s[1]) << 6) | (uint32_t(s[2]) << 12) | (uint32_t(s[3]) << 18);
        out[g * 3] = static_cast<Byte>(x & 0xFF);
        out[g * 3 + 1] = static_cast<Byte>((x >> 8) & 0xFF);
        out[g * 3 + 2] = static_cast<Byte>(x >> 16);
    }
    return out;
}

size_t statedLength(const Bytes& decoded) {
    return decoded[0] | (size_t(decoded[1]) << 8) | (size_t(decoded[2]) << 16);
}

}  // namespace

void RadixTable::init(std::span<const Byte> alphabet) {
    if (alphabet.size() < 64) platform::raise(platform::err::InvalidProcedureCall);
    symbol.fill(0);
    value.fill(0);
    for (size_t i = 0; i < 64; ++i) {
        symbol[i] = alphabet[i];
        value[alphabet[i]] = static_cast<Byte>(i);
        symbolChar[i] = platform::ansiToChar(alphabet[i]);
    }
}

RadixTable RadixTable::standard() {
    RadixTable t;
    t.init(textBytes(StandardAlphabet, Unmapped::Zero));
    return t;
}

Bytes textBytes(TextView text, Unmapped unmapped) {
    Bytes out(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x80)
            out[i] = static_cast<Byte>(c);
        else if (unmapped == Unmapped::QuestionMark || platform::isAnsiChar(c))
            out[i] = platform::charToAnsi(c);
        else
            out[i] = 0;
    }
    return out;
}

size_t encodedTextLength(size_t n) noexcept { return 2 * (2 * (n + 3) / 3 + 1); }
size_t encodedBytesLength(size_t n) noexcept { return 4 * ((n + 3) / 3 + 1); }

void encodeRaw(const RadixTable& table, std::span<const Byte> data, Byte* out, size_t count) {
    encodeInto(table.symbol, data, out, count);
}

Text encodeText(const RadixTable& table, std::span<const Byte> data) {
    if (data.size() + 3 > MaxStatedLength) platform::raise(platform::err::InvalidProcedureCall);
    Text out(encodedTextLength(data.size()), u'\0');
    encodeInto(table.symbolChar, data, out.data(), out.size());
    return out;
}

Text encodeBytes(const RadixTable& table, std::span<const Byte> data) {
    if (data.size() + 3 > MaxStatedLength) platform::raise(platform::err::InvalidProcedureCall);
    Text out(encodedBytesLength(data.size()), u'\0');
    encodeInto(table.symbolChar, data, out.data(), out.size());
    return out;
}

Text encodeBytesInPlace(const RadixTable& table, Bytes& bytes) {
    Text coded = encodeBytes(table, bytes);
    const size_t n = bytes.size();
    const size_t stated = n + 3;
    bytes.insert(bytes.begin(), {static_cast<Byte>(stated & 0xFF), static_cast<Byte>((stated >> 8) & 0xFF),
                                 static_cast<Byte>(stated >> 16)});
    bytes.resize(n + 8, 0);
    return coded;
}

std::optional<Bytes> decodeText(const RadixTable& table, TextView coded, Unmapped unmapped) {
    if (coded.empty()) return std::nullopt;
    Bytes decoded = decodeAll(table, coded, unmapped);
    const size_t stated = std::min(statedLength(decoded), coded.size());
    if (stated == 0) return std::nullopt;
    if (stated < 3) platform::raise(platform::err::InvalidProcedureCall);
    return Bytes(decoded.begin() + 3, decoded.begin() + static_cast<std::ptrdiff_t>(stated));
}

bool decodeBytes(const RadixTable& table, TextView coded, Unmapped unmapped, Bytes& out) {
    if (coded.empty()) return false;
    Bytes decoded = decodeAll(table, coded, unmapped);
    const size_t stated = std::min(statedLength(decoded), decoded.size());
    if (stated <= 3)
        out.clear();
    else
        out.assign(decoded.begin() + 3, decoded.begin() + static_cast<std::ptrdiff_t>(stated));
    return true;
}

}  // namespace vlk::base64
