/*
 * Keeps one request condition consistent while its field, comparison or kind is being changed.
 * ChangeConditionKind and FitConditionToField first set the comparison and the path, then call
 * CorrectLimits, which reads both back from the condition and rebuilds the group data, the two
 * limits and the sub-request to match. For each limit it needs, CorrectLimits asks CorrectLimit,
 * which keeps the old one, renews it through SourcedLimit or falls back to an empty typed value.
 * The group function has its own pair, CheckGroupFields to test it and RefitGroupFunction to move
 * it. All state lives in the condition, so the order of the setters matters.
 */
#include "uiframework/requests/condition_edits.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dblayer/bindata/tbd_names.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/rs_list.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/requests/join_model.h"
#include "uiframework/requests/limit_kinds.h"
#include "uiframework/requests/param_lists.h"

namespace {

// Serves both as the width of a pattern value and, in RefitGroupFunction, as the exclusive bound
// on the length of a function field.
constexpr uint32_t kPatternLength = 255;
// Exclusive: lengths of 65000 and 517 pass together, 65000 and 518 do not.
constexpr int kMaxGroupLength = 65518;

bool IsEntry(RequestType op) { return op == slEntryInList || op == slNotEntryInList; }
bool IsPattern(RequestType op) {
  return op == slWildCard || op == slWildCase || op == slFullTextSearch;
}
bool IsTextLike(DataType type) {
  return type == indASCII || type == indCode || type == indRecordId;
}

bool IsTextStore(TObject* table, int field) {
  const TSubSchema* descr = mdbapi::DescrOf(table);
  return descr != nullptr && IsTBDField(descr, field);
}

// A field without a schema entry counts as case sensitive, so AllowedLimitOps leaves slWildCard in
// its set.
bool CaseSensitive(TObject* table, int field) {
  const TSubSchema* descr = mdbapi::DescrOf(table);
  const tpSchemaField* f = descr != nullptr ? descr->GetSchFieldFN(field) : nullptr;
  return f == nullptr || f->GetIsCaseSensitive();
}

// A one-step path on Table leaving by Field: the condition's field
// becomes Field and any transfer goes.
void SetOwnField(tLimitReq* Condition, TObject* Table, int Field) {
  PTransferInfo path = NewTransInfo(1);
  path->Items[0] = {Table, -1, static_cast<int16_t>(Field)};
  Condition->SetUpTransfer(path);
}

// Value passes through the same fixed 32-bit encoding that Count decodes, so the two must change
// together.
tLimit* Counter(uint16_t Flags, int32_t Value) {
  char bytes[4];
  EncodeFixed32(bytes, static_cast<uint32_t>(Value));
  return NewVLimit(Flags, indLongInt, 0, bytes);
}

// A missing value or another data type reads as 0, which CorrectLimit treats as too small and
// replaces.
int32_t Count(tLimit* Limit) {
  const void* value = Limit->GetValueAddr();
  if (value == nullptr || Limit->GetDataType() != indLongInt) return 0;
  return static_cast<int32_t>(DecodeFixed32(static_cast<const char*>(value)));
}

// The first rule that applies wins: a nonzero low half of LimitSpec, then 255 for patterns, then
// the text rule, then the type's LenArray width. An indASCII value against an indCode field
// therefore gets 255, while an indCode value against the same field gets the field's own length.
uint32_t RequiredLength(RequestType Op, DataType ValueType, DataType FieldType,
                        uint32_t FieldSpec) {
  if (const uint32_t size = LimitSpec(Op, ValueType, FieldSpec) & 0xFFFF) return size;
  if (IsPattern(Op)) return kPatternLength;
  if (IsTextLike(ValueType)) return ValueType == FieldType ? (FieldSpec & 0xFFFF) : kPatternLength;
  return LenArray[ValueType];
}

bool IsList(RequestType op) { return op == slInList || op == slNotInList; }

// A limit of Kind on the first source of the type and size; none when no
// source offers one.
tLimit* SourcedLimit(LimitStyle Kind, RequestType Op, bool High, DataType Type, uint32_t Size,
                     const tLimitSources& Sources) {
  const uint16_t flags = High ? lfHigh : 0;
  const int size = static_cast<int>(Size);
  switch (Kind) {
    case lmParam: {
      const int field = SampleField(Sources.Params, Type, size);
      return field > 0
                 ? new tParamLimit(flags, Sources.Params->FieldName(static_cast<int16_t>(field)))
                 : nullptr;
    }
    case lmGParam: {
      int index = -1;
      // Only the first matching name is used; an empty list means that no limit can be made.
      const std::vector<std::string> names =
          GetGParamList(Sources.Globals, ItemSetOf({Type}), size, index, "");
      return names.empty() ? nullptr : new tGParamLimit(flags, names.front());
    }
    case lmLink: {
      // The list flag goes both into the choice of the master and into the limit made on it, so
      // that a list comparison gets a set of records from a master able to give one.
      const bool list = IsList(Op);
      const std::vector<TDataSource*> masters = UsableMasters(Sources.Masters, Type, size, list);
      return masters.empty()
                 ? nullptr
                 : NewMasterLimit(masters.front(), Sources.Detail, Type, size, list, High);
    }
    // Typed values and relative dates have no source; for these CorrectLimit goes on to make a
    // typed value.
    default:
      return nullptr;
  }
}

// The limit kept, one renewed in its own kind, or a new empty typed value
// of the required kind.
tLimit* CorrectLimit(tLimitReq* Condition, tLimit* Old, bool High, const tLimitSources& Sources) {
  const tReqProperty prop = GetReqProperty(Condition);
  const RequestType op = Condition->LimitOp();
  // The last argument tells LimitType whether this is the first limit, hence the negation.
  const DataType type = LimitType(op, prop.FieldType, !High);
  const uint32_t length = RequiredLength(op, type, prop.FieldType, prop.FieldSpec);
  const uint16_t flags = High ? lfHigh : 0;
  if (Old != nullptr && Old->Style() != lmValue) {
    // A list comparison takes only a master's records.
    const bool suits = !IsList(op) || Old->Style() == lmLink;
    // Types are not compared for a limit that is not a typed value; lfError alone marks it as no
    // longer fitting.
    if (suits && !Old->HasFlag(lfError)) return Old;
    const uint32_t size = LimitSpec(op, type, prop.FieldSpec) & 0xFFFF;
    // When no source can renew the limit, control falls through and the condition still ends with
    // a typed value or a counter.
    if (suits)
      if (tLimit* renewed = SourcedLimit(Old->Style(), op, High, type, size, Sources))
        return renewed;
  }
  if (IsEntry(op)) {
    // The entry comparisons need a count of at least 2: a typed 5 is kept, while 1, 0 or a value
    // of another type gives way to the default counter.
    if (Old != nullptr && Old->Style() == lmValue && Count(Old) > 1) return Old;
    return Counter(flags, High ? std::numeric_limits<int32_t>::max() : 2);
  }
  if (IsList(op))
    if (tLimit* set = SourcedLimit(lmLink, op, High, type,
                                   LimitSpec(op, type, prop.FieldSpec) & 0xFFFF, Sources))
      return set;
  // Only the low 16 bits of the spec hold the length, so a difference in the upper half does not
  // discard what the user typed.
  if (Old != nullptr && Old->Style() == lmValue && Old->GetDataType() == type &&
      (Old->Spec() & 0xFFFF) == length)
    return Old;
  // A code or record identifier keeps the field's code settings.
  const bool coded = (type == indCode || type == indRecordId) && type == prop.FieldType;
  // The upper half comes from the field and the lower from the computed length: a FieldSpec of
  // 0x00020014 with length 10 gives 0x0002000A.
  return new tLimit(flags, type, coded ? (prop.FieldSpec & 0xFFFF0000u) | length : length, nullptr);
}

// Two steps from Table, leaving by its first field, into the last other
// engine table within the user's access that has a field of the same
// template; none without one.
PTransferInfo ExistencePath(TObject* Table) {
  const int first = mdbapi::FirstFieldNum(Table);
  if (first < 1 || first > mdbapi::FieldCount(Table)) return nullptr;
  const std::string sought = mdbapi::FieldClass(Table, first);
  TSubSchema* own = mdbapi::DescrOf(Table);
  PTransferInfo path = nullptr;
  mdbapi::ForEachTableDescr(mdbapi::GetOwnDataBase(Table), [&](TSubSchema* other) {
    if (other == own || (mdbapi::GetFlags(other) & 1) == 0 ||
        mdbapi::GetIOPL(other) < UserAccessLevel)
      return;
    const int count = mdbapi::FieldCount(other);
    for (int n = mdbapi::FirstFieldNum(other); n <= count; ++n) {
      // The search does not stop at a match, so within a table, too, the last matching field wins.
      if (!AnsiSameText(mdbapi::FieldClass(other, n), sought)) continue;
      // Allocated at the first match and refilled by later ones, so a null result means that no
      // table matched.
      if (path == nullptr) path = NewTransInfo(2);
      path->Items[0] = {Table, -1, static_cast<int16_t>(first)};
      path->Items[1] = {other, static_cast<int16_t>(n), -1};
    }
  });
  return path;
}

// The fields a group condition's numbers count in: the list numbers of its
// sub-request's join when it has one, else the fields of its table.
class tGroupFields {
 public:
  // join_ is borrowed from the sub-request, so build an instance for one pass and do not keep it
  // after the request's list is replaced.
  explicit tGroupFields(tLimitReq* Condition) : table_(Condition->GetTable()) {
    tReqLimit* sub = Condition->ReqLimit();
    join_ = sub != nullptr ? dynamic_cast<const tRSCollection*>(sub->RSList()) : nullptr;
    // An empty join counts as none, since Last would otherwise ask for item -1.
    if (join_ != nullptr && join_->Count() == 0) join_ = nullptr;
  }
  int First() const { return join_ != nullptr ? 1 : mdbapi::FirstFieldNum(table_); }
  int Last() const {
    if (join_ == nullptr) return mdbapi::FieldCount(table_);
    const int items = join_->Count();
    // Join numbers run on across the items, so the last field of the last item has the highest
    // one.
    return JListFieldNo(join_, items, mdbapi::FieldCount(join_->Item(items - 1)->GetTableDescr()));
  }
  int Length(int N) const {
    return join_ != nullptr ? rsFieldLength(join_, N) : mdbapi::FieldLength(table_, N);
  }

