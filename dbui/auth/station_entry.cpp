#include "dbui/auth/station_entry.h"

#include <utility>
#include <vector>

#include "core/text/strings.h"
#include "dblayer/records/usr_util.h"
#include "dblayer/startup/subd.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/schema_def.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/app_triggers.h"
#include "uiframework/datasets/request_datasets.h"

namespace {

constexpr char kStationCode[] = "КодСтанции";
constexpr char kStationName[] = "ИмяСтанции";

// The entry and change stamps, which the data layer writes itself.
bool IsStamp(const std::string& Field) {
  for (const char* stamp :
       {kFldEntryDate, kFldEntryTime, kFldEnteredBy, kFldChangeDate, kFldChangeTime})
    if (Field == stamp) return true;
  return false;
}

}  // namespace

bool EnterStation(TMeridDB_Connection* Connection, const std::string& Name) {
  if (Connection == nullptr || Connection->DBMS() == nullptr ||
      Connection->DBMS()->Schema()->FindSubSchemaAddr(kStationsTable) == nullptr)
    return false;
  Owned<TDataSet> stations(OpenTable(Connection, kStationsTable));
  TField* name = stations->FindField(kStationName);
  TField* code = stations->FindField(kStationCode);
  if (name == nullptr) return false;
  const std::string wanted = TrimRightSp(name->Size() > 0 ? Name.substr(0, name->Size()) : Name);
  std::vector<std::pair<std::string, Variant>> copied;
  for (stations->First(); !stations->Eof(); stations->Next()) {
    if (TrimRightSp(name->AsString()) == wanted) return false;
    if (code == nullptr || code->AsInteger() != CurrStationCode) continue;
    for (int i = 0; i < stations->FieldCount(); ++i) {
      TField* field = stations->Fields()->Fields(i);
      if (field == name || field == code || IsStamp(field->FieldName()) || field->IsNull() ||
          !field->CanModify())
        continue;
      copied.emplace_back(field->FieldName(), field->Value());
    }
  }
  stations->Append();
  try {
    for (const auto& [field, value] : copied) stations->FieldByName(field)->SetValue(value);
    name->SetAsString(wanted);
    stations->Post();
  } catch (...) {
    stations->Cancel();
    throw;
  }
  return true;
}
