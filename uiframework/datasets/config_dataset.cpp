/*
 * Wraps the configuration record in a dataset and keeps the dataset's address as a number in a
 * record attribute, so later calls get the same object. A watcher object ties the lifetimes
 * together: it listens for the end of the dataset, the record and the connection, cleans up what
 * is left and then frees itself.
 */
#include "uiframework/datasets/config_dataset.h"

#include <cstdint>

#include "core/bus/bus.h"
#include "uiframework/datasets/fconfig.h"

namespace {

// Watches the configuration dataset, its record and its connection: the
// first of them to end takes the others' links (and the dataset) with it.
class THConfigRecord : public TSBaseClass {
  KALO_CLASS(THConfigRecord, TSBaseClass)
 public:
  THConfigRecord(TMeridDB_Record* DataSet, tConfigRecord* Record, TCustomConnection* Connection)
      : dataSet_(DataSet), record_(Record) {
    InstallEventHandler(DataSet, kEvBeforeFree, DataSetEnds());
    InstallEventHandler(Record, kEvBeforeFree,
                        TComEventHandler::Bind<&THConfigRecord::hnd_RecordEnds>(this));
    if (Connection != nullptr)
      InstallEventHandler(Connection, kEvBeforeFree,
                          TComEventHandler::Bind<&THConfigRecord::hnd_ConnectionEnds>(this));
  }

 private:
  // Installing and removing both build the handler here, so that the removal names the same
  // binding.
  TComEventHandler DataSetEnds() {
    return TComEventHandler::Bind<&THConfigRecord::hnd_DataSetEnds>(this);
  }
  void hnd_DataSetEnds(TComEvent&) {
    record_->DeleteAttr(kConfigDataSetAttr);
    FreeObject(this);
  }
  void hnd_RecordEnds(TComEvent&) {
    // Must come before the dataset is freed. Otherwise its kEvBeforeFree would run
    // hnd_DataSetEnds, which frees this watcher while the present handler still needs it.
    RemoveEventHandler(dataSet_, kEvBeforeFree, DataSetEnds());
    FreeObject(dataSet_);
    FreeObject(this);
  }
  void hnd_ConnectionEnds(TComEvent&) {
    // The record lives on here, so the stored address has to go; the next GetConfigRecord then
    // makes a new dataset.
    record_->DeleteAttr(kConfigDataSetAttr);
    RemoveEventHandler(dataSet_, kEvBeforeFree, DataSetEnds());
    FreeObject(dataSet_);
    FreeObject(this);
  }

  TMeridDB_Record* dataSet_;
  tConfigRecord* record_;
};

}  // namespace

TMeridDB_Record* GetConfigRecord(TCustomConnection* Connection) {
  if (FConfigure == nullptr) return nullptr;
  Variant kept = FConfigure->get_Attr(kConfigDataSetAttr);
  // A kept dataset is returned whatever Connection is passed; the connection of the first call
  // stays in use.
  if (!kept.IsNull() && !kept.IsEmpty())
    return reinterpret_cast<TMeridDB_Record*>(static_cast<intptr_t>(kept.ToInt64()));
  // Until release the dataset belongs to this function, so an exception from Open frees it before
  // its address reaches the attribute.
  Owned<TMeridDB_Record> dataSet = MakeOwned<TMeridDB_Record>();
  dataSet->SetDbConnection(Connection);
  dataSet->SetDBRecord(FConfigure);
  dataSet->Open();
  FConfigure->set_Attr(kConfigDataSetAttr,
                       Variant(static_cast<int64_t>(reinterpret_cast<intptr_t>(dataSet.get()))));
  new THConfigRecord(dataSet.get(), FConfigure, Connection);
  return dataSet.release();
}
