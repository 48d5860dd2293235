#include "app/integrity/integrity_items.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/views.h"

void TAbstractIntegrityCheckItem::SetState(TIntegrityCheckState State) {
  state_ = State;
  if (row_ != nullptr) row_->SetImageIndex(State);
  // The checks run on the interface thread: without this the list would
  // show the states only after the run.
  if (Application() != nullptr && !Application()->InProcessMessages()) {
    Application()->ProcessMessages();
  }
}
