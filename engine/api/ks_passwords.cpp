// Changing a table's read and write passwords in its head file.
#include <string>

#include "engine/api/api_call.h"
#include "engine/api/table_by_name.h"
#include "engine/base/cipher.h"
#include "engine/io/am_files.h"
#include "engine/tables/head_edit.h"
#include "engine/tables/head_format.h"
#include "engine/tables/table_status.h"

namespace {

// Only the head, which stays open while the table is, exclusively; a wrong
// write password fails the open.
constexpr uint32_t kModePassword = kOpenHeadOnly | kOpenStrictPassword;

enum : size_t { kSlotRead = 1, kSlotWrite = 2 };

// Opens table `name` with its read and write passwords and puts the image
// of `newPswd` into password slot `slot` of its head file, the rest of the
// file as it was.
int16_t ChangePassword(const std::string& name, const std::string& readPswd,
                       const std::string& writePswd, const std::string& newPswd, size_t slot) {
  return KsApiCall([&] {
    return OnTable(name, readPswd, writePswd, kModePassword, [&](tTab* t) -> tKsStatus {
      tDBFile* f = t->File(kKindHead);
      const int32_t length = f != nullptr ? amFileLength(f) : -1;
      if (length < static_cast<int32_t>(kTableHeadSize)) return kKsHeadDamaged;
      std::string bytes(static_cast<size_t>(length), '\0');
      if (amReadFile(f, 0, bytes.data(), length) != kKsOk) return kKsIOError;
      tPSWD image{};
      amPreparePswd(image, newPswd);
      bytes.replace(HeadPswdOffset(slot), sizeof image.bytes,
                    reinterpret_cast<const char*>(image.bytes), sizeof image.bytes);
      return amReplaceTableHead(t->HeadFileName(), bytes);
    });
  });
}

}  // namespace

int16_t ksChangeReadPassword(const std::string& name, const std::string& writePswd,
                             const std::string& readPswd, const std::string& newPswd) {
  return ChangePassword(name, readPswd, writePswd, newPswd, kSlotRead);
}

int16_t ksChangeWritePassword(const std::string& name, const std::string& readPswd,
                              const std::string& writePswd, const std::string& newPswd) {
  return ChangePassword(name, readPswd, writePswd, newPswd, kSlotWrite);
}
