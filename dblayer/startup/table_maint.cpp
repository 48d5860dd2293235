/*
 * Maintains one engine table at a time: merging, packing, indexing, verifying and repairing it
 * through ks calls that take its full name and two keys. Merging, packing, restoring and counting
 * first pass through RenameKdt, which settles what an earlier run left behind, because the engine
 * call works on the table's own name. A positive engine result counts rejected records;
 * MoveRejectedToProblem carries them off and turns the count into -25. The file-level mark
 * rejectedMoved links that move to ProjErrMes, which mentions the Problem folder once and clears
 * it.
 */
#include "dblayer/startup/table_maint.h"

#include <algorithm>
#include <cstdlib>

#include "core/exceptions/exceptions.h"
#include "core/sys/files.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/text/strings.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_fields.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/bindata/bindata_pack.h"
#include "dblayer/bindata/bindata_restore.h"
#include "dblayer/bindata/bindata_storage.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/schema_items.h"
#include "descriptions/schema/sub_schema.h"
#include "engine/ks.h"
#include "platform/os/codepage.h"
#include "platform/os/file.h"
#include "platform/rtl/format.h"
#include "platform/rtl/text_compare.h"

// May be null. Then ResolveInterruptedMaintenance answers -51 without deleting anything, and
// RestoreTable leaves out its message.
TPrjAskMesFunc PrjAsk_MesFunc = VisionMesFunc;
bool CantRestore = false;

namespace {

constexpr int32_t kKsDuplicate = -25;
constexpr int32_t kKsDamagedJournal = -80;
// Besides being an engine status, this is the answer ResolveInterruptedMaintenance gives when
// nobody can be asked or the user declines each choice.
constexpr int32_t kKsCannotRestore = -51;
constexpr int32_t kMergeFlags = kKsmToProblem | kKsmIndexEmpty;
constexpr int32_t kPackFlags = kKsmToProblem | kKsmPackRequest;
constexpr int32_t kIndexFlags = kKsmToProblem;
constexpr int32_t kOpenForStatistics = 512;

// Set only after a successful move and cleared by each ProjErrMes call whatever its status, so a
// message built in between uses up the mark.
bool rejectedMoved = false;

// Callers take false as nothing to do and return 0, so a null table is no error for them. The null
// test has to come first because IsEngineKind reads the table.
bool Maintained(const TSubSchema* table) { return table != nullptr && IsEngineKind(table); }

std::string TableKey(const TSubSchema* table) { return table->GetSubSchCryptoKey(); }
std::string DatabaseKey(const TSubSchema* table) {
  return table->Schema() != nullptr ? table->Schema()->GetDBCryptoKey() : std::string();
}

// The space check is added only for tables where Exist_Memo is false; for the others the flags go
// to the engine unchanged.
int32_t WithSpaceCheck(const TSubSchema* table, int32_t flags) {
  return Exist_Memo(table) ? flags : flags | kKsmCheckSpace;
}

bool Exists(const std::string& name) {
  os::FileStat st;
  // Any Stat failure counts as absent, not just a missing file. The rename that follows then
  // decides by its own status.
  return os::CurrentFileSystem()->Stat(name, &st) == 0;
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = UpCase(c);
  return out;
}

// The table name with `n` in its last places, within 8 characters.
std::string NumberedName(const std::string& name, int n) {
  // "CUSTOMER" with 7 gives "CUSTOME7" and with 12 gives "CUSTOM12". A short name loses nothing:
  // "AB" with 3 gives "AB3".
  const std::string digits = std::to_string(n);
  return name.substr(0, 8 - std::min<size_t>(8, digits.size())) + digits;
}

}  // namespace

// The texts are converted to the OEM code page before they are shown. Only a question offers Yes,
// so callers showing a plain message ignore the result.
bool VisionMesFunc(const std::vector<std::string>& texts, bool question) {
  std::vector<std::string> oem;
  oem.reserve(texts.size());
  for (const std::string& t : texts) oem.push_back(os::AnsiToOem(t));
  const int flags = question ? kMbKindError | kMbYesNo | 0x2000 : kMbKindError | kMbOk | 0x2000;
  return MessageBox("", oem, flags) == kMbResultYes;
}

