// The function table by number. Numbers without a function answer error 21.
#include "dbui/proclang/fun_lib.h"

#include "dbui/proclang/fun_subd.h"
#include "dbui/proclang/proc_dialogs.h"
#include "dbui/proclang/fun_sys.h"

// Has the same signature as the real functions, so it can sit in the table like them and a caller
// can go through the slot without testing for an empty one. The error is raised when a module
// makes the call, not when the table is built, so a module that mentions such a number still runs
// until it gets there.
void ProcNoFunction(TProcLang& m) { m.SetError(kPeNoFunction, ""); }

namespace {
// Builds the table by value in three passes: the default routine in all slots, then the general
// functions, then the database functions. After these passes 92 to 94 and 101 to 103 are the
// numbers still holding ProcNoFunction. A new function should take a free number; giving a used
// one to another function would change what existing modules call.
TFunLib MakeTable() {
  TFunLib t;
  // The fill must come before the assignments, since it overwrites all slots.
  t.fill(&ProcNoFunction);
  // The number is used directly as an index, so it has to lie between 0 and 189. Assigning a
  // number twice raises no error: the later function silently replaces the earlier one.
  auto set = [&t](int n, TProcFun f) { t[n] = f; };
  set(0, ProcAbs);
  set(1, ProcWriteLn);
  set(2, ProcCopy);
  set(3, ProcPos);
  set(4, ProcDelete);
  set(5, ProcInsert);
  set(6, ProcLength);
  set(7, ProcConcat);
  set(8, ProcToday);
  set(9, ProcTodayStr);
  set(10, ProcStrToDate);
  set(11, ProcDateToStr);
  set(12, ProcDispose);
  set(13, FuncGetObject);
  set(14, ProcSetObject);
  set(15, ProcAddToSet);
  set(16, ProcSubToSet);
  set(17, ProcClearSet);
  set(18, ProcInSet);
  set(19, ProcRound);
  set(20, FuncTrunc);
  set(21, ProcMin);
  set(22, ProcMax);
  set(23, FuncUnAssigned);
  set(24, FuncCountInText);
  set(25, FuncFullText);
  set(26, FuncMonthInDate);
  set(27, ProcInitPageObj);
  set(28, ProcCreateDoc);
  set(29, FuncMakeStr);
  set(30, ProcSetSizePage);
  set(31, ProcSetBeginTop);
  set(32, ProcSetBeginBottom);
  set(33, ProcSetBeginUser);
  set(34, ProcSetFormFeed);
  set(35, ProcSetEmptyStr);
  set(36, FuncGetSizePage);
  set(37, FuncGetBeginTop);
  set(38, FuncGetBeginBottom);
  set(39, FuncGetBeginUser);
  set(40, FuncGetFormFeed);
  set(41, FuncGetEmptyStr);
  set(42, ProcSetOptions);
  set(43, ProcSetCurrentPage);
  set(44, FuncGetCurrentPage);
  set(45, ProcSetAppendMode);
  set(46, ProcSetContinuity);
  set(47, ProcNewPage);
  set(48, ProcPrintStr);
  set(49, ProcDonePageObj);
  set(52, FuncStr2Code);
  set(62, FuncBindWindow);
  set(63, ProcUnBindWindow);
  set(64, ProcHaltMessage);
  set(80, FuncSetFName);
  set(81, FuncExt2Comp);
  set(82, FuncComp2Ext);
  set(83, FuncFullDate);
  set(84, FuncGetCurrentLine);
  set(89, FuncPasStr);
  set(90, FuncDayOfWeek);
  set(95, FuncExecDialog);
  set(96, ProcCreateProcView);
  set(97, FuncReDrawProcView);
  set(98, FuncMessageBox);
  set(99, FuncpvUpDate);
  set(100, ProcNewDialog);
  set(104, ProcSetValue);
  set(105, ProcAccumItog);
  set(106, ProcFinishItog);
  set(107, FuncNumCall);
  set(108, FuncInitItog);
  set(109, FuncCompareValue);
  set(119, ProcHalt);
  set(120, FuncCalcPeriod);
  set(121, FuncMonth);
  set(122, FuncDay);
  set(123, FuncYear);
  set(124, FuncIncDate);
  set(125, FuncPeriodToStr);
  set(126, FuncStrToPeriod);
  set(127, FuncYMDToPeriod);
  set(128, FuncDayInDate);
  set(129, FuncYearInDate);
  set(130, FuncYMDToDate);
  set(149, ProcNewRecDialog);
  set(159, ProcpvSetButton);
  set(161, FuncHMS2Time);
  set(162, FuncTime2Hour);
  set(163, FuncTime2Minute);
  set(164, FuncTime2Second);
  set(165, FuncTime2Str);
  set(166, FuncStr2time);
  set(167, FuncCurrtime);
  set(168, FuncOpenFile);
  set(169, FuncGetSize);
  set(170, FuncGetFilePos);
  set(171, ProcSeek);
  set(172, ProcWrite);
  set(173, ProcRead);
  set(177, FuncFlipTheSwitch);
  set(178, FuncExecDos);
  set(179, FuncNewFileName);
  set(180, FuncFileExists);
  set(181, ProcStrWrite);
  set(183, FuncCountInRomans);
  set(184, FuncStrCountInRomans);
  set(185, FuncUpperCase);
  // The database functions.
  const std::pair<int, TProcFun> subd[] = {
      {50, ProcdbOpen},          {51, ProcdbClose},         {53, FuncGetTable},
      {55, FuncFieldFromName},   {56, ProcGetField},        {57, ProcSetField},
      {58, ProcFieldToStr},      {59, ProcItemGet},         {60, FuncItemNum},
      {61, FuncGetPos},          {65, FuncGetFromKey},      {69, FuncKeySelect},
      {116, ProcGoToNum},        {117, ProcItemScan},       {134, ProcSetTransTimeOut},
      {135, FuncClearTrans},     {136, FuncAddTransTab},    {137, FuncAddTransSub},
      {138, FuncStartTrans},     {139, FuncFinishTrans},    {140, FuncRollBackTrans},
      {142, FuncHoldRec},        {143, FuncHoldReadRec},    {144, FuncHoldAll},
      {145, FuncReleaseRec},     {146, FuncReleaseAll},     {158, FuncFieldNum},
      {54, FuncDoubleTable},     {70, FuncKeyRange},        {71, FuncTableComplement},
      {74, FuncNewKeySelect},    {79, FuncSortTable},       {91, FuncCodeSelect},
      {157, ProcTableBoolean},   {76, FuncNewTableBoolean}, {75, FuncNewKeyRange},
      {66, ProcListItemGet},     {67, FuncGetKeyList},      {68, FuncKeyFromList},
      {73, FuncNewKeyFromList},  {72, FuncTransfer},        {77, FuncNewTransfer},
      {110, ProcCreateRec},      {111, ProcAddField},       {112, ProcSetData},
      {176, FuncDistinct},       {88, ProcRecovery},        {147, FuncConvPosToFiz},
      {148, FuncConvFizToPoz},   {150, FuncAbsDeleteRec},   {151, ProcSendUpdateSignal},
      {153, ProcSetDelTotal},    {154, ProcSetUpDateMode},  {155, ProcTouch},
      {113, ProcSetSpec},        {114, FuncGetSpec},        {115, ProcClearSpec},
      {174, ProcAddBigField},    {187, FuncIsTBDTable},     {86, FuncMakeVirtual},
      {87, FuncMakeNotVirtual},  {131, FunGetSimTable},     {132, FunAddSimTable},
      {133, FunEditSimTable},    {156, ProcGetData},        {175, ProcAdd2Memo},
      {188, ProcDomainsToRec},   {189, ProcSetFullName},    {118, ProcSetTableFlag},
      {152, ProcSetSendUpdateSignal}, {78, FuncMerge},      {85, FuncNewMerge},
      {160, ProcFunFromField},   {182, FuncSelInDateTimeDiap}, {186, FuncGetBinDataStream},
      {141, FuncTabIsShare}};
  // No number stands in both lists, so it does not matter that this pass runs second. A number
  // added to this list that is also set above would win over it.
  for (const auto& [n, f] : subd) set(n, f);
  return t;
}
}  // namespace

// The pointer is to a constant table shared by its callers: it is never null, must not be freed,
// and can be kept as long as the program runs.
const TFunLib* GetFunLibPtr() {
  // A local static is built on the first call, once even if several threads arrive together, and
  // so does not depend on the order in which other files initialise their globals. Later calls
  // just return the address.
  static const TFunLib table = MakeTable();
  return &table;
}
