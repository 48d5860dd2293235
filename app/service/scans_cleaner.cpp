/*
 * Decides after a login whether old scans should go, and deletes them when told to.
 * CheckScansCleanerOnLogin tests the check period, then IsScansCleaningRecommended weighs the
 * cutoff date, the volume size and the rows to delete; the result is a notice or a recorded skip.
 * The deletion is a separate path: TIdleExecuteScansCleaner gets the period and cutoff already
 * chosen and runs CleanOldScans between two status writes. The paths meet in the stored settings,
 * above all the previous date, which both a skip and a finished cleaning write.
 */
#include "app/service/scans_cleaner.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/common/calendar.h"
#include "app/service/scans_cleaner_notice.h"
#include "app/workspace/workspace_slots.h"
#include "core/bus/bus.h"
#include "core/dates/long_date_text.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/ks_init.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/table_maint.h"
#include "dblayer/tables/database_base.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/settings/ks_settings.h"
#include "dbui/settings/workstation_info.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/progress/progress.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Table update options: bit 0 packs the binary data, bit 1 packs the table.
constexpr uint8_t kFirstPass = 1;
constexpr uint8_t kFinalPass = 3;
constexpr int kCleanerSteps = 5;

int32_t ReadIntegerSetting(TCustomConnection* Connection, const char* Key, int32_t Default) {
  int32_t value = Default;
  return TryReadIntegerSettingFromDB(Connection, Key, value) ? value : Default;
}

// The cast keeps letters above 127, such as Cyrillic ones, from reaching isxdigit as negative
// numbers, which is undefined.
bool IsHex(char C) { return std::isxdigit(static_cast<unsigned char>(C)) != 0; }

// Closes the engine's handles so that the table's files can be rebuilt.
void CloseHandles(TMeridDB_Connection* Connection) {
  if (PDBApp != nullptr) PDBApp->CloseHandles();
  Connection->DBMS()->CloseUnusedHandlers();
}

}  // namespace

int32_t ReadScansStoragePeriod(TCustomConnection* Connection) {
  // Read as text first to tell a missing setting from an unreadable one: the former gives 18 and
  // stores nothing, the latter is overwritten. So this read can write: a stored 10 becomes 12,
  // while 24 comes back untouched.
  const std::string text = ReadStringSettingFromDB(Connection, kScansStoragePeriodKey);
  if (text.empty()) return kDefaultScansStoragePeriod;
  int32_t period = 0;
  if (!TryReadIntegerSettingFromDB(Connection, kScansStoragePeriodKey, period)) {
    WriteIntegerSettingToDB(Connection, kScansStoragePeriodKey, kDefaultScansStoragePeriod);
    return kDefaultScansStoragePeriod;
  }
  if (period < kMinScansStoragePeriod) {
    WriteIntegerSettingToDB(Connection, kScansStoragePeriodKey, kMinScansStoragePeriod);
    return kMinScansStoragePeriod;
  }
  return period;
}

std::optional<TDateTime> GetScansReferenceDate(TCustomConnection* Connection) {
  Owned<TDataSet> rows(SelectByReqStr(Connection, "REGISTRY", GetSelectStr("КодБлок", slEqual, 0),
                                      {"КодРегистр", "ДатаРегист"}));
  std::vector<TDateTime> dates;
  for (rows->First(); !rows->Eof(); rows->Next())
    dates.push_back(rows->FieldByName("ДатаРегист")->AsDateTime());
  // With 100 dates there is no result, with 101 there is.
  if (dates.size() <= size_t(kScansReferencePosition)) return std::nullopt;
  const auto at = dates.begin() + (kScansReferencePosition - 1);
  // Index 99 in newest-first order is the hundredth newest. nth_element settles just that place:
  // of 250 dates, 99 that are as new or newer end up before it and 150 as old or older after it.
  std::nth_element(dates.begin(), at, dates.end(), std::greater<TDateTime>());
  return *at;
}

std::optional<TDateTime> GetScansCutoffDate(TCustomConnection* Connection, int32_t StoragePeriod) {
  const std::optional<TDateTime> reference = GetScansReferenceDate(Connection);
  if (!reference) return std::nullopt;
  return IncMonth(*reference, -StoragePeriod);
}

