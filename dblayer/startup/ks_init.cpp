/*
 * Brings the engine up for one database, takes it down and restarts it in another mode. The
 * ksInstall forms all end in the ksInstallEx that takes a parameter record: it shuts down a
 * running engine, reads the settings into DbParameters and DBStationName, takes the exclusive hold
 * or sets the clock, registers the station, and repeats ksInit while the transaction log is busy.
 * The settings must be read before MakeKsInit turns them into the start record. Progress travels
 * as application events whose Flag byte carries the user's cancel back to the wait loops.
 */
#include "dblayer/startup/ks_init.h"

#include <algorithm>
#include <cmath>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/paths.h"
#include "core/sys/ui_hooks.h"
#include "core/text/strings.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/station_registration.h"
#include "dblayer/startup/time_sync.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/common_db_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/errors.h"
#include "platform/os/handle.h"
#include "platform/os/process_info.h"
#include "platform/os/ticks.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace {

int32_t gWaitLimitMs = 10 * 60 * 1000;

constexpr int64_t kRetryWindowMs = 5000;
constexpr int64_t kNotifyLimitMs = 300000;
constexpr uint32_t kOpenExclusiveReadWrite = 0x2 | 0x10;

[[noreturn]] void RaiseLogged(const std::string& message) {
  RaiseAnnounced(ELog(EError(message), 1));
}

// The open of the .KST that keeps other stations out during maintenance.
class tExclusiveHold {
 public:
  ~tExclusiveHold() {
    if (handle_ != os::kInvalidHandle) os::CloseFileHandle(handle_);
  }
  os::FileHandle handle_ = os::kInvalidHandle;
};

// Tries the open about every three seconds until the other stations have let go of the file. A
// busy error means waiting on; another error raises at once. The five-minute limit here is
// separate from gWaitLimitMs.
void NotifyStationsOfMaintenance(const std::string& schemaFile, tExclusiveHold& hold) {
  const char* text = "Идет оповещение пользователей";
  SendInstallProgress(text, 0, 0);
  int64_t start = os::TickCount();
  for (;;) {
    int err = os::OpenWithMode(schemaFile, kOpenExclusiveReadWrite, &hold.handle_);
    if (err == 0) {
      SendInstallProgress("", 1, 0);
      return;
    }
    if (!os::IsBusyError(err)) {
      RaiseLogged(
          ::Format("Не удалось открыть файл \"%s\" ошибка дос: %d", schemaFile.c_str(), err));
    }
    int64_t elapsed = os::TickCount() - start;
    const char* failed = "Не смогли проинформировать пользователей о начале регламентных работ.";
    // Tested before the progress is sent, so the fraction below stays under 1: after 60000 ms it
    // is 60000 / 300000 = 0.2.
    if (elapsed >= kNotifyLimitMs) RaiseLogged(failed);
    if (SendInstallProgress(text, 0, static_cast<long double>(elapsed) / kNotifyLimitMs)) {
      RaiseLogged(failed);
    }
    os::SleepMs(3000);
  }
}

// True when the engine's last error is of the busy class and concerns a .TRT file, in either
// letter case. The length test keeps size() - 4 from wrapping on a short or empty name.
bool IsTransactionLogBusy() {
  tErrorInfo info;
  ksExtError(info);
  if (info.ErrorClass != kErrorClassBusy) return false;
  std::string name = info.FileName;
  return name.size() >= 4 && AnsiSameText(name.substr(name.size() - 4), ".TRT");
}

// Waits about five seconds before ksInit is tried again; `waitStart` is when
// the first wait of this start began (for the overall limit).
void WaitBeforeRetry(int16_t status, bool exclusive, int64_t waitStart) {
  // Waiting helps against a busy log alone; any other start failure leaves here at once with the
  // engine's status.
  if (!IsTransactionLogBusy()) throw EKSException(status, "");
  std::string text = exclusive ? "Ожидаем завершения работы других пользователей"
                               : "Ожидаем завершения регламентных работ";
  const char* busy =
      "Идет выполнение регламентных работ. Повторите подгрузку БД через несколько минут.";
  int64_t start = os::TickCount();
  while (os::TickCount() - start < kRetryWindowMs) {
    os::SleepMs(1000);
    bool cancel = SendInstallProgress(text, 0, -1);
    // Measured from waitStart, not from this call's start, so the five-second windows of repeated
    // calls add up against one limit.
    bool limit = static_cast<int64_t>(os::TickCount()) - waitStart >= gWaitLimitMs;
    // Cancel is looked at before the limit: when both hold in an exclusive start, the result is
    // EAbort and not the message about other users.
    if (cancel) {
      if (exclusive) throw EAbort();
      RaiseLogged(busy);
    }
    if (limit) {
      if (exclusive) {
        RaiseLogged(
            "Другие пользователи продолжают работу с базой данных: монопольный доступ "
            "не получен.");
      }
      RaiseLogged(busy);
    }
  }
}

