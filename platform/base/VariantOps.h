#pragma once
// The operators of the late-bound language on Variants: arithmetic,
// concatenation and logic with the Automation rules, so an interpreter only
// dispatches. The comparisons live with the Variant (Variant.h: compareOp for
// two Variants, compareNumericOp where one side is known to be a number).
#include "platform/base/Api.h"

#include "platform/base/Variant.h"

PLATFORM_API_BEGIN

namespace platform {

enum class BinaryOp {
    Add,        // +
    Subtract,   // -
    Multiply,   // *
    Divide,     // /
    IntDivide,  // "\"
    Mod,        // Mod
    Power,      // ^
    Concat,     // &
    And,
    Or,
    Xor,
};

// Rules (docs/platform.md, "base: variant operators" has the full tables):
//  - The result type of + - * is the larger of the operands' types in the
//    order Byte < Integer < Long < Single < Double < Currency (Boolean counts
//    as Integer, a text as Double, Empty takes the other side's type; Empty
//    with Empty is Integer); Single with Long gives Double. A result that does
//    not fit widens: Byte to Integer, Integer to Long, Long, Single and Date
//    to Double; Double and Currency raise 6.
//  - + joins two texts; a text with Empty stays that text; a text with a
//    number is read as a number with the locale (13 when it is none).
//  - A Date with a number in + and - stays a Date; Date - Date is a Double.
//  - / and ^ give Double; x / 0 raises 11, 0 / 0 raises 6; ^ raises 5 for a
//    negative base with a fractional exponent and for 0 to a negative power.
//  - \ and Mod round both operands halves to even to Long (Integer when both
//    are Integer, Boolean, Byte or Empty; Byte for two Bytes); 11 for 0.
//  - & joins the texts of both sides (CStr, the locale's), Null reading "";
//    only Null & Null is Null.
//  - And Or Xor Not work bitwise on Boolean (giving Boolean), Byte, Integer
//    and Long; other numbers round to Long; a text reads as a number, else as
//    a Boolean word ("True", the locale's "Wahr").
//  - Null propagates, except in &, in False And Null (False) and True Or Null
//    (True), bitwise alike (0 And Null is 0, -1 Or Null is -1).
//  - Objects, arrays and Error values raise 13 (Nothing 91), also beside Null.
Variant binaryOp(BinaryOp op, const Variant& a, const Variant& b);
Variant negateOp(const Variant& a);  // unary -
Variant notOp(const Variant& a);     // Not

}  // namespace platform

PLATFORM_API_END
