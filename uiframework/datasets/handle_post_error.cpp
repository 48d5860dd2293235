/*
 * Runs a post closure on a dataset and offers an Exception it raises to application handlers
 * before letting it go on. The wrapper holds the dataset by a safe reference, so it can outlive
 * it.
 */
#include "uiframework/datasets/handle_post_error.h"

#include <utility>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"

TPostWrapper::TPostWrapper(TDataSet* DataSet, ComPtr<IPostClosure> Closure)
    : dataSet_(new TSafeRef(DataSet)), closure_(std::move(Closure)) {}

TPostWrapper::~TPostWrapper() { FreeObject(dataSet_); }

void TPostWrapper::Execute() {
  TDataSet* dataSet = GetDataSet();
  Contract(dataSet != nullptr, "Набор данных уже освобождён");
  try {
    closure_->Execute(dataSet);
  } catch (Exception& e) {
    TEvent_HandlePostError data{this, &e, false};
    SendEvent(GetAppEventList(), kEvHandlePostError, &data);
    // A bare throw passes on the same exception object with its own type.
    if (!data.Handled) throw;
  }
}

ComPtr<IPostWrapper> CreatePostWrapper(TDataSet* DataSet, ComPtr<IPostClosure> Closure) {
  return ComPtr<IPostWrapper>(new TPostWrapper(DataSet, std::move(Closure)));
}

void WrappedPost(TDataSet* DataSet) {
  // The temporary pointer keeps the wrapper alive until Execute returns.
  CreatePostWrapper(DataSet, ComPtr<IPostClosure>(new TPostClosure))->Execute();
}