 private:
  TObject* table_;
  const tRSCollection* join_ = nullptr;
};

}  // namespace

// The field list is what tells a group from an existence test, whose field number is negative as
// well.
bool IsGroupCondition(const tLimitReq* Condition) {
  return Condition->FieldNo() < 0 && Condition->FieldList() != nullptr;
}

bool HasGroupFunction(const tLimitReq* Condition) {
  return Condition->GroupField() > 0 && Condition->ReqLimit() != nullptr;
}

TItemSet AllowedLimitOps(tLimitReq* Condition, int Masters) {
  if (IsGroupCondition(Condition)) {
    if (HasGroupFunction(Condition)) return {};
    return ItemSetOf({slEntryInList, slNotEntryInList, slDistinct});
  }
  const int field = Condition->FieldNo();
  if (field < 0) return ItemSetOf({slExistProperty, slAbsentProperty});
  TObject* table = Condition->GetTable();
  const DataType type = mdbapi::FieldType(table, field);
  if (IsTextStore(table, field) || type == indMemo)
    return ItemSetOf({slWildCard, slWildCase, slFullTextSearch});
  TItemSet ops;
  // Takes in every comparison from slBetween to slNotLess, so this relies on the order of
  // RequestType; a value inserted between the two would be offered as well. The code comparisons
  // below use a range in the same way.
  for (int op = slBetween; op <= slNotLess; ++op) ops.set(op);
  for (RequestType op : {slWildCard, slWildCase, slInList, slNotInList, slEntryInList,
                         slNotEntryInList, slSound, slDistinct, slOSK, slMin, slMax})
    ops.set(op);
  if (type == indCode)
    for (int op = slCodeAll; op <= slRootVassal; ++op) ops.set(op);
  const uint32_t flags = mdbapi::FieldFlag(table, field);
  if ((flags & kFlagHasSound) == 0) ops.reset(slSound);
  if ((flags & kFlagHasOSK) == 0) ops.reset(slOSK);
  // A list comparison draws its values from a master's records, so without a master there is
  // nothing to compare with.
  if (Masters == 0) {
    ops.reset(slInList);
    ops.reset(slNotInList);
  }
  // Where case makes no difference the two wildcard comparisons would coincide, so only slWildCase
  // remains.
  if (!CaseSensitive(table, field)) ops.reset(slWildCard);
  return ops;
}

