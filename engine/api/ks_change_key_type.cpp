// Changing the key kind of one element: the head's descriptor is rewritten
// and what the change needs follows: nothing (a unique key that becomes a
// plain key keeps its index), the indexes rebuilt (a new or dropped plain
// key), or the whole table updated (a new unique or surrogate key, which
// removes duplicates).
#include <string>

#include "engine/api/api_call.h"
#include "engine/api/table_by_name.h"
#include "engine/base/context.h"
#include "engine/tables/head_edit.h"
#include "engine/tables/head_format.h"
#include "engine/tables/index_builder.h"
#include "engine/tables/table_status.h"

namespace {

constexpr uint32_t kModeKeyChange = kOpenMaintain;
// "Недопустимый тип поля"
constexpr tKsStatus kKsBadFieldType = -18;
// "Слишком длинное ключевое поле"
constexpr tKsStatus kKsKeyTooLong = -61;
constexpr int16_t kKeyKindBits = 0x03;
constexpr int16_t kKeyFlagB = 0x80;
// Information texts of a key change.
constexpr int16_t kInfoKeyChanged = 5;
constexpr int16_t kInfoKeyChangedRejected = 6;
constexpr const char* kProblemName = "PROBLEM";

enum class tKeyAction { kSame, kDescriptor, kDropIndex, kBuildIndex, kUpdate };

// What changing key kind `from` into `to` takes.
tKeyAction ActionOf(int from, int to) {
  if (from == to) return tKeyAction::kSame;
  if (to == kIndexNone) return tKeyAction::kDropIndex;
  if (from == kIndexNone && to == kIndexKey) return tKeyAction::kBuildIndex;
  if (to > from) return tKeyAction::kUpdate;
  return tKeyAction::kDescriptor;
}

// Checks the change of element `e` to `flags` on `t` and writes the new
// descriptor; action := what must follow.
tKsStatus WriteKeyKind(tTab& t, int16_t e, int16_t flags, int32_t maintFlags, tKeyAction& action) {
  tTableHead head = t.Head();
  if (e < 1 || e > static_cast<int16_t>(head.Elements.size())) return kKsBadKeyNumber;
  tHeadElement& el = head.Elements[static_cast<size_t>(e - 1)];
  const int kind = flags & kKeyKindBits;
  if (kind != kIndexNone && head.KeyLength(static_cast<size_t>(e - 1)) > kMaxKeyLength) return kKsKeyTooLong;
  if (kind == kIndexSurrogate && (el.Kind != kElemField || el.FieldType != kSurrogateType)) {
    return kKsBadFieldType;
  }
  action = ActionOf(el.IndexMode, kind);
  const uint8_t newFlags = el.Kind != kElemField ? el.Flags
                           : kind == kIndexUnique && (flags & kKeyFlagB) != 0 ? kFieldFlagB
                                                                             : 0;
  if (action == tKeyAction::kSame && newFlags == el.Flags) return kKsOk;
  tKsStatus st = kKsOk;
  if ((action == tKeyAction::kBuildIndex || action == tKeyAction::kUpdate) &&
      (maintFlags & kKsmCheckSpace) != 0 && (t.State() & kTabIndexed) != 0) {
    st = CheckKeySpace(t);
  }
  // The indexes are marked stale before the head says anything new.
  if (st == kKsOk && action != tKeyAction::kSame && action != tKeyAction::kDescriptor &&
      t.File(kKindAssoc) != nullptr && t.DataHead().Count > 0) {
    st = amDropIndexes(&t);
  }
  if (st != kKsOk) return st;
  el.IndexMode = static_cast<uint8_t>(kind);
  el.Flags = newFlags;
  std::string bytes;
  if ((st = EncodeTableHead(head, bytes)) != kKsOk) return st;
  if ((st = t.CloseFiles()) != kKsOk) return st;
  return amReplaceTableHead(t.HeadFileName(), bytes);
}

}  // namespace

int32_t ksChangeKeyType(const std::string& name, const std::string& readPswd,
                        const std::string& writePswd, int16_t element, int16_t flags,
                        int32_t maintFlags) {
  return KsApiCall([&]() -> int32_t {
    tKeyAction action = tKeyAction::kSame;
    std::string elementName;
    tKsStatus st = OnTable(name, readPswd, writePswd, kModeKeyChange, [&](tTab* t) {
      if (element >= 1 && element <= static_cast<int16_t>(t->Head().Elements.size())) {
        elementName = t->Head().Elements[static_cast<size_t>(element - 1)].Name;
      }
      return WriteKeyKind(*t, element, flags, maintFlags, action);
    });
    if (st != kKsOk) return st;
    switch (action) {
      case tKeyAction::kSame:
      case tKeyAction::kDescriptor:
        return 0;
      case tKeyAction::kDropIndex:
      case tKeyAction::kBuildIndex: {
        const int32_t rejected = ksBuildIndexes(name, readPswd, writePswd, maintFlags);
        if (rejected == 0) amInfoMessage(kInfoKeyChanged, 1, 0, elementName.c_str());
        if (rejected > 0) amInfoMessage(kInfoKeyChangedRejected, 1, rejected, kProblemName);
        return rejected;
      }
      case tKeyAction::kUpdate:
        // Also with an empty journal the indexes are built anew, which
        // rejects what the new key does not allow.
        return ksUpdateTable(name, readPswd, writePswd, maintFlags | kKsmIndexEmpty);
    }
    return kKsBadOperand;
  });
}
