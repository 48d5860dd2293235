// The record packers: plain, format 0/1 (and journal images), format 2.
#include "engine/tables/rec_packer.h"

#include <algorithm>
#include <cstring>

#include "core/text/strings.h"
#include "engine/base/ks_types.h"
#include "engine/tables/table.h"

namespace {

constexpr char kBlank = ' ';

bool HasKey(const tPSWD& p) { return amPswdAddr(&p) != nullptr; }

// Stores the text of `len` bytes at `text`; returns the bytes written.
int32_t PackText(const char* text, int32_t len, char* out) {
  const int32_t n = TrimLen(text, len);
  std::memcpy(out, text, static_cast<size_t>(n));
  if (n == len) return n;
  out[n] = 0;
  return n + 1;
}

// Copies `n` stored bytes from src + pos to `out` (when given), deciphering
// with `key` every byte from record offset 3 on.
void CopyPlain(const char* src, int32_t pos, int32_t n, const PASS* key, char* out) {
  if (out == nullptr) return;
  std::memcpy(out, src + pos, static_cast<size_t>(n));
  if (key == nullptr) return;
  for (int32_t i = std::max(0, 3 - pos); i < n; ++i) {
    out[i] = static_cast<char>(out[i] ^ key->key[(pos + i) % 8]);
  }
}

// Reads a stored text of field length `len` at `pos` of [src, end): up to a
// plain zero byte (consumed) or `len` bytes; the rest of `out` (when given)
// is filled with blanks. False when the source ends first.
bool TakeText(const char* src, const char* end, int32_t& pos, int32_t len, const PASS* key,
              char* out) {
  // Worked case: a field of 10 with only 'A' 'B' 'C' 0 left gives within = 4 and n = 3; seven
  // blanks are filled in and pos moves by 4. With four letters and no zero left, the text is cut
  // off and the result is false.
  const int32_t left = static_cast<int32_t>(end - src) - pos;
  int32_t n = 0;
  if (key == nullptr) {
    // A plain text's end is its first zero byte within the field's length.
    const int32_t within = std::min(len, std::max(left, 0));
    const void* zero = std::memchr(src + pos, 0, static_cast<size_t>(within));
    n = zero != nullptr ? static_cast<int32_t>(static_cast<const char*>(zero) - (src + pos))
                        : within;
    if (zero == nullptr && within < len) return false;
  } else {
    // The end mark is enciphered as well, so each byte is deciphered before the test for zero. The
    // check against `left` comes first to keep the read inside the source.
    while (n < len) {
      if (n >= left) return false;
      const int32_t at = pos + n;
      if ((static_cast<uint8_t>(src[at]) ^ key->key[at % 8]) == 0) break;
      ++n;
    }
  }
  CopyPlain(src, pos, n, key, out);
  if (out != nullptr && n < len) std::memset(out + n, kBlank, static_cast<size_t>(len - n));
  // The zero byte is stepped over only when the text was shorter than its field; a full-length
  // text has none.
  pos += n < len ? n + 1 : n;
  return true;
}

}  // namespace

tPackSpec PackSpecOf(const tTab& table) {
  tPackSpec spec;
  const int32_t fields = table.Head().FieldCount();
  // The bound is inclusive because detail 0 is the record number, so F fields give F + 1 entries.
  // Substrings and groups are not packed: they only overlay field bytes.
  for (int32_t i = 0; i <= fields; ++i) {
    const tDetail& d = table.Detail(i);
    spec.Details.push_back({d.Type, d.KeyLength, d.DefaultCompressed});
  }
  spec.RecLength = table.RecordLength();
  spec.Format = table.DataHead().Format;
  spec.DataKey = table.DataKey();
  spec.Defaults = table.DataHead().Defaults;
  return spec;
}

// Plain ----------------------------------------------------------------------

void tRecUnPacker::SetSpec(const tPackSpec& spec) {
  spec_ = spec;
  // needed_ has one flag per detail of the former description, so it must be dropped here; callers
  // set their ranges again after SetSpec.
  needed_.clear();
  offsets_.clear();
  int32_t offset = 0;
  for (const tPackDetail& d : spec_.Details) {
    offsets_.push_back(offset);
    offset += d.Length;
  }
}

