/*
 * Turns a source's change of dataset into a departure and an arrival callback by standing around
 * the rest of the event chain.
 */
#include "uiframework/datasets/dataset_expectant.h"

#include <cassert>

#include "core/bus/bus.h"

TDataSetExpectant::TDataSetExpectant(TSBaseClass* Owner, TDataSetAppearanceCallBack Callback,
                                     TDataSource* Source)
    : FCallback(Callback), FSource(Source) {
  assert(Owner != nullptr && Source != nullptr);
  TComEventHandler close = TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this);
  InstallEventHandler(Owner, kEvBeforeFree, close);
  InstallEventHandler(Source, kEvBeforeFree, close);
  InstallEventHandler(Source, kEvSourceSetDataSet,
                      TComEventHandler::Bind<&TDataSetExpectant::hnd_SetDataSet>(this));
  if (Source->DataSet() != nullptr) FCallback(Source->DataSet(), true);
}

void TDataSetExpectant::hnd_SetDataSet(TComEvent& event) {
  if (TDataSet* old = FSource->DataSet()) FCallback(old, false);
  // The switch happens inside this call, so FSource->DataSet() is the old dataset before it and
  // the new one after it.
  PassEvent(event);
  if (TDataSet* now = FSource->DataSet()) FCallback(now, true);
}
