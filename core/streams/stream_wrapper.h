// The base of every stream that stands on another stream: `TStreamWrapper`
// forwards to its base stream and states which of read, write and seek it
// supports; its errors; and the two messages that travel down a stack of
// wrappers (flush request and lock-offset translation).
//
// A wrapper owns its base stream unless KeepBase is set. Stacks are used by
// one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "core/exceptions/exceptions.h"
#include "platform/classes/stream.h"

// Feature numbers, as messages name them; the feature set is a byte with bit
// (1 << feature) for each feature a stream supports.
enum TStreamFeature : int { sfRead = 0, sfWrite = 1, sfSeek = 2 };
constexpr uint8_t FeatureBit(TStreamFeature feature) { return uint8_t(1u << feature); }
constexpr uint8_t kAllStreamFeatures = 7;

// The display names of the features ("чтение", "запись", "позиционирование").
const char* StreamFeatureName(TStreamFeature feature);

// Messages dispatched down a wrapper stack (TSBaseClass::Dispatch, which lets bus handlers see them
// first). Every record begins with its 32-bit number.
constexpr uint32_t kStreamFlushMessage = 0x400;       // write buffered data to the base
constexpr uint32_t kStreamLockOffsetMessage = 0x401;  // add the window start to Offset

struct TStreamFlushMessage {
  uint32_t Msg = kStreamFlushMessage;
};
struct TStreamLockOffsetMessage {
  uint32_t Msg = kStreamLockOffsetMessage;
  int64_t Offset = 0;
};

class EStreamWrapperError : public Exception {
  KALO_EXCEPTION(EStreamWrapperError, Exception)
 public:
  using Exception::Exception;
};

// "Поток класса "<class>" не поддерживает операцию "<feature>"."
class EStreamFeatureUnsupported : public EStreamWrapperError {
  KALO_EXCEPTION(EStreamFeatureUnsupported, EStreamWrapperError)
 public:
  EStreamFeatureUnsupported(const TObject* Stream, TStreamFeature Feature);
};

class TStreamWrapper : public TStream {
  KALO_CLASS(TStreamWrapper, TStream)
 public:
  // Wraps Base (may be nullptr). The wrapper owns Base from now on: it is
  // freed with the wrapper unless KeepBase is set.
  explicit TStreamWrapper(TStream* Base = nullptr);
  ~TStreamWrapper() override;

  TStream* BaseStream() const { return baseStream_; }
  // Replaces the reference only: the old base is neither freed nor flushed.
  void SetBaseStream(TStream* Base) { baseStream_ = Base; }
  bool KeepBase() const { return keepBase_; }
  void SetKeepBase(bool Value) { keepBase_ = Value; }

  int64_t GetSize() override;
  // Sets the base's size; no feature check.
  void SetSize(int64_t NewSize) override;
  // Forward to the base when the feature set has the operation; otherwise
  // raise EStreamFeatureUnsupported.
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  // Without a base, offset 0 answers 0. Without the seek feature only
  // position queries and moves to the current position pass.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;

  // Bits of TStreamFeature; the plain wrapper supports all three.
  virtual uint8_t GetFeatures();

 protected:
  // The base stream; raises EStreamWrapperError "Базовый поток не
  // установлен." when there is none.
  TStream* GetBaseStream();

 private:
  TStream* baseStream_;
  bool keepBase_ = false;
};
