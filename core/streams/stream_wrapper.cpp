// The stream wrapper and its errors.
#include "core/streams/stream_wrapper.h"

#include "platform/rtl/format.h"

const char* StreamFeatureName(TStreamFeature feature) {
  static const char* const kNames[] = {"чтение", "запись", "позиционирование"};
  return feature >= sfRead && feature <= sfSeek ? kNames[feature] : "";
}

EStreamFeatureUnsupported::EStreamFeatureUnsupported(const TObject* Stream, TStreamFeature Feature)
    : EStreamWrapperError(Format("Поток класса \"%s\" не поддерживает операцию \"%s\".",
                                 Stream->ClassName().c_str(), StreamFeatureName(Feature))) {}

TStreamWrapper::TStreamWrapper(TStream* Base) : baseStream_(Base) {}

TStreamWrapper::~TStreamWrapper() {
  if (!keepBase_) FreeAndNil(baseStream_);
}

TStream* TStreamWrapper::GetBaseStream() {
  if (baseStream_ == nullptr) throw EStreamWrapperError("Базовый поток не установлен.");
  return baseStream_;
}

int64_t TStreamWrapper::GetSize() { return GetBaseStream()->Size(); }

void TStreamWrapper::SetSize(int64_t NewSize) { GetBaseStream()->SetSize(NewSize); }

int32_t TStreamWrapper::Read(void* Buffer, int32_t Count) {
  if ((GetFeatures() & FeatureBit(sfRead)) == 0) throw EStreamFeatureUnsupported(this, sfRead);
  return GetBaseStream()->Read(Buffer, Count);
}

int32_t TStreamWrapper::Write(const void* Buffer, int32_t Count) {
  if ((GetFeatures() & FeatureBit(sfWrite)) == 0) throw EStreamFeatureUnsupported(this, sfWrite);
  return GetBaseStream()->Write(Buffer, Count);
}

int64_t TStreamWrapper::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (baseStream_ == nullptr && Offset == 0) return 0;
  if ((GetFeatures() & FeatureBit(sfSeek)) == 0) {
    bool query = Offset == 0 && (Origin == soCurrent || Origin == soEnd);
    bool stay = Origin == soBeginning && Offset == Seek(0, soCurrent);
    if (!query && !stay) throw EStreamFeatureUnsupported(this, sfSeek);
  }
  return GetBaseStream()->Seek(Offset, Origin);
}

uint8_t TStreamWrapper::GetFeatures() { return kAllStreamFeatures; }