int64_t GetTableFilesSize(TMeridDB_Connection* Connection, const std::string& TableName) {
  TSubSchema* table = Connection->DBMS()->Schema()->FindSubSchemaAddr(TableName);
  if (table == nullptr) throw EError(Format("Таблица %s не найдена", TableName.c_str()));
  const std::filesystem::path full = SubSchFullName(true, table);
  const std::string folder = full.parent_path().string();
  const std::string stem = os::UpperCase1251(full.filename().string()) + ".K";
  std::vector<os::DirEntry> entries;
  if (os::CurrentFileSystem()->ListDir(folder, &entries) != 0) return 0;
  int64_t total = 0;
  for (const os::DirEntry& entry : entries) {
    const std::string name = os::UpperCase1251(entry.name);
    // For a table file REG_FILE the stem is REG_FILE.K, 10 characters, so a match has 12:
    // REG_FILE.K0A counts, REG_FILE.K1 and REG_FILE.KZZ do not. The length test comes before the
    // two index accesses and keeps them in range.
    if (entry.type != os::FileType::kFile || name.size() != stem.size() + 2 ||
        name.compare(0, stem.size(), stem) != 0 || !IsHex(name[stem.size()]) ||
        !IsHex(name[stem.size() + 1]))
      continue;
    os::FileStat stat;
    if (os::CurrentFileSystem()->Stat(folder + "/" + entry.name, &stat) == 0) total += stat.size;
  }
  return total;
}

bool IsScansCleaningRecommended(TMeridDB_Connection* Connection) {
  const std::optional<TDateTime> cutoff =
      GetScansCutoffDate(Connection, ReadScansStoragePeriod(Connection));
  if (!cutoff) return false;
  // Computed in 64 bits: the default 2048 MB is 2147483648 bytes, one more than a signed 32-bit
  // integer holds.
  const int64_t allowed =
      int64_t(ReadIntegerSetting(Connection, kScansMaxAllowedKey, kDefaultScansMaxAllowedMb)) *
      kMegabyte;
  if (GetTableFilesSize(Connection, kScansTable) < allowed) return false;
  return CheckByReqStr(Connection, kScansTable,
                       GetSelectStrByDateTime(kScansChangeDateField, slLess, *cutoff));
}

void WriteScansCleanerStatus(TCustomConnection* Connection, const char* Kind, TDateTime Now) {
  WriteStringSettingToDB(
      Connection, kScansStatusKey,
      Format("%s %s %s", Kind, (LongDateText(Now) + " " + LongTimeText(Now)).c_str(),
             GetWorkStationInfo().c_str()));
}

int ScansCleanerBox(const std::string& Text, int Flags) {
  return MessageBox(os::AnsiToOem(Text), Flags);
}

void CleanOldScans(TMeridDB_Connection* Connection, const std::string& TableName,
                   TDateTime CutoffDate) {
  ClearAllDesktops();
  EnableApplicationIdle(false);
  // Set right after the engine has switched, so leave reinstalls it only when the switch
  // succeeded.
  bool exclusive = false;
  Owned<tProgress> progress;
  const auto leave = [&] {
    // Shared mode returns before idle processing does, so no idle task meets an exclusive engine.
    if (exclusive) ksReInstall(true);
    progress.reset();
    EnableApplicationIdle(true);
  };
  try {
    progress = CreateProgressWindowDef("Чистка сканов", "Подготовка", true, 0);
    int step = 0;
    const auto next = [&](const char* Text) {
      if (!progress) return;
      progress->UpdateText(Text);
      progress->UpdateRatio(float(++step) / kCleanerSteps);
    };
    CloseHandles(Connection);
    ksSetToExclusiveMode();
    exclusive = true;
    TSubSchema* table = Connection->DBMS()->Schema()->FindSubSchemaAddr(TableName);
    if (table == nullptr) throw EError(Format("Таблица %s не найдена", TableName.c_str()));
    next("Упаковка исходной таблицы");
    UpdateTableEx(true, table, kFirstPass, nullptr);
    next("Удаление старых записей");
    // One transaction for all the deletions: the database syncs its files
    // once at the commit instead of after every record, and a failure
    // leaves every scan.
    InTransaction(Connection, {TableName}, [&] {
      Owned<TDataSet> old(
          SelectByReqStr(Connection, TableName,
                         GetSelectStrByDateTime(kScansChangeDateField, slLess, CutoffDate), {}));
      // No Next here: Delete leaves the dataset on the following row. With rows A, B and C, a Next
      // after deleting A would jump to C and B would stay.
      for (old->First(); !old->Eof();) old->Delete();
    });
    next("Окончательная упаковка");
    // The deletion may have opened handles again, and they would stand in the way of the second
    // packing.
    CloseHandles(Connection);
    UpdateTableEx(true, table, kFinalPass, nullptr);
    next("");
  } catch (...) {
    leave();
    throw;
  }
  leave();
}

