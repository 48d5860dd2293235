// The machine's generic commands: arithmetic (`CmdFun`), comparison
// (`CmdComp`) and type conversion (`CmdConv`), each parameterised by an
// operation and value type codes. Included by proc_lang.cpp alone, so that
// the run loop can inline them.
#pragma once

#include <cmath>

#include "dbui/proclang/proc_lang.h"
#include "dbui/proclang/proc_values.h"

namespace proc_commands {
// Operations of CmdFun.
enum : uint16_t {
  kOpSub = 1,
  kOpMul = 2,
  kOpDiv = 3,
  kOpNeg = 4,
  kOpMod = 5,
  kOpAdd = 6,
  kOpIDiv = 7,
  kOpAnd = 8,
  kOpNot = 9,
  kOpOr = 10
};
// Relations of CmdComp.
enum : uint16_t { kCmpEq = 0x0B, kCmpNe, kCmpGe, kCmpLe, kCmpGt, kCmpLt };

// An operation outside the six relations would be taken as "less than", so CmdComp checks the
// range first. Only the sign of c counts.
inline bool Relation(uint16_t op, int c) {
  switch (op) {
    case kCmpEq:
      return c == 0;
    case kCmpNe:
      return c != 0;
    case kCmpGe:
      return c >= 0;
    case kCmpLe:
      return c <= 0;
    case kCmpGt:
      return c > 0;
    default:
      return c < 0;
  }
}

// The integer division fault of the processor, which the run loop turns into
// error 27 as any other exception of an instruction.
[[noreturn]] inline void RaiseDivByZero() { throw Exception("Деление на ноль"); }

// A binary long-integer operation (not 3, 4 or 9): wraps as the processor
// does; division by zero and the one overflowing division fault.
inline uint32_t LongBinary(uint16_t op, int32_t a, int32_t b) {
  // Unsigned arithmetic wraps where signed overflow would be undefined: 2147483647 + 1 gives the
  // bits of -2147483648.
  auto ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case kOpSub:
      return ua - ub;
    case kOpMul:
      return ua * ub;
    case kOpAdd:
      return ua + ub;
    case kOpAnd:
      return ua & ub;
    case kOpOr:
      return ua | ub;
    default:
      // The smallest value divided by -1 would be 2147483648, which does not fit; the remainder is
      // refused for the same operands.
      if (b == 0 || (b == -1 && a == INT32_MIN)) RaiseDivByZero();
      // Division truncates toward zero and the remainder takes the sign of a: -7 and 2 give -3 and
      // -1.
      return static_cast<uint32_t>(op == kOpMod ? a % b : a / b);
  }
}
// Keeps kOpDiv and unknown operations away from LongBinary, whose default branch would divide.
inline bool IsLongBinary(uint16_t op) {
  return op == kOpSub || op == kOpMul || op == kOpAdd || op == kOpAnd || op == kOpOr ||
         op == kOpMod || op == kOpIDiv;
}
// Compares instead of subtracting, since a - b can overflow for operands of opposite sign.
inline int Compare3(int32_t a, int32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// This test and the next rely on the numeric type codes being consecutive: 1 to 5 integers, 6 to 9
// floats.
inline bool IsInteger(uint16_t t) { return t >= kVtByte && t <= kVtLongInt; }
inline bool IsFloat(uint16_t t) { return t >= kVtReal && t <= kVtExtended; }
}  // namespace proc_commands

using namespace proc_commands;

// Operands come from the machine's stack and the result goes back there. A case that does not know
// the operation breaks out before popping, so the error at the end finds the operands untouched.
inline void TProcLang::CmdFun(uint16_t op, uint16_t type) {
  switch (type) {
    case kVtLongInt: {
      if (op == kOpNeg || op == kOpNot) {
        uint32_t a = Pop<uint32_t>();
        // Negating the smallest value gives the same value again. Not inverts all 32 bits, unlike
        // the boolean one.
        Push<uint32_t>(op == kOpNeg ? 0u - a : ~a);
        return;
      }
      if (!IsLongBinary(op)) break;
      auto b = Pop<int32_t>();
      auto a = Pop<int32_t>();
      Push<uint32_t>(LongBinary(op, a, b));
      return;
    }
    case kVtReal:
    case kVtExtended: {
      // This filter lets the default branch below stand for division alone.
      if (op != kOpSub && op != kOpMul && op != kOpDiv && op != kOpNeg && op != kOpAdd) break;
      bool real = type == kVtReal;
      auto pop = [&] { return real ? PopReal() : PopExtended(); };
      long double r;
      if (op == kOpNeg) {
        r = -pop();
      } else {
        // The right operand was pushed last and is popped first: pushing 7, then 2, and
        // subtracting gives 5.
        long double b = pop();
        long double a = pop();
        switch (op) {
          case kOpSub:
            r = a - b;
            break;
          case kOpMul:
            r = a * b;
            break;
          case kOpAdd:
            r = a + b;
            break;
          default:
            if (b == 0) RaiseDivByZero();
            r = a / b;
        }
      }
      real ? PushReal(r) : PushExtended(r);
      return;
    }
    case kVtBoolean: {
      if (op == kOpNot) {
        // Any byte other than 0 counts as true here, whereas and and or below combine the bits as
        // they are.
        Push<uint8_t>(Pop<uint8_t>() == 0 ? 1 : 0);
        return;
      }
      if (op != kOpAnd && op != kOpOr) break;
      uint8_t b = Pop<uint8_t>();
      uint8_t a = Pop<uint8_t>();
      Push<uint8_t>(op == kOpAnd ? (a & b) : (a | b));
      return;
    }
    case kVtString: {
      // The operation is not looked at: for strings the command is concatenation, with the right
      // part on top.
      std::string b = PopStr();
      std::string a = PopStr();
      PushStr(a + b);
      return;
    }
    case kVtSet: {
      const uint8_t* set = PopRaw(32);
      uint8_t bits[32];
      // The set is copied out before the next pop, so the result does not depend on the popped
      // stack bytes staying unchanged.
      std::memcpy(bits, set, 32);
      uint8_t element = Pop<uint8_t>();
      // Element 10 is bit 2 of byte 1. The 32 bytes hold 256 bits, one for each value of a byte,
      // so the index cannot run past the array.
      Push<uint8_t>((bits[element / 8] >> (element % 8)) & 1);
      return;
    }
  }
  SetError(kPeBadParams, "Команда CmdFun");
}

