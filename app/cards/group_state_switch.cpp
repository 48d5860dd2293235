#include "app/cards/group_state_switch.h"

#include "app/cards/predreg_rules.h"
#include "app/workspace/workspace_slots.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/fields.h"
#include "platform/widgets/controls.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/row_command_forms.h"

namespace {

TControl* ControlOf(TComponent* Form, const char* Name) {
  auto* control = As<TControl>(TryFindComponentByName(Form, Name, true));
  Contract(control != nullptr, std::string("Нет панели ") + Name);
  return control;
}

void AttachToCard(TComEvent& Event) {
  auto* form = As<tCommonViewEditForm>(static_cast<TEvent_RowCommandForm*>(Event.Data)->Form);
  if (form != nullptr) new TFHGroupStateSwitch(form);
}

const bool kRegistered = (RegisterEventSlot("CardHandlers_V_GRUPP", &AttachToCard), true);

}  // namespace

TFHGroupStateSwitch::TFHGroupStateSwitch(tCommonViewEditForm* Form)
    : TCommonViewEditFormHandler(Form),
      russian_(ControlOf(Form, "Panel_Russian")),
      foreign_(ControlOf(Form, "Panel_Foreign")),
      crossingPoint_(FindEditFrameByFieldName(Form, "КодКПП", GetDataSet())) {
  Contract(crossingPoint_ != nullptr, "Нет поля КодКПП");
  new TFHDataSetFieldValueChangeNotifier(
      this, GetDataSet(), "КодГос-ва", kAllChangeTypes,
      TValueChangedEvent::Bind<&TFHGroupStateSwitch::StateChanged>(this));
  StateChanged(GetDataSet()->FieldByName("КодГос-ва"), Variant(), ct_RecordChange);
}

void TFHGroupStateSwitch::StateChanged(TField* Field, const Variant&, TChangeType) {
  const bool russian =
      !Field->IsNull() && !Field->AsString().empty() && Field->AsInteger() == kRussianCitizenship;
  russian_->SetVisible(russian);
  foreign_->SetVisible(!russian);
  crossingPoint_->SetVisible(!russian);
}
