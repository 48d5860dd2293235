/*
 * Stores values through a table's binary-data definition, reads them back and checks the
 * descriptor fields of the record against the bytes in the store files. The fixture builds a
 * schema and a memory record with matching fields, and its Put and Get move values between streams
 * and the store by way of that one record. The record is the only link to a value, so each Put
 * replaces what the next Get finds. Open comes first, and the lock file must exist before a value
 * that is not empty is stored. The database tests take the same path through real table objects
 * and put the global PDBApp back afterwards.
 */
#include "dblayer/bindata/bindata_def.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/startup/data_layer.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/database_base.h"
#include "tests/dblayer/bindata/bindata_def_schema.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/tables/memory_tables.h"
#include "tests/support/child_process.h"
#include "tests/support/error_text.h"

namespace {

using namespace bindatatest;

// Field numbers of SCANS with "N файла".
constexpr int16_t kNumber = 1, kStart = 2, kVolume = 3, kSize = 4, kStored = 5, kCrc = 6;

// The definition belongs to the schema and is never freed here. The folder is declared first, so
// it is destroyed last, after the record.
class BinDataDefTest : public ::testing::Test {
 public:
  // The schema's table and the record are described separately and have to agree in names, types
  // and order. Without `volumes` the fields after the start move down by one, so kVolume to kCrc
  // fit only records opened with it; kNumber and kStart fit both.
  void Open(bool volumes, const std::string& key = "") {
    schema_ = NewBinDataSchema(dir_.path(), volumes, key);
    BinData_PrepareSchema(schema_);
    def_ = GetBinDataDefInSchema(schema_, "SCANS");
    ASSERT_NE(def_, nullptr);
    record_.reset(new tMemRecord(6, "SCANS", "SCANS"));
    record_->AddField(indLongInt, 0, "НОМЕР", "", "");
    record_->AddField(indLongInt, 0, "Нач.Данных", "", "");
    if (volumes) record_->AddField(indByte, 0, "N файла", "", "");
    for (const char* f : {"Размер", "СохрРазмер", "CRCресурса"}) {
      record_->AddField(indLongInt, 0, f, "", "");
    }
    // The record's memory depends on the fields added so far, so values are set only after this
    // call.
    record_->AllocateRecord();
    // The damage messages name the record by this main key, hence the 42 in the expected texts.
    record_->SetAsIntegerByNumber(kNumber, 42);
  }
  // It also runs in the middle of the cipher test, before anything is opened, so it has to accept
  // an empty record and a null schema.
  void TearDown() override {
    record_.reset();
    if (schema_ != nullptr) FreeBinDataSchema(schema_);
  }
  void MakeStore() { CreateBinDataLockFile(def_->FileName(true)); }
  // PutData writes the bytes to the store and their descriptor into the record. The source stream
  // lives only for this call.
  void Put(const std::string& value, bool compress = false) {
    auto source = StreamOf(value);
    def_->PutData(source.get(), record_.get(), compress);
  }
  // With `copy` the value is fetched at once, without it the stream reads on demand. Either way
  // the stream is read out and released before the text is returned.
  std::string Get(bool copy) {
    Owned<TStream> s(def_->GetData(record_.get(), copy));
    return ReadAllOf(s.get());
  }
  int64_t Field(int16_t n) { return record_->GetAsIntegerByNumber(n); }

