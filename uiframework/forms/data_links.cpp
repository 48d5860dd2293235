#include "uiframework/forms/data_links.h"

#include "core/bus/bus.h"
#include "platform/rtl/format.h"
#include "uiframework/input/tarq_utils.h"

namespace {

int gStarts = 0;

TDataLink* LinkOf(TObject* obj) {
  TDataLink* link = nullptr;
  auto* control = As<TControl>(obj);
  return control != nullptr && TryGetDataLink(control, link) ? link : nullptr;
}

void hnd_ExtractDataSet(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDataSet*>(event.Data);
  if (TDataLink* link = LinkOf(data->Object)) {
    data->DataSet = link->DataSet();
    event.Handled = true;
  }
}

void hnd_ExtractDataSource(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDataSource*>(event.Data);
  if (TDataLink* link = LinkOf(data->Object)) {
    data->DataSource = link->DataSource();
    event.Handled = true;
  }
}

}  // namespace

bool TryGetDataLink(TControl* Control, TDataLink*& Link) {
  Link = Control == nullptr ? nullptr
                            : reinterpret_cast<TDataLink*>(Control->Perform(CM_GETDATALINK, 0, 0));
  return Link != nullptr;
}

TDataLink* GetDataLink(TControl* Control) {
  TDataLink* link = nullptr;
  if (Control == nullptr)
    throw ECantGetDataLink(std::string(_SCantGetDataLink) + _SCantGetDataLinkNil);
  if (!TryGetDataLink(Control, link))
    throw ECantGetDataLink(_SCantGetDataLink + Format(_SCantGetDataLinkOf,
                                                      Control->ClassName().c_str(),
                                                      Control->Name().c_str()));
  return link;
}

void StartDataLinkExtraction() {
  if (gStarts++ != 0) return;
  InstallAppEventHandler(kEvExtractDataSet, ProcToEventHandler(&hnd_ExtractDataSet));
  InstallAppEventHandler(kEvExtractDataSource, ProcToEventHandler(&hnd_ExtractDataSource));
}

void StopDataLinkExtraction() {
  if (gStarts == 0 || --gStarts != 0) return;
  RemoveAppEventHandler(kEvExtractDataSource, ProcToEventHandler(&hnd_ExtractDataSource));
  RemoveAppEventHandler(kEvExtractDataSet, ProcToEventHandler(&hnd_ExtractDataSet));
}
