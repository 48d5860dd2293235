#include "uiframework/forms/shell/action_subject_card.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr char kSubjectField[] = "СубъекДств";
constexpr char kObjectField[] = "ОбъектДств";
constexpr char kObjectKindField[] = "ВидОбДств";

}  // namespace

TFHActionSubject::TFHActionSubject(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      objectType_(FindComponentOfClass<TDBEditFrame>(Form, "DBEditFrame_ActionObjectType")),
      objects_(FindComponentOfClass<TTableBrowser>(Form, "TableBrowser_ActionObjects")) {
  InstallEventHandler(GetDataSet(), kEvAfterScroll,
                      TComEventHandler::Bind<&TFHActionSubject::hnd_AfterScroll>(this));
  InstallEventHandler(GetDataSet(), kEvBeforePost,
                      TComEventHandler::Bind<&TFHActionSubject::hnd_BeforePost>(this));
  Update();
}

std::vector<int32_t> TFHActionSubject::BoundObjectKinds() {
  std::vector<int32_t> kinds;
  TField* subject = GetDataSet()->FindField(kSubjectField);
  if (subject == nullptr || subject->IsNull()) return kinds;
  Owned<TDataSet> bound(SelectByReqStr(GetConnection(), "RTOBJSBJ",
                                       GetSelectStr(kSubjectField, slEqual, subject->AsInteger())));
  for (bound->First(); !bound->Eof(); bound->Next()) {
    Owned<TDataSet> object(SelectByReqStr(
        GetConnection(), "RTOBJ",
        GetSelectStr(kObjectField, slEqual, bound->FieldByName(kObjectField)->AsInteger())));
    object->First();
    if (!object->Eof()) kinds.push_back(object->FieldByName(kObjectKindField)->AsInteger());
  }
  return kinds;
}

void TFHActionSubject::Update() {
  objectType_->SetEnabled(BoundObjectKinds().empty());
  objects_->SetReadOnly(!GetRecordController()->CanChangeRecord());
}

void TFHActionSubject::hnd_AfterScroll(TComEvent& Event) {
  PassEvent(Event);
  Update();
}

void TFHActionSubject::hnd_BeforePost(TComEvent& Event) {
  PassEvent(Event);
  const int32_t kind = GetDataSet()->FieldByName(kObjectKindField)->AsInteger();
  const std::vector<int32_t> kinds = BoundObjectKinds();
  if (std::any_of(kinds.begin(), kinds.end(), [kind](int32_t k) { return k != kind; }))
    throw ESException(_SActionSubjectKindMismatch);
}
