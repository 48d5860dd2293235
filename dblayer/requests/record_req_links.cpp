// The field-comparison filter when an operand is reached through links:
// each linked table on an operand's path is read once into a map from its
// arriving field's value to the values it passes on, so that the values
// of an operand for a record of the request's table are those maps
// composed; the record is kept when some combination of its operands'
// values passes the filter. Only the set of kept records carries meaning.
#include "dblayer/requests/record_req_links.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/record_req.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_kind.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/table.h"

namespace {

// Stored bytes of a field, zero-padded to at least 16 bytes.
std::string FieldBytes(tIARecord* record, int16_t n) {
  std::string bytes(std::max<size_t>(record->FieldLen(n), 16) + 1, '\0');
  record->GetField(n, bytes.data());
  return bytes;
}

using tValues = std::vector<std::string>;
using tLinkMap = std::map<std::string, tValues>;

// One operand: the field of the request's table where its path starts and
// the maps of its linked tables (none for a field of the table itself).
struct tOperandPath {
  int16_t FirstField = -1;  // in the partial record of the filter
  std::vector<tLinkMap> Steps;
  uint8_t Type = 0;
  size_t Size = 0;
};

// The map of one linked table: arriving field value -> leaving values.
bool ReadStep(tUserReq* req, const tTransferEntry& entry, tLinkMap& map) {
  tRootReq* root = req->GetRoot();
  Owned<tMAB> set(mdbapi::GetPreFilteredRelTable(mdbapi::DescrOf(entry.Table), root != nullptr && root->IgnoreAccess()));
  if (set == nullptr) return false;
  Owned<tTable> table(mdbapi::GetTable(set.get()));
  tIARecord* record = table->Record();
  for (int32_t i = 1; i <= table->tItemNum(); ++i) {
    table->ItemGet(i);
    map[FieldBytes(record, entry.SrcField)].push_back(FieldBytes(record, entry.DstField));
  }
  return true;
}

// The state of one filtering: the operands and the key fields of the
// request's table that the routine receives.
struct tLinkFilter {
  CompareRecordFilter* Filter = nullptr;
  std::vector<tOperandPath> Operands;

  tValues ValuesOf(const tOperandPath& op, tIARecord* keys) const {
    tValues values{FieldBytes(keys, op.FirstField)};
    for (const tLinkMap& step : op.Steps) {
      tValues next;
      for (const std::string& v : values) {
        auto it = step.find(v);
        if (it != step.end()) next.insert(next.end(), it->second.begin(), it->second.end());
      }
      values = std::move(next);
    }
    return values;
  }

  // Whether some combination of the operands' values passes.
  bool AnyKept(const std::vector<tValues>& values, tOperandValues& v, size_t n) const {
    if (n == values.size()) return Filter->KeepValues(v) == 1;
    for (const std::string& value : values[n]) {
      v.Bytes[n] = value.data();
      if (AnyKept(values, v, n + 1)) return true;
    }
    return false;
  }

  static bool Test(void* data, tIARecord* keys) {
    const auto* self = static_cast<tLinkFilter*>(data);
    std::vector<tValues> values;
    tOperandValues v;
    for (size_t n = 0; n < self->Operands.size(); ++n) {
      values.push_back(self->ValuesOf(self->Operands[n], keys));
      v.Type[n] = self->Operands[n].Type;
      v.Size[n] = self->Operands[n].Size;
    }
    return self->AnyKept(values, v, 0);
  }
};

}  // namespace

bool FilterThroughLinks(tRecordRequestHnd& h, CompareRecordFilter& filter, tMAB* work) {
  const int used = filter.Type == tcDateTime ? 4 : 2;
  tLinkFilter state;
  state.Filter = &filter;
  std::vector<int16_t> keys;  // the first-step fields, each once
  for (int s = 1; s <= used; ++s) {
    const tTransferInfo* path = h.Operand(s);
    tOperandPath op;
    op.Type = static_cast<uint8_t>(h.OperandType(s));
    op.Size = h.OperandLen(s);
    const int16_t first = path->Items.front().DstField;
    auto at = std::find(keys.begin(), keys.end(), first);
    if (at == keys.end()) at = keys.insert(keys.end(), first);
    op.FirstField = static_cast<int16_t>(at - keys.begin() + 1);
    for (size_t i = 1; i < path->Items.size(); ++i) {
      op.Steps.emplace_back();
      if (!ReadStep(h.Req, path->Items[i], op.Steps.back())) return false;
    }
    state.Operands.push_back(std::move(op));
  }
  return mdbapi::gSelect(work, opAnd, slUserRequest, static_cast<int16_t>(keys.size()), keys.data(),
                         reinterpret_cast<const void*>(&tLinkFilter::Test), &state) != nullptr;
}