  TempDir dir_;
  TSchemaDef* schema_ = nullptr;
  tBinDataDef* def_ = nullptr;
  Owned<tMemRecord> record_;
};

TEST_F(BinDataDefTest, EmptyRecordTouchesNoFile) {
  Open(true);
  EXPECT_EQ(Get(true), "");  // there is no lock file: any store use would fail
  EXPECT_EQ(Get(false), "");
}

TEST_F(BinDataDefTest, PutAndGetBothWays) {
  Open(true);
  MakeStore();
  for (bool compress : {false, true}) {
    const std::string value = Value(compress ? 2 : 1, 9000);
    Put(value, compress);
    EXPECT_EQ(Field(kVolume), 0);
    // The size is that of the original value, so it stays 9000 when the value is stored
    // compressed.
    EXPECT_EQ(Field(kSize), 9000);
    EXPECT_GT(Field(kStart), 0);
    EXPECT_EQ(Get(true), value);
    EXPECT_EQ(Get(false), value);
  }
  // The call marks the five descriptor fields with bit 0x2 and leaves the main key unmarked.
  def_->PrepareChangeRecord(record_.get());
  for (int16_t n : {kStart, kVolume, kSize, kStored, kCrc}) {
    EXPECT_NE(record_->FieldSpecific(n) & 0x2, 0) << n;
  }
  EXPECT_EQ(record_->FieldSpecific(kNumber) & 0x2, 0);
  // Zero bytes leave the record without binary data.
  Put("");
  for (int16_t n : {kStart, kVolume, kSize, kStored, kCrc}) EXPECT_EQ(Field(n), 0) << n;
}

TEST_F(BinDataDefTest, DamagedDataNamesTheRecord) {
  Open(true);
  MakeStore();
  Put("guest passport scan");
  // The stored bytes stay whole and only the record's CRC is off by one: both ways of reading have
  // to compare with the record, not just with the store's own head.
  record_->SetAsIntegerByNumber(kCrc, Field(kCrc) + 1);
  const std::string message = "Бинарные данные повреждены. Таблица: \"SCANS\". НОМЕР: 42.";
  EXPECT_EQ(ErrorText<EBinDataError>([&] { Get(false); }), message);
  EXPECT_EQ(ErrorText<EBinDataError>([&] { Get(true); }), message);
}

// A value read on demand is checked against the record's CRC first: one
// that comes with its head in the first read, one read whole into memory
// after its head, and one read from the volume; each right, with a stored
// byte changed, with its head damaged, and with the volume cut short.
TEST_F(BinDataDefTest, OnDemandReadsCheckTheStoredBytes) {
  Open(true);
  MakeStore();
  const std::string volume = GetPartName(def_->FileName(true), 0);
  const std::string damaged = "Бинарные данные повреждены. Таблица: \"SCANS\". НОМЕР: 42.";
  for (size_t size : {size_t{100}, size_t{9000}, size_t{70000}}) {
    SCOPED_TRACE(size);
    const std::string value = Value(static_cast<uint32_t>(size), size);
    Put(value);
    // This copy of the sound volume is the base of the three damaged ones and is written back at
    // the end, so the next size starts from an undamaged store.
    const std::string good = testsupport::ReadFile(volume);
    EXPECT_EQ(Get(false), value);

    std::string bytes = good;
    // The changed byte lies in the middle of the data, behind the head: for size 100 it is data
    // byte 50. The head stays valid, so only the CRC can reveal it. XOR with a nonzero value
    // always changes the byte.
    bytes[Field(kStart) + kResourceHeadSize + size / 2] ^= 0x55;
    testsupport::WriteFile(volume, bytes);
    EXPECT_EQ(ErrorText<EBinDataError>([&] { Get(false); }), damaged);

    bytes = good;
    // The first byte belongs to the head's signature, so the resource is reported as not found
    // rather than as damaged.
    bytes[Field(kStart)] = 'x';
    testsupport::WriteFile(volume, bytes);
    EXPECT_EQ(ErrorText<EBinDataError>([&] { Get(false); }),
              "Ошибка при работе с ресурсом бинарных данных. Не найден заголовок ресурса.");

    // One byte is missing at the end of the volume. The length in the head now runs past the file,
    // so the head itself is refused.
    testsupport::WriteFile(volume, good.substr(0, good.size() - 1));
    EXPECT_EQ(ErrorText<EBinDataError>([&] { Get(false); }),
              "Ошибка при работе с ресурсом бинарных данных. Некорректный заголовок ресурса.");
    testsupport::WriteFile(volume, good);
  }
}

TEST_F(BinDataDefTest, CipherFollowsTheTableKey) {
  // The second pass needs a fresh schema and an empty folder, since the key is fixed when the
  // schema is built. remove_all also takes the folder itself, so it is made again under the same
  // path.
  for (const std::string key : {"", "SECRET"}) {
    TearDown();
    std::filesystem::remove_all(dir_.path());
    std::filesystem::create_directories(dir_.path());
    Open(false, key);
    MakeStore();
    Put("value", true);
    const std::string volume = testsupport::ReadFile(GetPartName(def_->FileName(true), 0));
    // The start field gives the offset of the resource in volume 0, and the flags byte lies at a
    // fixed place in its head. kStart holds here although the table has no volume field, as it
    // precedes that field.
    const auto flags = static_cast<uint8_t>(volume[Field(kStart) + kResourceFlagsOffset]);
    EXPECT_EQ((flags & kResourceEnciphered) != 0, !key.empty()) << key;
    EXPECT_EQ(flags & kResourceCompressed, kResourceCompressed);
    EXPECT_EQ(Get(true), "value");
  }
}

TEST_F(BinDataDefTest, RecordsOfAnotherTableAreRefused) {
  Open(true);
  // No lock file was made, so these texts also show that the table is checked before the store is
  // opened.
  tMemRecord other(1, "PLAIN", "PLAIN");
  EXPECT_EQ(ErrorText<EBinDataError>([&] { def_->GetData(&other, true); }),
            "GetData: вызов для записи по другой таблице.");
  auto source = StreamOf("x");
  EXPECT_EQ(ErrorText<EBinDataError>([&] { def_->PutData(source.get(), &other, false); }),
            "tBinDataDef.PutData: вызов для записи по другой таблице.");
}

TEST_F(BinDataDefTest, TextScanHandsLinesAndCarriesTheRest) {
  Open(true);
  MakeStore();
  std::vector<std::string> pieces;
  std::string wanted;
  // A scan reads through its own cached store: made after the puts.
  const auto scan = [&] {
    pieces.clear();
    // A nonzero answer from this handler ends the scan and becomes its result; zero asks for the
    // next piece.
    tTBDSearchRec s(SchemaTable(schema_, "SCANS"), [&](const char* text, int32_t length) {
      pieces.emplace_back(text, static_cast<size_t>(length));
      // With an empty `wanted` the handler never stops, so the cases below collect the complete
      // text.
      return !wanted.empty() && pieces.back().find(wanted) != std::string::npos ? 1 : 0;
    });
    return s.TestBinData(record_.get());
  };
  // The text is read 4096 bytes at a time. In the last case 4095 letters and "\r" fill the buffer,
  // so the pair is torn apart, is not taken as a break, and "\n" opens the next piece.
  const struct {
    std::string text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"abc\r\nde", {"abc", "de"}},
      {"\r\nab", {"\r\nab"}},  // a pair at the first byte is no break
      {std::string(4096, 'x'), {std::string(4096, 'x')}},
      {std::string(4095, 'y') + "\r\nz", {std::string(4095, 'y') + "\r", "\nz"}},
  };
  for (const auto& c : cases) {
    Put(c.text);
    EXPECT_EQ(scan(), 0);
    EXPECT_EQ(pieces, c.pieces) << c.text.size();
  }
  Put("first line\r\nroom 12\r\nlast");
  wanted = "room";
  EXPECT_EQ(scan(), 1);
  EXPECT_EQ(pieces.size(), 1u);  // the whole text fits the buffer: one piece
  // A record without data gives no piece at all, so the handler is not called.
  Put("");
  EXPECT_EQ(scan(), 0);
  EXPECT_TRUE(pieces.empty());
  EXPECT_EQ(ErrorText<EError>([&] { tTBDSearchRec none(nullptr, nullptr); }),
            "tTBDSearchRec.Create: обязательный параметр-таблица не определён.");
  EXPECT_EQ(ErrorText<EError>([&] { tTBDSearchRec plain(SchemaTable(schema_, "PLAIN"), nullptr); }),
            "Не удалось получить описание бинарных данных для таблицы \"PLAIN\".");
}

