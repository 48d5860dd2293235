// tStringCollection and tStrCollection.
#include "lib/objects/string_collections.h"

#include <string_view>

#include "core/containers/items_array.h"
#include "core/text/short_str.h"
#include "lib/objects/stream.h"
#include "platform/rtl/logging.h"

namespace objlib {

namespace {

// Supplies the item-specific half of two sorted collections: how one string is compared, freed,
// read and written. The base class keeps the list and the order. Each pair of read and free
// operations must match, since the collection later frees what GetItem allocated.
std::string_view ShortStrView(const void* p) {
  const auto* s = static_cast<const uint8_t*>(p);
  if (s == nullptr) return {};
  return {reinterpret_cast<const char*>(s + 1), s[0]};
}

std::string_view CStrView(const void* p) {
  return p == nullptr ? std::string_view() : std::string_view(static_cast<const char*>(p));
}

}  // namespace

// Virtual calls made inside the base constructor would not reach this class's overrides, so
// loading is deferred to this body, where they do.
tStringCollection::tStringCollection(tStream& stream) : tSortedCollection(stream, kDeferLoad) {
  Load(stream);
}

// Items are freed here because this class's FreeItem is no longer reachable once the base
// destructor runs.
tStringCollection::~tStringCollection() {
  // A FreeItem that throws must not escape a destructor.
  FreeAllLogged(*this);
}

int tStringCollection::Compare(const void* key1, const void* key2) {
  return CompareOrdinal(ShortStrView(key1), ShortStrView(key2));
}

void tStringCollection::FreeItem(void* item) {
  auto p = static_cast<PShortString>(item);
  DisposeShortStr(p);
}

void* tStringCollection::GetItem(tStream& stream) { return stream.ReadStr(); }

void tStringCollection::PutItem(tStream& stream, void* item) {
  stream.WriteStr(static_cast<const uint8_t*>(item));
}

tStrCollection::tStrCollection(tStream& stream) : tSortedCollection(stream, kDeferLoad) {
  Load(stream);
}

tStrCollection::~tStrCollection() {
  // A FreeItem that throws must not escape a destructor.
  FreeAllLogged(*this);
}

int tStrCollection::Compare(const void* key1, const void* key2) {
  return CompareOrdinal(CStrView(key1), CStrView(key2));
}

void tStrCollection::FreeItem(void* item) { StrDispose(static_cast<char*>(item)); }

// An empty string is stored with length 0, so it comes back as nullptr; Compare treats the two as
// equal.
void* tStrCollection::GetItem(tStream& stream) { return stream.StrRead(); }

void tStrCollection::PutItem(tStream& stream, void* item) {
  stream.StrWrite(static_cast<const char*>(item));
}

}  // namespace objlib
