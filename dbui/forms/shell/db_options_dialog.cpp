#include "dbui/forms/shell/db_options_dialog.h"

#include "core/bus/bus.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/net_cnf.h"
#include "dblayer/startup/station_registration.h"
#include "dblayer/startup/time_sync.h"
#include "dblayer/tables/database_base.h"
#include "dbui/forms/shell/integer_validator.h"
#include "dbui/forms/shell/ks_std_main_form.h"
#include "dbui/forms/tarqks_forms_module.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "engine/ks.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

constexpr char kStationNameConfig[] = "ИмяСтанции";
const char* const kCacheEdits[] = {"MaxCrSize", "CrPoolSize", "PPoolSize"};

// The numbers of the dialog: their edit, range, the value's name in the
// check's message, the default for a text that is no number and the
// parameter they edit.
struct TNumber {
  const char* Edit;
  int32_t Minimum, Maximum;
  const char* Caption;
  int32_t Default;
  int32_t tDbParameters::*Value;
};
const TNumber kNumbers[] = {
    {"FilesCount", 20, 32767, "Число файлов для СУБД", 900, &tDbParameters::Files},
    {"MaxCrSize", 0, 1048576, "Максимальный размер кэшируемого константного справочника", 0,
     &tDbParameters::MaxCRSize},
    {"CrPoolSize", 0, 1048576,
     "Максимальный размер кэша константных справочников и заголовков индексов", 0,
     &tDbParameters::CRPoolSize},
    {"PPoolSize", 0, 1048576, "Максимальный размер кэша журналов", 0, &tDbParameters::PPoolSize},
    {"RepeatCount", 1, 1000, "Количество повторов операций БД", 100, &tDbParameters::RepeatCount},
    {"DelayInterval", 10, 100000, "Задержка при повторе", 1000, &tDbParameters::DelayInterval},
    {"TransUnitInterval", 1, 50, "Квант транзакции", 1, &tDbParameters::TransUnitInterval},
    {"SyncInterval", 1, 720, "Период синхронизации", 120, &tDbParameters::SyncInterval},
};

const TObjectXMLClasses& FrameClasses() {
  static const TObjectXMLClasses classes{"TFrame",    "TGroupBox", "TLabel",      "TEdit",
                                         "TCheckBox", "TButton",   "TActionList", "TAction"};
  return classes;
}

template <class T>
T* Part(TComponent* Dialog, const char* Name) {
  return As<T>(FindComponentByName(Dialog, Name, true));
}

bool IsCacheEdit(const char* Name) {
  for (const char* c : kCacheEdits)
    if (std::string(c) == Name) return true;
  return false;
}

void hnd_NetConfigureDialog(void*, TComEvent& Event) {
  Event.Handled = true;
  *static_cast<uint8_t*>(Event.Data) = ExecuteDbOptionsDialog() ? 1 : 0;
}

}  // namespace

