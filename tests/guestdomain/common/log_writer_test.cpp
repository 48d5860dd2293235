#include "guestdomain/common/log_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/exception.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs `write` on an open writer of a fresh protocol and returns the bytes.
template <class Body>
std::string Protocol(Body write) {
  TempDir dir;
  TLogWriter log(dir / "EXP_TER.TXT");
  log.Open();
  write(log);
  log.Close();
  return testsupport::ReadFile(dir / "EXP_TER.TXT");
}

std::string Lines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

TEST(LogWriterTest, ItemsWrapBelowTheWidthAndKeepLongWordsWhole) {
  std::string text;
  for (int i = 0; i < 20; ++i) text += "слово" + std::to_string(i % 10) + "xxx ";  // 10 each
  const std::string longWord(85, 'W');
  const std::string got = Protocol([&](TLogWriter& log) {
    log.WriteItem(text);
    log.WriteItem("до " + longWord + " после");
  });
  std::string expected;
  std::string first = " - ";
  for (int i = 0; i < 7; ++i) first += "слово" + std::to_string(i) + "xxx ";
  std::string second, third;
  for (int i = 7; i < 14; ++i) second += "слово" + std::to_string(i % 10) + "xxx ";
  for (int i = 14; i < 20; ++i) third += "слово" + std::to_string(i % 10) + "xxx ";
  EXPECT_EQ(got, Lines({first, second, third, " - до ", longWord + " ", "после"}));
  EXPECT_EQ(first.size(), 73u);
  EXPECT_EQ(text.size(), 200u);
}

TEST(LogWriterTest, TablesWithAndWithoutAFreeLastColumn) {
  const std::string boxed = Protocol([](TLogWriter& log) {
    log.TableStart({10, 20}, {"Файл", "Результат"}, {"", " ,"}, false);
    log.TableRow({"a.xml", "принят"}, true);
    log.TableRow({"b.xml", "отклонён,повтор через час"}, false);
    log.TableEnd();
  });
  EXPECT_EQ(boxed, Lines({".----------+--------------------.", "| Файл     | Результат          |",
                          "+----------+--------------------+", "| a.xml    | принят             |",
                          "| b.xml    | отклонён,повтор    |", "|          | через час          |",
                          "'----------+--------------------'", " "}));
  const std::string free = Protocol([](TLogWriter& log) {
    log.TableStart({10, 20}, {"Файл", "Ошибки"}, {}, true);
    log.TableRow({"c.xml", "первая строка, которая длиннее колонки\r\nвторая"}, true);
    log.TableEnd();
  });
  EXPECT_EQ(free,
            Lines({".----------+---------------------", "| Файл     | Ошибки             ",
                   "+----------+---------------------",
                   "| c.xml    | первая строка, которая длиннее колонки",
                   "|          | вторая             ", "'----------+---------------------", " "}));
}

TEST(LogWriterTest, HeadersAndTimeStampsAreCentredAndOpenAppends) {
  TempDir dir;
  {
    TLogWriter log(dir / "IMP_TER.TXT");
    log.Open();
    log.WriteHeader("Импорт");
    log.Close();
    log.Open();
    TDateTime at = 0, time = 0;
    TryEncodeDate(2026, 3, 5, at);
    TryEncodeTime(7, 5, 9, 0, time);
    log.TimeStamp(at + time);
    log.WriteHeader(std::string(81, 'x'));
    log.Close();
  }
  const std::string stamp = "Дата: 5 марта 2026 г., Время: 7:05:09";
  EXPECT_EQ(testsupport::ReadFile(dir / "IMP_TER.TXT"),
            Lines({std::string(37, ' ') + "Импорт",
                   std::string((80 - stamp.size()) / 2, ' ') + stamp, std::string(81, 'x')}));
  EXPECT_EQ(CalcEndFile(dir / "IMP_TER.TXT"), int64_t(43 + 2 + 21 + stamp.size() + 2 + 83));
  EXPECT_EQ(CalcEndFile(dir / "absent.txt"), 0);
  TLogWriter closed(dir / "x.txt");
  EXPECT_THROW(closed.Write("x"), EOSError);
  TLogWriter inFolder(dir.path());
  EXPECT_THROW(inFolder.Open(), EOSError);
}

}  // namespace
