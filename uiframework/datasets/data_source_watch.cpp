/*
 * An inspector hangs its handlers on a data link and on the link's current source. A new source
 * moves the source handlers over, and a new dataset, whichever way it arrives, is sent on as an
 * event of the inspector itself. GetDataSourceInspector asks the link by event for an existing
 * inspector, so no separate table of links is needed.
 */
#include "uiframework/datasets/data_source_watch.h"

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"

TDataSourceInspector::TDataSourceInspector(TDataLink* DataLink) : DataLink_(DataLink) {
  InstallEventHandler(DataLink_, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(DataLink_, kEvFindDataSourceInspector,
                      TComEventHandler::Bind<&TDataSourceInspector::hnd_Find>(this));
  InstallEventHandler(DataLink_, kEvLinkSetDataSource,
                      TComEventHandler::Bind<&TDataSourceInspector::hnd_LinkSetDataSource>(this));
  // Only starts watching: a dataset the link already reaches is not announced, so whoever creates
  // the inspector has to pick up the current one itself.
  Watch(DataLink_->DataSource());
}

// The handlers bound to the inspector leave every chain as it is freed.
TDataSourceInspector::~TDataSourceInspector() = default;

void TDataSourceInspector::SendDataSetChanged(TDataSet* DataSet) {
  // The data lies on the stack and is valid only while the event is being sent; a listener must
  // not keep its address.
  TEvent_InspectedDataSetChanged data{DataSet};
  SendEvent(this, kEvInspectedDataSetChanged, &data);
}

// Expects that no source is being watched. Calling it without Unwatch first would leave the
// handlers on the old source, whose dataset changes would still be announced.
void TDataSourceInspector::Watch(TDataSource* Source) {
  Source_ = Source;
  if (Source_ == nullptr) return;
  InstallEventHandler(Source_, kEvSourceSetDataSet,
                      TComEventHandler::Bind<&TDataSourceInspector::hnd_SourceSetDataSet>(this));
  InstallEventHandler(Source_, kEvBeforeFree,
                      TComEventHandler::Bind<&TDataSourceInspector::hnd_SourceFree>(this));
}

void TDataSourceInspector::Unwatch() {
  if (Source_ == nullptr) return;
  RemoveEventHandler(Source_, kEvSourceSetDataSet,
                     TComEventHandler::Bind<&TDataSourceInspector::hnd_SourceSetDataSet>(this));
  RemoveEventHandler(Source_, kEvBeforeFree,
                     TComEventHandler::Bind<&TDataSourceInspector::hnd_SourceFree>(this));
  Source_ = nullptr;
}

void TDataSourceInspector::hnd_Find(TComEvent& Event) {
  static_cast<TEvent_FindDataSourceInspector*>(Event.Data)->Inspector = this;
}

// Takes the new source from the event's data, not from the link. A null source, or one without a
// dataset, is watched as far as possible but announces nothing.
void TDataSourceInspector::hnd_LinkSetDataSource(TComEvent& Event) {
  TDataSource* source = static_cast<TEvent_DataLink_SetDataSource*>(Event.Data)->DataSource;
  Unwatch();
  Watch(source);
  if (source != nullptr && source->DataSet() != nullptr) SendDataSetChanged(source->DataSet());
}

void TDataSourceInspector::hnd_SourceSetDataSet(TComEvent& Event) {
  // The dataset is passed on unchecked, unlike above, so listeners should be ready for null when a
  // source loses its dataset.
  SendDataSetChanged(static_cast<TEvent_DataSource_SetDataSet*>(Event.Data)->DataSet);
}

// The bus drops the freed source's handlers itself.
void TDataSourceInspector::hnd_SourceFree(TComEvent&) { Source_ = nullptr; }

TDataSourceInspector* GetDataSourceInspector(TDataLink* DataLink) {
  TEvent_FindDataSourceInspector data;
  SendEvent(DataLink, kEvFindDataSourceInspector, &data);
  // The constructor installs the handler that answers this question, so the next call for the same
  // link finds the inspector created here.
  return data.Inspector != nullptr ? data.Inspector : new TDataSourceInspector(DataLink);
}
