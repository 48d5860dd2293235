#include "uiframework/forms/shell/right_object_card.h"

#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/force_post.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/shell/authorization_handlers.h"
#include "uiframework/forms/shell/role_card.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kRightObjectField[] = "КодОбъПрав";
// The request that limits the attribute list to the card's right object.
constexpr char kRightObjectRowsRequest[] = "RightObjectRows";

}  // namespace

TFHRightObject::TFHRightObject(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      attributes_(FindComponentOfClass<TTableBrowser>(Form, "TableBrowser_Attributes")) {
  using H = TFHRightObject;
  // Both choices must be there, even though only the list is driven here.
  FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_ActionSubject");
  FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_ActionObject");
  attributes_->SetConnection(GetConnection());
  TDataSet* values = attributes_->GetDataSet();
  values->AddAttr(kRightsDetailAttr);
  InstallEventHandler(values, kEvAfterInsert,
                      TComEventHandler::Bind<&H::hnd_AttributeAfterInsert>(this));
  InstallEventHandler(values, kEvBeforePost,
                      TComEventHandler::Bind<&H::hnd_AttributeBeforePost>(this));
  InstallEventHandler(GetDataSet(), kEvAfterScroll,
                      TComEventHandler::Bind<&H::hnd_AfterScroll>(this));
  LimitAttributes();
}

TFHRightObject::~TFHRightObject() = default;

int32_t TFHRightObject::RightObject() const {
  return GetDataSet()->FieldByName(kRightObjectField)->AsInteger();
}

void TFHRightObject::LimitAttributes() {
  TDataSet* values = attributes_->GetDataSet();
  AddReqStr(values, kRightObjectRowsRequest,
            GetSelectStr(kRightObjectField, slEqual, RightObject()));
  RequeryOrOpen(values);
  attributes_->SetReadOnly(!GetRecordController()->CanChangeRecord());
}

void TFHRightObject::hnd_AfterScroll(TComEvent&) { LimitAttributes(); }

void TFHRightObject::hnd_AttributeAfterInsert(TComEvent& event) {
  TDataSet* value = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  value->FieldByName(kRightObjectField)->SetAsInteger(RightObject());
}

void TFHRightObject::hnd_AttributeBeforePost(TComEvent& event) {
  TDataSet* card = GetDataSet();
  if (card->State() != dsEdit && card->State() != dsInsert) return;
  ForcePostData(card, false, true);
  // A new right object has its key only now.
  TDataSet* value = static_cast<TEvent_DataSet_Notify*>(event.Data)->DataSet;
  value->FieldByName(kRightObjectField)->SetAsInteger(RightObject());
}
