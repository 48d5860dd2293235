// The base of every import of XML files: it runs the file source over the
// incoming folder, hands each XML file to ProcessFile and records the
// verdict, and always ends by writing its protocol, also when a step raised.
#pragma once

#include <functional>
#include <string>

#include "core/bus/sbase_class.h"
#include "guestdomain/common/log_writer.h"
#include "guestdomain/import/import_file_source.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/object.h"

class TBaseXMLImporter : public TSBaseClass {
  KALO_CLASS(TBaseXMLImporter, TSBaseClass)
 public:
  // The log is LogFileName in the start directory; the folders are names of
  // sub-folders of the start directory. Derived constructors must call
  // CreateFileSource (InstanceFileSource is virtual and cannot be reached
  // from here).
  TBaseXMLImporter(TObject* Connection, const std::string& LogFileName);

  // Prepares, processes every file, writes the protocol. A progress window
  // with Title appears after two seconds when the application offers one.
  // Exceptions of ProcessFile or WriteToLog go on after the protocol is
  // written (or tried).
  void Execute();
  // Each message of the file source as a log item, then a blank line when
  // there was one. The log must be open.
  void WriteFileSourceErrors();
  // Opens the log, runs Body and closes the log, also when Body raised;
  // then a failure to close is dropped, Body's error being the one to tell.
  void WriteLogWith(const std::function<void()>& Body);

  TObject* Connection = nullptr;  // not owned
  std::string Title;
  TDateTime StartTime = 0;
  Owned<TLogWriter> Log;
  Owned<TImportFileSource> FileSource;

 protected:
  void CreateFileSource(const std::string& InDirName, const std::string& SaveDirName,
                        const std::string& ErrorDirName);
  // True when FileName was imported.
  virtual bool ProcessFile(const std::string& FileName) = 0;
  virtual Owned<TImportFileSource> InstanceFileSource(const std::string& InDirName,
                                                      const std::string& SaveDirName,
                                                      const std::string& ErrorDirName);
  // Initializes the file source; false when there is nothing to import.
  virtual bool Prepare(tProgress* Progress);
  virtual void WriteToLog() = 0;
};
