// The configuration tree editor: a frame over any registry storage (a
// registry table of the database or a registry file). The tree on the left
// shows the nodes, read lazily as they open; the list on the right shows the
// keys of the selected node, filled one key per idle pass so that a large
// node never blocks the user; the field at the bottom holds the selected
// node's path and takes a path to go to.
//
// The registry keeps names and texts in the OEM code page (866); the editor
// shows them in 1251. Every name, path and text is converted at that border
// and nowhere else: tree and list texts are 1251, everything handed to a
// tRegNode is 866.
//
// Tree paths: the root node is "\" with the path "\"; a node's path is its
// parent's path, its name and "\" ("\A\B\").
//
// Registry failures are not caught here: the operation stops where it
// failed and the application's handling reports it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/widgets/forms.h"

class QTreeWidgetItem;
class TTreeView;
class TTreeNode;
class TListView;
class TListItem;
class TEdit;
class TProgressBar;
class TPopupMenu;
class TMenuItem;
class TAction;
class TBasicAction;
class TIdleClient;
class TProgressWrapper;
class tProgress;
class tRegStorage;
class tRegNode;
class tRegSelection;
struct tRegItemDef;
class tValueEditorForm;
class tSearchForm;

inline constexpr char kRegEditFrameLayout[] = "{B4711F02-D894-4768-9721-E185C03231FE}";
inline constexpr char kNewNodeName[] = "Новый узел";

// What the search looks at (the search dialog's four boxes).
enum tSearchOption : uint8_t { soNodeNames, soKeyNames, soKeyValues, soCaseSensitive };
using tSearchOptions = uint8_t;
constexpr tSearchOptions SearchOpt(tSearchOption o) { return tSearchOptions(1u << o); }

class tRegEditFrame : public TFrame {
  KALO_CLASS(tRegEditFrame, TFrame)
 public:
  // Loads the layout (raises when a named component is missing), binds the
  // events and actions and creates the idle listing, inactive.
  explicit tRegEditFrame(TComponent* AOwner);
  ~tRegEditFrame() override;

  // Drops the snapshot and the working node, frees the previous storage
  // when owned, takes Storage (nil allowed) and rebuilds. OwnsStorage is the
  // creator's to set.
  void SetStorage(tRegStorage* Storage);
  tRegStorage* Storage() const { return storage_; }
  bool OwnsStorage = false;
  // The database's closing: detaches the storage.
  void hnd_Close(TComEvent& Event);

  // List updating off hides the bar and keeps selection changes from
  // listing; on asks for the bar again.
  void SetDoUpdate(bool Value);
  bool DoUpdate() const { return doUpdate_; }

  // Empties the list and, for a non-empty path, starts listing the keys of
  // that node at idle.
  void UpdateListView(const std::string& Path);
  // The list and path field for Node (nil empties them).
  void UpdateLocation(TTreeNode* Node);
  void UpdateEdit_Path();
  // The row that the listing selects once it is listed (-1: none).
  void SelectAndFocusDelayed(int32_t Index) { pending_ = Index; }
  int32_t PendingSelection() const { return pending_; }
  void Rebuild();
  bool IsHasChildren(const std::string& Path);
  // The key value dialog, made on first use and owned by the frame.
  tValueEditorForm* CheckEditor();
  // The search dialog, made on first use and owned by the frame.
  tSearchForm* CheckSearch();

  // One step of the idle listing (public so that a bench or a test can run
  // the steps back to back); whether the listing is still active.
  bool ListStep();
  bool Listing() const;

  // The tree node's path (1251).
  static std::string NodePath(TTreeNode* Node);
  std::string SelectedPath() const;
  // Re-reads the children of Node from the registry.
  void ReadChildren(TTreeNode* Node);
  // Renames in place (the tree's and the list's edit ends with Text).
  void NodeEdited(TTreeNode* Node, std::string& Text);
  void KeyEdited(TListItem* Item, std::string& Text);
  // Whether Node (or a key) is being edited in place now.
  bool NodeEditing() const { return nodeEditing_; }
  bool KeyEditing() const { return keyEditing_; }
  // Starts the in-place edit of Node's name.
  void StartNodeRename(TTreeNode* Node);
  // Starts the in-place edit of a key's name (also F2 or a click on the
  // selected row).
  void StartKeyRename(TListItem* Item);

  // Walks Path (from the root when it starts with "\", else from the
  // selected node; ".." up, "." stays, other parts name a child without
  // regard to case). False when a part matches nothing (the message was
  // shown).
  bool GoToPath(const std::string& Path);

  // Drag and drop. Source is the dragged control (a tree or a list of an
  // editor); Shift is the keyboard state at the drop.
  bool CanDropOnTree(TObject* Source, TTreeNode* Target);
  void DropOnTree(TObject* Source, TTreeNode* Target, TShiftState Shift, int32_t X, int32_t Y);
  bool CanDropOnList(TObject* Source);
  void DropOnList(TObject* Source);
  // The choice menu's item (tag 1 replace, 2 skip, 3 stop).
  void CopyNode(TObject* Sender);
  void MoveOrCopyKeys(tRegEditFrame* Source);

