// The join editor of a grouped condition: the tree of tables its
// sub-request reads (each reached from its parent through a transfer path),
// edited on a copy that replaces the sub-request's join only on OK.
#pragma once

#include <cstdint>

#include "core/bus/sbase_class.h"
#include "uiframework/requests/master_links.h"

class TAction;
class TCustomConnection;
class TDataSet;
class TForm;
class TTreeNode;
class TTreeView;
class tLimitReq;
class tRSCollection;

inline constexpr char kJoinEditorLayout[] = "{EEC4C470-D51C-42E3-8B87-0C7042B02F5D}";
// Node pictures: the images of "ImageList1".
inline constexpr int kImTableWindow = 0;
inline constexpr int kImRequest = 1;

class tJoinEditorForm : public TSBaseClass {
  KALO_CLASS(tJoinEditorForm, TSBaseClass)
 public:
  // Contract: Condition has a sub-request. Links are the designer's master
  // sources, DataSet the dataset the request filters; both go on to the
  // designers of the nodes' requests.
  tJoinEditorForm(TCustomConnection* Connection, const tLinkSources& Links, TDataSet* DataSet,
                  uint16_t Flags, tLimitReq* Condition);
  ~tJoinEditorForm() override;

  // Modal; OK writes the join back (Confirm), cancel discards the copy.
  bool Execute();
  // Fits the condition when tables changed and hands it the edited join.
  void Confirm();

  void AddTable();
  // After the warning; the root is never deleted.
  void DeleteNode();
  // The request of the selected node in a nested designer: the root's is
  // the sub-request itself, edited in place (cancel puts back a copy taken
  // before); another node's is a root request on its table that sees the
  // join's other tables, edited as a copy that replaces it on OK. A node
  // request left without conditions is removed.
  void EditRequest();
  void RemoveRequest();
  void EditNodeName();
  void UpdateActions();

  TForm* Form() const { return form_; }
  TTreeView* Tree() const { return tree_; }
  TAction* Action(const char* Name) const;
  tRSCollection* Join() const { return join_; }
  bool Changed() const { return changed_; }

 private:
  void Fill(int SelectedItem);
  int SelectedItem() const;
  bool HasConditions() const;
  void hnd_AddTable(TComEvent& Event);
  void hnd_DelNode(TComEvent& Event);
  void hnd_Request(TComEvent& Event);
  void hnd_DelReq(TComEvent& Event);
  void hnd_Name(TComEvent& Event);
  void hnd_Update(TComEvent& Event);

  TCustomConnection* connection_;
  tLinkSources links_;
  TDataSet* dataSet_;
  uint16_t flags_;
  tLimitReq* condition_;
  tRSCollection* join_;
  TForm* form_;
  TTreeView* tree_;
  bool changed_ = false;
};

// False for a condition without sub-request and when the user cancelled.
bool ExecReqJoinEditor(TCustomConnection* Connection, const tLinkSources& Links, TDataSet* DataSet,
                       uint16_t Flags, tLimitReq* Condition);
