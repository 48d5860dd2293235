#include "guestdomain/import/import_file_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/sys/identity.h"
#include "guestdomain/common/base64_files.h"
#include "guestdomain/import/base_xml_importer.h"
#include "guestdomain/import/import_errors.h"
#include "platform/os/handle.h"
#include "platform/rtl/format.h"
#include "tests/guestdomain/import/mail_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using mailfixture::Members;
using testsupport::ReadFile;
using testsupport::WriteFile;

constexpr char kGood[] = "<ok/>";
constexpr char kBad[] = "<refused/>";

// Accepts the files whose text is kGood; the protocol is the test's to read.
// Holding, it reads each file through the source, which then holds the
// archives' files in memory.
class TestImporter : public TBaseXMLImporter {
 public:
  explicit TestImporter(bool Signatures, bool Holding = false)
      : TBaseXMLImporter(nullptr, "IMP_TEST.TXT") {
    signatures_ = Signatures;
    CreateFileSource("MAIL", "SAVE", "ERROR");
    FileSource->HoldXmlItems = Holding;
  }
  std::vector<std::string> seen;

 protected:
  bool ProcessFile(const std::string& FileName) override {
    seen.push_back(fs::path(FileName).filename().string());
    const std::string text =
        FileSource->HoldXmlItems ? FileSource->ReadImportFile(FileName) : ReadFile(FileName);
    return text == kGood;
  }
  Owned<TImportFileSource> InstanceFileSource(const std::string& In, const std::string& Save,
                                              const std::string& Error) override {
    if (signatures_) return MakeOwned<TImportFileSourceWithSignatures>(In, Save, Error);
    return TBaseXMLImporter::InstanceFileSource(In, Save, Error);
  }
  void WriteToLog() override {}

 private:
  bool signatures_ = false;
};

class ImportFileSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = StartDirectory;
    root_ = dir_.path() + "/data";
    fs::create_directories(root_ + "/MAIL");
    StartDirectory = root_;
  }
  void TearDown() override { StartDirectory = saved_; }

  void Mail(const std::string& name, const std::string& bytes) {
    WriteFile(root_ + "/MAIL/" + name, bytes);
  }
  // Every file under the data folder, relative to it, except the temporary
  // folder (which must be empty) and the log.
  std::set<std::string> Files() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir_.path())) {
      if (!entry.is_regular_file()) continue;
      files.insert(fs::relative(entry.path(), root_).generic_string());
    }
    return files;
  }

  TempDir dir_;
  std::string root_;
  std::string saved_;
};