std::string FindProblem() {
  std::string temp;
  ksTempPath(temp);
  if (!temp.empty() && temp.back() != '/') temp += '/';
  return temp + "PROBLEM.KSB";
}

// Needs a table that belongs to a schema; unlike DatabaseKey, it does not test for a missing one.
std::string ProblemFolder(const TSubSchema* table) {
  return AddBackSlash(table->Schema()->GetDataBasePath()) + "Problem";
}

int16_t MoveProblemTable(const std::string& folder, const TSubSchema* table) {
  // The result is not looked at, so a folder that is already there is no obstacle; success is
  // judged by the rename alone.
  os::CurrentFileSystem()->MakeDir(folder, 0777);
  std::string problem = FindProblem();
  problem.resize(problem.size() - 4);  // the engine names tables without extension
  const std::string name = Upper(table->GetSubSchemaName()).substr(0, 8);
  // A table of the name left by an earlier run keeps its records: the
  // new ones take the first free numbered name.
  int16_t status = -55;
  // Status starts at -55 so that the loop is entered, and a rename answering -55 moves on to the
  // next name. Any other status, success or failure, ends the search. The candidates are the plain
  // name and the numbers 1 to 99; if all are taken, -55 is returned.
  for (int n = 0; n < 100 && status == -55; ++n) {
    const std::string target = AddBackSlash(folder) + (n == 0 ? name : NumberedName(name, n));
    if (Exists(target + ".KSB")) continue;
    status = ksTableRename(problem, TableKey(table), DatabaseKey(table), target);
  }
  // Written only after the move succeeded. The file carries the database's name, so the rejected
  // tables of one database share one description.
  if (status == 0)
    StoreSchemaWithOutKeys(table->Schema(),
                           AddBackSlash(folder) + table->Schema()->GetDataBaseName() + ".KST");
  return status;
}

// The count is lost to the caller: 3 rejected records come back as -25, or as the rename's status
// if the move failed. A caller that needs the number must keep it beforehand, as RestoreTable
// does. Zero and negative results pass through untouched.
int32_t MoveRejectedToProblem(int32_t result, bool, const TSubSchema* table) {
  if (result <= 0) return result;
  const int16_t status = MoveProblemTable(ProblemFolder(table), table);
  if (status != 0) return status;
  rejectedMoved = true;
  return kKsDuplicate;
}

// The four counts are written only when every step succeeded; on a failure the caller's variables
// keep their old values.
int16_t AnalizePrim(bool ownFolder, const TSubSchema* table, int32_t& permCount, int32_t& delCount,
                    int32_t& modCount, int32_t& addCount) {
  const int16_t renamed = RenameKdt(ownFolder, table);
  if (renamed != 0) return renamed;
  tKsTable handle{};
  int16_t status = ksTableOpen(SubSchFullName(ownFolder, table), TableKey(table),
                               DatabaseKey(table), kOpenForStatistics, handle);
  if (status != 0) return status;
  STATT state{};
  status = ksTableState(handle, state);
  // Closed before the status is tested, so a failed state query does not leave the table open.
  ksTableClose(handle);
  if (status != 0) return status;
  permCount = state.PermCount;
  delCount = state.DelCount;
  modCount = state.ModCount;
  addCount = state.AddCount;
  return 0;
}

int16_t Analize(bool ownFolder, const TSubSchema* table, int32_t& permanent, int32_t& pending) {
  int32_t del = 0, mod = 0, add = 0;
  const int16_t status = AnalizePrim(ownFolder, table, permanent, del, mod, add);
  // With 2 added, 1 modified and 4 deleted records, pending becomes 7. On a failure it is left as
  // it was.
  if (status == 0) pending = add + mod + del;
  return status;
}

