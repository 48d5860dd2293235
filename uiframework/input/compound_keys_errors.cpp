/*
 * Turns the duplicate error of a failed post into a decision and carries it out, either by posting
 * again under a mark on the dataset or by ending with EAbort. The dialog is one pointer shared by
 * the whole program, and the last one set is used.
 */
#include "uiframework/input/compound_keys_errors.h"

#include "core/sys/message_box.h"
#include "platform/classes/dataset.h"
#include "platform/os/codepage.h"
#include "uiframework/datasets/handle_post_error.h"

namespace {
TCompoundErrorDialogProc gDialog = nullptr;
}  // namespace

void SetCompoundErrorDialog(TCompoundErrorDialogProc Proc) { gDialog = Proc; }

int CompoundErrorDecision(const ECompoundError& Error) {
  if (Error.ShowDuplicates && Error.GetDataSet() != nullptr && gDialog != nullptr) {
    return gDialog(Error);
  }
  MessageBox(os::AnsiToOem(Error.Message()), kMbKindError | kMbOk);
  return kCompoundContinue;
}

void hnd_HandlePostError(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_HandlePostError*>(Event.Data);
  auto* error = dynamic_cast<ECompoundError*>(data->Error);
  // Other errors, and duplicates found in another dataset, leave the event unhandled.
  if (error == nullptr || error->GetDataSet() == nullptr ||
      error->GetDataSet() != data->PostWrapper->GetDataSet())
    return;
  data->Handled = true;
  if (CompoundErrorDecision(*error) != kCompoundDuplicate) throw EAbort();
  TDataSet* dataSet = error->GetDataSet();
  dataSet->set_Attr(kDuplicateAttr, Variant(true));
  try {
    data->PostWrapper->Execute();
  } catch (...) {
    // The mark may exist only while Execute runs; left behind, it would also apply to later posts
    // of this dataset.
    dataSet->DeleteAttr(kDuplicateAttr);
    throw;
  }
  dataSet->DeleteAttr(kDuplicateAttr);
}
