#include "engine/results/result_bits.h"

#include <cstring>

#include "engine/bitset/bits.h"
#include "engine/results/req_result.h"
#include "lib/streams/memory_stream.h"

tBitBytes ReadBitSet(tReqResult& result) {
  const int32_t length = result.HasContents() ? result.DataLength() : 0;
  if (length <= 0) return {};
  // A set in memory (the usual case) is copied straight, without zeroing
  // the copy first or moving the stream.
  if (auto* memory = dynamic_cast<tCustomMemoryStream*>(result.Contents());
      memory != nullptr && memory->Memory() != nullptr && memory->Size() >= length) {
    const auto* bytes = static_cast<const uint8_t*>(memory->Memory());
    return tBitBytes(bytes, bytes + length);
  }
  tBitBytes bits(static_cast<size_t>(length));
  result.Contents()->Seek(0, soFromBeginning);
  result.Contents()->ReadBuffer(bits.data(), length);
  return bits;
}

void SetBitSet(tReqResult& result, const tBitBytes& bits) {
  result.CloseReader();
  const auto length = static_cast<int32_t>(bits.size());
  auto memory = MakeOwned<tMemoryStream>();
  // Written, not sized and then overwritten: nothing to zero first.
  if (length > 0) memory->Write(bits.data(), length);
  memory->Seek(0, soFromBeginning);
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