// The whole road of a delivery: where every file ends and what the protocol
// says about it.
TEST_F(ImportFileSourceTest, SortsEveryDeliveryIntoSaveAndError) {
  Mail("good.xml", kGood);
  Mail("bad.xml", kBad);
  Mail("a.xml", kGood);
  Mail("a.xml.p7s", "signature");
  Mail("mixed.zip", mailfixture::Zip({{"dir/", ""},
                                      {"dir/sub.xml", kGood},
                                      {"note.txt", "text"},
                                      {"m1.xml", kGood},
                                      {"m2.xml", kBad}}));
  WriteFile(dir_ / "a.zip", mailfixture::Zip({{"b64.xml", kGood}}));
  FileToBase64(dir_ / "a.zip", root_ + "/MAIL/a.zip.b64", std::string());
  fs::remove(dir_ / "a.zip");
  Mail("broken.b64", "not base64 at all!");
  Mail("s.7z", mailfixture::SevenZip({{"s7.xml", kGood}}));
  Mail("r.rar", mailfixture::Rar({{"r1.xml", kGood}, {"r2.xml", kBad}}));
  Mail("c.zip",
       mailfixture::Zip({{"d.zip", mailfixture::Zip({{"d.xml", kGood}})}, {"d.zip.sig", "sig"}}));
  Mail("x.zip", mailfixture::Zip({{"x.xml", kGood}, {"x.xml.sig", "sig"}}));
  Mail("evil.zip", mailfixture::Zip({{"../../x.zip", mailfixture::Zip({{"e.xml", kGood}})},
                                     {"../../x.zip.sig", "sig"}}));
  Mail("empty.zip", mailfixture::Zip({}));

  TestImporter importer(true);
  importer.Execute();

  const std::set<std::string> expected = {
      "SAVE/good.xml",  "ERROR/bad.xml",    "SAVE/a.xml",        "SAVE/a.xml.p7s",
      "SAVE/mixed.zip", "ERROR/mixed.zip",  "SAVE/mixed/m1.xml", "ERROR/mixed/m2.xml",
      "SAVE/a.zip",     "ERROR/broken.b64", "SAVE/s.7z",         "SAVE/r.rar",
      "ERROR/r.rar",    "SAVE/r/r1.xml",    "ERROR/r/r2.xml",    "SAVE/c.zip",
      "SAVE/x.zip",     "ERROR/x.zip",      "ERROR/evil.zip",    "ERROR/empty.zip"};
  EXPECT_EQ(Files(), expected);
  EXPECT_TRUE(fs::is_empty(root_ + "/MAIL"));
  EXPECT_TRUE(fs::is_empty(root_ + "/TEMP/IMP_TEMP"));

  std::vector<std::string> seen = importer.seen;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen,
            (std::vector<std::string>{"a.xml", "b64.xml", "bad.xml", "d.xml", "good.xml", "m1.xml",
                                      "m2.xml", "r1.xml", "r2.xml", "s7.xml", "x.xml"}));

  std::vector<std::string> messages = importer.FileSource->Messages();
  std::sort(messages.begin(), messages.end());
  std::vector<std::string> expectedMessages = {
      "Архив \"empty.zip\" не содержит принимаемых файлов.",
      "В архиве \"evil.zip\" обнаружен ошибочный элемент \"../../x.zip\".",
      "В архиве \"evil.zip\" обнаружен ошибочный элемент \"../../x.zip.sig\".",
      "В архиве \"mixed.zip\" обнаружен ошибочный элемент \"dir/\".",
      "В архиве \"mixed.zip\" обнаружен ошибочный элемент \"dir/sub.xml\".",
      "В архиве \"mixed.zip\" обнаружен ошибочный элемент \"note.txt\".",
      "В архиве \"x.zip\" обнаружен ошибочный элемент \"x.xml.sig\".",
      "Файл \"broken.b64\" не принят. Произошла ошибка при декодировании файла. Обратитесь к "
      "разработчику!"};
  std::sort(expectedMessages.begin(), expectedMessages.end());
  EXPECT_EQ(messages, expectedMessages);
}

// Truncated and corrupted archives are refused with their message and go to
// the error folder whole; nothing crashes and nothing is imported from them.
TEST_F(ImportFileSourceTest, DamagedArchivesGoToErrorWithTheirMessage) {
  const std::string zip = mailfixture::Zip({{"z.xml", kGood}});
  const std::string sevenZip = mailfixture::SevenZip({{"s.xml", kGood}});
  const std::string rar = mailfixture::Rar({{"r.xml", kGood}});
  std::string flipped = rar;
  flipped[flipped.size() / 2] ^= 0x5A;
  const std::map<std::string, std::string> damaged = {
      {"cut.zip", zip.substr(0, zip.size() / 2)},
      {"cut.7z", sevenZip.substr(0, sevenZip.size() - 10)},
      {"cut.rar", rar.substr(0, rar.size() - 12)},
      {"flipped.rar", flipped},
      {"head.zip", "PK\x03\x04"},
      {"text.zip", "plain text, no archive"},
  };
  for (const auto& [name, bytes] : damaged) Mail(name, bytes);
  TestImporter importer(true);
  importer.Execute();
  EXPECT_TRUE(importer.seen.empty());
  for (const auto& [name, bytes] : damaged) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFile(root_ + "/ERROR/" + name), bytes);
    const auto& messages = importer.FileSource->Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(),
                        "Архив \"" + name + "\" имеет неверный формат или повреждён."),
              messages.end());
  }
  EXPECT_TRUE(fs::is_empty(root_ + "/MAIL"));
}

