// The engine's last-error record.
#include "engine/base/error_info.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/base/exceptions.h"
#include "engine/base/status.h"
#include "tests/support/log_capture.h"

TEST(ErrorInfo, IoErrorClassifiesTheSystemCode) {
  struct Case {
    int16_t os;
    int16_t stored;
    int16_t errorClass;
  } cases[] = {
      {18, 2, 5},  {2, 2, 5},   {5, 5, 2},     {32, 32, 2}, {33, 33, 2},
      {59, 59, 2}, {37, 37, 1}, {38, 38, 3},   {8, 8, 4},   {14, 14, 4},
      {39, 39, 4}, {84, 84, 4}, {112, 112, 4}, {6, 6, 5},   {0, 0, 5},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Owned<tDBErrorInfo> e = MakeOwned<tDBErrorInfo>();
    e->IoError("/db/T.KSB", kFileOpRead, c.os);
    EXPECT_EQ(e->Info().OsCode, c.stored) << c.os;
    EXPECT_EQ(e->Info().ErrorClass, c.errorClass) << c.os;
    EXPECT_EQ(e->Info().Operation, kFileOpRead);
    EXPECT_EQ(e->Info().FileName, "/db/T.KSB");
  }
}

TEST(ErrorInfo, InfoMessagesAccumulateUntilRead) {
  Owned<tDBErrorInfo> e = MakeOwned<tDBErrorInfo>();
  e->InfoMessage(3, {int64_t{12}});
  e->InfoMessage(1, {int64_t{100}, std::string("/a"), int64_t{200}, std::string("/b")});
  e->InfoMessage(99, {});  // unknown: nothing
  std::string s;
  e->GetInfoMessage(s);
  EXPECT_EQ(s,
            "\r\nПроиндексировано 12 ключа(ей)"
            "\r\nТребуется 100 Кб на диске \"/a\" и 200 Kб на диске \"/b\".");
  e->GetInfoMessage(s);
  EXPECT_EQ(s, "");
}

TEST(ErrorInfo, SaveExceptionMapsToStatuses) {
  struct Case {
    std::function<void()> raise;
    tKsStatus status;
    std::string text;
    int16_t operation;
    size_t logged;  // messages in the log
  } cases[] = {
      {[] { throw EKSCException(12); }, -12, "", 0, 1},
      {[] { throw EKSCException(-80); }, -80, "", 0, 1},
      {[] { throw EDBUserBreak("stop"); }, -1, "stop", -1, 1},
      {[] { throw EDBFileStream("read failed"); }, -1, "read failed", 0, 1},
      {[] { throw EError("other"); }, kKsException, "other", 0, 0},
      {[] { throw std::runtime_error("std"); }, kKsException, "std", 0, 1},
      {[] { throw 42; }, kKsException, "", 0, 1},
  };
  for (const Case& c : cases) {
    LogCapture log;
    Owned<tDBErrorInfo> e = MakeOwned<tDBErrorInfo>();
    tKsStatus status = 0;
    try {
      c.raise();
    } catch (...) {
      status = e->SaveException();
    }
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(e->Info().ExceptionText, c.text);
    EXPECT_EQ(e->Info().Operation, c.operation);
    EXPECT_EQ(log.lines().size(), c.logged) << c.text;
    if (c.operation == -1) {
      EXPECT_EQ(e->Info().OsCode, 37);
      EXPECT_EQ(e->Info().ErrorClass, 1);
    }
  }
}
