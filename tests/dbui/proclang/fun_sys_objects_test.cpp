// Sets, object slots and references, program stops, message boxes and
// progress windows.
#include <gtest/gtest.h>

#include <utility>

#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dbui/proclang/fun_lib.h"
#include "dbui/proclang/fun_sys.h"
#include "dbui/proclang/proc_objects.h"
#include "lib/progress/progress.h"
#include "platform/os/codepage.h"
#include "tests/dbui/proclang/module_asm.h"

using namespace proclang_test;

namespace {
constexpr uint16_t kVar = 600;

// The answer of the message box hook and what it was shown.
int gAnswer = 0;
std::string gShown;
int gFlags = 0;
int TestAnswer(const std::string& text, int flags) {
  gShown = text;
  gFlags = flags;
  return gAnswer;
}
struct AnswerHook {
  explicit AnswerHook(int answer) {
    gAnswer = answer;
    fMessageBoxSt = &TestAnswer;
  }
  ~AnswerHook() { fMessageBoxSt = nullptr; }
};

// Counts its frees.
int gFreed = 0;
class Counted : public TObject {
  KALO_CLASS(Counted, TObject)
 public:
  ~Counted() override { ++gFreed; }
};
}  // namespace

TEST(FunSysObjectsTest, Sets) {
  TestMachine m;
  Asm a;
  a.Op(kLoad, kVar, 32).Byte(3).Call(15).Byte(200).Call(15).Byte(3).Call(16);  // {200}
  a.Op(kStore, kVar, 32).Op(kLoad, kVar, 32).Byte(200).Call(18);               // in: true
  a.Op(kLoad, kVar, 32).Byte(3).Call(18).End();                                // in: false
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(m.StackDepth(), 2u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.PeekRaw(2)), 2), std::string("\x01\x00", 2));
  EXPECT_EQ(*m.DataAt(kVar + 25, 1), 0x01);  // element 200: byte 25, bit 0
  Asm clear;
  clear.Var(kVar, kVtSet).Call(17).End();
  ASSERT_EQ(m.RunCode(clear), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.DataAt(kVar, 32)), 32), std::string(32, '\0'));
}

TEST(FunSysObjectsTest, SlotsAndFreedHandles) {
  TestMachine m;
  // Object slots: set, read back, and slot 64 does not exist.
  Asm slots;
  slots.Byte(5).Long(0x1234).Call(14).Byte(5).Call(13).Byte(64).Call(13).End();
  EXPECT_EQ(m.RunCode(slots), 4);
  EXPECT_EQ(m.Slot(5), 0x1234u);

  // A totals object freed through its variable: the old handle is refused
  // with an error, the variable is empty.
  TestMachine n;
  Asm a;
  a.Word(0).Word(0).Word(0).Word(0).Word(0x1000).Word(0).Word(0).Call(108).Op(kStore, kVar, 4);
  a.Op(kLoad, kVar, 4).Op(kStore, kVar + 4, 4);  // a second copy of the handle
  a.Var(kVar, kVtFirstObject).Call(12);
  a.Op(kLoad, kVar, 4).Call(23);  // unassigned now
  a.Op(kLoad, kVar + 4, 4).Call(107).End();
  EXPECT_EQ(n.RunCode(a), 4);
  EXPECT_EQ(n.Top<uint8_t>(), 1);
}

TEST(FunSysObjectsTest, DisposeListFreesEachObjectOnceAndKeepsHostObjects) {
  TestMachine m;
  gFreed = 0;
  auto* host = new Counted;
  uint32_t hostHandle = m.AddObject(host, false);
  m.SetSlot(40, hostHandle);
  uint32_t own = m.AddObject(new Counted, true);
  auto put = [&](uint16_t offset, uint32_t h) { std::memcpy(m.DataAt(offset, 4), &h, 4); };
  put(kVar, own);
  put(kVar + 4, own);
  put(kVar + 8, hostHandle);
  m.SetVarStr(kVar + 12, "keep");
  Asm a;
  a.Var(kVar, kVtFirstObject).Var(kVar + 4, kVtFirstObject).Var(kVar + 8, kVtFirstObject);
  a.Var(kVar + 12, kVtString).Word(4).Byte(255).Call(12).End();
  ASSERT_EQ(m.RunCode(a), 0);
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(m.StackDepth(), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.DataAt(kVar, 12)), 12), std::string(12, '\0'));
  EXPECT_EQ(m.VarStr(kVar + 12), "keep");
  EXPECT_EQ(m.ObjectOf(hostHandle), host);

  // A single variable that names a host object is left as it is.
  put(kVar, hostHandle);
  Asm single;
  single.Var(kVar, kVtFirstObject).Call(12).End();
  ASSERT_EQ(m.RunCode(single), 0);
  uint32_t still;
  std::memcpy(&still, m.DataAt(kVar, 4), 4);
  EXPECT_EQ(still, hostHandle);
  FreeObject(host);
}

