#pragma once
// The bit set: a growable row of bytes read and written by bit, by bit area,
// by byte and as one large number, with AND and OR and a short printable
// form on the length-prefixed Base64.
#include <memory>

#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API kefBITs : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"kefBITs";

    kefBITs();
    ~kefBITs() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // The bits pStart on from the lowest pCount bits of |value|.
    void BitArea(Long pStart, Long pCount, Long value);
    // The number those bits form, bit pStart lowest; 6 above 2147483647.
    Long BitArea(Long pStart, Long pCount = 8) const;
    // The bytes in the library's Base64 alphabet, without the length prefix
    // and without trailing zero symbols.
    Text BitString() const;
    // Gives the same bytes back, with up to a few zero bytes more at the end.
    void BitString(const Text& value);
    std::shared_ptr<kefBITs> BITsAnd(const kefBITs& pVal) const;
    bool BoolAnd(const kefBITs& pVal) const;
    std::shared_ptr<kefBITs> BITsOr(const kefBITs& pVal) const;
    bool BoolOr(const kefBITs& pVal) const;
    bool Bit(Long pBitNumber) const;
    void Bit(Long pBitNumber, bool value);
    Long BitCount() const { return 8; }
    platform::Bytes Bytes() const { return bytes_; }
    void Bytes(const platform::Bytes& value) { bytes_ = value; }
    // The set as an unsigned number, byte 0 lowest; only six bytes count.
    platform::Currency LargeValue() const;
    void LargeValue(platform::Currency value);
    // 0 beyond the last byte; 9 for a negative number.
    Long Value(Long pByteNumber) const;
    // 6 outside 0 to 255, the set unchanged.
    void Value(Long pByteNumber, Long value);
    Long UCount() const { return static_cast<Long>(bytes_.size()); }
    void UCount(Long value);

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    Byte byteAt(Long index) const;
    Byte& growTo(Long index);

    Text creator_;
    platform::Bytes bytes_;
};

}  // namespace vlkGen
