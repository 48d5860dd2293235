// Saving a new registration before a scan is attached to it: the scan's
// record needs the registration's key, but the card's record may not pass
// its checks yet. The closure runs inside the framework's post wrapper, so
// a failure of the save still reaches the post-error handlers.
#pragma once

#include "uiframework/datasets/handle_post_error.h"

class TRegistryPrepostClosure : public TPostClosure {
  KALO_CLASS(TRegistryPrepostClosure, TPostClosure)
 public:
  // Runs the record controller's pre-post of DataSet (the record stays in
  // edit, marked modified) with validation off for that step only; the
  // required flags are lifted as the pre-post does. Nothing when DataSet is
  // not inserting.
  void Execute(TDataSet* DataSet) override;
};
