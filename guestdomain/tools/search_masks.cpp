#include "guestdomain/tools/search_masks.h"

namespace {

std::string Mask(std::string_view Text, bool KeepTrailingBlank) {
  if (Text.empty()) return {};
  std::string mask;
  if (Text.front() != '*') mask += '*';
  for (size_t i = 0; i < Text.size(); ++i) {
    const bool last = i + 1 == Text.size();
    mask += Text[i] == ' ' && !(last && KeepTrailingBlank) ? '*' : Text[i];
  }
  return mask;
}

}  // namespace

std::string FIASWordMask(std::string_view Text) { return Mask(Text, true); }

std::string FederalOrganMask(std::string_view Text) { return Mask(Text, false); }
