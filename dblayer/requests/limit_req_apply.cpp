// Application of a condition node: which selection of the result-set API
// runs, on which set, with which operation, field and values. A condition
// without a path narrows (under AND) or widens (under OR) the incoming set
// in place; one with a path selects in the path's last table and is carried
// back by ApplyTransfer.
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/join_acc.h"
#include "dblayer/requests/join_ops.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/smab.h"
#include "descriptions/schema/sub_schema.h"
#include "lib/masks/str_search.h"
#include "dblayer/tables/table.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/format.h"

namespace {

// Operations that start from the sub-request's set, or from the whole table, and never from the
// incoming set.
bool IsSubRequestOp(RequestType op) {
  return op == slEntryInList || op == slNotEntryInList || op == slDistinct || op == slMin ||
         op == slMax;
}

// The text of a value address: up to its NUL.
std::string TextAt(const void* value) {
  return value != nullptr ? std::string(static_cast<const char*>(value)) : std::string();
}

int32_t RecordNumberOf(const void* value) {
  const std::string text = TextAt(value);
  return text.empty() ? 0 : StrToInt(text);
}

bool TestBinData(void* search, tIARecord* record) {
  return static_cast<tTBDSearchRec*>(search)->TestBinData(record) > 0;
}

// The test of a group of records by its aggregate: kept when the aggregate
// (read as an integer) lies within the bounds that are given, the other
// way round when negated.
struct tGroupHaving {
  int16_t aggregate = 0;
  const void* lo = nullptr;
  const void* hi = nullptr;
  bool negate = false;
  bool Keep(tIARecord* record) {
    // Both bounds are inclusive: with 3 and 5 an aggregate of 5 is kept, and dropped when negated.
    // Without bounds every group passes, or none when negated.
    const int64_t value = record->GetAsIntegerByNumber(aggregate);
    bool within = true;
    if (lo != nullptr) within = within && value >= static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(lo)));
    if (hi != nullptr) within = within && value <= static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(hi)));
    return within != negate;
  }
};

// Frees the set of a raw variable when the scope ends.
struct tSetVar {
  // Whoever passes the set on must null this member first, otherwise the destructor frees a set
  // that now belongs to someone else.
  tMAB* set = nullptr;
  ~tSetVar() {
    if (set != nullptr) FreeObject(set);
  }
};

}  // namespace

bool tLimitReq::Apply(tMAB*& r) {
  void* lo = nullptr;
  void* hi = nullptr;
  // A limit that exists but has no value address ends the call before r is touched, so false
  // leaves the incoming set as it was.
  if (loLimit_ != nullptr && (lo = loLimit_->GetValueAddr()) == nullptr) return false;
  if (hiLimit_ != nullptr && (hi = hiLimit_->GetValueAddr()) == nullptr) return false;
  const bool absent = (loLimit_ != nullptr && loLimit_->HasFlag(lfAbsent)) ||
                      (hiLimit_ != nullptr && hiLimit_->HasFlag(lfAbsent));
  if (absent) {
    // An absent value lets no record pass: the whole table is negated into an empty set, which
    // still goes through ApplyTransfer like the outcome of other conditions.
    tMAB* base = WholeTable(GetTable());
    tSetVar guard{base};
    mdbapi::LogicOper(opNot, base, nullptr);
    guard.set = nullptr;
    ApplyTransfer(r, base);
    return true;
  }
  if (limitOp_ == slExistProperty || limitOp_ == slAbsentProperty) return ApplyProperty(r);
  if (limitOp_ == slInList || limitOp_ == slNotInList) return ApplyList(r, lo);
  tSetVar base;
  lOperation op = opAnd;
  Prepare(r, base.set, op);
  SelectStep(r, base.set, op, lo, hi);
  tMAB* own = base.set;
  base.set = nullptr;
  ApplyTransfer(r, own);
  return true;
}

// Chooses the set to select in. Without a path the incoming set itself becomes base and r is
// emptied, so one owner remains, and op is the parent's: under OR the selection adds to it. With a
// path, or with nothing incoming, the whole table is narrowed under AND.
void tLimitReq::Prepare(tMAB*& r, tMAB*& base, lOperation& op) {
  op = opAnd;
  if (IsSubRequestOp(limitOp_)) {
    if (reqLimit_ != nullptr) reqLimit_->Apply(base);
    if (base == nullptr) base = WholeTable(GetTable());
    return;
  }
  if (!HasPath()) {
    base = r;
    r = nullptr;
  }
  if (base != nullptr) {
    op = ParentOper();
  } else {
    base = WholeTable(GetTable());
  }
}

