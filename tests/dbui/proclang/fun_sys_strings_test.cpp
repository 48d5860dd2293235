// System functions on numbers and strings, and the console line, as tables
// of calls with their results.
#include <gtest/gtest.h>

#include <functional>

#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/proc_objects.h"
#include "dbui/proclang/proc_values.h"
#include "platform/os/codepage.h"
#include "tests/dbui/proclang/module_asm.h"

using namespace proclang_test;

namespace {
constexpr uint16_t kVar = 600;

enum Fn : uint16_t {
  kAbs = 0,
  kWriteLn = 1,
  kCopy = 2,
  kPos = 3,
  kDelete = 4,
  kInsert = 5,
  kLength = 6,
  kConcat = 7,
  kRound = 19,
  kTrunc = 20,
  kMin = 21,
  kMax = 22,
  kCountInText = 24,
  kExt2Comp = 81,
  kComp2Ext = 82,
  kPasStr = 89,
  kRomans = 183,
  kStrRomans = 184,
  kUpper = 185
};

// Copies the top n bytes of the stack without popping them, the earliest pushed first.
std::string Top(TestMachine& m, size_t n) {
  return std::string(reinterpret_cast<const char*>(m.PeekRaw(static_cast<uint32_t>(n))), n);
}
// The bytes of a value as the stack holds them. The type argument fixes the size as well:
// B<int16_t>(5) is two bytes, so a result of the wrong width fails the depth check.
template <class T>
std::string B(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}
// A real takes six bytes on the stack, so a plain double cannot be compared with it directly.
std::string R(double v) {
  char b[6];
  EncodeReal48(b, v);
  return std::string(b, 6);
}
// Exactly ten bytes are compared. A long double in memory may be larger, and its padding has no
// defined content.
std::string X(long double v) {
  uint8_t b[10];
  StoreExtended(b, v);
  return std::string(reinterpret_cast<char*>(b), 10);
}
// A string slot as the stack holds it: length byte, text, then zeros up to 256 bytes. S("HE") is a
// 2, the two letters and 253 zeros, so leftovers behind the text would fail the comparison. The
// text may have at most 255 characters, since the length is one byte.
std::string S(const std::string& s) {
  std::string slot(256, '\0');
  slot[0] = static_cast<char>(s.size());
  slot.replace(1, s.size(), s);
  return slot;
}
}  // namespace

