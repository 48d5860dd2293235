// Loads records straight into a new engine table's permanent part with its
// indexes built, as a table stands after maintenance: the set-up of the
// benchmarks over large tables. A failure stops the program.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dblayer/startup/table_files.h"
#include "descriptions/schema/schema_def.h"
#include "engine/ks.h"

namespace bench {

// `count` records into the (created, not opened) table `t`: fill(i,
// addresses of the fields in the zeroed record).
template <class Fill>
void LoadTable(TSubSchema* t, int count, Fill fill) {
  const std::string name = SubSchFullName(true, t);
  tKsTable handle = nullptr;
  tElementArray elements;
  if (ksTableOpen(name, "", "", 0x1200, handle) != 0 || ksTableElementList(handle, elements) != 0) {
    std::abort();
  }
  ksTableClose(handle);
  size_t length = 3;
  for (const ELEMENT& e : elements) length = std::max<size_t>(length, 3u + e.Pos + e.Size);
  int next = 0;
  auto supply = [&](char* row) -> int32_t {
    if (next >= count) return 0;
    std::memset(row + 3, 0, length - 3);  // the engine numbers the record in its first 3 bytes
    std::vector<char*> at;
    for (const ELEMENT& e : elements) at.push_back(row + 3 + e.Pos);
    fill(next++, at);
    return 1;
  };
  auto method = tAddFunc::FromFunctionPointer(
      [](void* data, char* row) { return (*static_cast<decltype(supply)*>(data))(row); }, &supply);
  if (ksLoadRecords(name, "", "", kLoadBuildIndexes, method, count) < 0) std::abort();
}

}  // namespace bench
