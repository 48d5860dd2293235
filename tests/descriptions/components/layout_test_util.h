// Helpers of the layout tests: join items made in one line.
#pragma once

#include <string>

#include "descriptions/components/fields_layout.h"

namespace layouttest {

inline tJoinItem* AddJoin(TJoinInfo* info, const std::string& source, const std::string& target,
                          const std::string& alias = std::string()) {
  auto* item = new tJoinItem(info);
  item->SetSource(source);
  item->SetTarget(target);
  item->SetAlias(alias);
  return item;
}

}  // namespace layouttest
