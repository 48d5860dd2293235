// A detail and its masters edited as one unit (joint change): masters are
// posted before the detail is inserted or posted, go into edit when the
// detail changes, and post, delete or cancel the detail when they are
// posted or cancelled; the detail's read-only and required flags follow
// its masters. One handler per detail, found by its dataset attribute.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"

class TMasterDetailHandler;

enum TMasterDetailChangeMode : uint8_t {
  mdcmPresetOnInsert = 0x01,
  mdcmPresetOnPost = 0x02,
  mdcmJointChange = 0x04,
  mdcmIgnoreEmpty = 0x08,
  mdcmDelEmpty = 0x10,
  mdcmUseMasterReadOnlyFlags = 0x20,
  mdcmUseSelfReadOnlyFlags = 0x40,
  mdcmRemoveRequiredFlags = 0x80,
};
// A set of TMasterDetailChangeMode bits.
using TMasterDetailChangeModeSet = uint8_t;
// Every mode but mdcmPresetOnInsert: what the table data source uses.
inline constexpr TMasterDetailChangeModeSet kTableDataSourceChangeMode = 0xFE;

inline constexpr char kDataChangeHandlerAttr[] = "TMasterDetailDataChangeHandler";
// Is the row-command dataset one with the source (on the row-command
// dataset; data: TEvent_SameRowCommandDataSet; default: the same table
// name). Asked when a row command has made its dataset
// (kEvRowCommandDataSetMade, row_commands.h).
inline constexpr std::string_view kEvSameRowCommandDataSet = "3LJG4H6ST";
struct TEvent_SameRowCommandDataSet {
  TDataSet* Source = nullptr;
  TDataSet* RowCommandDataSet = nullptr;
  bool Result = false;
};

class TMasterDetailDataChangeHandler : public TSBaseClass {
  KALO_CLASS(TMasterDetailDataChangeHandler, TSBaseClass)
 public:
  // With RowCommandMode the detail handlers go onto the dataset that a row
  // command prepares, else onto DataSet at once. Freed with the dataset.
  TMasterDetailDataChangeHandler(TDataSet* DataSet, bool RowCommandMode);
  ~TMasterDetailDataChangeHandler() override;

  TMasterDetailChangeModeSet ChangeMode() const { return FChangeMode; }
  // Nothing when equal; otherwise the flags are applied again and a newly
  // joint change puts the masters of an edited detail into edit.
  void SetChangeMode(TMasterDetailChangeModeSet Value);

 private:
  bool Has(TMasterDetailChangeMode Mode) const { return (FChangeMode & Mode) != 0; }
  // The detail whose records this handler keeps in step: the dataset, or
  // in row-command mode the record controller's editing dataset.
  TDataSet* Detail() const;
  std::vector<TDataSet*> Masters() const;
  void PutMastersIntoEdit(bool MarkModified);
  void SetupDetailHandlers(TDataSet* DataSet, bool Install);
  void SetupMasterHandlers(TDataSet* Master, bool Install);
  void ApplyReadOnlyFlags();
  void ApplyRequiredFlags();
  bool IsNeededDataExists(TDataSet* DataSet);
  // With joint change and one master that is inserting a copy: the open
  // detail gets a copy of the old master's detail record.
  void PrepareDoubling();

  void hnd_SourceAdded(TComEvent& event);
  void hnd_SourceRemoved(TComEvent& event);
  void hnd_SourceSetDataSet(TComEvent& event);
  void hnd_PrepareRowCommand(TComEvent& event);
  void hnd_RecordPrepared(TComEvent& event);
  void hnd_DetailBeforeInsert(TComEvent& event);
  void hnd_DetailBeforePost(TComEvent& event);
  void hnd_DetailDataEvent(TComEvent& event);
  void hnd_DetailAfterOpen(TComEvent& event);
  void hnd_MasterAfterPost(TComEvent& event);
  void hnd_MasterAfterCancel(TComEvent& event);
  void hnd_MasterAfterInsert(TComEvent& event);
  void hnd_MasterDataEvent(TComEvent& event);
  void hnd_MasterRecordPrepared(TComEvent& event);

  bool FRowCommandMode;
  TDataSet* FDataSet;
  TMasterDetailHandler* FMasterDetailHandler = nullptr;  // self-clearing
  TMasterDetailChangeModeSet FChangeMode = mdcmPresetOnInsert;
  bool FBusy = false;
  std::vector<TDataSet*> FMasterDataSets;  // where the master handlers are
};

// The handler kept in the dataset's attribute; nil when there is none.
TMasterDetailDataChangeHandler* GetMasterDetailDataChangeHandler(TDataSet* DataSet);
