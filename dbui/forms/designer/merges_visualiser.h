// The merges tree of a report: the report's datasets shown in the schema
// field tree, each as a top-level node (or, for a single dataset without
// the root, its fields at the top), with every node's picture asked of the
// visualiser's listeners.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "platform/classes/persistent.h"
#include "uiframework/forms/requests/field_viewer_client.h"

class TField;
class TFrame;
class TImageList;
class TMeridDB_Table;
class tTable;
class tDataSets;
class tFieldViewer;
class tNodeAdapter;

// Asks the picture of a node (on the visualiser, data: tNodeAdapter*; the
// default picks it by the node's flags).
inline constexpr std::string_view kEvMergesTreeGetImage = "H5RPQ8IJS";

// Asks whether a dataset field is shown in the report (on the visualiser,
// data: tEvent_MergesTreeFieldShown).
inline constexpr std::string_view kEvMergesTreeFieldShown = "A2T123RVS";
struct tEvent_MergesTreeFieldShown {
  TField* Field = nullptr;
  bool Shown = false;
};

// Asks whether the report uses any of a set of dataset fields (on the
// visualiser, data: tEvent_MergesTreeFieldsUsed; the list sorted, name ->
// field).
inline constexpr std::string_view kEvMergesTreeFieldsUsed = "DM16MOQG8";
class TStringList;
struct tEvent_MergesTreeFieldsUsed {
  TStringList* Fields = nullptr;
  bool Used = false;
};

// What a node path stands for: the dataset's field (and its number in the
// combined record), or the table object of a path that ends at a table, or
// neither (a table of the path is not merged yet). Last: the table object
// where the walk stopped; Position: the path position of the field node
// before it, -1 at the start.
struct tMergesNodeData {
  TField* Field = nullptr;
  int FieldNumber = -1;
  tTable* Table = nullptr;
  tTable* Last = nullptr;
  int Position = -1;
  bool Exists() const { return Field != nullptr || Table != nullptr; }
};

class EMergesTreeVisualiser : public EError {
  KALO_EXCEPTION(EMergesTreeVisualiser, EError)
 public:
  using EError::EError;
};

class tMergesTreeVisualiser : public tFieldViewerClient {
  KALO_CLASS(tMergesTreeVisualiser, tFieldViewerClient)
 public:
  explicit tMergesTreeVisualiser(TComponent* AOwner = nullptr);
  ~tMergesTreeVisualiser() override;

  tDataSets* DataSets() const { return dataSets_; }
  // Counted: the tree is not redrawn until the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  // Shows the datasets anew, as after a change of their list.
  void Update();

  // Datasets are top-level nodes: more than one, or one with the root shown.
  bool DataSetsVisible() const { return RootsVisible(); }
  // Asks the pictures of every node below and after Node's first child (of
  // the whole tree for nil).
  void RefreshImages(tNodeAdapter* Node);
  int GetNodeFlags(tNodeAdapter* Node) const;
  // From the first field below the dataset level down to Node.
  std::vector<tNodeAdapter*> GetNodePath(tNodeAdapter* Node) const;
  TMeridDB_Table* DataSetByNode(tNodeAdapter* Node) const;
  TMeridDB_Table* DataSetByRoot(tNodeAdapter* Node) const;
  tMergesNodeData GetNodeData(const std::vector<tNodeAdapter*>& Path) const;
  // Merges the tables of the path below Last.Table into the dataset and
  // re-reads it once all merges succeeded; the path's data afterwards.
  tMergesNodeData DoMerge(const std::vector<tNodeAdapter*>& Path, const tMergesNodeData& Last);
  // The dataset field of a field node, merging its path's tables when needed.
  TField* FieldByNode(tNodeAdapter* Node);
  // Drops from every dataset the merged tables whose fields the report does
  // not use and on which no used table hangs; a dataset that lost one is
  // re-read (also after a failure).
  void PerformUnmerge();
  // Selects and shows the tree node of the named field of DataSet (the
  // first dataset for nil), opening the nodes of its merge chain.
  void SelectFieldNode(const std::string& FieldName, TMeridDB_Table* DataSet = nullptr);
  // Whether the report shows the field ("A2T123RVS" answered true).
  bool IsVisible(TField* Field) const;

  void CheckDataSets() const;

 protected:
  [[noreturn]] void Fail(const std::string& Text) const override;
  void FieldViewerChanged(bool Bound) override;
  // Binds top-level nodes to their datasets and asks the new nodes'
  // pictures.
  void NodesCreated(tNodeAdapter* First) override;
  int RootCount() const override;

 private:
  void Hook(bool On);
  void hnd_DataSets_Changed(TComEvent& Event);
  void hnd_FieldViewer_NodeEdited(TComEvent& Event);
  void default_MergesTree_GetImage(TComEvent& Event);

  tDataSets* dataSets_;
  int updateCount_ = 0;
};
