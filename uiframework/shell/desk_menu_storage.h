// The gateway to a desk-menu storage: a store of requests, reports and
// desktops kept beside the desk menu of the DB-bound services. The
// framework knows nothing of it and reaches it only through three
// application events (sent synchronously, each record zero-filled before
// the send); whoever answers "is a storage available" answers the other two
// as well. Without an answer the designers' storage commands give way to
// the plain file commands (SetupStorageActions). The same unit applies a
// stored request to a table browser's dataset.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TBasicAction;
class TCustomAction;
class TCustomConnection;
class TDataSet;
class TStream;
class TObject;
class tIARecord;

enum TStorageFilter : uint8_t { sfNone, sfDesktop, sfRequest, sfReport };

// Is a storage available (data: bool*, false before the send).
inline constexpr std::string_view kEvDeskMenuStorageAvailable = "RUB5CJN1";
// Let the user pick an item and deliver it (data:
// TEvent_DeskMenu_GetDataFromStorage).
inline constexpr std::string_view kEvDeskMenuGetDataFromStorage = "67Q030U3X";
struct TEvent_DeskMenu_GetDataFromStorage {
  TCustomConnection* Connection = nullptr;  // in
  TStorageFilter Filter = sfNone;           // in
  TStream* Stream = nullptr;                // out: the caller takes it over
  int32_t ItemKind = 0;                     // out: 3 a report, 4 a report with its template
  uint8_t Failed = 0;                       // out: 1 nothing was delivered
  std::string Title;                        // out
  std::string FileName;                     // out
};
// Store data as an item (data: TEvent_DeskMenu_SaveDataToStorage).
inline constexpr std::string_view kEvDeskMenuSaveDataToStorage = "AGUQ56XD9";
struct TEvent_DeskMenu_SaveDataToStorage {
  TCustomConnection* Connection = nullptr;  // in
  TStorageFilter Filter = sfNone;           // in
  TStream* Stream = nullptr;                // in: the caller's, as the caller wrote it
  uint8_t Failed = 0;                       // out: 1 nothing was stored
};

// "RUB5CJN1" as the handlers left it; false when nobody answers.
bool IsDeskMenuStorageAvailable();
// "67Q030U3X". True when an item was delivered: Stream (the caller's from
// now on), ItemKind, FileName and Title receive the item's; otherwise
// Stream and ItemKind stay as they were and the strings are empty. An
// answer that claims success without a stream is a failure (its stream
// would be used as an item): false, nothing handed over.
bool GetDataFromStorage(TCustomConnection* Connection, TStorageFilter Filter, TStream*& Stream,
                        int32_t& ItemKind, std::string& FileName, std::string& Title);
bool GetDataFromStorage(TCustomConnection* Connection, TStorageFilter Filter, TStream*& Stream);
// "AGUQ56XD9" with the caller's stream (its position as the caller left
// it; the caller keeps and frees it). True unless Failed is 1.
bool SaveDataToStorage(TCustomConnection* Connection, TStorageFilter Filter, TStream* Stream);

// Without a storage: each storage command (when given with its file
// command) takes the file command's execute handler and the caption
// "Загрузить" / "Сохранить", and the file command is hidden. Any action may
// be nil; a pair with a nil member stays as it is. With a storage nothing
// changes.
void SetupStorageActions(TCustomAction* LoadAction, TCustomAction* LoadFromStorageAction,
                         TCustomAction* SaveAction, TCustomAction* SaveToStorageAction);

inline constexpr char _SRequestDoesNotFitSchema[] =
    "Запрос не соответствует структуре БД. Обратитесь к администратору.";
inline constexpr char _SRequestFitsTablePartly[] =
    "Запрос не может быть полностью использован для данной таблицы.";
// The prefix of the name under which an applied request joins the list.
inline constexpr char kAppliedRequestPrefix[] = "3P44DUTPM-";

// Applies a stored request to the dataset that a table browser shows
// (TTableBrowser::GetDataSet). The request is taken over in every case:
// it joins the dataset's request list under kAppliedRequestPrefix and a new
// GUID, or it is freed. An invalid request raises EError
// _SRequestDoesNotFitSchema before anything is asked; a request that fits
// the table only in part is applied after a warning; a cancelled parameter
// entry, or a dataset that is no engine dataset, changes nothing.
void ExecRequestForBrowser(TDataSet* BrowserDataSet, TObject* Request);