TEST(FunSysStringsTest, CallsAsTable) {
  // The longest string a slot can hold. Put behind "AB" it would make 257 characters, so the
  // concat case keeps "AB" and 253 of them.
  std::string s255(255, 'z');
  struct Case {
    const char* name;
    // Pushes the arguments only; the loop below adds the call and the End. For abs a type byte
    // follows the value.
    std::function<void(Asm&)> args;
    uint16_t fn;
    // The ext to comp case expects 256 bytes: the 8 of the number, then 248 zeros. Its result has
    // the size of a string slot, and -2.5 becomes -2 because halves round to the even number.
    std::string out;  // the whole stack afterwards; empty with an error
    uint16_t error = 0;
  } cases[] = {
      {"abs integer", [](Asm& a) { a.Word(static_cast<uint16_t>(-5)).Byte(kVtInteger); }, kAbs,
       B<int16_t>(5)},
      {"abs short", [](Asm& a) { a.Byte(static_cast<uint8_t>(-3)).Byte(kVtShortInt); }, kAbs,
       B<int8_t>(3)},
      {"abs long", [](Asm& a) { a.Long(-70000).Byte(kVtLongInt); }, kAbs, B<int32_t>(70000)},
      {"abs real", [](Asm& a) { a.Real(-2.5).Byte(kVtReal); }, kAbs, R(2.5)},
      {"abs extended",
       [](Asm& a) { a.Real(-0.5).Op(kConv, kVtReal, kVtExtended).Byte(kVtExtended); }, kAbs,
       X(0.5L)},
      {"abs double", [](Asm& a) { a.Real(-4).Op(kConv, kVtReal, kVtDouble).Byte(kVtDouble); }, kAbs,
       B<double>(4)},
      {"abs of a word", [](Asm& a) { a.Word(5).Byte(kVtWord); }, kAbs, "", 4},
      {"round half to even", [](Asm& a) { a.Real(2.5); }, kRound, B<int32_t>(2)},
      {"round 3.5", [](Asm& a) { a.Real(3.5); }, kRound, B<int32_t>(4)},
      {"round -2.5", [](Asm& a) { a.Real(-2.5); }, kRound, B<int32_t>(-2)},
      {"round beyond long", [](Asm& a) { a.Real(1e12); }, kRound, "", 27},
      {"trunc", [](Asm& a) { a.Real(-2.7); }, kTrunc, B<int32_t>(-2)},
      {"min", [](Asm& a) { a.Real(3).Real(2); }, kMin, R(2)},
      {"max", [](Asm& a) { a.Real(2).Real(3); }, kMax, R(3)},
      {"ext to comp", [](Asm& a) { a.Real(-2.5).Op(kConv, kVtReal, kVtExtended); }, kExt2Comp,
       B<int64_t>(-2) + std::string(248, '\0')},
      {"comp to ext", [](Asm& a) { a.Real(7).Op(kConv, kVtReal, kVtExtended).Call(kExt2Comp); },
       kComp2Ext, X(7)},
      {"copy", [](Asm& a) { a.Str("HELLO").Word(2).Word(3); }, kCopy, S("ELL")},
      {"copy from 0", [](Asm& a) { a.Str("HELLO").Word(0).Word(2); }, kCopy, S("HE")},
      {"copy past the end", [](Asm& a) { a.Str("HI").Word(5).Word(1); }, kCopy, S("")},
      {"pos", [](Asm& a) { a.Str("LL").Str("HELLO"); }, kPos, B<uint8_t>(3)},
      {"pos absent", [](Asm& a) { a.Str("X").Str("HELLO"); }, kPos, B<uint8_t>(0)},
      {"pos of nothing", [](Asm& a) { a.Str("").Str("HELLO"); }, kPos, B<uint8_t>(0)},
      {"length 0", [](Asm& a) { a.Str(""); }, kLength, B<uint8_t>(0)},
      {"length 255", [s255](Asm& a) { a.Str(s255); }, kLength, B<uint8_t>(255)},
      {"concat cut", [s255](Asm& a) { a.Str("AB").Str(s255); }, kConcat, S("AB" + s255.substr(2))},
      {"upper case OEM", [](Asm& a) { a.Str("ab\xA0\xEF"); }, kUpper, S("AB\x80\x9F")},
      {"romans", [](Asm& a) { a.Word(1994); }, kRomans, S("MCMXCIV")},
      {"romans of a text", [](Asm& a) { a.Str(" 12-я"); }, kStrRomans, S(" XII-я")},
      {"count in text", [](Asm& a) { a.Long(21); }, kCountInText,
       S(os::AnsiToOem("двадцать один"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new machine starts with an empty stack, so the depth after the run is the size of the
    // result alone.
    TestMachine m;
    Asm a;
    c.args(a);
    a.Call(c.fn).End();
    EXPECT_EQ(m.RunCode(a), c.error);
    // After an error only the code is checked, not what remains on the stack.
    if (c.error == 0) {
      EXPECT_EQ(m.StackDepth(), c.out.size());
      EXPECT_EQ(Top(m, c.out.size()), c.out);
    }
  }
}

TEST(FunSysStringsTest, StringVariables) {
  struct Case {
    const char* name;
    std::string before;
    // Unlike the table above, the entry makes the call itself, since the order differs: insert
    // takes its text before the variable, delete has the variable first. Positions count from 1,
    // so deleting 2 characters at 2 turns "HELLO" into "HLO". Inserting 10 characters before 250
    // keeps the first 255 of the 260.
    std::function<void(Asm&)> call;
    std::string after;
  } cases[] = {
      {"delete", "HELLO", [](Asm& a) { a.Var(kVar, kVtString).Word(2).Word(2).Call(kDelete); },
       "HLO"},
      {"delete past the end", "HELLO",
       [](Asm& a) { a.Var(kVar, kVtString).Word(9).Word(2).Call(kDelete); }, "HELLO"},
      {"delete the rest", "HELLO",
       [](Asm& a) { a.Var(kVar, kVtString).Word(4).Word(200).Call(kDelete); }, "HEL"},
      {"insert", "HLO", [](Asm& a) { a.Str("EL").Var(kVar, kVtString).Word(2).Call(kInsert); },
       "HELLO"},
      {"insert past the end", "AB",
       [](Asm& a) { a.Str("C").Var(kVar, kVtString).Word(9).Call(kInsert); }, "ABC"},
      {"insert cut to 255", std::string(250, 'a'),
       [](Asm& a) { a.Str("0123456789").Var(kVar, kVtString).Word(1).Call(kInsert); },
       "0123456789" + std::string(245, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMachine m;
    m.SetVarStr(kVar, c.before);
    Asm a;
    c.call(a);
    a.End();
    ASSERT_EQ(m.RunCode(a), 0);
    EXPECT_EQ(m.VarStr(kVar), c.after);
    // The result is in the variable, so nothing may remain on the stack.
    EXPECT_EQ(m.StackDepth(), 0u);
  }
}

// The terminator of a 255-character string goes into a buffer of its own.
TEST(FunSysStringsTest, PasStrKeepsTheVariable) {
  TestMachine m;
  // With its length byte this text fills all 256 bytes of the variable, which leaves no room for a
  // terminator behind it.
  std::string s(255, 'q');
  m.SetVarStr(kVar, s);
  Asm a;
  a.Var(kVar, kVtString).Call(kPasStr).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.VarStr(kVar), s);
  // The call leaves the handle of a buffer object on the stack.
  auto* buffer = m.ObjectAs<TProcBuffer>(m.Top<uint32_t>());
  ASSERT_NE(buffer, nullptr);
  // 255 characters and the terminator. The buffer has no length byte, so the last character is at
  // index 254.
  ASSERT_EQ(buffer->Bytes.size(), 256u);
  EXPECT_EQ(buffer->Bytes[254], 'q');
  EXPECT_EQ(buffer->Bytes[255], 0);
}

TEST(FunSysStringsTest, WriteLnFormatsEachArgumentFirstFirst) {
  TestMachine m;
  Asm a;
  // Each value is followed by its type byte, and the number of arguments comes last. The values
  // differ in size, so the type on top tells how many bytes lie below it.
  a.Byte(200).Byte(kVtByte);
  // The type decides how the bytes read: 0xFF as a short integer is -1, while 0xFFFF as a word
  // further down is 65535.
  a.Byte(0xFF).Byte(kVtShortInt);
  a.Byte(0).Byte(kVtBoolean);
  a.Str("X").Byte(kVtString);
  a.Long(-5).Byte(kVtLongInt);
  a.Word(0xFFFF).Byte(kVtWord);
  a.Real(1.5).Byte(kVtReal);
  a.Byte(1).Byte(kVtBoolean);
  a.Byte(8).Call(kWriteLn).End();
  ASSERT_EQ(m.RunCode(a), 0);
  // The texts follow one another without separators, in the order of pushing, although the last
  // argument lies on top of the stack.
  EXPECT_EQ(m.Output, "200-1FALSEX-5655351.5TRUE\r\n");
  EXPECT_EQ(m.StackDepth(), 0u);
}

// A hierarchical code keeps the length of its text; an invalid text gives
// the empty string.
TEST(FunSysStringsTest, CodeTexts) {
  TestMachine m;
  Asm a;
  a.Str("1.2.3").Call(52).Str("x.y").Call(52).End();
  ASSERT_EQ(m.RunCode(a), 0);
  // The second result is on top. The invalid text did not stop the module; it only gave an empty
  // string.
  EXPECT_EQ(m.PopStr(), "");
  std::string code = m.PopStr();
  // "1.2.3" has five characters, so the code has five too, though its three numbers fill only the
  // first three bytes.
  ASSERT_EQ(code.size(), 5u);
  EXPECT_EQ(code.substr(0, 3), std::string("\x01\x02\x03", 3));
}
