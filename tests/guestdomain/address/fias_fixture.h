// A small extract of the address register for the address tests, in the
// demo database's address tables (plus "COMPANY" and "REGISTRY" for the
// triggers):
//
//   Москва (region 77, a federal city, type 3)
//     ул Тверская (street; OKATO 45286585000, one district: 5)
//     Зеленоград (intra-city territory, level 5)
//       ул Панфиловский (street)
//   Тверская обл (region 69, an ordinary region)
//     ул Полевая (street directly under the region)
//     г Тверь (city, level 4); an older, no longer actual row of it too
//       ул Советская (street; OKATO 28401000000, shared by two districts)
//       п Мигалово (settlement, level 6)
//         ул Лесная (street)
//
// Identifiers: AOID "<x>-a" for the object "<X>".
#pragma once

#include <string>
#include <utility>

#include "core/bus/bus.h"
#include "dbui/auth/key_with_id.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/address/addr_obj_codes.h"
#include "guestdomain/triggers/guestcore_triggers.h"
#include "platform/classes/fields.h"
#include "tests/descriptions/schema/kst_test_util.h"
#include "tests/support/engine_connection.h"
#include "tests/support/table_rows.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/sconnection.h"

namespace fias {

inline void DescribeTables(TSchemaDef* d) {
  using ksttest::demo::EnsureField;
  constexpr uint32_t kEditable = kSfData | kSfCanInput | kSfCanEdit;
  TSubSchema* company = ksttest::demo::AddTable(d, "COMPANY", "Организации", kSubKindEngine);
  ksttest::demo::Use(company, EnsureField(d, "КодОрганиз", "", indLongInt, 11, 0),
                     kSfPrimaryKey | kSfAutoAssign);
  ksttest::demo::Use(company, EnsureField(d, "КодАктЗап", "", indByte, 3, 0), kEditable);
  TSubSchema* registry = ksttest::demo::AddTable(d, "REGISTRY", "Регистрации", kSubKindEngine);
  ksttest::demo::Use(registry, EnsureField(d, "КодРегистр", "", indLongInt, 11, 0),
                     kSfPrimaryKey | kSfAutoAssign);
  ksttest::AddAddressDemoTables(d);
}

struct Object {
  const char* aoid;
  const char* aoguid;
  const char* parent;
  int level;
  int actual;
  int type;
  const char* okato;
  const char* name;
  // REGIONCODE .. SEXTCODE; empty means zeros.
  std::array<const char*, 9> codes;
};

inline const Object kObjects[] = {
    {"m-a", "M", "", 1, 1, 3, "45000000000", "Москва", {"77"}},
    {"mtv-a", "MTV", "M", 7, 1, 1, "45286585000", "Тверская", {"77", "", "", "", "", "", "0001"}},
    {"mz-a", "MZ", "M", 5, 1, 1, "", "Зеленоград", {"77", "", "", "", "001"}},
    {"mzp-a", "MZP", "MZ", 7, 1, 1, "", "Панфиловский", {"77", "", "", "", "001", "", "0002"}},
    {"t-a", "T", "", 1, 1, 1, "28000000000", "Тверская", {"69"}},
    {"tp-a", "TP", "T", 7, 1, 1, "", "Полевая", {"69", "", "", "", "", "", "0003"}},
    {"tv-old", "TV", "T", 4, 0, 1, "", "Калинин", {"69", "", "", "001"}},
    {"tv-a", "TV", "T", 4, 1, 1, "28401000000", "Тверь", {"69", "", "", "001"}},
    {"tvs-a",
     "TVS",
     "TV",
     7,
     1,
     1,
     "28401000000",
     "Советская",
     {"69", "", "", "001", "", "", "0004"}},
    {"tvm-a", "TVM", "TV", 6, 1, 1, "", "Мигалово", {"69", "", "", "001", "", "001"}},
    {"tvml-a", "TVML", "TVM", 7, 1, 1, "", "Лесная", {"69", "", "", "001", "", "001", "0005"}},
};

// The engine database of DescribeTables holding kObjects and the districts
// 5 (Тверская's OKATO, in Москва), 6 and 7 (both with Советская's OKATO).
class Database {
 public:
  Database() {
    for (const Object& o : kObjects) AddObject(o);
    Add("S_DISTR", {{"КодГрРайон", 5}, {"ОКАТО", "45286585000"}, {"AOID", "m-a"}});
    Add("S_DISTR", {{"КодГрРайон", 6}, {"ОКАТО", "28401000000"}, {"AOID", "tv-a"}});
    Add("S_DISTR", {{"КодГрРайон", 7}, {"ОКАТО", "28401000000"}, {"AOID", "tv-a"}});
  }
  ~Database() {
    if (!registered_) return;
    SetupAppEventHandler(kEvPrepareDBFeature, Prepare(), false);
    SetupKeyWithIdHandlers(false);
  }

