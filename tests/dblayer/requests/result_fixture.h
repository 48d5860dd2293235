// An engine-bound database for the result-set tests: the station ST1 with
// the engine started, a table "ЧИСЛА" of numbers filled with pseudo-random
// values that the test keeps beside it, and helpers that read the record
// numbers of a result.
//
// ЧИСЛА: 1 НОМ (long, key), 2 ГРУП (long, key), 3 ГРУП2 (long, key), 4 ВЕЩ
// (6-byte real), 5 КОМП (comp), 6 РАСШ (extended), 7 ЦЕЛ (integer).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dblayer/requests/smab.h"
#include "dblayer/startup/ks_init.h"
#include "descriptions/schema/kst_file.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/engine_table_handler.h"
#include "tests/support/temp_dir.h"

namespace dbtest {

inline constexpr const char* kNumbers = "ЧИСЛА";
inline constexpr const char* kSections = "РАЗДЕЛЫ";
inline constexpr const char* kArticles = "СТАТЬИ";
enum NumbersField : int16_t { fNom = 1, fGroup, fGroup2, fReal, fComp, fExt, fInt };

// One record's values as the test knows them.
struct NumberRow {
  int32_t Group = 0;
  int32_t Group2 = 0;
  double Real = 0;
  int64_t Comp = 0;
  long double Ext = 0;
  int16_t Int = 0;
};

inline void WriteNumbersSchema(const std::string& db, const std::string& kst) {
  auto def = MakeOwned<TSchemaDef>();
  TSchemaDef* d = def.get();
  d->PutDataBaseName("HOTEL");
  d->PutDataBaseTitle("Гостиница");
  d->PutDataBasePath(db);
  auto real = [&](const std::string& name, DataType type) {
    auto* f = static_cast<TpSchemaRealField*>(
        AddSchemaField(d, new TpSchemaRealField(d), name, name, type, 12));
    f->PutFieldDecimals(2);
    return f;
  };
  tpSchemaField* nom = AddSchemaField(d, new tpSchemaField(d), "НОМ", "", indLongInt, 11);
  tpSchemaField* grp = AddSchemaField(d, new tpSchemaField(d), "ГРУП", "", indLongInt, 11);
  tpSchemaField* grp2 = AddSchemaField(d, new tpSchemaField(d), "ГРУП2", "", indLongInt, 11);
  tpSchemaField* re = real("ВЕЩ", indReal);
  tpSchemaField* comp = AddSchemaField(d, new tpSchemaField(d), "КОМП", "", indComp, 20);
  tpSchemaField* ext = real("РАСШ", indExtended);
  tpSchemaField* in = AddSchemaField(d, new tpSchemaField(d), "ЦЕЛ", "", indInteger, 6);
  TSubSchema* t = AddTable(d, kNumbers, "Числа", kSubKindEngine);
  Use(t, nom, kSfKey);
  Use(t, grp, kSfKey);
  Use(t, grp2, kSfKey);
  Use(t, re, kSfData);
  Use(t, comp, kSfData);
  Use(t, ext, kSfData);
  Use(t, in, kSfData);
  // Sections: 1 РАЗД (code, main key), 2 СБК (byte), 3 РНОМ (long); and
  // articles: 1 СТНОМ (long), 2 РАЗД (code, data), that refer to sections.
  auto* section = static_cast<TpSchemaSpecField*>(
      AddSchemaField(d, new TpSchemaSpecField(d), "РАЗД", "Раздел", indCode, 6));
  section->PutCharacteristic(1);
  tpSchemaField* level = AddSchemaField(d, new tpSchemaField(d), "СБК", "", indByte, 3);
  tpSchemaField* rnom = AddSchemaField(d, new tpSchemaField(d), "РНОМ", "", indLongInt, 11);
  tpSchemaField* stnom = AddSchemaField(d, new tpSchemaField(d), "СТНОМ", "", indLongInt, 11);
  TSubSchema* sections = AddTable(d, kSections, "Разделы", kSubKindEngine);
  Use(sections, section, kSfMain | kSfUnique);
  Use(sections, level, kSfData);
  Use(sections, rnom, kSfData);
  TSubSchema* articles = AddTable(d, kArticles, "Статьи", kSubKindEngine);
  Use(articles, stnom, kSfKey);
  Use(articles, section, kSfKey);
  SCreateDir(db);
  SchemaDefWrite(kst, d);
}

class NumbersFixture : public ::testing::Test {
 protected:
  // Starts the station (after any child was forked) and opens ЧИСЛА.
  void Start() {
    WriteNumbersSchema(dir_.path() + "/db", dir_.path() + "/db/HOTEL.KST");
    station_ = std::make_unique<EngineStation>(dir_.path(), "ST1");
    ksInstall(station_->Kst());
    TSchemaDef* def = SchemaDefRead(station_->Kst());
    def->PutDataBasePath(station_->Db());
    db_ = new tKsTestSubd(def);
    PDBApp->Insert(db_);
    handler_ = db_->SubSchemaOpen(kNumbers);
    ASSERT_NE(handler_, nullptr);
    tElementArray elements;
    ASSERT_EQ(ksTableElementList(Table(), elements), 0);
    for (const ELEMENT& e : elements) offsets_.push_back(3 + e.Pos);
  }
  void TearDown() override { station_.reset(); }

