// `tFDRecProtocol` follows a run and its sub-runs and hands every record
// read by a node right below the root (one that is read record by record)
// to a protocol writer, after the data provider has read it. Reports by
// template keep such a protocol of the records they printed.
#pragma once

#include "core/bus/sbase_class.h"

class tRWFExec;
class tFDItemDS;

// What receives the records: Item's current record is the one just read.
class tRecProtocolWriter : public TSBaseClass {
  KALO_CLASS(tRecProtocolWriter, TSBaseClass)
 public:
  virtual void WriteRecord(tFDItemDS* Item) = 0;
};

class tFDRecProtocol : public TSBaseClass {
  KALO_CLASS(tFDRecProtocol, TSBaseClass)
 public:
  // Follows Exec (and the sub-report executors it makes) before its
  // preparation. Dies with Exec or with Writer, whichever goes first.
  tFDRecProtocol(tRWFExec* Exec, tRecProtocolWriter* Writer);

 private:
  void Follow(tRWFExec* Exec);
  void hnd_ItemMade(TComEvent& event);
  void hnd_SubExecMade(TComEvent& event);
  void hnd_Scan(TComEvent& event);

  tRecProtocolWriter* writer_;
};