  // The features of a connection: the one that numbers new records'
  // automatic keys, and with Triggers the one under which the guest
  // triggers register.
  std::string Features(bool Triggers) {
    if (!registered_) {
      SetupKeyWithIdHandlers(true);
      SetupAppEventHandler(kEvPrepareDBFeature, Prepare(), true);
      registered_ = true;
    }
    std::string features = kFeatureKeyWithId;
    if (Triggers) features += "|" + std::string(kAppTriggersFeature);
    return features;
  }
  // Reconnects the fixture's connection with Features(true).
  void WithGuestTriggers() {
    const std::string features = Features(true);
    C()->Close();
    C()->ConnectParams()->SetValue(kDBFeaturesParam, features);
    C()->Open();
  }
  // Another open connection to the database with Features(Triggers).
  Owned<TMeridDB_Connection> Connect(bool Triggers) {
    Owned<TMeridDB_Connection> c = db_.NewConnection(db_.Kst());
    c->ConnectParams()->SetValue(kDBFeaturesParam, Features(Triggers));
    c->Open();
    return c;
  }

  TMeridDB_Connection* C() const { return db_.Connection(); }

  void Add(const char* table, std::initializer_list<std::pair<const char*, Variant>> values) {
    testsupport::AddRow(C(), table, values);
  }

 private:
  static TComEventHandler Prepare() { return ProcToEventHandler(&PrepareFeature); }
  static void PrepareFeature(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
    auto* feature = static_cast<TDBFeature*>(data->Object);
    if (feature->Name() == kAppTriggersFeature) RegisterGuestcoreTriggers(feature);
  }

  void AddObject(const Object& o) {
    static constexpr uint16_t kSizes[] = {2, 1, 3, 3, 3, 3, 4, 4, 3};
    Owned<TMeridDB_Table> t(C()->OpenDataSet("ADDROBJ", true));
    t->Append();
    t->FieldByName("AOID")->SetAsString(o.aoid);
    t->FieldByName("AOGUID")->SetAsString(o.aoguid);
    t->FieldByName("PARENTGUID")->SetAsString(o.parent);
    t->FieldByName("КодУровИер")->SetAsInteger(o.level);
    t->FieldByName("КодАктОбкт")->SetAsInteger(o.actual);
    t->FieldByName("КодТипАдр")->SetAsInteger(o.type);
    t->FieldByName("ОКАТО")->SetAsString(o.okato);
    t->FieldByName("FORMALNAME")->SetAsString(o.name);
    t->FieldByName("ПолнНазвОб")->SetAsString(o.name);
    t->FieldByName("UPDATEDATE")->SetAsDateTime(46000);
    t->FieldByName("STARTDATE")->SetAsDateTime(46000);
    for (size_t i = 0; i < 9; ++i) {
      const char* code = o.codes[i];
      t->FieldByName(CodeFieldNames[i])
          ->SetAsString(code != nullptr && *code != 0 ? code : std::string(kSizes[i], '0'));
    }
    t->Post();
  }

  EngineConnection db_{DescribeTables};
  bool registered_ = false;
};

}  // namespace fias
