// One or more request trees in a tree view: a tree node per request node,
// its text the node's own sentence with the editable parts as links, kept in
// step with the requests, and the moves of conditions and lists between
// lists.
//
// Transfer paths of a move: a nested list's path is a prefix of the paths
// its children designate, and a child keeps only what follows it (see
// docs/decisions/request-designer-blocks.md). A moved node keeps designating the
// same table: its new path is its whole path less the new list's whole path,
// and a move whose whole path does not begin with the new list's is refused.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/widgets/views.h"

class tRequest;
class tVStringTreeLinkHandler;
struct tTransferInfo;

// Where a dragged node goes with respect to the target.
enum tReqDropMode : uint8_t { rdmAbove, rdmOnto, rdmBelow };

class tReqTreeLinkHandler : public TSBaseClass {
  KALO_CLASS(tReqTreeLinkHandler, TSBaseClass)
 public:
  // Frees itself with the tree; the requests stay the caller's.
  explicit tReqTreeLinkHandler(TTreeView* Tree);
  ~tReqTreeLinkHandler() override;

  // A top-level node for a request no node shows yet, under Name.
  void AddReqTree(tRequest* Request, const std::string& Name);
  void RefreshReqTree(tRequest* Request);
  // The node that showed Old shows New (under the same name).
  void ResetReqTree(tRequest* Old, tRequest* New);
  // The first node in tree order that shows the request; nil for none.
  TTreeNode* GetReqNode(tRequest* Request) const;
  tRequest* GetNodeReq(TTreeNode* Node) const;
  // Fills Node and its subtree from Request.
  void UpdateReqTree(TTreeNode* Node, tRequest* Request);

  // Whether the designer shows its Oracle options in the sentences.
  bool OracleOptions = false;

  // The rules of a drag: only nodes below the top move, into lists, onto
  // the same tables.
  bool CanDrop(TTreeNode* Source, TTreeNode* Target, tReqDropMode Mode) const;
  // Moves the source's request and node; false when CanDrop refuses.
  bool Drop(TTreeNode* Source, TTreeNode* Target, tReqDropMode Mode);

  // Where a drag at a point of the tree (its own coordinates) would drop:
  // the node there, and above it in its upper quarter, below it in its
  // lower quarter, onto it in between; a node that is no list takes no
  // drop onto it, so there the halves decide. Nil off the nodes.
  TTreeNode* DropTargetAt(int32_t X, int32_t Y, tReqDropMode& Mode) const;

  tVStringTreeLinkHandler* Links() const { return links_; }

  // The path a node designates from its root: its list's path followed by
  // its own (nil on the root's table). The caller disposes of it.
  static tTransferInfo* WholePath(tRequest* Request);

 private:
  void Fill(TTreeNode* Node, tRequest* Request);
  // The list a drop puts the source into.
  tRequest* NewParent(TTreeNode* Target, tReqDropMode Mode) const;
  void hnd_TreeFreed(TComEvent& Event);
  void hnd_NodeLinks(TComEvent& Event);
  // The tree's own drags: the node selected when the drag came in moves
  // where DropTargetAt says, when CanDrop allows.
  void hnd_DragOver(TComEvent& Event);
  void hnd_DragDrop(TComEvent& Event);
  // A press after a drag lets the link handler click again (Qt's drag
  // takes the release that ends it).
  void hnd_MouseDown(TComEvent& Event);

  TTreeView* tree_;
  tVStringTreeLinkHandler* links_;
  TTreeNode* dragged_ = nullptr;
  // The names of the top-level nodes, by the request they show.
  std::map<tRequest*, std::string> names_;
};
