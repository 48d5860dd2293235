// The database rows that an answer of the state system leaves: the answer
// row of the send's protocol row, its error texts, and the processing time
// of the protocol rows. Tables and key fields are those of the export type
// (TExportTerritoryDBConst); the field names below are fixed:
//   answer row   "ТипОтвета", "КодЗагруз" (1 success, 2 error), "ДатаПрием",
//                "ВремПрием", "ИмяФайла" and the protocol row's key;
//   error row    "Text" and the answer row's key;
//   protocol row "ДатаОбраб", "ВремяОбраб"; its send in "PROTOCOL" (by
//                "КодПроток") holds the export type in "ТипВыгруз".
// Every row is posted on its own; the caller's transaction binds them.
#pragma once

#include <cstdint>
#include <string>

#include "guestdomain/export/export_types.h"
#include "platform/rtl/date_time.h"

class TMeridDB_Connection;

// Inserts and posts one answer row; returns its key, which the database
// assigns. FileName is stored without its path.
int32_t AddTerAnswRecord(TMeridDB_Connection* Connection, int32_t ProtocolKey, int32_t LoadResult,
                         int32_t AnswerType, TDateTime Received, const std::string& FileName,
                         const TExportTerritoryDBConst& DBConst);
// Inserts and posts one error text of an answer row.
void AddTerrErrRecord(TMeridDB_Connection* Connection, int32_t AnswerKey, const std::string& Text,
                      const TExportTerritoryDBConst& DBConst);
// Gives the protocol row ProtocolKey the processing date and time of
// Processed when it has none yet. When it already has one and ForOthers is
// set, every row of the same object whose send is of ExportType and which has
// no processing date yet gets them instead. A missing row raises EError
// "SetRegProtProcessDateTime: Не удаётся найти запись в %s c %s = %d.".
void SetRegProtProcessDateTime(TMeridDB_Connection* Connection, int32_t ProtocolKey,
                               int32_t ExportType, TDateTime Processed, bool ForOthers,
                               const TExportTerritoryDBConst& DBConst);