int32_t UpdateTable(bool ownFolder, const TSubSchema* table) {
  if (!Maintained(table)) return 0;
  const int16_t r = RenameKdt(ownFolder, table);
  if (r < 0) return r;
  int32_t permanent = 0, pending = 0;
  // An empty journal makes the merge unnecessary. If the counts cannot be read, the merge is tried
  // all the same and its own status tells what is wrong.
  if (Analize(ownFolder, table, permanent, pending) == 0 && pending == 0) return r;
  const int32_t merged =
      MoveRejectedToProblem(ksUpdateTable(SubSchFullName(ownFolder, table), TableKey(table),
                                          DatabaseKey(table), WithSpaceCheck(table, kMergeFlags)),
                            ownFolder, table);
  return merged < 0 ? merged : r;
}

// Works like UpdateTable but with the pack request flag and without the shortcut for an empty
// journal, since packing is wanted even when no changes are pending.
int32_t CompressTable(bool ownFolder, const TSubSchema* table) {
  if (!Maintained(table)) return 0;
  const int16_t r = RenameKdt(ownFolder, table);
  if (r < 0) return r;
  const int32_t packed =
      MoveRejectedToProblem(ksUpdateTable(SubSchFullName(ownFolder, table), TableKey(table),
                                          DatabaseKey(table), WithSpaceCheck(table, kPackFlags)),
                            ownFolder, table);
  return packed < 0 ? packed : r;
}

void UpdateTableEx(bool ownFolder, const TSubSchema* table, uint8_t options,
                   tBinDataCopier* copier) {
  if (!Maintained(table)) return;
  const std::string name = table->GetSubSchemaName();
  // A binary data error is held back here so that the table itself is still maintained; it is
  // raised once the table's result is known. Options 3 packs both, 0 merges the table alone.
  std::string held;
  if ((options & 1) != 0 && SubSchemaHasBinData(table)) {
    try {
      if (tBinDataDef* def = GetBinDataDef(const_cast<TSubSchema*>(table)))
        PackBinData(*def, ownFolder, copier);
    } catch (const Exception& e) {
      held = e.Message();
    }
  }
  const int32_t r =
      (options & 2) != 0 ? CompressTable(ownFolder, table) : UpdateTable(ownFolder, table);
  if (r != 0) {
    // The exception takes the status as a positive number, so -25 is passed as 25. The engine
    // failure decides the exception's type, and a held error is put in front of its text so that
    // neither is lost.
    EKSException e(r < 0 ? -r : r, name);
    if (!held.empty()) e.SetMessage(held + " Таблица " + name + ". " + "\r" + e.Message());
    throw e;
  }
  // Reached only when the table's own maintenance returned 0, so the binary data error is the only
  // thing to report.
  if (!held.empty()) throw ELog(EError(held + " Таблица " + name + ". "), 1);
}

// Returns the engine's raw result: a positive count stays positive and the rejected records stay
// in "PROBLEM". IndexRealTable adds the move. Neither calls RenameKdt, so a table left under its
// changed name is not brought back here.
int32_t IndexRealTablePrim(bool ownFolder, const TSubSchema* table) {
  if (!Maintained(table)) return 0;
  return ksBuildIndexes(SubSchFullName(ownFolder, table), TableKey(table), DatabaseKey(table),
                        WithSpaceCheck(table, kIndexFlags));
}

int32_t IndexRealTable(bool ownFolder, const TSubSchema* table) {
  return MoveRejectedToProblem(IndexRealTablePrim(ownFolder, table), ownFolder, table);
}

// A positive status also returns early, leaving the old files in place and skipping the
// verification; RestoreTable adds such a value to its count of rejected records.
int32_t RestoreJornal(bool ownFolder, const TSubSchema* table, bool verify, bool committedOnly) {
  if (!Maintained(table)) return 0;
  const std::string full = SubSchFullName(ownFolder, table);
  const int16_t status = ksRepairTableLog(full, TableKey(table), DatabaseKey(table), committedOnly);
  if (status != 0) return status;  // the set-aside journal may be all there is
  SDeleteFile(full + ".~DN");
  SDeleteFile(full + ".~DR");
  return verify ? VerifyAndRecover(ownFolder, table) : 0;
}