// Index is the row of the table, and an index outside 0..3 changes nothing. FunctionComparison is
// the inverse and must follow any change in the rows: 1 sets slNotEntryInList with fDistinct,
// which reads back as 1.
void SetFunctionComparison(tLimitReq* Condition, int Index) {
  static constexpr struct {
    RequestType Op;
    FunCalcType Fun;
  } kFunctions[] = {{slEntryInList, fDistinct},
                    {slNotEntryInList, fDistinct},
                    {slEntryInList, fMinimum},
                    {slEntryInList, fMaximum}};
  if (Index < 0 || Index > 3) return;
  Condition->SetLimitOp(kFunctions[Index].Op);
  Condition->SetGroupFunc(kFunctions[Index].Fun);
  if (kFunctions[Index].Fun != fDistinct) {
    Condition->SetLoLimit(nullptr);
    Condition->SetHiLimit(nullptr);
  }
}

int FunctionComparison(const tLimitReq* Condition) {
  switch (Condition->GroupFunc()) {
    case fMinimum:
      return 2;
    case fMaximum:
      return 3;
    // Any function but minimum and maximum reads as distinct, where the comparison alone decides
    // between 0 and 1.
    default:
      return Condition->LimitOp() == slNotEntryInList ? 1 : 0;
  }
}

