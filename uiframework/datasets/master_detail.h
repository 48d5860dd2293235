// Master-detail chaining of datasets by events. Per detail dataset a
// handler keeps the data sources of its masters and decides when the
// detail must update; per (detail, master source) pair a link records, by
// its mode, whether the master's movement requires that. Whoever answers
// the do-update event re-reads the detail (the requery handlers).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/interface.h"

class TDataSetExpectant;
class TMasterController;

inline constexpr char kMasterDetailHandlerAttr[] = "B582XD3K7";
// On the detail: does it need an update (data: bool*, false on sending);
// it must update now (no data); a master data source was added or removed
// (data: TEvent_MasterDataSource).
inline constexpr std::string_view kEvDetailNeedUpdate = "73D4BEI4N";
inline constexpr std::string_view kEvDetailDoUpdate = "1TCSLDZRB";
inline constexpr std::string_view kEvMasterSourceAdded = "EJ7SN122V";
inline constexpr std::string_view kEvMasterSourceRemoved = "B3Y6UI9ZB";
// Application: must a master in insert state be posted before its detail
// (data: TEvent_NeedPrepostMasterByField; default: by the master table's
// primary key).
inline constexpr std::string_view kEvNeedPrepostMasterByField = "DOC583VM4";

struct TEvent_MasterDataSource {
  TDataSource* DataSource = nullptr;
};
struct TEvent_NeedPrepostMasterByField {
  TDataSet* DataSet = nullptr;
  std::vector<std::string> Fields;
  bool Result = true;
};

// The master fields on which a link depends.
class IMasterFields : public virtual IInterface {
 public:
  static constexpr TGUID IID = MakeGUID("{945F9D10-20F0-4D37-BA33-3548CB0991C6}");
  static constexpr std::string_view Name = "IMasterFields";
  virtual std::vector<std::string> GetMasterFields() = 0;
};

enum TDetailLinkMode : uint8_t { dlmByRecord, dlmByDataSet };

class TMasterDetailHandler : public TSBaseClass {
  KALO_CLASS(TMasterDetailHandler, TSBaseClass)
 public:
  explicit TMasterDetailHandler(TDataSet* DataSet);

  TDataSet* DataSet() const { return FDataSet; }
  const std::vector<TDataSource*>& MasterSources() const { return FMasterSources; }
  // The owners of the links of Source.
  std::vector<TObject*> OwnersOf(TDataSource* Source) const;

  void AddMasterDataSource(TDataSource* Source, TObject* Owner);
  void RemoveMasterDataSource(TDataSource* Source, TObject* Owner);
  // Some master has no dataset, a closed one, or one that itself needs an
  // update: the masters must settle first.
  bool MastersNeedUpdate();

 private:
  void MasterDataSet(TDataSet* DataSet, bool Appears);
  void DropSource(TDataSource* Source);
  void hnd_MasterChanged(TComEvent& event);
  void hnd_SourceFree(TComEvent& event);

  TDataSet* FDataSet;
  std::vector<TDataSource*> FMasterSources;
  std::multimap<TDataSource*, TObject*> FOwners;
  std::map<TDataSource*, TDataSetExpectant*> FExpectants;
};

class TMasterDetailLink : public TSBaseClass {
  KALO_CLASS(TMasterDetailLink, TSBaseClass)
 public:
  // Contract: a master source. Owner gives the master fields (IMasterFields).
  TMasterDetailLink(TDataSet* DataSet, TDetailLinkMode Mode, TDataSource* MasterSource,
                    TObject* Owner);
  ~TMasterDetailLink() override;

  bool NeedUpdate() const { return FNeedUpdate; }

 private:
  void MasterDataSet(TDataSet* DataSet, bool Appears);
  void SetupController(TMasterController* Controller, bool Install);
  void hnd_FieldChanged(TComEvent& event);
  void hnd_RecordChanged(TComEvent& event);
  void hnd_SelectionChanged(TComEvent& event);
  void hnd_NeedUpdate(TComEvent& event);
  void hnd_DoUpdate(TComEvent& event);

  TObject* FOwner;
  TDataSet* FDataSet;
  TDetailLinkMode FMode;
  TDataSource* FMasterSource;
  TMasterDetailHandler* FHandler = nullptr;  // self-clearing
  bool FBusy = false;
  bool FNeedUpdate = false;
};

// The handler of the attribute "B582XD3K7", made and stored on first use.
TMasterDetailHandler* GetMasterDetailHandler(TDataSet* DataSet);
// Nil when the dataset has none.
TMasterDetailHandler* FindMasterDetailHandler(TDataSet* DataSet);
bool DetailDataSetNeedUpdate(TDataSet* DataSet);
void DetailDataSetDoUpdate(TDataSet* DataSet);
// Selection-changed from the master controller of the dataset Object
// stands for (ExtractDataSet raises when there is none).
void UpdateLinks(TObject* Object);
// EInterfaceNotSupported "Обьект класса %s не поддерживает интерфейс %s".
ComPtr<IMasterFields> GetIMasterFields(TObject* Object);
bool NeedPrepostMasterByField(TDataSet* DataSet, const std::vector<std::string>& Fields);
// Posts, through the post wrapper with the pre-post closure, the masters
// in insert state that must exist before the detail; a detail with
// IMeridDataSet is requeried when some master was posted.
void PrepostMasters(TDataSet* Detail);
