// The station's DBMS settings (`DbParameters`) and the network configuration
// file that keeps them (extension ".CNF").
//
// The file is a binary registry file (core/registry). Its nodes, keys and
// value types:
//
//   "\DBMS Options"
//     Integer  "Files", "MaxCRSize", "CRPoolSize", "PPoolSize",
//              "RepeatCount", "DelayInterval", "SyncInterval",
//              "TransUnitInterval"
//     Boolean  "AutoCache", "ReadOnlyMode"
//     ASCII    "TimeServer"
//   "\Options\ИмяСтанции" (the node name in the OEM code page 866)
//     ASCII    "Type" (always "ASCII"), "Value" (the station name)
//
// The three cache sizes are stored, and read, only while AutoCache is false;
// with AutoCache true they read as 0.
//
// The station name is kept by the caller (the process-wide station name of
// the data descriptions): the routines here take it as a parameter. Every
// station name read or written is checked first (CheckStationName,
// station_registration.h).
//
// A write never touches the file itself until the new content is complete:
// it is built in the work file (extension ".~nf"), made durable, and renamed
// over the file. A writer killed on the way leaves the old file whole and a
// work file that the next write replaces.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class tRegNode;

// The start part: what the engine's start record is filled from.
struct tDBStartParameters {
  int32_t Files = 0;
  bool AutoCache = false;
  int32_t MaxCRSize = 0;
  int32_t CRPoolSize = 0;
  int32_t PPoolSize = 0;
  int32_t RepeatCount = 0;
  int32_t DelayInterval = 0;  // milliseconds
};

struct tDBMiscParameters {
  std::string TimeServer;
  int32_t SyncInterval = 0;
  int32_t TransUnitInterval = 0;
  bool ReadOnlyMode = false;
};

struct tDbParameters : tDBStartParameters, tDBMiscParameters {};

// The settings of this process: the defaults from the library's load on,
// replaced by each read of the file.
extern tDbParameters DbParameters;

inline constexpr char kDefaultStationName[] = "USER";

// The defaults: Files 900, AutoCache true, RepeatCount 100, DelayInterval
// 1000, SyncInterval 120, TransUnitInterval 1, everything else zero or empty.
tDbParameters DefaultDbParameters();
void SetDefaultDbParameters();

// Application events.
// The file's name; data: tEvent_GetNetCnfFilename.
inline constexpr std::string_view kEvGetNetCnfFilename = "75ESVHHBM";
struct tEvent_GetNetCnfFilename {
  std::string FileName;
};
// Read the file; data: TEvent_ReadDBParameters. The default reading runs
// unless a handler marks the event handled.
inline constexpr std::string_view kEvReadDBParameters = "AAQ9FYUKW";
struct TEvent_ReadDBParameters {
  std::string FileName;
};
// Read the station name from an open node; data:
// TEvent_ReadDBStationNameFromConfig. Default: the ASCII value of the key,
// "USER" when it is missing.
inline constexpr std::string_view kEvReadDBStationNameFromConfig = "JWXIUKMPB";
struct TEvent_ReadDBStationNameFromConfig {
  tRegNode* Node = nullptr;
  std::string KeyName;
  std::string StationName;
};
// The station-settings dialog; data: one byte, 0 before the send, non-zero
// when the user confirmed the changed settings.
inline constexpr std::string_view kEvNetConfigureDialog = "2MPG2R0MO";

// The answer of kEvGetNetCnfFilename; the default answer is the program's
// project file name + ".CNF". A relative answer is taken relative to the
// program's start folder, not to the current one.
std::string GetNetCnfFileName();

// Reads the file into DbParameters and `stationName` (through
// kEvReadDBParameters). A missing "\DBMS Options" node leaves DbParameters
// as it is; a missing station node leaves `stationName`. A damaged file
// raises ERegException "Конфигурационный файл "%s" повреждён." (the
// registry's own message is logged); an unusable station name raises
// CheckStationName's error; other errors pass unchanged.
void ReadDbParameters(const std::string& fileName, std::string& stationName);

// Writes DbParameters and `stationName` into the file (created when
// missing), through the work file as described above.
void WriteDbParameters(const std::string& fileName, const std::string& stationName);

// Asks the user interface for the station-settings dialog
// (kEvNetConfigureDialog). When it answers non-zero, writes the settings
// (WriteDbParameters on GetNetCnfFileName with `stationName`, which the
// dialog may have changed) and, with `warn`, tells the user that they take
// effect after a restart. Returns the answer.
uint8_t NetConfigureDialog(bool warn, const std::string& stationName);

// Single settings.
int32_t TransKvant();
int32_t wPeriodSync();
uint16_t hHoldWaitCount();  // RepeatCount modulo 65536
int32_t hHoldDelayMS();
std::string sTimeServer();