// Items named outside the temporary folder (absolute, with a drive or a ".."
// step) and links are erroneous items: named in the protocol, never written,
// while the archive's plain files are imported.
TEST_F(ImportFileSourceTest, ItemsNamedOutsideTheFolderAndLinksAreErroneousItems) {
  Mail("absolute.zip", mailfixture::Zip({{"a.xml", kGood}, {"/tmp/x.xml", kGood}}));
  Mail("up.7z",
       mailfixture::SevenZip({{"b.xml", kGood}, {"C:x.xml", kGood}, {"d/../../x.xml", kGood}}));
  Mail("link.zip", mailfixture::ZipWithLink({{"c.xml", kGood}}, "d.xml", "/etc/passwd"));
  TestImporter importer(false);
  importer.Execute();
  std::vector<std::string> seen = importer.seen;
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"a.xml", "b.xml", "c.xml"}));
  std::set<std::string> messages(importer.FileSource->Messages().begin(),
                                 importer.FileSource->Messages().end());
  EXPECT_EQ(messages, (std::set<std::string>{
                          "В архиве \"absolute.zip\" обнаружен ошибочный элемент \"/tmp/x.xml\".",
                          "В архиве \"up.7z\" обнаружен ошибочный элемент \"C:x.xml\".",
                          "В архиве \"up.7z\" обнаружен ошибочный элемент \"d/../../x.xml\".",
                          "В архиве \"link.zip\" обнаружен ошибочный элемент \"d.xml\"."}));
  EXPECT_EQ(Files(), (std::set<std::string>{"SAVE/absolute.zip", "ERROR/absolute.zip", "SAVE/up.7z",
                                            "ERROR/up.7z", "SAVE/link.zip", "ERROR/link.zip"}));
  EXPECT_TRUE(fs::is_empty(root_ + "/TEMP/IMP_TEMP"));
}

// An archive from outside that breaks a limit is refused whole: one protocol
// line names it and the rule, it goes to the error folder as it came, and
// none of its files is imported, also those ahead of the fault.
TEST_F(ImportFileSourceTest, AnArchiveBeyondTheLimitsIsRefusedWholeNamingTheRule) {
  using ull = unsigned long long;
  const std::string many(900, 'x');
  struct Case {
    std::string name, bytes, rule;
  } cases[] = {
      {"many.zip",
       mailfixture::Zip({{"1.xml", kGood}, {"2.xml", kGood}, {"3.xml", kGood}, {"4.xml", kGood}}),
       Format(_SRuleTooManyItems, ull(3))},
      {"big.rar", mailfixture::Rar({{"a.xml", kGood}, {"big.xml", std::string(1001, 'x')}}),
       Format(_SRuleItemTooLarge, "big.xml", ull(1000))},
      {"total.zip", mailfixture::Zip({{"1.xml", many}, {"2.xml", many}, {"3.xml", many}}),
       Format(_SRuleTotalTooLarge, ull(2000))},
      // The headers claim 10 bytes; the data itself passes the bound while it
      // is unpacked, after a good file was.
      {"lying.rar",
       mailfixture::Rar({{"a.xml", kGood}, {"lie.xml", std::string(5000, 'y')}}, "lie.xml", 10),
       Format(_SRuleItemTooLarge, "lie.xml", ull(1000))},
  };
  for (const Case& c : cases) Mail(c.name, c.bytes);
  TestImporter importer(false);
  importer.FileSource->Limits = {1000, 1000, 2000, 3, 100};
  importer.Execute();
  EXPECT_EQ(importer.seen, std::vector<std::string>{});
  std::set<std::string> expectedFiles, messages, expectedMessages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadFile(root_ + "/ERROR/" + c.name), c.bytes);
    expectedFiles.insert("ERROR/" + c.name);
    expectedMessages.insert(Format(_SArchiveRefused, c.name.c_str(), c.rule.c_str()));
  }
  EXPECT_EQ(Files(), expectedFiles);
  for (const std::string& line : importer.FileSource->Messages()) messages.insert(line);
  EXPECT_EQ(messages, expectedMessages);
  EXPECT_TRUE(fs::is_empty(root_ + "/TEMP/IMP_TEMP"));
}

// A 2 MB ZIP that unpacks to 2 GiB under the shipped limits: refused by its
// ratio while the process never holds more than a small part of it. Run in
// a child of its own, whose peak resident memory is set back to what it
// holds at its start (a fork inherits the parent's pages and peak), so that
// the peak's rise over that start tells of this import.
TEST_F(ImportFileSourceTest, AZipBombIsRefusedWithinLittleMemory) {
  const std::string bomb = mailfixture::ZipOfZeros(64, uint64_t{32} << 20);
  ASSERT_LT(bomb.size(), size_t{3} << 20);
  Mail("bomb.zip", bomb);
  const auto statusKiB = [](const char* Key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind(Key, 0) == 0) return std::stol(line.substr(std::string(Key).size()));
    return 0L;
  };
  ChildProcess child([&] {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long start = statusKiB("VmRSS:");
    TestImporter importer(false);
    importer.Execute();
    // Its items keep the bound of one item; together they pass 100 times
    // the archive's size long before the bound of their sum.
    const std::vector<std::string> refused = {
        Format(_SArchiveRefused, "bomb.zip", Format(_SRuleRatioTooHigh, 100ull).c_str())};
    if (importer.FileSource->Messages() != refused) return 2;
    return statusKiB("VmHWM:") - start < 200 * 1024 ? 0 : 3;
  });
  EXPECT_EQ(child.Join(), 0) << "2: not refused, 3: peak memory of 200 MB passed";
  EXPECT_EQ(Files(), std::set<std::string>{"ERROR/bomb.zip"});
}

