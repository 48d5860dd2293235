// Exception reports: gathering at the raise, report texts in the program
// log, the exceptions writer and the extended-log event.
#include "lib/log/exception_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/bus/bus.h"
#include "core/core_unit.h"
#include "core/exceptions/exceptions.h"
#include "lib/lib_unit.h"
#include "lib/log/log_print.h"
#include "lib/progress/progress_events.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/rtl/logging.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

// Named frames of this program that a stack trace must show.
__attribute__((noinline)) void RaiseInReportTest(int mode) {
  // ELog marks the exception for the log. In these tests mode 1 gives a report with a stack, mode
  // 3 one without.
  RaiseAnnounced(ELog(EError("Отказ в тесте отчётов"), mode));
}

// noinline gives this function a frame of its own, which the trace test looks up by name.
__attribute__((noinline)) void CallerInReportTest(int mode) {
  RaiseInReportTest(mode);
  asm volatile("");  // keeps the call from becoming a jump
}

// The exception raised by CallerInReportTest(mode), as the catcher sees it.
std::exception_ptr Raised(int mode) {
  try {
    CallerInReportTest(mode);
  } catch (const Exception&) {
    // The exception_ptr keeps the exception alive after this handler ends, so its gathered
    // information can still be examined.
    return std::current_exception();
  }
  return nullptr;
}

// The reference is good only while an exception_ptr still holds the exception. p must not be null,
// and an exception not derived from Exception would leave this function uncaught.
const Exception& Of(const std::exception_ptr& p) {
  try {
    std::rethrow_exception(p);
  } catch (const Exception& e) {
    return e;
  }
}

std::string Report(const std::exception_ptr& p) {
  std::string text;
  GetExceptionDescription(Of(p), text);
  return text;
}

// Starts the core before the library for each test and stops them in reverse order. A test that
// stops the library midway has to start it again, since TearDown stops it once more.
class ExceptionReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCore();
    StartLib(false);
  }
  void TearDown() override {
    StopLib();
    StopCore();
  }
  bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(ExceptionReportTest, LoggedExceptionGoesToTheProgramLogWithNamedFrames) {
  TempDir dir;
  ChangeLogFileLocation(dir / "prog.log");
  std::exception_ptr p = Raised(1);
  ASSERT_TRUE(p);
  {
    // Of gives a const reference, so a modifiable clone is logged and its flag is checked
    // afterwards.
    std::unique_ptr<Exception> e = Of(p).Clone();
    LogException(*e);
    EXPECT_TRUE(e->GetExceptionFlag(2));
  }
  StopLib();
  std::ifstream in(dir / "prog.log", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The log file is in UTF-8 while the literals compared with it are in code page 1251, hence the
  // conversion.
  const std::string log = os::Utf8ToCp1251(bytes.str());
  // Restarted before the checks, because a failed ASSERT leaves the test at once and TearDown
  // expects a running library.
  StartLib(false);

  EXPECT_TRUE(Has(log, "Дата ")) << log;
  EXPECT_TRUE(Has(log, "  Исключение EError в модуле ")) << log;
  EXPECT_TRUE(Has(log, "  Отказ в тесте отчётов")) << log;
  EXPECT_TRUE(Has(log, "  Процесс $")) << log;
  EXPECT_TRUE(Has(log, "  Дамп кадров исключений:\r\n  Дамп стека:\r\n")) << log;
  // The trace starts at the raiser and names the callers, with places.
  const size_t dump = log.find("Дамп стека:");
  // Searching from the dump heading ignores the same name earlier in the report. Without a
  // heading, dump is npos, both searches fail and the ASSERTs end the test before substr(dump)
  // could throw.
  const size_t raiser = log.find("RaiseInReportTest", dump);
  const size_t caller = log.find("CallerInReportTest", dump);
  ASSERT_NE(raiser, std::string::npos) << log;
  ASSERT_NE(caller, std::string::npos) << log;
  EXPECT_LT(raiser, caller);
  EXPECT_TRUE(Has(log, "exception_report_test.cpp")) << log;
  // The frames of the raising machinery itself must not show up in the trace.
  EXPECT_FALSE(Has(log.substr(dump), "AnnounceRaise")) << log;
}

TEST_F(ExceptionReportTest, OnlyExceptionsMarkedForTheLogGetExtraInformation) {
  // Without ELog an EError is not logged: nothing gathered.
  try {
    RaiseAnnounced(EError("тихо"));
  } catch (const EError& e) {
    EXPECT_EQ(e.ExtraInfo(), nullptr);
    std::string text;
    GetExceptionDescription(e, text);
    // With no extra information the description is the bare message, without module, time or
    // process.
    EXPECT_EQ(text, "тихо");
  }
  // Mode 3: logged without dump: time and thread, no stack, no dump sections.
  std::exception_ptr p = Raised(3);
  TExceptionExtraInfo* info = ExtraInfoOf(Of(p));
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->StackTrace.empty());
  EXPECT_FALSE(Has(Report(p), "Дамп"));
  // Gathering locked: the information is there, the stack is not.
  ExceptionStackGatheringLocked = true;
  std::exception_ptr locked = Raised(1);
  // Unlocked right after the raise, before any ASSERT can leave the test, so that later tests
  // gather stacks again.
  ExceptionStackGatheringLocked = false;
  ASSERT_NE(ExtraInfoOf(Of(locked)), nullptr);
  EXPECT_TRUE(ExtraInfoOf(Of(locked))->StackTrace.empty());
  // Logging switched off: nothing gathered.
  SetExceptionLog(false);
  std::exception_ptr off = Raised(1);
  // This switch is global too, so it is restored before the result is checked.
  SetExceptionLog(true);
  EXPECT_EQ(Of(off).ExtraInfo(), nullptr);
}

