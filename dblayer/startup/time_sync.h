// The station's time zone, and keeping the station clock in step with the
// file server that holds the shared database.
//
// The server's clock is read through the shared folder itself: the station
// writes a probe file there and reads the file's modification time, which
// the file server stamps with its own clock. That needs no service on the
// server and no program started with configured text. The time server is
// therefore named by a folder on the server (an absolute path; the
// database folder by default).
//
// The station clock is set only when the process has the right to
// (CAP_SYS_TIME, platform/os/wall_clock.h); otherwise the difference is
// reported (logged and returned) and the clock stays as it is. The clock is
// never set back.
//
// Time values are signed 64-bit counts of centiseconds since 1970-01-01
// 00:00 UTC. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"

// A later try may succeed.
class ERecoverableError : public EError {
  KALO_EXCEPTION(ERecoverableError, EError)
 public:
  using EError::EError;
};
// The server cannot be asked this way.
class EUnrecoverableError : public EError {
  KALO_EXCEPTION(EUnrecoverableError, EError)
 public:
  using EError::EError;
};

// The server of the last synchronisation (empty at load).
extern std::string TimeSyncServerName;

// Minutes, UTC = local time + bias, daylight saving included.
int32_t UTCBias();
// "UTC" for 0, else "UTC" + sign + "h:mm"; the sign is "+" for a bias below
// zero (-180 gives "UTC+3:00", 330 gives "UTC-5:30").
std::string BiasToTZ(int32_t bias);

// The station's clock in centiseconds since 1970 (UTC).
int64_t StationTime();

// Measures server time minus station time in centiseconds over 200
// samples through a probe file in `serverFolder` (each sample: station
// time, write and stat of the probe, station time; the sample is the
// server's stamp minus the middle of the two). `delta` gets the mean; the
// result is true when the samples are steady (their spread is at most half
// a second). Raises EUnrecoverableError when the probe cannot be made in
// the folder, ERecoverableError when a write or stat of it fails. The probe
// is removed.
bool GetRemoteDelta(const std::string& serverFolder, int64_t& delta);

enum class eClockSet : uint8_t {
  kUnchanged,     // nothing to do: the difference is below a second, or negative
  kSet,           // moved forward by the difference
  kNotPermitted,  // the process may not set the clock; the difference was logged
};

// Moves the station clock forward by `delta` centiseconds when it is at
// least one second (any positive difference with `force`); never back. A
// refusal for want of the right is reported (kNotPermitted); any other
// failure raises EError "Не удалось установить системное время." with the
// system's text (logged).
eClockSet WinSync(int64_t delta, bool force);

// Data of the application event "9YUR3QSH8" (synchronise with a server):
// the server in, the outcome out.
inline constexpr std::string_view kEvSyncTime = "9YUR3QSH8";
struct tEvent_SyncTime {
  std::string ServerName;
  int64_t Delta = 0;  // the measured difference (server - station)
  eClockSet Clock = eClockSet::kUnchanged;
};

// Sends kEvSyncTime; the default answer trims the name (empty raises EError
// "Не задано имя сервера для синхронизации времени."), shows the
// synchronisation on the status line, measures up to five times until a
// measurement is steady and then sets the clock (WinSync). When none
// succeeds, the errors met are logged and EError "Ошибка. Не удалось
// синхронизировать время с сервером %s." is raised (logged). Returns the
// event's data.
tEvent_SyncTime SyncTime(const std::string& server);

// The time server of a database folder: the folder itself, without a
// trailing "/", when it lies on a network file system; empty otherwise.
void DefineTimeServerName(const std::string& path, std::string& name);
// For a folder not on a network file system: TimeServer := empty, true.
// Otherwise TimeServer := DefineTimeServerName's answer when it gives one;
// true when it did.
bool SetTimeServerNameDef(const std::string& path);
