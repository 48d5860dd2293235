#include "app/cards/export_history.h"

#include <cmath>

#include "app/cards/card_slot.h"
#include "app/workspace/kalo_config.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "core/idle/idle.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/rtl/date_time.h"
#include "uiframework/datasets/config_dataset.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/controls/spage_control.h"
#include "uiframework/input/idle_vcl.h"
#include "uiframework/input/record_control.h"

namespace {

struct TRegistrySheet {
  const char* Name;
  int32_t ExportType;
};
constexpr TRegistrySheet kRegistrySheets[] = {{"TabSheet_RegistryHistory", 2},
                                              {"TabSheet_UnregHistory", 3},
                                              {"TabSheet_CorrectionHistory", 5}};
constexpr TFHExportHistory::TProtocolTables kRegistryTables = {"REG_PROT", "КодРегистр",
                                                               "КодЗаписи", "TER_ANSW"};
constexpr TFHExportHistory::TProtocolTables kRegRFTables = {"REGPR_RF", "КодРегРФ", "КодЗаписРФ",
                                                            "ANSW_RF"};
constexpr char kRegRFSheet[] = "TabSheet_RegRFHistory";
constexpr int32_t kRegRFExportType = 6;
constexpr int32_t kRefusedLoad = 2;

bool IsEmptyField(TField* Field) { return Field->IsNull() || Field->AsString().empty(); }

int32_t AnswerWaitDays(TCustomConnection* Connection) {
  TDataSet* config = GetConfigRecord(Connection);
  TField* field = config != nullptr ? config->FindField(kCfgAnswerWait) : nullptr;
  return field != nullptr ? field->AsInteger() : 0;
}

const bool kRegistered =
    (RegisterEventSlot("TFHRegistryExportHistory", &AttachCardHandler<TFHRegistryExportHistory>),
     RegisterEventSlot("TFHRegRFExportHistory", &AttachCardHandler<TFHRegRFExportHistory>), true);

}  // namespace

bool IsSendingOld(TDateTime ExportDate, TDateTime ExportTime, TDateTime Now, int32_t WaitDays) {
  const double limit = std::floor(Now) - WaitDays;
  const double date = std::floor(ExportDate);
  if (date != limit) return date < limit;
  // Seconds, so that a stored time and the clock's agree to the second.
  const auto seconds = [](TDateTime T) { return std::llround((T - std::floor(T)) * 86400.0); };
  return seconds(ExportTime) <= seconds(Now);
}

TColor SendingsColor(const std::vector<TSendingState>& Sendings, bool RedNeedsUnprocessed) {
  for (const TSendingState& s : Sendings)
    if (s.Refused || (!s.Answered && s.Old && !(RedNeedsUnprocessed && s.Processed)))
      return kExportRefusedColor;
  for (const TSendingState& s : Sendings)
    if (!s.Answered && !s.Processed && !s.Old) return kExportAwaitedColor;
  return clBtnFace;
}

TFHExportHistory::TFHExportHistory(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      pages_(As<TSPageControl>(TryFindComponentByName(Form, kExportHistoryPages, true))) {
  Contract(pages_ != nullptr, std::string("Нет страниц ") + kExportHistoryPages);
  idle_ =
      new TIdleClient(GetIdleManager(Form), TIdleMethod::Bind<&TFHExportHistory::IdleUpdate>(this));
  idle_->Enabled = false;
  pages_->SetOnDrawTab(TDrawTabEvent::Bind<&TFHExportHistory::DrawTab>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHExportHistory::hnd_PrepareRecord>(this));
}

TFHExportHistory::~TFHExportHistory() {
  // The card may outlive its handlers by a moment: its tabs stop asking.
  pages_->SetOnDrawTab({});
  FreeObject(idle_);
}

void TFHExportHistory::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  idle_->Enabled = true;
}

void TFHExportHistory::IdleUpdate() { UpdateTabs(); }

void TFHExportHistory::UpdateTabs() {
  idle_->Enabled = false;
  for (int i = 0; i < pages_->PageCount(); ++i) {
    TTabSheet* sheet = pages_->Pages(i);
    sheet->SetTabVisible(false);
    sheet->SetTag(0);
  }
}

TColor TFHExportHistory::GetTabColor(TTabSheet* Sheet) {
  if (Sheet->Tag() == 0) Sheet->SetTag(ComputeTabColor(Sheet));
  return Sheet->Tag();
}

void TFHExportHistory::DrawTab(TObject*, TCanvas* Canvas, int TabIndex, const TRect& Rect,
                               bool Active) {
  TCanvas* canvas = Canvas;
  TTabSheet* sheet = pages_->Pages(TabIndex);
  if (sheet == nullptr || !sheet->TabVisible()) return;
  canvas->Brush()->SetColor(GetTabColor(sheet));
  canvas->FillRect(Rect);
  canvas->TextOut(Rect.Left + (Active ? 6 : 3), Rect.Top + 3, sheet->Caption());
}

