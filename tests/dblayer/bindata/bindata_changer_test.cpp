#include "dblayer/bindata/bindata_changer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/tables/sim_table.h"
#include "tests/dblayer/bindata/bindata_fixture.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using namespace bindatatest;

// The change handler for the test's length, as the data layer installs it.
struct ChangeHandlerInstalled {
  ChangeHandlerInstalled() { SetupBinDataChangeHandler(true); }
  ~ChangeHandlerInstalled() { SetupBinDataChangeHandler(false); }
};

tBinDataDef* PreparedDef(dbtest::EngineDb& e) {
  BinData_PrepareSUBD(e.db);
  tBinDataDef* def = GetBinDataDefByName(e.db, "SCANS");
  if (def != nullptr && !std::filesystem::exists(def->FileName(true))) {
    CreateBinDataLockFile(def->FileName(true));
  }
  return def;
}

// One operation of `changer` on its record: the value stored through the
// definition into the image, then the changer's write.
void Change(tChangerBase* changer, tBinDataDef* def, uint16_t operation, int32_t id,
            const std::string& value, bool compress) {
  if (operation == kOpAdd) changer->SetParams(0);
  changer->Start_Change_Rec(operation);
  tIARecord* image = changer->Image()->Record();
  image->SetAsIntegerByNumber(image->FieldFromName("ID"), id);
  auto source = StreamOf(value);
  def->PutData(source.get(), image, compress);
  changer->Finish_Change_Rec(operation);
}

// Values written through a changer of an engine table (adds and edits, in
// and out of an application transaction) read back after the database is
// opened again; a roll-back leaves the record as it was.
TEST(BinDataChanger, ValuesWrittenThroughAChangerReadBackAfterReopening) {
  const std::string big = Value(7, 20000);
  const struct {
    int32_t id;
    const char* before;  // the value added first; nullptr: the write adds
    std::string write;
    bool compress;
    bool rollBack;
    std::optional<std::string> after;  // none: no record
  } cases[] = {
      {1, nullptr, "скан паспорта", false, false, "скан паспорта"},
      {2, "old", big, true, false, big},
      {3, "old", "", false, false, ""},
      {4, nullptr, "черновик", false, true, std::nullopt},
      {5, "kept", "replaced", false, true, "kept"},
  };
  ChangeHandlerInstalled installed;
  TempDir dir;
  {
    dbtest::EngineDb e(dir.path(), "ST", true);
    tBinDataDef* def = PreparedDef(e);
    ASSERT_NE(def, nullptr);
    tTabSelect* t = e.Table("SCANS");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.id);
      Owned<tChangerBase> changer(CreateChanger(t));
      changer->Rights = 7;
      if (c.before != nullptr) Change(changer.get(), def, kOpAdd, c.id, c.before, false);
      int16_t level = -1;
      if (c.rollBack) {
        AddTransSub(e.db, "SCANS");
        StartTransaction(level);
      }
      Change(changer.get(), def, c.before != nullptr ? kOpEdit : kOpAdd, c.id, c.write,
             c.compress);
      if (c.rollBack) RollBack();
    }
  }
  dbtest::EngineDb again(dir.path(), "ST", false);
  tBinDataDef* def = PreparedDef(again);
  ASSERT_NE(def, nullptr);
  tTabSelect* t = again.Table("SCANS");
  std::map<int32_t, std::string> stored;
  for (int32_t n = 1; n <= t->tItemNum(); ++n) {
    t->ItemGet(n);
    Owned<TStream> value(def->GetData(t->Record(), true));
    stored[dbtest::EngineDb::Long(t, "ID")] = ReadAllOf(value.get());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(stored.count(c.id), c.after ? 1u : 0u);
    if (c.after) {
      EXPECT_EQ(stored[c.id].size(), c.after->size());
      EXPECT_TRUE(stored[c.id] == *c.after);
    }
  }
}

// A source handed to the changer's handler is stored by the write itself;
// no source leaves the descriptor fields as they are, and a delete never
// reaches the binary data.
TEST(BinDataChanger, TheHandlerStoresItsSourceOnAddsAndEdits) {
  ChangeHandlerInstalled installed;
  TempDir dir;
  dbtest::EngineDb e(dir.path(), "ST", true);
  tBinDataDef* def = PreparedDef(e);
  ASSERT_NE(def, nullptr);
  tTabSelect* t = e.Table("SCANS");
  Owned<tChangerBase> changer(CreateChanger(t));
  changer->Rights = 7;
  tdchBinData* handler = FindBinDataChnHandler(changer.get());
  ASSERT_NE(handler, nullptr);
  auto write = [&](uint16_t operation, TStream* source, bool compress) {
    handler->Stream = source;
    handler->Compress = compress;
    if (operation == kOpAdd) changer->SetParams(0);
    changer->Start_Change_Rec(operation);
    tIARecord* r = changer->Image()->Record();
    r->SetAsIntegerByNumber(r->FieldFromName("ID"), 1);
    changer->Finish_Change_Rec(operation);
  };
  auto stored = [&] {
    t->ItemGet(1);
    Owned<TStream> value(def->GetData(t->Record(), true));
    return ReadAllOf(value.get());
  };
  auto descriptors = [&] {
    t->ItemGet(1);
    tIARecord* r = t->Record();
    return std::make_pair(r->GetAsIntegerByNumber(def->StartField()),
                          r->GetAsIntegerByNumber(def->SizeField()));
  };
  const std::string big = Value(3, 5000);
  auto first = StreamOf(big);
  first->Seek(100, soBeginning);  // the whole stream counts, not its rest
  write(kOpAdd, first.get(), true);
  EXPECT_TRUE(stored() == big);
  auto before = descriptors();
  write(kOpEdit, nullptr, false);
  EXPECT_EQ(descriptors(), before);
  EXPECT_TRUE(stored() == big);
  auto empty = StreamOf("");
  write(kOpEdit, empty.get(), false);
  EXPECT_EQ(stored(), "");
  changer->SetParams(1);
  changer->Start_Change_Rec(kOpDelete);
  auto unused = StreamOf("never stored");
  handler->Stream = unused.get();
  changer->Finish_Change_Rec(kOpDelete);
  EXPECT_EQ(t->tItemNum(), 0);
  EXPECT_EQ(unused->Position(), 0);
}

}  // namespace
