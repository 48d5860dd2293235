#include "dbui/auth/key_with_id.h"

#include <array>
#include <utility>

#include "core/bus/bus.h"
#include "dblayer/records/changer.h"
#include "dblayer/records/mdb_key_with_id.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "descriptions/keys_with_id.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/sconnection.h"

namespace {

// The users technology's own tables: their keys are identifiers whenever the
// database uses that technology.
constexpr std::array<const char*, 4> kUsersTechnologyTables = {"RPT_MAIN", "USERS", "SEANS",
                                                               "STATIONS"};
// Identifiers only when their main key is numeric.
constexpr std::array<const char*, 2> kNumericKeyTables = {"DETAILS", "RPT_OBJ"};
// The rights tables' main keys are identifiers in every database.
constexpr std::array<const char*, 3> kRightsTables = {"RTROLES", "RTOBJ", "RTRTOBJ"};
// The identifier key fields of the rights link tables (names compared exactly).
constexpr std::array<std::pair<const char*, const char*>, 5> kRightsLinkKeys = {{
    {"RTELRIGT", "КодЭлПрава"},
    {"RTOBJSBJ", "id_RTOBJSB"},
    {"RTSUBROL", "id_RTSUBRO"},
    {"RTRTOBAT", "id_RTRTOBA"},
    {"RTATOBSB", "id_RTATOBS"},
}};
// A table description with this flag never has identifier keys of its own.
constexpr uint8_t kSubNoKeyWithId = 0x10;

template <size_t N>
bool IsOneOf(const std::array<const char*, N>& names, const std::string& name) {
  for (const char* n : names) {
    if (SameText(n, name)) return true;
  }
  return false;
}

bool MainKeyIsNumeric(const TSubSchema* table) {
  for (int i = 0; i < table->get_SubSchemaFieldCount(); ++i) {
    const tpSubSchemaField* field = table->get_SubSchemaField(i);
    if ((field->GetFieldFlag() & kSfMain) == 0) continue;
    const DataType type = field->get_SchemaField()->GetFieldType();
    return type == indLongInt || type == indRecordId;
  }
  return false;
}

int gInstalled = 0;

void hnd_PrepareFeature(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_MeridConnection_Prepare*>(event.Data);
  auto* connection = As<TMeridDB_Connection>(data->Connection);
  auto* feature = As<TDBFeature>(data->Object);
  if (connection == nullptr || feature == nullptr || feature->Name() != kFeatureKeyWithId) return;
  new tdbh_KeyWithId(connection, feature);
  new thIsKeyWithID(connection, feature);
}

}  // namespace

bool IsMainKeyAnIdentifier(TMeridDB_Connection* Connection, const std::string& TableName) {
  if (IsOneOf(kRightsTables, TableName)) return true;
  TSubd* database = Connection->DBMS();
  if (database == nullptr) return false;
  bool candidate = IsOneOf(kUsersTechnologyTables, TableName);
  if (!candidate) {
    const TSubSchema* table = database->Schema()->FindSubSchemaAddr(TableName);
    if (table != nullptr && IsOneOf(kNumericKeyTables, TableName)) {
      candidate = MainKeyIsNumeric(table);
    } else if (table != nullptr) {
      candidate = (table->GetSubFlag() & kSubNoKeyWithId) == 0 && MainKeyIsNumeric(table);
    }
  }
  return candidate && NeedUsersTechnology(Connection);
}

// --- TKeyWithIdServant ---

TKeyWithIdServant::TKeyWithIdServant(TMeridDB_Connection* Connection, TDBFeature* Feature)
    : connection_(Connection), feature_(Feature) {
  InstallEventHandler(feature_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

TKeyWithIdServant::~TKeyWithIdServant() {
  RemoveEventHandler(feature_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

// --- tdbh_KeyWithId ---

tdbh_KeyWithId::tdbh_KeyWithId(TMeridDB_Connection* Connection, TDBFeature* Feature)
    : TKeyWithIdServant(Connection, Feature) {
  InstallEventHandler(connection_, kEvKeysDataChange,
                      TComEventHandler::Bind<&tdbh_KeyWithId::hnd_DataChange>(this));
}

tdbh_KeyWithId::~tdbh_KeyWithId() {
  RemoveEventHandler(connection_, kEvKeysDataChange,
                     TComEventHandler::Bind<&tdbh_KeyWithId::hnd_DataChange>(this));
}

void tdbh_KeyWithId::hnd_DataChange(TComEvent& event) {
  auto* data = static_cast<TEvent_MeridDB_DataChange*>(event.Data);
  auto* table = As<TMeridDB_Table>(data->DataSet);
  if (data->Operation != DC_INSERT || table == nullptr || table->Changer() == nullptr) return;
  const int16_t id = connection_->Transaction({table->GetTableName()});
  try {
    tIARecord* record = table->Changer()->Image()->Record();
    std::string keyField;
    if (IsKeyWithID(connection_, table->GetTableName(), keyField)) {
      GetKeyWithId(connection_->DBMS(), record, keyField);
    }
    SetAutoKey(table->Selection(), record, keyField);
    PassEvent(event);
    connection_->Commit(id);
  } catch (...) {
    connection_->RollBack(id);
    throw;
  }
}

// --- thIsKeyWithID ---

thIsKeyWithID::thIsKeyWithID(TMeridDB_Connection* Connection, TDBFeature* Feature)
    : TKeyWithIdServant(Connection, Feature) {
  InstallEventHandler(connection_, kEvIsMainKeyWithID,
                      TComEventHandler::Bind<&thIsKeyWithID::hnd_IsMainKeyWithID>(this));
  InstallEventHandler(connection_, kEvIsKeyWithID,
                      TComEventHandler::Bind<&thIsKeyWithID::hnd_IsKeyWithID>(this));
}

thIsKeyWithID::~thIsKeyWithID() {
  RemoveEventHandler(connection_, kEvIsMainKeyWithID,
                     TComEventHandler::Bind<&thIsKeyWithID::hnd_IsMainKeyWithID>(this));
  RemoveEventHandler(connection_, kEvIsKeyWithID,
                     TComEventHandler::Bind<&thIsKeyWithID::hnd_IsKeyWithID>(this));
}

void thIsKeyWithID::hnd_IsMainKeyWithID(TComEvent& event) {
  auto* data = static_cast<tEvent_IsMainKeyWithID*>(event.Data);
  data->Result = IsMainKeyAnIdentifier(connection_, data->TableName);
}

void thIsKeyWithID::hnd_IsKeyWithID(TComEvent& event) {
  auto* data = static_cast<tEvent_IsKeyWithID*>(event.Data);
  for (const auto& [table, field] : kRightsLinkKeys) {
    if (data->TableName == table) {
      data->KeyFieldName = field;
      event.Handled = true;
      return;
    }
  }
}

void SetupKeyWithIdHandlers(bool Install) {
  if (Install ? gInstalled++ > 0 : --gInstalled > 0) return;
  SetupAppEventHandler(kEvPrepareDBFeature, ProcToEventHandler(&hnd_PrepareFeature), Install);
}