std::string CurrentFolder() {
  std::string folder;
  os::CurrentDirectory(&folder);
  return folder;
}

void SetServerTime(const std::string& dbFolder, const std::string& cnfFile, bool cnfExists) {
  if (PathStyle(dbFolder) != 0) return;  // a local database keeps its own clock
  DbParameters.TimeServer = TrimSp(DbParameters.TimeServer);
  if (DbParameters.TimeServer.empty()) {
    // The file is rewritten only if it was there already, since WriteDbParameters would otherwise
    // create one as a side effect of starting.
    if (SetTimeServerNameDef(dbFolder) && cnfExists) WriteDbParameters(cnfFile, DBStationName);
  }
  SyncTime(DbParameters.TimeServer);
}

}  // namespace

tKsInstallParams DefaultKsInstallParams() { return {}; }

int32_t KsInitWaitLimitMs() { return gWaitLimitMs; }
// A negative limit becomes 0; the first pass of the wait loop then gives up after its one-second
// sleep.
void SetKsInitWaitLimitMs(int32_t ms) { gWaitLimitMs = std::max(ms, 0); }

// With the defaults, RepeatCount 100 times DelayInterval 1000 is 100000, and WaitTime is 100000 /
// 20000 = 5; a product below 20000 still gives 1. DelayUnits is the delay divided by 334, rounded
// up and at least 3: 1000 gives 1333 / 334 = 3, 2000 gives 2333 / 334 = 6.
INIT MakeKsInit(bool exclusive, const std::string& transPath, const std::string& stationName) {
  INIT init;
  init.Files = static_cast<int16_t>(DbParameters.Files & 0xFFFF);
  // The repeat count enters modulo 65536, as in hHoldWaitCount, and the multiplication is
  // unsigned, so a large product wraps instead of being undefined.
  uint32_t product = static_cast<uint32_t>(static_cast<uint16_t>(DbParameters.RepeatCount)) *
                     static_cast<uint32_t>(DbParameters.DelayInterval);
  init.WaitTime = static_cast<int16_t>(std::max<int64_t>(product / 20000, 1));
  init.DelayUnits = static_cast<int16_t>(std::max((DbParameters.DelayInterval + 333) / 334, 3));
  init.TransTimeOut = 5;
  init.Mode = exclusive ? 13 : 5;
  init.TempPath = AddBackSlash(GetLocalDirName("TEMP")) + "DBMSTMP";
  init.StationName = stationName;
  init.TransPath = transPath;
  init.AutoCache = DbParameters.AutoCache;
  init.MaxCRSize = DbParameters.MaxCRSize;
  init.CRPoolSize = DbParameters.CRPoolSize;
  init.PPoolSize = DbParameters.PPoolSize;
  return init;
}

// One byte serves both ways: the caller's flag goes in, the handler's answer comes out. The result
// therefore means a cancel only for flag 0; callers that announce an end with 1 ignore it.
bool SendInstallProgress(const std::string& text, uint8_t flag, long double progress) {
  tEvent_KsInstallProgress data{text, progress, flag};
  SendEventEx(GetAppEventList(), kEvKsInstallProgress, &data,
              ProcToEventHandler(&ShowInstallProgress));
  return data.Flag != 0;
}

void ShowInstallProgress(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_KsInstallProgress*>(event.Data);
  // Text appears just for waits without a measure (-1). Measured steps and ends show nothing here,
  // but the key test below still sets Flag for them.
  if (data->Flag == 0 && data->Progress == -1) {
    std::string text = data->Text;
    text.erase(std::remove(text.begin(), text.end(), '\x03'), text.end());
    StatusMessage(::Format("%s (Esc - отказ)", text.c_str()));
  }
  data->Flag = KeyPressed() > 0 ? 1 : 0;
}

void ksInstall(const std::string& schemaFile) { ksInstallEx(schemaFile, DefaultKsInstallParams()); }

void ksInstallEx(const std::string& schemaFile, bool shared, bool registerStation) {
  ksInstallEx(schemaFile,
              tKsInstallParams{uint8_t(shared ? 1 : 0), uint8_t(registerStation ? 1 : 0), 1});
}

