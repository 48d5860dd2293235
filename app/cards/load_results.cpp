#include "app/cards/load_results.h"

#include "app/cards/answer_date_caption.h"
#include "app/cards/card_slot.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr TLoadResultsTables kRegProtTables = {"TER_ANSW", "КодОтвИГ", "T_ERR_IG", "КодЗаписи",
                                               "Ошибки загрузки в Тер-ю ИГ"};
constexpr TLoadResultsTables kRegPrRFTables = {"ANSW_RF", "КодОтвРФ", "T_ERR_RF", "КодЗаписРФ",
                                               "Ошибки загрузки в Тер-ю гр. РФ"};

// The protocol cards' own handlers that the wiring attaches by table.
const bool kRegistered =
    (RegisterEventSlot("CardHandlers_REG_PROT", &AttachCardHandler<TFHREG_PROT_LoadResults>),
     RegisterEventSlot("CardHandlers_REGPR_RF", &AttachCardHandler<TFHREGPR_RF_LoadResults>),
     RegisterEventSlot("TFHChangeAnswerDateCaption",
                       &AttachCardHandler<TFHChangeAnswerDateCaption>),
     true);

}  // namespace

std::string LoadErrorsText(TCustomConnection* Connection, const TLoadResultsTables& Tables,
                           int32_t RecordKey) {
  std::string text;
  Owned<TDataSet> answers(SelectByFieldValue(Connection, Tables.AnswerTable, Tables.RecordKey,
                                             tReqValue::Int(RecordKey)));
  for (answers->First(); !answers->Eof(); answers->Next()) {
    Owned<TDataSet> errors(
        SelectByFieldValue(Connection, Tables.ErrorTable, Tables.AnswerKey,
                           tReqValue::Int(answers->FieldByName(Tables.AnswerKey)->AsInteger())));
    for (errors->First(); !errors->Eof(); errors->Next()) {
      if (!text.empty()) text += kLoadErrorSeparator;
      text += errors->FieldByName("Text")->AsString();
    }
  }
  return text;
}

TFHLoadResults::TFHLoadResults(tCommonViewEditForm* Form, const TLoadResultsTables& Tables)
    : TCommonViewEditFormHandler(Form),
      tables_(Tables),
      results_(As<TDataSet>(TryFindComponentByName(Form, kLoadResultsDataSet, true))) {
  Contract(results_ != nullptr, std::string("Нет набора данных ") + kLoadResultsDataSet);
  if (!results_->Active()) results_->Open();
  results_->Append();
  results_->Post();
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHLoadResults::hnd_PrepareRecord>(this));
  UpdateResults();
}

void TFHLoadResults::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  UpdateResults();
}

void TFHLoadResults::UpdateResults() {
  TDataSet* data = GetDataSet();
  const int32_t key =
      data->Active() && !data->IsEmpty() ? data->FieldByName(tables_.RecordKey)->AsInteger() : 0;
  const std::string text = key != 0 ? LoadErrorsText(GetConnection(), tables_, key) : "";
  results_->Edit();
  results_->FieldByName(tables_.ResultField)->SetAsString(text);
  results_->Post();
}

TFHREG_PROT_LoadResults::TFHREG_PROT_LoadResults(tCommonViewEditForm* Form)
    : TFHLoadResults(Form, kRegProtTables) {}

TFHREGPR_RF_LoadResults::TFHREGPR_RF_LoadResults(tCommonViewEditForm* Form)
    : TFHLoadResults(Form, kRegPrRFTables) {}
