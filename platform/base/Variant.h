#pragma once
// The late-bound value of the Automation world, with its conversion and
// comparison rules. Arrays are held by value (copying a Variant copies its
// array), objects by shared reference.
#include <memory>
#include <vector>

#include "platform/base/Error.h"
#include "platform/base/Text.h"
#include "platform/base/Values.h"

namespace platform {

namespace com {
class Object;
}
using ObjectRef = std::shared_ptr<com::Object>;

// Classic VarType numbers.
enum class VarType : int {
    Empty = 0, Null = 1, Integer = 2, Long = 3, Single = 4, Double = 5, Currency = 6,
    Date = 7, String = 8, Object = 9, Error = 10, Boolean = 11, Variant = 12, Byte = 17,
    Array = 8192,
};

class Variant;

// An array with per-dimension lower bounds (1 to 3 dimensions), elements in
// column-major order as the Automation arrays keep them. A dimension without
// elements has upper bound lower - 1.
class VArray {
public:
    struct Bound { Long lower = 0; Long count = 0; };

    VArray() = default;
    VArray(VarType elementType, std::vector<Bound> bounds);

    VarType elementType() const { return elementType_; }
    int dimensions() const { return static_cast<int>(bounds_.size()); }
    Long lbound(int dimension = 1) const;  // raises 9 for a missing dimension
    Long ubound(int dimension = 1) const;
    size_t size() const { return data_.size(); }

    Variant& at(std::initializer_list<Long> index);  // raises 9 out of range
    const Variant& at(std::initializer_list<Long> index) const;
    Variant& operator[](size_t flat) { return data_[flat]; }
    const Variant& operator[](size_t flat) const { return data_[flat]; }

    // ReDim Preserve: only the last dimension's count may change.
    void redimPreserve(Long newUpperOfLastDimension);
    void erase();

    const std::vector<Bound>& bounds() const { return bounds_; }

private:
    VarType elementType_ = VarType::Variant;
    std::vector<Bound> bounds_;
    std::vector<Variant> data_;
};

class Variant {
public:
    Variant();  // Empty
    Variant(const Variant&);
    Variant(Variant&&) noexcept;
    Variant& operator=(const Variant&);
    Variant& operator=(Variant&&) noexcept;
    ~Variant();

    Variant(bool v);
    Variant(Integer v);
    Variant(Long v);
    Variant(Byte v);
    Variant(Single v);
    Variant(Double v);
    Variant(Currency v);
    Variant(Date v);
    Variant(Text v);
    Variant(const char16_t* v);
    Variant(ObjectRef v);
    Variant(VArray v);

    static Variant null();
    static Variant error(Long code);  // vbError; a missing optional argument is error(0x80020004)
    static Variant missing();
    bool isMissing() const;

    VarType type() const;  // for arrays: Array | element type
    bool isEmpty() const;
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isNumeric() const;  // numeric kinds, Boolean and Date (not texts)

    // Conversions with the Automation rules: halves to even, 6 on overflow,
    // 13 on type mismatch, 94 for Null.
    bool toBool() const;
    Integer toInteger() const;
    Long toLong() const;
    Byte toByte() const;
    Single toSingle() const;
    Double toDouble() const;
    Currency toCurrency() const;
    Date toDate() const;
    Text toText() const;  // CStr
    ObjectRef toObject() const;  // raises 13 when not an object; Nothing is an empty ref

    VArray& array();  // raises 13 when not an array
    const VArray& array() const;

    // The raw stored value for callers that switch on type().
    Long errorCode() const;

private:
    struct Impl;
    VarType type_ = VarType::Empty;
    union {
        bool b;
        Integer i;
        Long l;
        Byte by;
        Single f;
        Double d;
        int64_t cy;
        double date;
    } v_{};
    std::shared_ptr<void> ref_;  // Text, ObjectRef or VArray, owned; copied on write for arrays and texts
};

// Variant comparison with the Automation rules. compare() answers -1, 0, 1,
// or raises 94 when either side is Null (callers that need Null propagation
// test isNull first); textCompare selects case-insensitive text comparison.
int compare(const Variant& a, const Variant& b, bool textCompare = false);

Text TypeName(const Variant& v);
int VarTypeOf(const Variant& v);

}  // namespace platform
