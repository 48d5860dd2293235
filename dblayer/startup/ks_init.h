// Engine start-up and shut-down for one database, given by the path of its
// schema description file (.KST). Start-up prepares the database's TRANS
// folder, reads the network configuration, for maintenance takes the
// exclusive hold of the .KST (stations that start meanwhile are refused
// when they read it), keeps the clock in step with the file server,
// registers the station in users.lst, fills the engine's start record and
// starts the engine, waiting while another station keeps the transaction
// log busy. Progress and waits are announced with kEvKsInstallProgress, so
// that the user interface can show them and let the user cancel.
//
// Every wait measures and sleeps through os::TickCount / os::SleepMs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/event.h"
#include "dblayer/events.h"
#include "engine/ks.h"

struct tKsInstallParams {
  uint8_t Shared = 1;     // 0: exclusive (maintenance) start
  uint8_t Register = 1;   // register the station in users.lst
  uint8_t SyncClock = 1;  // set the clock from the file server
};
tKsInstallParams DefaultKsInstallParams();

// Progress and waits of the start; data: tEvent_KsInstallProgress. Flag is
// 1 on entry when the announced operation ended; a handler sets it non-zero
// to cancel.
struct tEvent_KsInstallProgress {
  std::string Text;
  long double Progress = -1;  // -1: no measure, else 0..1
  uint8_t Flag = 0;
};
// After the start record is filled; data: tEvent_ConfigureKsInit, whose
// copy the start takes back.
struct tEvent_ConfigureKsInit {
  INIT Init;
};
// The engine is about to shut down (no data).

// How long a start waits in all for a busy transaction log; a finite
// setting of the data layer (default 10 minutes).
int32_t KsInitWaitLimitMs();
void SetKsInitWaitLimitMs(int32_t ms);

// The start record from DbParameters: exclusive adds mode bit 8.
INIT MakeKsInit(bool exclusive, const std::string& transPath, const std::string& stationName);

void ksInstall(const std::string& schemaFile);
void ksInstallEx(const std::string& schemaFile, bool shared, bool registerStation);
// The start-up; any failure shuts the engine down, logs the station out and
// passes on.
void ksInstallEx(const std::string& schemaFile, const tKsInstallParams& params);
// ShutdownKestar, then the station's registration ends.
void ksUnInstall();
// Announces kEvKestarShutdown, then frees the engine context.
void ShutdownKestar();
// Restarts the engine on the main database, keeping the registration.
void ksReInstall(bool shared);
// An exclusive restart; when it fails, a shared one, and the first failure
// passes on.
void ksSetToExclusiveMode();

// Announces progress; answers whether the user asked to cancel.
bool SendInstallProgress(const std::string& text, uint8_t flag, long double progress);
// The default answer: the text on the status line, a key in the keyboard
// buffer cancels.
void ShowInstallProgress(void* data, TComEvent& event);