// One process stores values while another reads each record's value as
// soon as the record is written; the record images pass through a file.
TEST_F(BinDataDefTest, ValuesPutInOneProcessReadInAnother) {
  Open(true);
  MakeStore();  // no store is open yet: each process opens its own
  constexpr int kValues = 40;
  const std::string images = dir_ / "records";
  const size_t length = record_->RecordLen();
  // The file is made at full size beforehand because opening for both reading and writing needs an
  // existing file. Record i lies at length * i, which leaves slot 0 unused.
  testsupport::WriteFile(images, std::string(length * (kValues + 1), '\0'));
  ChildProcess writer([&](ChildProcess& self) {
    for (int i = 1; i <= kValues; ++i) {
      record_->SetAsIntegerByNumber(kNumber, i);
      // The sizes run from 1097 to 4880 bytes, and the even records are compressed.
      Put(Value(static_cast<uint32_t>(i), 1000 + 97 * i), i % 2 == 0);
      std::fstream out(images, std::ios::in | std::ios::out | std::ios::binary);
      out.seekp(static_cast<std::streamoff>(length * i));
      out.write(record_->GetFieldAddr(1), static_cast<std::streamsize>(length));
      // The file is closed before Ready, so the image has left the stream's buffer when the reader
      // is told of it.
      out.close();
      self.Ready(i);
    }
    return 0;
  });
  ASSERT_TRUE(writer.started());
  for (int i = 1; i <= kValues; ++i) {
    int32_t written = 0;
    ASSERT_TRUE(writer.WaitReady(&written));
    ASSERT_EQ(written, i);
    const std::string image = testsupport::ReadFile(images).substr(length * i, length);
    // The reader's own record never saw the writer's Put. Copying the image brings in the
    // descriptor, without which Get could not find the value.
    std::memcpy(record_->GetFieldAddr(1), image.data(), length);
    EXPECT_EQ(Field(kNumber), i);
    // Every third value is copied and the others are read on demand, so both ways run against a
    // store that is still growing.
    EXPECT_EQ(Get(i % 3 == 0), Value(static_cast<uint32_t>(i), 1000 + 97 * i)) << i;
  }
  EXPECT_EQ(writer.Join(), 0);
}

