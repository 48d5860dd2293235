#include "app/exchange/predreg_csv_dialog.h"

#include "app/records/dict_value_choice.h"
#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "dblayer/startup/net_cnf.h"
#include "descriptions/components/component_utils.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/import/import_file_source.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/format.h"
#include "platform/widgets/message_dialog.h"
#include "uiframework/datasets/cnf_file.h"
#include "uiframework/datasets/fconfig.h"
#include "uiframework/datasets/memory_dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/db_object_choice_controller.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/simple_dialog.h"

namespace {

constexpr char kSourceField[] = "Источник";
constexpr char kAvailableField[] = "Доступно";
constexpr char kDestinationField[] = "Приёмник";
constexpr char kAddrRegField[] = "КодАдрРег";

bool AskByConfirmation(const std::string& Text) {
  Owned<TForm> box(
      CreateMessageDialog(Text, mtConfirmation, MsgDlgButtons({mbOK, mbCancel}), mbCancel));
  return box->ShowModal() == mrOk;
}

std::string FolderText(TField* Field) {
  return Field->IsNull() || Field->AsString().empty() ? std::string()
                                                      : AddBackSlash(Field->AsString());
}

std::string ActualAddrReg() { return GetSelectStr("КодАктуал", slEqual, 1); }

}  // namespace

TConfirmWithoutAddress ConfirmImportWithoutAddress = &AskByConfirmation;

TImportPredRegCSVDialog::TImportPredRegCSVDialog(TComponent* Owner, TDateTime StartTime,
                                                 TCustomConnection* Connection)
    : TFrame(Owner), startTime_(StartTime), connection_(Connection) {
  LoadComponent(this, kImportPredRegCSVFrame);
  auto* memory = As<TMemoryDataSet>(FindComponentByName(this, "MemoryDataSet_Main", true));
  Contract(memory != nullptr, "Frame_ImportPredRegCSV: нет набора данных MemoryDataSet_Main");
  memory->set_Connection(Connection);
  memory->Open();
  data_ = memory;
  InstallEventHandler(data_, kEvBeforePost,
                      TComEventHandler::Bind<&TImportPredRegCSVDialog::hnd_BeforePost>(this));

  data_->Append();
  std::string source;
  if (FConfigure != nullptr && IsDefault(kCfgCSVSource) > 0) source = GetStrDefault(kCfgCSVSource);
  if (!source.empty()) {
    source = AddBackSlash(source);
    data_->FieldByName(kSourceField)->SetAsString(source);
  }
  data_->FieldByName(kDestinationField)
      ->SetAsString(AddBackSlash(AddBackSlash(ExchangeRoot() + "SAVE") +
                                 FormatDateTime("yyyymmdd_hhnnss", StartTime)));
  const size_t available = source.empty() ? 0 : ListImportFiles(source, {"*.csv"}, true).size();
  data_->FieldByName(kAvailableField)->SetAsInteger(static_cast<int32_t>(available));
  // The frame's chooser was made while the dataset had no connection yet, so
  // it learns here which addresses it offers: the actual ones only.
  if (auto* frame = FindComponentOfClass<TDBEditFrame>(this, "DBEditFrame_AddrReg"))
    if (auto* choice = As<TDBObjectChoiceController>(frame->Controller()))
      choice->SetRequest(CreateRequest(Connection, "ADDR_REG", ActualAddrReg()));
  Owned<TDataSet> actual(SelectByReqStr(Connection, "ADDR_REG", ActualAddrReg()));
  if (actual->RecordCount() == 1) {
    actual->First();
    data_->FieldByName(kAddrRegField)
        ->SetAsVariant(actual->FieldByName(kAddrRegField)->AsVariant());
  }
}

TImportPredRegCSVDialog::~TImportPredRegCSVDialog() {
  if (data_ != nullptr)
    RemoveEventHandler(data_, kEvBeforePost,
                       TComEventHandler::Bind<&TImportPredRegCSVDialog::hnd_BeforePost>(this));
}

TPredRegCSVImportParams TImportPredRegCSVDialog::Params() const {
  TPredRegCSVImportParams params;
  params.Source = FolderText(data_->FieldByName(kSourceField));
  params.Destination = FolderText(data_->FieldByName(kDestinationField));
  TField* address = data_->FieldByName(kAddrRegField);
  if (!address->IsNull()) params.AddrReg = address->AsVariant();
  return params;
}

void TImportPredRegCSVDialog::hnd_BeforePost(TComEvent& Event) {
  PassEvent(Event);
  TField* address = data_->FieldByName(kAddrRegField);
  if (!address->IsNull()) return;
  if (ConfirmImportWithoutAddress(_SNoRegistrationAddressQuestion)) return;
  address->FocusControl();
  throw EAbort("");
}

bool ExecuteImportPredRegCSVDialog(TCustomConnection* Connection, TDateTime StartTime,
                                   TPredRegCSVImportParams& Params) {
  auto owned = MakeOwned<TImportPredRegCSVDialog>(nullptr, StartTime, Connection);
  Owned<TCustomForm> dialog(BuildSimpleDialogWithFrame(owned.get(), _SImportPredRegCSVCaption));
  TImportPredRegCSVDialog* frame = owned.release();
  const TComEventHandler post = ProcToEventHandler(frame->Data(), [](void* Data, TComEvent& Event) {
    PostDialogRecordOnOk(Event, static_cast<TDataSet*>(Data));
  });
  InstallEventHandler(dialog.get(), kEvFormCloseQuery, post);
  const bool confirmed = dialog->ShowModal() == mrOk;
  RemoveEventHandler(dialog.get(), kEvFormCloseQuery, post);
  if (!confirmed) return false;
  Params = frame->Params();
  if (FConfigure != nullptr && IsDefault(kCfgCSVSource) > 0) {
    FConfigure->SetAsStringByNumber(IsDefault(kCfgCSVSource), DeleteBackSlash(Params.Source));
    SendPrjConfigUpdated();
    WriteParameters(GetNetCnfFileName());
  }
  return true;
}
