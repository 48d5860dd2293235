// The schema field tree: the tables of a connection's schema and their
// fields in a tree view, with the tables that link to a field below it,
// built when a node first opens. Its users see node adapters, never the
// view's nodes, and ask the schema only through its object descriptions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/classes/custom_connection.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/views.h"
#include "uiframework/requests/field_links.h"
#include "uiframework/requests/sub_schemas.h"

class TImageList;
class TSchemaDef;
class tFieldViewer;

// Sent to the viewer before a node is added (data:
// tEvent_FieldViewerFilterItem; default: a field of no table spec that the
// schema closes to the user is not added).
inline constexpr std::string_view kEvFieldViewerFilterItem = "HWG476J6E";
// Sent to the viewer after children were made under a node or the tree was
// rebuilt (data: the adapter of the first new node).
inline constexpr std::string_view kEvFieldViewerNodesCreated = "3JMOK5ZYE";
// Sent to the viewer when the view asks whether a node's text may be edited
// (data: tEvent_FieldViewerCanEdit).
inline constexpr std::string_view kEvFieldViewerCanEdit = "C78Z7FOL3";
// Sent to the viewer after a node's text was edited (data:
// tEvent_FieldViewer_NodeEdited; the handler leaves the text to keep).
inline constexpr std::string_view kEvFieldViewerNodeEdited = "BW5CPTF7B";
// Sent to a tree view: the viewer driving it answers the adapter of one of
// its nodes (data: tEvent_GetNodeAdapter).
inline constexpr std::string_view kEvGetNodeAdapter = "DWD8ZTJ0M";
// The text of the child that only makes an unopened node expandable.
inline constexpr char kFictNodeText[] = "6XVMK38W6";

class tNodeAdapter;

struct tEvent_FieldViewerFilterItem {
  tNodeAdapter* Parent = nullptr;
  ComPtr<ITableSpec> TableSpec;
  ComPtr<IFieldSpec> FieldSpec;
  bool Add = true;
  bool Expandable = true;
};
struct tEvent_GetNodeAdapter {
  TTreeNode* Node = nullptr;
  tNodeAdapter* Adapter = nullptr;
};
struct tEvent_FieldViewerCanEdit {
  tNodeAdapter* Node = nullptr;
  bool Allow = true;
};
struct tEvent_FieldViewer_NodeEdited {
  tNodeAdapter* Node = nullptr;
  std::string Text;
};

class EInvalidNodeData : public EError {
  KALO_EXCEPTION(EInvalidNodeData, EError)
 public:
  using EError::EError;
};

// One view node's table and field. A node with a table spec is a table node
// (one reached through a link also holds the linking field); any other is a
// field node. Its viewer keeps it in the node's data and frees it with the
// node (or when the viewer lets go of the tree), so a tree of thousands of
// nodes carries no handlers of its own.
class tNodeAdapter : public TSBaseClass {
  KALO_CLASS(tNodeAdapter, TSBaseClass)
 public:
  tNodeAdapter(TTreeNode* Node, ComPtr<ITableSpec> TableSpec, ComPtr<IFieldSpec> FieldSpec);

  TTreeNode* Node() const { return node_; }
  const ComPtr<ITableSpec>& TableSpec() const { return tableSpec_; }
  const ComPtr<IFieldSpec>& FieldSpec() const { return fieldSpec_; }
  std::string GetText() const { return node_->Text(); }
  bool GetIsTableNode() const { return static_cast<bool>(tableSpec_); }
  bool GetIsFieldNode() const { return !tableSpec_; }
  tNodeAdapter* GetParent() const;
  tNodeAdapter* GetFirstChild() const;
  tNodeAdapter* GetNextSibling() const;
  bool HasChildren() const { return node_->HasChildren(); }
  int GetLevel() const { return node_->Level(); }
  int GetIndex() const { return node_->Index(); }
  int32_t GetImageIndex() const { return node_->ImageIndex(); }
  void SetImageIndex(int32_t Value) { node_->SetImageIndex(Value); }
  // Kept for the users; the view shows one picture a node.
  int32_t GetSelectedIndex() const { return selectedIndex_; }
  void SetSelectedIndex(int32_t Value) { selectedIndex_ = Value; }
  void Expand() { node_->Expand(); }
  void Collapse(bool Recursive);
  void MakeVisible() { node_->MakeVisible(); }

 private:
  TTreeNode* node_;
  ComPtr<ITableSpec> tableSpec_;
  ComPtr<IFieldSpec> fieldSpec_;
  int32_t selectedIndex_ = -1;
};

// The adapter of a view node; nil for none or a node without one.
tNodeAdapter* GetNodeAdapter(TTreeNode* Node);

class tFieldViewer : public TComponent {
  KALO_CLASS(tFieldViewer, TComponent)
 public:
  tFieldViewer() : tFieldViewer(nullptr) {}
  explicit tFieldViewer(TComponent* AOwner);
  ~tFieldViewer() override;

