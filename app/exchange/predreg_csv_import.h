// The import of pre-registrations from CSV files: every "*.csv" file of a
// source folder is read line by line into "PREDREG" (TPredRegCSVParser),
// protocolled in "PROT_IMP" (one row a file, "КодЗагруз" 1 when the whole
// file was read and a line of it was imported, else 2) and "IMP_REG" (one row a record line), moved
// into the destination folder and reported in "IMP_FROM_ORG.TXT".
//
// Each record line is one transaction (its addresses, "PREDREG" and
// "IMP_REG"). A line that cannot be posted ends the run and leaves no row:
// the lines before it stay imported, the file keeps "КодЗагруз" 2, its
// report names the line and the lines not imported, the file is still
// moved (so the next run does not import its first lines twice), the
// files after it stay in the source folder, and the error reaches the
// caller. A value that no look-up can take (NUL, a
// character the database's code page lacks) refuses its line only: the
// line is reported with the reason and the next one is read.
#pragma once

#include <string>

#include "platform/rtl/date_time.h"
#include "platform/rtl/variant.h"

class TCustomConnection;
class TPredRegCSVLogger;
class TPredRegCSVParser;
class tProgress;

// What the dialog gives the run.
struct TPredRegCSVImportParams {
  std::string Source;       // with a trailing delimiter
  std::string Destination;  // with a trailing delimiter; created when needed
  Variant AddrReg;          // a key of "ADDR_REG", empty or null for none
};

// Imports one file (see above); a file that does not exist is left alone.
// Progress may be null.
void ImportPredRegCSVFile(TCustomConnection* Connection, TPredRegCSVParser& Parser,
                          TPredRegCSVLogger& Logger, const std::string& FileName,
                          TDateTime StartTime, tProgress* Progress);

// The run after the dialog: the files of Params.Source in the order the
// file system lists them. Progress may be null.
void RunPredRegCSVImport(TCustomConnection* Connection, const TPredRegCSVImportParams& Params,
                         TDateTime StartTime, tProgress* Progress);

// The command slot of ImportPredRegFromCSV (export_commands.h).
inline constexpr char kImportPredRegCSVSlot[] = "ImportPredRegFromCSV";

// The command of the administration menu: the dialog, then the run under a
// progress window; the part of the log the run wrote is shown afterwards,
// also when it failed.
void ImportPredRegFromCSV(TCustomConnection* Connection);