int16_t DropChanges(bool ownFolder, const TSubSchema* table) {
  if (!Maintained(table)) return 0;
  return ksDropTableChanges(SubSchFullName(ownFolder, table), TableKey(table), DatabaseKey(table));
}

// Does not test the table's kind or for null, so callers must have done that.
int32_t VerifyAndRecover(bool ownFolder, const TSubSchema* table) {
  const std::string full = SubSchFullName(ownFolder, table);
  int32_t r = ksTableVerify(full, TableKey(table), DatabaseKey(table), kKsvUniqueKeys);
  // Verification is switched off in this call because RestoreJornal would otherwise call back into
  // this function. If the journal repair does not return 0, r stays -80 and is returned.
  if (r == kKsDamagedJournal && RestoreJornal(ownFolder, table, false, true) == 0)
    r = ksTableVerify(full, TableKey(table), DatabaseKey(table), kKsvUniqueKeys);
  if (r == kKsDuplicate) return UpdateTable(ownFolder, table);
  return r == kKsDamagedJournal ? r : 0;
}

// Repairs in a fixed order: name and interrupted run, journal, permanent part, merge if the repair
// rejected records, then verification. The count is gathered in rejected, apart from result,
// because result may turn into an error status along the way. A journal repair giving 2 and a
// table repair giving 3 return 5 if the later steps succeed.
int32_t RestoreTable(bool ownFolder, const TSubSchema* table) {
  if (!Maintained(table)) return 0;
  const int16_t renamed = RenameKdt(ownFolder, table);
  if (renamed < 0) return renamed;
  const int32_t journal = RestoreJornal(ownFolder, table, false, true);
  if (journal < 0) return journal;
  int32_t rejected = journal;
  const std::string full = SubSchFullName(ownFolder, table);
  int32_t result = 0;
  int32_t d = ksRepairTable(full, TableKey(table), DatabaseKey(table), true, true);
  // The table repair can still find the journal damaged. The journal is then repaired once more
  // and the table repair repeated once; a second -80 is kept as the result.
  if (d == kKsDamagedJournal) {
    const int32_t again = RestoreJornal(ownFolder, table, false, true);
    if (again < 0) {
      // A negative result skips the merge and verification below, but records rejected so far are
      // still moved at the end.
      result = again;
      d = 0;
    } else {
      rejected += again;
      d = ksRepairTable(full, TableKey(table), DatabaseKey(table), true, true);
    }
  }
  if (result == 0) {
    result = d;
    if (d > 0) {
      rejected += d;
      // The merge runs only after the repair rejected records. If it fails, for example with -25,
      // the verification is skipped and that status is returned.
      result = UpdateTable(ownFolder, table);
      if (result > 0) rejected += result;
    }
    if (result == 0) result = VerifyAndRecover(ownFolder, table);
    if (result >= 0) {
      // Any successful outcome is replaced by the total, which is 0 when nothing was rejected.
      result = rejected;
    } else if (rejected > 0 && PrjAsk_MesFunc != nullptr) {
      // The caller will get only the error status, so the number of rejected records is shown here
      // or it would be lost.
      std::string text;
      ProjErrMes(rejected, text);
      PrjAsk_MesFunc({Format("Таблица %s :", table->GetSubSchemaName().c_str()), text}, false);
    }
  }
  // The move's answer is not used, so the count in result is not replaced by -25.
  if (rejected > 0) MoveRejectedToProblem(rejected, ownFolder, table);
  // Lets the next ProjErrMes for -51 say that restoring is impossible instead of asking for a
  // restore that has just failed.
  if (result == kKsCannotRestore) CantRestore = true;
  return result;
}

