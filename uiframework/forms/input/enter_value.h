// The dialog that asks for one value: a field of an in-memory record of the
// data layer shown in one input frame, with "Принять" and "Отказ". The
// dialog edits a copy of the record, which the caller takes back after OK;
// a related-object field takes any typed key and lists every record, also
// those marked as hidden.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TCustomConnection;
class TCustomForm;
class TDBEditFrame;
class TMeridDB_Record;
class tIARecord;
class tSimTable;

// The form resource of the dialog in this library (FormsModule).
inline constexpr char kEnterValueForm[] = "{B8B38D20-AC04-4E8B-A570-D5E277EDDD30}";

class tEnterValueHandler : public TSBaseClass {
  KALO_CLASS(tEnterValueHandler, TSBaseClass)
 public:
  // Record is copied (the caller's stays untouched); FieldNumber counts
  // from 1. A missing form resource or part raises the loader's error.
  tEnterValueHandler(TCustomConnection* Connection, const std::string& Caption, int16_t FieldNumber,
                     tIARecord* Record);
  ~tEnterValueHandler() override;

  // Edits the value in the modal dialog; true for OK (the copy posted).
  bool ShowForm();
  // The copy being edited, owned by the handler.
  tIARecord* GetRecord() const;

  TCustomForm* Form() const { return form_; }
  TMeridDB_Record* DataSet() const { return dataSet_; }
  TDBEditFrame* EditFrame() const { return editFrame_; }

 private:
  void FocusValue(TObject* Sender);

  TCustomForm* form_ = nullptr;
  tSimTable* table_ = nullptr;
  TMeridDB_Record* dataSet_ = nullptr;
  TDBEditFrame* editFrame_ = nullptr;
};
