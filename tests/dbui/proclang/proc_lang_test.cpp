// The stack machine: every instruction word, the generic commands as tables
// of cases, errors and flags, and the bounds of code, data and stack that a
// module must not be able to cross.
#include "dbui/proclang/proc_lang.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "dbui/proclang/proc_values.h"
#include "tests/dbui/proclang/module_asm.h"

using namespace proclang_test;

namespace {
// With the default data segment of 1024 bytes, the cases that use offsets from here up to 606 stay
// inside it.
constexpr uint16_t kVar = 600;  // a free data offset for the tests

// Takes raw memory with its length given, so zero bytes inside a value or a string slot are kept
// and compared too.
std::string Bytes(const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); }
// Bytes come in the order they were pushed: after pushing 5 and then 6, the top two bytes read
// "\x05\x06".
std::string TopBytes(TestMachine& m, size_t n) { return Bytes(m.PeekRaw(n), n); }
template <class T>
std::string BytesOf(T v) {
  // The value as it lies in memory, which is how the machine's stack is compared. The expected
  // bytes therefore assume a little-endian host, low byte first.
  return Bytes(&v, sizeof v);
}
// The six-byte form of a real, made by the same encoder that Asm::Real uses, so both sides of a
// comparison round alike.
std::string RealBytes(double v) {
  char b[6];
  EncodeReal48(b, v);
  return Bytes(b, 6);
}
// The ten bytes that an extended value takes on the machine's stack, without the padding a long
// double may have in memory.
std::string ExtBytes(long double v) {
  uint8_t b[10];
  StoreExtended(b, v);
  return Bytes(b, 10);
}
// Builds the 256-byte slot a string takes on the stack: length byte, characters, zeros. The text
// may have at most 255 characters, since 1 + 255 fills the slot and one more would make it grow.
std::string StrSlot(const std::string& s) {
  std::string slot(256, '\0');
  slot[0] = static_cast<char>(s.size());
  slot.replace(1, s.size(), s);
  return slot;
}
// Room is reserved first and then filled, so a whole run of operands goes in with one push. In a
// string made as a + b, b ends up on top.
void PushBytes(TestMachine& m, const std::string& b) {
  std::memcpy(m.PushRaw(static_cast<uint32_t>(b.size())), b.data(), b.size());
}

// Runs one command over `in`, already on the stack, in both loops, and
// checks the stack afterwards (`out` empty: error 4).
void ExpectCommand(const std::string& in, uint16_t word, uint16_t op1, uint16_t op2,
                   const std::string& out) {
  // The same command must give the same result in both run loops. Each pass gets a new machine, so
  // no error code or stack content carries over.
  for (bool hooked : {false, true}) {
    SCOPED_TRACE(hooked ? "hooked" : "direct");
    TestMachine m;
    if (hooked) m.Hook();
    PushBytes(m, in);
    Asm a;
    a.Op(word, op1, op2).End();
    uint16_t err = m.RunCode(a);
    // An empty expectation stands for a refused command. Only the code is checked then; what stays
    // on the stack is left open.
    if (out.empty()) {
      EXPECT_EQ(err, 4);
      continue;
    }
    ASSERT_EQ(err, 0);
    // The exact depth shows that the operands were consumed: two long integers put 8 bytes on the
    // stack and their sum leaves 4.
    EXPECT_EQ(m.StackDepth(), out.size());
    EXPECT_EQ(TopBytes(m, out.size()), out);
  }
}
}  // namespace

