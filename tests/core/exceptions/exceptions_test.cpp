/*
 * Checks the texts and flags that exceptions carry, the chain kept for exceptions handed over by a
 * thread, and how the process ends after a memory fault. The fault tests run their statement in a
 * child process through EXPECT_EXIT, so the exit code and stderr can be examined while the test
 * program lives on. GetLocationProc and the fatal log hook are process-wide, so the tests that set
 * them put them back to null at the end.
 */
#include "core/exceptions/exceptions.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <memory>

#include "platform/os/mapping.h"
#include "platform/rtl/object.h"

namespace {

struct FlagsCase {
  int mode;
  bool log, dump;
};

TEST(ExceptionsTest, EErrorMessageFlagsAndELogModes) {
  EError e("");
  EXPECT_EQ(e.Message(), "Ошибка приложения: ");
  // Sixteen Cyrillic letters and three other characters make 19 bytes, so messages hold one byte
  // per letter. In UTF-8 the same text would take 35.
  EXPECT_EQ(e.Message().size(), 19u);
  EXPECT_FALSE(e.GetExceptionFlag(0));
  EXPECT_TRUE(e.GetExceptionFlag(1));
  EXPECT_FALSE(e.Silent());
  EXPECT_TRUE(EError::MakeSilent().Silent());
  EXPECT_EQ(EError::MakeSilent().Message(), "Ошибка приложения: ");

  // The mode is two bits: bit 0 turns logging on and bit 1 turns the dump off. Mode 3 therefore
  // logs without a dump.
  for (FlagsCase c : {FlagsCase{0, false, true}, FlagsCase{1, true, true},
                      FlagsCase{2, false, false}, FlagsCase{3, true, false}}) {
    EError marked = ELog(EError("x"), c.mode);
    EXPECT_EQ(marked.GetExceptionFlag(0), c.log) << c.mode;
    EXPECT_EQ(marked.GetExceptionFlag(1), c.dump) << c.mode;
  }
  // An index outside the known flags is ignored: setting it raises no error and it still reads as
  // false.
  e.SetExceptionFlag(8, true);
  EXPECT_FALSE(e.GetExceptionFlag(8));
  EXPECT_TRUE(ESException("y").GetExceptionFlag(0));
}

TEST(ExceptionsTest, ContractMessages) {
  EXPECT_NO_THROW(Contract(true, "never"));
  // An empty message is replaced by the general internal error text. This runs before a location
  // hook is set, so nothing is appended to it.
  try {
    Contract(false, "");
    FAIL();
  } catch (const ESContractViolated& e) {
    EXPECT_EQ(e.Message(), _stInternalError);
  }

  // A hook that fills in nothing leads to the "unavailable" ending instead of an empty module
  // name.
  GetLocationProc = [](const TCodeAddress&, TLocation&) {};
  try {
    Contract(false, "сбой");
    FAIL();
  } catch (const ESContractViolated& e) {
    EXPECT_EQ(e.Message(), "сбой\r\nСлужебная информация недоступна.");
  }
  GetLocationProc = [](const TCodeAddress& a, TLocation& l) {
    l.SourceName = "unit.cpp";
    l.LineNumber = static_cast<int>(a.source.line());
  };
  int line = 0;
  try {
    // The expected number is that of the very next line, so the Contract call must stay directly
    // below this one.
    line = __LINE__ + 1;
    Contract(false, "сбой");
  } catch (const ESContractViolated& e) {
    EXPECT_EQ(e.Message(),
              "сбой\r\nСлужебная информация: модуль unit.cpp, строка " + std::to_string(line));
  }
  GetLocationProc = nullptr;
}

TEST(ExceptionsTest, CantExtractAndRemovable) {
  try {
    RaiseCantExtract("x", nullptr);
  } catch (const ECantExtract& e) {
    EXPECT_EQ(e.Message(), "x\rОбъект для обработки не задан.");
    EXPECT_TRUE(e.GetExceptionFlag(0));
  }
  Owned<TObject> obj(new TObject);
  try {
    RaiseCantExtract("y", obj.get());
  } catch (const ECantExtract& e) {
    EXPECT_EQ(e.Message(), "y\rОбъект для обработки - экземпляр класса \"TObject\".");
  }
  EXPECT_FALSE(RemovableException(EAbort("")));
  EXPECT_TRUE(RemovableException(EError("")));
}

// Each exception handed over becomes the head of the chain and points back to the one before it,
// so "2" is rethrown and leads to "1". The log flag, which a new ESException has set, is off after
// the hand-over.
TEST(ExceptionsTest, HandOverChainsTheThreadsExceptions) {
  auto first = std::make_exception_ptr(ESException("1"));
  auto second = std::make_exception_ptr(ESException("2"));
  HandOverException(first);
  HandOverException(second);
  try {
    std::rethrow_exception(CurrentExceptionChain());
  } catch (const ESException& e) {
    EXPECT_EQ(e.Message(), "2");
    EXPECT_FALSE(e.GetExceptionFlag(0));
    // Exception pointers are equal when they refer to the same object, so this proves the link
    // leads to the first exception itself and not to a copy.
    EXPECT_EQ(e.Previous(), first);
  }
}

TEST(ExceptionsTest, BusErrorEndsTheProcessWith233) {
  EXPECT_EXIT(
      {
        StartExceptionHooks();
        raise(SIGBUS);
      },
      ::testing::ExitedWithCode(233), "");
}

// A read-only view of an empty file: touching it faults as a page of a lost
// network drive does.
const volatile char* EmptyMappedPage() {
  // A mapping may be longer than its file, but reading a page wholly past the end raises SIGBUS.
  // With an empty file that already happens at the first byte. If a step fails the result is null,
  // the caller does not touch it, and the child fails the test by not exiting.
  std::unique_ptr<os::File> file;
  if (os::OpenMappingBacking("", &file) != 0) return nullptr;
  void* view = nullptr;
  if (os::MapView(file->Fd(), 0, 4096, false, &view) != 0) return nullptr;
  file.release();  // the descriptor stays open in the dying child
  return static_cast<const volatile char*>(view);
}

// Global because the hook below is a lambda without captures and has to reach the page too.
const volatile char* gLostPage = nullptr;

// The message as it reaches people: UTF-8.
const std::string& InPageMessageUtf8() {
  // The u8 prefix fixes these bytes as UTF-8 whatever encoding the plain literals have. The cast
  // is needed where u8 literals are made of char8_t.
  static const std::string text = reinterpret_cast<const char*>(
      u8"Системе не удалось обеспечить программе доступ к области памяти.\r\n"
      u8"Ошибка могла возникнуть например при разрыве локальной сети,\r\n"
      u8"если программа находится на сетевом диске.\r\n"
      u8"Выполнение программы будет прервано.");
  return text;
}

TEST(ExceptionsTest, InPageFaultWritesTheMessageToStderrAndTheLogHookThenExits233) {
  InPageMessageUtf8();  // made before the fault
  // The hook marks on stderr that it got the text byte for byte.
  SetFatalLogHook([](const char* utf8, unsigned long length) {
    if (std::string(utf8, length) == InPageMessageUtf8()) {
      ssize_t ignored = write(STDERR_FILENO, "[hook]", 6);
      (void)ignored;
    }
  });
  // The pattern also fixes the order: the message reaches stderr first, and the hook's mark
  // follows it.
  const char* pattern = reinterpret_cast<const char*>(
      u8"Системе не удалось обеспечить.*Выполнение программы будет прервано\\.\n\\[hook\\]");
  EXPECT_EXIT(
      {
        StartExceptionHooks();
        gLostPage = EmptyMappedPage();
        if (gLostPage != nullptr) (void)gLostPage[0];
      },
      ::testing::ExitedWithCode(233), pattern);

  // The hook itself meets the lost page: the process still ends with 233,
  // not by the signal.
  SetFatalLogHook([](const char*, unsigned long) { (void)gLostPage[0]; });
  EXPECT_EXIT(
      {
        StartExceptionHooks();
        gLostPage = EmptyMappedPage();
        if (gLostPage != nullptr) (void)gLostPage[0];
      },
      ::testing::ExitedWithCode(233), "");
  SetFatalLogHook(nullptr);
}

}  // namespace
