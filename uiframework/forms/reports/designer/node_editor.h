// The data node editor of the report designer: the report's node tree in a
// modal window (column 3 the node's name, bold when fields use it; column 0
// the link picture, 1 a request, 2 a sort list) with the commands of
// node_commands.h on the focused node. Focusing a node marks the cells of
// the fields that use it. The table picker comes from the pickers of the
// requests (SelectTableFromTreeProc); without them adding is cancelled.
#pragma once

#include <string>
#include <unordered_map>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"

class TForm;
class TTreeNode;
class TTreeView;
class TWinControl;
class TCustomConnection;
class tFDItem;
class tReportDesigner;

// The request designer's kind flags for a node's request.
inline constexpr int32_t kNodeRequestMode = 25;
inline constexpr char kNodesLayout[] = "{7F333CE1-92A2-45FB-AF73-B72BA71A4067}";
inline constexpr char kNodeAttributesLayout[] = "{F3FFA26C-AB05-42A1-B51D-17A9FF4C85CF}";
inline constexpr char kLinkKindLayout[] = "{E4E2437E-67C4-4EFB-89D0-7178648FAC12}";
inline constexpr char kCodeLinkKindLayout[] = "{E4E2437E-67C4-4EFB-89D0-7178648FAC13}";

// Picks a table of Connection's schema (every table for a nil Table, else
// those reached from Table); true with the transfer path (the caller's).
using TSelectTableFromTreeProc = bool (*)(TCustomConnection* Connection, TObject* Table,
                                          PTransferInfo& Path);
extern TSelectTableFromTreeProc SelectTableFromTreeProc;

// Esc in Control, when nobody else took the key, cancels Control's modal
// form. Lives as long as Control.
class tfhFormModalEscCloser : public TSBaseClass {
  KALO_CLASS(tfhFormModalEscCloser, TSBaseClass)
 public:
  explicit tfhFormModalEscCloser(TWinControl* Control);

 private:
  void hnd_KeyDown(TComEvent& Event);
  TWinControl* control_;
};

class tNodeEditor : public TSBaseClass {
  KALO_CLASS(tNodeEditor, TSBaseClass)
 public:
  explicit tNodeEditor(tReportDesigner* Designer);
  ~tNodeEditor() override;

  // Loads the window and fills the tree, expanded, the first node focused;
  // without Commands the editing commands stay disabled (a node chooser).
  TForm* BuildNodesForm(bool Commands = true);
  // Shows the window modally (the "Nodes" command).
  void Execute();

  TForm* Form() const { return form_; }
  TTreeView* Tree() const { return tree_; }
  tFDItem* NodeOf(TTreeNode* Node) const;
  TTreeNode* TreeNodeOf(const tFDItem* Node) const;
  tFDItem* Focused() const;
  void Focus(const tFDItem* Node);
  // What the tree shows of a node: name, pictures of columns 0..2, bold.
  std::string GetTreeNodeText(const tFDItem* Node) const;
  int GetImageIndexEx(const tFDItem* Node, int Column) const;
  bool IsBold(const tFDItem* Node) const;

  void hnd_addNode(TComEvent& Event);
  void hnd_addNodeFromTable(TComEvent& Event);
  void hnd_DelNode(TComEvent& Event);
  // The node's request in the request designer (kEvExecReqForm, mode 25);
  // an empty one is dropped. The report is marked modified either way.
  void hnd_addNodeQuery(TComEvent& Event);
  void hnd_NodeAttributes(TComEvent& Event);
  void hnd_NodeSort(TComEvent& Event);
  void hnd_NodeLinkKind(TComEvent& Event);

 private:
  void AddNode(bool FromField);
  void Fill();
  void AddBranch(TTreeNode* Parent, tFDItem* Node);
  void Show(TTreeNode* TreeNode);
  void onNodeTreeFocusChanged(TObject* Sender, TTreeNode* Node);

  tReportDesigner* designer_;
  TForm* form_ = nullptr;
  TTreeView* tree_ = nullptr;
  std::unordered_map<TTreeNode*, tFDItem*> nodes_;
};
