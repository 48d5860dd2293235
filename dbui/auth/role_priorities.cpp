#include "dbui/auth/role_priorities.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/bus/bus.h"
#include "core/streams/cache_routines.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/temp_tab.h"
#include "dblayer/tables/database_base.h"
#include "dblayer/tables/table.h"
#include "dbui/auth/table_scan.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/stream.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr char kRoleField[] = "Код роли";
constexpr char kPriorityField[] = "Приоритет";

// The temporary table of the priorities: made in the station's temp folder,
// dropped with its files and its schema fields however the work ends.
class TempPriorityTable {
 public:
  explicit TempPriorityTable(tASubd* Database) : db_(Database) {
    table_ = CreateTempSubSchemaEx(db_);
    for (const char* alias : {kRoleField, kPriorityField})
      fields_.push_back(AddTempField(table_, alias, alias, indLongInt, 11, 0, 0));
    CreateTableE(table_);
  }
  ~TempPriorityTable() {
    LogFailureOf("Временная таблица ролей не удалена", [&] { DropSubSchema(table_, true); });
    for (const std::string& name : fields_) DropSchemaFieldEx(db_, name);
  }
  TempPriorityTable(const TempPriorityTable&) = delete;
  TempPriorityTable& operator=(const TempPriorityTable&) = delete;

  TSubSchema* Table() const { return table_; }

 private:
  tASubd* db_;
  TSubSchema* table_ = nullptr;
  std::vector<std::string> fields_;
};

// The priorities of the roles through the temporary table.
std::unordered_map<int32_t, int32_t> Priorities(tASubd* db, const std::vector<int32_t>& roles) {
  Owned<TStream> codes(CreateTempFileStream(16, 2048));
  for (int32_t role : roles) {
    char bytes[4];
    EncodeFixed32(bytes, static_cast<uint32_t>(role));
    codes->WriteBuffer(bytes, 4);
  }
  TempPriorityTable temp(db);
  {
    tBatchAddPtr batch = CreateBatchAdd(db, temp.Table());
    new TBAHRolesWithPriorities(batch.get(), codes.get());
    batch->AppendRecords(static_cast<int32_t>(codes->Size() / 4), nullptr);
  }
  std::unordered_map<int32_t, int32_t> priorities;
  TTableScan scan(db, temp.Table()->GetSubSchemaName());
  const int16_t role = scan.Field(kRoleField), priority = scan.Field(kPriorityField);
  while (scan.Next()) priorities.emplace(scan.Int(role), scan.Int(priority));
  return priorities;
}

}  // namespace

std::vector<int32_t> StartingRoles(tASubd* Database, int32_t UserRole) {
  int32_t regional = 0, developer = 0;
  int regionals = 0, developers = 0;
  TTableScan scan(Database, "RTROLES");
  const int16_t use = scan.Field("ВидПримен"), codeField = scan.Field(kRoleField),
                maker = scan.Field("РазрабРоли");
  while (scan.Next()) {
    if (scan.Int(use) != kServiceRoleUse) continue;
    const int32_t code = scan.Int(codeField);
    switch (scan.Int(maker)) {
      case kRegionalAdministratorRole:
        regional = code;
        ++regionals;
        break;
      case kDeveloperRole:
        developer = code;
        ++developers;
        break;
    }
  }
  if (regionals > 1)
    throw EAuthorization(Format(_SManyServiceRoles, "регионального администратора"));
  if (developers > 1) throw EAuthorization(Format(_SManyServiceRoles, "разработчика"));
  std::vector<int32_t> roles;
  if (regionals == 1) roles.push_back(regional);
  if (UserRole != 0) roles.push_back(UserRole);
  if (developers == 1) roles.push_back(developer);
  return roles;
}

