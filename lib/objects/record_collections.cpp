// tNRCollection and tRCollection.
#include "lib/objects/record_collections.h"

#include <new>
#include <string_view>
#include <vector>

#include "lib/objects/stream.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace objlib {

uint8_t* NewRecord(size_t size) { return new (std::nothrow) uint8_t[size](); }

void DisposeRecord(void* record) { delete[] static_cast<uint8_t*>(record); }

namespace {

// Reads `size` bytes into a new record, or skips them when the record
// cannot be allocated.
uint8_t* ReadRecord(tStream& stream, size_t size) {
  uint8_t* record = NewRecord(size);
  if (record == nullptr) {
    stream.Seek(stream.GetPos() + static_cast<int32_t>(size));
    return nullptr;
  }
  try {
    StreamReadLargeBlock(stream, record, static_cast<int32_t>(size));
  } catch (...) {
    DisposeRecord(record);
    throw;
  }
  return record;
}

void WriteZeros(tStream& stream, size_t size) {
  std::vector<uint8_t> zeros(size);
  StreamWriteLargeBlock(stream, zeros.data(), static_cast<int32_t>(size));
}

}  // namespace

// ---------------------------------------------------------------------------

tNRCollection::tNRCollection(int16_t limit, int16_t delta, uint16_t keyOffset, uint16_t recordSize)
    : tSortedCollection(limit, delta), recordSize_(recordSize), keyOffset_(keyOffset) {}

tNRCollection::tNRCollection(tStream& stream) : tSortedCollection(stream, kDeferLoad) {
  recordSize_ = stream.ReadWord();
  keyOffset_ = stream.ReadWord();
  Load(stream);
}

tNRCollection::~tNRCollection() {
  // A FreeItem that throws must not escape a destructor.
  FreeAllLogged(*this);
}

void tNRCollection::Store(tStream& stream) {
  // Written even when the two are equal: the loader always reads them.
  stream.WriteWord(recordSize_);
  stream.WriteWord(keyOffset_);
  tSortedCollection::Store(stream);
}

int tNRCollection::Compare(const void* key1, const void* key2) {
  auto view = [](const void* p) {
    const auto* s = static_cast<const uint8_t*>(p);
    return s == nullptr ? std::string_view()
                        : std::string_view(reinterpret_cast<const char*>(s + 1), s[0]);
  };
  return CompareText(view(key1), view(key2));
}

const void* tNRCollection::KeyOf(void* item) {
  return item == nullptr ? nullptr : static_cast<const uint8_t*>(item) + keyOffset_;
}

void tNRCollection::FreeItem(void* item) { DisposeRecord(item); }

void* tNRCollection::GetItem(tStream& stream) {
  int32_t p = stream.GetPos();
  stream.Seek(p + keyOffset_);
  uint8_t keyLength = stream.ReadByte();
  stream.Seek(p);
  return ReadRecord(stream, size_t{keyOffset_} + 1 + keyLength);
}

void tNRCollection::PutItem(tStream& stream, void* item) {
  if (item == nullptr) {
    WriteZeros(stream, size_t{keyOffset_} + 1);
    return;
  }
  const auto* record = static_cast<const uint8_t*>(item);
  StreamWriteLargeBlock(stream, record, keyOffset_ + 1 + record[keyOffset_]);
}

// ---------------------------------------------------------------------------

tRCollection::tRCollection(int16_t limit, int16_t delta, uint16_t itemSize)
    : tCollection(limit, delta), itemSize_(itemSize) {}

tRCollection::tRCollection(tStream& stream) : tCollection(stream, kDeferLoad) { Load(stream); }

tRCollection::~tRCollection() {
  // A FreeItem that throws must not escape a destructor.
  FreeAllLogged(*this);
}

void tRCollection::Store(tStream& stream) {
  StoreCounters(stream);
  for (int i = 0; i < Count(); ++i) {
    // Written even when 0, so that records of size 0 read back.
    if (i == 0) stream.WriteWord(itemSize_);
    PutItem(stream, Items()[i]);
  }
}

void tRCollection::FreeItem(void* item) { DisposeRecord(item); }

void* tRCollection::GetItem(tStream& stream) {
  if (itemSize_ == 0 && !itemSizeRead_) {
    itemSize_ = stream.ReadWord();
    itemSizeRead_ = true;
  }
  return ReadRecord(stream, itemSize_);
}

void tRCollection::PutItem(tStream& stream, void* item) {
  if (item == nullptr) {
    WriteZeros(stream, itemSize_);
    return;
  }
  StreamWriteLargeBlock(stream, item, itemSize_);
}

}  // namespace objlib
