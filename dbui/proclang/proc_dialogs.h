// Record dialogs of the procedural language: a module builds a dialog
// object over a record (its own variables or an existing record) and shows
// it for entry.
//
// The entry form itself is the framework's record entry handler, which
// lives in the widgets library; that library answers ProcRecordEntryProc at
// its start. Without an answer the dialog functions raise error 21, as for
// a function the table does not have.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbui/proclang/proc_lang.h"

class TCustomConnection;
class tIARecord;
class tMemRecord;

// Shows Record for entry in a modal dialog captioned Caption (ANSI); true
// when the user confirmed, the record then holding the entered values.
// Connection may be nullptr.
using TProcRecordEntry = bool (*)(TCustomConnection* Connection, const std::string& Caption,
                                  tIARecord* Record);
extern TProcRecordEntry ProcRecordEntryProc;

// The dialog on a record of somebody else's: the connection, the caption,
// the record and the field mask of FuncExecDialog. Connection and record
// are kept as the module's handles and looked up when the dialog is shown,
// so that one freed in between gives error 4, not a dangling pointer.
class tSimpleDCB : public TObject {
  KALO_CLASS(tSimpleDCB, TObject)
 public:
  tSimpleDCB(uint32_t Connection, std::string Caption, uint32_t Record, uint16_t Mask)
      : Connection(Connection), Caption(std::move(Caption)), Record(Record), Mask(Mask) {}
  // The record to show (error 4 or 7 when it is gone).
  virtual tIARecord* RecordOf(TProcLang& m);
  // Copies the module's values in before the dialog and out after a
  // confirmed one; nothing for a record the dialog does not own.
  virtual void Load(TProcLang& /*m*/) {}
  virtual void Store(TProcLang& /*m*/) {}

  uint32_t Connection;  // 0: none
  std::string Caption;
  uint32_t Record;
  uint16_t Mask;
};

// The dialog over the module's own variables. Its record owns an image of
// its own: a field's values travel between the variable and the image at
// each run of the dialog, so that no address of the data segment is kept
// while the module runs on.
class tDCB : public tSimpleDCB {
  KALO_CLASS(tDCB, tSimpleDCB)
 public:
  // How a field's value lies in its variable: as stored, or as the
  // characters of a string variable (a text up to its NUL; a code of the
  // field's fixed length).
  enum class Form : uint8_t { Value, Text, Code };
  struct Binding {
    int16_t Field;
    uint16_t Offset;  // of the variable
    uint16_t Size;    // the field's stored length
    Form Kind;
  };
  tDCB(uint32_t Connection, std::string Caption, Owned<tMemRecord> Record,
       std::vector<Binding> Bindings);
  ~tDCB() override;
  tIARecord* RecordOf(TProcLang& /*m*/) override;
  void Load(TProcLang& m) override;
  void Store(TProcLang& m) override;

 private:
  Owned<tMemRecord> record_;
  std::vector<Binding> bindings_;
};

// 100: P connection, S title, (W variable offset, S caption, [low, high,]
// initial value, T type) × n, B n → P dialog. The initial values are
// copied into the variables; bounds come exactly for the types of
// InLimitedSet.
void ProcNewDialog(TProcLang& m);
// 149: P record (or table), P connection, S title, W mask → P dialog.
void ProcNewRecDialog(TProcLang& m);
// 95: P dialog → Z, true when confirmed; an empty reference gives 224.
void FuncExecDialog(TProcLang& m);
