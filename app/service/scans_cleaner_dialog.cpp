/*
 * Asks for a storage period, shows which scans it would delete and, on OK, starts their cleaning.
 * Fill loads the database's figures into a one-row memory record, and StoragePeriodChanged turns
 * the period held there into DeleteScans and CutoffDate. It runs again at each change of the
 * period field, so the captions and these members stay in step. OK goes through TDialogGate to
 * CanAccept, which validates the record and asks for consent; ShowScansCleanerDialog reads the
 * members once the modal loop has ended.
 */
#include "app/service/scans_cleaner_dialog.h"

#include <filesystem>

#include "app/common/calendar.h"
#include "app/service/scans_cleaner.h"
#include "app/workspace/app_module.h"
#include "core/sys/message_box.h"
#include "dbui/backup/archive_options.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/forms/backup/archive_utils.h"
#include "dbui/settings/ks_settings.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/closers/modal_post_on_close.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kPeriodField[] = "СрокСканов";

void SetDate(TField* Field, const std::optional<TDateTime>& Date) {
  if (Date) {
    Field->SetAsDateTime(*Date);
  } else {
    Field->Clear();
  }
}

// The first match wins: a recorded backup file that cannot be found outranks a recent backup. An
// empty name skips the file test, since there is no file to look for.
std::string BackupMessage(TMeridDB_Connection* Connection, const std::string& File) {
  if (!File.empty() && !std::filesystem::exists(File))
    return "Файл резервной копии не найден или недоступен с этой рабочей станции. Проверьте "
           "настройки резервного копирования.";
  if (WasArchiveRecentlyCreated(Connection))
    return "Резервное копирование недавно выполнялось, и чистку можно при необходимости "
           "запускать сразу.";
  return "Перед выполнением чистки сканов необходимо создать резервную копию базы данных.";
}

// Goes through every selected row and keeps the smallest date, so the rows may come in any order.
// Rows without a date are skipped; when no row has one the result is nullopt, which
// StoragePeriodChanged takes as nothing to delete.
std::optional<TDateTime> OldestScanDate(TMeridDB_Connection* Connection) {
  Owned<TDataSet> rows(SelectByReqStr(Connection, kScansTable, "", {kScansChangeDateField}));
  std::optional<TDateTime> oldest;
  for (rows->First(); !rows->Eof(); rows->Next()) {
    TField* field = rows->FieldByName(kScansChangeDateField);
    if (field->IsNull()) continue;
    if (!oldest || field->AsDateTime() < *oldest) oldest = field->AsDateTime();
  }
  return oldest;
}

}  // namespace

TScansCleanerDialog::TScansCleanerDialog(TMeridDB_Connection* ConnectionObject)
    : TFrame(nullptr), Connection(ConnectionObject) {
  LoadComponentFromResource(this, KaloAppModule(), kScansCleanerDialogLayout);
  FSource = As<TDataSource>(FindComponentByName(this, "DataSource_ScansCleaner", false));
  auto* record = As<TMemoryDataSet>(FindComponentByName(this, "MemoryDataSet_ScansCleaner", false));
  record->set_Connection(Connection);
  record->Open();
  FRecord = record;
  new TScansCleanerValidator(GetRecordController(FRecord));
  // Gives the record its single row, in insert state, so that Fill can assign the fields.
  FRecord->Insert();
  Part<TControl>("Button_Archive")
      ->SetOnClick(TNotifyEvent::Bind<&TScansCleanerDialog::ArchiveClick>(this));
  // Installed before Fill, so that the period Fill assigns already reaches the handler.
  InstallEventHandler(RecordField(kPeriodField), kEvFieldChange,
                      TComEventHandler::Bind<&TScansCleanerDialog::hnd_PeriodChange>(this));
  Fill();
}

TControl* TScansCleanerDialog::PartByName(const char* Name) const {
  return static_cast<TControl*>(
      FindComponentByName(const_cast<TScansCleanerDialog*>(this), Name, false));
}

TField* TScansCleanerDialog::RecordField(const char* Name) const {
  return FRecord->FieldByName(Name);
}

void TScansCleanerDialog::Fill() {
  const std::string file = ReadStringSettingFromDB(Connection, "archiver.success.file_name");
  RecordField("ФайлАрхива")->SetAsString(file);
  Part<TControl>("Label_ArchiveMessage")->SetCaption(BackupMessage(Connection, file));
  Part<TControl>("Label_CleanMessage")
      ->SetCaption(IsScansCleaningRecommended(Connection)
                       ? "Чистка сканов давно не выполнялась. Укажите срок хранения сканов и "
                         "запустите чистку. Сканы, срок хранения которых истёк, будут удалены."
                       : "Чистка сканов на данный момент необязательна, но при необходимости её "
                         "можно запустить вручную.");
  // Has to be read before the period is assigned below, because StoragePeriodChanged compares the
  // cutoff with it.
  FirstScanDate = OldestScanDate(Connection);
  SetDate(RecordField("ДатаС"), FirstScanDate);
  TDateTime previous = 0;
  SetDate(RecordField("ДатаЧистки"),
          TryReadDateTimeSettingFromDB(Connection, kScansPreviousKey, previous)
              ? std::optional<TDateTime>(DateOf(previous))
              : std::nullopt);
  // Whole megabytes with the fraction cut off: 1.9 shows as 1, and less than one megabyte as 0.
  RecordField("РазмерСканов")
      ->SetAsString(Format("%d", int(GetTableFilesSize(Connection, kScansTable) / kMegabyte)));
  // The field's change runs StoragePeriodChanged; the same value again
  // changes nothing, so it runs here as well.
  RecordField(kPeriodField)->SetAsInteger(ReadScansStoragePeriod(Connection));
  StoragePeriodChanged();
}

