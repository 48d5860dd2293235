/*
 * Keeps a field comparison's operands, kind, operator and difference consistent while one of them
 * is edited. The editing functions write straight into the handler passed in; the others only
 * compute sets, types or answers. Operand changes go through type classes: a class mask decides
 * whether an operand may stay, and a replacement is looked up in the request's table. A change of
 * class or the switch to date-time mode also resets the difference, which was measured in the old
 * kind.
 */
#include "uiframework/requests/record_req_edits.h"

#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/schema/sub_schema.h"

namespace {

// Nil when the handler has no request or the request has no table.
TObject* TableDescr(const tRecordRequestHnd& H) {
  TObject* table = H.Req != nullptr ? H.Req->GetTable() : nullptr;
  return table != nullptr ? mdbapi::DescrOf(table) : nullptr;
}

TypeClass OperandClass(const tRecordRequestHnd& H, int Slot) {
  return GetTypeClass(H.OperandType(Slot));
}

// Slot takes the first field of Mask of the table unless its class is in
// Mask already.
void EnsureOperand(tRecordRequestHnd& H, int Slot, TypeClassMask Mask) {
  if ((Mask & tcm(OperandClass(H, Slot))) != 0) return;
  H.SetOperand(Slot, GetAnyFieldTransInfo(TableDescr(H), Mask));
}

}  // namespace

TItemSet TypesOfClasses(TypeClassMask Mask) {
  TItemSet types;
  // Type 0 is skipped, so it is never in the set, whatever the mask.
  for (int t = 1; t < kDataTypeCount; ++t)
    if ((Mask & tcm(GetTypeClass(static_cast<uint8_t>(t)))) != 0) types.set(static_cast<size_t>(t));
  return types;
}

DataType WidestTypeOfClass(TypeClass Class) {
  switch (Class) {
    case tcInteger:
      return indLargeInt;
    case tcReal:
      return indDouble;
    case tcDate:
      return indDate;
    case tcTime:
      return indTime;
    case tcText:
      return indASCII;
    case tcCode:
      return indCode;
    case tcRecordId:
      return indRecordId;
    default:
      return indNone;
  }
}

TypeClassMask ComparableClasses(TypeClass Class) {
  if (Class == tcInteger || Class == tcReal) return tcm(tcInteger) | tcm(tcReal);
  return tcm(Class);
}

void ClearDifference(tRecordRequestHnd& H) {
  H.DifferenceType = tRecordRequestHnd::dtNone;
  H.vYears = H.vMonths = H.vDays = H.vTime = 0;
  H.vReal = 0;
  for (int s = 0; s < 4; ++s) {
    H.ParamName[s].clear();
    H.ParamType[s] = tRecordRequestHnd::ptConst;
  }
}

void ChangeFirstOperand(tRecordRequestHnd& H, PTransferInfo Path) {
  // Read from the last step of the path, where the compared field lies; type 0 stands in for a
  // missing path or table.
  const TypeClass fresh = GetTypeClass(
      Path != nullptr && !Path->Items.empty() && Path->Items.back().Table != nullptr
          ? mdbapi::FieldType(mdbapi::DescrOf(Path->Items.back().Table), Path->Items.back().DstField)
          : 0);
  const TypeClassMask wanted = ComparableClasses(fresh);
  // Masks are compared, not classes: going from an integer to a real gives the same mask, so
  // operand 2 and the difference survive. This must run before the new operand 1 is set.
  if (wanted != ComparableClasses(OperandClass(H, 2))) {
    ClearDifference(H);
    H.SetOperand(2, GetAnyFieldTransInfo(TableDescr(H), wanted));
  }
  H.SetOperand(1, Path);
  H.CheckCompareType();
}

void SetDateTimeMode(tRecordRequestHnd& H, bool On) {
  if (!On) {
    H.CompareType = 0;
    H.CheckCompareType();
    return;
  }
  const uint8_t mode = H.CompareType;
  if (mode == tcTime) {
    // Operands 1 and 2 are copied before they are cleared below, as the handler owns its paths and
    // each slot needs its own.
    H.SetOperand(3, H.Operand(1) != nullptr ? CopyTransInfo(H.Operand(1)) : nullptr);
    H.SetOperand(4, H.Operand(2) != nullptr ? CopyTransInfo(H.Operand(2)) : nullptr);
    H.SetOperand(1, nullptr);
    H.SetOperand(2, nullptr);
  } else {
    EnsureOperand(H, 3, tcm(tcTime));
    EnsureOperand(H, 4, tcm(tcTime));
  }
  // Date mode keeps its date operands; from time mode the slots were just emptied and are filled
  // here.
  if (mode != tcDate) {
    EnsureOperand(H, 1, tcm(tcDate));
    EnsureOperand(H, 2, tcm(tcDate));
  }
  H.CompareType = tcDateTime;
  ClearDifference(H);
}

void SetRecordComparison(tRecordRequestHnd& H, uint8_t Op) {
  H.Operation = Op;
  if (Op != tRecordRequestHnd::opLe && Op != tRecordRequestHnd::opGe) return;
  // Only the kind changes: "equal" with vDays 5 under opLt becomes "at most" under opLe, still
  // with 5. The result stays within OfferedDifferenceKinds.
  if (H.DifferenceType == tRecordRequestHnd::dtEqual)
    H.DifferenceType = tRecordRequestHnd::dtAtMost;
  else if (H.DifferenceType == tRecordRequestHnd::dtAtLeast)
    H.DifferenceType = tRecordRequestHnd::dtNone;
}

TItemSet OfferedDifferenceKinds(uint8_t Op) {
  using H = tRecordRequestHnd;
  if (Op == H::opLt || Op == H::opGt) return ItemSetOf({H::dtNone, H::dtEqual, H::dtAtLeast, H::dtAtMost});
  if (Op == H::opLe || Op == H::opGe) return ItemSetOf({H::dtNone, H::dtAtMost});
  return {};
}

bool CalendarDifference(const tRecordRequestHnd& H) {
  return H.CompareType == tcDate || H.CompareType == tcDateTime;
}