// A database opened while the data layer runs gets its definitions.
TEST(BinDataDefDatabase, OpenedDatabasesArePrepared) {
  TempDir dir;
  // The global is saved and cleared so that the data layer starts without another test's master;
  // it is restored after the layer has stopped.
  tDBMaster* previous = PDBApp;
  PDBApp = nullptr;
  StartDataLayer();
  TSchemaDef* schema = NewBinDataSchema(dir.path(), true, "");
  TSubd* db = ProjectOpenBySchema(schema, false, "", 0);
  ASSERT_NE(db, nullptr);
  // The test never calls BinData_PrepareSUBD itself: the definition has to come from opening the
  // database.
  EXPECT_NE(GetBinDataDefByName(db, "SCANS"), nullptr);
  FreeObject(db);
  StopDataLayer();
  PDBApp = previous;
}

// Through a database object: the definitions of its tables, a table object
// of the table, and the value of its record.
TEST(BinDataDefDatabase, TablesOfADatabase) {
  TempDir dir;
  tDBMaster* previous = PDBApp;
  Owned<tDBMaster> master = MakeOwned<tDBMaster>();
  PDBApp = master.get();
  auto* db = new dbtest::tMemSubd(NewBinDataSchema(dir.path(), true, ""));
  // The master takes over the database, which is why only the master is released at the end.
  master->Insert(db);
  BinData_PrepareSUBD(db);
  tBinDataDef* def = GetBinDataDefByName(db, "SCANS");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(GetBinDataDefByName(db, "NOSUCH"), nullptr);
  EXPECT_EQ(GetBinDataDefByName(db, "PLAIN"), nullptr);
  EXPECT_EQ(GetBinDataDefByName(nullptr, "SCANS"), nullptr);  // no main database
  CreateBinDataLockFile(def->FileName(true));

  Owned<tTable> table(def->OpenTable());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(GetBinDataDef(table.get()), def);
  tIARecord* record = table->Record();
  EXPECT_EQ(GetBinDataDef(record), def);
  auto source = StreamOf("scan of a passport");
  def->PutData(source.get(), record, true);
  Owned<TStream> back(GetBinDataStream(record));
  EXPECT_EQ(ReadAllOf(back.get()), "scan of a passport");
  // A record of the database's other table is refused before anything is read.
  Owned<tTable> plain(db->GetSubTable("PLAIN"));
  EXPECT_EQ(ErrorText<EError>([&] { GetBinDataStream(plain->Record()); }),
            "Ошибка получения информации о бинарных данных по записи.");
  EXPECT_THROW(def->GetData(plain->Record(), true), EBinDataError);
  // Both tables go before the master, since releasing it also ends the database they belong to.
  table.reset();
  plain.reset();
  master.reset();
  PDBApp = previous;
}

}  // namespace
