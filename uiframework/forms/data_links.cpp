#include "uiframework/forms/data_links.h"

#include "core/bus/bus.h"
#include "platform/classes/data_module.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/app_services.h"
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

// A data-aware control holds data when its field does; a form, frame or
// data module when any component it owns does. Other components are left
// to the rest of the chain.
void hnd_IsDataExists(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_IsDataExists*>(event.Data);
  TComponent* component = data->Component;
  if (auto* link = As<TFieldDataLink>(LinkOf(component))) {
    data->Result = link->Field() != nullptr && IsDataExists(link->Field());
    event.Handled = true;
    return;
  }
  if (As<TCustomForm>(component) == nullptr && As<TFrame>(component) == nullptr &&
      As<TDataModule>(component) == nullptr)
    return;
  data->Result = false;
  for (int i = 0; i < component->ComponentCount() && !data->Result; ++i)
    data->Result = IsDataExists(component->Components(i));
  event.Handled = true;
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
  InstallAppEventHandler(kEvIsDataExists, ProcToEventHandler(&hnd_IsDataExists));
}

void StopDataLinkExtraction() {
  if (gStarts == 0 || --gStarts != 0) return;
  RemoveAppEventHandler(kEvIsDataExists, ProcToEventHandler(&hnd_IsDataExists));
  RemoveAppEventHandler(kEvExtractDataSource, ProcToEventHandler(&hnd_ExtractDataSource));
  RemoveAppEventHandler(kEvExtractDataSet, ProcToEventHandler(&hnd_ExtractDataSet));
}
