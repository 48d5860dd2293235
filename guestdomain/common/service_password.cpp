#include "guestdomain/common/service_password.h"

#include "core/sys/identity.h"
#include "core/sys/ini_sections.h"
#include "lib/checksum/crc.h"
#include "platform/rtl/text_compare.h"

std::string ServicePasswordOfDay(const std::string& Secret, TDateTime Day) {
  const std::string text = Secret + FormatDateTime("dd.mm.yyyy", Day);
  uint32_t crc = 0;
  crcAssign(crc);
  for (char c : text) crcUpdate(uint8_t(c), crc);
  return std::to_string(crc).substr(0, 6);
}

std::string GetPasswordForCompanyIdDelete(const std::string& Text) {
  std::string secret = Text;
  for (const auto& [key, value] : ReadIniSection(SettingsFileName(), kServicePasswordSection)) {
    if (SameText(key, kServicePasswordKey) && !value.empty()) secret = value;
  }
  return ServicePasswordOfDay(secret, Now());
}
