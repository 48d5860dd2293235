// The dialog of the scans cleaner: the state of the last backup with a
// button for a new one, and the scans a chosen storage period would delete.
// Confirmed while scans are to be deleted, it schedules the cleaning at idle
// time (TIdleExecuteScansCleaner).
#pragma once

#include <optional>
#include <string>

#include "platform/rtl/date_time.h"
#include "platform/widgets/forms.h"

class TMeridDB_Connection;

inline constexpr char kScansCleanerDialogLayout[] = "{0B323419-9FF8-4EFD-8128-BCF4DA81A2BD}";

class TScansCleanerDialog : public TFrame {
  KALO_CLASS(TScansCleanerDialog, TFrame)
 public:
  // Fills the dialog from the database and its settings.
  explicit TScansCleanerDialog(TMeridDB_Connection* Connection);

  // Reads the backup and the scans again.
  void Fill();
  // The storage period typed changed: the period to delete or none.
  void StoragePeriodChanged();
  // Whether OK may close the dialog: a period of at least 12 months, and
  // the user's consent when scans are to be deleted (messages shown).
  bool CanAccept();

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
  void PeriodChange(TObject* Sender);
};

// Shows the dialog modally; true when it was confirmed. On OK the cleaning
// is scheduled, or "Нет сканов для чистки" is shown when there is nothing to
// delete.
bool ShowScansCleanerDialog(TMeridDB_Connection* Connection);
