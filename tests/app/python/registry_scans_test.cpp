// "GetRegistryScansFromDataBase" of the module "KaloPythonUtils": a
// registration's scans of one document type downloaded and packed, called
// from a script as the export package calls it.
#include <Python.h>
#include <gtest/gtest.h>

#include <memory>

#include "app/python/kalo_python_utils.h"
#include "core/sys/files.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/python/py_engine.h"
#include "guestdomain/scans/scan_codecs.h"
#include "platform/classes/fields.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/guestdomain/scans/scan_pictures.h"
#include "tests/support/engine_connection.h"
#include "tests/support/temp_dir.h"

namespace {

// The scans of registrations: a key, the registration, the document type,
// the time of entry and the picture as binary data.
void DescribeScans(TSchemaDef* d) {
  auto field = dbtest::FieldAdder(d);
  TSubSchema* scans = dbtest::AddTable(d, "REG_FILE", "Сканы", kSubKindEngine);
  dbtest::Use(scans, field("КодФайла", indLongInt, 11), kSfMain | kSfUnique);
  dbtest::Use(scans, field("КодРегистр", indLongInt, 11), kSfKey);
  dbtest::Use(scans, field("КодВидДок", indLongInt, 11), kSfKey);
  dbtest::Use(scans, field("ДатаПост.", indDate, 10), kSfData);
  dbtest::Use(scans, field("ВремяПост.", indTime, 8), kSfData);
  for (const char* name : {"Нач.Данных", "Размер", "СохрРазмер", "CRCресурса"}) {
    dbtest::Use(scans, field(name, indLongInt, 11), kSfData);
  }
}

class RegistryScansTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterKaloPythonUtils();
    pyCreateEngine();
    context_ = std::make_unique<TPEContext>(true);
    context_->ExecString("import KaloPythonUtils\n");
  }
  void TearDown() override {
    PyDict_Clear(context_->GlobalVars());
    PyDict_Clear(context_->LocalVars());
    context_.reset();
  }
  void AddScan(int32_t key, int32_t registration, int32_t docType, const std::string& bytes) {
    Owned<TMeridDB_Table> scans(db_.Connection()->OpenDataSet("REG_FILE", true));
    scans->Append();
    scans->FieldByName("КодФайла")->SetAsInteger(key);
    scans->FieldByName("КодРегистр")->SetAsInteger(registration);
    scans->FieldByName("КодВидДок")->SetAsInteger(docType);
    scans->FieldByName("Binary")->SetAsString(bytes);
    scans->Post();
  }
  // repr() of what the script call gives for registration 5, document type 1.
  std::string Call() {
    context_->ExecString(
        "r = KaloPythonUtils.GetRegistryScansFromDataBase(None, 'Сканы', 5, 1, r'" + dir_ / "tmp" +
        "')\n");
    return context_->EvalStringAsStr("repr(r)");
  }

  TempDir dir_;
  EngineConnection db_{DescribeScans};
  std::unique_ptr<TPEContext> context_;
};

TEST_F(RegistryScansTest, NoScansOfTheTypeGiveAnEmptyListAndNoText) {
  AddScan(1, 5, 2, scantest::Png(scantest::DocumentPage(60, 40, 1)));
  AddScan(2, 6, 1, scantest::Png(scantest::DocumentPage(60, 40, 2)));
  EXPECT_EQ(Call(), "([], '')");
}

TEST_F(RegistryScansTest, TwelveScansComeBackAsThePackersFilesInItsOrder) {
  for (int32_t i = 1; i <= 12; ++i)
    AddScan(i, 5, 1, scantest::Png(scantest::DocumentPage(80, 60, i)));
  AddScan(13, 5, 2, scantest::Png(scantest::DocumentPage(80, 60, 13)));
  const std::string tmp = dir_ / "tmp/";
  // Ten merged into one TIFF, the other two as they came (small PNG
  // pictures within their limit).
  EXPECT_EQ(Call(), "([('" + tmp + "scan_5_1_pk_result.tif', 'image/tiff'), ('" + tmp +
                        "scan_5_1_dl_11.dat', 'image/png'), ('" + tmp +
                        "scan_5_1_dl_12.dat', 'image/png')], '')");
  const TRegistryScans direct =
      GetRegistryScans(db_.Connection(), nullptr, "Сканы", 5, 1, dir_ / "again");
  ASSERT_EQ(direct.Files.size(), 3u);
  for (const auto& [name, mime] : direct.Files) EXPECT_TRUE(SFileExistsE(name)) << name;
}

TEST_F(RegistryScansTest, ADownloadProblemIsTheTuplesTextNotAnException) {
  AddScan(1, 5, 1, std::string("II*\0\x08\0\0\0\x30\0", 10));
  context_->ExecString("r = KaloPythonUtils.GetRegistryScansFromDataBase(None, 'Сканы', 5, 1, r'" +
                       dir_ / "tmp" + "')\nfiles, text = r\n");
  EXPECT_EQ(context_->EvalStringAsStr("repr(files)"), "[]");
  EXPECT_NE(context_->EvalStringAsStr("text").find("скана №1"), std::string::npos);
}

}  // namespace
