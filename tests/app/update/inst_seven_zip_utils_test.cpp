#include "app/update/inst_seven_zip_utils.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/core_unit.h"
#include "lib/lib_unit.h"
#include "platform/os/random.h"
#include "tests/lib/progress/progress_display.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/seven_zip.h"

namespace {

using progress_test::TDisplay;

std::string MakeArchive(const std::string& file,
                        const std::vector<std::pair<std::string, std::string>>& items) {
  Owned<TSevenZipOutArchive> out = CreateOutArchiveWrapper(kSevenZipFormatClass);
  for (const auto& [name, data] : items) out->AddItem(name, data);
  out->SaveToFile(file);
  return file;
}

std::string RandomBytes(size_t n) {
  std::string bytes(n, '\0');
  os::FillRandom(bytes.data(), bytes.size());
  return bytes;
}

class ExtractFileFrom7zTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCore();
    StartLib(false);
    progress_test::gClock.Set(10000);
  }
  void TearDown() override {
    StopLib();
    StopCore();
  }
  os::ScopedClock useClock_{&progress_test::gClock};
  TempDir dir_;
};

TEST_F(ExtractFileFrom7zTest, FindsTheWholeItemPathWithoutRegardToCase) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> items;
    const char* wanted;
    bool found;
    const char* data;
  } kCases[] = {
      {"capitals",
       {{"db/exe/update.exe", "exe"}, {"PARAMS.INI", "[PARAMETERS]"}},
       "params.ini",
       true,
       "[PARAMETERS]"},
      {"first of two",
       {{"Params.ini", "first"}, {"params.INI", "second"}},
       "params.ini",
       true,
       "first"},
      {"in a folder only", {{"db/params.ini", "nested"}}, "params.ini", false, ""},
      {"folder path", {{"db/exe/update.exe", "exe"}}, "DB/EXE/UPDATE.EXE", true, "exe"},
      {"Windows folder path", {{"db/exe/update.exe", "exe"}}, "db\\exe\\update.exe", true, "exe"},
      {"empty item", {{"params.ini", ""}}, "params.ini", true, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string archive = MakeArchive(dir_ / "package.upd", c.items);
    const std::string target = dir_ / "params.out";
    std::remove(target.c_str());
    EXPECT_EQ(ExtractFileFrom7z(archive, c.wanted, target), c.found);
    if (c.found)
      EXPECT_EQ(testsupport::ReadFile(target), c.data);
    else
      EXPECT_FALSE(std::filesystem::exists(target));
  }
}

TEST_F(ExtractFileFrom7zTest, OverwritesTheTarget) {
  const std::string data = RandomBytes(300000);
  const std::string archive = MakeArchive(dir_ / "a.7z", {{"update.exe", data}});
  const std::string target = dir_ / "update.exe";
  testsupport::WriteFile(target, std::string(500000, 'x'));
  ASSERT_TRUE(ExtractFileFrom7z(archive, "update.exe", target));
  EXPECT_EQ(testsupport::ReadFile(target), data);
}

// A missing archive, every cut of a real one and bytes flipped across it:
// the archive's error or an answer, never a crash.
TEST_F(ExtractFileFrom7zTest, DamagedArchivesRaiseTheArchiveError) {
  EXPECT_THROW(ExtractFileFrom7z(dir_ / "none.7z", "params.ini", dir_ / "out"),
               ESevenZipArchivatorError);
  const std::string bytes = testsupport::ReadFile(
      MakeArchive(dir_ / "good.7z", {{"params.ini", "[PARAMETERS]\r\nMinVersion=1.0.0.0\r\n"},
                                     {"db/exe/instadd.dll", RandomBytes(2000)}}));
  const std::string bad = dir_ / "bad.7z";
  auto use = [&](const std::string& damaged) {
    testsupport::WriteFile(bad, damaged);
    try {
      ExtractFileFrom7z(bad, "params.ini", dir_ / "out");
    } catch (const ESevenZipArchivatorError& e) {
      EXPECT_NE(e.Message().find(bad), std::string::npos) << e.Message();
    }
  };
  for (size_t n = 0; n < bytes.size(); n += 13) use(bytes.substr(0, n));
  for (size_t i = 0; i < bytes.size(); i += 5) {
    std::string damaged = bytes;
    damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
    use(damaged);
  }
  testsupport::WriteFile(bad, "");
  EXPECT_THROW(ExtractFileFrom7z(bad, "params.ini", dir_ / "out"), ESevenZipArchivatorError);
}

