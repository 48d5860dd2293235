// The protocol of one integrity check run on its own, for the checks' tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "tests/support/temp_dir.h"

namespace integritytest {

inline std::string ReadProtocol(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs Item with the protocol open in a fresh file; the protocol's text.
inline std::string Protocol(TAbstractIntegrityCheckItem& Item, tASubd* Database) {
  TempDir dir;
  const std::string path = dir / "SFCHECK.LOG";
  OpenIntegrityLog(path);
  Item.Execute(Database);
  CloseIntegrityLog();
  return ReadProtocol(path);
}

}  // namespace integritytest
