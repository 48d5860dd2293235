// The dialog of the scans cleaner: the state of the last backup with a
// button for a new one, and the scans a chosen storage period would delete.
// Its values live in a one-row memory record bound to the edits, whose
// validator refuses a period below 12 months (a hint while it is typed, an
// error with the period focused when OK posts the record).
// Confirmed while scans are to be deleted, it schedules the cleaning at idle
// time (TIdleExecuteScansCleaner).
#pragma once

#include <optional>
#include <string>

#include "platform/rtl/date_time.h"
#include "platform/widgets/forms.h"
#include "uiframework/input/field_validator.h"

class TDataSet;
class TDataSource;
class TField;
class TMeridDB_Connection;

inline constexpr char kScansCleanerDialogLayout[] = "{0B323419-9FF8-4EFD-8128-BCF4DA81A2BD}";

class TScansCleanerDialog : public TFrame {
  KALO_CLASS(TScansCleanerDialog, TFrame)
 public:
  // Fills the dialog from the database and its settings.
  explicit TScansCleanerDialog(TMeridDB_Connection* Connection);

  // Reads the backup and the scans again.
  void Fill();
  // The storage period changed: the period to delete or none.
  void StoragePeriodChanged();
  // Whether OK may close the dialog: the record passes its checks, and the
  // user consents when scans are to be deleted (messages shown).
  bool CanAccept();

  TDataSet* Record() const { return FRecord; }
  TDataSource* RecordSource() const { return FSource; }
  TField* RecordField(const char* Name) const;

  template <class T>
  T* Part(const char* Name) const {
    return static_cast<T*>(PartByName(Name));
  }

  TMeridDB_Connection* Connection;
  bool DeleteScans = false;
  int32_t StoragePeriod = 0;
  TDateTime CutoffDate = 0;                // valid while DeleteScans
  std::optional<TDateTime> FirstScanDate;  // "Удалить сканы с"

 private:
  TControl* PartByName(const char* Name) const;
  void ArchiveClick(TObject* Sender);
  void hnd_PeriodChange(TComEvent& Event);

  TDataSet* FRecord = nullptr;     // the frame's
  TDataSource* FSource = nullptr;  // the frame's
};

// "Срок хранения сканов" may not be shorter than 12 months.
class TScansCleanerValidator : public TFieldValidator {
  KALO_CLASS(TScansCleanerValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateField(TField* Field, bool Interactive, bool WholeRecord) override;
};

// Shows the dialog modally; true when it was confirmed. On OK the cleaning
// is scheduled, or "Нет сканов для чистки" is shown when there is nothing to
// delete.
bool ShowScansCleanerDialog(TMeridDB_Connection* Connection);
