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
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

std::string BackupMessage(TMeridDB_Connection* Connection, const std::string& File) {
  if (!File.empty() && !std::filesystem::exists(File))
    return "Файл резервной копии не найден или недоступен с этой рабочей станции. Проверьте "
           "настройки резервного копирования.";
  if (WasArchiveRecentlyCreated(Connection))
    return "Резервное копирование недавно выполнялось, и чистку можно при необходимости "
           "запускать сразу.";
  return "Перед выполнением чистки сканов необходимо создать резервную копию базы данных.";
}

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
  Part<TControl>("Button_Archive")
      ->SetOnClick(TNotifyEvent::Bind<&TScansCleanerDialog::ArchiveClick>(this));
  Part<TEdit>("Edit_StoragePeriod")
      ->SetOnChange(TNotifyEvent::Bind<&TScansCleanerDialog::PeriodChange>(this));
  Fill();
}

TControl* TScansCleanerDialog::PartByName(const char* Name) const {
  return static_cast<TControl*>(
      FindComponentByName(const_cast<TScansCleanerDialog*>(this), Name, false));
}

void TScansCleanerDialog::Fill() {
  const std::string file = ReadStringSettingFromDB(Connection, "archiver.success.file_name");
  Part<TEdit>("Edit_ArchiveFile")->SetText(file);
  Part<TControl>("Label_ArchiveMessage")->SetCaption(BackupMessage(Connection, file));
  Part<TControl>("Label_CleanMessage")
      ->SetCaption(IsScansCleaningRecommended(Connection)
                       ? "Чистка сканов давно не выполнялась. Укажите срок хранения сканов и "
                         "запустите чистку. Сканы, срок хранения которых истёк, будут удалены."
                       : "Чистка сканов на данный момент необязательна, но при необходимости её "
                         "можно запустить вручную.");
  FirstScanDate = OldestScanDate(Connection);
  Part<TEdit>("Edit_DateFrom")->SetText(FirstScanDate ? DateToStr(*FirstScanDate) : "");
  TDateTime previous = 0;
  Part<TEdit>("Edit_PreviousDate")
      ->SetText(TryReadDateTimeSettingFromDB(Connection, kScansPreviousKey, previous)
                    ? DateToStr(previous)
                    : "");
  Part<TEdit>("Edit_ScansSize")
      ->SetText(Format("%d", int(GetTableFilesSize(Connection, kScansTable) / kMegabyte)));
  // Setting the text runs StoragePeriodChanged.
  Part<TEdit>("Edit_StoragePeriod")->SetText(Format("%d", ReadScansStoragePeriod(Connection)));
  StoragePeriodChanged();
}

void TScansCleanerDialog::StoragePeriodChanged() {
  StoragePeriod = std::atoi(Part<TEdit>("Edit_StoragePeriod")->Text().c_str());
  const std::optional<TDateTime> cutoff = GetScansCutoffDate(Connection, StoragePeriod);
  DeleteScans = cutoff && FirstScanDate && !(DateOf(*cutoff) < DateOf(*FirstScanDate));
  CutoffDate = DeleteScans ? *cutoff : 0;
  Part<TEdit>("Edit_DateTo")
      ->SetText(DeleteScans ? DateToStr(*cutoff)
                            : (FirstScanDate ? DateToStr(*FirstScanDate) : ""));
  Part<TControl>("GroupBox_Period")
      ->SetCaption(DeleteScans ? "Будут удалены сканы за период" : "Нет сканов для чистки");
  for (const char* name : {"Label_DateFrom", "Edit_DateFrom", "Label_DateTo", "Edit_DateTo"})
    Part<TControl>(name)->SetVisible(DeleteScans);
  Part<TControl>("Label_NoScans")->SetVisible(!DeleteScans);
}

bool TScansCleanerDialog::CanAccept() {
  StoragePeriodChanged();
  if (StoragePeriod < kMinScansStoragePeriod) {
    ScansCleanerBox(
        Format("Срок хранения сканов не может быть менее %d месяцев.", kMinScansStoragePeriod),
        kMbKindError | kMbOk);
    return false;
  }
  return !DeleteScans ||
         ScansCleanerBox(
             "На время чистки сканов работа с базой данных будет невозможна.\r\n\r\nЗапустить "
             "чистку сканов сейчас?",
             kMbKindConfirmation | kMbYesNo) == kMbResultYes;
}

void TScansCleanerDialog::ArchiveClick(TObject*) {
  ArchivateDBWithOptsDlg(Connection);
  Fill();
}

void TScansCleanerDialog::PeriodChange(TObject*) { StoragePeriodChanged(); }

namespace {

// Keeps OK from closing the dialog until the frame accepts.
struct TDialogGate : TObject {
  TScansCleanerDialog* Frame = nullptr;
  void CloseQuery(TObject* Sender, bool& CanClose) {
    auto* form = static_cast<TCustomForm*>(Sender);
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
    FreeObject(frame);
    throw;
  }
  TDialogGate gate;
  gate.Frame = frame;
  form->SetOnCloseQuery(TCloseQueryEvent::Bind<&TDialogGate::CloseQuery>(&gate));
  if (form->ShowModal() != mrOk) return false;
  if (frame->DeleteScans) {
    new TIdleExecuteScansCleaner(Connection, frame->StoragePeriod, frame->CutoffDate);
  } else {
    ScansCleanerBox("Нет сканов для чистки", kMbKindInformation | kMbOk);
  }
  return true;
}
