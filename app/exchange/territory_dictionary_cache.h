// The codes of the state system "Территория" in which pre-registration CSV
// files give their coded values, mapped to the keys of the local
// dictionaries. Every map is read whole when the cache is made, so a run
// asks each dictionary once, however many lines it imports.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/bus/sbase_class.h"

class TCustomConnection;

class TTerritoryDictionaryCache : public TSBaseClass {
  KALO_CLASS(TTerritoryDictionaryCache, TSBaseClass)
 public:
  // Reads the maps of every dictionary through Connection (which need not
  // outlive the cache). Records hidden from choice are left out. Database
  // errors pass on.
  explicit TTerritoryDictionaryCache(TCustomConnection* Connection);

  // The key of Code in Table, 0 when the code is unknown. Code is compared
  // with the stored codes without regard to letter case.
  // Contract: Table is one of the dictionaries of the cache.
  int32_t Lookup(const std::string& Table, const std::string& Code) const;

 private:
  std::map<std::string, std::map<std::string, int32_t>> tables_;
};