TEST_F(ExceptionReportTest, ExceptionRaisedWhileHandlingAnotherNestsItsReport) {
  std::exception_ptr inner;
  try {
    CallerInReportTest(1);
  } catch (const Exception&) {
    // The second raise happens inside the handler, while the first exception is still being
    // handled; this is what makes the reports nest.
    try {
      RaiseAnnounced(ELog(EError("Вторая ошибка"), 1));
    } catch (const Exception&) {
      inner = std::current_exception();
    }
  }
  const std::string text = Report(inner);
  const size_t nested =
      text.find("\r\n  Исключение произошло при обработке следующего исключения:");
  ASSERT_NE(nested, std::string::npos) << text;
  EXPECT_LT(text.find("Вторая ошибка"), nested);
  // The outer report follows, each of its lines indented two more blanks.
  EXPECT_NE(text.find("\r\n    Отказ в тесте отчётов", nested), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n    Дамп стека:", nested), std::string::npos) << text;
}

TEST_F(ExceptionReportTest, ContextEntriesAndLongMessagesStayInTheReport) {
  EError e = ELog(EError(std::string(5000, 'x')), 1);
  // The context is added before the raise and must survive into the exception that is caught. The
  // report shows its name in brackets and its details two blanks deeper.
  AddExceptionContext(e, "Test.Where", "подробности");
  std::exception_ptr p;
  try {
    RaiseAnnounced(e);
  } catch (const Exception&) {
    p = std::current_exception();
  }
  const std::string text = Report(p);
  EXPECT_TRUE(Has(text, std::string(5000, 'x')));
  EXPECT_TRUE(Has(text, "\r\n  [Test.Where]\r\n    подробности\r\n"));
}

TEST_F(ExceptionReportTest, WriterWritesLoggedMessagesAndDiesWithItsStream) {
  EXPECT_THROW(TExceptionsWriter(nullptr), EError);
  Owned<TMemoryStream> stream(new TMemoryStream);
  new TExceptionsWriter(stream.get());  // freed with the stream
  try {
    RaiseAnnounced(EError("не в журнал"));
  } catch (const Exception&) {
  }
  // The exception was raised without ELog, so the writer leaves the stream empty.
  EXPECT_EQ(stream->Size(), 0);
  const std::string word = "слово ";
  std::string longMessage;
  // Twenty times six characters make 120, more than the 72 at which the writer wraps, so at least
  // one break must appear.
  for (int i = 0; i < 20; ++i) longMessage += word;
  try {
    RaiseAnnounced(ELog(EError("  " + longMessage), 1));
  } catch (const Exception&) {
  }
  const std::string written(stream->Memory(), stream->Size());
  EXPECT_EQ(written.substr(0, 4), "\r\n  ");
  EXPECT_TRUE(Has(written, "слово\r\n  слово"));  // wrapped at 72, indented 2
  // Seven bytes are five one-byte letters plus CR LF: the blank that ends longMessage is not
  // written.
  EXPECT_EQ(written.substr(written.size() - 7), "слово\r\n");
}

int gPreRaiseSeen = 0;
void CountPreRaise(void* /*data*/, TComEvent& event) {
  if (static_cast<tEvent_ExceptionPreRaise*>(event.Data)->E != nullptr) ++gPreRaiseSeen;
}

std::string gHandledHeader;
void TakeOverExtendedLog(void* /*data*/, TComEvent& event) {
  gHandledHeader = "kind " + std::to_string(static_cast<TEvent_ExtendedLog*>(event.Data)->Kind);
  // Marking the event handled keeps the report out of the ordinary log, which the unchanged line
  // count below confirms.
  event.Handled = true;
}

TEST_F(ExceptionReportTest, RaiseAnnouncesAndTheExtendedLogCanBeTakenOver) {
  InstallAppEventHandler(kEvExceptionPreRaise, ProcToEventHandler(&CountPreRaise));
  // The counter is global, so it is cleared before the one raise that is counted.
  gPreRaiseSeen = 0;
  std::exception_ptr p = Raised(1);
  EXPECT_EQ(gPreRaiseSeen, 1);
  RemoveAppEventHandler(kEvExceptionPreRaise, ProcToEventHandler(&CountPreRaise));

  LogCapture capture;
  std::unique_ptr<Exception> e = Of(p).Clone();
  LogExceptionIfNeed(*e);
  LogExceptionIfNeed(*e);  // logged once
  // The whole report, stack included, reaches the log as a single entry, and the second call adds
  // none.
  EXPECT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.Count("Дамп стека:"), 1);

  InstallAppEventHandler(kEvExtendedLog, ProcToEventHandler(&TakeOverExtendedLog));
  // Unlike LogExceptionIfNeed, this call still raises the event for an exception that was already
  // logged.
  LogException(*e);
  EXPECT_EQ(gHandledHeader, "kind 2");
  EXPECT_EQ(capture.lines().size(), 1u);
  RemoveAppEventHandler(kEvExtendedLog, ProcToEventHandler(&TakeOverExtendedLog));
}

TEST_F(ExceptionReportTest, ContractNamesTheCallersPlace) {
  try {
    Contract(false, "условие");
    FAIL();
  } catch (const ESContractViolated& e) {
    // The message must name this file, where Contract was called, and not the place where the
    // exception is raised.
    EXPECT_TRUE(Has(e.Message(), "условие\r\nСлужебная информация: модуль ")) << e.Message();
    EXPECT_TRUE(Has(e.Message(), "exception_report_test.cpp, строка ")) << e.Message();
  }
}

}  // namespace
