/*
 * Holds the process's DBMS settings and moves them between DbParameters and the configuration
 * file. File name, reading, station name and dialog are each asked for by an application event;
 * the first three have a default answer here. ReadOptions and WriteOptions must agree on nodes,
 * keys and the AutoCache condition, or a written setting is not found again. The start of the
 * engine reads the file first and then fills its start record from DbParameters.
 */
#include "dblayer/startup/net_cnf.h"

#include "core/bus/bus.h"
#include "core/registry/bfreg_node.h"
#include "core/registry/reg_file_write.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "dblayer/startup/station_registration.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

// Set by an initialiser that runs code, so static initialisers in other source files may still
// find it zeroed.
tDbParameters DbParameters = DefaultDbParameters();

namespace {

constexpr char kOptionsNode[] = "\\DBMS Options";

std::string StationNodePath() { return "\\Options\\" + os::AnsiToOem("ИмяСтанции"); }

void DefaultNetCnfFilename(void*, TComEvent& event) {
  static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = ProjectFileName() + ".CNF";
}

void DefaultStationNameFromConfig(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ReadDBStationNameFromConfig*>(event.Data);
  data->StationName = ReadAscii(data->Node, data->KeyName, kDefaultStationName);
}

void ReadOptions(tRegNode* node) {
  // The start part is taken whole: with AutoCache the cache sizes become 0.
  tDBStartParameters start;
  start.Files = ReadInteger(node, "Files");
  start.AutoCache = ReadBoolean(node, "AutoCache");
  if (!start.AutoCache) {
    start.MaxCRSize = ReadInteger(node, "MaxCRSize");
    start.CRPoolSize = ReadInteger(node, "CRPoolSize");
    start.PPoolSize = ReadInteger(node, "PPoolSize");
  }
  start.RepeatCount = ReadInteger(node, "RepeatCount");
  start.DelayInterval = ReadInteger(node, "DelayInterval");
  tDBMiscParameters misc;
  misc.TimeServer = ReadAscii(node, "TimeServer");
  misc.SyncInterval = ReadInteger(node, "SyncInterval");
  misc.TransUnitInterval = ReadInteger(node, "TransUnitInterval");
  misc.ReadOnlyMode = ReadBoolean(node, "ReadOnlyMode");
  // Both parts are assigned after all keys have been read, so an exception while reading a key
  // leaves the settings in force untouched.
  static_cast<tDBStartParameters&>(DbParameters) = start;
  static_cast<tDBMiscParameters&>(DbParameters) = misc;
}

// The default reading; the handler's data is the caller's station name.
void DefaultReadDbParameters(void* stationName, TComEvent& event) {
  const std::string& fileName = static_cast<TEvent_ReadDBParameters*>(event.Data)->FileName;
  TFileStream stream(fileName, fmOpenReadWrite | fmShareDenyNone);
  // Reading changes nothing: the registry goes without a commit.
  tRegistryDiscard discard(&stream);
  // Declared after the stream and the discard guard, so the registry is destroyed first, while
  // both still exist.
  Owned<tBFRegNode> root;
  try {
    root.reset(CreateBFReg(&stream));
  } catch (ERegException& e) {
    LogMessage(e.Message());
    e.SetMessage(Format("Конфигурационный файл \"%s\" повреждён.", fileName.c_str()));
    // Rethrows the object caught by reference: the caller sees the new text under the exception's
    // own type.
    throw;
  }
  if (root->TryOpenNode(kOptionsNode)) ReadOptions(root.get());
  if (root->TryOpenNode(StationNodePath())) {
    TEvent_ReadDBStationNameFromConfig data;
    data.Node = root.get();
    data.KeyName = "Value";
    SendEventEx(GetAppEventList(), kEvReadDBStationNameFromConfig, &data,
                ProcToEventHandler(&DefaultStationNameFromConfig));
    // Checked before the caller's variable is assigned, so an unusable name leaves the old one in
    // place. DbParameters may already hold the file's values by then.
    CheckStationName(data.StationName);
    *static_cast<std::string*>(stationName) = data.StationName;
  }
}

void WriteOptions(tRegNode* root, const std::string& stationName) {
  const tDbParameters& p = DbParameters;
  root->OpenNode(kOptionsNode, true);
  WriteInteger(root, "Files", p.Files);
  WriteBoolean(root, "AutoCache", p.AutoCache);
  if (!p.AutoCache) {
    WriteInteger(root, "MaxCRSize", p.MaxCRSize);
    WriteInteger(root, "CRPoolSize", p.CRPoolSize);
    WriteInteger(root, "PPoolSize", p.PPoolSize);
  }
  WriteInteger(root, "RepeatCount", p.RepeatCount);
  WriteInteger(root, "DelayInterval", p.DelayInterval);
  root->OpenNode(StationNodePath(), true);
  WriteAscii(root, "Type", "ASCII");
  WriteAscii(root, "Value", stationName);
  // The station node is the open one at this point. Without going back, TimeServer and the
  // settings after it would land there, where ReadOptions does not look.
  root->OpenNode(kOptionsNode, true);
  WriteAscii(root, "TimeServer", p.TimeServer);
  WriteInteger(root, "SyncInterval", p.SyncInterval);
  WriteInteger(root, "TransUnitInterval", p.TransUnitInterval);
  WriteBoolean(root, "ReadOnlyMode", p.ReadOnlyMode);
}

}  // namespace

