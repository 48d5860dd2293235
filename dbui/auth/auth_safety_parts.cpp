#include "dbui/auth/auth_safety_parts.h"

#include <algorithm>

#include "dblayer/tables/tab_select.h"
#include "dbui/auth/table_scan.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_table.h"
#include "lib/progress/static_text.h"
#include "platform/classes/dataset.h"
#include "platform/classes/stream.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"

namespace safety {

TRoles ReadRoles(tASubd* Database) {
  TRoles roles;
  TTableScan scan(Database, "RTROLES");
  const int16_t code = scan.Field("Код роли"), use = scan.Field("ВидПримен"),
                developer = scan.Field(kDeveloperField);
  while (scan.Next()) {
    roles.Use[scan.Int(code)] = scan.Int(use);
    roles.Developer[scan.Int(code)] = scan.Int(developer);
  }
  TTableScan links(Database, "RTSUBROL");
  const int16_t role = links.Field("Роль"), sub = links.Field("Подроль");
  while (links.Next()) roles.Subs[links.Int(role)].push_back(links.Int(sub));
  return roles;
}

void Line(TStream* Protocol, const std::string& Text) {
  const std::string line = Text + "\r\n";
  Protocol->WriteBuffer(line.data(), static_cast<int32_t>(line.size()));
}

void Wrapped(TStream* Protocol, const std::string& Text, int Indent) {
  Line(Protocol, WrapStaticTextEx(Text, kProtocolWidth, static_cast<uint8_t>(Indent)));
}

void Codes(TStream* Protocol, const std::vector<int32_t>& Codes) {
  std::string joined;
  for (int32_t code : Codes) {
    if (!joined.empty()) joined += ", ";
    joined += std::to_string(code);
  }
  Wrapped(Protocol, joined, 2);
}

int32_t IntOf(TDataSet* DataSet, const char* Field) {
  TField* field = DataSet->FindField(Field);
  return field == nullptr || field->IsNull() ? 0 : field->AsInteger();
}

std::string RoleLine(TDataSet* Role) {
  TField* name = Role->FindField("НазвРоли");
  return Format("  [%d] %s", IntOf(Role, "Код роли"),
                name == nullptr ? "" : TrimmedText(name->AsString()).c_str());
}

Owned<TMeridDB_Table> RecordsWhere(TMeridDB_Connection* Connection, const std::string& Table,
                                   const std::function<bool(TDataSet*)>& Keep) {
  Owned<TMeridDB_Table> records(Connection->OpenDataSet(Table, true));
  std::vector<int> dropped;
  for (records->First(); !records->Eof(); records->Next())
    if (!Keep(records.get())) dropped.push_back(records->RecNo());
  // From the end, so that the positions still to exclude do not move.
  for (auto it = dropped.rbegin(); it != dropped.rend(); ++it) records->Exclude(*it, *it);
  records->First();
  return records;
}

int DeleteWhere(TDataSet* DataSet, const std::function<bool(TDataSet*)>& Drop) {
  auto* table = As<TMeridDB_Table>(DataSet);
  std::vector<int> doomed;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next())
    if (Drop(DataSet)) doomed.push_back(DataSet->RecNo());
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) table->Selection()->DeleteDomain(*it);
  if (!doomed.empty()) DataSet->Refresh();
  return static_cast<int>(doomed.size());
}

std::vector<int32_t> CodesOf(TDataSet* DataSet, const char* Field) {
  std::vector<int32_t> codes;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) codes.push_back(IntOf(DataSet, Field));
  return codes;
}

}  // namespace safety
