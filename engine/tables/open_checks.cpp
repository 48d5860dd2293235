// The agreement checks between a table's head, permanent part and
// associator.
#include "engine/tables/open_checks.h"

#include <cstring>

#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"

tFileCheck CheckTableFiles(const tTableHead& head, const tDataHead* data, const tAssocHead* assoc,
                           uint32_t openMode) {
  if ((openMode & kOpenRepair) != 0) return {};
  if (data == nullptr && assoc == nullptr) return {};
  if (data == nullptr) return {kKsFileMissing, kKindData};
  if (assoc == nullptr) return {kKsFileMissing, kKindAssoc};
  if (std::memcmp(data->Pswd.bytes, head.DataPswd.bytes, 8) != 0 ||
      data->RecLength != head.RecordLength()) {
    return {kKsFilesDisagree, kKindData};
  }
  if (assoc->Count != data->Count) return {kKsFilesDisagree, kKindAssoc};
  if ((openMode & kOpenNoIndexMask) == 0) {
    if (assoc->ElemCount != head.Elements.size()) return {kKsFilesDisagree, kKindAssoc};
    if (assoc->Indexed == kAssocUnindexed) return {kKsNotIndexed, kKindAssoc};
  }
  return {};
}