// A file that another process holds open is neither imported nor moved; the
// next run takes it.
TEST_F(ImportFileSourceTest, HeldFileWaitsForALaterRun) {
  Mail("held.xml", kGood);
  Mail("held.zip", mailfixture::Zip({{"z.xml", kGood}}));
  Mail("free.xml", kGood);
  {
    os::FileHandle xml = os::kInvalidHandle, zip = os::kInvalidHandle;
    ASSERT_EQ(os::OpenWithMode(root_ + "/MAIL/held.xml", 0x2 | 0x20, &xml), 0);
    ASSERT_EQ(os::OpenWithMode(root_ + "/MAIL/held.zip", 0x2 | 0x20, &zip), 0);
    ChildProcess child([&] {
      TestImporter importer(false);
      importer.Execute();
      return importer.seen == std::vector<std::string>{"free.xml"} ? 0 : 1;
    });
    EXPECT_EQ(child.Join(), 0);
    os::CloseFileHandle(xml);
    os::CloseFileHandle(zip);
  }
  EXPECT_EQ(Files(), (std::set<std::string>{"MAIL/held.xml", "MAIL/held.zip", "SAVE/free.xml"}));
  TestImporter later(false);
  later.Execute();
  EXPECT_EQ(Files(), (std::set<std::string>{"SAVE/free.xml", "SAVE/held.xml", "SAVE/held.zip"}));
}

// Nothing to import: no batch, the loose files of other kinds stay.
TEST_F(ImportFileSourceTest, EmptyMailGivesNoBatch) {
  Mail("only.p7s", "signature");
  TestImporter importer(true);
  importer.Execute();
  EXPECT_TRUE(importer.seen.empty());
  EXPECT_EQ(Files(), (std::set<std::string>{"MAIL/only.p7s"}));
}

// Held or written, the archives' files end alike: where a batch keeps them
// they land byte for byte, a later item of a name replaces an earlier one,
// and nothing is left in the temporary folder.
TEST_F(ImportFileSourceTest, HeldFilesLandWhereTheirBatchKeepsThem) {
  for (const bool holding : {false, true}) {
    SCOPED_TRACE(holding ? "held" : "written");
    fs::remove_all(root_);
    fs::create_directories(root_ + "/MAIL");
    Mail("loose.xml", kGood);
    Mail("mixed.zip", mailfixture::Zip({{"m1.xml", kGood}, {"m2.xml", kBad}, {"n.txt", "t"}}));
    Mail("good.zip", mailfixture::Zip({{"g1.xml", kGood}, {"g2.xml", kGood}}));
    Mail("twice.zip", mailfixture::Zip({{"t.xml", kBad}, {"t.xml", kGood}, {"u.xml", kBad}}));
    Mail("c.zip",
         mailfixture::Zip({{"d.zip", mailfixture::Zip({{"d.xml", kGood}, {"e.xml", kBad}})},
                           {"d.zip.sig", "sig"}}));
    Mail("x.zip", mailfixture::Zip({{"x.xml", kGood}, {"x.xml.sig", "sig"}}));
    TestImporter importer(true, holding);
    importer.Execute();
    std::vector<std::string> seen = importer.seen;
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"d.xml", "e.xml", "g1.xml", "g2.xml", "loose.xml",
                                              "m1.xml", "m2.xml", "t.xml", "u.xml", "x.xml"}));
    EXPECT_EQ(Files(),
              (std::set<std::string>{
                  "SAVE/loose.xml", "SAVE/mixed.zip", "ERROR/mixed.zip", "SAVE/mixed/m1.xml",
                  "ERROR/mixed/m2.xml", "SAVE/good.zip", "SAVE/twice.zip", "ERROR/twice.zip",
                  "SAVE/twice/t.xml", "ERROR/twice/u.xml", "SAVE/c.zip", "ERROR/c.zip",
                  "SAVE/c/d.xml", "ERROR/c/e.xml", "SAVE/x.zip", "ERROR/x.zip"}));
    EXPECT_EQ(ReadFile(root_ + "/SAVE/c/d.xml"), kGood);
    EXPECT_EQ(ReadFile(root_ + "/SAVE/mixed/m1.xml"), kGood);
    EXPECT_EQ(ReadFile(root_ + "/ERROR/mixed/m2.xml"), kBad);
    EXPECT_EQ(ReadFile(root_ + "/SAVE/twice/t.xml"), kGood);
    EXPECT_TRUE(fs::is_empty(root_ + "/TEMP/IMP_TEMP"));
  }
}