// Item names are UTF-8 in the package: a Cyrillic name is found also when
// the process runs in the C locale.
TEST_F(ExtractFileFrom7zTest, CyrillicNamesAreFoundInTheCLocale) {
  const std::string archive =
      MakeArchive(dir_ / "a.upd", {{"db/exe/Программа.exe", "программа"}, {"params.ini", "x"}});
  const std::string saved = setlocale(LC_ALL, nullptr);
  setlocale(LC_ALL, "C");
  const bool found = ExtractFileFrom7z(archive, "db\\exe\\программа.exe", dir_ / "out");
  setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(found);
  EXPECT_EQ(testsupport::ReadFile(dir_ / "out"), "программа");
}

// The peak of the process's resident memory while the last reset (the
// kernel's own high-water mark), and its present size, in kB.
long StatusKb(const char* Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(Key, 0) == 0) return std::stol(line.substr(std::strlen(Key)));
  return -1;
}

// A large item goes to its target by blocks: the process's peak memory
// stays far below the item's size. The package is written by libarchive
// itself, block by block, stored without compression so that nothing but
// the reading is measured.
TEST_F(ExtractFileFrom7zTest, LargeItemsStreamToTheTarget) {
  constexpr size_t kItem = size_t{100} << 20;
  const std::string package = dir_ / "big.upd";
  {
    archive* writer = archive_write_new();
    ASSERT_EQ(archive_write_set_format_7zip(writer), ARCHIVE_OK);
    ASSERT_EQ(archive_write_set_format_option(writer, "7zip", "compression", "store"), ARCHIVE_OK);
    ASSERT_EQ(archive_write_open_filename(writer, package.c_str()), ARCHIVE_OK);
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, "db/exe/setup.bin");
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(kItem));
    ASSERT_EQ(archive_write_header(writer, entry), ARCHIVE_OK);
    std::string block(1 << 20, '\0');
    for (size_t at = 0; at < kItem; at += block.size()) {
      for (size_t i = 0; i < block.size(); i += 4096) block[i] = static_cast<char>(at >> 20);
      ASSERT_EQ(archive_write_data(writer, block.data(), block.size()),
                static_cast<la_ssize_t>(block.size()));
    }
    archive_entry_free(entry);
    ASSERT_EQ(archive_write_close(writer), ARCHIVE_OK);
    archive_write_free(writer);
  }
  // Writing 5 resets the high-water mark to the present size.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long base = StatusKb("VmRSS:");
  ASSERT_TRUE(ExtractFileFrom7z(package, "db/exe/setup.bin", dir_ / "setup.bin"));
  const long peak = StatusKb("VmHWM:");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "setup.bin"), kItem);
  EXPECT_LT(peak - base, static_cast<long>(kItem / 1024 / 4)) << "base " << base << " kB";
}

// The application answers the window request with a progress on `display`.
void CreateWithDisplay(void* data, TComEvent& event) {
  auto* request = static_cast<tEvent_CreateProgress*>(event.Data);
  request->Result = new tProgress;
  static_cast<TDisplay*>(data)->Attach(request->Result);
}

TEST_F(ExtractFileFrom7zTest, ProgressWindowWaitsAndCancelStops) {
  Owned<TDisplay> display(new TDisplay);
  const auto handler = ProcToEventHandler(display.get(), &CreateWithDisplay);
  InstallAppEventHandler(kEvCreateProgress, handler);
  const std::string archive =
      MakeArchive(dir_ / "big.upd", {{"setup.bin", RandomBytes(3 << 20)}, {"params.ini", "x"}});

  ASSERT_TRUE(ExtractFileFrom7z(archive, "params.ini", dir_ / "params.ini"));
  ASSERT_FALSE(display->texts.empty());
  EXPECT_EQ(display->texts.front(), "Разархивация файла " + archive);
  EXPECT_FALSE(display->Visible());  // the clock stood still: no 2 s passed
  EXPECT_TRUE(display->switches[std::string(kEvProgressSwitch2)]);  // cancel allowed
  ASSERT_FALSE(display->ratios.empty());
  EXPECT_FLOAT_EQ(display->ratios.back(), 1.0f);

  display->cancel = true;
  EXPECT_THROW(ExtractFileFrom7z(archive, "params.ini", dir_ / "cancelled.ini"), EAbort);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "cancelled.ini"));
  RemoveAppEventHandler(kEvCreateProgress, handler);
}

}  // namespace
