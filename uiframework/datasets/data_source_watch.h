// TDataSourceInspector follows which dataset a data link reaches: through a
// change of the link's data source and through a change of that source's
// dataset, and announces each new dataset on itself. Controls that keep
// something per dataset (the memo input's document cache) listen to it
// instead of polling their link. One inspector per link, found or created
// by GetDataSourceInspector; it dies with its link.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"

class TDataLink;
class TDataSet;
class TDataSource;

// On a data link: which inspector follows you (data:
// TEvent_FindDataSourceInspector; the inspector answers itself).
inline constexpr std::string_view kEvFindDataSourceInspector = "L3JKPTGU2";
struct TEvent_FindDataSourceInspector {
  class TDataSourceInspector* Inspector = nullptr;
};
// On the inspector: the link's dataset changed (data:
// TEvent_InspectedDataSetChanged; no default).
inline constexpr std::string_view kEvInspectedDataSetChanged = "4EI9SILQ2";
struct TEvent_InspectedDataSetChanged {
  TDataSet* DataSet;
};

class TDataSourceInspector : public TSBaseClass {
  KALO_CLASS(TDataSourceInspector, TSBaseClass)
 public:
  // Follows DataLink and its current data source; freed with the link.
  explicit TDataSourceInspector(TDataLink* DataLink);
  ~TDataSourceInspector() override;

  TDataLink* DataLink() const { return DataLink_; }
  // Sends kEvInspectedDataSetChanged with DataSet.
  void SendDataSetChanged(TDataSet* DataSet);

 private:
  void Watch(TDataSource* Source);
  void Unwatch();
  void hnd_Find(TComEvent& Event);
  void hnd_LinkSetDataSource(TComEvent& Event);
  void hnd_SourceSetDataSet(TComEvent& Event);
  void hnd_SourceFree(TComEvent& Event);

  TDataLink* DataLink_;
  // The source whose dataset changes are watched; forgotten when freed.
  TDataSource* Source_ = nullptr;
};

// The link's inspector, created when it has none (owned by the link's
// lifetime: never free it yourself).
TDataSourceInspector* GetDataSourceInspector(TDataLink* DataLink);