void CheckScansCleanerOnLogin(TCustomConnection* Connection, TDateTime Now) {
  auto* database = dynamic_cast<TMeridDB_Connection*>(Connection);
  if (database == nullptr) return;
  TDateTime previous = 0;
  if (TryReadDateTimeSettingFromDB(Connection, kScansPreviousKey, previous)) {
    const int32_t period =
        ReadIntegerSetting(Connection, kScansCheckPeriodKey, kDefaultScansCheckPeriod);
    // Compared by whole days: with a period of 6, a last check on 10 March makes the next due on
    // 11 September, not on the 10th.
    if (!(DateOf(IncMonth(previous, period)) < DateOf(Now))) return;
  }
  if (IsScansCleaningRecommended(database)) {
    ShowNotificationContent(new TScansCleanerNotification(database));
    // Returns without moving the previous date; until something else does, each later login checks
    // again.
    return;
  }
  WriteDateTimeSettingToDB(Connection, kScansPreviousKey, Now);
  WriteScansCleanerStatus(Connection, "skip", Now);
}

TIdleExecuteScansCleaner::TIdleExecuteScansCleaner(TMeridDB_Connection* ConnectionObject,
                                                   int32_t Period, TDateTime Cutoff)
    : Connection(ConnectionObject), StoragePeriod(Period), CutoffDate(Cutoff) {
  // The action gets this object both as its target and as its property, so freeing the action
  // frees this object.
  action_ = new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TIdleExecuteScansCleaner::Execute>(this), this);
  InstallEventHandler(Connection, kEvBeforeFree,
                      TComEventHandler::Bind<&TIdleExecuteScansCleaner::hnd_ConnectionFree>(this));
}

TIdleExecuteScansCleaner::~TIdleExecuteScansCleaner() {
  // After a normal run the connection lives on, and without this it would call a freed object when
  // it closes.
  RemoveEventHandler(Connection, kEvBeforeFree,
                     TComEventHandler::Bind<&TIdleExecuteScansCleaner::hnd_ConnectionFree>(this));
}

// This destroys the object itself through its action, so nothing that uses a member may follow.
void TIdleExecuteScansCleaner::hnd_ConnectionFree(TComEvent&) { FreeObject(action_); }

void TIdleExecuteScansCleaner::Execute() {
  WriteScansCleanerStatus(Connection, "start", Now());
  CleanOldScans(Connection, kScansTable, CutoffDate);
  // Reached only if the cleaning did not throw, so the chosen period is stored once it has really
  // been applied.
  WriteIntegerSettingToDB(Connection, kScansStoragePeriodKey, StoragePeriod);
  const TDateTime now = Now();
  WriteDateTimeSettingToDB(Connection, kScansPreviousKey, now);
  WriteScansCleanerStatus(Connection, "finish", now);
  ScansCleanerBox("Чистка сканов завершена успешно.", kMbKindInformation | kMbOk);
}

namespace {
// Runs during static initialization; the comma makes the whole expression true. The lambda leaves
// out Now, so its default is evaluated at each call rather than once.
const bool kRegistered =
    (RegisterConnectionSlot("CheckScansCleanerOnLogin",
                            [](TCustomConnection* c) { CheckScansCleanerOnLogin(c); }),
     true);
}  // namespace