TTabSheet* TFHExportHistory::Sheet(const char* Name) const {
  auto* sheet = As<TTabSheet>(TryFindComponentByName(Form, Name, true));
  Contract(sheet != nullptr, std::string("Нет страницы ") + Name);
  return sheet;
}

Owned<TDataSet> TFHExportHistory::ProtocolRows(const TProtocolTables& Tables) {
  return Owned<TDataSet>(
      SelectByFieldValue(GetConnection(), Tables.ProtocolTable, Tables.ObjectKey,
                         tReqValue::Int(GetDataSet()->FieldByName(Tables.ObjectKey)->AsInteger())));
}

bool TFHExportHistory::HasSending(const TProtocolTables& Tables, int32_t ExportType) {
  Owned<TDataSet> rows = ProtocolRows(Tables);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    const Variant type = GetFieldByKey(GetConnection(), "PROTOCOL", "КодПроток",
                                       rows->FieldByName("КодПроток")->AsVariant(), "ТипВыгруз");
    if (!type.IsNull() && !type.IsEmpty() && type.ToInteger() == ExportType) return true;
  }
  return false;
}

std::vector<TSendingState> TFHExportHistory::LastSendings(const TProtocolTables& Tables,
                                                          int32_t ExportType) {
  TCustomConnection* connection = GetConnection();
  const TDateTime now = Now();
  const int32_t wait = AnswerWaitDays(connection);
  std::vector<TSendingState> sendings;
  Owned<TDataSet> rows = ProtocolRows(Tables);
  for (rows->First(); !rows->Eof(); rows->Next()) {
    if (!rows->FieldByName("ПослВыгр")->AsBoolean()) continue;
    Owned<TDataSet> send(
        SelectByFieldValue(connection, "PROTOCOL", "КодПроток",
                           tReqValue::Int(rows->FieldByName("КодПроток")->AsInteger())));
    if (send->IsEmpty() || send->FieldByName("ТипВыгруз")->AsInteger() != ExportType) continue;
    TSendingState state;
    state.Processed = !IsEmptyField(rows->FieldByName("ДатаОбраб"));
    state.Old = IsSendingOld(send->FieldByName("ДатаВыгруз")->AsDateTime(),
                             send->FieldByName("ВремяВыгр")->AsDateTime(), now, wait);
    Owned<TDataSet> answers(
        SelectByFieldValue(connection, Tables.AnswerTable, Tables.RecordKey,
                           tReqValue::Int(rows->FieldByName(Tables.RecordKey)->AsInteger())));
    for (answers->First(); !answers->Eof(); answers->Next()) {
      state.Answered = true;
      state.Refused =
          state.Refused || answers->FieldByName("КодЗагруз")->AsInteger() == kRefusedLoad;
    }
    sendings.push_back(state);
  }
  return sendings;
}

TFHRegistryExportHistory::TFHRegistryExportHistory(tCommonViewEditForm* Form)
    : TFHExportHistory(Form) {
  for (const TRegistrySheet& s : kRegistrySheets) Sheet(s.Name);
}

void TFHRegistryExportHistory::UpdateTabs() {
  TFHExportHistory::UpdateTabs();
  Sheet(kRegistrySheets[0].Name)->SetTabVisible(true);
  for (size_t i = 1; i < std::size(kRegistrySheets); ++i) {
    if (HasSending(kRegistryTables, kRegistrySheets[i].ExportType))
      Sheet(kRegistrySheets[i].Name)->SetTabVisible(true);
  }
  PageControl()->SetVisible(true);
}

TColor TFHRegistryExportHistory::ComputeTabColor(TTabSheet* Sheet) {
  TDataSet* data = GetDataSet();
  for (const TRegistrySheet& s : kRegistrySheets) {
    if (Sheet->Name() != s.Name) continue;
    if (!IsEmptyField(data->FieldByName("КодУбытТер"))) return clBtnFace;
    if (s.ExportType == 2 && !IsEmptyField(data->FieldByName("КодРегТер"))) return clBtnFace;
    return SendingsColor(LastSendings(kRegistryTables, s.ExportType), false);
  }
  return clBtnFace;
}

TFHRegRFExportHistory::TFHRegRFExportHistory(tCommonViewEditForm* Form) : TFHExportHistory(Form) {
  Sheet(kRegRFSheet);
}

void TFHRegRFExportHistory::UpdateTabs() {
  TFHExportHistory::UpdateTabs();
  Sheet(kRegRFSheet)->SetTabVisible(true);
  PageControl()->SetVisible(true);
}

TColor TFHRegRFExportHistory::ComputeTabColor(TTabSheet* Sheet) {
  if (Sheet->Name() != kRegRFSheet) return clBtnFace;
  return SendingsColor(LastSendings(kRegRFTables, kRegRFExportType), true);
}