void RestoreTableEx(bool ownFolder, const TSubSchema* table, uint8_t binDataMode) {
  const int32_t r = RestoreTable(ownFolder, table);
  if (r < 0) throw EKSException(-r, table->GetSubSchemaName());
  // The text about rejected records is kept until the binary data has been restored too, since
  // throwing at once would skip that step.
  std::string prepared;
  if (r > 0) {
    std::string text;
    ProjErrMes(r, text);
    prepared = "Таблица " + table->GetSubSchemaName() + ": " + text;
  }
  if (SubSchemaHasBinData(table)) {
    try {
      if (tBinDataDef* def = GetBinDataDef(const_cast<TSubSchema*>(table)))
        RestoreBinData(*def, static_cast<tRestoreBinDataMode>(binDataMode));
    } catch (Exception& e) {
      // With nothing to add, the original exception goes on with its own type; otherwise both
      // texts are joined into one logged error.
      if (prepared.empty()) throw;
      EError joined(prepared);
      EConcat(joined, e, 1);
      throw ELog(joined, 1);
    }
  }
  if (!prepared.empty()) throw ELog(EError(prepared), 1);
}

// "CUSTOMER" becomes "CUSTOME_" and "AB" becomes "AB_". Names of 8 characters that differ only in
// the last one get the same changed name.
std::string ChangeName(const std::string& name) {
  if (name.size() >= 8) return name.substr(0, 7) + "_";
  return name + "_";
}

bool RestoreName(TSchemaDef* def, const std::string& changed, std::string& name) {
  if (def == nullptr && GetMainSUBD() != nullptr) def = GetMainSUBD()->Schema();
  if (def == nullptr) return false;
  for (int i = 0; i < def->get_SubSchemaCount(); ++i) {
    const std::string& candidate = def->get_SubSchema(i)->GetSubSchemaName();
    // The cut character cannot be recovered from the changed name, so each table's name is changed
    // and compared. For "CUSTOME1" and "CUSTOME2" the first in schema order wins. The output name
    // is left alone when none matches.
    if (ChangeName(candidate) == changed) {
      name = candidate;
      return true;
    }
  }
  return false;
}

int16_t RepareTable(bool ownFolder, const TSubSchema* table) {
  // A table present under its own name is never replaced by one with the changed name.
  if (!Maintained(table) || ExistTable(ownFolder, table)) return 0;
  const std::string full = SubSchFullName(ownFolder, table);
  const std::string changed =
      AddBackSlash(ExtractFilePath(full)) + ChangeName(table->GetSubSchemaName());
  // Finding neither name is not an error here; the caller's next engine call will meet the missing
  // table.
  if (!ExistsAnyCase(changed + ".KSB")) return 0;
  if (SubSchemaHasBinData(table) && BinDataFileExists(changed + ".KVL")) {
    // The store of the changed name is copied over the table's own (each
    // volume replaced whole, the lock file in place) and stays until the
    // rename below succeeded, so a crash on the way only repeats this step.
    tBinDataDef* def = GetBinDataDef(const_cast<TSubSchema*>(table));
    // The open storage is let go before its files are replaced, and set up again after the copy.
    if (def != nullptr) def->FreeStorage();
    const std::string own = full + ".KVL";
    std::vector<int32_t> copied;
    {
      tBinDataStorage source;
      source.Reset(changed + ".KVL", false, SubSchemaHasBinDataVolumes(table));
      copied = source.GetNonEmptyVolumeNumbers1();
      source.Copy(own, false);
      source.Close();
    }
    // Own volumes that the source does not have are deleted, or old data would mix with the copied
    // store. If the source holds volumes 0 and 2, the own file of volume 1 goes.
    for (int32_t n = 0; n < static_cast<int32_t>(kBinDataVolumeCount); ++n) {
      if (std::find(copied.begin(), copied.end(), n) == copied.end())
        SDeleteFile(GetPartName(own, n));
    }
    if (def != nullptr) def->ResetStorage();
  }
  return ksTableRename(Upper(changed), TableKey(table), DatabaseKey(table), Upper(full));
}

