// How a table's permanent part is packed: plainly, or against a defaults
// record whose values the chosen fields leave out.
#include <cstring>

#include "engine/api/api_call.h"
#include "engine/tables/data_format.h"

int16_t ksSetKDTPackMode(tKsTable handle, const uint8_t* flags, int32_t highIndex,
                         const void* defaults) {
  return WithActiveTable(handle, [&](tTab* t) -> tKsStatus {
    // Only a permanent part still to be written takes a new packing.
    if (flags == nullptr || defaults == nullptr || highIndex != t->Head().FieldCount() ||
        t->File(kKindData) != nullptr) {
      return kKsBadOperand;
    }
    std::vector<uint8_t> compressed(flags, flags + highIndex + 1);
    for (uint8_t& f : compressed) f = f != 0 ? 1 : 0;
    t->SetPackDefaults(kDataFormatDefaults,
                       std::string(static_cast<const char*>(defaults),
                                   static_cast<size_t>(t->RecordLength())),
                       compressed);
    return kKsOk;
  });
}

int16_t ksGetKDTPackMode(tKsTable handle, std::vector<uint8_t>& flags, void* defaults) {
  flags.clear();
  return WithActiveTable(handle, [&](tTab* t) -> tKsStatus {
    if (t->File(kKindData) == nullptr) return kKsBadOperand;
    const tDataHead& data = t->DataHead();
    if (data.Format != kDataFormatDefaults) return kKsOk;
    flags = data.Compressed;
    if (defaults != nullptr) std::memcpy(defaults, data.Defaults.data(), data.Defaults.size());
    return kKsOk;
  });
}
