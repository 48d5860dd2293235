// Routine maintenance of a whole database: one driver runs a per-table
// procedure over every ordinary and codifier table with a progress window,
// status-line texts and a dialogue on every error; the per-table procedures
// for update, restore, create and compress; and the comparison of the field
// definitions stored in the engine's table files with the schema's, written
// as a protocol of incorrect tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TSubSchema;
class tASubd;
class tProgress;

// Options of BD_Operation.
inline constexpr uint16_t kBdoNoCancel = 1;        // the user cannot cancel
inline constexpr uint16_t kBdoNoQuestions = 2;     // an error box ends the run
inline constexpr uint16_t kBdoNoClosingMessage = 4;
inline constexpr uint16_t kBdoKeepEngineMode = 8;  // no exclusive start, no restart
inline constexpr uint16_t kBdoKeepOtherHandles = 16;

// (own folder, table); raises on failure.
using TReglamProc = void (*)(bool ownFolder, const TSubSchema* table);

// Runs `proc` over the chosen tables (in `names` when given, not named
// between two NUL characters in `excluded`, of kind 0 or 4). False when
// nothing ran (no database, the question answered No) or the run stopped.
// The engine is back in shared mode on every way out (unless kept).
bool BD_Operation(tASubd* db, const std::string& caption, const std::string& progressText,
                  const std::string& statusPrefix, TReglamProc proc, const std::vector<std::string>* names,
                  const std::string& question, const std::string& excluded, uint16_t options);
bool RestoreBD(tASubd* db);

void ReglamUpdateTable(bool ownFolder, const TSubSchema* table);
void ReglamRestoretable(bool ownFolder, const TSubSchema* table);
// A table whose head file is missing while other files of it are there has
// those set aside under the backup names below before the new table is made.
void ReglamCreateTable(bool ownFolder, const TSubSchema* table);
void ReglamCompressTable(bool ownFolder, const TSubSchema* table);
// The engine's table extensions other than the head, and the names they are
// set aside under when a missing head is made anew.
inline constexpr const char* kTableDataExts[] = {".KAS", ".KDT", ".KDN", ".KDR"};
inline constexpr const char* kTableDataBackupExts[] = {".OAS", ".ODT", ".ODN", ".ODR"};

// A table's definitions cannot be had; data: tEvent_CorrectDefTabOpenErr.
inline constexpr std::string_view kEvCorrectDefTabOpenErr = "27092WNMA";
struct tEvent_CorrectDefTabOpenErr {
  TSubSchema* Table = nullptr;
  bool Stop = true;
  std::string Message;
};

// 0 all compared tables correct, 1 a table differs, 2 a table's definitions
// cannot be had, 3 cancelled. The protocol (cp1251, CR LF) is appended to
// `protocolName`; an empty name writes nothing and ends at the first
// difference.
uint16_t CorrectDef(tASubd* db, const std::string& protocolName, bool allTables, tProgress* progress);
