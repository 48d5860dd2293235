// The main program's log collector: the station's collector with the
// program's masks (logs, settings and the protocols of the export, the
// secure client and the integrity check), the installation details written
// to the information log first, and the database's backup log, which lies
// beside the database and not in the start directory. The program answers
// the question for the collector class with it.
#pragma once

#include <string>
#include <vector>

#include "guestdomain/tools/qrn_log_collector.h"

class TCustomConnection;

class TKaloLogCollector : public TQRNLogCollector {
  KALO_CLASS(TKaloLogCollector, TQRNLogCollector)
 public:
  // Holds the application's database connection (nil without one) and
  // appends the installation details to the information log; a failure to
  // write that log is logged and the collection goes on.
  TKaloLogCollector();
  std::vector<std::string> GetFileMasks() override;
  // The backup log of the database, when there is one, as
  // "{db}/LOGS/archiver.log" of the collection.
  void CollectExternalFiles() override;

 private:
  TCustomConnection* connection_;
};
