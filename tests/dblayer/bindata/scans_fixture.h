// SCANS of the hand-made engine database (tests/dblayer/tables/engine_db.h)
// with its binary-data definition, for the store maintenance tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "platform/os/file.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/file_bytes.h"

namespace bindatatest {

inline std::string FileBytes(const std::string& name) { return testsupport::ReadFile(name); }

// SCANS of the hand-made engine database: values put through the table's
// definition, records added and edited through a table object.
class ScansTest : public ::testing::Test {
 public:
  void SetUp() override { Open(true); }
  void Open(bool create) {
    def_ = nullptr;
    db_.reset();
    db_ = std::make_unique<dbtest::EngineDb>(root_.path(), "ST", create);
    BinData_PrepareSUBD(db_->db);
    def_ = GetBinDataDefByName(db_->db, "SCANS");
    ASSERT_NE(def_, nullptr);
    if (create) CreateBinDataLockFile(def_->FileName(true));
  }
  tTabSelect* Scans() { return db_->Table("SCANS"); }
  int32_t Add(int32_t id, const std::string& value) {
    tTabSelect* t = Scans();
    t->ClearDomain();
    t->Record()->SetAsIntegerByNumber(t->Record()->FieldFromName("ID"), id);
    if (!value.empty()) {
      auto source = StreamOf(value);
      def_->PutData(source.get(), t->Record(), false);
    }
    return t->AddDomain();
  }
  // Gives the record `recNo` a new value (or none) and, with `crc`, that CRC.
  void Edit(int32_t recNo, const std::string* value, const int32_t* crc = nullptr) {
    tTabSelect* t = Scans();
    t->phItemGet(recNo);
    tIARecord* r = t->Record();
    if (value != nullptr && !value->empty()) {
      auto source = StreamOf(*value);
      def_->PutData(source.get(), r, false);
    } else if (value != nullptr) {
      for (int16_t f : {def_->StartField(), def_->SizeField(), def_->StoredSizeField(), def_->CrcField()})
        r->SetAsIntegerByNumber(f, 0);
    }
    if (crc != nullptr) r->SetAsIntegerByNumber(def_->CrcField(), *crc);
    t->NotConvertEdit = true;
    t->EditDomain(recNo);
    t->NotConvertEdit = false;
  }
  std::vector<std::string> Values() {
    tTabSelect* t = Scans();
    std::vector<std::string> out;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->tGotoNum(i);
      t->ItemRead();
      Owned<TStream> s(def_->GetData(t->Record(), true));
      out.push_back(ReadAllOf(s.get()));
    }
    def_->FreeStorage();
    return out;
  }
  int64_t Field(int32_t recNo, int16_t field) {
    tTabSelect* t = Scans();
    t->phItemGet(recNo);
    return t->Record()->GetAsIntegerByNumber(field);
  }
  std::string LockName() { return def_->FileName(true); }
  std::string Volume(int n) { return GetPartName(LockName(), n); }
  // The store's files beside the lock file: volumes, their backups and
  // temporary volumes.
  std::vector<std::string> StoreFiles() {
    std::vector<std::string> names;
    const auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(LockName()).parent_path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("SCANS.", 0) != 0 || name.size() != 9) continue;
      const std::string ext = name.substr(6);
      if (ext == "KVL" || (std::string("k$~").find(ext[0]) != std::string::npos && hex(ext[1]) && hex(ext[2])))
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  uint64_t Inode(const std::string& name) {
    os::FileStat st;
    return os::CurrentFileSystem()->Stat(name, &st) == 0 ? st.inode : 0;
  }

  TempDir root_;
  std::unique_ptr<dbtest::EngineDb> db_;
  tBinDataDef* def_ = nullptr;
};


}  // namespace bindatatest