void tRecUnPacker::SetNeeded(const std::vector<std::pair<int32_t, int32_t>>& ranges) {
  needed_.clear();
  if (ranges.empty()) return;
  needed_.assign(spec_.Details.size(), false);
  for (size_t i = 0; i < spec_.Details.size(); ++i) {
    const int32_t from = offsets_[i];
    const int32_t to = from + spec_.Details[i].Length;
    for (const auto& [low, high] : ranges) {
      // Both ranges are half open, so touching is not overlapping: a detail at 3..13 is not needed
      // for the range [13, 15), but it is for [12, 15). One shared byte marks the whole detail.
      if (low < to && from < high) needed_[i] = true;
    }
  }
}

// Only the pointer is kept. The overrides also reset their walk, so a new record must be set
// through this method, even when the same buffer is filled again.
void tRecUnPacker::SetRec(const char* record, int32_t length) {
  rec_ = record;
  recLen_ = length;
}

bool tRecUnPacker::Get(int32_t detail, char* value) {
  if (detail < 0 || detail >= DetailCount()) return false;
  const int32_t len = LengthOf(detail);
  const int32_t at = offsets_[static_cast<size_t>(detail)];
  if (rec_ == nullptr || at + len > recLen_) {
    std::memset(value, IsText(detail) ? kBlank : 0, static_cast<size_t>(len));
    return false;
  }
  std::memcpy(value, rec_ + at, static_cast<size_t>(len));
  return true;
}

int32_t tRecUnPacker::UnPack(const char* src, const char* srcEnd, char* record) {
  if (srcEnd - src < spec_.RecLength) return 0;
  std::memcpy(record, src, static_cast<size_t>(spec_.RecLength));
  return spec_.RecLength;
}

int32_t tRecUnPacker::Pack(const char* record, char* packed) {
  std::memcpy(packed, record, static_cast<size_t>(spec_.RecLength));
  return spec_.RecLength;
}

// Format 0 and 1 ---------------------------------------------------------------

void tKDTRecUnPacker::SetSpec(const tPackSpec& spec) {
  tRecUnPacker::SetSpec(spec);
  layout_.clear();
  layoutDetail_.clear();
  if (whole_) {
    layout_.push_back(spec_.RecLength);
    layoutDetail_.push_back(0);
  } else {
    for (int32_t i = 0; i < DetailCount(); ++i) {
      const int32_t len = LengthOf(i);
      if (IsText(i)) {
        layout_.push_back(-len);
        layoutDetail_.push_back(i);
      } else if (!layout_.empty() && layout_.back() > 0) {
        layout_.back() += len;
      } else {
        layout_.push_back(len);
        layoutDetail_.push_back(i);
      }
    }
  }
  ciphered_ = HasKey(spec_.DataKey) && (spec_.Format == 0 || whole_);
  // This prepares the part of the key that all records share; KeyFor works on a copy and puts in
  // the number of the record at hand.
  if (ciphered_) amInitPswd(spec_.DataKey, 1, spec_.RecLength, cipher_);
  walkDetail_ = 0;
  walkPos_ = 0;
}

void tKDTRecUnPacker::KeyFor(int32_t number, PASS& key) const {
  key = cipher_;
  key.c1 = number;
  amMakeKey(key);
}

int32_t tKDTRecUnPacker::Pack(const char* record, char* packed) {
  int32_t pos = 0;
  int32_t from = 0;
  for (const int32_t entry : layout_) {
    if (entry > 0) {
      std::memcpy(packed + pos, record + from, static_cast<size_t>(entry));
      pos += entry;
      from += entry;
    } else {
      pos += PackText(record + from, -entry, packed + pos);
      // The entry is negative, so subtracting it moves `from` forward by the field's full length,
      // while `pos` grew only by the stored bytes.
      from -= entry;
    }
  }
  if (ciphered_) {
    PASS key;
    // The number is read from the unpacked record and stays plain in the packed one, since a
    // reader needs it to make the same key.
    KeyFor(RecNumToPos(record), key);
    amCryptData(packed + kRecFNumSize, kRecFNumSize, static_cast<uint32_t>(pos) - kRecFNumSize,
                key);
  }
  return pos;
}