inline void TProcLang::CmdComp(uint16_t op, uint16_t type) {
  if (op < kCmpEq || op > kCmpLt) SetError(kPeBadParams, "Команда CmdComp");
  int c = 0;
  switch (type) {
    case kVtLongInt: {
      auto b = Pop<int32_t>();
      auto a = Pop<int32_t>();
      c = Compare3(a, b);
      break;
    }
    case kVtReal:
    case kVtExtended: {
      bool real = type == kVtReal;
      long double b = real ? PopReal() : PopExtended();
      long double a = real ? PopReal() : PopExtended();
      // A NaN ends up as 0 here, which Relation would call equal; the check below has to come
      // before it.
      c = a < b ? -1 : (a > b ? 1 : 0);
      // Unordered (NaN) values are unequal and neither above nor below.
      if (std::isnan(a) || std::isnan(b)) {
        Push<uint8_t>(op == kCmpNe ? 1 : 0);
        return;
      }
      break;
    }
    case kVtString: {
      std::string b = PopStr();
      std::string a = PopStr();
      // If one string is the start of the other, the shorter is less: "ab" comes before "abc".
      c = a.compare(b);  // bytes compare as unsigned char
      break;
    }
    default:
      SetError(kPeBadParams, "Команда CmdComp");
  }
  Push<uint8_t>(Relation(op, c) ? 1 : 0);
}

inline void TProcLang::CmdConv(uint16_t from, uint16_t to) {
  // A conversion to the same type is refused, not ignored, as is a source that is not numeric.
  if (from == to || !(IsInteger(from) || IsFloat(from))) SetError(kPeBadParams, "Команда CmdConv");
  // Integers are read at their full width, sign- or zero-extended.
  auto popInteger = [&]() -> int64_t {
    // The source type decides how many bytes are popped, so it must match what was pushed.
    switch (from) {
      case kVtByte:
        return Pop<uint8_t>();
      case kVtShortInt:
        return Pop<int8_t>();
      case kVtWord:
        return Pop<uint16_t>();
      case kVtInteger:
        return Pop<int16_t>();
      default:
        return Pop<int32_t>();
    }
  };
  auto popFloat = [&]() -> long double {
    switch (from) {
      case kVtReal:
        return PopReal();
      case kVtSingle:
        return Pop<float>();
      case kVtDouble:
        return Pop<double>();
      default:
        return PopExtended();
    }
  };
  switch (to) {
    case kVtByte:
    case kVtShortInt:
      // Floats are not converted to integer types; the break comes before anything is popped.
      if (!IsInteger(from)) break;
      // Only the low 8 bits are kept, without a range check: 300 becomes 44. Signed and unsigned
      // targets share the push because their bits are the same.
      Push<uint8_t>(static_cast<uint8_t>(popInteger()));
      return;
    case kVtWord:
    case kVtInteger:
      if (!IsInteger(from)) break;
      // The low 16 bits are kept: 70000 becomes 4464.
      Push<uint16_t>(static_cast<uint16_t>(popInteger()));
      return;
    case kVtLongInt:
      if (from == kVtLongInt || !IsInteger(from)) break;
      // The 64-bit intermediate keeps the source's sign: Word 65535 stays 65535, Integer -1 stays
      // -1.
      Push<int32_t>(static_cast<int32_t>(popInteger()));
      return;
    case kVtReal:
    case kVtSingle:
    case kVtDouble:
    case kVtExtended: {
      // The long double holds every 32-bit integer exactly; precision is lost only in narrowing to
      // the target, as when 16777217 becomes 16777216 in a Single.
      long double v = IsInteger(from) ? static_cast<long double>(popInteger()) : popFloat();
      switch (to) {
        case kVtReal:
          PushReal(v);
          break;
        case kVtSingle:
          Push<float>(static_cast<float>(v));
          break;
        case kVtDouble:
          Push<double>(static_cast<double>(v));
          break;
        default:
          PushExtended(v);
      }
      return;
    }
  }
  SetError(kPeBadParams, "Команда CmdConv");
}