// Each case assembles a short program that has to end without an error, and then inspects the
// machine it leaves behind. The whole table runs once in the decoded loop and once in the hooked
// one.
TEST(ProcLangTest, EveryInstructionWord) {
  struct Case {
    const char* name;
    std::function<void(Asm&)> code;
    std::function<void(TestMachine&)> check;
  } cases[] = {
      {"0x1001 low byte", [](Asm& a) { a.Op(kPushByte, 0x1234).End(); },
       [](TestMachine& m) {
         // The operand is a full word, but only its low byte is pushed: 0x1234 gives 0x34 and a
         // depth of 1.
         EXPECT_EQ(m.StackDepth(), 1u);
         EXPECT_EQ(m.Top<uint8_t>(), 0x34);
       }},
      {"0x1002 inline string", [](Asm& a) { a.Str("HELLO").End(); },
       [](TestMachine& m) {
         // A string takes its full 256-byte slot however short the text is; "HELLO" needs only 6
         // of those bytes.
         EXPECT_EQ(m.StackDepth(), 256u);
         EXPECT_EQ(m.TopStr(), "HELLO");
       }},
      {"0x1003 built-in function", [](Asm& a) { a.Str("ABC").Call(6).End(); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint8_t>(), 3); }},
      {"0x1004 jump", [](Asm& a) { a.JumpTo(kJump, "x").Byte(1).Label("x").Byte(2).End(); },
       [](TestMachine& m) {
         // A depth of 1 proves that the push between the jump and its label was skipped and not
         // just covered by the later one.
         EXPECT_EQ(m.StackDepth(), 1u);
         EXPECT_EQ(m.Top<uint8_t>(), 2);
       }},
      {"0x1005 on 1 jumps",
       [](Asm& a) { a.Byte(1).JumpTo(kJumpTrue, "x").Byte(7).Label("x").End(); },
       [](TestMachine& m) { EXPECT_EQ(m.StackDepth(), 0u); }},
      {"0x1005 on 2 goes on",
       [](Asm& a) { a.Byte(2).JumpTo(kJumpTrue, "x").Byte(7).Label("x").End(); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint8_t>(), 7); }},
      {"0x1006 on 0 jumps",
       [](Asm& a) { a.Byte(0).JumpTo(kJumpFalse, "x").Byte(7).Label("x").End(); },
       [](TestMachine& m) { EXPECT_EQ(m.StackDepth(), 0u); }},
      {"0x1007 0x1008 0x1009 increments",
       [](Asm& a) {
         // Each variable starts with its low bytes full, to show the carry: 0x0000FFFF becomes
         // 0x00010000 and 0x00FF becomes 0x0100, while the byte 0xFF wraps to 0.
         a.Long(0x0000FFFF).Op(kStore, kVar, 4).Op(kIncLong, kVar);
         a.Word(0x00FF).Op(kStore, kVar + 4, 2).Op(kIncWord, kVar + 4);
         a.Byte(0xFF).Op(kStore, kVar + 6, 1).Op(kIncByte, kVar + 6).End();
       },
       [](TestMachine& m) {
         // Low bytes first, this is 00 00 01 00 for the long, 00 01 for the word and 00 for the
         // byte. The explicit length 7 is needed because the literal contains zeros.
         EXPECT_EQ(Bytes(m.DataAt(kVar, 7), 7), std::string("\x00\x00\x01\x00\x00\x01\x00", 7));
       }},
      {"0x100A word", [](Asm& a) { a.Word(0xBEEF).End(); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint16_t>(), 0xBEEF); }},
      {"0x1013 0x1012 flags", [](Asm& a) { a.Op(kSetFlags, 0x0102).Op(kClearFlags, 0x0100).End(); },
       [](TestMachine& m) { EXPECT_EQ(m.Flags(), 0x0002); }},
      {"0x1016 routine call",
       [](Asm& a) {
         // The routine is placed before its caller because Asm::At looks the label up at once,
         // unlike JumpTo, which is resolved in Bytes. The first jump keeps the program from
         // falling into the routine.
         a.JumpTo(kJump, "main").Label("sub").Byte(5).End();
         a.Label("main").Op(kRunSub, a.At("sub")).Byte(6).End();
       },
       [](TestMachine& m) {
         // The end word inside the routine returns to the caller instead of ending the run, so the
         // 5 pushed there is followed by the caller's 6.
         EXPECT_EQ(m.StackDepth(), 2u);
         EXPECT_EQ(TopBytes(m, 2), "\x05\x06");
       }},
      {"0x200B 0x200C data",
       [](Asm& a) { a.Long(0x11223344).Op(kStore, kVar, 4).Op(kLoad, kVar + 1, 2).End(); },
       [](TestMachine& m) {
         EXPECT_EQ(m.StackDepth(), 2u);
         // The long is stored as 44 33 22 11, so two bytes read from one offset further on are 33
         // 22, that is 0x2233.
         EXPECT_EQ(m.Top<uint16_t>(), 0x2233);
       }},
      {"0x200D long", [](Asm& a) { a.Op(kPushLong, 0x5678, 0x1234).End(); },
       [](TestMachine& m) { EXPECT_EQ(m.Top<uint32_t>(), 0x12345678u); }},
      {"0x3011 real", [](Asm& a) { a.Real(2.5).End(); },
       [](TestMachine& m) { EXPECT_EQ(TopBytes(m, 6), RealBytes(2.5)); }},
      {"jump to word 0 re-enters the start",
       [](Asm& a) {
         // The counter is raised, widened to a long integer and compared with 3. Comparison 0x10
         // holds for 1 and 2, so the jump to word 0 is taken twice and the third pass ends with 3.
         a.Op(kIncByte, kVar).Op(kLoad, kVar, 1).Op(kConv, kVtByte, kVtLongInt).Long(3);
         a.Op(kComp, 0x10, kVtLongInt).Op(kJumpTrue, 0).End();
       },
       [](TestMachine& m) { EXPECT_EQ(*m.DataAt(kVar, 1), 3); }},
  };
  for (bool hooked : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (hooked ? " hooked" : ""));
      TestMachine m;
      if (hooked) m.Hook();
      Asm a;
      c.code(a);
      // A fatal assertion leaves the whole test, so after the first failing program the remaining
      // cases are not run. The trace message names the one that failed.
      ASSERT_EQ(m.RunCode(a), 0);
      c.check(m);
    }
  }
}

