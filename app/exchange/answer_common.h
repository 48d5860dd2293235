// What the program's two answer importers share: the table of answer types
// (the kinds of answer the state system sends, by the entity type it names
// and by the prefix of the answer file's name) and the owner check of a
// file.
#pragma once

#include <string>
#include <vector>

#include "guestdomain/import/answer_importer.h"

// The importer class of the answer import for importer T.
template <class T>
Owned<TBaseAnswerImporter> CreateAnswerImporter(TObject* Connection, const std::string& LogFileName,
                                                const std::string& InDirName,
                                                const std::string& SaveDirName,
                                                const std::string& ErrorDirName) {
  return MakeOwned<T>(Connection, LogFileName, InDirName, SaveDirName, ErrorDirName);
}

// Answer type ids; 2, 3, 5 and 6 are also the export types of the sends
// they answer.
inline constexpr int32_t kAnswerTypeHotel = 1;
inline constexpr int32_t kAnswerTypeMigCase = 2;
inline constexpr int32_t kAnswerTypeUnregMigCase = 3;
inline constexpr int32_t kAnswerTypeUnknown = 4;
inline constexpr int32_t kAnswerTypeMigCaseEdit = 5;
inline constexpr int32_t kAnswerTypeForm5 = 6;

// The six rows in their fixed order; look-ups take the first match.
const std::vector<TAnswerTypeRec>& AnswerTypes();
// The id of the entity type or of the file-name prefix (letter case
// ignored); false when the table has no such row.
bool TryGetAnswerTypeId(const std::string& EntityType, int32_t& Id);
bool TryGetAnswerTypeIdByPrefix(const std::string& Prefix, int32_t& Id);
// The name shown in the protocol; empty for an unknown id.
std::string AnswerTypeName(int32_t Id);

// The parts of an answer file's name: the export date and time
// "yyyymmddhhnnss" and a decimal number of 32 bits. A part that does not
// convert (a wrong date included) raises EImportXMLInvalidFileNameStructure.
tSDateTime AnswerNameDateTime(const std::string& Text);
int32_t AnswerNameNumber(const std::string& Text);

// Raises EImportXMLInvalidFileNameData "Файл <name> не принят, так как он
// предназначен для другой организации." unless the file's owner code is
// the hotel's (AreOwnerCodesDifferent).
void CheckAnswerOwner(const TCurrentXMLFileInfo& Info, const std::string& OwnerId);

// The refusal "Файл <FileName> не принят, так как в базе данных уже есть
// информация о загрузке в МВД данных, указанных в ответе.".
std::string AlreadyLoadedText(const std::string& FileName);

// The request text of the sends ("PROTOCOL" rows) exported at the file's
// export date and time.
std::string ExportTimeSelectText(const tSDateTime& ExportTime);