// No database function hands out an object of value type 19 yet; the
// wrapper here stands for one.
namespace {
int gWrappersFreed = 0;
class Wrapper : public TProcWrapper {
  KALO_CLASS(Wrapper, TProcWrapper)
 public:
  explicit Wrapper(TObject* wrapped) : wrapped_(wrapped) {}
  ~Wrapper() override {
    ++gWrappersFreed;
    FreeObject(wrapped_);
  }
  TObject* TakeWrapped() override { return std::exchange(wrapped_, nullptr); }

 private:
  TObject* wrapped_;
};
}  // namespace

// Disposing a variable of type 19 frees the wrapped object once, with its
// wrapper, and clears the variable, also when a list names it twice.
TEST(FunSysObjectsTest, DisposeOfAWrapperFreesTheWrappedObjectOnce) {
  TestMachine m;
  gFreed = 0;
  gWrappersFreed = 0;
  auto* inner = new Counted;
  uint32_t wrapper = m.AddObject(new Wrapper(inner), true);
  auto put = [&](uint16_t offset, uint32_t h) { std::memcpy(m.DataAt(offset, 4), &h, 4); };
  put(kVar, wrapper);
  Asm single;
  single.Var(kVar, kVtWrapper).Call(12).End();
  ASSERT_EQ(m.RunCode(single), 0);
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(gWrappersFreed, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.DataAt(kVar, 4)), 4), std::string(4, '\0'));

  // A list with two names of one wrapper and a type-19 name of a plain object.
  gFreed = 0;
  gWrappersFreed = 0;
  wrapper = m.AddObject(new Wrapper(new Counted), true);
  uint32_t plain = m.AddObject(new Counted, true);
  put(kVar, wrapper);
  put(kVar + 4, wrapper);
  put(kVar + 8, plain);
  Asm list;
  list.Var(kVar, kVtWrapper).Var(kVar + 4, kVtWrapper).Var(kVar + 8, kVtWrapper);
  list.Word(3).Byte(255).Call(12).End();
  ASSERT_EQ(m.RunCode(list), 0);
  EXPECT_EQ(gFreed, 2);
  EXPECT_EQ(gWrappersFreed, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(m.DataAt(kVar, 12)), 12), std::string(12, '\0'));
}

TEST(FunSysObjectsTest, MessageBoxesAndStops) {
  struct Case {
    int answer;
    uint16_t pushed;
  } cases[] = {
      {kMbResultYes, 12}, {kMbResultOk, 10}, {kMbResultNo, 13}, {kMbResultCancel, 11}, {77, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    AnswerHook hook(c.answer);
    TestMachine m;
    Asm a;
    a.Str("\x8F\xE0\xA8").Word(kMbYesNo).Call(98).End();  // "При" in OEM
    ASSERT_EQ(m.RunCode(a), 0);
    EXPECT_EQ(m.Top<uint16_t>(), c.pushed);
    EXPECT_EQ(gShown, "\x8F\xE0\xA8");
    EXPECT_EQ(gFlags, kMbKindInformation | kMbYesNo);
  }
  AnswerHook hook(kMbResultOk);
  TestMachine m;
  Asm halt;
  halt.Str("STOP").Word(7).Call(64).Byte(1).End();
  EXPECT_EQ(m.RunCode(halt), 512);
  EXPECT_EQ(m.StackDepth(), 0u);
  EXPECT_EQ(os::OemToAnsi(gShown), "STOP (ошибка 7)");
}

TEST(FunSysObjectsTest, UnassignedNumbersAndProgressWithoutWindow) {
  for (uint16_t n : {92, 93, 94, 101, 102, 103}) {
    SCOPED_TRACE(n);
    TestMachine m;
    Asm a;
    a.Call(n).End();
    EXPECT_EQ(m.RunCode(a), 21);
  }
  EXPECT_EQ(GetFunLibPtr()->size(), 190u);

  // Without progress windows the variable stays empty and using it is
  // error 14.
  TestMachine m;
  Asm a;
  a.Var(kVar, kVtFirstObject).Str("C").Str("T").Str("").Str("").Call(96);
  a.Op(kLoad, kVar, 4).Real(0.5).Call(99).End();
  m.Load(a);
  try {
    m.Run(0);
    ADD_FAILURE();
  } catch (const EProcException& e) {
    EXPECT_EQ(e.Code(), 14);
    EXPECT_NE(e.Message().find("Неверный параметр (визуализатор процесса)"), std::string::npos);
  }
  // A progress object in a handle: the ratio goes through, switch 2 is set.
  TestMachine n;
  uint32_t h = n.AddObject(new tProgress, true);
  Asm b;
  b.Long(static_cast<int32_t>(h))
      .Real(0.25)
      .Call(99)
      .Long(static_cast<int32_t>(h))
      .Byte(1)
      .Call(159)
      .End();
  ASSERT_EQ(n.RunCode(b), 0);
  EXPECT_EQ(n.Top<uint8_t>(), 1);
  EXPECT_FLOAT_EQ(n.ObjectAs<tProgress>(h)->GetRatio(), 0.25f);
}
