// The database functions of the procedural language: connections and
// tables, positions, fields, key selections and transactions, over the
// data layer's table, selection and record objects. Arguments as in
// fun_sys.h; tables and records are object handles (type byte 17 marks a
// table, any other object type a record). Names arrive as OEM text and are
// looked up in ANSI. Errors: 7 an empty table, record or connection, 8 a
// variable that does not fit its field, 9 a field not found, 12 a table
// without the capability asked for.
#pragma once

#include "dbui/proclang/proc_lang.h"

class TObject;
class tIARecord;

// The record a module's object stands for: a table's current record or the
// record itself; nullptr for anything else.
tIARecord* ModuleRecordOf(TObject* object);

// Table capability bits (TableFlag).
inline constexpr uint16_t kTfShared = 0x40;
inline constexpr uint16_t kTfKeySelect = 0x80;
inline constexpr uint16_t kTfSort = 0x100;
inline constexpr uint16_t kTfKeyList = 0x200;
inline constexpr uint16_t kTfFromKeyList = 0x400;

void ProcdbOpen(TProcLang& m);        // 50: S descriptor file → P connection
void ProcdbClose(TProcLang& m);       // 51: V connection (freed, cleared)
void FuncGetTable(TProcLang& m);      // 53: P connection, S table → P
void FuncFieldFromName(TProcLang& m); // 55: P, T, S name → W
void ProcGetField(TProcLang& m);      // 56: field argument
void ProcSetField(TProcLang& m);      // 57: field argument
void ProcFieldToStr(TProcLang& m);    // 58: field argument (V string)
void ProcItemGet(TProcLang& m);       // 59: P table, L n
void FuncItemNum(TProcLang& m);       // 60: P table → L
void FuncGetPos(TProcLang& m);        // 61: P table → L
void FuncGetFromKey(TProcLang& m);    // 65: field argument → L
void FuncKeySelect(TProcLang& m);     // 69: key argument → Z
void FuncDoubleTable(TProcLang& m);   // 54: P table → P copy
void FuncKeyRange(TProcLang& m);      // 70: key argument, V second → Z
void FuncTableComplement(TProcLang& m);  // 71: P table → Z
void FuncNewKeySelect(TProcLang& m);  // 74: key argument → P copy
// 79: P table, T 17, (S field, T 10, Z descending, T 11) × k, B 2k + 1;
// nothing pushed.
void FuncSortTable(TProcLang& m);
// 91: P code table, B operation, B mode, V code → Z (always true); mode 0
// selects nothing, an empty code restores the key selection.
void FuncCodeSelect(TProcLang& m);
void ProcTableBoolean(TProcLang& m);  // 157: B operation, P a, P b
void FuncNewTableBoolean(TProcLang& m);  // 76: B operation, P a, P b → P copy of a
void FuncNewKeyRange(TProcLang& m);   // 75: key argument, V second → P copy
void ProcListItemGet(TProcLang& m);   // 66: P list, L n, V variable
void FuncGetKeyList(TProcLang& m);    // 67: P table, S field → P list
void FuncKeyFromList(TProcLang& m);   // 68: P table, B operation, S field, P list → Z
void FuncNewKeyFromList(TProcLang& m);  // 73: the same → P copy
// 72: P from, B operation, S field, S related field, P to → Z: the records
// of `to` whose related field holds the field of a record of `from`.
void FuncTransfer(TProcLang& m);
void FuncNewTransfer(TProcLang& m);   // 77: the same on a copy of `to` → P
// 110: V variable, W field count, S name, S data file name: a new record.
void ProcCreateRec(TProcLang& m);
// 111: P record, B type, B length, S name, S full name, S picture → Z.
void ProcAddField(TProcLang& m);
// 174: P record, B type, W length, S name, S full name, S picture → Z;
// the type as given (111 stores Str as ASCII).
void ProcAddBigField(TProcLang& m);
void ProcSetData(TProcLang& m);       // 112: P record → Z (allocated)
// 176: P table, T 17, L operation, T 5, L request type, T 5, (S field,
// T 10) × n, [L a, T 5, L b, T 5,] B count of the (value, type) pairs → Z:
// the grouped selection of the request layer over the fields; true when it
// answered the table's own relation.
void FuncDistinct(TProcLang& m);
void ProcGoToNum(TProcLang& m);       // 116: P table, L n
void ProcItemScan(TProcLang& m);      // 117: P table
// Engine tables only (error 12 for others).
void ProcRecovery(TProcLang& m);      // 88: P table (the full key selection)
void FuncConvPosToFiz(TProcLang& m);  // 147: P table → L physical number
void FuncConvFizToPoz(TProcLang& m);  // 148: P table, L physical number → L
void FuncAbsDeleteRec(TProcLang& m);  // 150: P table, L physical number → Z
void ProcSendUpdateSignal(TProcLang& m);  // 151: P table
void ProcSetDelTotal(TProcLang& m);   // 153: P table, Z
void ProcSetUpDateMode(TProcLang& m); // 154: P table, W mode (0 .. 2; else 4)
void ProcTouch(TProcLang& m);         // 155: P table
// 86: P table → Z: a read-ahead view sized for the table and built; false
// when no size was found. 87: P table → Z (true): the view removed.
void FuncMakeVirtual(TProcLang& m);
void FuncMakeNotVirtual(TProcLang& m);
// 187: P table → Z, a binary-data (text) table; false for an empty one.
void FuncIsTBDTable(TProcLang& m);
// A field's flags; the field is P record (or table), S name, B 10 or P
// record, W number, B another marker.
void ProcSetSpec(TProcLang& m);       // 113: field, L bits (added)
void FuncGetSpec(TProcLang& m);       // 114: field → L
void ProcClearSpec(TProcLang& m);     // 115: field (flags 0)
void ProcSetTransTimeOut(TProcLang& m);  // 134: W
void FuncClearTrans(TProcLang& m);       // 135: → Z
void FuncAddTransTab(TProcLang& m);      // 136: P table → Z
void FuncAddTransSub(TProcLang& m);      // 137: S → Z
void FuncStartTrans(TProcLang& m);       // 138: V word → Z
void FuncFinishTrans(TProcLang& m);      // 139: W level, Z signal → Z
void FuncRollBackTrans(TProcLang& m);    // 140: W level → Z
// 142 .. 146: the data layer offers no record locks. They answer true, as
// modules expect, and the first call of a machine logs that nothing was
// locked.
void FuncHoldRec(TProcLang& m);      // 142: P, L → Z
void FuncHoldReadRec(TProcLang& m);  // 143: P, L → Z
void FuncHoldAll(TProcLang& m);      // 144: P → Z
void FuncReleaseRec(TProcLang& m);   // 145: P, L → Z
void FuncReleaseAll(TProcLang& m);   // 146: P → Z
void FuncFieldNum(TProcLang& m);     // 158: P table → W

