/*
 * Measures how far the station clock lags behind a file server and moves it forward by that lag.
 * SyncTime sends an application event. DefaultSyncTime answers it by repeating GetRemoteDelta
 * until the samples are steady and then handing the mean to WinSync. The server name goes into
 * TimeSyncServerName before the measuring starts, because WinSync takes the name for its log text
 * from there. The last two routines choose the folder that DbParameters keeps as the time server.
 */
#include "dblayer/startup/time_sync.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "core/sys/ui_hooks.h"
#include "core/text/strings.h"
#include "dblayer/startup/net_cnf.h"
#include "platform/os/errors.h"
#include "platform/os/file.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

std::string TimeSyncServerName;

namespace {

constexpr int kSamples = 200;
constexpr int64_t kSteadySpread = 50;    // half a second
constexpr int64_t kMinCorrection = 100;  // one second
constexpr int kTries = 5;
constexpr int64_t kNsPerCentisecond = 10000000;
constexpr char kProbePrefix[] = "~timesync";

// The probe file: made in the server's folder, removed when the scope ends.
class tProbeFile {
 public:
  explicit tProbeFile(const std::string& folder) {
    if (PathStyle(folder) == 3) {
      throw EUnrecoverableError(Format(
          "Папка сервера синхронизации времени \"%s\" задана не полным путём.", folder.c_str()));
    }
    // A throw from the constructor means the destructor does not run, so file_ is not touched
    // there while it is still null.
    if (int err = os::CurrentFileSystem()->CreateTemp(AddBackSlash(folder), kProbePrefix, &path_,
                                                      &file_)) {
      throw EUnrecoverableError(
          Format("Не удалось создать пробный файл в папке \"%s\" сервера синхронизации времени. %s",
                 folder.c_str(), os::ErrorText(err).c_str()));
    }
  }
  // Closes before unlinking. A failed unlink is logged and not thrown, since this also runs while
  // an ERecoverableError from GetRemoteDelta unwinds, and a second exception would end the
  // program.
  ~tProbeFile() {
    file_->Close();
    if (int err = os::CurrentFileSystem()->Unlink(path_)) {
      LogMessage(Format("Пробный файл синхронизации времени \"%s\" не удалён: %s", path_.c_str(),
                        os::ErrorText(err).c_str()));
    }
  }
  tProbeFile(const tProbeFile&) = delete;
  tProbeFile& operator=(const tProbeFile&) = delete;

  // The server's stamp of a fresh write, in centiseconds; 0 or an errno.
  int Stamp(int64_t* serverTime) {
    static const char kByte = 0;
    size_t done = 0;
    // Rewrites the same byte at offset 0, so the probe stays one byte long however many samples
    // are taken.
    if (int err = file_->PWrite(0, &kByte, 1, &done)) return err;
    // Seconds and nanoseconds are joined into centiseconds: 5 s and 370000000 ns give 5 * 100 + 37
    // = 537.
    os::FileStat stat;
    if (int err = os::CurrentFileSystem()->Stat(path_, &stat)) return err;
    *serverTime = stat.modified * 100 + stat.modifiedNsec / kNsPerCentisecond;
    return 0;
  }

 private:
  std::string path_;
  std::unique_ptr<os::File> file_;
};

// Shows the synchronisation on the status line until the scope ends.
class tStatusText {
 public:
  explicit tStatusText(const std::string& text) { StatusMessage(text); }
  ~tStatusText() {
    LogFailureOf("Строка состояния не возвращена", [] { EnableStatus(); });
  }
  tStatusText(const tStatusText&) = delete;
  tStatusText& operator=(const tStatusText&) = delete;
};

// The sign is printed apart from the number, because -50 / 100 is 0 and would lose its minus: -50
// gives "-0.50", 1234 gives "12.34".
std::string Centiseconds(int64_t value) {
  const int64_t magnitude = value < 0 ? -value : value;
  return Format("%s%lld.%02lld", value < 0 ? "-" : "", static_cast<long long>(magnitude / 100),
                static_cast<long long>(magnitude % 100));
}

void DefaultSyncTime(void*, TComEvent& event) {
  auto* data = static_cast<tEvent_SyncTime*>(event.Data);
  const std::string name = TrimSp(data->ServerName);
  if (name.empty()) throw ELog(EError("Не задано имя сервера для синхронизации времени."), 1);
  tStatusText status(Format("Синхронизация времени с сервером %s ...", name.c_str()));
  TimeSyncServerName = name;
  std::string errors;
  // An unsteady measurement just uses up a try and adds no text to `errors`. An EError raised by
  // WinSync matches neither handler below, so it leaves at once without another try.
  for (int attempt = 1; attempt <= kTries; ++attempt) {
    try {
      int64_t delta = 0;
      if (GetRemoteDelta(name, delta)) {
        data->Delta = delta;
        data->Clock = WinSync(delta, false);
        return;
      }
    } catch (const ERecoverableError& e) {
      // Only the last try's failure is worth telling.
      if (attempt == kTries) errors += e.Message() + "\r\n";
    } catch (const EUnrecoverableError& e) {
      errors += e.Message() + "\r\n";
      break;
    }
  }
  LogMessage("Не удалось установить время. Произошли следующие ошибки:\r\n" + errors);
  throw ELog(
      EError(Format("Ошибка. Не удалось синхронизировать время с сервером %s.", name.c_str())), 1);
}

}  // namespace