void ksInstallEx(const std::string& schemaFile, const tKsInstallParams& params) {
  bool exclusive = params.Shared == 0;
  // Declared outside the try block, so the .KST stays held through ksInit and, after a failure,
  // through the clean-up in the catch block; it is released when this function is left.
  tExclusiveHold hold;
  try {
    CloseAllHandles();
    // Runs before the path is checked, so a wrong schema file also ends an engine that was
    // running.
    ShutdownKestar();
    std::string dbFolder;
    if (!schemaFile.empty()) {
      if (!SFileExistsE(schemaFile)) {
        RaiseLogged(::Format("Файла %s не существует.", schemaFile.c_str()));
      }
      dbFolder = ExtractFilePath(schemaFile);
    } else {
      dbFolder = CurrentFolder();
    }
    dbFolder = AddBackSlash(dbFolder);
    std::string transFolder = dbFolder + "TRANS";
    if (!SCreateDir(transFolder)) {
      RaiseLogged(::Format("Не удалось создать каталог \"%s\"", transFolder.c_str()));
    }

    std::string cnfFile = GetNetCnfFileName();
    bool cnfExists = false;
    if (!cnfFile.empty()) cnfExists = SFileExistsE(cnfFile);
    // Without a file, DbParameters and DBStationName keep their present values and the start goes
    // on with them.
    if (cnfExists) ReadDbParameters(cnfFile, DBStationName);
    // The station name becomes a folder that the engine creates and empties
    // and a slot of users.lst: checked before either is touched.
    CheckStationName(DBStationName);

    if (exclusive) NotifyStationsOfMaintenance(schemaFile, hold);
    if (params.SyncClock != 0 && !exclusive) SetServerTime(dbFolder, cnfFile, cnfExists);
    if (params.Register != 0) {
      bool nameBusy = false;
      LogInKs(transFolder, DBStationName, GetProjectId(), nameBusy);
    }

    // Handlers change the record inside the event data; it is copied back afterwards, so their
    // changes reach ksInit.
    tEvent_ConfigureKsInit configure{MakeKsInit(exclusive, transFolder, DBStationName)};
    SendEvent(GetAppEventList(), kEvConfigureKsInit, &configure);
    INIT init = configure.Init;

    if (KestarService == nullptr) ksCreate(KestarService);
    SendInstallProgress("", 0, 0);
    try {
      // Taken once, outside the loop, so that all retries share the overall limit.
      int64_t waitStart = os::TickCount();
      for (;;) {
        int16_t status = ksInit(KestarService, &init);
        if (status == 0) break;
        WaitBeforeRetry(status, exclusive, waitStart);
      }
    } catch (...) {
      // Ends the announced operation for the progress display on the failure path too, as the line
      // after this block does on success.
      SendInstallProgress("", 1, -1);
      throw;
    }
    SendInstallProgress("", 1, -1);
  } catch (...) {
    // A restart (which does not register) keeps the station's registration:
    // the engine is started again on it.
    LogFailureOf("остановка СУБД после неудачного запуска", [&] {
      if (params.Register != 0) {
        ksUnInstall();
      } else {
        ShutdownKestar();
      }
    });
    throw;
  }
}

// The event goes out first because its handlers still need the engine: the data layer's answer
// rolls back a running transaction.
void ShutdownKestar() {
  SendEvent(GetAppEventList(), kEvKestarShutdown, nullptr);
  ksShut(KestarService);
}

void ksUnInstall() {
  ShutdownKestar();
  LogOutKS();
}

void ksReInstall(bool shared) {
  tASubd* main = GetMainSUBD();
  if (main == nullptr) RaiseLogged("Рестарт СУБД невозможен, так как нет открытой СУБД.");
  TSchemaDef* schema = main->Schema();
  // The path is put together before ksInstallEx, which shuts down the engine this schema came
  // from. A base path "D:\BASE" with the name "STOCK" gives "D:\BASE\STOCK.KST".
  std::string file =
      AddBackSlash(schema->GetDataBasePath()) + TrimSp(schema->GetDataBaseName()) + ".KST";
  ksInstallEx(file, tKsInstallParams{uint8_t(shared ? 1 : 0), 0, 1});
}

void ksSetToExclusiveMode() {
  try {
    ksReInstall(false);
  } catch (...) {
    // Kept because the shared restart has to run before the failure is passed on. If that restart
    // fails as well, its own exception is the one the caller gets.
    std::exception_ptr first = std::current_exception();
    ksReInstall(true);
    std::rethrow_exception(first);
  }
}
