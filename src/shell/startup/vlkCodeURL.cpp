#include "src/shell/startup/vlkCodeURL.h"

#include <array>

#include "src/common/Operation.h"

namespace JUX {

using platform::Byte;
using vlk::common::Operation;

namespace {

// Per byte: the character it stays as, or 0 when it becomes "%XX".
constexpr std::array<char16_t, 256> kPlain = [] {
    std::array<char16_t, 256> t{};
    for (int b = '0'; b <= '9'; ++b) t[static_cast<size_t>(b)] = static_cast<char16_t>(b);
    for (int b = 'A'; b <= 'Z'; ++b) t[static_cast<size_t>(b)] = static_cast<char16_t>(b);
    for (int b = 'a'; b <= 'z'; ++b) t[static_cast<size_t>(b)] = static_cast<char16_t>(b);
    t[' '] = u'+';
    return t;
}();

constexpr char16_t kHex[] = u"0123456789ABCDEF";

}  // namespace

void vlkCodeURL::LetEncodingBufferIncreaseInterval(Long value) {
    if (value > 2) increase_ = value;
}

Text vlkCodeURL::EnCodeB2S(const Bytes& iBytes) {
    Text out;
    Operation op{ClassName, u"EnCodeB2S"};
    op.step([&] {
        // The starting room of the classic encoder, (highest index + 3) x 1.3;
        // then it grows by the interval, never by a copy per byte.
        size_t room = static_cast<size_t>((static_cast<double>(iBytes.size()) + 2.0) * 1.3 + 0.5);
        out.resize(room);
        size_t used = 0;
        for (Byte b : iBytes) {
            if (room - used < 4) {
                room += static_cast<size_t>(increase_);
                out.resize(room);
            }
            if (char16_t c = kPlain[b]) {
                out[used++] = c;
            } else {
                out[used++] = u'%';
                out[used++] = kHex[b >> 4];
                out[used++] = kHex[b & 0xF];
            }
        }
        out.resize(used);
    });
    return out;
}

Bytes vlkCodeURL::DeCodeS2B(TextView iStr) {
    Bytes out;
    Operation op{ClassName, u"DeCodeS2B"};
    op.step([&] {
        out.resize(iStr.size());
        size_t used = 0;
        for (size_t i = 0; i < iStr.size(); ++i) {
            Byte b = platform::charToAnsi(iStr[i]);
            if (b == '+') {
                b = ' ';
            } else if (b == '%' && i + 2 < iStr.size()) {
                int high = platform::hexDigitValue(iStr[i + 1]);
                int low = platform::hexDigitValue(iStr[i + 2]);
                if (high >= 0 && low >= 0) {
                    b = static_cast<Byte>(high * 16 + low);
                    i += 2;
                }
            }
            out[used++] = b;
        }
        out.resize(used);
    });
    return out;
}

}  // namespace JUX