int32_t tKDTRecUnPacker::UnPack(const char* src, const char* srcEnd, char* record) {
  const auto size = static_cast<int32_t>(srcEnd - src);
  // The number must be complete before RecNumToPos reads it to make the key.
  if (size < static_cast<int32_t>(kRecFNumSize)) return 0;
  PASS key;
  if (ciphered_) KeyFor(RecNumToPos(src), key);
  const PASS* k = ciphered_ ? &key : nullptr;
  int32_t pos = 0;
  int32_t to = 0;
  for (size_t e = 0; e < layout_.size(); ++e) {
    const int32_t entry = layout_[e];
    if (entry > 0) {
      if (size - pos < entry) return 0;
      CopyPlain(src, pos, entry, k, record + to);
      pos += entry;
      to += entry;
    } else {
      // A text nobody reads is only walked over.
      char* out = Needed(layoutDetail_[e]) ? record + to : nullptr;
      if (!TakeText(src, srcEnd, pos, -entry, k, out)) return 0;
      to -= entry;
    }
  }
  return pos;
}

bool tKDTRecUnPacker::Take(int32_t detail, const char* src, const char* end, int32_t& pos,
                           const PASS* key, char* out) const {
  const int32_t len = LengthOf(detail);
  if (!Fixed(detail)) return TakeText(src, end, pos, len, key, out);
  if (end - src - pos < len) return false;
  CopyPlain(src, pos, len, key, out);
  pos += len;
  return true;
}

void tKDTRecUnPacker::SetRec(const char* record, int32_t length) {
  tRecUnPacker::SetRec(record, length);
  walkDetail_ = 0;
  walkPos_ = 0;
  // The key is made once per record and reused by every Get. For a record too short to hold its
  // number the old key remains, but the walk then fails at detail 0 before a value is returned.
  if (ciphered_ && length >= static_cast<int32_t>(kRecFNumSize))
    KeyFor(RecNumToPos(record), recKey_);
}

bool tKDTRecUnPacker::Get(int32_t detail, char* value) {
  if (detail < 0 || detail >= DetailCount()) return false;
  const char* end = rec_ + std::max(recLen_, 0);
  const PASS* key = ciphered_ ? &recKey_ : nullptr;
  // Texts vary in stored length, so a detail is found only by passing those before it. Reading in
  // ascending order costs one pass over the record; asking for an earlier detail, or the same one
  // twice, restarts from 0.
  if (detail < walkDetail_) {
    walkDetail_ = 0;
    walkPos_ = 0;
  }
  bool ok = rec_ != nullptr;
  while (ok && walkDetail_ < detail) ok = Take(walkDetail_++, rec_, end, walkPos_, key, nullptr);
  // On success the walk stands just behind the detail read, ready for the next one.
  if (ok && Take(detail, rec_, end, walkPos_, key, value)) {
    walkDetail_ = detail + 1;
    return true;
  }
  walkDetail_ = DetailCount();  // a broken record: start again next time
  std::memset(value, IsText(detail) ? kBlank : 0, static_cast<size_t>(LengthOf(detail)));
  return false;
}

// Format 2 -------------------------------------------------------------------

void tKDTNewRecUnPacker::SetSpec(const tPackSpec& spec) {
  tRecUnPacker::SetSpec(spec);
  const auto compressed = std::count_if(spec_.Details.begin(), spec_.Details.end(),
                                        [](const tPackDetail& d) { return d.Compressed; });
  // One bit per compressed detail, rounded up to bytes: 8 need one byte, 9 need two.
  bitmapSize_ = static_cast<int32_t>((compressed + 7) / 8);
  // Values are compared with the defaults record; a short one never matches.
  spec_.Defaults.resize(static_cast<size_t>(spec_.RecLength), '\0');
  // Standing past the last detail makes the first Get restart, which sets the position behind the
  // bitmap.
  walkDetail_ = DetailCount();
}

int32_t tKDTNewRecUnPacker::MaxRecSize() const {
  // An upper bound: the bitmap and full fields plus one byte for each detail after the number.
  // With RecLength 20, three details and a 1-byte bitmap it gives 23.
  return spec_.RecLength + DetailCount() - 1 + bitmapSize_;
}

