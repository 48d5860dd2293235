/*
 * Holds helpers around requests: translating comparisons to display indexes and back, converting
 * between set members and their positions, testing whether a field's type suits a wanted set, and
 * dropping parameters that a request does not use. The two field tests fetch type and size from
 * their source and leave the decision to TestDataType. The parameter clean-up builds a reduced
 * record beside the old one and swaps it in only when it is complete.
 */
#include "uiframework/requests/req_utils.h"

#include <memory>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "core/sys/message_box.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/req_api_params.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/lists.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"

namespace {

// The display index of each comparison, in the order of RequestType; -1:
// none (slUserRequest).
constexpr int kDisplayIndex[] = {
    0,   // slNone
    15,  // slBetween
    1,   // slEqual
    16,  // slGreat
    3,   // slGreatEqual
    5,   // slInRange
    17,  // slLess
    4,   // slLessEqual
    18,  // slNotBetween
    2,   // slNotEqual
    19,  // slNotGreat
    20,  // slNotInRange
    21,  // slNotLess
    6,   // slWildCard
    7,   // slWildCase
    9,   // slCodeAll
    22,  // slRootAll
    11,  // slCodeLeaf
    23,  // slRootLeaf
    10,  // slCodeVassal
    24,  // slRootVassal
    13,  // slInList
    26,  // slNotInList
    12,  // slExistProperty
    25,  // slAbsentProperty
    14,  // slEntryInList
    27,  // slNotEntryInList
    -1,  // slUserRequest
    8,   // slSound
    28,  // slDistinct
    29,  // slOSK
    30,  // slMin
    31,  // slMax
    34,  // slFullTextSearch
};
constexpr int kComparisons = static_cast<int>(std::size(kDisplayIndex));
// A comparison added to the enumeration needs a row in the table. This catches a missing row but
// not two swapped ones.
static_assert(kComparisons == slFullTextSearch + 1);

// The types for which TestDataType compares sizes; for the others the size is ignored.
bool SizedType(int type) {
  switch (type) {
    case indASCII:
    case indMemo:
    case indStr:
    case indCode:
    case indBinary:
    case indRecordId:
      return true;
    default:
      return false;
  }
}

}  // namespace

TItemSet ItemSetOf(std::initializer_list<int> members) {
  TItemSet set;
  for (int m : members) set.set(static_cast<size_t>(m));
  return set;
}

// Without Raise a comparison that has no index gives 0, which is also the index of slNone, so the
// caller cannot tell the two apart.
int op2st(RequestType Op, bool Raise) {
  const int index = Op < kComparisons ? kDisplayIndex[Op] : -1;
  if (index >= 0) return index;
  if (Raise)
    throw ELog(EError(Format("В функцию op2st передано некорректное значение условия: %d",
                             static_cast<int>(Op))),
               1);
  return 0;
}

// Searches the same table backwards: 16 is found in row 3 and gives slGreat. An index that the
// table lacks, such as 32 or 33, raises.
RequestType st2op(int Index) {
  for (int op = 0; op < kComparisons; ++op)
    if (kDisplayIndex[op] == Index) return static_cast<RequestType>(op);
  throw EError(Format("В функцию st2op передано некорректное значение индекса: %d", Index));
}

int IndexToValue(const TItemSet& Set, int N) {
  if (N < 0) return -1;
  for (int v = 0; v < 256; ++v)
    if (Set.test(v) && N-- == 0) return v;
  return -1;
}

// Counts the members below Value: in {2, 5, 9} the value 5 gives 1. A value outside the set gives
// the place of the next member, so 6 gives 2.
int ValueToIndex(int Value, const TItemSet& Set) {
  int below = 0;
  for (int v = 0; v < 256 && v < Value; ++v)
    if (Set.test(v)) ++below;
  return below;
}

bool TestDataType(int Type, int Size, const TItemSet& Types, int WantedSize) {
  // An empty set means no restriction, so it is tested before the range of Type.
  if (Types.none()) return true;
  if (Type < 0 || Type > 31 || !Types.test(Type)) return false;
  // A size of 0 on either side fits any size; otherwise 10 fits only 10.
  return !SizedType(Type) || Size == WantedSize || Size == 0 || WantedSize == 0;
}

bool TestTypeRecordField(tIARecord* Record, int16_t N, const TItemSet& Types, int WantedSize) {
  return TestDataType(Record->FieldType(N), Record->FieldLen(N), Types, WantedSize);
}

bool TestTypeField(IFieldSpec* Field, const TItemSet& Types, int WantedSize) {
  ComPtr<IDataTypeSpec> type = Field->GetDataTypeSpec();
  const int id = type->GetTypeId();
  int size = type->GetSize();
  // These four types are compared with one added to the declared size, so a string field of size
  // 20 fits a WantedSize of 21.
  if (id == indASCII || id == indMemo || id == indStr || id == indBinary) ++size;
  return TestDataType(id, size, Types, WantedSize);
}

int RemoveUnusedParam(tRequest* Request, bool Ask) {
  auto* root = dynamic_cast<tRootReq*>(Request);
  auto* old = root != nullptr ? dynamic_cast<tMemRecord*>(root->ParamRec()) : nullptr;
  if (old == nullptr) return kRemoveDone;
  // Owned here until the swap, so leaving early on No or Cancel frees it and the request keeps its
  // old record.
  auto kept = std::make_unique<tMemRecord>(old->FieldNum(), old->DataName(), old->DataFName());
  bool dropped = false;
  for (int16_t n = 1; n <= old->FieldNum(); ++n) {
    // A false answer means the parameter is in use, so its definition is carried over.
    if (!CanChangeReqParam(root, old->FieldName(n), nullptr, kParamQueryUsed)) {
      kept->CopyFieldDef(old, n);
      continue;
    }
    if (!dropped && Ask) {
      switch (MessageBox(os::AnsiToOem("В запросе имеются неиспользуемые параметры, удалить?"),
                         kMbKindWarning | kMbYesNoCancel)) {
        case kMbResultYes:
          break;
        case kMbResultNo:
          return kRemoveKept;
        default:
          return kRemoveCancelled;
      }
    }
    dropped = true;
  }
  if (!dropped) return kRemoveDone;
  // Memory is laid out only after the last definition is in; the values can be copied only after
  // that.
  kept->AllocateRecord();
  for (int16_t n = 1; n <= kept->FieldNum(); ++n) {
    // Looked up by name because the numbers shift: when the second of three parameters goes, the
    // old third becomes the new second.
    const int16_t from = old->FieldFromName(kept->FieldName(n));
    std::vector<char> value(old->FieldLen(from) + 1, '\0');
    old->GetField(from, value.data());
    kept->SetField(n, value.data());
  }
  root->SetParamRec(kept.release());
  return kRemoveDone;
}

bool RemoveUnusedParams(TStrings* Requests) {
  bool ask = true;
  for (int i = 0; i < Requests->Count(); ++i) {
    auto* request = dynamic_cast<tRequest*>(Requests->GetObject(i));
    if (request == nullptr) continue;
    switch (RemoveUnusedParam(request, ask)) {
      case kRemoveCancelled:
        return false;
      case kRemoveKept:
        // A No ends the walk but still counts as success; only a cancel returns false.
        return true;
      default:
        ask = false;
    }
  }
  return true;
}
