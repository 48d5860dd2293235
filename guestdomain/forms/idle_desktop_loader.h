// Opens a saved desktop at the next idle moment, after an export or a check
// has found something the user must look at. A desktop file is open at most
// once: loading it again closes the desktop that showed it before.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TDesktop;
class TDesktopsContainer;
class TIdleAvoidProcessMessages;

class TIdleDesktopLoader : public TSBaseClass {
  KALO_CLASS(TIdleDesktopLoader, TSBaseClass)
 public:
  // Made with new; the caller keeps no reference. It loads once at the next
  // idle pass outside nested message processing and is freed then, or
  // earlier with the connection.
  TIdleDesktopLoader(TCustomConnection* Connection, const std::string& FileName,
                     const std::string& Title);
  ~TIdleDesktopLoader() override;

  // Clears and frees every other desktop of Container marked with the new
  // desktop's file, then marks the new one.
  void DoClosePrevious(TDesktopsContainer* Container, TDesktop* NewDesktop);
  // Shows Message (when set), loads FileName into a new desktop titled
  // Title, closes the previous one when asked; the new desktop.
  virtual TDesktop* LoadDesktop();

  TCustomConnection* Connection;
  std::string FileName;  // in the desktop storage folder "WDS"
  std::string Message;   // a warning shown before loading; set by the caller
  std::string Title;     // empty: the file's name
  bool ClosePrevious = true;

 private:
  void IdleLoadDesktop();
  void hnd_ConnectionFree(TComEvent& Event);

  TIdleAvoidProcessMessages* action_;  // owns this loader
};

// The same, and then every dataset of Table on the new desktop's windows is
// moved to the record RecId (a record just added, which the list shows
// among the others). A window without such a dataset is left as it is.
class TIdleDesktopLoaderWithPositioningOnRecord : public TIdleDesktopLoader {
  KALO_CLASS(TIdleDesktopLoaderWithPositioningOnRecord, TIdleDesktopLoader)
 public:
  TIdleDesktopLoaderWithPositioningOnRecord(TCustomConnection* Connection,
                                            const std::string& FileName, const std::string& Title,
                                            const std::string& Table, const std::string& RecId);
  TDesktop* LoadDesktop() override;

  std::string Table;
  std::string RecId;
};
