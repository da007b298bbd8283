#include "platform/base/values/VariantOps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/base/conversion/Conversions.h"

namespace platform {

namespace {

// What the operators tell apart of an operand. From Long on, every kind
// rounds to a Long in \ and Mod.
enum class OperandKind { Empty, Null, Boolean, Byte, Integer, Long, Single, Double, Currency, Date, Text };

// Raises for the values no operator takes (objects, arrays, Error values),
// before Null is looked at, so Null + array is 13 rather than Null.
OperandKind operandKindOf(const Variant& v) {
    switch (v.type()) {
        case VarType::Empty: return OperandKind::Empty;
        case VarType::Null: return OperandKind::Null;
        case VarType::Boolean: return OperandKind::Boolean;
        case VarType::Byte: return OperandKind::Byte;
        case VarType::Integer: return OperandKind::Integer;
        case VarType::Long: return OperandKind::Long;
        case VarType::Single: return OperandKind::Single;
        case VarType::Double: return OperandKind::Double;
        case VarType::Currency: return OperandKind::Currency;
        case VarType::Date: return OperandKind::Date;
        case VarType::String: return OperandKind::Text;
        default:
            if (v.isObject() && !v.toObject()) raise(err::ObjectVariableNotSet);
            raise(err::TypeMismatch);
    }
}

// ------------------------------------------------------------ arithmetic

// Result types of + - * in rising order; Date stands apart (it wins in + and
// -, and counts as Double in *).
enum class Num { Byte, Integer, Long, Single, Double, Currency, Date };

Num numOf(OperandKind k) {
    switch (k) {
        case OperandKind::Byte: return Num::Byte;
        case OperandKind::Long: return Num::Long;
        case OperandKind::Single: return Num::Single;
        case OperandKind::Double:
        case OperandKind::Text: return Num::Double;  // a text is read as a Double
        case OperandKind::Currency: return Num::Currency;
        case OperandKind::Date: return Num::Date;
        default: return Num::Integer;  // Boolean, Integer, Empty
    }
}

Num arithmeticType(BinaryOp op, OperandKind a, OperandKind b) {
    if (a == OperandKind::Empty && b == OperandKind::Empty) return Num::Integer;
    const bool bothDates = a == OperandKind::Date && b == OperandKind::Date;
    // Empty takes the other side's type: Empty + Byte stays a Byte.
    if (a == OperandKind::Empty) a = b;
    if (b == OperandKind::Empty) b = a;
    Num x = numOf(a), y = numOf(b);
    if (x == Num::Date || y == Num::Date) {
        if (op == BinaryOp::Add) return Num::Date;
        if (op == BinaryOp::Subtract) return bothDates ? Num::Double : Num::Date;
        if (x == Num::Date) x = Num::Double;
        if (y == Num::Date) y = Num::Double;
    }
    if ((x == Num::Single && y == Num::Long) || (x == Num::Long && y == Num::Single)) return Num::Double;
    return std::max(x, y);
}

// A whole-number result in the smallest type from `type` up that holds it:
// Byte, Integer, Long, then Double.
Variant integralResult(int64_t r, Num type) {
    if (type == Num::Byte && r >= 0 && r <= UINT8_MAX) return Variant(static_cast<Byte>(r));
    if (type <= Num::Integer && r >= INT16_MIN && r <= INT16_MAX) return Variant(static_cast<Integer>(r));
    if (r >= INT32_MIN && r <= INT32_MAX) return Variant(static_cast<Long>(r));
    return Variant(static_cast<Double>(r));
}

Variant finiteDouble(double r) {
    if (!std::isfinite(r)) raise(err::Overflow);
    return Variant(r);
}

template <class T>
T apply(BinaryOp op, T x, T y) {
    switch (op) {
    case BinaryOp::Add: return x + y;
    case BinaryOp::Subtract: return x - y;
    default: return x * y;
    }
}

// + - * once the result type is known. Both operands are converted to that
// type first (a text through the locale), then combined; so Currency * 1.19
// is exact at four decimals.
Variant arithmetic(BinaryOp op, const Variant& a, const Variant& b, Num type) {
    switch (type) {
    case Num::Byte:
    case Num::Integer:
    case Num::Long:
        // Both operands are Byte, Integer, Long, Boolean or Empty: exact in 64 bits.
        return integralResult(apply<int64_t>(op, a.toLong(), b.toLong()), type);
    case Num::Single: {
        // float + - * float is exact in a double; rounding once to float
        // gives the float result.
        const double r = apply(op, a.toDouble(), b.toDouble());
        // Values below this still round to the largest float.
        if (std::fabs(r) >= 3.4028235677973366e38) return Variant(r);
        return Variant(static_cast<Single>(r));
    }
    case Num::Double: return finiteDouble(apply(op, a.toDouble(), b.toDouble()));
    case Num::Currency: return Variant(apply(op, a.toCurrency(), b.toCurrency()));
    case Num::Date: {
        const double r = apply(op, a.toDouble(), b.toDouble());
        if (Date::isValid(r)) return Variant(Date(r));
        return finiteDouble(r);  // a Date past its range widens to Double
    }
    }
    return Variant();
}

Variant divide(const Variant& a, const Variant& b) {
    const double x = a.toDouble(), y = b.toDouble();
    if (y == 0) raise(x == 0 ? err::Overflow : err::DivisionByZero);  // 0 / 0 has no value at all
    return finiteDouble(x / y);
}

// \ and Mod: Long when either side is a Long or anything that rounds to one,
// Byte for two Bytes (or a Byte and Empty), Integer otherwise.
Num integerDivisionType(OperandKind a, OperandKind b) {
    auto rounds = [](OperandKind k) { return k >= OperandKind::Long; };  // Long, Single, Double, Currency, Date, text
    if (rounds(a) || rounds(b)) return Num::Long;
    auto byteOrEmpty = [](OperandKind k) { return k == OperandKind::Byte || k == OperandKind::Empty; };
    if (byteOrEmpty(a) && byteOrEmpty(b) && (a == OperandKind::Byte || b == OperandKind::Byte)) return Num::Byte;
    return Num::Integer;
}

Variant integerDivision(BinaryOp op, const Variant& a, const Variant& b, Num type) {
    // toLong rounds halves to even and raises 6 past Long.
    const int64_t x = a.toLong(), y = b.toLong();
    if (y == 0) raise(err::DivisionByZero);
    if (op == BinaryOp::Mod) return integralResult(x % y, type);
    const int64_t q = x / y;
    if (q > INT32_MAX) raise(err::Overflow);  // -2147483648 \ -1; Integer widens to Long instead
    return integralResult(q, type);
}

Variant power(const Variant& a, const Variant& b) {
    const double x = a.toDouble(), y = b.toDouble();
    if ((x < 0 && y != std::trunc(y)) || (x == 0 && y < 0)) raise(err::InvalidProcedureCall);
    return finiteDouble(std::pow(x, y));
}

Text textOf(const Variant& v, OperandKind k) { return k == OperandKind::Null ? Text() : v.toText(); }

// ----------------------------------------------------------------- logic

// An operand of And Or Xor Not: its kind (Empty, Null, Boolean, Byte,
// Integer or Long) and its bits.
struct Bits {
    OperandKind kind;
    int64_t value;
};

Bits bitsOf(const Variant& v, OperandKind k) {
    switch (k) {
        case OperandKind::Empty:
        case OperandKind::Null: return {k, 0};
        case OperandKind::Boolean: return {k, v.toBool() ? -1 : 0};
        case OperandKind::Byte:
        case OperandKind::Integer:
        case OperandKind::Long: return {k, v.toLong()};
        case OperandKind::Text: {
            NumberText number;
            if (parseNumberText(v.text(), number)) return {OperandKind::Long, v.toLong()};
            return {OperandKind::Boolean, v.toBool() ? -1 : 0};  // "True", "Falsch"; 13 for other words
        }
        default: return {OperandKind::Long, v.toLong()};  // Single, Double, Currency, Date round halves to even
    }
}

OperandKind logicType(OperandKind a, OperandKind b) {
    if (a == OperandKind::Boolean && b == OperandKind::Boolean) return OperandKind::Boolean;
    if (a == OperandKind::Long || b == OperandKind::Long) return OperandKind::Long;
    auto byteOrEmpty = [](OperandKind k) { return k == OperandKind::Byte || k == OperandKind::Empty; };
    if (byteOrEmpty(a) && byteOrEmpty(b) && (a == OperandKind::Byte || b == OperandKind::Byte))
        return OperandKind::Byte;
    return OperandKind::Integer;
}

// Sign-extended operands keep every result of & | ^ ~ inside the type.
Variant bitsResult(int64_t r, OperandKind type) {
    switch (type) {
        case OperandKind::Boolean: return Variant(r != 0);
        case OperandKind::Byte: return Variant(static_cast<Byte>(r & 0xFF));
        case OperandKind::Integer: return Variant(static_cast<Integer>(r));
        default: return Variant(static_cast<Long>(r));
    }
}

bool allOnes(const Bits& b) { return b.kind == OperandKind::Byte ? b.value == 0xFF : b.value == -1; }

Variant logic(BinaryOp op, const Bits& x, const Bits& y) {
    if (x.kind == OperandKind::Null || y.kind == OperandKind::Null) {
        // Null is an unknown value: a bit known from the other side alone
        // decides And (0) and Or (1); a result with every bit known is that value.
        if (x.kind == OperandKind::Null && y.kind == OperandKind::Null) return Variant::null();
        const Bits& known = x.kind == OperandKind::Null ? y : x;
        const OperandKind type = logicType(known.kind, known.kind);
        if (op == BinaryOp::And && known.value == 0) return bitsResult(0, type);
        if (op == BinaryOp::Or && allOnes(known)) return bitsResult(known.value, type);
        // Imp sets every bit where its left side is 0 or its right side 1.
        if (op == BinaryOp::Imp && y.kind == OperandKind::Null && known.value == 0) return bitsResult(-1, type);
        if (op == BinaryOp::Imp && x.kind == OperandKind::Null && allOnes(known)) return bitsResult(known.value, type);
        return Variant::null();
    }
    const OperandKind type = logicType(x.kind, y.kind);
    switch (op) {
    case BinaryOp::And: return bitsResult(x.value & y.value, type);
    case BinaryOp::Or: return bitsResult(x.value | y.value, type);
    case BinaryOp::Eqv: return bitsResult(~(x.value ^ y.value), type);
    case BinaryOp::Imp: return bitsResult(~x.value | y.value, type);
    default: return bitsResult(x.value ^ y.value, type);
    }
}

}  // namespace

Variant binaryOp(BinaryOp op, const Variant& a, const Variant& b) {
    if (Variant whole; wholeNumberOp(op, a, b, whole)) return whole;
    const OperandKind ka = operandKindOf(a), kb = operandKindOf(b);
    switch (op) {
    case BinaryOp::Concat: {
        if (ka == OperandKind::Null && kb == OperandKind::Null) return Variant::null();
        // A text with an empty one is that text, shared; otherwise the
        // result is made once at its size.
        if (ka == OperandKind::Text && (kb == OperandKind::Null || (kb == OperandKind::Text && b.text().empty())))
            return a;
        if (kb == OperandKind::Text && (ka == OperandKind::Null || (ka == OperandKind::Text && a.text().empty())))
            return b;
        Text own;
        const Text& x = ka == OperandKind::Text ? a.text() : (own = textOf(a, ka));
        Text other;
        const Text& y = kb == OperandKind::Text ? b.text() : (other = textOf(b, kb));
        Text joined;
        joined.reserve(x.size() + y.size());
        joined.append(x).append(y);
        return Variant(std::move(joined));
    }
    case BinaryOp::And:
    case BinaryOp::Or:
    case BinaryOp::Xor:
    case BinaryOp::Eqv:
    case BinaryOp::Imp: return logic(op, bitsOf(a, ka), bitsOf(b, kb));
    default: break;
    }
    if (ka == OperandKind::Null || kb == OperandKind::Null) return Variant::null();
    switch (op) {
    case BinaryOp::Add:
        if (ka == OperandKind::Text && kb == OperandKind::Text) {
            Text joined;
            joined.reserve(a.text().size() + b.text().size());
            joined.append(a.text()).append(b.text());
            return Variant(std::move(joined));
        }
        if (ka == OperandKind::Text && kb == OperandKind::Empty) return a;
        if (ka == OperandKind::Empty && kb == OperandKind::Text) return b;
        return arithmetic(op, a, b, arithmeticType(op, ka, kb));
    case BinaryOp::Subtract:
    case BinaryOp::Multiply: return arithmetic(op, a, b, arithmeticType(op, ka, kb));
    case BinaryOp::Divide: return divide(a, b);
    case BinaryOp::IntDivide:
    case BinaryOp::Mod: return integerDivision(op, a, b, integerDivisionType(ka, kb));
    case BinaryOp::Power: return power(a, b);
    default: return Variant();  // handled above
    }
}

Variant negateOp(const Variant& a) {
    switch (operandKindOf(a)) {
        case OperandKind::Null: return Variant::null();
        case OperandKind::Empty: return Variant(Integer(0));
        case OperandKind::Boolean:
        case OperandKind::Byte:
        case OperandKind::Integer: return integralResult(-static_cast<int64_t>(a.toLong()), Num::Integer);
        case OperandKind::Long: return integralResult(-static_cast<int64_t>(a.toLong()), Num::Long);
        case OperandKind::Single: return Variant(static_cast<Single>(-a.toSingle()));
        case OperandKind::Currency: return Variant(-a.toCurrency());
        case OperandKind::Date: {
            const double r = -a.toDouble();
            return Date::isValid(r) ? Variant(Date(r)) : Variant(r);
        }
        default: return Variant(-a.toDouble());  // Double, and a text read with the locale
    }
}

Variant notOp(const Variant& a) {
    const Bits x = bitsOf(a, operandKindOf(a));
    if (x.kind == OperandKind::Null) return Variant::null();
    return bitsResult(~x.value, logicType(x.kind, x.kind));
}

}  // namespace platform