  TCustomConnection* Connection() const { return connection_; }
  // A different connection empties the sub-schema list and rebuilds.
  void SetConnection(TCustomConnection* Value);
  // Must be a TTreeView: its expanded, editing, edited and key-down events
  // become the viewer's.
  TControl* TreeView() const { return tree_; }
  void SetTreeView(TControl* Value);
  tLinkMode LinkMode() const { return linkMode_; }
  void SetLinkMode(tLinkMode Value);
  bool Sorted() const { return sorted_; }
  void SetSorted(bool Value);
  // With exactly one sub-schema: show it as a root node, or its fields at
  // the top.
  bool ShowRoot() const { return showRoot_; }
  void SetShowRoot(bool Value);
  // False: no field nodes are built.
  bool CheckNodeData() const { return checkNodeData_; }
  void SetCheckNodeData(bool Value) { checkNodeData_ = Value; }
  // False: only fields shown in the grid or in details are listed.
  bool ShowAllFields() const { return showAllFields_; }
  void SetShowAllFields(bool Value) { showAllFields_ = Value; }
  TImageList* Images() const { return images_; }
  // Also sets StateImages while those are unset.
  void SetImages(TImageList* Value);
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* Value);
  // The view's own settings; without a view EError "tFieldViewer: Не
  // установлено свойство \"TreeView\".".
  bool HotTrack() const;
  void SetHotTrack(bool Value);
  bool MultiSelect() const;
  void SetMultiSelect(bool Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);

  tSubSchemas* SubSchemas() const { return subSchemas_; }

  // Builds the tree anew (nothing while locked or without a view).
  void RebuildViewer();
  // Counted; the unlock that reaches zero rebuilds (unlocking below zero
  // stays at zero).
  void RebuildLock() { ++lock_; }
  void RebuildUnlock();
  // The tables (name, caption) as the sub-schemas on Connection, built
  // once; a nil Connection shows nothing. The tree is built anew also when
  // a table cannot be added.
  void ShowTables(TCustomConnection* Connection,
                  const std::vector<std::pair<std::string, std::string>>& Tables);
  void BeginUpdate();
  void EndUpdate();
  void Invalidate();
  void ClearSelection();
  // The adapter of the node at that position among all nodes in tree order.
  tNodeAdapter* GetItem(int Index) const;
  int GetItemCount() const;
  tNodeAdapter* GetTopItem() const;
  // The current node when nothing is multi-selected, else the first
  // selected one.
  tNodeAdapter* GetSelected() const;
  void SetSelected(tNodeAdapter* Value);
  int GetSelectedCount() const;
  tNodeAdapter* GetSelectedItems(int Index) const;

  // A node under Parent (at the top for nil) after the filter event; nil
  // when it was not added or must stay a leaf.
  tNodeAdapter* AddNode(tNodeAdapter* Parent, ComPtr<ITableSpec> TableSpec,
                        const std::string& Text, ComPtr<IFieldSpec> FieldSpec);
  void AddFictNode(tNodeAdapter* Parent);
  // The fields of the node's table (the first sub-schema's for nil); false
  // when no table was found.
  bool BuildFieldNodes(tNodeAdapter* Node);
  // The tables whose fields Field (of Table) links to, under Node.
  void BuildTableNodes(tNodeAdapter* Node, ITableSpec* Table, IFieldSpec* Field);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  TTreeView* CheckedTree() const;
  bool HasLinks(IFieldSpec* Field);
  void Hook(TTreeView* Tree, bool On);
  void SendNodesCreated(TTreeNode* First);
  void DefaultFilterItem(TComEvent& Event);
  void TreeExpanded(TObject* Sender, TTreeNode* Node);
  void TreeEditing(TObject* Sender, TTreeNode* Node, bool& AllowEdit);
  void TreeEdited(TObject* Sender, TTreeNode* Node, std::string& S);
  void TreeKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void TreeDeletion(TObject* Sender, TTreeNode* Node);
  void hnd_GetAdapter(TComEvent& Event);
  // Frees the adapters of every node of Tree (letting go of it).
  void FreeAdapters(TTreeView* Tree);

  TCustomConnection* connection_ = nullptr;
  TTreeView* tree_ = nullptr;
  tLinkMode linkMode_ = lm_KeyField;
  bool sorted_ = false;
  bool showRoot_ = false;
  bool checkNodeData_ = true;
  bool showAllFields_ = false;
  TImageList* images_ = nullptr;
  TImageList* stateImages_ = nullptr;
  int lock_ = 0;
  tSubSchemas* subSchemas_;
  // Which fields have links, made on first need after a rebuild.
  std::unique_ptr<TLinkIndex> links_;
  // The connection's schema description for the secret-field question,
  // looked up once after a rebuild.
  TSchemaDef* schemaDef_ = nullptr;
  bool schemaLooked_ = false;
  TEventInfo* filterInfo_ = nullptr;
};

// The viewer's frame: a read-only, multi-selecting tree of the whole schema
// linked by keys and sorted, from its stored layout.
inline constexpr char kFieldViewerFrameLayout[] = "{0DBAE59F-A840-414C-904D-89A989C71380}";

class tFieldViewerFrame : public TFrame {
  KALO_CLASS(tFieldViewerFrame, TFrame)
 public:
  explicit tFieldViewerFrame(TComponent* AOwner);
  tFieldViewer* FieldViewer() const { return viewer_; }
  TTreeView* Tree() const { return tree_; }

 private:
  tFieldViewer* viewer_;
  TTreeView* tree_;
};
