/*
 * Loads the designer's texts from the module resource on the first look-up and keeps them in a map
 * for the rest of the run, so frxGet reads the resource only once.
 */
#include "dbui/forms/designer/designer_texts.h"

#include <map>

#include "core/sys/resources.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"

namespace {

// Keys that differ only in case count as the same key.
struct TCaseless {
  bool operator()(const std::string& a, const std::string& b) const {
    return CompareText(a, b) < 0;
  }
};

const std::map<std::string, std::string, TCaseless>& Texts() {
  static const auto texts = [] {
    std::map<std::string, std::string, TCaseless> map;
    std::string data;
    // Without the resource the map stays empty and frxGet returns each key unchanged.
    if (!FindModuleResource(TarqksFormsModule(), "RCDATA", "designer_texts.txt", &data)) return map;
    size_t start = 0;
    while (start < data.size()) {
      size_t end = data.find('\n', start);
      if (end == std::string::npos) end = data.size();
      std::string line = data.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      const size_t eq = line.find('=');
      // Only the first "=" splits, so "a=b=c" gives key "a" and text "b=c". Lines with no key are
      // skipped, and emplace keeps the first of duplicate keys.
      if (eq != std::string::npos && eq > 0)
        map.emplace(line.substr(0, eq), os::Utf8ToCp1251(line.substr(eq + 1)));
      start = end + 1;
    }
    return map;
  }();
  return texts;
}

}  // namespace

std::string frxGet(const std::string& Key) {
  const auto& texts = Texts();
  const auto found = texts.find(Key);
  return found != texts.end() ? found->second : Key;
}
