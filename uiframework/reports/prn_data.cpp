#include "uiframework/reports/prn_data.h"

#include <algorithm>

#include "core/streams/cache_routines.h"

void tPrnData::Clear() {
  text_.clear();
  stream_.reset();
  size_ = pos_ = contentEnd_ = 0;
}

void tPrnData::Write(std::string_view Text) {
  const size_t last = Text.find_last_not_of(' ');
  if (last != std::string_view::npos) contentEnd_ = size_ + static_cast<int64_t>(last) + 1;
  if (stream_ == nullptr && text_.size() + Text.size() >= kPrnDataMemoryLimit) {
    stream_.reset(CreateTempFileStream(16, 2048));
    stream_->WriteBuffer(text_.data(), static_cast<int32_t>(text_.size()));
    text_.clear();
    text_.shrink_to_fit();
  }
  if (stream_ != nullptr) {
    stream_->Seek(size_, soBeginning);
    stream_->WriteBuffer(Text.data(), static_cast<int32_t>(Text.size()));
  } else {
    text_.append(Text);
  }
  size_ += static_cast<int64_t>(Text.size());
}

void tPrnData::Assign(std::string_view Text) {
  Clear();
  Write(Text);
}

std::string tPrnData::Read(int64_t From, size_t Count) {
  if (stream_ == nullptr) return text_.substr(static_cast<size_t>(From), Count);
  std::string bytes(Count, '\0');
  stream_->Seek(From, soBeginning);
  stream_->ReadBuffer(bytes.data(), static_cast<int32_t>(Count));
  return bytes;
}

std::string tPrnData::TakePart(size_t Width) {
  if (pos_ >= size_) return {};
  const size_t left = static_cast<size_t>(size_ - pos_);
  // Two more, so that a CR LF right after the width is seen whole.
  std::string part = Read(pos_, std::min(Width + 2, left));
  const size_t cr = part.find("\r\n");
  if (cr != std::string::npos && cr <= Width) {
    part.resize(cr);
    pos_ += static_cast<int64_t>(cr) + 2;
    return part;
  }
  if (part.size() > Width) part.resize(Width);
  pos_ += static_cast<int64_t>(part.size());
  return part;
}

std::string tPrnData::TakeRest() {
  if (pos_ >= size_) return {};
  std::string rest = Read(pos_, static_cast<size_t>(size_ - pos_));
  pos_ = size_;
  return rest;
}
