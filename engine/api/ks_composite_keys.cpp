// Composite elements of a table (group keys and substring keys): appended,
// replaced and removed in the table's head file. The table's indexes are
// dropped first; they no longer match its elements.
#include <algorithm>
#include <cstring>

#include "engine/api/api_call.h"
#include "engine/api/table_by_name.h"
#include "engine/tables/head_edit.h"
#include "engine/tables/head_format.h"
#include "engine/tables/table_status.h"
#include "platform/os/codepage.h"

namespace {

// Head, associator and permanent part for writing; a wrong write password
// fails the open.
constexpr uint32_t kModeKeyEdit = kOpenMaintain | kOpenStrictPassword;
// Components of a group key that holds a field other than a text.
constexpr int32_t kMaxMixedComponents = 63;

bool IsNameLetter(char c) { return os::UpperChar866(c) != os::LowerChar866(c); }
bool IsNameDigit(char c) { return c >= '0' && c <= '9'; }

// The name as the head keeps it: a letter first, then letters and digits;
// every other character becomes "_".
std::string StoredName(const char* name) {
  std::string out(name, strnlen(name, kElementNameSize));
  for (size_t i = 0; i < out.size(); ++i) {
    const bool ok = IsNameLetter(out[i]) || (i > 0 && IsNameDigit(out[i]));
    if (!ok) out[i] = '_';
  }
  return out;
}

bool IsTextType(uint8_t type) { return type <= 1; }

// The rules of a new composite element over the fields of `head`: -17 when
// one is broken.
tKsStatus CheckComposite(const tTableHead& head, const ELEMENT& el) {
  const int32_t fields = head.FieldCount();
  if (el.Kind != kElemGroup && el.Kind != kElemSubstring) return kKsBadElement;
  if ((el.Flags & kElementModeMask) == kIndexSurrogate) return kKsBadElement;
  if (el.Pos < 1 || el.Pos > fields) return kKsBadElement;
  if (el.Kind == kElemGroup) {
    if (el.Size < 1 || el.Pos - 1 + el.Size > fields) return kKsBadElement;
    int32_t length = 0;
    bool allText = true;
    for (int32_t f = el.Pos - 1; f < el.Pos - 1 + el.Size; ++f) {
      const tHeadElement& field = head.Elements[static_cast<size_t>(f)];
      length += field.Length;
      allText = allText && IsTextType(field.FieldType);
    }
    if (length > kMaxKeyLength) return kKsBadElement;
    return el.Size > kMaxMixedComponents && !allText ? kKsBadElement : kKsOk;
  }
  const tHeadElement& field = head.Elements[static_cast<size_t>(el.Pos - 1)];
  if (!IsTextType(field.FieldType) || el.Size < 1 || el.Type < 1) return kKsBadElement;
  return el.Size - 1 + el.Type > field.Length ? kKsBadElement : kKsOk;
}

// The head elements of `count` new composite elements; -5 without them.
tKsStatus NewElements(const tTableHead& head, int32_t count, const ELEMENT* elements,
                      std::vector<tHeadElement>& out) {
  if (elements == nullptr) return kKsBadOperand;
  for (int32_t i = 0; i < count; ++i) {
    const tKsStatus st = CheckComposite(head, elements[i]);
    if (st != kKsOk) return st;
    tHeadElement e = HeadElementOf(elements[i]);
    e.Name = StoredName(elements[i].Name);
    out.push_back(e);
  }
  return kKsOk;
}

// -20 unless first..first + count - 1 are composite elements of `head`.
tKsStatus CheckRange(const tTableHead& head, int32_t first, int32_t count) {
  const auto total = static_cast<int32_t>(head.Elements.size());
  return first > head.FieldCount() && int64_t{first} + count - 1 <= total ? kKsOk : kKsBadKeyNumber;
}

// Gives table `t` the elements of `head`: the indexes dropped (the
// associator then counts the new elements), the head file replaced. The
// head's own rules are checked before anything is written.
tKsStatus ReplaceElements(tTab* t, const tTableHead& head) {
  std::string bytes;
  tKsStatus st = EncodeTableHead(head, bytes);
  if (st == kKsKeyTooLong) st = kKsBadElement;
  if (st != kKsOk) return st;
  if (tDBFile* assoc = t->File(kKindAssoc)) {
    st = amDropIndexes(t);
    tAssocHead a = t->AssocHead();
    a.ElemCount = static_cast<uint16_t>(head.Elements.size());
    a.Indexed = kAssocUnindexed;
    if (st == kKsOk) st = WriteAssocHead(assoc, a);
    if (st != kKsOk) return st;
  }
  return amReplaceTableHead(t->HeadFileName(), bytes);
}

// Runs `edit` on a copy of the head of table `name` and writes the result.
template <class Edit>
int16_t EditElements(const std::string& name, const std::string& readPswd,
                     const std::string& writePswd, Edit&& edit) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModeKeyEdit, [&](tTab* t) {
      tTableHead head = t->Head();
      const tKsStatus st = edit(head);
      return st != kKsOk ? st : ReplaceElements(t, head);
    });
  });
}

}  // namespace

int16_t ksTableAgregateAppend(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, int32_t count,
                              const ELEMENT* elements) {
  if (count <= 0) return kKsOk;
  return EditElements(name, readPswd, writePswd, [&](tTableHead& head) {
    std::vector<tHeadElement> added;
    const tKsStatus st = NewElements(head, count, elements, added);
    head.Elements.insert(head.Elements.end(), added.begin(), added.end());
    return st;
  });
}

int16_t ksTableAgregateModify(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, int32_t first, int32_t count,
                              const ELEMENT* elements) {
  if (count <= 0) return kKsOk;
  return EditElements(name, readPswd, writePswd, [&](tTableHead& head) {
    tKsStatus st = CheckRange(head, first, count);
    std::vector<tHeadElement> added;
    if (st == kKsOk) st = NewElements(head, count, elements, added);
    if (st == kKsOk) std::copy(added.begin(), added.end(), head.Elements.begin() + (first - 1));
    return st;
  });
}

int16_t ksTableAgregateDelete(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, int32_t count, int32_t first) {
  if (count <= 0) return kKsOk;
  return EditElements(name, readPswd, writePswd, [&](tTableHead& head) {
    const tKsStatus st = CheckRange(head, first, count);
    if (st == kKsOk) {
      const auto at = head.Elements.begin() + (first - 1);
      head.Elements.erase(at, at + count);
    }
    return st;
  });
}