// Widening follows the source type: the word 0xFFFF becomes 65535 and the short integer -3 stays
// -3. Narrowing keeps the low bytes, so 0x12345678 becomes the byte 0x78. Pairs without a
// conversion raise error 4, among them a long integer to itself and a double to a long integer.
TEST(ProcLangTest, CmdConvTable) {
  struct Case {
    uint16_t from, to;
    std::string in, out;  // out empty: error 4
  } cases[] = {
      {kVtWord, kVtInteger, BytesOf<uint16_t>(0xFFFF), BytesOf<int16_t>(-1)},
      {kVtInteger, kVtLongInt, BytesOf<int16_t>(-1), BytesOf<int32_t>(-1)},
      {kVtWord, kVtLongInt, BytesOf<uint16_t>(0xFFFF), BytesOf<int32_t>(65535)},
      {kVtShortInt, kVtInteger, BytesOf<int8_t>(-5), BytesOf<int16_t>(-5)},
      {kVtByte, kVtWord, BytesOf<uint8_t>(200), BytesOf<uint16_t>(200)},
      {kVtLongInt, kVtByte, BytesOf<int32_t>(0x12345678), BytesOf<uint8_t>(0x78)},
      {kVtLongInt, kVtWord, BytesOf<int32_t>(-2), BytesOf<uint16_t>(0xFFFE)},
      {kVtShortInt, kVtLongInt, BytesOf<int8_t>(-3), BytesOf<int32_t>(-3)},
      {kVtLongInt, kVtDouble, BytesOf<int32_t>(-123456789), BytesOf<double>(-123456789.0)},
      {kVtLongInt, kVtReal, BytesOf<int32_t>(1000), RealBytes(1000)},
      {kVtDouble, kVtReal, BytesOf<double>(0.1), RealBytes(0.1)},
      {kVtReal, kVtExtended, RealBytes(-2.5), ExtBytes(-2.5L)},
      {kVtSingle, kVtDouble, BytesOf<float>(0.5f), BytesOf<double>(0.5)},
      {kVtExtended, kVtSingle, ExtBytes(1.0L / 3), BytesOf<float>(1.0f / 3)},
      {kVtLongInt, kVtLongInt, BytesOf<int32_t>(1), ""},
      {kVtDouble, kVtLongInt, BytesOf<double>(1), ""},
      {kVtString, kVtLongInt, StrSlot("1"), ""},
      {kVtByte, kVtBoolean, BytesOf<uint8_t>(1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    ExpectCommand(c.in, kConv, c.from, c.to, c.out);
  }
}

// The first operand word selects the operation and the second the type; not every pair exists, so
// division 3 is refused for long integers and remainder 5 for reals. Long integer addition wraps
// from the largest value to the smallest, and division cuts toward zero: -7 by 2 gives -3 with
// remainder -1.
TEST(ProcLangTest, CmdFunTable) {
  // Two of these joined would have 400 characters; the expected result is cut to the 255 that a
  // length byte can express.
  std::string s200(200, 'x');
  std::string set(32, '\0');
  // Elements are numbered from the lowest bit of byte 0: 42 = 5 * 8 + 2, so it is bit 2 of byte 5.
  set[5] = 0x04;  // element 42
  struct Case {
    uint16_t op, type;
    std::string a, b;  // b empty: a unary operation
    std::string out;   // empty: error 4
  } cases[] = {
      {1, kVtLongInt, BytesOf<int32_t>(5), BytesOf<int32_t>(7), BytesOf<int32_t>(-2)},
      {2, kVtLongInt, BytesOf<int32_t>(-6), BytesOf<int32_t>(7), BytesOf<int32_t>(-42)},
      {4, kVtLongInt, BytesOf<int32_t>(9), "", BytesOf<int32_t>(-9)},
      {5, kVtLongInt, BytesOf<int32_t>(-7), BytesOf<int32_t>(2), BytesOf<int32_t>(-1)},
      {6, kVtLongInt, BytesOf<int32_t>(INT32_MAX), BytesOf<int32_t>(1),
       BytesOf<int32_t>(INT32_MIN)},
      {7, kVtLongInt, BytesOf<int32_t>(-7), BytesOf<int32_t>(2), BytesOf<int32_t>(-3)},
      {8, kVtLongInt, BytesOf<int32_t>(0x0F0F), BytesOf<int32_t>(0x00FF), BytesOf<int32_t>(0x000F)},
      {9, kVtLongInt, BytesOf<int32_t>(0), "", BytesOf<int32_t>(-1)},
      {10, kVtLongInt, BytesOf<int32_t>(0x0F00), BytesOf<int32_t>(0x00F0),
       BytesOf<int32_t>(0x0FF0)},
      {3, kVtLongInt, BytesOf<int32_t>(6), BytesOf<int32_t>(3), ""},
      {1, kVtReal, RealBytes(1.5), RealBytes(0.25), RealBytes(1.25)},
      {3, kVtReal, RealBytes(1), RealBytes(4), RealBytes(0.25)},
      {4, kVtReal, RealBytes(2), "", RealBytes(-2)},
      {5, kVtReal, RealBytes(2), RealBytes(1), ""},
      {2, kVtExtended, ExtBytes(1.5L), ExtBytes(-2), ExtBytes(-3)},
      {6, kVtExtended, ExtBytes(0.1L), ExtBytes(0.2L), ExtBytes(0.1L + 0.2L)},
      {8, kVtBoolean, BytesOf<uint8_t>(1), BytesOf<uint8_t>(0), BytesOf<uint8_t>(0)},
      {9, kVtBoolean, BytesOf<uint8_t>(1), "", BytesOf<uint8_t>(0)},
      {10, kVtBoolean, BytesOf<uint8_t>(1), BytesOf<uint8_t>(0), BytesOf<uint8_t>(1)},
      {6, kVtString, StrSlot(s200), StrSlot(s200), StrSlot(std::string(255, 'x'))},
      {0, kVtSet, BytesOf<uint8_t>(42), set, BytesOf<uint8_t>(1)},
      {0, kVtSet, BytesOf<uint8_t>(41), set, BytesOf<uint8_t>(0)},
      {6, kVtWord, BytesOf<uint16_t>(1), BytesOf<uint16_t>(1), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " type " << c.type);
    // The first operand lies below the second, so 5 and 7 under operation 1 give 5 - 7 = -2. For a
    // set test, the element byte lies below the 32 bytes of the set.
    ExpectCommand(c.a + c.b, kFun, c.op, c.type, c.out);
  }
}

// Dividing the most negative long integer by -1 is included because its quotient, 2147483648, does
// not fit in 32 bits; it has to be reported like a zero divisor. The run is started by hand
// because RunCode swallows the exception whose fields are checked here.
TEST(ProcLangTest, DivisionFaultsAreBuiltInFunctionErrors) {
  struct Case {
    const char* name;
    std::function<void(Asm&)> code;
  } cases[] = {
      {"remainder by 0", [](Asm& a) { a.Long(1).Long(0).Op(kFun, 5, kVtLongInt); }},
      {"integer division by 0", [](Asm& a) { a.Long(1).Long(0).Op(kFun, 7, kVtLongInt); }},
      {"most negative by -1", [](Asm& a) { a.Long(INT32_MIN).Long(-1).Op(kFun, 7, kVtLongInt); }},
      {"real by 0", [](Asm& a) { a.Real(1).Real(0).Op(kFun, 3, kVtReal); }},
  };
  for (const Case& c : cases) {
    for (bool hooked : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (hooked ? " hooked" : ""));
      TestMachine m;
      if (hooked) m.Hook();
      Asm a;
      c.code(a);
      // The faulting instruction is the last one, a word with two operands, so it begins 3 words
      // back. After two long constants of 3 words each it is at word 6. This must be taken before
      // End adds another word.
      uint16_t at = a.Here() - 3;
      a.End();
      m.Load(a);
      try {
        m.Run(0);
        // Reached only when the run returns normally, which means that the fault was not raised.
        ADD_FAILURE();
      } catch (const EProcException& e) {
        EXPECT_EQ(e.Code(), 27);
        EXPECT_EQ(e.Offset(), at);
        EXPECT_NE(e.Message().find("Деление на ноль"), std::string::npos);
      }
    }
  }
}

// The string cases fix the order: the first differing character decides before the length, so "B"
// is above "ABC"; a prefix is below the longer string; and a trailing blank counts, so "AB" and
// "AB " differ.
TEST(ProcLangTest, CmdCompTable) {
  struct Case {
    uint16_t op, type;
    std::string a, b;
    int out;  // -1: error 4
  } cases[] = {
      {0x10, kVtLongInt, BytesOf<int32_t>(-1), BytesOf<int32_t>(1), 1},
      {0x0F, kVtLongInt, BytesOf<int32_t>(-1), BytesOf<int32_t>(1), 0},
      {0x0D, kVtLongInt, BytesOf<int32_t>(4), BytesOf<int32_t>(4), 1},
      {0x0C, kVtLongInt, BytesOf<int32_t>(4), BytesOf<int32_t>(4), 0},
      {0x0E, kVtReal, RealBytes(0.1), RealBytes(0.2), 1},
      {0x0B, kVtExtended, ExtBytes(2), ExtBytes(2), 1},
      {0x10, kVtString, StrSlot("AB"), StrSlot("ABC"), 1},
      {0x0F, kVtString, StrSlot("B"), StrSlot("ABC"), 1},
      {0x0B, kVtString, StrSlot("AB"), StrSlot("AB"), 1},
      {0x0C, kVtString, StrSlot("AB"), StrSlot("AB "), 1},
      {0x10, kVtString, StrSlot("\x80"), StrSlot("A"), 0},  // characters compare unsigned
      {0x0A, kVtLongInt, BytesOf<int32_t>(1), BytesOf<int32_t>(1), -1},
      {0x0B, kVtWord, BytesOf<uint16_t>(1), BytesOf<uint16_t>(1), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "op " << c.op << " type " << c.type);
    // A false result is a string holding one zero byte, which is not empty, so ExpectCommand does
    // not take it for the error case. Only -1 turns into the empty string.
    ExpectCommand(c.a + c.b, kComp, c.op, c.type,
                  c.out < 0 ? std::string() : std::string(1, static_cast<char>(c.out)));
  }
}

TEST(ProcLangTest, RealsRoundTripExactly) {
  // 2 - 2^-39 has all 40 significant bits of the six-byte real set, and 126 is its highest
  // exponent: 255 less the bias of 129.
  const double largest = std::ldexp(2 - std::ldexp(1, -39), 126);
  // The lowest exponent byte of a nonzero value is 1, and 1 - 129 = -128.
  const double smallest = std::ldexp(1, -128);
  for (double v : {0.0, 1.0, -1.0, 0.1, -0.1, 1e30, largest, -largest, smallest}) {
    SCOPED_TRACE(v);
    TestMachine m;
    Asm a;
    // An extended has 64 significant bits and a double 53, so neither may lose any of the 40 bits
    // of the six-byte form on the way.
    a.Real(v).Op(kConv, kVtReal, kVtExtended).Op(kConv, kVtExtended, kVtReal);
    a.Op(kConv, kVtReal, kVtDouble).End();
    ASSERT_EQ(m.RunCode(a), 0);
    char b[6];
    EncodeReal48(b, v);
    // Values such as 0.1 are already rounded when they are encoded, so the result is compared with
    // the decoded six bytes and not with v itself.
    EXPECT_EQ(m.Top<double>(), DecodeReal48(b));
    // Exact where the value has at most 40 significant bits.
    if (v == 0 || std::fabs(v) == 1 || v == largest || v == -largest || v == smallest) {
      EXPECT_EQ(m.Top<double>(), v);
    }
  }
}

TEST(ProcLangTest, ErrorsFlagsAndStack) {
  {
    // The failing instruction's offset is reported.
    TestMachine m;
    Asm a;
    a.Byte(1).W(0x7777).End();
    m.Load(a);
    try {
      m.Run(0);
      ADD_FAILURE();
    } catch (const EProcException& e) {
      EXPECT_EQ(e.Code(), 1);
      // The byte push takes words 0 and 1, so the unknown word is at offset 2. Offsets count
      // words, not bytes.
      EXPECT_EQ(e.Offset(), 2);
      EXPECT_NE(e.Message().find("код: 1, смещение в коде: 2."), std::string::npos);
    }
  }
  {
    // Ignoring errors skips an unknown word and goes on.
    TestMachine m;
    Asm a;
    a.Op(kSetFlags, kPlIgnoreErrors)
        .W(0x7777)
        .Long(1)
        .Long(0)
        .Op(kFun, 7, kVtLongInt)
        .Byte(5)
        .End();
    // An error that is ignored leaves no code behind either, so the run reports 0 after both the
    // unknown word and the division by zero.
    EXPECT_EQ(m.RunCode(a), 0);
    EXPECT_EQ(m.Top<uint8_t>(), 5);
  }
  {
    // A pending error: Run does nothing.
    TestMachine m;
    // The code is set before the program is loaded, and loading must not clear it: Run returns
    // without an exception and the push never happens.
    m.SetErrorCode(8);
    Asm a;
    a.Byte(1).End();
    m.Load(a);
    m.Run(0);
    EXPECT_EQ(m.StackDepth(), 0u);
  }
  {
    // A stack below 512 bytes becomes 1024; the check fires once fewer than
    // 256 bytes remain.
    TestMachine m(16, 100);
    EXPECT_EQ(m.StackSize(), 1024);
    Asm fits;
    // Three string slots take 768 of the 1024 bytes and leave exactly 256, which the check still
    // accepts.
    fits.Op(kSetFlags, kPlCheckStack).Str("A").Str("B").Str("C").End();
    EXPECT_EQ(m.RunCode(fits), 0);
    m.Restore();
    Asm over;
    // One more byte leaves 255, so the run ends with error 3 although the stack itself is not yet
    // full.
    over.Op(kSetFlags, kPlCheckStack).Str("A").Str("B").Str("C").Byte(1).End();
    EXPECT_EQ(m.RunCode(over), 3);
  }
  {
    // Tracing: one line per instruction.
    TestMachine m;
    Asm a;
    a.Op(kSetFlags, kPlTrace).Byte(1).End();
    EXPECT_EQ(m.RunCode(a), 0);
    // The instruction that sets the flag is not traced itself. Each line shows the state before
    // its instruction runs: the push at word 2 sees an empty stack, and the end word at 4 sees the
    // pushed byte.
    EXPECT_EQ(m.Output, "Cur ea : 2 Stack 0\r\nCur ea : 4 Stack 1\r\n");
  }
  {
    // A program stop is the user exception, kept out of the log.
    TestMachine m;
    Asm a;
    a.Word(3).Call(119).End();
    m.Load(a);
    // Only the user exception is caught here; an exception of an unrelated type would escape and
    // fail the test.
    try {
      m.Run(0);
      ADD_FAILURE();
    } catch (const EProcUserException& e) {
      EXPECT_FALSE(e.GetExceptionFlag(0));
      EXPECT_EQ(m.ErrorCode(), 515);
    }
  }
}

// Each out-of-range offset, count, target and function number raises its
// code and leaves the data segment as it was.
TEST(ProcLangTest, BoundsRaiseTheirCodesAndTouchNothing) {
  constexpr uint16_t kData = 1024;
  // The data cases sit at the edge: a word at 1023 needs byte 1024, and a long at 1021 needs bytes
  // 1021 to 1024, one too many. The store at 0xFFFF also catches a sum kept in 16 bits, where
  // 0xFFFF + 4 would wrap to 3 and look valid.
  struct Case {
    const char* name;
    // The inline string word 0x4105 holds length 5 and the letter A, but one word has room for a
    // single character. In the stack overflow case two loads of 1000 bytes fit into 2048 and the
    // third does not.
    std::function<void(Asm&)> code;
    uint16_t error;
  } cases[] = {
      {"0x1007 at the end", [](Asm& a) { a.Op(kIncByte, kData).End(); }, 24},
      {"0x1008 across the end", [](Asm& a) { a.Op(kIncWord, kData - 1).End(); }, 24},
      {"0x1009 across the end", [](Asm& a) { a.Op(kIncLong, kData - 3).End(); }, 24},
      {"0x200B beyond", [](Asm& a) { a.Op(kLoad, kData - 2, 4).End(); }, 24},
      {"0x200C beyond", [](Asm& a) { a.Long(1).Op(kStore, 0xFFFF, 4).End(); }, 24},
      {"V argument beyond",
       [](Asm& a) { a.Var(kData - 1, kVtString).Word(1).Word(1).Call(4).End(); }, 24},
      {"0x1002 count beyond the code", [](Asm& a) { a.Op(kPushStr, 0x7FFF).End(); }, 1},
      {"0x1002 length beyond its words", [](Asm& a) { a.Op(kPushStr, 1, 0x4105).End(); }, 1},
      {"jump beyond the code", [](Asm& a) { a.Op(kJump, 0x8000).End(); }, 1},
      {"call beyond the code", [](Asm& a) { a.Op(kRunSub, 0xFFFF).End(); }, 1},
      {"endless recursion", [](Asm& a) { a.Op(kRunSub, 0).End(); }, 3},
      {"pop from an empty stack", [](Asm& a) { a.Op(kJumpFalse, 0).End(); }, 3},
      {"store more than the stack holds", [](Asm& a) { a.Byte(1).Op(kStore, 0, 300).End(); }, 3},
      {"push beyond the stack",
       [](Asm& a) { a.Op(kLoad, 0, 1000).Op(kLoad, 0, 1000).Op(kLoad, 0, 1000).End(); }, 3},
      {"function 190", [](Asm& a) { a.Call(190).End(); }, 21},
      {"function 65535", [](Asm& a) { a.Call(0xFFFF).End(); }, 21},
      {"string function on an empty stack", [](Asm& a) { a.Call(6).End(); }, 3},
      {"running off the code", [](Asm& a) { a.Op(kJump, 3).W(0).W(0x1234); }, 1},
  };
  for (const Case& c : cases) {
    for (bool hooked : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (hooked ? " hooked" : ""));
      TestMachine m(kData, 2048);
      if (hooked) m.Hook();
      // Neighbouring bytes differ, and the pattern repeats only after 256 bytes, so a stray
      // increment or a misplaced store shows up in the comparison.
      for (uint16_t i = 0; i < kData; ++i) *m.DataAt(i, 1) = static_cast<uint8_t>(i * 7);
      std::string before = Bytes(m.DataAt(0, kData), kData);
      Asm a;
      c.code(a);
      std::string code = a.Bytes();
      // No slack: the code ends exactly where the module's words end.
      m.SetCode(std::vector<uint8_t>(code.begin(), code.end()));
      try {
        m.Run(0);
        ADD_FAILURE() << "ran";
      } catch (const EProcException& e) {
        EXPECT_EQ(e.Code(), c.error);
      }
      // Checked after the exception, so an instruction that wrote part of its value before
      // noticing the bound would be found as well.
      EXPECT_EQ(Bytes(m.DataAt(0, kData), kData), before);
    }
  }
  // An instruction whose operands lie past the code's end.
  TestMachine m;
  // These bytes are the word 0x200D and a single operand 0x0001, while a long constant needs two
  // operand words.
  m.SetCode({0x0D, 0x20, 0x01, 0x00});
  EXPECT_THROW(m.Run(0), EProcException);
  EXPECT_EQ(m.ErrorCode(), 1);
}

