// The database of the table-conversion tests: the hand-made engine database
// (tests/dblayer/tables/engine_db.h) with destinations laid out like SCANS
// and one source table for each form in which older databases kept binary
// data.
//
// Like SCANS: COPY (no key), KEYED (its own cipher key "KEY2"), NOLOCK (no
// lock file), OLD4 (an older lock file, written by the test).
// UREFS: REFS with ID unique.
// OWNER: "ИД" (long, main, unique), ID (long); its values lie in the
//   clusters of CLUST: "ИД", "N кластера", "РазмДанных" and "ДАННЫЕ"
//   (binary, 10 data bytes a cluster).
// MEMOS: ID (long, main, unique), "ТЕКСТ" (memo of 40).
// ONEFILE: ID (long, main, unique) and "НачДанных", "Размер", "СохрРазмер",
//   "CRCресурса": a one-file store (".KBD", written by the test).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/table_convertor.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/tables/engine_db.h"

namespace bindatatest {

inline constexpr uint16_t kClusterCapacity = 10;

inline TSchemaDef* MakeConvSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::MakeEngineSchema(folder);
  TSubSchema* scans = d->FindSubSchemaAddr("SCANS");
  std::vector<TSubSchema*> added;
  for (const char* name : {"COPY", "KEYED", "NOLOCK", "OLD4"}) {
    TSubSchema* t = dbtest::AddTable(d, name, "", kSubKindEngine);
    for (tpSubSchemaField* f : scans->Fields())
      dbtest::Use(t, f->get_SchemaField(), f->GetFieldFlag());
    if (std::string(name) == "KEYED") {
      t->SetHasOwnKey(1);
      t->PutSubSchCryptoKey("KEY2");
    }
    added.push_back(t);
  }
  TSubSchema* refs = d->FindSubSchemaAddr("REFS");
  TSubSchema* urefs = dbtest::AddTable(d, "UREFS", "", kSubKindEngine);
  dbtest::Use(urefs, refs->get_SubSchemaField(0)->get_SchemaField(), kSfMain | kSfUnique);
  dbtest::Use(urefs, refs->get_SubSchemaField(1)->get_SchemaField(), kSfKey | kSfUnique);
  added.push_back(urefs);

  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = d->FindFieldAddr("ID");
  tpSchemaField* rid = field("ИД", indLongInt, 11);
  TSubSchema* owner = dbtest::AddTable(d, "OWNER", "", kSubKindEngine);
  dbtest::Use(owner, rid, kSfMain | kSfUnique);
  dbtest::Use(owner, id, kSfData);
  TSubSchema* clust = dbtest::AddTable(d, "CLUST", "", kSubKindEngine);
  dbtest::Use(clust, rid, kSfKey);
  dbtest::Use(clust, field("N кластера", indLongInt, 11), kSfData);
  dbtest::Use(clust, field("РазмДанных", indWord, 6), kSfData);
  dbtest::Use(clust, field("ДАННЫЕ", indBinary, kClusterCapacity), kSfData);
  TSubSchema* memos = dbtest::AddTable(d, "MEMOS", "", kSubKindEngine);
  dbtest::Use(memos, id, kSfMain | kSfUnique);
  dbtest::Use(memos, field("ТЕКСТ", indMemo, 40), kSfData);
  TSubSchema* onefile = dbtest::AddTable(d, "ONEFILE", "", kSubKindEngine);
  dbtest::Use(onefile, id, kSfMain | kSfUnique);
  dbtest::Use(onefile, field("НачДанных", indLongInt, 11), kSfData);
  for (const char* name : {"Размер", "СохрРазмер", "CRCресурса"})
    dbtest::Use(onefile, d->FindFieldAddr(name), kSfData);
  for (TSubSchema* t : {owner, clust, memos, onefile}) added.push_back(t);
  for (TSubSchema* t : added) t->PutModeOpen(7);
  return d;
}

class ConvTest : public ::testing::Test {
 public:
  void SetUp() override {
    BinData_PrepareSUBD(e_.db);
    for (const char* t : {"SCANS", "COPY", "KEYED"}) CreateBinDataLockFile(Def(t)->FileName(true));
    std::filesystem::remove(Def("NOLOCK")->FileName(true));
  }
  tBinDataDef* Def(const std::string& table) { return GetBinDataDefByName(e_.db, table); }
  void AddScan(int32_t id, const std::string& value) {
    tTabSelect* t = e_.Table("SCANS");
    t->ClearDomain();
    t->Record()->SetAsIntegerByNumber(t->Record()->FieldFromName("ID"), id);
    if (!value.empty()) {
      auto source = StreamOf(value);
      Def("SCANS")->PutData(source.get(), t->Record(), false);
    }
    ASSERT_GT(t->AddDomain(), 0);
    Def("SCANS")->FreeStorage();
  }
  // Adds a record with the given integer fields and, for `bytes`, the
  // field's bytes as given.
  void Add(const std::string& table, std::initializer_list<std::pair<const char*, int64_t>> numbers,
           std::initializer_list<std::pair<const char*, std::string>> bytes = {}) {
    tTabSelect* t = e_.Table(table);
    t->ClearDomain();
    tIARecord* r = t->Record();
    for (const auto& [name, value] : numbers)
      r->SetAsIntegerByNumber(r->FieldFromName(name), value);
    for (const auto& [name, value] : bytes) {
      const int16_t n = r->FieldFromName(name);
      ASSERT_LE(value.size(), r->FieldLen(n)) << name;
      std::memcpy(r->GetFieldAddr(n), value.data(), value.size());
    }
    ASSERT_GT(t->AddDomain(), 0) << table;
  }
  std::map<int32_t, std::string> Values(const std::string& table) {
    tTabSelect* t = e_.Table(table);
    std::map<int32_t, std::string> out;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->tGotoNum(i);
      t->ItemRead();
      Owned<TStream> s(Def(table)->GetData(t->Record(), true));
      out[dbtest::EngineDb::Long(t, "ID")] = ReadAllOf(s.get());
    }
    Def(table)->FreeStorage();
    return out;
  }
  // A field of the record with `id` in ID.
  int64_t FieldOf(const std::string& table, int32_t id, const char* field) {
    tTabSelect* t = e_.Table(table);
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->tGotoNum(i);
      t->ItemRead();
      if (dbtest::EngineDb::Long(t, "ID") == id)
        return t->Record()->GetAsIntegerByNumber(t->Record()->FieldFromName(field));
    }
    ADD_FAILURE() << "no record " << id << " in " << table;
    return -1;
  }
  struct Errors {
    std::vector<std::pair<int32_t, int32_t>> seen;  // (code, record number)
    void Report(int32_t code, int32_t recNo, tIARecord*, int16_t) {
      seen.emplace_back(code, recNo);
    }
    std::vector<int32_t> Codes() const {
      std::vector<int32_t> codes;
      for (const auto& s : seen) codes.push_back(s.first);
      return codes;
    }
  };
  int32_t Convert(const std::string& from, const std::string& to, bool allowCopy, Errors& errors,
                  int32_t& written, bool load = false, bool fast = false) {
    tTableConvertor conv(e_.Table(from), e_.Table(to), e_.Root(), nullptr, allowCopy);
    conv.LoadMode = load;
    conv.SetErrMethod(TConvErrorMethod::Bind<&Errors::Report>(&errors));
    return conv.ConvertTable(written, 1, 0, fast);
  }

  dbtest::EngineDb e_{MakeConvSchema};
};

}  // namespace bindatatest
