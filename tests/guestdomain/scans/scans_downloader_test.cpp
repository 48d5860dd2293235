#include "guestdomain/scans/scans_downloader.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/sys/files.h"
#include "guestdomain/scans/scan_codecs.h"
#include "platform/classes/fields.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/guestdomain/scans/scan_pictures.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/request_text.h"

namespace {

// The scans table as the registrations keep it: a key, the registration,
// the time of entry and the picture as binary data.
void DescribeScans(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* scans = dbtest::AddTable(d, "REG_FILE", "Сканы", kSubKindEngine);
  dbtest::Use(scans, field("КодФайла", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(scans, field("КодРегистр", indLongInt, 11), kSfKey);
  dbtest::Use(scans, field("ДатаПост.", indDate, 10), kSfData);
  dbtest::Use(scans, field("ВремяПост.", indTime, 8), kSfData);
  for (const char* name : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"}) {
    dbtest::Use(scans, field(name, indLongInt, 11), kSfData);
  }
}

std::string FileBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScansDownloaderTest : public ::testing::Test {
 protected:
  ScansDownloaderTest() : db_(DescribeScans) {}

  void AddScan(int32_t key, int32_t registration, double entered, const std::string& bytes) {
    Owned<TMeridDB_Table> scans(db_.Connection()->OpenDataSet("REG_FILE", true));
    scans->Append();
    scans->FieldByName("КодФайла")->SetAsInteger(key);
    scans->FieldByName("КодРегистр")->SetAsInteger(registration);
    scans->FieldByName("Binary")->SetAsString(bytes);
    scans->Post();
    // The entry time is a technical field that an insert stamps; an edit
    // keeps what it is given.
    scans->Edit();
    scans->FieldByName("ДатаПост.")->SetAsDateTime(46000);
    scans->FieldByName("ВремяПост.")->SetAsDateTime(entered);
    scans->Post();
  }

  TempDir dir_;
  EngineConnection db_;
};

TEST_F(ScansDownloaderTest, ScansComeInTheOrderOfEntryAndTiffPagesBecomeJpegs) {
  const RgbImage page = scantest::DocumentPage(120, 90, 1);
  scantest::WriteTiff(dir_ / "three.tif", {page, page, page});
  scantest::WriteTiff(dir_ / "one.tif", {page});
  const std::string jpeg = EncodeJpeg(page, 80);
  AddScan(1, 5, 0.5, jpeg);
  AddScan(2, 5, 0.25, FileBytes(dir_ / "three.tif"));
  AddScan(3, 5, 0.75, FileBytes(dir_ / "one.tif"));
  AddScan(4, 5, 0.8, std::string("II*\0\x08\0\0\0\x30\0", 10));
  AddScan(9, 6, 0.1, jpeg);

  TScannedImagesDownloader downloader(nullptr, "Сканы", dir_ / "tmp", "r5_", db_.Connection());
  ASSERT_TRUE(downloader.DownloadAll("REG_FILE", GetSelectStr("КодРегистр", slEqual, 5)));
  const std::string tmp = dir_ / "tmp/";
  const struct {
    int32_t scan;
    int32_t format;
    std::string file;
  } expected[] = {{2, kScanFormatJPEG, tmp + "r5_2.dat_0.jpg"},
                  {2, kScanFormatJPEG, tmp + "r5_2.dat_1.jpg"},
                  {2, kScanFormatJPEG, tmp + "r5_2.dat_2.jpg"},
                  {1, kScanFormatJPEG, tmp + "r5_1.dat"},
                  {3, kScanFormatTIFF, tmp + "r5_3.dat"}};
  ASSERT_EQ(downloader.Files.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(downloader.Files[i]->ScanNo, expected[i].scan) << i;
    EXPECT_EQ(downloader.Files[i]->Format, expected[i].format) << i;
    EXPECT_EQ(downloader.Files[i]->FileName, expected[i].file) << i;
    EXPECT_TRUE(SFileExistsE(expected[i].file)) << i;
  }
  EXPECT_EQ(DecodeJpeg(FileBytes(tmp + "r5_2.dat_1.jpg")).Width, 120);
  EXPECT_EQ(FileBytes(tmp + "r5_1.dat"), jpeg);
  EXPECT_FALSE(SFileExistsE(tmp + "r5_2.dat")) << "the split TIFF is gone";
  EXPECT_FALSE(SFileExistsE(tmp + "r5_4.dat")) << "so is the damaged one";
  EXPECT_EQ(downloader.Errors, "Некорректные данные скана №4 в TIFF файле " + tmp +
                                   "r5_4.dat, возможно, файл повреждён");

  EXPECT_FALSE(downloader.DownloadAll("REG_FILE", GetSelectStr("КодРегистр", slEqual, 7)));
  EXPECT_TRUE(downloader.Files.empty());
  EXPECT_EQ(downloader.Errors, "");
}

}  // namespace
