// Conversions of the stored record number and journal entry position.
#include "engine/base/ks_types.h"

#include "platform/rtl/coding.h"

void PosToRecNum(void* r, int32_t p) {
  EncodeFixed24(static_cast<char*>(r), static_cast<uint32_t>(p) & 0xFFFFFFu);
}

void SetDiffer(void* d, int32_t num, int32_t pos) {
  PosToRecNum(d, num);
  PosToRecNum(static_cast<char*>(d) + 3, pos);
}
