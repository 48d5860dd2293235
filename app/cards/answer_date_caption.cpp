#include "app/cards/answer_date_caption.h"

#include "guestdomain/export/export_types.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

TFHChangeAnswerDateCaption::TFHChangeAnswerDateCaption(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      frame_(FindEditFrameByFieldName(Form, kAnswerDateField, GetDataSet())),
      caption_(frame_->Caption()) {
  const TComEventHandler refresh =
      TComEventHandler::Bind<&TFHChangeAnswerDateCaption::hnd_Refresh>(this);
  InstallEventHandler(GetRecordController(), kEvPrepareRecord, refresh);
  InstallEventHandler(GetDataSet(), kEvAfterOpen, refresh);
  UpdateCaption();
}

void TFHChangeAnswerDateCaption::hnd_Refresh(TComEvent& Event) {
  PassEvent(Event);
  UpdateCaption();
}

void TFHChangeAnswerDateCaption::UpdateCaption() {
  if (!GetDataSet()->Active()) return;
  frame_->SetCaption(CaptionForRecord());
}

std::string TFHChangeAnswerDateCaption::CaptionForRecord() {
  TDataSet* ds = GetDataSet();
  TField* date = ds->FieldByName(kAnswerDateField);
  if (date->IsNull() || date->AsDateTime() == 0) return caption_;
  TCustomConnection* connection = GetConnection();
  const Variant type = GetFieldByKey(connection, "PROTOCOL", "КодПроток",
                                     ds->FieldByName("КодПроток")->AsVariant(), "ТипВыгруз");
  // A stored byte without a value reads 0, which no export type has.
  if (type.IsNull() || type.IsEmpty() || type.ToInteger() == 0) return caption_;
  const TExportTerritoryDBConst constants = GetDBConstantsByExportTerritoryType(type.ToInteger());
  const std::string& key = constants.ProtocolKeyField;
  const bool answered =
      CheckByReqStr(connection, constants.AnswerTable,
                    GetSelectStr(key, slEqual, ds->FieldByName(key)->AsInteger()));
  return answered ? _SAnswerReceived : _SExportedAgain;
}