void tLimitReq::SelectStep(tMAB*& r, tMAB*& base, lOperation op, void* lo, void* hi) {
  TObject* table = GetTable();
  if (fieldList_ != nullptr) {
    if (groupField_ > 0) {
      if (limitOp_ == slDistinct) {
        UniqueSelect(base);
      } else {
        GroupSelect(base, lo, hi);
      }
      return;
    }
    // Lower bound first: the engine reads value1 as the lower bound.
    mdbapi::gSelect(base, op, limitOp_, static_cast<int16_t>(fieldList_->Count()),
                    fieldList_->Fields.data(), lo, hi);
    return;
  }
  const TSubSchema* descr = mdbapi::DescrOf(table);
  const bool textField = descr != nullptr && IsTBDField(descr, fieldNo_);
  const tTransferInfo* path = TransInfo();
  // Cuts down the texts to be read: across a two-step path whose linking fields both carry
  // kFieldUniqueFlag, base is first narrowed to records linked to r. This fits AND only, where
  // unlinked records would drop out anyway; under OR they may still belong to the result.
  if (path != nullptr && path->Count() == 2 && r != nullptr && ParentOper() == opAnd &&
      (textField || mdbapi::FieldType(table, fieldNo_) == indMemo)) {
    const tTransferEntry& first = path->Items[0];
    const tTransferEntry& second = path->Items[1];
    if ((mdbapi::FieldFlag(first.Table, first.DstField) & kFieldUniqueFlag) != 0 &&
        (mdbapi::FieldFlag(second.Table, second.SrcField) & kFieldUniqueFlag) != 0) {
      mdbapi::Transfer(base, opAnd, second.SrcField, first.DstField, r);
    }
  }
  if (textField) {
    TextSearch(base, op, lo);
  } else if (fieldNo_ != 0) {
    mdbapi::Select(base, op, limitOp_, fieldNo_, lo, hi);
  } else {
    // Field 0 stands for the record number, whose limits come as text and are converted to
    // integers here; a missing limit is passed as 0, not as null.
    const int32_t low = RecordNumberOf(lo);
    const int32_t high = RecordNumberOf(hi);
    mdbapi::Select(base, op, limitOp_, 0, &low, &high);
  }
}

// Maximum and minimum take their own way, since there a record is tested against its group, while
// otherwise the group's aggregate is tested against the limits.
void tLimitReq::GroupSelect(tMAB* base, void* lo, void* hi) {
  Owned<tTable> table(mdbapi::GetTable(base));
  Owned<tJoinResult> merged(GetJoinResult(table.get()));
  if (groupFunc_ == fMaximum || groupFunc_ == fMinimum) {
    GroupExtremes(merged.get());
    tKsResult records = merged->JoinedTable(0);
    base->MakeNewObject(opAnd, records);
    return;
  }
  tGroupHaving having;
  // The group fields come first in the grouped record, numbered from 1, so after two of them the
  // aggregate is field 3.
  having.aggregate = static_cast<int16_t>(fieldList_->Count() + 1);
  having.lo = lo;
  having.hi = hi;
  having.negate = limitOp_ != slEntryInList;
  {
    tJoinResultGroup group(merged.get());
    for (int16_t field : fieldList_->Fields) group.AddField(int16_t{0}, field, fFunNone, "");
    group.AddField(int16_t{0}, groupField_, groupFunc_, "");
    group.Having = tJRFilterHook::Bind<&tGroupHaving::Keep>(&having);
    // The member records of the kept groups are wanted; GroupExtremes, which needs one row for a
    // group, leaves this unset.
    group.KeepDetail = true;
    group.Group();
  }
  tKsResult records = merged->JoinedTable(0);
  base->MakeNewObject(opAnd, records);
}

void tLimitReq::UniqueSelect(tMAB* base) {
  Owned<tTable> table(mdbapi::GetTable(base));
  Owned<tJoinResult> merged(GetJoinResult(table.get()));
  {
    tJoinResultUnique unique(merged.get());
    for (int16_t field : fieldList_->Fields) unique.AddField(int16_t{0}, field, "");
    unique.Unique();
  }
  tKsResult records = merged->JoinedTable(0);
  base->MakeNewObject(opAnd, records);
}

// Works in two passes, the first on a clone because grouping collapses rows that the filter still
// needs. For fMaximum over (A,3), (A,7), (A,7), (B,2) the first collects A/7 and B/2, and the
// second keeps the last three rows, or just (A,3) when negated.
void tLimitReq::GroupExtremes(tJoinResult* merged) {
  const auto groupCount = static_cast<int16_t>(fieldList_->Count());
  // The texts of the group fields and the aggregated field of a row.
  const auto rowKey = [groupCount](tIARecord* record) {
    // The NUL after each text keeps neighbours apart: without it AB, C and A, BC would give one
    // key. Both passes must add their fields in the same order, as the key is built by position.
    std::string key;
    for (int16_t n = 1; n <= groupCount + 1; ++n) key += mdbapi::FieldToStr(record, n) + '\0';
    return key;
  };
  // Each group with its extreme value, from a grouped copy.
  std::set<std::string> extremes;
  {
    Owned<tJoinResult> groups(merged->Clone());
    {
      tJoinResultGroup group(groups.get());
      for (int16_t field : fieldList_->Fields) group.AddField(int16_t{0}, field, fFunNone, "");
      group.AddField(int16_t{0}, groupField_, groupFunc_, "");
      group.Group();
    }
    groups->OpenAccess();
    const int32_t count = groups->ItemsCount();
    for (int32_t i = 1; i <= count; ++i) {
      groups->ItemGet(i);
      extremes.insert(rowKey(groups->Record()));
    }
    groups->CloseAccess();
  }
  // The records that hold their group's extreme (ties included), or the
  // others for slNotEntryInList.
  struct tExtremeTest {
    const std::set<std::string>* extremes;
    std::function<std::string(tIARecord*)> key;
    bool negate;
    bool Keep(tIARecord* record) { return (extremes->count(key(record)) != 0) != negate; }
  } test{&extremes, rowKey, limitOp_ != slEntryInList};
  tJoinResultFilter filter(merged);
  for (int16_t field : fieldList_->Fields) filter.AddField(int16_t{0}, field, "");
  filter.AddField(int16_t{0}, groupField_, "");
  filter.Test = tJRFilterHook::Bind<&tExtremeTest::Keep>(&test);
  filter.Filter();
}

