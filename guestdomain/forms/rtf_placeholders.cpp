/*
 * Loads an RTF resource and replaces its placeholders with values inserted as they are, so plain
 * text must go through RtfEscape first.
 */
#include "guestdomain/forms/rtf_placeholders.h"

#include "core/sys/resources.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/format.h"

std::string RtfEscape(const std::string& Text) {
  std::string out;
  for (char c : Text) {
    if (c == '\\' || c == '{' || c == '}') out += '\\';
    out += c;
  }
  return out;
}

std::string FilledRtfResource(const std::string& Name,
                              const std::vector<std::pair<std::string, std::string>>& Values) {
  std::string rtf;
  if (!FindAnyModuleResource(RT_RCDATA, Name, &rtf)) {
    throw EResNotFound(Format("Ресурс %s не найден", Name.c_str()));
  }
  for (const auto& [placeholder, value] : Values) {
    // The search resumes behind the inserted value, so a value that contains its own placeholder
    // is not expanded again.
    for (size_t at = rtf.find(placeholder); at != std::string::npos;
         at = rtf.find(placeholder, at + value.size())) {
      rtf.replace(at, placeholder.size(), value);
    }
  }
  return rtf;
}
