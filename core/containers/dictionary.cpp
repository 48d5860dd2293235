// The string dictionary and its sorted index.
#include "core/containers/dictionary.h"

namespace {

void* NumberItem(int n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }

}  // namespace

bool TDictionaryIndex::SearchName(std::string_view name, int& index) {
  return SearchBy(
      [&](void* item) {
        return CompareOrdinal(*static_cast<const std::string*>(KeyOf(item)), name);
      },
      index);
}

int TDictionaryIndex::Compare(const void* key1, const void* key2) {
  return CompareOrdinal(*static_cast<const std::string*>(key1),
                        *static_cast<const std::string*>(key2));
}

const void* TDictionaryIndex::KeyOf(void* item) {
  return owner_->At(static_cast<int>(reinterpret_cast<intptr_t>(item)) - 1);
}

TDictionary::TDictionary() : TItemsArray(5, 5), index_(new TDictionaryIndex(5, 5)) {
  index_->SetOwner(this);
}

TDictionary::~TDictionary() {
  FreeObject(index_);
  FreeAll();
}

int TDictionary::Number(std::string_view s) {
  int i = 0;
  if (index_->SearchName(s, i)) return index_->NumberAt(i);
  int n = Count();
  auto* copy = new std::string(s);
  try {
    AtInsert(n, copy);
  } catch (...) {
    delete copy;
    throw;
  }
  // Both arrays hold Count items, so the index has room when the strings had.
  index_->AtInsert(i, NumberItem(n + 1));
  return n + 1;
}

const std::string* TDictionary::NamePtr(int n) const {
  if (n < 1 || n > Count()) return nullptr;
  return static_cast<const std::string*>(ItemAt(n - 1));
}

void TDictionary::Name(int n, std::string& s) const {
  const std::string* p = NamePtr(n);
  s = p != nullptr ? *p : std::string();
}

void TDictionary::FreeItem(void* item) { delete static_cast<std::string*>(item); }
