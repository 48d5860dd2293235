// Conversions of the stored record number and journal entry position.
#include "engine/base/ks_types.h"

#include "platform/rtl/coding.h"

int32_t RecNumToPos(const void* r) {
  return static_cast<int32_t>(DecodeFixed24(static_cast<const char*>(r)));
}

void PosToRecNum(void* r, int32_t p) {
  EncodeFixed24(static_cast<char*>(r), static_cast<uint32_t>(p) & 0xFFFFFFu);
}

int32_t DifferToNum(const void* d) { return RecNumToPos(d); }

int32_t DifferToPos(const void* d) { return RecNumToPos(static_cast<const char*>(d) + 3); }

void SetDiffer(void* d, int32_t num, int32_t pos) {
  PosToRecNum(d, num);
  PosToRecNum(static_cast<char*>(d) + 3, pos);
}
