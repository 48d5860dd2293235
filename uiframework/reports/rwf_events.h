// The events of a report run. The executor raises the run events on itself
// and sends the item events to a node's run-time item (tFDItemDS); the data
// provider answers the item events. Every event is sent only while somebody
// listens (see tRWFExec::EventListChange).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "descriptions/db_const.h"

class TCustomConnection;
class TObject;
class tFDItem;
class tFDItemDS;
class tRWFExec;
class TStream;

// Asks the application for an executor bound to a connection.
inline constexpr std::string_view kEvCreateRwfExec = "FZSMWG10P";
struct tEvent_CreateRwfExec {
  TCustomConnection* Connection = nullptr;
  tRWFExec* Result = nullptr;  // owned by the caller of CreateDataBaseRwfExec
};

// Run events (on the executor).
inline constexpr std::string_view kEvItemMade = "4ZY3JFLUR";
struct tEvent_ItemMade {
  tFDItemDS* Item = nullptr;
  TCustomConnection* Connection = nullptr;
};
inline constexpr std::string_view kEvSubExecMade = "3OHAI3CYR";
inline constexpr std::string_view kEvSubExecRun = "BEJ90EF1F";
struct tEvent_SubExec {
  tRWFExec* Exec = nullptr;
  tRWFExec* SubExec = nullptr;
  tFDItemDS* SourceItem = nullptr;  // kEvSubExecRun only
  bool ExecForNode = false;         // kEvSubExecRun only
};
inline constexpr std::string_view kEvRunStart = "4SJK3XG9V";
struct tEvent_RunItem {
  tFDItemDS* Item = nullptr;
};

// Item events (on the node's run-time item), answered by the provider.
inline constexpr std::string_view kEvItemPrepare = "2BQ33D5PF";  // tEvent_RunItem
inline constexpr std::string_view kEvItemBuild = "2OHH9JNZ7";    // tEvent_RunItem
inline constexpr std::string_view kEvItemScan = "CLNWOV677";
struct tEvent_ItemScan {
  tFDItemDS* Item = nullptr;
  uint8_t NoRecord = 0;
  uint8_t LastRecord = 0;
};
inline constexpr std::string_view kEvItemNum = "CYFAV1OGZ";
inline constexpr std::string_view kEvItemRowId = "DNY37EP0J";
struct tEvent_ItemValue {
  tFDItemDS* Item = nullptr;
  int64_t Value = 0;
};
inline constexpr std::string_view kEvItemFree = "DB6P186QR";  // tEvent_RunItem
inline constexpr std::string_view kEvItemAggregate = "C8WIIONXF";
struct tEvent_ItemAggregate {
  tFDItemDS* Source = nullptr;
  tFDItemDS* Group = nullptr;
  int Field = 0;
  void* Result = nullptr;
  FunCalcType Func = fFunNone;
};
inline constexpr std::string_view kEvItemUseField = "CJ3ZMAI31";
struct tEvent_ItemUseField {
  tFDItemDS* Item = nullptr;
  std::string FieldName;
};
inline constexpr std::string_view kEvItemFieldAddr = "5EMCR2U1F";
struct tEvent_ItemFieldAddr {
  tFDItem* Node = nullptr;
  int Field = 0;
  char* Address = nullptr;
};

// Application event: the binary data of a node's current record (the
// provider's record object); the default reads a data-layer record's.
inline constexpr std::string_view kEvGetBinDataStream = "DYA5NIFW6";
struct tEvent_GetBinDataStream {
  TObject* Record = nullptr;
  TStream* Result = nullptr;  // owned by the caller of RwfExecGetBinDataStream
};

// The stream of a report by name (the default opens the file).
inline constexpr std::string_view kEvReportStream = "HW6NJ21MK";
struct tEvent_ReportStream {
  TCustomConnection* Connection = nullptr;
  std::string Name;
  TStream* Result = nullptr;
};