// Change images (fun_subd_images.cpp). The image of 131 is one of the
// table's subjects and goes with the table; the field functions take it as
// a record whatever its type byte.
void FunGetSimTable(TProcLang& m);   // 131: P table, L n → P image of row n (0 cleared, <0 buffer)
void FunAddSimTable(TProcLang& m);   // 132: P table, P image → L the new row
void FunEditSimTable(TProcLang& m);  // 133: P table, P image, L n → Z (true)
// 156: P record: an image's record takes its table's current row; error 4
// for a record that is not one of a table's images.
void ProcGetData(TProcLang& m);
// 175: field as for 113, S text: appended to a memo field as far as it
// holds, its terminating zero kept; error 8 for other fields.
void ProcAdd2Memo(TProcLang& m);
// 188: P record, S names of schema fields (separated by "," or ";") of the
// main database: a field per name appended.
void ProcDomainsToRec(TProcLang& m);
// 189: field as for 113, S name: the field's long name (records a module
// made; error 4 for the records of tables).
void ProcSetFullName(TProcLang& m);

// Switches, merges and aggregates of tables (fun_subd_tables.cpp).
// 118: P table, W what, Z value, left on the stack: bit 1 the refresh of
// the selection after writes, bit 2 writing by record number, bit 4 no
// update signal; error 12 for a switch the table lacks.
void ProcSetTableFlag(TProcLang& m);
void ProcSetSendUpdateSignal(TProcLang& m);  // 152: P table, Z (send the update signal)
void FuncTabIsShare(TProcLang& m);   // 141: P table → Z (capability bit 0x40)
// 78 / 85: P table, S a, S b, S c → Z: merged through the handler of the
// table's record (MergePrimitive(a, b, c) / fnKsMergePrimitive(a, b, c));
// false without a handler.
void FuncMerge(TProcLang& m);
void FuncNewMerge(TProcLang& m);
// 160: P table, S name and B 10 or W number and a marker, W f, V variable:
// f 1 average, 2 sum (a double variable for floating fields, else a
// longint; an average rounded into a longint), 4 smallest, 5 largest (a
// variable of the field's type) over the selection; another f error 7, a
// variable that does not fit error 4.
void ProcFunFromField(TProcLang& m);
// 182: P table, W date1, W date2, L time1, L time2, Z subordinates → Z.
void FuncSelInDateTimeDiap(TProcLang& m);
// 186: P table → P the binary data of the current record (0 for an empty
// reference; a table without binary data raises).
void FuncGetBinDataStream(TProcLang& m);

inline constexpr char _SNoRecordLocks[] =
    "Модуль \"%s\": блокировка записей не поддерживается, записи не заблокированы.";