// The order of the tests matters. slDistinct gives ckExistence even with a field list, and a group
// with a function must be caught before the plain group test, which it can pass too.
tConditionKind ConditionKind(const tLimitReq* Condition) {
  const RequestType op = Condition->LimitOp();
  if (op == slExistProperty || op == slAbsentProperty || op == slDistinct) return ckExistence;
  if (HasGroupFunction(Condition)) return ckGroupBy;
  if (IsGroupCondition(Condition)) return ckGroup;
  return ckField;
}

bool ChangeConditionKind(tLimitReq* Condition, tConditionKind Kind, const tLimitSources& Sources) {
  tLogicReq* list = Condition->Parent();
  // The new path starts from the parent list's table, because the condition's present path may
  // lead into another one.
  TObject* table = list != nullptr ? list->GetTable() : Condition->GetTable();
  switch (Kind) {
    case ckField:
      Condition->SetLimitOp(slEqual);
      SetOwnField(Condition, table, 1);
      Condition->SetFieldList(nullptr);
      Condition->SetGroupField(0);
      Condition->SetGroupFunc(fFunNone);
      break;
    case ckGroup:
    case ckGroupBy: {
      const int first = FindFirstGrpOpF1(table);
      // A plain group needs no second field; the 0 passes the test below and later clears the
      // group field.
      const int second = Kind == ckGroupBy ? FindFirstGrpOpF2(table, first) : 0;
      // Leaves before the first setter, which keeps the condition untouched on failure.
      if (first < 0 || second < 0) return false;
      Condition->SetLimitOp(slEntryInList);
      SetOwnField(Condition, table, -1);
      PFieldList fields = NewFieldList(table, 1);
      fields->Fields[0] = static_cast<int16_t>(first);
      Condition->SetFieldList(fields);
      Condition->SetGroupField(static_cast<int16_t>(second));
      Condition->SetGroupFunc(Kind == ckGroupBy ? fDistinct : fFunNone);
      // Without the join, field numbers count in the table again, which is where first and second
      // were found.
      if (tReqLimit* sub = Condition->ReqLimit()) sub->SetRSList(nullptr);
      break;
    }
    case ckExistence: {
      // Built before any setter, so that a table without a partner leaves the condition as it was.
      PTransferInfo path = ExistencePath(table);
      if (path == nullptr) return false;
      Condition->SetLimitOp(slExistProperty);
      Condition->SetUpTransfer(path);
      Condition->SetFieldList(nullptr);
      Condition->SetGroupField(0);
      Condition->SetGroupFunc(fFunNone);
      break;
    }
  }
  // Must come last, since it derives the limit types from the comparison and field set above.
  CorrectLimits(Condition, Sources);
  return true;
}

bool CheckGroupFields(tLimitReq* Condition) {
  const int function = Condition->GroupField();
  // Without a function the group lengths are not checked at all.
  if (function <= 0 || Condition->GroupFunc() == fFunNone) return true;
  const tGroupFields space(Condition);
  const tFieldList* fields = Condition->FieldList();
  int length = space.Length(function);
  if (fields != nullptr)
    for (int16_t n : fields->Fields) {
      // The function field may not be one of the fields it is grouped by.
      if (n == function) return false;
      length += space.Length(n);
    }
  return length < kMaxGroupLength;
}

bool RefitGroupFunction(tLimitReq* Condition) {
  if (CheckGroupFields(Condition)) return true;
  const int16_t old = Condition->GroupField();
  const tGroupFields space(Condition);
  for (int n = space.First(); n <= space.Last(); ++n) {
    if (space.Length(n) >= static_cast<int>(kPatternLength)) continue;
    // Each candidate is set on the condition itself, because CheckGroupFields reads it from there;
    // the old field is put back when none passes.
    Condition->SetGroupField(static_cast<int16_t>(n));
    if (CheckGroupFields(Condition)) return true;
  }
  Condition->SetGroupField(old);
  return false;
}

