// The log archive over a real log and libarchive: the checks of the
// parameters, the archive read back, the temporary copy that never stays,
// an existing archive kept when writing fails, and the 7z reader on
// damaged archives.
#include "uiframework/shell/log_archive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "lib/log/log_format.h"
#include "lib/log/log_print.h"
#include "platform/os/fault_fs.h"
#include "tests/support/log_runs.h"
#include "tests/support/temp_dir.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/shell/seven_zip.h"

namespace {

std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

tSDateTime At(int d, int m, int y, int32_t time) { return tSDateTime{DMYtoDate(d, m, y), time}; }

class LogArchive : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto header = &TestLogStartHeader;
    run1 = header("05/03/2020", "09:00:00") + "Заезд: комната 12\r\n" +
           FormatLogFinishFooter("05/03/2020", "09:30:00", 1, 1);
    run2 = header("06/03/2020", "10:00:00") + "Выезд: комната 12\r\n" +
           FormatLogFinishFooter("06/03/2020", "10:10:00", 1, 1);
    std::ofstream(dir / "prog.log", std::ios::binary) << run1 + run2;
    StartLogPrint(false);
    ChangeLogFileLocation(dir / "prog.log");
    std::filesystem::create_directory(dir / "TEMP");
    InstallAppEventHandler(kEvGetLocalDirName, LocalDirs());
    saved = MessageBoxWindowProc;
    answer = kMbResultYes;
    shown.clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      shown.push_back(text);
      return answer;
    };
  }
  void TearDown() override {
    MessageBoxWindowProc = saved;
    RemoveAppEventHandler(kEvGetLocalDirName, LocalDirs());
    StopLogPrint();
  }
  // The program's local folders are in the test's folder.
  TComEventHandler LocalDirs() {
    return ProcToEventHandler(this, [](void* self, TComEvent& event) {
      auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
      data->Result = static_cast<LogArchive*>(self)->dir / data->DirName;
      event.Handled = true;
    });
  }
  bool TempIsEmpty() { return std::filesystem::is_empty(dir / "TEMP"); }

  TempDir dir;
  std::string run1, run2;
  static inline int answer = kMbResultYes;
  static inline std::vector<std::string> shown;
  TMessageBoxWindowProc saved = nullptr;
};

TEST_F(LogArchive, TheParametersAreCheckedBeforeTheDialogCloses) {
  std::ofstream(dir / "old.7z") << "old";
  const struct {
    TLogArchiveParams params;
    int answer;
    const char* error;  // nil: accepted
    int asked;
  } cases[] = {
      {{"", true, {}, {}}, kMbResultYes, _SBadFileName, 0},
      {{dir / "a?b.7z", true, {}, {}}, kMbResultYes, _SBadFileName, 0},
      {{dir / "new.7z", false, At(6, 3, 2020, 10), At(6, 3, 2020, 9)},
       kMbResultYes,
       _SBadLogPeriod,
       0},
      {{dir / "new.7z", true, At(6, 3, 2020, 10), At(6, 3, 2020, 9)}, kMbResultYes, nullptr, 0},
      {{dir / "old.7z", true, {}, {}}, kMbResultNo, "", 1},  // No keeps the dialog silently
      {{dir / "old.7z", true, {}, {}}, kMbResultYes, nullptr, 1},
      {{"old.7z", true, {}, {}}, kMbResultYes, nullptr, 1},  // relative: the local folder
  };
  for (const auto& c : cases) {
    shown.clear();
    answer = c.answer;
    try {
      ValidateLogArchiveParams(c.params);
      EXPECT_EQ(c.error, nullptr) << c.params.ArchiveName;
    } catch (const EAbortValidation& e) {
      ASSERT_NE(c.error, nullptr) << c.params.ArchiveName;
      EXPECT_STREQ(e.what(), c.error);
    }
    ASSERT_EQ(shown.size(), static_cast<size_t>(c.asked)) << c.params.ArchiveName;
    if (c.asked != 0) {
      EXPECT_EQ(shown[0], "Файл \"" + (dir / "old.7z") + "\" уже существует. Переписать?");
    }
  }
  EXPECT_EQ(Read(dir / "old.7z"), "old") << "Yes replaces only by a whole new archive";
}

