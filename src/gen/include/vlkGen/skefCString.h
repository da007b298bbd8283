#pragma once
// The mutable byte string: one ANSI byte per character in a buffer that
// grows only as far as a write needs, with in-place overwrites and a
// skip-table search.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "vlkGen/Api.h"

namespace vlkGen {

class VLKGEN_API skefCString : public platform::com::Object {
public:
    static constexpr platform::TextView ClassName = u"skefCString";

    skefCString();
    ~skefCString() override;

    Text Creator() const { return creator_; }
    void Creator(const Text& value) { creator_ = value; }
    // The buffer holds newSize + 1 bytes afterwards. The text is kept unless
    // clearIt and it is empty; a size below the length cuts the text. A
    // negative size raises 5.
    void SetBufferSize(Long newSize, bool clearIt = false);
    Text Value() const;
    void Value(const Text& value);
    // The buffer's address, after a zero byte at index Length. By name it
    // raises 5: a 32-bit number cannot hold an address here.
    Byte* StrPtr();
    Long Length() const { return length_; }
    // Growing fills with blanks; shortening keeps the bytes in the buffer.
    void Length(Long value);
    void Clear() { length_ = 0; }
    std::shared_ptr<skefCString> Copy() const;
    std::shared_ptr<skefCString> Left(Long NumChars) const;
    void Left(Long NumChars, const Text& value);
    void Left(Long NumChars, const skefCString& value);
    std::shared_ptr<skefCString> Right(Long NumChars) const;
    void Right(Long NumChars, const Text& value);
    void Right(Long NumChars, const skefCString& value);
    // StartPos counts from 1; without NumChars to the end.
    std::shared_ptr<skefCString> mid(Long StartPos, std::optional<Long> NumChars = std::nullopt) const;
    // A start beyond the text leaves it as it is.
    void MidSelf(Long StartPos, std::optional<Long> NumChars = std::nullopt);
    void mid(Long StartPos, std::optional<Long> NumChars, const Text& value);
    void mid(Long StartPos, std::optional<Long> NumChars, const skefCString& value);
    // The first byte, -1 for the empty text.
    Integer Asc() const;
    // 0 for an index outside 1 to Length.
    Byte Char(Long Index) const;
    // Only inside 1 to Length.
    void Char(Long Index, Byte value);
    Long Instr(const Text& search, Long StartPos = 1) const;
    Long Instr(const skefCString& search, Long StartPos = 1) const;
    // ASCII letters only; the object itself comes back for chaining.
    skefCString& UCase();
    skefCString& LCase();
    skefCString& ReverseStr();
    skefCString& Append(const Text& arg);
    skefCString& Append(const skefCString& arg);
    // The Horspool search; the skip table is kept for the next call with
    // the same search text.
    Long Find(const Text& search, Long StartPos = 1);
    // Runtime file numbers (platform/files/FileNumbers.h), at the file's
    // current position. With PrefixLength the record is the length as 4
    // bytes little-endian, the characters and one more byte.
    void WriteToFile(Integer FileNum, bool PrefixLength = false);
    // A prefix that is negative or longer than the rest of the file raises
    // 5 or 62 and leaves the object as it was.
    void ReadFromFile(Integer FileNum, bool PrefixLength = false);
    Long TrimToNull();

    // The buffer's size as SetBufferSize last set it.
    Long Capacity() const { return static_cast<Long>(buffer_.size()) - 1; }

    const platform::com::DispatchTable* dispatchTable() const noexcept override;
    Text typeName() const override { return Text(ClassName); }

private:
    void ensureCapacity(Long needed);
    void overwrite(Long at, const Byte* bytes, Long count);
    Long midCount(Long StartPos, std::optional<Long> NumChars) const;
    Long search(const Byte* bytes, Long count, Long StartPos) const;

    Text creator_;
    std::vector<Byte> buffer_;
    Long length_ = 0;
    std::vector<Byte> lastSearch_;
    std::array<Long, 256> skip_{};
};

}  // namespace vlkGen