tLimit* CreateDefLimit(RequestType Op, bool High, LimitStyle Kind, uint32_t Size, DataType Type,
                       const tLimitSources& Sources) {
  const uint16_t flags = High ? lfHigh : 0;
  switch (Kind) {
    case lmValue:
      if (Size == 0) Size = IsPattern(Op) ? kPatternLength : LenArray[Type];
      return new tLimit(flags, Type, Size, nullptr);
    case lmRel:
      return new tRelLimit(flags, Type, true, 0, 0, false, nullptr);
    case lmLink:
    case lmGParam:
      return SourcedLimit(Kind, Op, High, Type, Size, Sources);
    // lmParam ends here too, although CorrectLimit can renew such a limit through SourcedLimit.
    default:
      return nullptr;
  }
}

void CorrectLimits(tLimitReq* Condition, const tLimitSources& Sources) {
  const RequestType op = Condition->LimitOp();
  // slDistinct keeps its field list but loses the function, which only the entry comparisons use.
  if (!IsEntry(op) && op != slDistinct) Condition->SetFieldList(nullptr);
  if (!IsEntry(op)) {
    Condition->SetGroupField(0);
    Condition->SetGroupFunc(fFunNone);
  }
  // CorrectLimit may return the very limit the condition holds, so the setter can be handed its
  // own current pointer.
  Condition->SetLoLimit(Condition->NeedsLow()
                            ? CorrectLimit(Condition, Condition->LoLimit(), false, Sources)
                            : nullptr);
  Condition->SetHiLimit(Condition->NeedsHigh()
                            ? CorrectLimit(Condition, Condition->HiLimit(), true, Sources)
                            : nullptr);
  const bool needsSub = IsEntry(op) || op == slDistinct || op == slMin || op == slMax;
  tReqLimit* sub = Condition->ReqLimit();
  // A valid sub-request survives a change between comparisons that need one; only a missing or
  // invalid one is replaced.
  if (!needsSub) {
    Condition->SetReqLim(nullptr);
  } else if (sub == nullptr || sub->Invalid()) {
    tReqLimit* fresh = NewReqLimit(Condition->GetTable(), nullptr, rqAnd);
    // The new sub-request carries the current user's access level.
    SetReqRPL(fresh, static_cast<uint8_t>(UserAccessLevel));
    Condition->SetReqLim(fresh);
  }
}

void FitConditionToField(tLimitReq* Condition, const tLimitSources& Sources) {
  // Invalid is read only after this call has taken in the new field; the call is repeated at the
  // end because the comparison and limits may have changed since.
  Condition->SetUp();
  if (Condition->Invalid()) {
    tNewFieldContext context;
    context.Op = Condition->LimitOp();
    const int field = Condition->FieldNo();
    TObject* table = Condition->GetTable();
    // A group has a negative field number but still counts as having a field.
    context.HasField = field >= 0 || IsGroupCondition(Condition);
    if (field >= 0) {
      context.TextStore = IsTextStore(table, field);
      context.FieldType = mdbapi::FieldType(table, field);
      const uint32_t flags = mdbapi::FieldFlag(table, field);
      context.HasSound = (flags & kFlagHasSound) != 0;
      context.HasOSK = (flags & kFlagHasOSK) != 0;
    }
    // Masters are counted as for slInList, with the size that comparison would require, since a
    // list comparison is what depends on them.
    if (field >= 0)
      context.Masters = static_cast<int>(
          UsableMasters(
              Sources.Masters, context.FieldType,
              static_cast<int>(
                  LimitSpec(slInList, context.FieldType, mdbapi::FieldSpec(table, field)) & 0xFFFF),
              true)
              .size());
    Condition->SetLimitOp(CorrectLimitOp(context));
    // A text typed so far keeps its bytes in the wider pattern.
    tLimit* lo = Condition->LoLimit();
    // Has to run before CorrectLimits, which would find the old length unequal to the pattern's
    // and put an empty value in place of the typed text.
    if (IsPattern(Condition->LimitOp()) && lo != nullptr && lo->GetDataType() == indASCII)
      CorrectStrOpLimit(Condition);
    CorrectLimits(Condition, Sources);
  } else if (IsPattern(Condition->LimitOp())) {
    CorrectStrOpLimit(Condition);
  }
  Condition->SetUp();
}
