#include "app/cards/frame_choice.h"

#include "dblayer/requests/requests.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/dataset.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/requests/request_list.h"

namespace {

TDBObjectChoice* ChoiceOf(TDBEditFrame* Frame) {
  if (Frame == nullptr || Frame->Controller() == nullptr) return nullptr;
  return As<TDBObjectChoice>(Frame->Controller()->Control());
}

}  // namespace

TDBObjectChoice* FrameChoice(TComponent* Owner, const char* FrameName) {
  if (!IsComponentFoundByName(Owner, FrameName, true)) return nullptr;
  return ChoiceOf(As<TDBEditFrame>(FindComponentByName(Owner, FrameName, true)));
}

TDBObjectChoice* FieldChoice(tCommonViewEditForm* Form, const std::string& FieldName) {
  TDBEditFrame* frame = nullptr;
  TryFindEditFrameByFieldName(Form, FieldName, Form->DataSource->DataSet(), frame);
  return ChoiceOf(frame);
}

void SetFrameChoiceRequest(tCommonViewEditForm* Form, const char* FrameName,
                           const char* RequestName, const char* Table, const std::string& Limits) {
  TDBObjectChoice* choice = FrameChoice(Form, FrameName);
  if (choice == nullptr) return;
  choice->RequestList()->SetRequestByName(
      RequestName, Limits.empty() ? nullptr
                                  : CreateRequest(ConnectionOfDataSet(Form->DataSource->DataSet()),
                                                  Table, Limits));
}