void tLimitReq::TextSearch(tMAB* base, lOperation op, void* lo) {
  std::string mask = TextAt(lo);
  if (mask.empty()) {
    // An empty mask finds nothing: the request is for record number 0 in place of a text scan, and
    // op still decides how this meets the set in base.
    const int32_t none = 0;
    mdbapi::Select(base, op, slEqual, 0, &none, nullptr);
    return;
  }
  Owned<tMaskTest> test = CreateTestMask(mask);
  test->Prepare(mask, kUnboundedText, limitOp_ == slWildCase ? 1 : 0);
  tMaskTest* t = test.get();
  TObject* table = GetTable();
  tTBDSearchRec search(table, [t](const char* text, int32_t length) -> int32_t {
    if (t->AllMatch || !t->TestCharData) return 1;
    return t->TestCharData(text, length);
  });
  tBinDataDef* def = GetBinDataDef(table);
  int16_t fields[3] = {def->StartField(), def->StoredSizeField(), def->VolumeField()};
  // A volume field number below 1 leaves the count at 2, which keeps the third array entry out of
  // the selection.
  const int16_t count = def->VolumeField() >= 1 ? 3 : 2;
  mdbapi::gSelect(base, op, slUserRequest, count, fields,
                  reinterpret_cast<const void*>(&TestBinData), &search);
}

bool tLimitReq::ApplyProperty(tMAB*& r) {
  tMAB* all = WholeTable(GetTable());
  if (limitOp_ == slExistProperty) {
    ApplyTransfer(r, all);
    return true;
  }
  // Linked records are gathered in a set of their own, because the negation must cover them alone
  // and not r. With records 1 to 3, of which 1 and 3 are linked, the negation gives 2; r holding 1
  // and 2 then becomes 2 under AND and stays 1, 2 under OR.
  tSetVar related;
  ApplyTransfer(related.set, all);
  mdbapi::LogicOper(opNot, related.set, nullptr);
  if (r == nullptr) {
    r = related.set;
    related.set = nullptr;
  } else {
    mdbapi::LogicOper(ParentOper(), r, related.set);
  }
  return true;
}

bool tLimitReq::ApplyList(tMAB*& r, void* lo) {
  auto* listObject = static_cast<TObject*>(lo);
  tSetVar computed;
  tMAB* list = dynamic_cast<tMAB*>(listObject);
  if (list == nullptr) {
    auto* request = dynamic_cast<tRootReq*>(listObject);
    // A missing low limit leaves lo null and also ends here, so loLimit_ can be used without a
    // test below.
    if (request == nullptr) throw ELog(EError("Список значений запроса неизвестного класса."), 1);
    computed.set = request->GetResult();
    list = computed.set;
  }
  const std::string& listField = loLimit_->FieldName();
  const int16_t listFieldNo = listField.empty() ? -1 : static_cast<int16_t>(mdbapi::FieldNum(list, listField));
  tSetVar base;
  lOperation op = opAnd;
  Prepare(r, base.set, op);
  TObject* table = GetTable();
  if (limitOp_ == slInList) {
    // Records can be compared directly when no list field is named, or when both sides share the
    // table and the same main or unique field; otherwise the field values are matched by Transfer.
    const bool direct =
        listField.empty() ||
        (base.set->Table() == list->Table() && listFieldNo == fieldNo_ &&
         (mdbapi::FieldFlag(table, fieldNo_) & kFieldMainOrUniqueFlags) != 0);
    if (direct) {
      mdbapi::LogicOper(op, base.set, list);
    } else {
      mdbapi::Transfer(base.set, op, fieldNo_, listFieldNo, list);
    }
  } else {
    // The matches are negated over the whole table before base is involved, so the result holds
    // for both operations. With records 1 to 4, list 2, 3 and base 1, 2, the negation is 1, 4: AND
    // leaves 1, OR gives 1, 2, 4.
    tSetVar all{WholeTable(table)};
    if (listField.empty()) {
      mdbapi::LogicOper(opAnd, all.set, list);
    } else {
      mdbapi::Transfer(all.set, opAnd, fieldNo_, listFieldNo, list);
    }
    mdbapi::LogicOper(opNot, all.set, nullptr);
    mdbapi::LogicOper(op, base.set, all.set);
  }
  tMAB* own = base.set;
  base.set = nullptr;
  ApplyTransfer(r, own);
  return true;
}
