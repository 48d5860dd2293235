// A database with the tables the pre-registration import reads and writes
// (predreg_import_tables.h), the start directory in a fresh folder with its
// "IMPORT" folder, and helpers that lay out incoming files and read back
// what the import wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/exchange/predreg_xml_importer.h"
#include "core/sys/identity.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "tests/app/exchange/predreg_import_tables.h"
#include "tests/guestdomain/import/mail_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/table_rows.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/seven_zip.h"

namespace predregtest {

// The smallest PNG: a 1x1 picture.
inline std::string TinyPng() {
  static const unsigned char kBytes[] = {
      0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
      0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
      0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
      0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
      0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  return std::string(reinterpret_cast<const char*>(kBytes), sizeof(kBytes));
}

// One registration file (code page 1251, declared so); Extra goes inside
// "registration" after the person and the registration address.
inline std::string PredRegXml(const std::string& Extra = "",
                              const std::string& Citizenship = "РОССИЯ",
                              const std::string& DateIn = "2026-03-15") {
  return "<?xml version=\"1.0\" encoding=\"windows-1251\"?><root><registration room=\" 12a \" "
         "dateIn=\"" +
         DateIn +
         "\" dateOut=\"2026-03-20\"><person lastName=\" Иванов\" firstName=\"иван\" "
         "birthDate=\"1980-01-02\"><gender type=\"s_sex\" dictvalue=\"м\"/><citizenship "
         "type=\"S_STATE\" dictvalue=\"" +
         Citizenship + "\"/></person><regAddress type=\"ADDR_REG\" dictvalue=\"1\"/>" + Extra +
         "</registration></root>";
}

class PredRegImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedStart_ = StartDirectory;
    StartDirectory = dir_.path();
    std::filesystem::create_directories(dir_ / "IMPORT");
    testsupport::AddRow(C(), "S_SEX", {{"КодПола", 1}, {"Пол", "М"}});
    testsupport::AddRow(C(), "S_STATE", {{"КодГос-ва", 172}, {"Гос-во", "РОССИЯ"}});
    testsupport::AddRow(C(), "S_STATE", {{"КодГос-ва", 40}, {"Гос-во", "АВСТРИЯ"}});
    // The hotel's address; "ADDRESS" itself stays empty, its keys are the
    // import's to give.
    testsupport::AddRow(C(), "ADDR_REG", {{"КодАдрРег", 1}, {"КодАдреса", 1}, {"КодАктуал", 2}});
    testsupport::AddRow(C(), "S_DOCUM", {{"КодВидДок", 10}, {"ВидДокум", "ПАСПОРТ"}});
  }
  void TearDown() override { StartDirectory = savedStart_; }

  TMeridDB_Connection* C() const { return db_.Connection(); }

  // Sorted, since the files of a folder come in no particular order.
  std::vector<std::string> Sorted(const char* table, const char* field) {
    std::vector<std::string> values = Column(table, field);
    std::sort(values.begin(), values.end());
    return values;
  }
  std::vector<std::string> Column(const char* table, const char* field) {
    Owned<TMeridDB_Table> t(C()->OpenDataSet(table, true));
    std::vector<std::string> values;
    for (t->First(); !t->Eof(); t->Next()) {
      TField* f = t->FieldByName(field);
      values.push_back(f->IsNull() ? "" : f->AsString());
    }
    return values;
  }
  void Incoming(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(
        std::filesystem::path(dir_ / ("IMPORT/" + name)).parent_path());
    testsupport::WriteFile(dir_ / ("IMPORT/" + name), bytes);
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(dir_ / name); }
  void Run() { ImportPredRegFromXML(C()); }
  // An archive whose scan of `bytes` is over the scan bound `bound` is
  // refused whole, its registration not imported, the protocol naming the
  // scan and the bound.
  void ScanOverTheBoundRefusesTheArchive(const std::string& xmlName, size_t bytes, uint64_t bound) {
    Incoming("in.zip", mailfixture::Zip({{xmlName, PredRegXml()},
                                         {"images/big.png", std::string(bytes, '\0')}}));
    Run();
    EXPECT_EQ(Column("PREDREG", "КодПредРег"), std::vector<std::string>{});
    EXPECT_TRUE(Exists("ERROR/in.zip"));
    EXPECT_FALSE(Exists("SAVE/in.zip"));
    const std::string log = Log();
    const std::string rule =
        Format(_SRuleItemTooLarge, "images/big.png", static_cast<unsigned long long>(bound));
    EXPECT_NE(log.find(Format(_SArchiveRefused, "in.zip", rule.c_str())), std::string::npos) << log;
  }
  // The texts of the log's error table (its second column), the wrapped
  // pieces joined by blanks.
  std::string ErrorTexts() {
    std::string joined;
    std::string line;
    std::istringstream in(Log());
    while (std::getline(in, line)) {
      if (line.empty() || line[0] != '|') continue;
      const size_t first = line.find('|', 1);
      const size_t second = first == std::string::npos ? first : line.find('|', first + 1);
      if (second == std::string::npos) continue;
      std::string cell = line.substr(first + 1, second - first - 1);
      cell.erase(0, cell.find_first_not_of(' '));
      cell.erase(cell.find_last_not_of(' ') + 1);
      if (!cell.empty()) joined += (joined.empty() ? "" : " ") + cell;
    }
    return joined;
  }
  std::string Log() {
    std::string log = testsupport::ReadFile(dir_ / kPredRegLogName);
    for (size_t at; (at = log.find(" \r\n")) != std::string::npos;) log.erase(at + 1, 2);
    return log;
  }

  TempDir dbRoot_;
  // Record keys come from the key-with-id feature, as in the program.
  EngineConnection db_{dbRoot_.path(), DescribeTables, "ST1", kFeatureKeyWithId};
  TempDir dir_;
  std::string savedStart_;
};

}  // namespace predregtest
