/*
 * Works out the display width of a code field.
 */
#include "dblayer/records/field_widths.h"

#include "core/exceptions/exceptions.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"

uint8_t CodeTextWidth(const FieldInfoType& info, const std::string& fieldName) {
  // Size 3 with Characteristic 2 gives 3 x 3 - 1 = 8; Size 0 gives -1, which is raised to 0.
  int width = info.Size * (info.Characteristic + 1) - 1;
  if (width < 0) width = 0;
  if (width > 255) {
    RaiseAnnounced(
        ELog(EError(::Format("Поле кода \"%s\": ширина его текста (%d) больше 255 символов.",
                             fieldName.c_str(), width)),
             1));
  }
  return static_cast<uint8_t>(width);
}
