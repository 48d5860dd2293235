/*
 * Checks posting through WrappedPost when the storage refuses the commit, which FailCommit brings
 * about. A handler in the application may take the error; without one it reaches the caller as an
 * exception. Either way the data set stays inserting, so the same record can be corrected and
 * posted again.
 */
#include "uiframework/datasets/handle_post_error.h"

#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "tests/support/array_dataset.h"

namespace {

// Handles the storage's refusal as the duplicate-key dialog would: the user
// stays in the record.
void hnd_DuplicateKey(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_HandlePostError*>(event.Data);
  // Other errors are left unhandled and so go on to the caller.
  if (data->Error->Message().find("commit refused") == std::string::npos) return;
  EXPECT_EQ(data->PostWrapper->GetDataSet()->State(), dsInsert);
  data->Handled = true;
}

Owned<TArrayDataSet> InsertingDataSet() {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->Open();
  ds->Insert();
  ds->FieldByName("ID")->SetAsInteger(1);
  ds->FailCommit = true;
  return ds;
}

TEST(WrappedPost, HandledErrorKeepsTheDataSetInsertingAndGoesNoFurther) {
  auto ds = InsertingDataSet();
  InstallAppEventHandler(kEvHandlePostError, ProcToEventHandler(&hnd_DuplicateKey));
  EXPECT_NO_THROW(WrappedPost(ds.get()));
  RemoveAppEventHandler(kEvHandlePostError, ProcToEventHandler(&hnd_DuplicateKey));
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(ds->RecordCount(), 0);
}

TEST(WrappedPost, WithoutAHandlerItIsAPlainPost) {
  auto ds = InsertingDataSet();
  EXPECT_THROW(WrappedPost(ds.get()), EDatabaseError);
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FailCommit = false;
  // The second attempt posts the record kept from the refused one, hence a count of 1.
  WrappedPost(ds.get());
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(WrappedPost, AFreedDataSetBreaksTheContract) {
  auto ds = InsertingDataSet();
  ComPtr<IPostClosure> closure(new TPostClosure);
  ComPtr<IPostWrapper> wrapper = CreatePostWrapper(ds.get(), closure);
  ds.reset();
  // The wrapper does not keep the data set alive; it notices its end and gives null instead of a
  // stale pointer.
  EXPECT_EQ(wrapper->GetDataSet(), nullptr);
  EXPECT_THROW(wrapper->Execute(), ESContractViolated);
}

}  // namespace
