// tResourceStream: a read-only memory stream over a resource of a module
// (core/sys/resources.h), the way stored forms, reports and objects that a
// module carries are read.
//
// A resource is found by its name, upper-cased, or by a numeric identifier,
// which names the resource "#<number>" (the string form of a numeric
// resource name). The stream keeps its own copy of the resource's bytes for
// its lifetime; writing always fails.
#pragma once

#include <cstdint>
#include <string>

#include "core/sys/resources.h"
#include "lib/streams/memory_stream.h"

class tResourceStream : public tCustomMemoryStream {
  KALO_CLASS(tResourceStream, tCustomMemoryStream)
 public:
  // Raise EResNotFound with _SResNotFound and the resource name when the
  // module has no such resource.
  tResourceStream(TModuleHandle instance, const std::string& resName, const char* resType);
  tResourceStream(TModuleHandle instance, int32_t resId, const char* resType);

  TModuleHandle Instance() const { return instance_; }
  const std::string& ResourceName() const { return resName_; }

  // Always fails with _SCantWriteResourceStreamError.
  int32_t Write(const void* buffer, int32_t count) override;
  [[noreturn]] void IOError(const Exception& error) override;

 private:
  void Load(const char* resType);

  TModuleHandle instance_;
  std::string resName_;
  std::string data_;
};
