#include "app/cards/reg_rf_choices.h"

#include "app/cards/document_filter_plugin.h"
#include "core/exceptions/exceptions.h"
#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/choice/choice_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"
#include "uiframework/requests/request_list.h"

namespace {

TDBObjectChoice* ChoiceOf(TDBEditFrame* Frame) {
  return Frame != nullptr && Frame->Controller() != nullptr
             ? As<TDBObjectChoice>(Frame->Controller()->Control())
             : nullptr;
}

}  // namespace

TFHRegRFDocSelectCheck::TFHRegRFDocSelectCheck(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form) {
  TDBObjectChoice* choice =
      ChoiceOf(As<TDBEditFrame>(FindComponentByName(Form, "DBEditFrame_Document", true)));
  Contract(choice != nullptr, "Документ, удостоверяющий личность, выбирается без выбора объекта");
  InstallEventHandler(choice, kEvPrepareChoiceBrowser,
                      TComEventHandler::Bind<&TFHRegRFDocSelectCheck::hnd_PrepareChoice>(this));
}

void TFHRegRFDocSelectCheck::hnd_PrepareChoice(TComEvent& Event) {
  PassEvent(Event);
  auto* data = static_cast<TEvent_DBObjectChoice_PrepareChoiceBrowser*>(Event.Data);
  OfferDocumentsByRequest(data->Browser, GetDataSet(), kCitizenDocumentsRequest,
                          {{"КодЛицаРФ", "КодЛицаРФ"}, {"КодДокум", "ДокумРФ"}});
}

TFHRegFRAddressTypeCheck::TFHRegFRAddressTypeCheck(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      choice_(ChoiceOf(FindEditFrameByFieldName(Form, "КодАдреса", GetDataSet()))) {
  Contract(choice_ != nullptr, "Адрес места жительства выбирается без выбора объекта");
  InstallEventHandler(Form, kEvFormShow,
                      TComEventHandler::Bind<&TFHRegFRAddressTypeCheck::hnd_Show>(this));
  InstallEventHandler(GetRecordController(), kEvPrepareRecord,
                      TComEventHandler::Bind<&TFHRegFRAddressTypeCheck::hnd_PrepareRecord>(this));
}

void TFHRegFRAddressTypeCheck::ApplyRequest() {
  std::string limits = GetSelectStr("ТипАдреса", slEqual, kResidenceAddressType);
  const Variant kept = GetDataSet()->get_Attr(kKeptAddressAttr);
  if (!kept.IsClear()) {
    limits =
        GetListSelects(opOr, false, limits + GetSelectStr("КодАдреса", slEqual, kept.ToInteger()));
  }
  choice_->RequestList()->SetRequestByName(kResidenceAddressRequest,
                                           CreateRequest(GetConnection(), "ADDRESS", limits));
}

void TFHRegFRAddressTypeCheck::hnd_Show(TComEvent& Event) {
  PassEvent(Event);
  ApplyRequest();
}

void TFHRegFRAddressTypeCheck::hnd_PrepareRecord(TComEvent& Event) {
  PassEvent(Event);
  if (GetRecordController()->PrepostState() != prepost_None) return;
  GetDataSet()->DeleteAttr(kKeptAddressAttr);
  ApplyRequest();
}