int32_t tKDTNewRecUnPacker::Pack(const char* record, char* packed) {
  // Bits are only ever set below, never cleared, so the bitmap has to start as zeros.
  std::memset(packed, 0, static_cast<size_t>(bitmapSize_));
  int32_t pos = bitmapSize_;
  int32_t bit = 0;
  for (int32_t i = 0; i < DetailCount(); ++i) {
    const int32_t len = LengthOf(i);
    const char* value = record + offsets_[static_cast<size_t>(i)];
    if (spec_.Details[static_cast<size_t>(i)].Compressed) {
      // The bit number is used up by every compressed detail, equal to its default or not; a
      // reader counts the same way. The eleventh such detail has k = 10 and owns bit 2 of byte 1.
      const int32_t k = bit++;
      // The whole field is compared, padding included, so a text that differs only in bytes after
      // a zero is stored rather than left out.
      if (std::memcmp(value, spec_.Defaults.data() + offsets_[static_cast<size_t>(i)],
                      static_cast<size_t>(len)) == 0) {
        packed[k / 8] = static_cast<char>(packed[k / 8] | (1 << (k % 8)));
        continue;
      }
    }
    if (IsText(i)) {
      pos += PackText(value, len, packed + pos);
    } else {
      std::memcpy(packed + pos, value, static_cast<size_t>(len));
      pos += len;
    }
  }
  return pos;
}

bool tKDTNewRecUnPacker::Take(int32_t detail, const char* src, const char* end, int32_t& pos,
                              int32_t& bit, char* out) const {
  const int32_t len = LengthOf(detail);
  if (spec_.Details[static_cast<size_t>(detail)].Compressed) {
    // Counted even when the value is merely skipped, otherwise the details behind it would test
    // the wrong bits.
    const int32_t k = bit++;
    if ((static_cast<uint8_t>(src[k / 8]) & (1 << (k % 8))) != 0) {
      if (out != nullptr) {
        std::memcpy(out, spec_.Defaults.data() + offsets_[static_cast<size_t>(detail)],
                    static_cast<size_t>(len));
      }
      // A value taken from the defaults uses no stored bytes, so `pos` stays where it is.
      return true;
    }
  }
  if (IsText(detail)) return TakeText(src, end, pos, len, nullptr, out);
  if (end - src - pos < len) return false;
  CopyPlain(src, pos, len, nullptr, out);
  pos += len;
  return true;
}

int32_t tKDTNewRecUnPacker::UnPack(const char* src, const char* srcEnd, char* record) {
  if (srcEnd - src < bitmapSize_) return 0;
  int32_t pos = bitmapSize_;
  int32_t bit = 0;
  for (int32_t i = 0; i < DetailCount(); ++i) {
    // Fixed details are always written; a text nobody needs is walked with no output, which still
    // advances `pos` and `bit`.
    char* out = !IsText(i) || Needed(i) ? record + offsets_[static_cast<size_t>(i)] : nullptr;
    if (!Take(i, src, srcEnd, pos, bit, out)) return 0;
  }
  return pos;
}

void tKDTNewRecUnPacker::SetRec(const char* record, int32_t length) {
  tRecUnPacker::SetRec(record, length);
  walkDetail_ = DetailCount();
}

bool tKDTNewRecUnPacker::Get(int32_t detail, char* value) {
  if (detail < 0 || detail >= DetailCount()) return false;
  const char* end = rec_ + std::max(recLen_, 0);
  // Take reads bitmap bytes without a bounds check of its own, so a record shorter than the bitmap
  // is refused here.
  bool ok = rec_ != nullptr && recLen_ >= bitmapSize_;
  if (ok && detail < walkDetail_) {
    // Detail, position and bit number describe one place together and must be reset together; the
    // first stored value lies right behind the bitmap.
    walkDetail_ = 0;
    walkPos_ = bitmapSize_;
    walkBit_ = 0;
  }
  while (ok && walkDetail_ < detail)
    ok = Take(walkDetail_++, rec_, end, walkPos_, walkBit_, nullptr);
  if (ok && Take(detail, rec_, end, walkPos_, walkBit_, value)) {
    walkDetail_ = detail + 1;
    return true;
  }
  // The walk may have stopped halfway through the record, so its position is given up and the next
  // Get begins again.
  walkDetail_ = DetailCount();
  std::memset(value, IsText(detail) ? kBlank : 0, static_cast<size_t>(LengthOf(detail)));
  return false;
}
