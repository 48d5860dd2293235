/*
 * Moves a newly made card aside when it comes up on the given bounds. The follower waits for the
 * application event that announces a form, keeps the first form made for its dataset, and then
 * creates an idle client whose call ends in MoveMagnifiedCard. The dataset's kEvBeforeFree ends
 * the follower, while the form's own kEvBeforeFree only makes it forget that form.
 */
#include "uiframework/forms/choice/magnifier_move.h"

#include <cstdlib>

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/row_command_forms.h"
#include "uiframework/input/idle_vcl.h"

bool MoveMagnifiedCard(TCustomForm* Card, const TRect& Bounds) {
  // The limit is inclusive: with Bounds.Left at 100, a card at 105 is near and one at 106 is not.
  const auto near = [](int32_t a, int32_t b) { return std::abs(a - b) <= kMagnifiedCardNear; };
  if (!near(Card->Left(), Bounds.Left) || !near(Card->Top(), Bounds.Top) ||
      !near(Card->Left() + Card->Width(), Bounds.Right) ||
      !near(Card->Top() + Card->Height(), Bounds.Bottom))
    return false;
  // The size is kept, so a card at Left 105 goes to 130 with its width unchanged.
  Card->SetBounds(Card->Left() + kMagnifiedCardShift, Card->Top() + kMagnifiedCardShift,
                  Card->Width(), Card->Height());
  return true;
}

THMagnifierFormReMove::THMagnifierFormReMove(TDataSet* DataSet, const TRect& Bounds)
    : dataSet_(DataSet), bounds_(Bounds) {
  InstallEventHandler(dataSet_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallAppEventHandler(kEvPrepareRowCommandForm,
                         TComEventHandler::Bind<&THMagnifierFormReMove::hnd_FormMade>(this));
}

THMagnifierFormReMove::~THMagnifierFormReMove() {
  RemoveEventHandler(dataSet_, kEvBeforeFree,
                     TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  RemoveAppEventHandler(kEvPrepareRowCommandForm,
                        TComEventHandler::Bind<&THMagnifierFormReMove::hnd_FormMade>(this));
  if (form_ != nullptr)
    RemoveEventHandler(form_, kEvBeforeFree,
                       TComEventHandler::Bind<&THMagnifierFormReMove::hnd_FormFree>(this));
  FreeObject(idle_);
}

void THMagnifierFormReMove::hnd_FormMade(TComEvent& event) {
  PassEvent(event);
  auto* data = static_cast<TEvent_RowCommandForm*>(event.Data);
  // Forms of other datasets are passed over, and a form already held is not replaced.
  if (data->DataSet != dataSet_ || data->Form == nullptr || form_ != nullptr) return;
  form_ = data->Form;
  RemoveAppEventHandler(kEvPrepareRowCommandForm,
                        TComEventHandler::Bind<&THMagnifierFormReMove::hnd_FormMade>(this));
  InstallEventHandler(form_, kEvBeforeFree,
                      TComEventHandler::Bind<&THMagnifierFormReMove::hnd_FormFree>(this));
  idle_ = new TIdleClient(GetIdleManager(form_),
                          TIdleMethod::Bind<&THMagnifierFormReMove::DoMove>(this));
}

void THMagnifierFormReMove::hnd_FormFree(TComEvent& event) {
  PassEvent(event);
  form_ = nullptr;
  idle_->Enabled = false;
}

void THMagnifierFormReMove::DoMove() {
  // Switched off before the move, so that a later idle moment does not shift the card again.
  idle_->Enabled = false;
  // Once; the follower itself goes with the magnified record.
  if (form_ != nullptr) MoveMagnifiedCard(form_, bounds_);
}