namespace {
// What a run leaves behind, to compare the two run loops byte for byte.
struct Outcome {
  uint16_t error = 0, offset = 0;
  uint32_t depth = 0;
  std::string data, stack, output;
  // The defaulted comparison covers every field, so a field added here takes part in the check of
  // the two loops without further work.
  bool operator==(const Outcome&) const = default;
};
// Used by the test framework when two outcomes differ. Data, stack and output are not printed, so
// two outcomes that look alike in a failure message differ in one of those.
std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "error " << o.error << " at " << o.offset << ", stack depth " << o.depth;
}
// Runs `code` from word 0 one instruction at a time (hooked, stopping with
// error 11 after `budget` instructions when it is not negative) or through
// the decoded steps.
Outcome RunIn(bool hooked, const std::vector<uint8_t>& code, const TFunLib* rom, int budget = -1) {
  TestMachine m(512, 1024);
  if (hooked) m.Hook();
  // SetBudget also switches the hooked loop on, so a run meant for the decoded loop must keep the
  // negative default.
  if (budget >= 0) m.SetBudget(budget);
  m.SetRom(rom);
  // Both loops must start from the same data. The pattern also gives the variables nonzero values:
  // the long at offset 100 has the bytes 14 21 2E 3B, that is 0x3B2E2114.
  for (uint16_t i = 0; i < 512; ++i) *m.DataAt(i, 1) = static_cast<uint8_t>(i * 13);
  m.SetCode(code);
  try {
    // The exception itself is dropped, because the error code and offset are read from the machine
    // afterwards. This also covers runs that end normally.
    m.Run(0);
  } catch (const Exception&) {
  }
  Outcome o;
  o.error = m.ErrorCode();
  o.offset = m.ErrorOffset();
  o.depth = m.StackDepth();
  o.data = Bytes(m.DataAt(0, 512), 512);
  // The whole used stack is copied and not just its top, so a wrong value left deep below is
  // noticed.
  o.stack = Bytes(m.PeekRaw(o.depth), o.depth);
  o.output = m.Output;
  return o;
}
// Adds no slack, so the callers decide whether zero bytes follow the last word.
std::vector<uint8_t> CodeOf(const Asm& a) {
  std::string b = a.Bytes();
  return std::vector<uint8_t>(b.begin(), b.end());
}
}  // namespace

