/*
 * Moves the bit set of a one-table result between its contents stream and plain bytes. Reading
 * uses the memory block directly where there is one and falls back to reading the stream. Both
 * writing functions close the result's reader before they touch the contents, because a reader may
 * hold data derived from the old ones.
 */
#include "engine/results/result_bits.h"

#include <algorithm>
#include <cstring>

#include "engine/bitset/bits.h"
#include "engine/results/req_result.h"
#include "lib/streams/memory_stream.h"

namespace {

// The bytes of a set in memory, or nullptr.
const uint8_t* InMemory(tReqResult& result, int32_t length) {
  auto* memory = dynamic_cast<tCustomMemoryStream*>(result.Contents());
  // The cast gives null for file contents and for none at all. The size test ensures that callers
  // can read length bytes from the block.
  if (memory == nullptr || memory->Memory() == nullptr || memory->Size() < length) return nullptr;
  return static_cast<const uint8_t*>(memory->Memory());
}

}  // namespace

tBitBytes ReadBitSet(tReqResult& result) {
  const int32_t length = result.HasContents() ? result.DataLength() : 0;
  if (length <= 0) return {};
  // A set in memory (the usual case) is copied straight, without zeroing
  // the copy first or moving the stream.
  if (const uint8_t* bytes = InMemory(result, length)) return tBitBytes(bytes, bytes + length);
  tBitBytes bits(static_cast<size_t>(length));
  result.Contents()->Seek(0, soFromBeginning);
  result.Contents()->ReadBuffer(bits.data(), length);
  return bits;
}

const uint8_t* BitSetBytes(tReqResult& result, tBitBytes& held, int32_t& length) {
  length = result.HasContents() ? std::max(result.DataLength(), 0) : 0;
  if (length == 0) return nullptr;
  if (const uint8_t* bytes = InMemory(result, length)) return bytes;
  // The returned pointer then refers to held, so it lasts only while the caller keeps that vector
  // unchanged.
  held = ReadBitSet(result);
  return held.data();
}

void SetBitSet(tReqResult& result, const tBitBytes& bits) {
  result.CloseReader();
  const auto length = static_cast<int32_t>(bits.size());
  auto memory = MakeOwned<tMemoryStream>();
  // Written, not sized and then overwritten: nothing to zero first.
  if (length > 0) memory->Write(bits.data(), length);
  memory->Seek(0, soFromBeginning);
  result.AssignStream(std::move(memory), length, kResInMemory);
  // Bytes 06 01 hold records 1, 2 and 8 and give a count of 3.
  result.SetRecCount(amCountBits(bits.data(), length));
}

uint8_t* BitSetInMemory(tReqResult& result) {
  result.CloseReader();
  const int32_t length = result.BitSetLength();
  auto* memory = dynamic_cast<tCustomMemoryStream*>(result.Contents());
  // Contents of the right size are handed out with their present bits. This path does not change
  // the contents version, so closing the reader above is what keeps it from using outdated data.
  if (memory != nullptr && result.DataLength() == length) {
    return static_cast<uint8_t*>(memory->Memory());
  }
  auto fresh = MakeOwned<tMemoryStream>();
  fresh->SetSize(length);
  // The pointer stays valid after the move below, which passes on ownership of the same stream
  // object.
  auto* bytes = static_cast<uint8_t*>(fresh->Memory());
  result.AssignStream(std::move(fresh), length, kResInMemory);
  return bytes;
}
