/*
 * Finds the dataset or data source behind an object by sending an application event, with a
 * default handler here that tries the known classes. A thread looks up its two event entries on
 * its first extraction and then sends through them directly. Two handlers on the application list
 * keep the entries current: one stores replaced entries, the other clears them before the list is
 * freed. SelectComponents stands apart and uses none of this.
 */
#include "uiframework/input/tarq_utils.h"

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/fields.h"
#include "platform/rtl/text_compare.h"

namespace {

// The calling thread's entries of both chains. Plain data: it stays usable
// while the thread's objects with destructors are going.
struct TExtractionChains {
  TSBaseClass* watchedList;
  TEventInfo* dataSet;
  TEventInfo* dataSource;
};
thread_local TExtractionChains tChains{};

void OnListChange(void*, TComEvent& event) {
  auto* change = static_cast<TEvent_EventListChange*>(event.Data);
  if (change->EventId == kEvExtractDataSet) tChains.dataSet = change->Info;
  if (change->EventId == kEvExtractDataSource) tChains.dataSource = change->Info;
}

// With watchedList null again, the next Chains() call looks the list up anew instead of sending
// through entries of a freed list.
void OnListFree(void*, TComEvent&) { tChains = {}; }

TExtractionChains& Chains() {
  // A null watchedList marks a thread without entries, so the lookup and the handler installation
  // run once per list, not on each extraction.
  if (tChains.watchedList == nullptr) {
    TSBaseClass* list = GetAppEventList();
    tChains = {list, GetEventInfo(list, kEvExtractDataSet),
               GetEventInfo(list, kEvExtractDataSource)};
    InstallEventHandler(list, kEvEventListChange, ProcToEventHandler(&OnListChange));
    InstallEventHandler(list, kEvBeforeFree, ProcToEventHandler(&OnListFree));
  }
  return tChains;
}

void DefaultExtractDataSet(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDataSet*>(event.Data);
  TObject* obj = data->Object;
  if (auto* dataSet = As<TDataSet>(obj)) {
    data->DataSet = dataSet;
  } else if (auto* source = As<TDataSource>(obj)) {
    data->DataSet = source->DataSet();
  } else if (auto* field = As<TField>(obj)) {
    data->DataSet = field->DataSet();
  } else if (auto* link = As<TDataLink>(obj)) {
    data->DataSet = link->DataSet();
  } else if (auto* def = As<TFieldDef>(obj); def != nullptr && As<TFieldDefs>(def->Collection())) {
    data->DataSet = static_cast<TFieldDefs*>(def->Collection())->DataSet();
  } else {
    return;
  }
  // Set even when the answer is null, as for a data source with no dataset: the object was
  // recognised, yet TryExtractDataSet still returns false.
  event.Handled = true;
}

void DefaultExtractDataSource(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_ExtractDataSource*>(event.Data);
  if (auto* source = As<TDataSource>(data->Object)) {
    data->DataSource = source;
  } else if (auto* link = As<TDataLink>(data->Object)) {
    data->DataSource = link->DataSource();
  } else {
    return;
  }
  event.Handled = true;
}

}  // namespace

bool TryExtractDataSet(TObject* Obj, TDataSet*& DataSet) {
  TEvent_ExtractDataSet data{Obj, nullptr};
  if (Obj != nullptr)
    SendEventDirectlyEx(Chains().dataSet, &data, ProcToEventHandler(&DefaultExtractDataSet));
  DataSet = data.DataSet;
  return DataSet != nullptr;
}

TDataSet* ExtractDataSet(TObject* Obj) {
  TDataSet* dataSet = nullptr;
  if (!TryExtractDataSet(Obj, dataSet)) RaiseCantExtract(_SCantExtractDataSet, Obj);
  return dataSet;
}

bool TryExtractDataSource(TObject* Obj, TDataSource*& DataSource) {
  TEvent_ExtractDataSource data{Obj, nullptr};
  if (Obj != nullptr)
    SendEventDirectlyEx(Chains().dataSource, &data, ProcToEventHandler(&DefaultExtractDataSource));
  DataSource = data.DataSource;
  return DataSource != nullptr;
}

TDataSource* ExtractDataSource(TObject* Obj) {
  TDataSource* source = nullptr;
  if (!TryExtractDataSource(Obj, source)) RaiseCantExtract(_SCantExtractDataSource, Obj);
  return source;
}

TComponentArray SelectComponents(TComponent* Owner, const std::string& Names,
                                 const std::string& Prefix) {
  TComponentArray result;
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    std::string_view key = c->Name();
    if (!Prefix.empty()) {
      if (key.size() < Prefix.size() || !SameText(key.substr(0, Prefix.size()), Prefix)) continue;
      key.remove_prefix(Prefix.size());
    }
    // The carriage returns on both sides force a whole-key match: with Names "\rSave\rCancel\r"
    // and Prefix "btn", BtnSave leaves "Save" and is picked, while BtnSav looks for "\rSav\r" and
    // is not.
    if (Names.find("\r" + std::string(key) + "\r") != std::string::npos) result.push_back(c);
  }
  return result;
}
