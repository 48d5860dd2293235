/*
 * Collects rendered text in memory and spills it to the end of a temporary file once 64 KiB have
 * gathered; copying the body out first writes what is still in memory, so the copy is complete and
 * in order.
 */
#include "lib/rtf/stream_render.h"

#include <algorithm>

#include "lib/streams/file_stream.h"

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

tAStreamRender::tAStreamRender() {
  body_ = new tTempFileStream(std::string(), ".tmp",
                              kStreamCreateAlways | kStreamReadWrite | kStreamShareExclusive);
}

tAStreamRender::~tAStreamRender() { FreeObject(body_); }

void tAStreamRender::AddData(const std::string& Text) {
  buffer_ += Text;
  if (buffer_.size() >= kBufferSize) WriteBuffer();
}

void tAStreamRender::WriteBuffer() {
  if (buffer_.empty()) return;
  body_->SetPosition(body_->GetSize());
  body_->WriteBuffer(buffer_.data(), static_cast<int32_t>(buffer_.size()));
  buffer_.clear();
}

void tAStreamRender::WriteBodyTo(TStream& Out) {
  WriteBuffer();
  std::string chunk(kBufferSize, '\0');
  body_->SetPosition(0);
  for (int32_t left = body_->GetSize(); left > 0;) {
    int32_t n = std::min<int32_t>(left, static_cast<int32_t>(kBufferSize));
    body_->ReadBuffer(chunk.data(), n);
    Out.WriteBuffer(chunk.data(), n);
    left -= n;
  }
}

// Both places count: text shorter than 64 KiB can sit in the buffer while the file still has size
// 0.
bool tAStreamRender::BodyEmpty() { return buffer_.empty() && body_->GetSize() == 0; }