void TScansCleanerDialog::StoragePeriodChanged() {
  TField* period = RecordField(kPeriodField);
  // An empty period counts as 0 here; the validator deals with it when OK is pressed.
  StoragePeriod = period->IsNull() ? 0 : period->AsInteger();
  const std::optional<TDateTime> cutoff = GetScansCutoffDate(Connection, StoragePeriod);
  // Only the days are compared, and the same day still counts. With the oldest scan on the 10th, a
  // cutoff on the 10th at any hour deletes, while one on the 9th leaves nothing to clean. A
  // missing cutoff or no dated scan also means nothing.
  DeleteScans = cutoff && FirstScanDate && !(DateOf(*cutoff) < DateOf(*FirstScanDate));
  // Keeps the cutoff as it was computed, time included; only the date shown to the user is cut to
  // the day.
  CutoffDate = DeleteScans ? *cutoff : 0;
  SetDate(RecordField("ДатаПо"),
          DeleteScans ? std::optional<TDateTime>(DateOf(*cutoff)) : FirstScanDate);
  Part<TControl>("GroupBox_Period")
      ->SetCaption(DeleteScans ? "Будут удалены сканы за период" : "Нет сканов для чистки");
  for (const char* name : {"DBEditFrame_DateFrom", "DBEditFrame_DateTo"})
    Part<TControl>(name)->SetVisible(DeleteScans);
  Part<TControl>("Label_NoScans")->SetVisible(!DeleteScans);
}

bool TScansCleanerDialog::CanAccept() {
  // What is typed but not yet in the record counts.
  FRecord->UpdateRecord();
  try {
    GetRecordController(FRecord)->ValidateRecord();
  } catch (EAbortValidation&) {
    return false;  // shown, with the field focused
  }
  // Worked out again from the record as validated, so that the question below and the values the
  // caller reads belong to the period the user confirmed.
  StoragePeriodChanged();
  // With nothing to delete there is nothing to consent to, so the dialog closes without the
  // question. Answering No keeps it open.
  return !DeleteScans ||
         ScansCleanerBox(
             "На время чистки сканов работа с базой данных будет невозможна.\r\n\r\nЗапустить "
             "чистку сканов сейчас?",
             kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}

void TScansCleanerDialog::ArchiveClick(TObject*) {
  ArchivateDBWithOptsDlg(Connection);
  // Refreshes the backup message after the archive dialog. It reloads the other fields too, so the
  // period goes back to the one from the settings.
  Fill();
}

void TScansCleanerDialog::hnd_PeriodChange(TComEvent& Event) {
  PassEvent(Event);
  StoragePeriodChanged();
}

void TScansCleanerValidator::DoValidateField(TField* Field, bool Interactive, bool WholeRecord) {
  TFieldValidator::DoValidateField(Field, Interactive, WholeRecord);
  if (Field->FieldName() != kPeriodField) return;
  // Comes before the comparison, so that an empty period is treated as a missing value and not as
  // a number that is too small.
  TRequiredFieldValidator::ValidateField(Field);
  if (Field->AsInteger() < kMinScansStoragePeriod)
    throw EAbortValidation(
        Format("Срок хранения сканов не может быть менее %d месяцев.", kMinScansStoragePeriod),
        Field);
}

namespace {

// Keeps OK from closing the dialog until the frame accepts.
struct TDialogGate : TObject {
  TScansCleanerDialog* Frame = nullptr;
  void CloseQuery(TObject* Sender, bool& CanClose) {
    auto* form = static_cast<TCustomForm*>(Sender);
    // Only OK is checked. Any other way of closing leaves CanClose as it came, so a wrong period
    // does not keep the user in the dialog.
    if (form->ModalResult() == mrOk) CanClose = Frame->CanAccept();
  }
};

}  // namespace

bool ShowScansCleanerDialog(TMeridDB_Connection* Connection) {
  auto* frame = new TScansCleanerDialog(Connection);
  Owned<TCustomForm> form;
  try {
    form.reset(BuildSimpleDialogWithFrame(frame, "Параметры чистки сканов"));
  } catch (...) {
    // The frame is freed by hand only when building the form fails; after that it is left to the
    // form.
    FreeObject(frame);
    throw;
  }
  // A local object is enough, since the form raises the close query from within ShowModal below.
  TDialogGate gate;
  gate.Frame = frame;
  form->SetOnCloseQuery(TCloseQueryEvent::Bind<&TDialogGate::CloseQuery>(&gate));
  new tfhFormModalPostOnCloseHelper(form.get(), frame->RecordSource());
  if (form->ShowModal() != mrOk) return false;
  if (frame->DeleteScans) {
    new TIdleExecuteScansCleaner(Connection, frame->StoragePeriod, frame->CutoffDate);
  } else {
    ScansCleanerBox("Нет сканов для чистки", kMbKindInformation | kMbOk);
  }
  // True means that the dialog was confirmed, even when there was nothing to schedule.
  return true;
}
