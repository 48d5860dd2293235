// Data streams over arrays, bit maps and unions.
#include "engine/bitset/data_streams.h"

#include <algorithm>
#include <cstring>

#include "engine/base/exceptions.h"
#include "engine/varray/varray.h"

bool tADS::LabelSeek(const void*) {
  result_ = 0;
  return true;
}

tVArrayDS::tVArrayDS(tVArray* array, bool ownsArray) : array_(array), ownsArray_(ownsArray) {}

tVArrayDS::~tVArrayDS() {
  if (ownsArray_) FreeObject(array_);
}

int tVArrayDS::CompareLabels(const void* a, const void* b, int mode) {
  return compare_ ? compare_(a, b, mode) : array_->Compare()(a, b);
}

bool tVArrayDS::LabelSeek(const void* label) {
  const int32_t size = array_->DataSize();
  if (label == nullptr) {
    prevLabel_.clear();
    start_ = 0;
    end_ = size;
    result_ = 0;
  } else if (positional_) {
    std::memcpy(&start_, label, 4);
    // Whole items inside the array: any other position would read outside it.
    start_ = std::clamp(start_, 0, size);
    start_ -= start_ % array_->ItemSize();
    end_ = size;
    result_ = 0;
  } else {
    // Without any compare the previous label could not even be compared.
    if (!compare_ && !array_->Compare()) throw EKSCException(kKsBadOperand);
    // Labels come in ascending order: a greater one continues after the
    // previous match; any other starts again from the beginning.
    const bool restart = prevLabel_.empty() || CompareLabels(label, prevLabel_.data(), 0) <= 0;
    int32_t from = 0;
    if (!restart) from = labelMode_ == kLabelEqual ? end_ : start_;
    const auto* key = static_cast<const char*>(label);
    prevLabel_.assign(key, key + array_->ItemSize());
    // The stream's compare is passed for this search only: the array may
    // outlive the stream and must not keep a method bound to it.
    const tCmpMethod compare =
        compare_ ? tCmpMethod::Bind<&tVArrayDS::LabelCompare>(this) : array_->Compare();
    int32_t first = from;
    int32_t last = size;
    const int16_t r =
        array_->FindValue(label, compare, true, last, first, labelMode_ == kLabelEqual);
    result_ = r;
    if (r < 0) {
      start_ = end_ = from;
      return false;
    }
    if (labelMode_ == kLabelEqual) {
      start_ = first;
      end_ = r == 0 ? last : first;
    } else {
      start_ = r == 3 ? size : first;
      end_ = size;
    }
    if (start_ >= end_) {
      result_ = 3;
      return false;
    }
    return true;
  }
  if (start_ >= end_) {
    result_ = 3;
    return false;
  }
  return true;
}

void tVArrayDS::StartScan() {
  if (end_ < 0) end_ = array_->DataSize();
  array_->StartScanPos(0, start_, end_);
  cur_ = array_->GetNext();
}

const void* tVArrayDS::GetNext() {
  cur_ = array_->GetNext();
  return cur_;
}

bool tBitsToNumDS::LabelSeek(const void* label) {
  const int32_t size = array_->DataSize();
  seeked_ = true;
  if (label == nullptr) {
    labelMode_ = kLabelFrom;
    nextNum_ = 0;
    start_ = 0;
    end_ = size;
    limitNum_ = size * 8;
  } else {
    int32_t n;
    std::memcpy(&n, label, 4);
    n = std::max(n, 0);
    nextNum_ = n;
    start_ = std::min(n / 8, size);
    end_ = labelMode_ == kLabelEqual ? std::min(start_ + 1, size) : size;
    limitNum_ = labelMode_ == kLabelEqual ? n + 1 : size * 8;
  }
  seekNum_ = nextNum_;
  seekLimit_ = limitNum_;
  result_ = start_ < end_ ? 0 : 3;
  return start_ < end_;
}

void tBitsToNumDS::StartScan() {
  if (!seeked_) LabelSeek(nullptr);
  // Every scan starts at the positioned number again, so a stream can be
  // scanned more than once (a union restarts its members).
  nextNum_ = seekNum_;
  limitNum_ = seekLimit_;
  array_->StartScanPos(0, start_, end_);
  byteNo_ = start_ - 1;
  curByte_ = nullptr;
  GetNext();
}

const void* tBitsToNumDS::GetNext() {
  cur_ = nullptr;
  while (nextNum_ < limitNum_) {
    const int32_t want = nextNum_ >> 3;
    while (byteNo_ < want) {
      curByte_ = static_cast<const uint8_t*>(array_->GetNext());
      if (curByte_ == nullptr) {
        limitNum_ = nextNum_;
        return nullptr;
      }
      ++byteNo_;
    }
    const int bit = nextNum_ & 7;
    if ((*curByte_ >> bit) == 0) {
      nextNum_ = (want + 1) * 8;  // no set bit left in this byte
      continue;
    }
    const bool set = (*curByte_ >> bit) & 1;
    curNum_ = nextNum_++;
    if (set) {
      cur_ = &curNum_;
      return cur_;
    }
  }
  return nullptr;
}

tUnionDS::tUnionDS(Owned<tADS> first, Owned<tADS> second) {
  member_[0] = std::move(first);
  member_[1] = std::move(second);
}

bool tUnionDS::LabelSeek(const void* label) {
  bool any = false;
  for (auto& m : member_) {
    m->SetLabelMode(labelMode_);
    any = m->LabelSeek(label) || any;
  }
  result_ = any ? 0 : 3;
  return any;
}

void tUnionDS::StartScan() {
  for (auto& m : member_) m->StartScan();
  current_ = 0;
  Choose();
}

const void* tUnionDS::GetNext() {
  if (cur_ != nullptr) member_[current_]->GetNext();
  Choose();
  return cur_;
}

void tUnionDS::Choose() {
  const void* mine = member_[current_]->Cur();
  const void* other = member_[1 - current_]->Cur();
  if (mine == nullptr || (other != nullptr && compare_(other, mine, 1) < 0)) {
    current_ = 1 - current_;
    mine = other;
  }
  cur_ = mine;
}
