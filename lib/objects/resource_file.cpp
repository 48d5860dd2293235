// The library's resource file (resource_file.h).
#include "lib/objects/resource_file.h"

#include <algorithm>
#include <cstring>

#include "core/containers/items_array.h"
#include "core/exceptions/exceptions.h"
#include "lib/objects/collection_format.h"
#include "lib/objects/dos_stream.h"
#include "lib/objects/resource_file_format.h"
#include "platform/rtl/coding.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

namespace objlib {
namespace {

bool KeyLess(const std::string& a, const std::string& b) { return CompareText(a, b) < 0; }

void WriteShort(tStream& s, std::string_view text) {
  const auto n = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
  s.WriteByte(n);
  if (n > 0) s.Write(text.data(), n);
}

}  // namespace

void FreeResLabel(tResLabel*& label) {
  delete label;
  label = nullptr;
}

tResourceFile::tResourceFile(tStream* stream) : stream_(stream) {
  if (stream_ == nullptr) throw ELog(EError("Некорректный поток при создании ресурсного файла"), 1);
  try {
    const int32_t start = stream_->GetPos();
    base_ = FindBase();
    if (base_ < 0) {
      base_ = start;
      indexOffset_ = kResHeaderSize;
      label_ = std::make_unique<tResLabel>();
      return;
    }
    ReadIndex();
    ReadLabel();
  } catch (...) {
    FreeObject(stream_);
    throw;
  }
}

tResourceFile::~tResourceFile() {
  if (modified_) LogFailureOf("Ресурсный файл не сохранён", [&] { Flush(); });
  FreeObject(stream_);
}

int32_t tResourceFile::FindBase() {
  const int64_t size = stream_->GetSize();
  int64_t base = stream_->GetPos();
  for (int step = 0; step < kResMaxSearchSteps; ++step) {
    if (base < 0 || base + 8 > size) return -1;
    char head[8];
    stream_->Seek(static_cast<int32_t>(base));
    stream_->Read(head, 8);
    const std::string_view sig(head, 2), sub(head + 2, 2);
    const int64_t value = DecodeFixed32(head + 4);
    int64_t next;
    if (sig == "FB" && sub == "PR") {
      return static_cast<int32_t>(base);
    } else if (sig == "FB" && sub == "BL") {
      next = base - (value - 8);
    } else if (sig == "FB" && sub == "HF") {
      next = base - 16;
    } else if (sig == "NB" && sub == "02") {
      next = base - value;
    } else if (sig == "NE") {
      next = size - 8;
    } else if (sig == "MZ") {
      if (base + 62 > size) return -1;
      char image[54];
      stream_->Read(image, 54);
      next = DecodeFixed16(image + 60 - 8);
    } else {
      return -1;
    }
    // Every step must move, or crafted links could keep the search going.
    if (next == base) return -1;
    base = next;
  }
  return -1;
}

void tResourceFile::ReadIndex() {
  const int64_t streamSize = stream_->GetSize();
  stream_->Seek(base_ + 4);
  const int64_t size = stream_->ReadLong();
  const int64_t indexOffset = stream_->ReadLong();
  if (indexOffset < kResHeaderSize || indexOffset > size ||
      base_ + size + kResBackLinkSize > streamSize) {
    stream_->RaiseException(kStReadError, 0);
  }
  stream_->Seek(static_cast<int32_t>(base_ + indexOffset));
  const auto count = static_cast<int16_t>(stream_->ReadWord());
  if (count < 0) stream_->RaiseException(kStReadError, 0);
  stream_->ReadWord();  // limit
  stream_->ReadWord();  // delta
  for (int i = 0; i < count; ++i) {
    Entry e;
    e.Pos = static_cast<int32_t>(stream_->ReadLong());
    e.Size = static_cast<int32_t>(stream_->ReadLong());
    e.Key = stream_->ReadShortStr();
    if (e.Pos < 0 || e.Size < 0 || base_ + int64_t{e.Pos} + e.Size > streamSize) {
      stream_->RaiseException(kStReadError, 0);
    }
    index_.push_back(std::move(e));
  }
  stream_->ReadByte();  // duplicates
  // New data goes past the stored back link, so that the stored index stays
  // whole until a new one replaces it.
  indexOffset_ = static_cast<int32_t>(size + kResBackLinkSize);
}

void tResourceFile::ReadLabel() {
  const int i = Find(std::string(kResLabelName));
  if (i < 0) {
    label_ = std::make_unique<tResLabel>();
    return;
  }
  auto label = std::make_unique<tResLabel>();
  try {
    auto s = GetStream(i);
    const uint8_t n = s->ReadByte();
    std::string stamp(n, '\0');
    if (n > 0) s->Read(stamp.data(), n);
    if (stamp == kResStamp) {
      s->Read(label->Data.data(), kResLabelReserved);
      for (auto& text : label->Strings) text = s->ReadShortStr();
    } else {
      label.reset();
    }
  } catch (const EStreamException&) {
    label.reset();
  }
  label_ = std::move(label);
  index_.erase(index_.begin() + i);
}

int tResourceFile::Find(const std::string& key) const {
  for (size_t i = 0; i < index_.size(); ++i) {
    if (SameText(index_[i].Key, key)) return static_cast<int>(i);
  }
  return -1;
}

std::string tResourceFile::KeyAt(int index) const {
  return index >= 0 && index < Count() ? index_[index].Key : std::string();
}

bool tResourceFile::Exist(const std::string& key) const { return Find(key) >= 0; }

Owned<tPartStream> tResourceFile::GetStream(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  const Entry& e = index_[index];
  return MakeOwned<tPartStream>(stream_, base_ + e.Pos, e.Size);
}

Owned<tPartStream> tResourceFile::GetStream(const std::string& key) { return GetStream(Find(key)); }

tSObject* tResourceFile::Get(const std::string& key) {
  auto s = GetStream(key);
  return s == nullptr ? nullptr : s->Get();
}

template <typename WriteFn>
void tResourceFile::PutData(const std::string& key, WriteFn write) {
  std::string stored = key.substr(0, 255);
  int i = Find(stored);
  const bool added = i < 0;
  if (added) {
    // The stored index counts its entries in 16 bits, as collections do.
    if (index_.size() >= static_cast<size_t>(kMaxCollectionSize)) {
      TItemsArray::Error(kCollOverflowError, static_cast<int>(index_.size()));
    }
    auto at =
        std::lower_bound(index_.begin(), index_.end(), stored,
                         [](const Entry& e, const std::string& k) { return KeyLess(e.Key, k); });
    i = static_cast<int>(at - index_.begin());
    index_.insert(at, Entry{0, 0, stored});
  }
  const int32_t start = indexOffset_;
  modified_ = true;
  try {
    stream_->Seek(base_ + start);
    write();
  } catch (...) {
    LogFailureOf("Позиция ресурсного файла", [&] { indexOffset_ = stream_->GetPos() - base_; });
    if (added) index_.erase(index_.begin() + i);
    throw;
  }
  indexOffset_ = stream_->GetPos() - base_;
  index_[i].Pos = start;
  index_[i].Size = indexOffset_ - start;
}

void tResourceFile::Put(const std::string& key, tSObject* obj) {
  PutData(key, [&] { stream_->Put(obj); });
}

void tResourceFile::PutStream(const std::string& key, tStream& source) {
  PutData(key, [&] { stream_->MoveFrom(source, stream_->GetPos(), source.GetSize(), 0); });
}

void tResourceFile::PutFrom(tResourceFile& source, const std::string& key,
                            const std::string& newKey) {
  auto s = source.GetStream(key);
  if (s != nullptr) PutStream(newKey, *s);
}

void tResourceFile::Delete(const std::string& key) {
  const int i = Find(key);
  if (i < 0) return;
  index_.erase(index_.begin() + i);
  modified_ = true;
}

void tResourceFile::DeleteAll() {
  index_.clear();
  modified_ = true;
}

void tResourceFile::WriteLabel() {
  WriteShort(*stream_, kResStamp);
  const tResLabel empty;
  const tResLabel& label = label_ != nullptr ? *label_ : empty;
  stream_->Write(label.Data.data(), kResLabelReserved);
  for (const auto& text : label.Strings) WriteShort(*stream_, text);
}

void tResourceFile::WriteIndex() {
  const auto count = static_cast<int16_t>(index_.size());
  stream_->WriteWord(static_cast<uint16_t>(count));
  stream_->WriteWord(static_cast<uint16_t>(std::max(count, kResIndexLimit)));
  stream_->WriteWord(static_cast<uint16_t>(kResIndexDelta));
  for (const Entry& e : index_) {
    stream_->WriteLong(static_cast<uint32_t>(e.Pos));
    stream_->WriteLong(static_cast<uint32_t>(e.Size));
    WriteShort(*stream_, e.Key);
  }
  stream_->WriteByte(0);  // no duplicates
}

void tResourceFile::Flush() {
  if (!modified_) return;
  const std::string labelKey(kResLabelName);
  const bool addLabel = Find(labelKey) < 0;
  if (addLabel) PutData(labelKey, [&] { WriteLabel(); });
  struct DropLabel {
    tResourceFile* file;
    bool active;
    ~DropLabel() {
      if (!active) return;
      const int i = file->Find(std::string(kResLabelName));
      if (i >= 0) file->index_.erase(file->index_.begin() + i);
    }
  } drop{this, addLabel};

  stream_->Seek(base_ + indexOffset_);
  WriteIndex();
  const int32_t size = stream_->GetPos() - base_;
  stream_->Write(kResBackLinkMagic.data(), 4);
  stream_->WriteLong(static_cast<uint32_t>(size + kResBackLinkSize));
  // The new index and back link are in place before the header points at
  // them; until then the header still names the previous index.
  stream_->Flush();
  stream_->Seek(base_);
  stream_->Write(kResHeaderMagic.data(), 4);
  stream_->WriteLong(static_cast<uint32_t>(size));
  stream_->WriteLong(static_cast<uint32_t>(indexOffset_));
  stream_->Flush();
  indexOffset_ = size + kResBackLinkSize;
  modified_ = false;
}

tStream* tResourceFile::SwitchTo(tStream* stream, bool pack) {
  const int32_t newBase = stream->GetPos();
  std::vector<Entry> moved = index_;
  int32_t end = indexOffset_;
  if (pack) {
    end = kResHeaderSize;
    for (Entry& e : moved) {
      stream->MoveFrom(*stream_, newBase + end, e.Size, base_ + e.Pos);
      e.Pos = end;
      end += e.Size;
    }
  } else {
    stream->MoveFrom(*stream_, newBase, indexOffset_, base_);
  }
  tStream* old = stream_;
  stream_ = stream;
  base_ = newBase;
  index_ = std::move(moved);
  indexOffset_ = end;
  modified_ = true;
  return old;
}

void tResourceFile::Pack() {
  const int32_t oldBase = base_;
  auto* temp = new tTempStream(std::string());
  tStream* old = nullptr;
  try {
    old = SwitchTo(temp, true);
  } catch (...) {
    FreeObject(temp);
    throw;
  }
  // The file now works on the copy; the old stream is ours until it is
  // taken back.
  try {
    old->Seek(oldBase);
    old->Truncate();
    Owned<tStream> copy(SwitchTo(old, true));
  } catch (...) {
    FreeObject(old);
    throw;
  }
}

}  // namespace objlib