TEST_F(LogArchive, TheArchiveHoldsExactlyTheLogOfThePeriod) {
  const struct {
    TLogArchiveParams params;
    std::string content;
  } cases[] = {
      {{dir / "day.7z", false, At(6, 3, 2020, 0), At(6, 3, 2020, 23 * 3600)}, run2},
      {{"all.7z", true, {}, {}}, run1 + run2},
  };
  for (const auto& c : cases) {
    shown.clear();
    WriteLogArchive(c.params);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], "Архивация успешно завершена.");
    Owned<TSevenZipInArchive> archive = CreateInArchiveWrapper(kSevenZipFormatClass);
    archive->OpenFile(LogArchiveFileName(c.params.ArchiveName));
    ASSERT_EQ(archive->Items().size(), 1u);
    EXPECT_EQ(archive->Items()[0].Name, "prog.log");
    EXPECT_EQ(archive->Items()[0].Data, c.content);
    EXPECT_TRUE(TempIsEmpty());
  }
  try {
    WriteLogArchive({dir / "none.7z", false, At(1, 1, 2021, 0), At(2, 1, 2021, 0)});
    ADD_FAILURE() << "a period without runs";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), "В файле протокола отсутствуют записи за указаный период времени.");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "none.7z"));
}

TEST_F(LogArchive, AFailedWriteKeepsTheOldArchiveAndLeavesNoCopy) {
  std::ofstream(dir / "old.7z") << "old";
  {
    os::FaultFileSystem fs;
    os::ScopedFileSystem scoped(&fs);
    fs.FailWrite(2, ENOSPC);  // the copy of the log is written first, then the archive
    EXPECT_THROW(WriteLogArchive({dir / "old.7z", true, {}, {}}), ESevenZipArchivatorError);
  }
  EXPECT_EQ(Read(dir / "old.7z"), "old");
  EXPECT_TRUE(TempIsEmpty());
  std::filesystem::create_directory(dir / "folder.7z");
  EXPECT_THROW(WriteLogArchive({dir / "folder.7z", true, {}, {}}), ESevenZipArchivatorError);
  EXPECT_TRUE(TempIsEmpty());
}

TEST_F(LogArchive, TheReaderRefusesDamagedArchivesAndUnknownFormats) {
  try {
    CreateOutArchiveWrapper("{23170F69-40C1-278A-1000-000110010000}");
    ADD_FAILURE() << "only 7z is known";
  } catch (const ESevenZipArchivatorError& e) {
    EXPECT_STREQ(e.what(),
                 "Не удается запустить архиватор для работы с архивом.\r\nОтсутствует библиотека "
                 "7z.dll или имеющаяся библиотека несоответствующей версии.");
  }
  WriteLogArchive({dir / "good.7z", true, {}, {}});
  const std::string good = Read(dir / "good.7z");
  std::vector<std::string> damaged;
  for (size_t cut : {size_t{0}, size_t{6}, size_t{31}, good.size() / 2, good.size() - 1})
    damaged.push_back(good.substr(0, cut));
  for (size_t at : {size_t{8}, size_t{12}, size_t{32}, good.size() - 10}) {
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x5A);
    damaged.push_back(flipped);
  }
  // A damaged archive is refused, or (a byte that no check covers) read as
  // it was written: never wrong bytes and never a crash.
  for (size_t i = 0; i < damaged.size(); ++i) {
    std::ofstream(dir / "bad.7z", std::ios::binary | std::ios::trunc) << damaged[i];
    Owned<TSevenZipInArchive> archive = CreateInArchiveWrapper(kSevenZipFormatClass);
    try {
      archive->OpenFile(dir / "bad.7z");
      ASSERT_EQ(archive->Items().size(), 1u) << i;
      EXPECT_EQ(archive->Items()[0].Data, run1 + run2) << i;
    } catch (const ESevenZipArchivatorError& e) {
      EXPECT_EQ(e.Message(),
                "Архив \"" + (dir / "bad.7z") + "\" поврежден или имеет неизвестный формат.");
    }
  }
  EXPECT_THROW(CreateInArchiveWrapper(kSevenZipFormatClass)->OpenFile(dir / "absent.7z"),
               ESevenZipArchivatorError);
  Owned<TSevenZipInArchive> archive = CreateInArchiveWrapper(kSevenZipFormatClass);
  EXPECT_THROW(archive->OpenFile(dir / "good.7z", 10), ESevenZipArchivatorError)
      << "an item larger than the caller allows";
}

}  // namespace
