// tResourceStream.
#include "lib/streams/resource_stream.h"

#include <memory>

#include "platform/rtl/format.h"

// Looks a resource up in a module, copies its bytes into data_ and lets the inherited reading and
// seeking work on that copy. Both constructors settle the name first, because Load uses it for the
// lookup and the error text.
tResourceStream::tResourceStream(TModuleHandle instance, const std::string& resName,
                                 const char* resType)
    : instance_(instance), resName_(UpperResourceName(resName)) {
  Load(resType);
}

tResourceStream::tResourceStream(TModuleHandle instance, int32_t resId, const char* resType)
    : instance_(instance), resName_("#" + std::to_string(resId)) {
  // An id of 42 is looked up as "#42".
  Load(resType);
}

void tResourceStream::Load(const char* resType) {
  if (!FindModuleResource(instance_, resType != nullptr ? resType : "", resName_, &data_)) {
    throw EResNotFound(Format(_SResNotFound, resName_.c_str()));
  }
  // The base now points into data_, so the string must not be changed afterwards.
  SetPointer(data_.data(), static_cast<int32_t>(data_.size()));
}

int32_t tResourceStream::Write(const void*, int32_t) {
  IOError(EStreamError(_SCantWriteResourceStreamError));
  return 0;  // IOError raises; an override that does not writes nothing
}

void tResourceStream::IOError(const Exception& error) {
  std::unique_ptr<Exception> decorated = error.Clone();
  decorated->SetMessage(Format(_SResourceStreamError, error.Message().c_str(),
                               ModuleFileName(instance_).c_str(), resName_.c_str()));
  tCustomMemoryStream::IOError(*decorated);
}
