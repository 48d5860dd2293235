// The number of handlers of each event on an object's bus list, so that a
// test can check that a start installed and a stop removed exactly its own.
#pragma once

#include <map>
#include <string>

#include "core/bus/bus.h"
#include "core/bus/event_list.h"
#include "core/bus/sbase_class.h"

inline std::map<std::string, int> HandlerCounts(TSBaseClass* Object) {
  std::map<std::string, int> counts;
  TEventList* list = Object->EventList();
  for (int i = 0; list != nullptr && i < list->Count(); ++i) {
    TEventInfo* entry = list->Entry(i);
    int n = 0;
    for (THandlerNode* node = entry->Head(); node != nullptr; node = node->next)
      if (node->handler) ++n;
    if (n != 0) counts[entry->Id()] = n;
  }
  return counts;
}

// The same for the application-wide list.
inline std::map<std::string, int> AppHandlerCounts() { return HandlerCounts(GetAppEventList()); }