  // The search walk (paths end with "\"; rows count the keys of a node
  // from 0; -1: no row).
  bool FindInNode(const std::vector<std::string>& Words, const std::string& Path, int32_t StartRow,
                  bool SkipOwnName, tSearchOptions Options, int32_t& FoundRow);
  std::string FindNextNode(const std::vector<std::string>& Words, const std::string& Path,
                           int32_t StartRow, bool SkipOwnName, tSearchOptions Options,
                           int32_t& FoundRow);
  std::string GetFirstChild(const std::string& Path);
  std::string GetNextSibling(const std::string& Path);
  std::string GetParentSibling(const std::string& Path);

  // The selected rows of the key list, in list order.
  std::vector<TListItem*> SelectedRows() const;
  // Recomputes the actions' enabling (also run by the action list's update).
  void UpdateActions();

  TTreeView* Tree = nullptr;
  TListView* ListView = nullptr;
  TEdit* Edit_Path = nullptr;
  TProgressBar* ProgressBar_ListView = nullptr;
  TPopupMenu* TBXPopupMenu_Choice = nullptr;
  TAction* Action_CreateNode = nullptr;
  TAction* Action_DeleteNode = nullptr;
  TAction* Action_CreateKey = nullptr;
  TAction* Action_EditKey = nullptr;
  TAction* Action_DeleteKey = nullptr;
  TAction* Action_Update = nullptr;
  TAction* Action_MoveTo = nullptr;
  TAction* Action_EditPath = nullptr;
  TAction* Action_Search = nullptr;
  TAction* Action_FindNext = nullptr;

 private:
  // Action handlers.
  void CreateNodeExecute(TObject* Sender);
  void DeleteNodeExecute(TObject* Sender);
  void CreateKeyExecute(TObject* Sender);
  void EditKeyExecute(TObject* Sender);
  void DeleteKeyExecute(TObject* Sender);
  void UpdateExecute(TObject* Sender);
  void MoveToExecute(TObject* Sender);
  void EditPathExecute(TObject* Sender);
  void SearchExecute(TObject* Sender);
  void FindNextExecute(TObject* Sender);
  void FindNextClick(TObject* Sender);
  void ActionsUpdateList(TBasicAction* Action, bool& Handled);

  // Tree and list events.
  void TreeChange(TObject* Sender, TTreeNode* Node);
  void TreeExpanding(TObject* Sender, TTreeNode* Node, bool& Allow);
  void TreeCollapsing(TObject* Sender, TTreeNode* Node, bool& Allow);
  void TreeDragOver(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State,
                    bool& Accept);
  void TreeDragDrop(TObject* Sender, TObject* Source, int32_t X, int32_t Y);
  void ListDragOver(TObject* Sender, TObject* Source, int32_t X, int32_t Y, TDragState State,
                    bool& Accept);
  void ListDragDrop(TObject* Sender, TObject* Source, int32_t X, int32_t Y);
  void ListFocused(TComEvent& Event);
  void TreeMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void ListMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y);
  void IdleListing();

  // The editor whose tree or list Source is (nil for anything else).
  static tRegEditFrame* EditorOf(TObject* Source);
  TTreeNode* NodeAt(int32_t X, int32_t Y) const;
  // The child of Parent with the name (case folded when asked).
  TTreeNode* ChildNamed(TTreeNode* Parent, const std::string& Name, bool FoldCase);
  // Opens the working node at a tree path (1251).
  void OpenPath(const std::string& Path);
  // Selects and focuses Node, listing it when list updating is on.
  void SelectNode(TTreeNode* Node);
  // Adds a list row for a key.
  void AddKeyRow(const tRegItemDef& Def);
  // Writes a key read with its data into the working node, asking first
  // when one of that name exists; false when it was skipped.
  bool CarryKey(tRegNode* From, const std::string& OemName);
  void FreeListing();
  // Makes Row the one selected and current row, scrolled into view.
  void SelectOnly(TListItem* Row);
  // Key actions, in reg_edit_keys.cpp.
  void DeleteSelectedKeys();

  tRegStorage* storage_ = nullptr;
  Owned<tRegNode> node_;
  tRegSelection* snapshot_ = nullptr;
  int64_t steps_ = 0;
  bool doUpdate_ = true;
  int32_t pending_ = -1;
  TTreeNode* lastNewNode_ = nullptr;
  TTreeNode* dropTarget_ = nullptr;
  TShiftState dropShift_ = 0;
  tRegEditFrame* dragSource_ = nullptr;
  bool nodeEditing_ = false;
  bool keyEditing_ = false;
  std::string renamedFrom_;
  QTreeWidgetItem* renamedItem_ = nullptr;
  std::string renamedKeyFrom_;
  QTreeWidgetItem* renamedKey_ = nullptr;
  tValueEditorForm* editor_ = nullptr;
  tSearchForm* search_ = nullptr;
  TIdleClient* idle_ = nullptr;
  Owned<TProgressWrapper> progress_;
  // The progress window of a running search (nil otherwise).
  tProgress* searchProgress_ = nullptr;
};
