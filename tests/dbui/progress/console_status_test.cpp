#include "dbui/progress/console_status.h"

#include <gtest/gtest.h>

#include "lib/progress/progress.h"

namespace {

struct Sink {
  std::string out;
  void Take(const std::string& s) { out += s; }
};

struct StatusFixture {
  StatusFixture() : status(new tConsoleStatus(TConsoleStatusWriter::Bind<&Sink::Take>(&sink))) {
    progress = CreateProgress(status);
  }
  std::string Take() { return std::exchange(sink.out, std::string()); }
  Sink sink;
  Owned<tConsoleStatus> status;
  Owned<tProgress> progress;
};

TEST(ConsoleStatus, LongStatusIsCutTo72Characters) {
  StatusFixture f;
  std::string text(80, 'x');
  f.progress->SetText(text);
  EXPECT_EQ(f.Take(), std::string(72, 'x') + "...     ");
  // A header goes on a line of its own; the old line is cleared first.
  f.progress->SetText("Архивирование\r\nТаблица");
  EXPECT_EQ(f.Take(), "\r" + std::string(90, ' ') + "\rАрхивирование\r\n\r" + std::string(90, ' ') +
                          "\rТаблица     ");
  f.progress->SetText("");
  EXPECT_EQ(f.Take(), "\r" + std::string(17, ' ') + "\rОбработка...");
}

TEST(ConsoleStatus, PercentIsDrawnOncePerValue) {
  StatusFixture f;
  f.progress->SetText("Копирование");
  f.Take();
  f.progress->SetRatio(0.424f);
  EXPECT_EQ(f.Take(), "\b\b\b\b\b     \b\b\b\b\b  42%");
  f.progress->SetRatio(0.42f);  // the same percent draws nothing
  EXPECT_EQ(f.Take(), "");
  EXPECT_TRUE(f.progress->GetSwitch(3));
  f.progress->SetSwitch(3, false);
  EXPECT_EQ(f.Take(), "\b\b\b\b\b     \b\b\b\b\b");
  f.progress.reset();  // the display lets go of a freed progress
  f.status.reset();
  EXPECT_EQ(f.sink.out, "\r" + std::string(21, ' ') + "\r");
}

}  // namespace
