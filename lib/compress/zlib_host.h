// TZlibHost over a concrete stream family: the class library's TStream and
// the component framework's tStream both offer Position, Size, SetPosition,
// Read and WriteBuffer, so one template serves both compression-stream
// variants. ECompress / EDecompress are the variant's exception classes;
// `kLogged` marks them for the program log as the TStream variant does.
#pragma once

#include <functional>
#include <string>

#include "core/exceptions/exceptions.h"
#include "lib/compress/zlib_codec.h"
#include "platform/rtl/format.h"

inline constexpr char _SCompressError[] = "Ошибка при сжатии, код (%d).";
inline constexpr char _SDecompressError[] = "Ошибка при развертывании, код (%d).";

template <class Stream, class ECompress, class EDecompress, bool kLogged>
class TZlibHostOf final : public TZlibHost {
 public:
  // `stream` is not owned and must outlive the host.
  explicit TZlibHostOf(Stream* stream) : stream_(stream) {}

  int64_t InnerPosition() override { return stream_->Position(); }
  int64_t InnerSize() override { return stream_->Size(); }
  void InnerSeek(int64_t position) override { stream_->SetPosition(position); }
  int32_t InnerRead(void* buffer, int32_t count) override { return stream_->Read(buffer, count); }
  void InnerWrite(const void* buffer, int32_t count) override {
    stream_->WriteBuffer(buffer, count);
  }
  [[noreturn]] void DeflateFailed(int code) override {
    Raise(ECompress(Format(_SCompressError, code)));
  }
  [[noreturn]] void InflateFailed(int code) override {
    Raise(EDecompress(Format(_SDecompressError, code)));
  }
  void BufferDone() override {
    if (onBuffer) onBuffer();
  }
  [[noreturn]] void HeaderMissing() override {
    if (onHeaderMissing) onHeaderMissing();
    InflateFailed(Z_BUF_ERROR);
  }

  // Called after each buffer (the component framework's idle turn and
  // progress event); empty by default.
  std::function<void()> onBuffer;
  // Called, when set, to raise the variant's own error for a missing header;
  // when it returns, the inflate error is raised.
  std::function<void()> onHeaderMissing;

 private:
  template <class E>
  [[noreturn]] static void Raise(E e) {
    if constexpr (kLogged) {
      throw ELog(std::move(e), 1);
    } else {
      throw e;
    }
  }

  Stream* stream_;
};
