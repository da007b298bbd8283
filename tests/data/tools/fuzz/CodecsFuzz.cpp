// Coded texts come from the server: the Base64 and hex decoders must take any
// text, and what they decode must code and decode back to itself.
#include <cstdint>
#include <cstdlib>

#include "src/data/tools/vlkCode.h"

using namespace vlkData;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Pairs of bytes as UTF-16 code units, so characters outside the code
    // page reach the decoders too.
    Text text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);

    vlkCodeBase64 base64;
    const Bytes decoded = base64.DeCodeS2B(text);
    check(decoded.size() <= (text.size() + 3) / 4 * 3);
    const Text coded = base64.EnCodeB2S(decoded);
    check(base64.DeCodeS2B(coded) == decoded);

    vlkCodeHex hex;
    const Bytes bytes = hex.DeCodeS2B(text);
    check(bytes.size() == text.size() / 2);
    check(hex.DeCodeS2B(hex.EnCodeB2S(bytes)) == bytes);
    return 0;
}
