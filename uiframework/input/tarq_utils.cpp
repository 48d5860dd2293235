#include "uiframework/input/tarq_utils.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"

namespace {

void DefaultExtract(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDataSet*>(event.Data);
  if (auto* dataSet = As<TDataSet>(data->Object)) {
    data->DataSet = dataSet;
  } else if (auto* source = As<TDataSource>(data->Object)) {
    data->DataSet = source->DataSet();
  }
}

}  // namespace

bool TryExtractDataSet(TObject* Obj, TDataSet*& DataSet) {
  TEvent_ExtractDataSet data{Obj, nullptr};
  if (Obj != nullptr)
    SendEventEx(GetAppEventList(), kEvExtractDataSet, &data,
                ProcToEventHandler(nullptr, &DefaultExtract));
  DataSet = data.DataSet;
  return DataSet != nullptr;
}

TDataSet* ExtractDataSet(TObject* Obj) {
  TDataSet* dataSet = nullptr;
  if (!TryExtractDataSet(Obj, dataSet)) RaiseCantExtract(_SCantExtractDataSet, Obj);
  return dataSet;
}
