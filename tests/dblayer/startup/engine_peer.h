// Another station of the test database in a child process: its own engine
// context on the database's TRANS folder, working on one table through the
// engine API alone.
#pragma once

#include <cstdio>
#include <string>

#include "engine/ks.h"

namespace dbtest {

class EnginePeer {
 public:
  // Starts the engine (shared, or exclusive with `exclusive`) and opens the
  // table `table` of the database in `root`/db.
  EnginePeer(const std::string& root, const std::string& station, const std::string& table,
             bool exclusive = false) {
    INIT init;
    init.TempPath = root + "/local-" + station + "/TEMP/DBMSTMP";
    init.StationName = station;
    init.TransPath = root + "/db/TRANS";
    init.Mode = exclusive ? 13 : 5;
    ksCreate(context_);
    Status = ksInit(context_, &init);
    if (Status == 0 && !table.empty())
      Status = ksTableOpen(root + "/db/" + table, "", "", 1, table_);
    if (Status != 0) {
      tErrorInfo info;
      ksExtError(info);
      fprintf(stderr, "peer %s: status %d, class %d, os %d, file %s\n", station.c_str(), Status,
              info.ErrorClass, info.OsCode, info.FileName.c_str());
    }
  }
  ~EnginePeer() {
    if (table_ != nullptr) ksTableClose(table_);
    ksShut(context_);
  }
  EnginePeer(const EnginePeer&) = delete;
  EnginePeer& operator=(const EnginePeer&) = delete;

  int32_t Count() {
    STATT state;
    if (ksTableState(table_, state) != 0) return -1;
    return state.PermCount + state.AddCount - state.DelCount;
  }
  // Takes the table into a transaction of this station.
  int16_t Hold() {
    tHandleAr tables{table_};
    return ksStartTransaction(tables, trans_);
  }
  int16_t Finish() { return ksFinishTransaction(trans_, true); }

  int16_t Status = 0;

 private:
  tKsContextRef context_ = nullptr;
  tKsTable table_ = nullptr;
  tKsTrans trans_ = nullptr;
};

}  // namespace dbtest