// Items are held while they fit the budget together: the item that passes
// it goes to its spool file whole, with what it had held, and a later item
// that still fits is held again.
TEST(ImportFileSource, HeldItemsSpoolWholeOncePastTheirBudget) {
  TempDir dir;
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  const std::string after(150000, 'd');
  TSevenZipInArchive reader(kZipFormatClass);
  reader.SetSpoolFolder(dir.path() + "/");
  reader.SetHeldBytes(100000);
  reader.OpenBytes(
      mailfixture::Zip({{"a.xml", "small"}, {"big.xml", big}, {"c.xml", "tail"}, {"d.xml", after}}),
      "z.zip");
  const auto& items = reader.Items();
  ASSERT_EQ(items.size(), 4u);
  const std::pair<std::string, std::string> held[] = {
      {"small", ""}, {"", big}, {"tail", ""}, {"", after}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(items[i].Name);
    EXPECT_EQ(items[i].Data, held[i].first);
    EXPECT_EQ(items[i].DataFile.empty(), held[i].second.empty());
    if (!items[i].DataFile.empty()) EXPECT_EQ(ReadFile(items[i].DataFile), held[i].second);
  }
}

TEST(ImportFileSource, FormatBySignature) {
  TempDir dir;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {std::string("PK\x03\x04rest", 8), kZipFormatClass},
      {std::string("PK\x05\x06\0\0", 6), kZipFormatClass},
      {std::string("7z\xBC\xAF\x27\x1C", 6), kSevenZipFormatClass},
      {std::string("Rar!\x1A\x07", 6), kRarFormatClass},
      {std::string("Rar!\x1A", 5), kNullFormatClass},
      {std::string("PK\x03\x05xx", 6), kNullFormatClass},
      {std::string(), kNullFormatClass},
  };
  for (const auto& [bytes, format] : cases) {
    WriteFile(dir / "f", bytes);
    EXPECT_EQ(TArchiveForImport(dir / "f").FindFileFormat(), format) << testsupport::Hex(bytes);
  }
  EXPECT_EQ(TArchiveForImport(dir / "absent").FindFileFormat(), kNullFormatClass);
}

TEST(ImportFileNames, CheckXMLFileExtAndParseDateTimeStringE) {
  for (const char* good : {"a.xml", "A.XML", "/m/b.Xml"}) EXPECT_NO_THROW(CheckXMLFileExt(good));
  for (const char* bad : {"a.xm", "a.xml.p7s", "xml", "/m.xml/a", ""})
    EXPECT_THROW(CheckXMLFileExt(bad), EImportXMLInvalidFileNameStructure) << bad;

  const tSDateTime value = ParseDateTimeStringE("20261218153007");
  EXPECT_EQ(value.Date, DMYtoDate(18, 12, 2026));
  EXPECT_EQ(value.Time, 15 * 3600 + 30 * 60 + 7);
  for (const char* bad : {"2026121815300", "202612181530070", "20261218256007"})
    EXPECT_THROW(ParseDateTimeStringE(bad), EImportXMLInvalidFileNameStructure) << bad;
  // A wrong date is the core's date error.
  EXPECT_THROW(ParseDateTimeStringE("20261318153007"), Exception);
  EXPECT_FALSE(IsBareFileName("../x.xml"));
  EXPECT_FALSE(IsBareFileName(".."));
  EXPECT_FALSE(IsBareFileName("/abs.xml"));
  EXPECT_TRUE(IsBareFileName("x.xml"));
}

}  // namespace
