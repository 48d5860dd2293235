// Walking a registry subtree and packing a binary registry file.
//
// `tRegTraverser` walks a subtree depth-first and raises an event on itself
// when it enters and when it leaves each element; `tRegPackHandler` answers
// the enter event by recreating the element in another registry. `Pack`
// copies the live tree of a binary registry file into a fresh file and puts
// that in place of the old one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/registry/reg_def.h"

// Raised on the traverser (no default handler); data: tEvent_regTraversing.
inline constexpr std::string_view kEvRegTraverseEnter = "DXJ1UNDPV";
inline constexpr std::string_view kEvRegTraverseLeave = "EAAG0TVZN";

struct tEvent_regTraversing {
  // The cursor on the node that contains the element (for a node element,
  // on the node itself).
  tRegNode* Node = nullptr;
  // A snapshot of Node's node. For a node element it is made for the element
  // and freed after it; a value shares the snapshot of its node, in which
  // Index is its place.
  tRegSelection* Snapshot = nullptr;
  tRegItemDef ItemDef;  // without Stream
  int32_t Index = 0;    // the value's index in Snapshot; 0 for a node
};

class tRegTraverser : public TSBaseClass {
  KALO_CLASS(tRegTraverser, TSBaseClass)
 public:
  // Node (the start) stays the caller's and must outlive the traverser.
  explicit tRegTraverser(tRegNode* Node);
  // Frees the cursors it created.
  ~tRegTraverser() override;

  // Walks the start node's subtree: each element is entered (a node before
  // its children), children in their collection order. Handlers installed
  // during the walk are not seen; a handler's exception stops the walk. The
  // walk keeps its own stack, so any depth a file can hold is safe.
  void Traverse();

 private:
  // Places the cursor of Level on the child node Index of the snapshot of
  // Level - 1 (by physical number: a name is not always a valid path).
  void PlaceCursor(size_t Level, tRegSelection* Parent, int32_t Index);

  std::vector<tRegNode*> cursors_;  // [0] is the caller's
  TEventInfo* enter_ = nullptr;
  TEventInfo* leave_ = nullptr;
};

// Recreates every element that a traverser enters under TargetNode: the
// start node takes the start's location in the target, and each node below
// it is made one step below its parent's cursor (a cursor per level), so a
// walk costs the same per element at any depth. Serves one walk at a time.
class tRegPackHandler : public TSBaseClass {
  KALO_CLASS(tRegPackHandler, TSBaseClass)
 public:
  // Installs its enter and leave handlers on Traverser. Both stay the
  // caller's and must outlive the handler. Raises ERegException when either
  // is nil.
  tRegPackHandler(tRegNode* TargetNode, tRegTraverser* Traverser);
  // Frees the cursors it created.
  ~tRegPackHandler() override;

  void hnd_Enter(TComEvent& event);
  void hnd_Leave(TComEvent& event);

 private:
  std::vector<tRegNode*> levels_;  // target cursors per level; [0] is the caller's
  size_t depth_ = 0;               // nodes entered and not yet left
};

// Packs the binary registry file FileName in place: the live tree is copied
// into a fresh file beside it (FileName.copy, or FileName.copy.N when that
// exists), made durable, and renamed over FileName. Copies that killed packs
// left behind are removed first (a copy still open elsewhere stays). FileName stays intact
// until the packed copy is complete; every failure raises (the copy is then
// deleted). A missing file raises ERegException; a file that another stream
// has open fails to open.
void Pack(const std::string& FileName);

// Raises EError for a name conflict of a copy.
[[noreturn]] void RaiseCopyError(const std::string& Name, const std::string& SourcePath,
                                 const std::string& TargetPath);
