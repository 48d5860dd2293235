// The field tree of the view settings: the schema field tree of a frame
// bound to one or more tables (the sub-schemas), each node painted by what
// the column and sort lists hold. The lists are asked through the bus by
// key (field_path.h): whether a field is a column ("F0YCC1QON") and whether
// some list goes on through it ("GDP8BZX48"); the tree builds a node's key
// from its path, so a node and a list item with equal keys are one field.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "platform/classes/persistent.h"
#include "uiframework/forms/grids/merges_sub_schemas.h"
#include "uiframework/forms/requests/field_viewer_client.h"

class TCustomConnection;
class tNodeAdapter;

// Whether the columns list holds a key (on the visualiser, data:
// tEvent_MergesTreeStruct_GetFieldVisible). Cached.
inline constexpr std::string_view kEvMergesTreeStructGetFieldVisible = "F0YCC1QON";
struct tEvent_MergesTreeStruct_GetFieldVisible {
  std::string Key;
  bool Visible = false;
};
// Whether some list holds a longer key through a key's field (on the
// visualiser, data: tEvent_MergesTreeStruct_GetFieldMergeExists). Cached.
inline constexpr std::string_view kEvMergesTreeStructGetFieldMergeExists = "GDP8BZX48";
struct tEvent_MergesTreeStruct_GetFieldMergeExists {
  std::string Key;
  bool Exists = false;
};
// The pictures of a node (on the visualiser, data: tNodeAdapter*; default:
// the picture of the node's flags, -1 without image indexes, as image and
// selected image). Cached.
inline constexpr std::string_view kEvMergesTreeStructGetImage = "B6MLTT9LJ";

class EMergesTreeStructVisualiser : public Exception {
  KALO_EXCEPTION(EMergesTreeStructVisualiser, Exception)
 public:
  using Exception::Exception;
};

class tMergesTreeStructVisualiser : public tFieldViewerClient {
  KALO_CLASS(tMergesTreeStructVisualiser, tFieldViewerClient)
 public:
  tMergesTreeStructVisualiser() : tMergesTreeStructVisualiser(nullptr) {}
  explicit tMergesTreeStructVisualiser(TComponent* AOwner);
  ~tMergesTreeStructVisualiser() override;

  // The bound tree (FieldViewerFrame, FieldViewer) turns editable and takes
  // the sub-schemas' connection; the image indexes exist only while Images
  // is a TSImageList.

  merges_tree::tSubSchemas* SubSchemas() const { return subSchemas_; }
  TCustomConnection* GetConnection() const { return subSchemas_->Connection(); }
  void SetConnection(TCustomConnection* Value) { subSchemas_->SetConnection(Value); }
  // Those of the sub-schema list; Update reports a change (the tree is
  // built anew).
  void BeginUpdate() { subSchemas_->BeginUpdate(); }
  void EndUpdate() { subSchemas_->EndUpdate(); }
  void Update() { subSchemas_->Changed(); }

  // A tree is bound and shows the sub-schemas as top-level nodes: several
  // of them, or one with the tree's root shown.
  bool SubSchemasVisible() const { return RootsVisible(); }
  // Asks the pictures of every node below Node, depth first (of the whole
  // tree for nil). Raises EMergesTreeStructVisualiser without a tree.
  void RefreshImages(tNodeAdapter* Node);
  // Selects and shows the node of the key in Table (the first sub-schema
  // for nil), opening the nodes on its way. Raises
  // EMergesTreeStructVisualiser without sub-schemas or when a node of the
  // key's chain cannot be found.
  void SelectFieldNode(const std::string& Key, ITableSpec* Table = nullptr);

  // The node and its ancestors below the sub-schema level, from the top
  // down; its first node is a field node.
  std::vector<tNodeAdapter*> GetNodePath(tNodeAdapter* Node) const;
  // The key of the node's path (field_path.h).
  std::string HashByNode(tNodeAdapter* Node) const;
  // 6 when a list goes on through the node, else 4 with children, else 0;
  // plus 1 for a field node whose key is a column; 0 for an empty path.
  int GetNodeFlags(tNodeAdapter* Node) const;
  // "F0YCC1QON" answered for the key.
  bool IsVisible(const std::string& Key) const;
  // "GDP8BZX48" answered for the node's key.
  bool MergeExists(tNodeAdapter* Node) const;

  void CheckSubSchemas() const;

 protected:
  [[noreturn]] void Fail(const std::string& Text) const override;
  void FieldViewerChanged(bool Bound) override;
  // A top-level node made while the sub-schemas are visible binds the
  // sub-schema items; the new nodes' pictures are asked.
  void NodesCreated(tNodeAdapter* First) override;
  int RootCount() const override { return subSchemas_->GetCount(); }
  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  void hnd_SubSchemasChanged(TComEvent& Event);
  void default_GetImage(TComEvent& Event);

  merges_tree::tSubSchemas* subSchemas_;
  TEventInfo* visibleInfo_ = nullptr;
  TEventInfo* mergeInfo_ = nullptr;
  TEventInfo* imageInfo_ = nullptr;
};