  tKsTable Table() { return handler_->GetHandle(); }

  // Appends `count` records with random values (seeded) in one batch,
  // numbered after the ones there. Comp values are kept non-negative: the
  // engine takes a binary field whose high byte is 0xFF for NULL.
  void Fill(int count, uint32_t seed, int groups = 100) {
    std::mt19937 rnd(seed);
    for (int i = 0; i < count; ++i) {
      NumberRow r;
      r.Group = static_cast<int32_t>(rnd() % groups);
      r.Group2 = static_cast<int32_t>(rnd() % groups);
      r.Real = static_cast<double>(rnd() % 100000) / 8;  // exact in 39 bits
      r.Comp = static_cast<int64_t>(rnd() % 2000000);
      r.Ext = static_cast<long double>(rnd() % 1000) / 3;
      r.Int = static_cast<int16_t>(rnd() % 2000 - 1000);
      Rows.push_back(r);
    }
    next_ = Rows.size() - static_cast<size_t>(count);
    ASSERT_EQ(ksAddRecords(Table(), count, tAddFunc::Bind<&NumbersFixture::Supply>(this),
                           kBatchRefuseDuplicates),
              0);
  }

  // The record numbers of a result.
  static std::set<int32_t> Numbers(tKsResult result) {
    std::set<int32_t> out;
    const tColNum col = 0;
    EXPECT_EQ(ksOpenResults(result, &col, 0), 0);
    std::vector<char> buf(4 * 1024);
    int32_t got;
    while ((got = ksReadResults(result, buf.data(), static_cast<int32_t>(buf.size()))) > 0) {
      for (int32_t at = 0; at + 4 <= got; at += 4) {
        out.insert(static_cast<int32_t>(DecodeFixed32(buf.data() + at)));
      }
    }
    ksCloseResults(result);
    return out;
  }
  // The records of a set; every record for a set without result.
  std::set<int32_t> Numbers(const taMAB& set) {
    if (set.Result() != nullptr) return Numbers(set.Result());
    return Where([](const NumberRow&) { return true; });
  }
  // The numbers of the known records that `test` accepts.
  template <class Test>
  std::set<int32_t> Where(Test test) const {
    std::set<int32_t> out;
    for (size_t i = 0; i < Rows.size(); ++i) {
      if (test(Rows[i])) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  }
  // A new set under the handler of the records with ГРУП (or ГРУП2) from
  // lo to hi.
  tMAB* Range(int16_t field, int32_t lo, int32_t hi) {
    tKsResult found = nullptr;
    EXPECT_EQ(ksSearch(nullptr, found, Table(), field, slInRange, &lo, &hi, true), 0);
    return new tMAB(found, Table(), handler_);
  }

  std::vector<NumberRow> Rows;
  TempDir dir_;
  std::unique_ptr<EngineStation> station_;
  tKsTestSubd* db_ = nullptr;
  tAHandler* handler_ = nullptr;

 private:
  int32_t Supply(char* record) {
    const NumberRow& r = Rows[next_];
    EncodeFixed32(At(record, fNom), static_cast<uint32_t>(++next_));
    EncodeFixed32(At(record, fGroup), static_cast<uint32_t>(r.Group));
    EncodeFixed32(At(record, fGroup2), static_cast<uint32_t>(r.Group2));
    EncodeReal48(At(record, fReal), r.Real);
    EncodeFixed64(At(record, fComp), static_cast<uint64_t>(r.Comp));
    EncodeLongDouble80(At(record, fExt), r.Ext);
    EncodeFixed16(At(record, fInt), static_cast<uint16_t>(r.Int));
    return 1;
  }
  char* At(char* record, int16_t field) { return record + offsets_[field - 1]; }
  size_t next_ = 0;
  std::vector<int32_t> offsets_;
};

}  // namespace dbtest
