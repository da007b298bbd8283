#pragma once
// The shell's URL codec for query strings: a blank becomes "+", the digits
// and the letters A-Z, a-z stay, every other byte becomes "%" and two
// upper-case hex digits; decoding takes "+" and "%XX" back.
#include "src/data/tools/vlkCode.h"

namespace JUX {

using platform::Bytes;
using platform::Long;
using platform::Text;
using platform::TextView;

class vlkCodeURL : public vlkData::IVLKCode {
public:
    static constexpr TextView ClassName = u"vlkCodeURL";

    Text EnCodeB2S(const Bytes& iBytes) override;
    // A "%" not followed by two hex digits stays as it is.
    Bytes DeCodeS2B(TextView iStr) override;

    // Characters the encoder's buffer grows by when full; values of 2 or
    // less are ignored.
    Long EncodingBufferIncreaseInterval() const { return increase_; }
    void LetEncodingBufferIncreaseInterval(Long value);

protected:
    TextView className() const override { return ClassName; }

private:
    Long increase_ = 1024;
};

}  // namespace JUX
