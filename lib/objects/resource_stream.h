// The object library's read-only stream over a module resource
// (core/sys/resources.h), and the loaders that read stored objects and
// string-table strings from the program's modules.
#pragma once

#include <cstdint>
#include <string>

#include "core/sys/resources.h"
#include "lib/objects/stream.h"
#include "lib/objects/string_collections.h"

namespace objlib {

class tResourceStream : public tStream {
  KALO_CLASS(tResourceStream, tStream)
 public:
  // The resource `name` (upper-cased) of `type`; a missing one is EError
  // "Ресурс "<name>" отсутствует в модуле "<module>"." (logged).
  tResourceStream(TModuleHandle module, const std::string& name, const std::string& type);

  // Beyond the size: -3 (Seek sets the position first). Read-only: Write is
  // -4, Truncate -1.
  void Read(void* buffer, uint16_t count) override;
  void Seek(int32_t position) override;
  void Truncate() override;
  void Write(const void* buffer, uint16_t count) override;

 private:
  std::string data_;
};

// The stream over the module's resource of stored objects; nil when it is
// absent and !mustExist.
Owned<tResourceStream> GetForLoad(TModuleHandle module, const std::string& name, bool mustExist);
// The object stored in that resource (the caller owns it); nil when absent
// and !mustExist.
tSObject* Get(TModuleHandle module, const std::string& name, bool mustExist);
// The string-table strings first .. first + count - 1 of the module, in id
// order, each cut at 255 characters (a missing one is empty).
tStringCollection* GetStrList(uint32_t first, int count, TModuleHandle module = kMainModule);

}  // namespace objlib