// The decoded loop at its edges (the fused sequences, the end of the code,
// errors dropped with flag 0x0080): each program ends as with one
// instruction at a time, errors and their offsets too.
TEST(ProcLangTest, DecodedStepsRunAsTheirInstructions) {
  constexpr uint16_t kA = 100, kB = 104, kC = 108;
  constexpr uint16_t kCmpEq = 0x0B, kCmpNe = 0x0C, kCmpLt = 0x10;
  // Emits the full load, load, compute, store sequence of four instructions and 12 words for to =
  // x op y. It is shared so that many cases present the decoded loop with the same shape.
  auto arith = [](Asm& a, uint16_t op, uint16_t x, uint16_t y, uint16_t to) {
    a.Op(kLoad, x, 4).Op(kLoad, y, 4).Op(kFun, op, kVtLongInt).Op(kStore, to, 4);
  };
  struct Case {
    const char* name;
    std::function<void(Asm&)> code;
  } cases[] = {
      {"add, sub, mul, and, or into variables",
       [&](Asm& a) {
         for (uint16_t op : {6, 1, 2, 8, 10}) arith(a, op, kA, kB, kC + 4 * (op % 5));
         a.End();
       }},
      {"a variable and a constant, the result over the first operand",
       [](Asm& a) {
         a.Op(kLoad, kA, 4).Long(-7).Op(kFun, 6, kVtLongInt).Op(kStore, kA, 4).End();
       }},
      {"division stays single and faults on 0",
       [](Asm& a) {
         a.Op(kLoad, kA, 4).Long(0).Op(kFun, 7, kVtLongInt).Op(kStore, kA, 4).End();
       }},
      {"the result beyond the data segment",
       [&](Asm& a) {
         // The four bytes would reach offset 513 in a segment of 512, so the store must fail at
         // its own offset even when the sequence runs as one step.
         arith(a, 6, kA, kB, 510);
         a.End();
       }},
      {"the stack full at the second push",
       [&](Asm& a) {
         for (int i = 0; i < 3; ++i) a.Op(kLoad, 0, 254);
         a.Op(kLoad, 0, 250);
         arith(a, 6, kA, kB, kC);
         a.End();
       }},
      {"with the stack check and the trace on",
       [&](Asm& a) {
         a.Op(kSetFlags, kPlCheckStack | kPlTrace);
         arith(a, 6, kA, kB, kC);
         // The chain before the call is evaluated first, so Here() is the offset of the jump word
         // itself. Adding 2 steps over the jump and its target, so both outcomes go on at the end
         // word.
         a.Op(kLoad, kA, 4).Long(5).Op(kComp, kCmpLt, kVtLongInt).Op(kJumpFalse, a.Here() + 2);
         a.End();
       }},
      {"every relation, jumping on true and on false",
       [](Asm& a) {
         a.Long(0).Op(kStore, kB, 4).Long(0).Op(kStore, kC, 4);
         // Six relations with two jumps each make 12 rounds. C counts 1 to 12, so against the
         // constant 1 it is equal once and greater later, while against A it stays less.
         for (uint16_t rel = kCmpEq; rel <= kCmpLt; ++rel) {
           for (uint16_t jump : {kJumpTrue, kJumpFalse}) {
             // Each jump skips one increment of B.
             a.Op(kIncLong, kC);
             // The target is 2 words for the jump plus 2 for the increment after it. B thus counts
             // the comparisons whose jump was not taken, and one wrong decision changes the final
             // data.
             a.Op(kLoad, kC, 4).Long(1).Op(kComp, rel, kVtLongInt).Op(jump, a.Here() + 4);
             a.Op(kIncLong, kB);
             a.Op(kLoad, kC, 4).Op(kLoad, kA, 4).Op(kComp, rel, kVtLongInt).Op(jump, a.Here() + 4);
             a.Op(kIncLong, kB);
           }
         }
         a.End();
       }},
      {"a counted loop",
       [](Asm& a) {
         a.Long(0).Op(kStore, kC, 4);
         const uint16_t top = a.Here();
         a.Op(kIncLong, kC);
         a.Op(kLoad, kB, 4).Op(kLoad, kC, 4).Op(kFun, 6, kVtLongInt).Op(kStore, kB, 4);
         // C is raised before the test, so the body runs for 1 to 50 and B grows by 1275. The jump
         // back leads to the increment, not to the two instructions that clear C.
         a.Op(kLoad, kC, 4).Long(50).Op(kComp, kCmpLt, kVtLongInt).Op(kJumpTrue, top).End();
       }},
      {"a jump into the middle of a sequence",
       [&](Asm& a) {
         a.Long(1).Op(kJump, 7);
         arith(a, 6, kA, kB, kC);  // word 7 is its second push
         a.End();
       }},
      {"a jump target beyond the code",
       [](Asm& a) {
         // A is not zero after the fill in RunIn, so the comparison holds and the bad target is
         // really used.
         a.Op(kLoad, kA, 4).Long(0).Op(kComp, kCmpNe, kVtLongInt).Op(kJumpTrue, 0xF000).End();
       }},
      {"errors ignored on the way",
       [&](Asm& a) {
         a.Op(kSetFlags, kPlIgnoreErrors).W(0x7777);
         a.Long(1).Long(0).Op(kFun, 7, kVtLongInt);
         arith(a, 6, kA, kB, 600);
         arith(a, 6, kA, kB, kC);
         // The call takes 2 words and the end word 1, so Here() + 3 is the first word after the
         // end. The routine consists of two words that are not instructions and then runs into the
         // end of the code.
         a.Op(kRunSub, a.Here() + 3).End().W(0x2000).W(0x7777);
       }},
      {"the code's end after a routine, errors ignored",
       [](Asm& a) { a.Op(kSetFlags, kPlIgnoreErrors).Op(kRunSub, 5).W(0x2000).End(); }},
      {"a routine running off the code's end, errors ignored",
       [](Asm& a) { a.Op(kSetFlags, kPlIgnoreErrors).Op(kRunSub, 5).End().Byte(1).W(0x2000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Asm a;
    c.code(a);
    std::vector<uint8_t> code = CodeOf(a);
    // Without slack the code ends exactly at its last word.
    for (int slack : {0, int{kCodeSlack}}) {
      // The added slack is zero bytes, which read as end words. With it, a program that runs past
      // its last word meets an end instead of the end of the code.
      code.resize(code.size() + slack, 0);
      Outcome single = RunIn(true, code, GetFunLibPtr(), 100000);
      // This has to come before the decoded run, which has no budget: a program that never ends
      // would hang there. The longest case here, the counted loop, needs fewer than 500
      // instructions.
      ASSERT_NE(single.error, 11) << "endless";
      EXPECT_EQ(RunIn(false, code, GetFunLibPtr()), single);
    }
  }
}

// Random programs never crash, and the decoded loop ends each of them as
// the single instructions do.
TEST(ProcLangTest, RandomProgramsNeverCrashAndRunAlike) {
  const uint16_t words[] = {0x0000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006,
                            0x1007, 0x1008, 0x1009, 0x100A, 0x1016, 0x200B, 0x200C,
                            0x200D, 0x200E, 0x200F, 0x2010, 0x3011, 0x1013};
  // Functions that start programs, make files, ask the user or read the
  // clock stay out.
  TFunLib table = *GetFunLibPtr();
  // The changes go into a copy, so the shared table keeps its functions for the other tests, and
  // both loops are given the same copy.
  for (int n : {8, 9, 64, 80, 96, 98, 167, 168, 178, 179}) table[n] = &ProcNoFunction;
  // The seed is fixed and the generator's numbers are defined by the standard, so a failing round
  // can be repeated by its number.
  std::mt19937 rng(116);
  auto put = [](std::vector<uint8_t>& code, uint16_t w) {
    code.push_back(static_cast<uint8_t>(w));
    code.push_back(static_cast<uint8_t>(w >> 8));
  };
  // Small operands hit the data and functions more often.
  auto operand = [&] {
    // Half of the operands are below 200, and the others are spread over all 16 bits, where most
    // miss the 512 bytes of data.
    return rng() % 2 ? static_cast<uint16_t>(rng() % 200) : static_cast<uint16_t>(rng());
  };
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> code;
    int n = 4 + rng() % 60;
    for (int i = 0; i < n; ++i) {
      if (rng() % 6 == 0) {
        // A sequence the decoded loop may fuse, its parts often a little off.
        auto near = [&](uint16_t good, uint16_t other) { return rng() % 8 ? good : other; };
        put(code, 0x200B), put(code, operand()), put(code, near(4, 2));
        put(code, near(0x200B, 0x200D)), put(code, operand()), put(code, near(4, 1));
        const bool compare = rng() % 2;
        put(code, compare ? 0x2010 : 0x200F);
        // Relations run from 0x0B to 0x11, one past the last valid 0x10, so an unknown relation
        // turns up too. Arithmetic takes 1 to 10, which includes operations that long integers do
        // not have.
        put(code, static_cast<uint16_t>(compare ? 0x0B + rng() % 7 : 1 + rng() % 10));
        put(code, near(kVtLongInt, kVtInteger));
        put(code, compare ? (rng() % 2 ? 0x1005 : 0x1006) : 0x200C);
        // Targets are offsets in words, spread over about the length of the program, so a jump can
        // land inside a sequence, on an operand or beyond the code.
        put(code, compare ? static_cast<uint16_t>(rng() % (2 * n + 20)) : operand());
        if (!compare) put(code, near(4, 3));
        continue;
      }
      // Two words in three come from the instruction list, and the rest are arbitrary and mostly
      // unknown.
      uint16_t w = rng() % 3 ? words[rng() % std::size(words)] : static_cast<uint16_t>(rng());
      // Half of the flag settings become clearings, so that a flag such as the one for ignoring
      // errors can also go off again during a run.
      if (w == 0x1013) w = static_cast<uint16_t>(rng() % 2 ? 0x1013 : 0x1012);
      put(code, w);
      // One operand follows whatever the instruction needs. An end word takes none and a load
      // takes two, so operands are also read as instructions and the other way round.
      put(code, operand());
    }
    if (rng() % 2) code.resize(code.size() + kCodeSlack, 0);
    Outcome single = RunIn(true, code, &table, 2000);
    // The hooked loop runs first because only it can be stopped. Without this skip, the decoded
    // run below might not return.
    if (single.error == 11) continue;  // out of budget: it may run forever
    SCOPED_TRACE(round);
    ASSERT_EQ(RunIn(false, code, &table), single);
    ++compared;
  }
  // Keeps the test from passing while checking little: if most of the 3000 programs ran out of
  // budget, no real comparison would have been made.
  EXPECT_GT(compared, 1000);
}
