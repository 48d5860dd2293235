// The dialog's record lives in a memory dataset owned by the frame; its
// validator turns the record into TLogArchiveParams, so the dialog and the
// writing share one set of checks.
#include "uiframework/forms/shell/log_archive_dialog.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "lib/log/log_print.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_dataset.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/closers/modal_post_on_close.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/input/data_utils.h"
#include "uiframework/input/field_validator.h"
#include "uiframework/input/record_control.h"
#include "uiframework/shell/log_archive.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

constexpr const char* kPeriodFields[] = {"ДатаС", "ВремяС", "ДатаПо", "ВремяПо"};

TLogArchiveParams ParamsOf(TDataSet* DataSet) {
  const auto at = [&](const char* date, const char* time) {
    return tSDateTime{DateTimeToSDate(DataSet->FieldByName(date)->AsDateTime()),
                      DateTimeToSTime(DataSet->FieldByName(time)->AsDateTime())};
  };
  TLogArchiveParams params;
  params.ArchiveName = DataSet->FieldByName("ИмяАрхива")->AsString();
  params.WholeFile = DataSet->FieldByName("ВесьФайл")->AsBoolean();
  params.From = at("ДатаС", "ВремяС");
  params.To = at("ДатаПо", "ВремяПо");
  return params;
}

class TLogArchiveValidator : public TFieldValidator {
  KALO_CLASS(TLogArchiveValidator, TFieldValidator)
 public:
  using TFieldValidator::TFieldValidator;

 protected:
  void DoValidateRecord(TDataSet* DataSet) override { ValidateLogArchiveParams(ParamsOf(DataSet)); }
};

// Keeps the period's fields enabled exactly while the whole file is not
// chosen; dies with the frame.
class TLogArchiveFrameHandler : public TSBaseClass {
  KALO_CLASS(TLogArchiveFrameHandler, TSBaseClass)
 public:
  TLogArchiveFrameHandler(TComponent* Frame, TDataSet* DataSet) : frame_(Frame), dataSet_(DataSet) {
    InstallEventHandler(Frame, kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
    InstallEventHandler(DataSet->FieldByName("ВесьФайл"), kEvFieldChange,
                        TComEventHandler::Bind<&TLogArchiveFrameHandler::hnd_WholeFile>(this));
    InstallEventHandler(FindComponentByName(Frame, "ChooseArchiveName", true), kEvControlClick,
                        TComEventHandler::Bind<&TLogArchiveFrameHandler::hnd_Choose>(this));
    Sync();
  }

 private:
  void hnd_WholeFile(TComEvent& event) {
    PassEvent(event);
    Sync();
  }
  void hnd_Choose(TComEvent& event) {
    PassEvent(event);
    TOpenSaveDialog dialog;
    SetupOpenSaveDialog(dialog, "--ext=\"7z\" --filter=\"Архивы 7Zip|*.7z|Все файлы|*.*\"");
    dialog.Save = true;
    TField* name = dataSet_->FieldByName("ИмяАрхива");
    dialog.FileName = name->AsString();
    if (ExecuteOpenSaveDialog(dialog)) name->SetAsString(dialog.FileName);
  }
  void Sync() {
    const bool period = !dataSet_->FieldByName("ВесьФайл")->AsBoolean();
    for (const char* name : kPeriodFields) {
      TField* field = dataSet_->FieldByName(name);
      GetRecordController(dataSet_)->SetFieldEnabled(field, period);
    }
    for (const char* control : {"DateFrom", "TimeFrom", "DateTo", "TimeTo", "LabelFrom", "LabelTo"})
      As<TControl>(FindComponentByName(frame_, control, true))->SetEnabled(period);
  }

  TComponent* frame_;
  TDataSet* dataSet_;
};

TInMemoryDataSet* MakeRecord(TComponent* Owner) {
  TInMemoryDataSet* dataSet = CreateMemoryDataSet(Owner);
  dataSet->FieldDefs()->Add("ИмяАрхива", ftString, 260, true);
  dataSet->FieldDefs()->Add("ВесьФайл", ftBoolean, 0);
  dataSet->FieldDefs()->Add("ДатаС", ftDate, 0);
  dataSet->FieldDefs()->Add("ВремяС", ftTime, 0);
  dataSet->FieldDefs()->Add("ДатаПо", ftDate, 0);
  dataSet->FieldDefs()->Add("ВремяПо", ftTime, 0);
  dataSet->Open();
  dataSet->Insert();
  // From the start of this run (the log's last start marker) to now.
  tSDateTime now{}, start{};
  CurrentDateTime(now);
  int32_t pos = 0;
  bool found = false;
  for (tSDateTime at{}; FindLogStart(static_cast<uint32_t>(pos), pos, at); ++pos) {
    start = at;
    found = true;
  }
  if (!found) start = now;
  dataSet->FieldByName("ВесьФайл")->SetAsBoolean(false);
  dataSet->FieldByName("ДатаС")->SetAsDateTime(SDateToDateTime(start.Date));
  dataSet->FieldByName("ВремяС")->SetAsDateTime(STimeToDateTime(start.Time));
  dataSet->FieldByName("ДатаПо")->SetAsDateTime(SDateToDateTime(now.Date));
  dataSet->FieldByName("ВремяПо")->SetAsDateTime(STimeToDateTime(now.Time));
  return dataSet;
}

}  // namespace

TCustomForm* CreateLogArchiveDialog() {
  static const TObjectXMLClasses classes{"TFrame",  "TLabel",      "TDBEdit",
                                         "TButton", "TDBCheckBox", "TGroupBox"};
  auto* frame = As<TFrame>(
      LoadAllowedComponentFromResource(nullptr, FormsModule(), kLogArchiveFrame, classes));
  TInMemoryDataSet* dataSet = nullptr;
  TDataSource* source = nullptr;
  try {
    dataSet = MakeRecord(frame);
    source = new TDataSource(frame);
    source->SetName("MemoryDataSource");
    source->SetDataSet(dataSet);
    for (const char* name : {"ArchiveName", "DateFrom", "TimeFrom", "DateTo", "TimeTo"})
      As<TDBEdit>(FindComponentByName(frame, name, true))->SetDataSource(source);
    As<TDBCheckBox>(FindComponentByName(frame, "WholeFile", true))->SetDataSource(source);
    new TLogArchiveValidator(GetRecordController(dataSet));
    new TLogArchiveFrameHandler(frame, dataSet);
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  TCustomForm* form = BuildSimpleDialogWithFrame(frame, kLogArchiveCaption);
  new tfhFormModalPostOnCloseHelper(form, source);
  return form;
}

void ArchivateLogFile() {
  Owned<TCustomForm> form(CreateLogArchiveDialog());
  if (form->ShowModal() != mrOk) return;
  auto* source = As<TDataSource>(FindComponentByName(form.get(), "MemoryDataSource", true));
  WriteLogArchive(ParamsOf(source->DataSet()));
}