tDbParameters DefaultDbParameters() {
  tDbParameters p;
  p.Files = 900;
  p.AutoCache = true;
  p.RepeatCount = 100;
  p.DelayInterval = 1000;
  p.SyncInterval = 120;
  p.TransUnitInterval = 1;
  return p;
}

void SetDefaultDbParameters() { DbParameters = DefaultDbParameters(); }

std::string GetNetCnfFileName() {
  tEvent_GetNetCnfFilename data;
  SendEventEx(GetAppEventList(), kEvGetNetCnfFilename, &data,
              ProcToEventHandler(&DefaultNetCnfFilename));
  // Style 3 is the relative name: "APP.CNF" with the start folder "C:\PROG" becomes
  // "C:\PROG\APP.CNF". Other styles are returned as answered.
  if (PathStyle(data.FileName) == 3) return AddBackSlash(StartDirectory) + data.FileName;
  return data.FileName;
}

// The address of stationName travels as the default handler's own data, and that handler casts it
// back to std::string*, so the type here must stay the same. A handler that answers in its place
// is given the file name alone.
void ReadDbParameters(const std::string& fileName, std::string& stationName) {
  TEvent_ReadDBParameters data;
  data.FileName = fileName;
  SendEventEx(GetAppEventList(), kEvReadDBParameters, &data,
              ProcToEventHandler(&stationName, &DefaultReadDbParameters));
}

void WriteDbParameters(const std::string& fileName, const std::string& stationName) {
  // Comes before the file is opened for writing, so a bad name raises with the file unchanged.
  CheckStationName(stationName);
  WriteRegistryFile(fileName, [&](tRegNode* root) { WriteOptions(root, stationName); });
}

uint8_t NetConfigureDialog(bool warn, const std::string& stationName) {
  // Stays 0 when no handler answers the event, and then nothing is written.
  uint8_t result = 0;
  SendEvent(GetAppEventList(), kEvNetConfigureDialog, &result);
  if (result != 0) {
    // stationName is read after the dialog has run; being a reference, it shows a change the
    // dialog made to the caller's variable, which a copy would miss.
    WriteDbParameters(GetNetCnfFileName(), stationName);
    if (warn) {
      MessageBox(os::AnsiToOem("Настройки не дадут эффекта до перезапуска программы!"),
                 kMbKindInformation | kMbOk);
    }
  }
  return result;
}

int32_t TransKvant() { return DbParameters.TransUnitInterval; }
int32_t wPeriodSync() { return DbParameters.SyncInterval; }
// A RepeatCount of 65636 comes out as 100.
uint16_t hHoldWaitCount() { return static_cast<uint16_t>(DbParameters.RepeatCount); }
int32_t hHoldDelayMS() { return DbParameters.DelayInterval; }
std::string sTimeServer() { return DbParameters.TimeServer; }
