// Module resources for the object library (resource_stream.h).
#include "lib/objects/resource_stream.h"

#include <algorithm>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "core/text/short_str.h"
#include "platform/rtl/format.h"

namespace objlib {
tResourceStream::tResourceStream(TModuleHandle module, const std::string& name,
                                 const std::string& type) {
  const std::string upper = UpperResourceName(name);
  if (!FindModuleResource(module, type, upper, &data_)) {
    throw ELog(EError(Format("Ресурс \"%s\" отсутствует в модуле \"%s\".", upper.c_str(),
                             ModuleFileName(module).c_str())),
               1);
  }
  size_ = static_cast<int32_t>(std::min<size_t>(data_.size(), INT32_MAX));
}

void tResourceStream::Read(void* buffer, uint16_t count) {
  if (position_ < 0 || int64_t{position_} + count > size_) RaiseException(kStReadError, 0);
  if (count > 0) std::memcpy(buffer, data_.data() + position_, count);
  position_ += count;
}

void tResourceStream::Seek(int32_t position) {
  tStream::Seek(position);
  if (position_ > size_) RaiseException(kStReadError, 0);
}

void tResourceStream::Truncate() { RaiseException(kStError, 0); }

void tResourceStream::Write(const void*, uint16_t) { RaiseException(kStWriteError, 0); }

Owned<tResourceStream> GetForLoad(TModuleHandle module, const std::string& name, bool mustExist) {
  if (!mustExist && !FindModuleResource(module, RT_OBJECT, UpperResourceName(name), nullptr))
    return nullptr;
  return MakeOwned<tResourceStream>(module, name, RT_OBJECT);
}

tSObject* Get(TModuleHandle module, const std::string& name, bool mustExist) {
  auto stream = GetForLoad(module, name, mustExist);
  return stream == nullptr ? nullptr : stream->Get();
}

tStringCollection* GetStrList(uint32_t first, int count, TModuleHandle module) {
  Owned<tStringCollection> list = MakeOwned<tStringCollection>(8, 8);
  for (int i = 0; i < count; ++i) {
    std::string text;
    FindResourceString(module, first + static_cast<uint32_t>(i), &text);
    if (text.size() > 255) text.resize(255);
    list->AtInsert(list->Count(), NewShortStr(text));
  }
  return list.release();
}

}  // namespace objlib
