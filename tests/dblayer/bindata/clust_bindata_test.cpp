/*
 * Reads values that are cut into numbered clusters, one per table record, as one continuous
 * stream. The first tests feed the stream from records held in memory, which makes damaged runs
 * easy to build. A later one goes through a database of memory tables, where the stream itself has
 * to find, select and order the clusters. In both, the stream picks the records of one identifier,
 * joins their used bytes and reports gaps or wrong fill levels as errors. A selection handed in by
 * the caller must be back on its former record afterwards.
 */
#include "dblayer/bindata/clust_bindata.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/tables/database_base.h"
#include "tests/dblayer/bindata/cluster_schema.h"
#include "lib/objects/sobject.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/error_text.h"

namespace {

// The schema of cluster_schema.h with a database object to key its pairs.
struct ClusterSchema {
  explicit ClusterSchema(uint16_t binaryLength) : def(NewClusterSchema(binaryLength)) {}
  // The schema is freed in the destructor body, before the members go, so the database object that
  // keys its pairs is still alive at that point.
  ~ClusterSchema() { FreeClusterSchema(def); }
  TSchemaDef* def;
  Owned<TSBaseClass> database{new TSBaseClass};
};

// Records of SCANS in memory: (identifier, cluster number, used, data).
class MemoryClusters : public tClusterSelection {
 public:
  MemoryClusters(ClusterSchema& schema, uint16_t capacity)
      : schema_(schema), record_(4, "SCANS", "SCANS") {
    record_.AddField(indLongInt, 0, "ИД", "", "");
    record_.AddField(indLongInt, 0, "N кластера", "", "");
    record_.AddField(indWord, 0, "РазмДанных", "", "");
    record_.AddField(indBinary, capacity, "ДАННЫЕ", "", "");  // one byte more stored
  }
  void Add(int32_t id, int32_t number, uint16_t used, const std::string& data) {
    images_.emplace_back(record_.RecordLen(), '\0');
    // The setters write into the buffer last given to SetData, so the record must point at the new
    // image before a field is set.
    record_.SetData(images_.back().data());
    record_.SetAsIntegerByNumber(1, id);
    record_.SetAsIntegerByNumber(2, number);
    record_.SetAsIntegerByNumber(3, used);
    // Copies the whole of data whatever used says, which lets a test store a cluster whose used
    // size contradicts its content. The data must fit the field, as nothing here checks it.
    std::memcpy(record_.GetFieldAddr(4), data.data(), data.size());
    current_ = static_cast<int32_t>(images_.size());
  }

  TObject* Database() override { return schema_.database.get(); }
  TSchemaDef* Schema() override { return schema_.def; }
  std::string TableName() override { return name_; }
  int32_t RecordCount() override { return static_cast<int32_t>(images_.size()); }
  int32_t CurrentRecord() override { return current_; }
  // Record numbers start at 1. The at() call throws on a number outside the images, including 0,
  // which wraps to a huge index.
  void GoRecord(int32_t n) override {
    current_ = n;
    record_.SetData(images_.at(static_cast<size_t>(n - 1)).data());
  }
  tIARecord* Record() override { return &record_; }

  // Left public so that a test can pass the same records off as another table.
  std::string name_ = "SCANS";
  int32_t current_ = 0;

