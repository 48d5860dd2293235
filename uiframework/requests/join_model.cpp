/*
 * Supports editing a tree of joined record sources: it labels nodes, removes branches and rewrites
 * a condition's operator and fields to suit the join.
 */
#include "uiframework/requests/join_model.h"

#include "descriptions/db_const.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/rs_list.h"

namespace {
constexpr int kLongField = 255;
}

int FindFirstGrpOpF2(TObject* Table, int Excluded) {
  if (Table == nullptr) return -1;
  const int count = mdbapi::FieldCount(Table);
  for (int n = mdbapi::FirstFieldNum(Table); n <= count; ++n)
    if (n != Excluded && mdbapi::FieldLength(Table, n) < kLongField) return n;
  return -1;
}

int FindFirstGrpOpF1(TObject* Table) { return FindFirstGrpOpF2(Table, -1); }

std::string JoinNodeText(const tRSItem* Item) {
  std::string text = Item->Path() != nullptr ? GetSpecifyName(Item->Path()) : std::string();
  if (text.empty() && Item->GetTableDescr() != nullptr)
    text = mdbapi::GetLongName(Item->GetTableDescr());
  if (text.empty()) text = "База данных";
  return Item->Title().empty() ? text : Item->Title() + " : " + text;
}

void DeleteJoinSubtree(tRSCollection* Join, int Index) {
  // Item 0 is never deleted.
  if (Index <= 0 || Index >= Join->Count()) return;
  tRSItem* top = Join->Item(Index);
  auto below = [top](tRSItem* item) {
    for (; item != nullptr; item = item->Parent())
      if (item == top) return true;
    return false;
  };
  // Counting down keeps the remaining indexes valid after each removal. The node itself, at Index,
  // goes last, so the parent chains can still be followed to it; its descendants must stand after
  // it in the collection.
  for (int i = Join->Count() - 1; i >= Index; --i)
    if (below(Join->Item(i))) Join->AtFree(i);
}

void FitConditionToJoin(tLimitReq* Condition, const tRSCollection* Join) {
  const RequestType op = Condition->LimitOp();
  const bool function = Condition->GroupField() > 0;
  // slDistinct survives only without a group function; with one it becomes slEntryInList, as does
  // any operator outside these three.
  if ((op != slEntryInList && op != slNotEntryInList && op != slDistinct) ||
      (op == slDistinct && function))
    Condition->SetLimitOp(slEntryInList);
  TObject* table = Condition->GetTable();
  const int first = FindFirstGrpOpF1(table);
  if (Join->Count() > 1 || function) {
    Condition->SetFieldNo(-1);
    PFieldList list = nullptr;
    // Without a short enough field first is -1 and the list stays null.
    if (first > 0) {
      list = NewFieldList(table, 1);
      list->Fields[0] = static_cast<int16_t>(first);
    }
    Condition->SetFieldList(list);
  } else {
    Condition->SetFieldNo(static_cast<int16_t>(first));
    Condition->SetFieldList(nullptr);
  }
  // Excluding first keeps the two fields apart: if 1, 2 and 3 qualify, first is 1 and the group
  // field becomes 2.
  if (function) Condition->SetGroupField(static_cast<int16_t>(FindFirstGrpOpF2(table, first)));
}