std::vector<int32_t> ExpandRoles(tASubd* Database, const std::vector<int32_t>& Starting) {
  // Each role's links, the heaviest first (ties in the table's order).
  std::unordered_map<int32_t, std::vector<std::pair<double, int32_t>>> links;
  TTableScan scan(Database, "RTSUBROL");
  const int16_t role = scan.Field("Роль"), weight = scan.Field("ВесПодроли"),
                sub = scan.Field("Подроль");
  while (scan.Next()) links[scan.Int(role)].emplace_back(scan.Number(weight), scan.Int(sub));
  for (auto& [role, subs] : links) {
    std::stable_sort(subs.begin(), subs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
  }
  // Depth first with an explicit stack: deep hierarchies cost no call depth.
  std::vector<int32_t> elementary;
  std::unordered_set<int32_t> visited;
  std::vector<int32_t> pending(Starting.rbegin(), Starting.rend());
  while (!pending.empty()) {
    const int32_t role = pending.back();
    pending.pop_back();
    if (!visited.insert(role).second) continue;
    auto it = links.find(role);
    if (it == links.end()) {
      elementary.push_back(role);
      continue;
    }
    for (auto sub = it->second.rbegin(); sub != it->second.rend(); ++sub)
      pending.push_back(sub->second);
  }
  return elementary;
}

std::vector<TEffectiveRight> EffectiveElemRights(tASubd* Database,
                                                 const std::vector<int32_t>& Roles) {
  const std::unordered_map<int32_t, int32_t> priorities = Priorities(Database, Roles);
  std::unordered_map<int32_t, std::pair<int32_t, int32_t>> pairs;
  {
    TTableScan scan(Database, "RTRTOBJ");
    const int16_t code = scan.Field("КодОбъПрав"), object = scan.Field("ОбъектДств"),
                  subject = scan.Field("СубъекДств");
    while (scan.Next()) pairs[scan.Int(code)] = {scan.Int(object), scan.Int(subject)};
  }
  // Per pair the right of the highest priority; the first one met on a tie.
  std::map<std::pair<int32_t, int32_t>, std::pair<int32_t, TEffectiveRight>> winners;
  TTableScan scan(Database, "RTELRIGT");
  const int16_t role = scan.Field(kRoleField), object = scan.Field("КодОбъПрав"),
                code = scan.Field("КодЭлПрава"), kind = scan.Field("КодВидПрав");
  while (scan.Next()) {
    auto priority = priorities.find(scan.Int(role));
    if (priority == priorities.end()) continue;
    TEffectiveRight right;
    right.RightObject = scan.Int(object);
    auto pair = pairs.find(right.RightObject);
    if (pair == pairs.end()) continue;
    right.ElemRight = scan.Int(code);
    right.Role = priority->first;
    right.RightKind = scan.Int(kind);
    right.ActionObject = pair->second.first;
    right.Subject = pair->second.second;
    auto [at, added] = winners.try_emplace(pair->second, priority->second, right);
    if (!added && priority->second < at->second.first) at->second = {priority->second, right};
  }
  std::vector<TEffectiveRight> rights;
  rights.reserve(winners.size());
  for (const auto& [pair, winner] : winners) rights.push_back(winner.second);
  std::stable_sort(rights.begin(), rights.end(),
                   [](const auto& a, const auto& b) { return a.RightObject < b.RightObject; });
  return rights;
}

// --- TBAHRolesWithPriorities ---

TBAHRolesWithPriorities::TBAHRolesWithPriorities(tBatchAdd* Batch, TStream* Roles)
    : batch_(Batch), roles_(Roles) {
  roleField_ = batch_->Record()->FieldFromNameE(kRoleField);
  priorityField_ = batch_->Record()->FieldFromNameE(kPriorityField);
  InstallEventHandler(batch_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  for (std::string_view id : {kEvBatchAppend, kEvBatchLoad})
    InstallEventHandler(batch_, id,
                        TComEventHandler::Bind<&TBAHRolesWithPriorities::hnd_Start>(this));
  InstallEventHandler(batch_, kEvBatchRecordFilled,
                      TComEventHandler::Bind<&TBAHRolesWithPriorities::hnd_Record>(this));
}

TBAHRolesWithPriorities::~TBAHRolesWithPriorities() {
  RemoveEventHandler(batch_, kEvBatchRecordFilled,
                     TComEventHandler::Bind<&TBAHRolesWithPriorities::hnd_Record>(this));
  for (std::string_view id : {kEvBatchAppend, kEvBatchLoad})
    RemoveEventHandler(batch_, id,
                       TComEventHandler::Bind<&TBAHRolesWithPriorities::hnd_Start>(this));
  RemoveEventHandler(batch_, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
}

void TBAHRolesWithPriorities::hnd_Start(TComEvent&) {
  roles_->Seek(0, soBeginning);
  priority_ = 1;
}

void TBAHRolesWithPriorities::hnd_Record(TComEvent& event) {
  auto* data = static_cast<tEvent_BatchRecord*>(event.Data);
  char bytes[4];
  if (roles_->Read(bytes, 4) != 4) {
    data->Status = BatchAdd_Finish;
    return;
  }
  data->Record->SetAsIntegerByNumber(roleField_, static_cast<int32_t>(DecodeFixed32(bytes)));
  data->Record->SetAsIntegerByNumber(priorityField_, priority_++);
  data->Status = BatchAdd_Add;
}
