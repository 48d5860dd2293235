// Maintenance of a schema's engine tables: merging the change journal into
// the permanent part, packing, rebuilding indexes, verifying, repairing the
// journal and the permanent part, and completing or discarding a maintenance
// run that was interrupted. Records the engine rejects (duplicates of unique
// keys) are gathered in its side table "PROBLEM"; they are moved into the
// database's folder "Problem" under the table's name, beside a key-free
// description of the schema, so that none is lost and they can be looked at.
//
// Every routine takes the own-folder flag and works on the table's full
// name, table key and database key (table_files.h); tables of kinds other
// than 0 and 4 are left alone (0). A positive result is a number of rejected
// records, a negative one an engine status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TSchemaDef;
class TSubSchema;
class tBinDataCopier;

// Shows the texts (question false) or asks a yes/no question (true); true
// for yes. Nil: the user cannot be asked.
using TPrjAskMesFunc = bool (*)(const std::vector<std::string>& texts, bool question);
// The core's message box (texts joined by line breaks).
bool VisionMesFunc(const std::vector<std::string>& texts, bool question);
extern TPrjAskMesFunc PrjAsk_MesFunc;
// Set when a restore ended with -51; the next message for -51 takes it.
extern bool CantRestore;

// The engine's "PROBLEM" table in its temporary folder (head file name).
std::string FindProblem();
// The database's folder for rejected records.
std::string ProblemFolder(const TSubSchema* table);
// A result above 0: the rejected records go into the Problem folder under
// the table's name, or under the first free name numbered within 8
// characters when a table of that name is there from an earlier run; -25.
// When no name takes them the rename's status (they stay in "PROBLEM").
int32_t MoveRejectedToProblem(int32_t result, bool ownFolder, const TSubSchema* table);
// Renames "PROBLEM" into `folder` (made when missing) as above, beside the
// key-free description of the table's schema; the rename's status.
int16_t MoveProblemTable(const std::string& folder, const TSubSchema* table);

int32_t UpdateTable(bool ownFolder, const TSubSchema* table);
int32_t CompressTable(bool ownFolder, const TSubSchema* table);
// Options bit 0: pack the binary data first (through `copier` when given);
// bit 1: pack the table, else merge. Raises EKSException for a failing
// table (its message preceded by a held-back binary-data error), EError for
// a binary-data error alone.
void UpdateTableEx(bool ownFolder, const TSubSchema* table, uint8_t options, tBinDataCopier* copier);
int32_t IndexRealTable(bool ownFolder, const TSubSchema* table);
int32_t IndexRealTablePrim(bool ownFolder, const TSubSchema* table);
int32_t RestoreTable(bool ownFolder, const TSubSchema* table);
// RestoreTable raising: EKSException for a failure; then the table's binary
// data restored in `binDataMode` (tRestoreBinDataMode); rejected records and
// a failed restore of the binary data raise one logged EError naming both.
void RestoreTableEx(bool ownFolder, const TSubSchema* table, uint8_t binDataMode);
// Repairs the journal; the repair's old files go only after it succeeded.
// With `verify` and success, the verification's result.
int32_t RestoreJornal(bool ownFolder, const TSubSchema* table, bool verify, bool committedOnly);
int16_t DropChanges(bool ownFolder, const TSubSchema* table);
// permanent := PermCount, pending := AddCount + ModCount + DelCount.
int16_t Analize(bool ownFolder, const TSubSchema* table, int32_t& permanent, int32_t& pending);
int16_t AnalizePrim(bool ownFolder, const TSubSchema* table, int32_t& permCount, int32_t& delCount,
                    int32_t& modCount, int32_t& addCount);
// Brings back a table left under its changed name, then completes an
// interrupted maintenance (EKSException when that fails).
int16_t RenameKdt(bool ownFolder, const TSubSchema* table);
int16_t RepareTable(bool ownFolder, const TSubSchema* table);
// Verifies unique keys, repairing a damaged journal first; -25 merges the
// duplicates out; only -80 stays, other outcomes count as 0.
int32_t VerifyAndRecover(bool ownFolder, const TSubSchema* table);
int16_t ResolveInterruptedMaintenance(const std::string& fullName);

// The changed name: the 8th character becomes "_", a shorter name gets "_".
std::string ChangeName(const std::string& name);
// The table of `def` (the main database's when nil) whose changed name is
// `changed`.
bool RestoreName(TSchemaDef* def, const std::string& changed, std::string& name);
// The message of a result; clears the rejected-moved mark.
void ProjErrMes(int32_t status, std::string& text);