int32_t UTCBias() { return os::UtcBiasMinutes(); }

std::string BiasToTZ(int32_t bias) {
  if (bias == 0) return "UTC";
  // Hours and minutes come from the magnitude, since the remainder of a negative number would put
  // a second minus into the minutes: -345 gives 5 and 45, "UTC+5:45".
  const int32_t magnitude = bias < 0 ? -bias : bias;
  return "UTC" + Format("%s%d:%.2d", bias < 0 ? "+" : "-", magnitude / 60, magnitude % 60);
}

int64_t StationTime() { return os::CurrentWallClock()->NowNs() / kNsPerCentisecond; }

// `delta` is written even when the result is false, so the caller must look at the result before
// using it. When a sample fails, `delta` keeps its former value.
bool GetRemoteDelta(const std::string& serverFolder, int64_t& delta) {
  tProbeFile probe(serverFolder);
  std::vector<int64_t> samples(kSamples);
  int64_t sum = 0;
  for (int64_t& sample : samples) {
    const int64_t before = StationTime();
    int64_t server = 0;
    if (int err = probe.Stamp(&server)) {
      throw ERecoverableError(Format("Не удалось получить время с сервера %s. %s",
                                     serverFolder.c_str(), os::ErrorText(err).c_str()));
    }
    const int64_t after = StationTime();
    // The midpoint cancels the delay of the write and stat when it is split evenly: before 1000,
    // after 1004 and server 1502 give 1502 - 1002 = 500.
    sample = server - (before + after) / 2;
    sum += sample;
  }
  delta = sum / kSamples;
  double squares = 0;
  for (int64_t sample : samples) {
    const double d = static_cast<double>(sample - delta);
    squares += d * d;
  }
  // The spread is the root of the mean squared deviation, cut to a whole number. Samples lying 40
  // to either side of the mean give 40, which is steady; 60 to either side is not.
  const auto spread = static_cast<int64_t>(std::sqrt(squares / kSamples));
  return spread <= kSteadySpread;
}

eClockSet WinSync(int64_t delta, bool force) {
  // With delta 60 the clock is moved only under `force`; zero and negative values are turned away
  // even then.
  if (delta <= 0 || (delta < kMinCorrection && !force)) return eClockSet::kUnchanged;
  os::WallClock* clock = os::CurrentWallClock();
  // Starting from EPERM lets a refusal by MaySet and an EPERM from Set share the branch that logs
  // the lag.
  int err = EPERM;
  // The clock is read anew here, so the time spent since the measurement is kept. A delta of 150
  // adds 1500000000 ns.
  if (clock->MaySet()) err = clock->Set(clock->NowNs() + delta * kNsPerCentisecond);
  if (err == 0) return eClockSet::kSet;
  if (err == EPERM) {
    LogMessage(
        Format("Часы станции отстают от часов сервера %s на %s с. Системное время не "
               "установлено: у программы нет права устанавливать его (CAP_SYS_TIME).",
               TimeSyncServerName.c_str(), Centiseconds(delta).c_str()));
    return eClockSet::kNotPermitted;
  }
  throw ELog(
      EError(Format("Не удалось установить системное время. %s", os::ErrorText(err).c_str())), 1);
}

tEvent_SyncTime SyncTime(const std::string& server) {
  tEvent_SyncTime data;
  data.ServerName = server;
  // The event carries a pointer to this local, so a handler must fill it in before SendEventEx
  // returns and must not keep the pointer.
  SendEventEx(GetAppEventList(), kEvSyncTime, &data, ProcToEventHandler(&DefaultSyncTime));
  return data;
}

void DefineTimeServerName(const std::string& path, std::string& name) {
  name.clear();
  if (PathStyle(path) == 0) name = DeleteBackSlash(PathWithDrive(path));
}

bool SetTimeServerNameDef(const std::string& path) {
  if (PathStyle(path) != 0) {
    DbParameters.TimeServer.clear();
    return true;
  }
  std::string name;
  DefineTimeServerName(path, name);
  // An empty answer leaves the earlier TimeServer in place and returns false, unlike the branch
  // above, which clears it and returns true.
  if (!name.empty()) DbParameters.TimeServer = name;
  return !name.empty();
}
