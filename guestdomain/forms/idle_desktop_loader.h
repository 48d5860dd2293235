// Opens a saved desktop at the next idle moment, after an export or a check
// has found something the user must look at, optionally with the list of
// one table positioned on a record. A desktop file is open at most once:
// loading it again closes the desktop that showed it before.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TDataSet;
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
  // Shows Message (when set), closes the file's desktop opened before when
  // asked (its windows' names are the new ones'), loads FileName into a new
  // desktop titled Title and marks it; the new desktop.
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

// Moves the open DataSet (an engine table's) to the record whose physical
// number RecordPosition gives: its place in the current selection. Text
// that is no number raises the conversion error; a record outside the
// selection leaves the dataset where it is.
void PositionOnPhysicalRecord(TDataSet* DataSet, const std::string& RecordPosition);

// Positions DataSet when it opens next, then frees itself; it also goes when
// the dataset goes first. Made with new; the caller keeps no reference.
class TDoPositionAfterOpen : public TSBaseClass {
  KALO_CLASS(TDoPositionAfterOpen, TSBaseClass)
 public:
  TDoPositionAfterOpen(TDataSet* DataSet, const std::string& RecordPosition);
  ~TDoPositionAfterOpen() override;

  std::string RecordPosition;

 private:
  void hnd_AfterOpen(TComEvent& Event);

  TDataSet* dataSet_;
};

// Loads the desktop and positions the list of TableName on the record of
// physical number RecordPosition, at once when its dataset is open, else
// when it opens. The desktop must hold such a list (the last one counts).
class TIdleDesktopLoaderWithPositioningOnRecord : public TIdleDesktopLoader {
  KALO_CLASS(TIdleDesktopLoaderWithPositioningOnRecord, TIdleDesktopLoader)
 public:
  TIdleDesktopLoaderWithPositioningOnRecord(TCustomConnection* Connection,
                                            const std::string& FileName,
                                            const std::string& TableName,
                                            const std::string& RecordPosition,
                                            const std::string& Title);

  TDesktop* LoadDesktop() override;

  std::string TableName;
  std::string RecordPosition;  // a physical record number as text
};
