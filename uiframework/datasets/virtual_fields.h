// Fields of a record card that are not stored as such (a switch choosing
// which of two stored fields is edited, a composite value split into parts)
// kept in a second dataset, usually a memory dataset with one record, and
// tied to the card's master dataset by a TVirtualFieldsLink. The mapping
// between master and virtual fields belongs to a TVirtualFieldsHandler
// subclass; the link drives the life cycle: the virtual record is rebuilt
// with every master record, a virtual change puts the master into edit, the
// virtual record is validated with the master and copied back before the
// master is posted.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/classes/persistent.h"

class TVirtualFieldsLink;
class TDataSetRecordController;

// Sent on a dataset around a refresh that keeps its current record (data:
// TEvent_SelectiveRefresh; the default is the refresh itself, which sets
// Changed when the current record became another).
inline constexpr std::string_view kEvSelectiveRefresh = "HEG3NGB2N";
struct TEvent_SelectiveRefresh {
  TDataSet* DataSet = nullptr;
  bool Changed = false;
};

class TVirtualFieldsHandler : public TSBaseClass {
  KALO_CLASS(TVirtualFieldsHandler, TSBaseClass)
 public:
  ~TVirtualFieldsHandler() override;
  // Master values into the virtual fields.
  virtual void SetVirtualFields() {}
  // Virtual values back into the master.
  virtual void SetFromVirtualFields() {}
  // Enables or disables virtual fields and their controls.
  virtual void CheckVirtualFieldsEnabled() {}
  void SetLink(TVirtualFieldsLink* Link);
  TVirtualFieldsLink* Link() const { return link_; }

 private:
  friend class TVirtualFieldsLink;
  TVirtualFieldsLink* link_ = nullptr;  // cleared when the link ends
};

class TVirtualFieldsLink : public TComponent {
  KALO_CLASS(TVirtualFieldsLink, TComponent)
 public:
  explicit TVirtualFieldsLink(TComponent* Owner = nullptr);
  // Detaches both datasets and frees the handler.
  ~TVirtualFieldsLink() override;

  TDataSource* MasterDataSource() const { return masterSource_; }
  void set_MasteDataSource(TDataSource* Value) { SetSource(masterSource_, Value, true); }
  TDataSource* VirtualFieldsDataSource() const { return virtualSource_; }
  void set_VirtualFieldsDataSource(TDataSource* Value) { SetSource(virtualSource_, Value, false); }
  TVirtualFieldsHandler* Handler() const { return handler_; }
  // Takes the handler (freed with the link) and rebuilds the virtual record.
  void set_Handler(TVirtualFieldsHandler* Value);
  bool ForceMasterModified() const { return forceMasterModified_; }
  void SetForceMasterModified(bool Value) { forceMasterModified_ = Value; }

  // A handler is set and both data links are active.
  bool get_Active() const;
  // Nil while no dataset is attached.
  TDataSetRecordController* get_MasterRecordController() const;
  TDataSetRecordController* get_VirtualFieldsRecordController() const;
  TDataSet* MasterDataSet() const { return master_; }
  TDataSet* VirtualFieldsDataSet() const { return virtual_; }

  void SetMasterDataSet(TDataSet* DataSet);
  void SetVirtualFieldsDataSet(TDataSet* DataSet);
  void ReinitRecord();
  void SetVirtualFields();
  void SetFromVirtualFields();
  void CheckVirtualFieldsEnabled();

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  class TVFDataLink;
  friend class TVFDataLink;
  friend class TVirtualFieldsHandler;

  void SetSource(TDataSource*& Source, TDataSource* Value, bool Master);
  // The link's handlers on a master dataset and its record controller.
  void SetupMasterHandlers(TDataSet* DataSet, bool Install);
  void NewMasterRecord();
  bool VirtualEditing() const;
  // Leaves the virtual dataset's edit state by a post without validation.
  void PostVirtualUnvalidated();

  // Data link reactions.
  void MasterActiveChanged(bool Active);
  void MasterUpdateData();
  void VirtualEditingChanged(bool Editing);
  void VirtualRecordChanged();

  void hnd_SourceDataSet(TComEvent& event);
  void hnd_BeforePost(TComEvent& event);
  void hnd_AfterPost(TComEvent& event);
  void hnd_AfterCancel(TComEvent& event);
  void hnd_SelectiveRefresh(TComEvent& event);
  void hnd_MasterPrepareRecord(TComEvent& event);
  void hnd_ValidateRecord(TComEvent& event);
  void hnd_VirtualPrepareRecord(TComEvent& event);

  bool inRebuild_ = false;
  bool postPending_ = false;
  bool forceMasterModified_ = false;
  TVirtualFieldsHandler* handler_ = nullptr;
  TVFDataLink* masterLink_;
  TVFDataLink* virtualLink_;
  TDataSource* masterSource_ = nullptr;
  TDataSource* virtualSource_ = nullptr;
  TDataSet* master_ = nullptr;
  TDataSet* virtual_ = nullptr;
};
