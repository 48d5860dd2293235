#include "engine/results/result_bits.h"

#include <cstring>

#include "engine/bitset/bits.h"
#include "engine/results/req_result.h"
#include "lib/streams/memory_stream.h"

tBitBytes ReadBitSet(tReqResult& result) {
  tBitBytes bits(static_cast<size_t>(result.HasContents() ? result.DataLength() : 0));
  if (!bits.empty()) {
    result.Contents()->Seek(0, soFromBeginning);
    result.Contents()->ReadBuffer(bits.data(), static_cast<int32_t>(bits.size()));
  }
  return bits;
}

void SetBitSet(tReqResult& result, const tBitBytes& bits) {
  result.CloseReader();
  const auto length = static_cast<int32_t>(bits.size());
  auto memory = MakeOwned<tMemoryStream>();
  memory->SetSize(length);
  if (length > 0) std::memcpy(memory->Memory(), bits.data(), bits.size());
  result.AssignStream(std::move(memory), length, kResInMemory);
  result.SetRecCount(amCountBits(bits.data(), length));
}

uint8_t* BitSetInMemory(tReqResult& result) {
  result.CloseReader();
  const int32_t length = result.BitSetLength();
  auto* memory = dynamic_cast<tCustomMemoryStream*>(result.Contents());
  if (memory != nullptr && result.DataLength() == length) {
    return static_cast<uint8_t*>(memory->Memory());
  }
  auto fresh = MakeOwned<tMemoryStream>();
  fresh->SetSize(length);
  auto* bytes = static_cast<uint8_t*>(fresh->Memory());
  result.AssignStream(std::move(fresh), length, kResInMemory);
  return bytes;
}
