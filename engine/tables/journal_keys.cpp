// The journal's unique-key values in memory.
#include "engine/tables/journal_keys.h"

#include <algorithm>

#include "engine/base/ks_types.h"
#include "engine/io/am_files.h"
#include "engine/tables/head_format.h"
#include "engine/tables/journal.h"
#include "engine/tables/rec_packer.h"
#include "engine/tables/table.h"
#include "engine/tables/table_files.h"
#include "engine/tables/table_status.h"

namespace {

// Entries and images are read in pieces of about this many bytes.
constexpr int32_t kPieceBytes = 65536;

}  // namespace

bool tJournalKeys::tKeyOrder::operator()(std::string_view a, std::string_view b) const {
  return Key->KeyCompare(a.data(), b.data()) < 0;
}

void tJournalKeys::Drop() {
  active_ = false;
  entries_ = 0;
  imageRecords_.clear();
  versions_.clear();
  keys_.clear();
}

void tJournalKeys::CutBack(int32_t entries) {
  if (entries < entries_) Drop();
}

void tJournalKeys::Start(tTab& t) {
  Drop();
  active_ = true;
  permanent_ = t.DataHead().Count;
  recLength_ = t.RecordLength();
  const auto& elements = t.Head().Elements;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].IndexMode != kIndexUnique) continue;
    const tDetail& d = t.Detail(static_cast<int32_t>(i + 1));
    if (d.Kind == kDetailGroup) continue;
    keys_.push_back({&d, tValues(tKeyOrder{&d})});
  }
}

bool tJournalKeys::Take(int32_t number, int32_t position, const char* record) {
  if (position != 0) {
    if (position != static_cast<int32_t>(imageRecords_.size()) + 1) return false;
    imageRecords_.push_back(number);
    for (tKeyValues& k : keys_) {
      k.Values.emplace(std::string(record + k.Key->Offset, static_cast<size_t>(k.Key->KeyLength)),
                       position);
    }
  }
  versions_[number] = position;
  ++entries_;
  return true;
}

void tJournalKeys::Note(int32_t entry, int32_t number, int32_t position, const char* record) {
  if (!active_ || entry != entries_) return;
  if (!Take(number, position, record)) Drop();
}

tKsStatus tJournalKeys::Sync(tTab& t, const tDiffState& state) {
  const int32_t end = state.EntryCount();
  const int32_t images = state.ImageCount();
  if (!active_ || permanent_ != t.DataHead().Count || recLength_ != t.RecordLength() ||
      entries_ > end || static_cast<int32_t>(imageRecords_.size()) > images) {
    Start(t);
  }
  if (entries_ == end) return kKsOk;
  tDBFile* numbers = t.File(kKindNumbers);
  tDBFile* records = t.File(kKindRecords);
  if (numbers == nullptr || records == nullptr) {
    Drop();
    return kKsIOError;
  }
  tRecUnPacker& packer = t.JournalPacker();
  const int32_t perPiece = std::max(1, kPieceBytes / recLength_);
  std::vector<char> entryBytes;
  std::vector<char> imageBytes;
  std::string record(static_cast<size_t>(recLength_), '\0');
  while (entries_ < end) {
    const int32_t n = std::min(perPiece, end - entries_);
    entryBytes.resize(static_cast<size_t>(n) * kDifferSize);
    tKsStatus st = amReadFile(numbers, static_cast<int32_t>(DifferOffset(entries_)),
                              entryBytes.data(), static_cast<int32_t>(entryBytes.size()));
    // The images of this piece follow each other in the .KDR.
    const auto firstImage = static_cast<int32_t>(imageRecords_.size()) + 1;
    int32_t pieceImages = 0;
    for (int32_t i = 0; st == kKsOk && i < n; ++i) {
      if (DifferToPos(entryBytes.data() + static_cast<size_t>(i) * kDifferSize) != 0) ++pieceImages;
    }
    if (st == kKsOk && firstImage - 1 + pieceImages > images) st = kKsJournalDamaged;
    if (st == kKsOk && pieceImages > 0) {
      imageBytes.resize(static_cast<size_t>(pieceImages) * static_cast<size_t>(recLength_));
      st = amReadFile(records, static_cast<int32_t>(ImageOffset(firstImage, recLength_)),
                      imageBytes.data(), static_cast<int32_t>(imageBytes.size()));
    }
    for (int32_t i = 0; st == kKsOk && i < n; ++i) {
      const char* entry = entryBytes.data() + static_cast<size_t>(i) * kDifferSize;
      const int32_t number = DifferToNum(entry);
      const int32_t position = DifferToPos(entry);
      if (number < 1 || number > state.Total) {
        st = kKsJournalDamaged;
        break;
      }
      if (position != 0) {
        if (position < firstImage || position >= firstImage + pieceImages) {
          st = kKsJournalDamaged;
          break;
        }
        const char* image = imageBytes.data() + static_cast<size_t>(position - firstImage) *
                                                    static_cast<size_t>(recLength_);
        if (packer.UnPack(image, image + recLength_, record.data()) == 0 ||
            RecNumToPos(record.data()) != number) {
          st = kKsJournalDamaged;
          break;
        }
      }
      if (!Take(number, position, record.data())) st = kKsJournalDamaged;
    }
    if (st != kKsOk) {
      Drop();
      return st;
    }
  }
  return kKsOk;
}

int32_t tJournalKeys::Holder(int32_t element, const char* value, int32_t self) const {
  const auto k = std::find_if(keys_.begin(), keys_.end(),
                              [&](const tKeyValues& v) { return v.Key->Number == element; });
  if (k == keys_.end()) return kKsBadOperand;
  const auto range = k->Values.equal_range(
      std::string_view(value, static_cast<size_t>(k->Key->KeyLength)));
  for (auto it = range.first; it != range.second; ++it) {
    const int32_t n = imageRecords_[static_cast<size_t>(it->second - 1)];
    if (n == self) continue;
    const auto version = versions_.find(n);
    if (version != versions_.end() && version->second == it->second) return n;
  }
  return 0;
}