tFormHandler::tFormHandler(TCustomForm* Dialog, std::vector<TIntegerValidator*> Numbers)
    : Numbers(std::move(Numbers)) {
  TimeServerEdit = Part<TEdit>(Dialog, "TimeServer");
  for (const char* name : kCacheEdits) CacheEdits.push_back(Part<TEdit>(Dialog, name));
  AutoCacheBox = Part<TCheckBox>(Dialog, "CacheAutomatic");
  AutoCacheBox->SetOnClick(TNotifyEvent::Bind<&tFormHandler::CacheFollowsBox>(this));
  DefineAction = Part<TAction>(Dialog, "Define");
  InstallEventHandler(DefineAction, kEvActionExecute,
                      TComEventHandler::Bind<&tFormHandler::Define>(this));
  Part<TButton>(Dialog, "Button_Define")
      ->SetOnClick(TNotifyEvent::Bind<&tFormHandler::DefineClick>(this));
  InstallEventHandler(Dialog, kEvFormCloseQuery,
                      TComEventHandler::Bind<&tFormHandler::hnd_CloseQuery>(this));
  InstallEventHandler(Dialog, kEvDestroying, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  CacheFollowsBox();
}

void tFormHandler::hnd_CloseQuery(TComEvent& Event) {
  auto* data = static_cast<TEvent_Form_CloseQuery*>(Event.Data);
  if (data->Sender->ModalResult() == mrOk) {
    for (TIntegerValidator* number : Numbers) {
      // Greyed cache sizes are not taken.
      if (!number->Edit()->Enabled()) continue;
      if (!number->Check()) {
        data->CanClose = false;
        Event.Handled = true;
        return;
      }
    }
  }
  PassEvent(Event);
}

void tFormHandler::CacheFollowsBox(TObject*) {
  const bool automatic = AutoCacheBox->Checked();
  for (TEdit* edit : CacheEdits) edit->SetEnabled(!automatic);
  if (!automatic) return;
  int32_t limits[3] = {0, 0, 0};
  ksGetCacheLimits(KestarService, limits[0], limits[1], limits[2]);
  for (size_t i = 0; i < CacheEdits.size(); ++i) CacheEdits[i]->SetText(std::to_string(limits[i]));
}

void tFormHandler::DefineClick(TObject*) { DefineAction->Execute(); }

void tFormHandler::Define(TComEvent& Event) {
  Event.Handled = true;
  const std::vector<std::string> args = MainFormCommandLine();
  if (args.size() < 2) return;
  std::string server;
  DefineTimeServerName(args[1], server);
  TimeServerEdit->SetText(server);
}

TCustomForm* CreateDbOptionsDialog() {
  auto* frame = As<TControl>(LoadAllowedComponentFromResource(nullptr, TarqksFormsModule(),
                                                              kDbOptionsFrame, FrameClasses()));
  TCustomForm* dialog = nullptr;
  try {
    dialog = BuildSimpleDialogWithFrame(frame, kDbOptionsCaption);
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  try {
    const tDbParameters& p = DbParameters;
    Part<TEdit>(dialog, "StationName")->SetText(DBStationName);
    Part<TCheckBox>(dialog, "ReadonlyMode")->SetChecked(p.ReadOnlyMode);
    Part<TCheckBox>(dialog, "CacheAutomatic")->SetChecked(p.AutoCache);
    for (const TNumber& n : kNumbers) {
      if (IsCacheEdit(n.Edit) && p.AutoCache) continue;
      Part<TEdit>(dialog, n.Edit)->SetText(std::to_string(p.*n.Value));
    }
    Part<TEdit>(dialog, "TimeServer")->SetText(p.TimeServer);
    std::vector<TIntegerValidator*> numbers;
    for (const TNumber& n : kNumbers)
      numbers.push_back(
          InstallIntegerValidator(Part<TEdit>(dialog, n.Edit), n.Minimum, n.Maximum, n.Caption));
    new tFormHandler(dialog, std::move(numbers));
  } catch (...) {
    FreeObject(dialog);
    throw;
  }
  return dialog;
}

void AcceptDbOptionsDialog(TCustomForm* Dialog) {
  const std::string station = Part<TEdit>(Dialog, "StationName")->Text();
  // Checked before anything is taken: a name the settings file would refuse
  // leaves every value as it was.
  CheckStationName(station);
  if (FConfigure != nullptr) {
    const int16_t field = FConfigure->FieldFromName(kStationNameConfig);
    if (field > 0) {
      FConfigure->SetAsStringByNumber(field, station);
      SendPrjConfigUpdated();
    }
  }
  // The name the settings file is written with (NetConfigureDialog); the
  // engine keeps the station it started with until the program restarts.
  DBStationName = station;
  tDbParameters& p = DbParameters;
  p.ReadOnlyMode = Part<TCheckBox>(Dialog, "ReadonlyMode")->Checked();
  p.AutoCache = Part<TCheckBox>(Dialog, "CacheAutomatic")->Checked();
  for (const TNumber& n : kNumbers) {
    int32_t value = 0;
    if (IsCacheEdit(n.Edit) && p.AutoCache)
      value = 0;
    else if (!TIntegerValidator::TryValue(Part<TEdit>(Dialog, n.Edit)->Text(), value))
      value = n.Default;
    p.*n.Value = value;
  }
  p.TimeServer = Part<TEdit>(Dialog, "TimeServer")->Text();
}

bool ExecuteDbOptionsDialog() {
  Owned<TCustomForm> dialog(CreateDbOptionsDialog());
  if (dialog->ShowModal() != mrOk) return false;
  AcceptDbOptionsDialog(dialog.get());
  return true;
}

void InstallNetCnfHandlers() {
  InstallAppEventHandler(kEvNetConfigureDialog, ProcToEventHandler(&hnd_NetConfigureDialog));
}

void RemoveNetCnfHandlers() {
  RemoveAppEventHandler(kEvNetConfigureDialog, ProcToEventHandler(&hnd_NetConfigureDialog));
}