 private:
  ClusterSchema& schema_;
  tRecord record_;
  std::vector<std::string> images_;
};

// The stream takes the identifier as the four raw bytes of a long field, not as a number.
std::string Id(int32_t id) {
  std::string s(4, '\0');
  EncodeFixed32(s.data(), static_cast<uint32_t>(id));
  return s;
}

// The number of bytes read needs no check, because a read past the end throws.
std::string ReadAt(tClustBinDataStream& s, int32_t position, uint16_t count) {
  std::string out(count, '\0');
  s.Seek(position);
  s.Read(out.data(), count);
  return out;
}

// Capacity 100, three clusters of identifier 7 whose last holds 20 bytes,
// between records of other identifiers.
TEST(ClustBinData, StreamOverClusters) {
  ClusterSchema schema(101);
  MemoryClusters rows(schema, 100);
  rows.Add(3, 1, 5, "other");
  rows.Add(7, 1, 100, std::string(100, 'a'));
  rows.Add(7, 2, 100, std::string(100, 'b'));
  rows.Add(7, 3, 20, std::string(20, 'c'));
  rows.Add(9, 1, 1, "z");
  // Record 1 belongs to identifier 3, so the stream has to search forward to the run in records 2
  // to 4.
  rows.GoRecord(1);
  tClustBinDataStream s(&rows, Id(7));
  EXPECT_EQ(rows.CurrentRecord(), 1);
  EXPECT_EQ(s.Capacity(), 100);
  EXPECT_EQ(s.Clusters(), 3);
  // Two full clusters of 100 and a last one of 20 make 220.
  EXPECT_EQ(s.GetSize(), 220);
  // Bytes 50 to 199 cross one cluster border: 50 from the first cluster, then all 100 of the
  // second.
  EXPECT_EQ(ReadAt(s, 50, 150), std::string(50, 'a') + std::string(100, 'b'));
  EXPECT_EQ(ReadAt(s, 190, 30), std::string(10, 'b') + std::string(20, 'c'));
  // Position 200 leaves 20 bytes, so asking for 21 goes one past the end and throws instead of
  // returning a short piece.
  EXPECT_EQ(ErrorText<objlib::EStreamException>([&] { ReadAt(s, 200, 21); }).empty(), false);
  EXPECT_THROW(s.Write("x", 1), objlib::EStreamException);
  // Started past the run, the search goes back to record 1.
  rows.GoRecord(5);
  tClustBinDataStream back(&rows, Id(7));
  EXPECT_EQ(back.GetSize(), 220);
  EXPECT_EQ(rows.CurrentRecord(), 5);
}

TEST(ClustBinData, DamagedClusters) {
  const std::string where = " Таблица: SCANS, ID ресурса: 7";
  const struct {
    const char* what;
    std::vector<std::pair<int32_t, uint16_t>> clusters;  // number, used
    // Zero means the damage must show without a byte being read. The short middle cluster is
    // noticed only once data is taken from it, so that case reads 5 bytes.
    int32_t read;                                         // bytes read from 0
    std::string message;
  } cases[] = {
      {"clusters 1, 2, 4", {{1, 10}, {2, 10}, {4, 5}}, 0,
       "Нарушение структуры бинарных данных: Номер кластера не соответствует записи. Возможно, "
       "некоторые кластеры утеряны. Номер кластера в записи 4, ожидается 3." +
           where},
      {"empty last cluster", {{1, 10}, {2, 0}}, 0,
       "Нарушение структуры бинарных данных: Последний кластер не может быть пустым или "
       "переполненым. Кластер 2." +
           where},
      {"overfull last cluster", {{1, 11}}, 0,
       "Нарушение структуры бинарных данных: Последний кластер не может быть пустым или "
       "переполненым. Кластер 1." +
           where},
      {"short middle cluster", {{1, 9}, {2, 5}}, 5,
       "Нарушение структуры бинарных данных: Непоследний кластер должен быть полным. Кластер 1." +
           where},
  };
  for (const auto& c : cases) {
    ClusterSchema schema(11);
    MemoryClusters rows(schema, 10);
    // Each cluster gets the same ten bytes, and only number and used vary. With a capacity of 10,
    // a used size of 11 is overfull.
    for (const auto& [number, used] : c.clusters) rows.Add(7, number, used, "0123456789");
    rows.GoRecord(1);
    EXPECT_EQ(ErrorText<EClustBinCorrupted>([&] {
                tClustBinDataStream s(&rows, Id(7));
                std::string out(static_cast<size_t>(c.read), '\0');
                s.Read(out.data(), static_cast<uint16_t>(c.read));
              }),
              c.message)
        << c.what;
    // The caller's position must be restored on the error path too.
    EXPECT_EQ(rows.CurrentRecord(), 1) << c.what;
  }
}

// A database whose new table objects start with the rows that one table
// object of the table holds (memory tables keep rows per object).
class tSharedHandler : public dbtest::tMemHandler {
  KALO_CLASS(tSharedHandler, dbtest::tMemHandler)
 public:
  using dbtest::tMemHandler::tMemHandler;
  // Not owned, and null means that new tables start empty. The rows pointed to must outlive any
  // later InitTable call.
  std::vector<std::string>* Rows = nullptr;
  tTable* InitTable(tIARecord* record) override {
    auto* table = new dbtest::tMemTable(record);
    // The rows are copied, so records added to the source table afterwards do not appear in this
    // one.
    if (Rows != nullptr) table->Rows = *Rows;
    return table;
  }
};

class tSharedSubd : public dbtest::tMemSubd {
  KALO_CLASS(tSharedSubd, dbtest::tMemSubd)
 public:
  using dbtest::tMemSubd::tMemSubd;
  // Every table of this database gets the sharing handler, which is what makes the cast to
  // tSharedHandler further down valid.
  tAHandler* NewHandler(TSubSchema* table) override { return new tSharedHandler(table); }
};

// Through a database: a table object of the cluster table as the selection,
// and the clusters of an owner's identifier selected and ordered by the
// stream itself (stored out of order, between other identifiers).
TEST(ClustBinData, StreamsOverTablesOfADatabase) {
  // PDBApp is global, so the former value is kept and put back at the end.
  tDBMaster* previous = PDBApp;
  Owned<tDBMaster> master = MakeOwned<tDBMaster>();
  PDBApp = master.get();
  auto* db = new tSharedSubd(NewClusterSchema(8));
  master->Insert(db);
  const std::string value = "the guest's registration card, scanned";
  Owned<tTable> scans(db->GetSubTable("SCANS"));
  {
    ASSERT_NE(scans, nullptr);
    tIARecord* r = scans->Record();
    // The binary field is one byte longer than the data a cluster may hold.
    const int32_t capacity = r->FieldLen(4) - 1;
    const auto add = [&](int32_t id, int32_t k, const std::string& piece) {
      scans->ClearDomain();
      r->SetAsIntegerByNumber(1, id);
      r->SetAsIntegerByNumber(2, k);
      r->SetAsIntegerByNumber(3, static_cast<int64_t>(piece.size()));
      std::memcpy(r->GetFieldAddr(4), piece.data(), piece.size());
      scans->AddDomain();
    };
    // Rounds up so that a remainder gets its own cluster. At a capacity of 8, for example, the 38
    // bytes of the value give (38 + 7) / 8 = 5 clusters, the last holding 6 bytes.
    const int32_t clusters = (static_cast<int32_t>(value.size()) + capacity - 1) / capacity;
    for (int32_t k = 1; k <= clusters; ++k) {
      add(7, k, value.substr(static_cast<size_t>((k - 1) * capacity), capacity));
    }
    scans->tGotoNum(1);
    tClustBinDataStream s(scans.get(), Id(7));
    EXPECT_EQ(s.GetSize(), static_cast<int32_t>(value.size()));
    EXPECT_EQ(ReadAt(s, 0, static_cast<uint16_t>(value.size())), value);

    // The same value again under identifier 8, last cluster first.
    for (int32_t k = clusters; k >= 1; --k) {
      add(8, k, value.substr(static_cast<size_t>((k - 1) * capacity), capacity));
      // A record of identifier 9 after each cluster keeps those of identifier 8 from being
      // neighbours, so a stream that merely ran through adjacent records would fail.
      add(9, 1, "x");
    }
    // Set only after the last add, because later table objects copy the rows as they are when
    // created. The stream opened from GUEST below depends on this.
    static_cast<tSharedHandler*>(db->GetHandlerIfExist("SCANS"))->Rows =
        &static_cast<dbtest::tMemTable*>(scans.get())->Rows;
  }
  Owned<tTable> guests(db->GetSubTable("GUEST"));
  Owned<tClustBinDataStream> owned(GetClustBinDataStream(guests.get(), Id(8)));
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(ReadAt(*owned, 0, static_cast<uint16_t>(value.size())), value);
  owned->Reset();
  EXPECT_EQ(owned->GetSize(), static_cast<int32_t>(value.size()));
  Owned<tTable> decoy(db->GetSubTable("DECOY"));
  // A table without clusters gives null here, while constructing the stream directly for the same
  // table throws.
  EXPECT_EQ(GetClustBinDataStream(decoy.get(), Id(8)), nullptr);
  EXPECT_EQ(ErrorText<EError>([&] { tClustBinDataStream none(nullptr, Id(8), "GUEST"); }),
            "Ошибка инициализации класт. бин. данных: не найдена СУБД");
  EXPECT_THROW(tClustBinDataStream(db, Id(8), "DECOY"), objlib::EStreamException);
  // Without a database the main one answers.
  const auto answerMain = [](void* data, TComEvent& event) {
    static_cast<tEvent_GetMainSubd*>(event.Data)->Subd = static_cast<tASubd*>(data);
    event.Handled = true;
  };
  const TComEventHandler mainHandler = ProcToEventHandler(db, answerMain);
  InstallAppEventHandler(kEvGetMainSubd, mainHandler);
  tClustBinDataNames names;
  EXPECT_EQ(GetClustBinDataSubInfo(nullptr, nullptr, "SCANS", names), 2);
  // The handler holds a pointer to db, so it has to go before the master and its database do.
  RemoveAppEventHandler(kEvGetMainSubd, mainHandler);
  // Everything is released by hand while PDBApp still names this master. Left to the end of the
  // scope, it would go after the old value was back.
  guests.reset();
  decoy.reset();
  owned.reset();
  scans.reset();
  master.reset();
  PDBApp = previous;
}

TEST(ClustBinData, RefusedSelections) {
  ClusterSchema schema(11);
  MemoryClusters rows(schema, 10);
  rows.Add(7, 1, 3, "abc");
  // GUEST is a known owner, but only a cluster table may serve as the selection, even if the
  // records have the right fields.
  rows.name_ = "GUEST";
  EXPECT_EQ(ErrorText<EError>([&] { tClustBinDataStream s(&rows, Id(7)); }),
            "Ошибка построения потока бинарных данных. Таблица не является таблицей бинарных "
            "данных. Таблица GUEST.");
  rows.name_ = "SCANS";
  // No record of the identifier: an empty value.
  tClustBinDataStream none(&rows, Id(8));
  EXPECT_EQ(none.GetSize(), 0);
}

}  // namespace