int16_t ResolveInterruptedMaintenance(const std::string& fullName) {
  // A move that has begun is finished: its files are complete (a first
  // merge's journal looks like a conflict, but the rebuilt table holds it).
  if (ksIsTableMoveStarted(fullName)) return ksRepairBreakedMaintenance(fullName, ksrbmNewKDT);
  // Negative values are engine statuses. Only 1 is treated as a conflict that needs the user; any
  // other start is completed with the new permanent part.
  const int32_t start = ksGetTableKDNStart(fullName);
  if (start < 0) return static_cast<int16_t>(start);
  if (start != 1) return ksRepairBreakedMaintenance(fullName, ksrbmNewKDT);
  if (PrjAsk_MesFunc == nullptr) return kKsCannotRestore;
  std::string techFile;
  ksTableTechFileName(fullName, techFile);
  const std::string conflict = Format(
      "Обнаружен файл новой постоянной части \"%s\" построенный регламентной процедурой, "
      "конфликтующий "
      "с журналами изменений таблицы \"%s\". Вероятно, после неудачной процедуры регламента не "
      "были "
      "произведены действия по восстановлению, а производилось изменение таблицы. Возможные "
      "варианты "
      "действий : прекратить работу, удалить постоянную часть (потеря основных данных до сбоя), "
      "удалить "
      "журнал таблицы и использовать постоянную часть(потеря журналов изменений, созданных до "
      "сбоя).Прекратить все действия?",
      techFile.c_str(), fullName.c_str());
  // This question asks whether to stop, so yes ends here with everything kept. The two that follow
  // each need their own yes before one side is deleted; answering no to all three also returns -51
  // and deletes nothing.
  if (PrjAsk_MesFunc({conflict}, true)) return kKsCannotRestore;
  if (PrjAsk_MesFunc({"Удалить новую постоянную часть?"}, true))
    return ksRepairBreakedMaintenance(fullName, ksrbmDelNew);
  if (PrjAsk_MesFunc({"Удалить журнал таблицы и использовать новую постоянную часть?"}, true))
    return ksRepairBreakedMaintenance(fullName, ksrbmDelOld);
  return kKsCannotRestore;
}

// The name must be put right first, because the test for a broken run looks for files under the
// table's own name. A failed rename is returned as a status, while a failed completion is thrown.
int16_t RenameKdt(bool ownFolder, const TSubSchema* table) {
  if (!Maintained(table)) return 0;
  int16_t e = RepareTable(ownFolder, table);
  if (e != 0) return e;
  const std::string full = SubSchFullName(ownFolder, table);
  if (ksIsTableMaintenanceBreaked(full)) {
    e = ResolveInterruptedMaintenance(full);
    if (e != 0) throw EKSException(e, full);
  }
  return e;
}

void ProjErrMes(int32_t status, std::string& text) {
  if (status == kKsDuplicate) {
    text = "Отвергнута часть записей!";
  } else if (status == -33) {
    text = "не имеет индексов! Необходимо индексирование.";
  } else if (status == kKsCannotRestore) {
    // The flag picks between two wordings for the same status and is used up, so a later -51 asks
    // for a restore again.
    text = CantRestore ? "повреждена! Восстановление невозможно"
                       : "повреждена! Необходимо восстановление";
    CantRestore = false;
  } else if (status < 0) {
    ksMessage(static_cast<int16_t>(status), text);
  } else if (status == 0) {
    text.clear();
  } else {
    text = "Отвергнуто " + std::to_string(status) + " записей.";
  }
  // Added only when the status speaks of rejected records and they really were moved. With 5 and
  // the mark set, the text gives the count and then names the folder.
  if ((status == kKsDuplicate || status > 0) && rejectedMoved)
    text += " Отвергнутые собраны в директории Problem";
  rejectedMoved = false;
}
