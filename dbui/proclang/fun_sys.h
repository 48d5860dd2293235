// The system functions of the procedural language: numbers and strings,
// dates and times, sets, objects and stops, the print document, totals,
// progress windows and files. Each takes the machine and works on its
// stack: arguments are popped last first (the module pushed them first to
// last) and the result is pushed. Argument kinds are listed in push order:
// B byte, W word, I 16-bit signed, L 32-bit signed, R 6-byte real, X
// extended, Z boolean, D date, S 256-byte string slot, C comp slot, P object
// handle, T type byte, V variable reference (u16 data offset, type byte).
// Module strings are OEM (866) text.
#pragma once

#include "dbui/proclang/proc_lang.h"

// Fixed areas of the data segment.
inline constexpr int kObjectSlots = 64;
inline constexpr int kFirstHostSlot = 32;  // slots 32 .. 63 hold the host's objects
inline constexpr int kDocSlot = 0;
inline constexpr int kDocStreamSlot = 1;
inline constexpr uint16_t kDateFormatOffset = 512;

// Numbers and strings (fun_sys_strings.cpp).
void ProcAbs(TProcLang& m);       // value, T → value (types 2, 4 .. 9; else 4)
void ProcRound(TProcLang& m);     // R → L, halves to even
void FuncTrunc(TProcLang& m);     // R → L
void ProcMin(TProcLang& m);       // R, R → R
void ProcMax(TProcLang& m);       // R, R → R (a on equality)
void FuncExt2Comp(TProcLang& m);  // X → C
void FuncComp2Ext(TProcLang& m);  // C → X
void ProcCopy(TProcLang& m);      // S, W index, W count → S
void ProcPos(TProcLang& m);       // S part, S text → B
void ProcDelete(TProcLang& m);    // V string, W index, W count
void ProcInsert(TProcLang& m);    // S source, V string, W index
void ProcLength(TProcLang& m);    // S → B
void ProcConcat(TProcLang& m);    // S, S → S
void FuncUpperCase(TProcLang& m);
// V string → L: a handle of a zero-terminated copy of the string; the
// variable keeps its text.
void FuncPasStr(TProcLang& m);
void FuncStr2Code(TProcLang& m);
void FuncCountInText(TProcLang& m);
void FuncFullText(TProcLang& m);
void FuncCountInRomans(TProcLang& m);
void FuncStrCountInRomans(TProcLang& m);
// value₁, T₁, …, valueₙ, Tₙ, B n: one console line through WriteText.
void ProcWriteLn(TProcLang& m);

// Dates, periods and times (fun_sys_dates.cpp). The date format is the
// string at kDateFormatOffset; an empty one becomes "dd/mm/yy" first.
void ProcToday(TProcLang& m);
void ProcTodayStr(TProcLang& m);
void ProcStrToDate(TProcLang& m);
void ProcDateToStr(TProcLang& m);
void FuncDayInDate(TProcLang& m);
void FuncMonthInDate(TProcLang& m);
void FuncYearInDate(TProcLang& m);
void FuncDayOfWeek(TProcLang& m);
void FuncYMDToDate(TProcLang& m);
void FuncFullDate(TProcLang& m);
void FuncYear(TProcLang& m);
void FuncMonth(TProcLang& m);
void FuncDay(TProcLang& m);
void FuncIncDate(TProcLang& m);
void FuncCalcPeriod(TProcLang& m);
void FuncStrToPeriod(TProcLang& m);
void FuncPeriodToStr(TProcLang& m);
void FuncYMDToPeriod(TProcLang& m);
void FuncHMS2Time(TProcLang& m);
void FuncTime2Hour(TProcLang& m);
void FuncTime2Minute(TProcLang& m);
void FuncTime2Second(TProcLang& m);
void FuncTime2Str(TProcLang& m);
void FuncStr2time(TProcLang& m);
void FuncCurrtime(TProcLang& m);

// Sets, objects, stops and message boxes (fun_sys_objects.cpp).
void ProcAddToSet(TProcLang& m);
void ProcSubToSet(TProcLang& m);
void ProcInSet(TProcLang& m);
void ProcClearSet(TProcLang& m);
void FuncGetObject(TProcLang& m);
void ProcSetObject(TProcLang& m);
void FuncUnAssigned(TProcLang& m);
void ProcDispose(TProcLang& m);
void ProcHalt(TProcLang& m);
void ProcHaltMessage(TProcLang& m);
void FuncMessageBox(TProcLang& m);
void FuncBindWindow(TProcLang& m);
void ProcUnBindWindow(TProcLang& m);

// Progress windows (fun_sys_objects.cpp).
void ProcCreateProcView(TProcLang& m);
void FuncpvUpDate(TProcLang& m);
void FuncReDrawProcView(TProcLang& m);
void ProcpvSetButton(TProcLang& m);

// The print document (fun_sys_print.cpp).
void ProcCreateDoc(TProcLang& m);
void FuncSetFName(TProcLang& m);
void ProcInitPageObj(TProcLang& m);
void ProcDonePageObj(TProcLang& m);
void ProcSetSizePage(TProcLang& m);
void ProcSetBeginTop(TProcLang& m);
void ProcSetBeginBottom(TProcLang& m);
void ProcSetBeginUser(TProcLang& m);
void ProcSetFormFeed(TProcLang& m);
void ProcSetEmptyStr(TProcLang& m);
void FuncGetSizePage(TProcLang& m);
void FuncGetBeginTop(TProcLang& m);
void FuncGetBeginBottom(TProcLang& m);
void FuncGetBeginUser(TProcLang& m);
void FuncGetFormFeed(TProcLang& m);
void FuncGetEmptyStr(TProcLang& m);
void ProcSetOptions(TProcLang& m);
void ProcSetCurrentPage(TProcLang& m);
void FuncGetCurrentPage(TProcLang& m);
void FuncGetCurrentLine(TProcLang& m);
void ProcNewPage(TProcLang& m);
void ProcSetContinuity(TProcLang& m);
void ProcSetAppendMode(TProcLang& m);
void FuncFlipTheSwitch(TProcLang& m);
void FuncMakeStr(TProcLang& m);
void ProcPrintStr(TProcLang& m);

// Totals (fun_sys_totals.cpp).
void FuncInitItog(TProcLang& m);
void ProcAccumItog(TProcLang& m);
void ProcFinishItog(TProcLang& m);
void FuncCompareValue(TProcLang& m);
void FuncNumCall(TProcLang& m);
void ProcSetValue(TProcLang& m);

// Files (fun_sys_files.cpp).
void FuncOpenFile(TProcLang& m);
void FuncGetSize(TProcLang& m);
void FuncGetFilePos(TProcLang& m);
void ProcSeek(TProcLang& m);
void ProcStrWrite(TProcLang& m);
void ProcWrite(TProcLang& m);
void ProcRead(TProcLang& m);
void FuncFileExists(TProcLang& m);
void FuncNewFileName(TProcLang& m);
void FuncExecDos(TProcLang& m);
