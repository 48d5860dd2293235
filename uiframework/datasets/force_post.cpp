/*
 * Posts a dataset with a forced mark set and, on request, its required flags lifted. Both changes
 * are scope objects, so they are undone on return and on an exception alike. Validators running
 * inside the post can read the mark through PostDataForced.
 */
#include "uiframework/datasets/force_post.h"

#include <vector>

namespace {

// Lifts the required flags for its life; the flags and the controls come
// back in the destructor, whether the post succeeded or not.
class TRequiredLift {
 public:
  explicit TRequiredLift(TDataSet* DataSet) : dataSet_(DataSet) {
    dataSet_->DisableControls();
    for (int i = 0; i < dataSet_->FieldCount(); ++i) {
      TField* field = dataSet_->Fields()->Fields(i);
      if (!field->Required()) continue;
      // Only fields that were required are remembered, so the destructor does not make optional
      // fields required.
      lifted_.push_back(field);
      field->SetRequired(false);
    }
  }
  ~TRequiredLift() {
    for (TField* field : lifted_) field->SetRequired(true);
    dataSet_->EnableControls();
  }
  TRequiredLift(const TRequiredLift&) = delete;
  TRequiredLift& operator=(const TRequiredLift&) = delete;

 private:
  TDataSet* dataSet_;
  std::vector<TField*> lifted_;
};

// The forced-post mark for its life.
class TForcedMark {
 public:
  explicit TForcedMark(TDataSet* DataSet) : dataSet_(DataSet) {
    dataSet_->set_Attr(kPostDataForcedAttr, Variant(true));
  }
  ~TForcedMark() { dataSet_->set_Attr(kPostDataForcedAttr, Variant(false)); }
  TForcedMark(const TForcedMark&) = delete;
  TForcedMark& operator=(const TForcedMark&) = delete;

 private:
  TDataSet* dataSet_;
};

}  // namespace

void ForcePostData(TDataSet* DataSet, bool KeepRequired, bool ReEdit) {
  TDataSetState state = DataSet->State();
  if (state != dsEdit && state != dsInsert && state != dsSetKey) return;
  {
    // The inner block ends the mark before any re-edit: the flags come back first, then the mark
    // is cleared. If Post raises, the re-edit is skipped.
    TForcedMark mark(DataSet);
    if (KeepRequired) {
      DataSet->Post();
    } else {
      TRequiredLift lift(DataSet);
      DataSet->Post();
    }
  }
  if (!ReEdit) return;
  DataSet->Edit();
  DataSet->SetModified(true);
}

bool PostDataForced(TDataSet* DataSet) {
  Variant mark = DataSet->get_Attr(kPostDataForcedAttr);
  // A dataset without the mark may answer Null or Empty, which counts as not forced and must not
  // reach ToBoolean.
  return !mark.IsNull() && !mark.IsEmpty() && mark.ToBoolean();
}
