/*
 * Keeps a tree view in step with nested requests and turns drags inside it into moves of the
 * requests themselves. Nodes carry a request pointer, and their text and links are built from that
 * request when the link handler asks, so a refresh only has to match nodes to requests. A drag
 * runs from hit test to legality check to move; the drop repeats the first two for its own point,
 * rewrites the moved request's transfer path, relinks the request and refills the trees concerned.
 * Paths must be worked out before the relinking, because they are read by climbing the parents.
 */
#include "uiframework/forms/requests/req_tree_view.h"

#include <QTreeWidget>
#include <memory>

#include "core/bus/bus.h"
#include "core/text/strings.h"
#include "descriptions/db_const.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "uiframework/forms/requests/tree_links.h"

namespace {

struct PathDeleter {
  void operator()(tTransferInfo* p) const { DisposeTransInfo(p); }
};
using Path = std::unique_ptr<tTransferInfo, PathDeleter>;

// A null request counts as no list, since dynamic_cast yields null for it.
bool IsList(tRequest* request) { return dynamic_cast<tLogicReq*>(request) != nullptr; }

// The link markers of a sentence: #1 ends the current link and starts the
// next, #2 starts one, #3 ends one; a link starts after its marker. Every
// marker shows as a blank.
void ParseLinks(const std::string& sentence, tNodeLinks* links) {
  std::string text = sentence;
  int start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\x01' && c != '\x02' && c != '\x03') continue;
    const int position = static_cast<int>(i) + 1;  // 1-based
    if ((c == '\x01' || c == '\x03') && start > 0) {
      // Positions are 1-based and inclusive. In #2, a, b, #3 the opening marker at 1 sets start to
      // 2, and the closing one at 4 adds the link 2 to 3.
      links->AddLink(start, position - 1);
      start = 0;
    }
    // #1 gets here after closing the link before it. A link whose end marker never comes is not
    // added.
    if (c == '\x01' || c == '\x02') start = position + 1;
    // Overwriting the marker instead of removing it keeps the recorded positions valid for the
    // shown text.
    text[i] = ' ';
  }
  links->SetText(text);
}

}  // namespace

tReqTreeLinkHandler::tReqTreeLinkHandler(TTreeView* Tree)
    : tree_(Tree), links_(new tVStringTreeLinkHandler(Tree)) {
  InstallEventHandler(links_, kEvGetNodeLinks,
                      TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_NodeLinks>(this));
  InstallEventHandler(tree_, kEvBeforeFree,
                      TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_TreeFreed>(this));
  InstallEventHandler(tree_, kEvControlDragOver,
                      TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_DragOver>(this));
  InstallEventHandler(tree_, kEvControlDragDrop,
                      TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_DragDrop>(this));
  InstallEventHandler(tree_, kEvControlMouseDown,
                      TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_MouseDown>(this));
  tree_->SetDragMode(dmAutomatic);
}

tReqTreeLinkHandler::~tReqTreeLinkHandler() {
  // tree_ is null when the tree's own destruction led here; its handlers are then left alone.
  if (tree_ != nullptr) {
    RemoveEventHandler(tree_, kEvBeforeFree,
                       TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_TreeFreed>(this));
    RemoveEventHandler(tree_, kEvControlDragOver,
                       TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_DragOver>(this));
    RemoveEventHandler(tree_, kEvControlDragDrop,
                       TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_DragDrop>(this));
    RemoveEventHandler(tree_, kEvControlMouseDown,
                       TComEventHandler::Bind<&tReqTreeLinkHandler::hnd_MouseDown>(this));
  }
  FreeObject(links_);
}

void tReqTreeLinkHandler::hnd_TreeFreed(TComEvent&) {
  // Clearing tree_ first keeps the destructor away from the dying tree. FreeObject destroys this
  // handler, so no member may be used after it.
  tree_ = nullptr;
  FreeObject(this);
}

TTreeNode* tReqTreeLinkHandler::GetReqNode(tRequest* Request) const {
  for (int i = 0; i < tree_->Items()->Count(); ++i)
    if (tree_->Items()->Item(i)->Data() == Request) return tree_->Items()->Item(i);
  return nullptr;
}

tRequest* tReqTreeLinkHandler::GetNodeReq(TTreeNode* Node) const {
  return Node != nullptr ? static_cast<tRequest*>(Node->Data()) : nullptr;
}

void tReqTreeLinkHandler::AddReqTree(tRequest* Request, const std::string& Name) {
  if (GetReqNode(Request) != nullptr) return;
  links_->BeginRebuildTree();
  names_[Request] = Name;
  TTreeNode* node = tree_->Items()->AddChildObject(nullptr, Name, Request);
  UpdateReqTree(node, Request);
  links_->EndRebuildTree();
}

void tReqTreeLinkHandler::RefreshReqTree(tRequest* Request) {
  if (TTreeNode* node = GetReqNode(Request)) UpdateReqTree(node, Request);
}

void tReqTreeLinkHandler::ResetReqTree(tRequest* Old, tRequest* New) {
  TTreeNode* node = GetReqNode(Old);
  if (node == nullptr) return;
  auto name = names_.find(Old);
  if (name != names_.end()) {
    // The name is copied out because erase destroys the entry. Erasing before storing also keeps
    // the name when Old and New are the same request.
    std::string kept = name->second;
    names_.erase(name);
    names_[New] = kept;
  }
  UpdateReqTree(node, New);
}

void tReqTreeLinkHandler::UpdateReqTree(TTreeNode* Node, tRequest* Request) {
  if (IsList(Request)) GetReadyForEdit(Request);
  links_->BeginRebuildTree();
  // The previous value is put back on both ways out. If Fill throws, the rebuild is closed too
  // before the exception goes on.
  const bool collapse = VisibleCollapseSymbol;
  VisibleCollapseSymbol = false;
  try {
    Fill(Node, Request);
  } catch (...) {
    VisibleCollapseSymbol = collapse;
    links_->EndRebuildTree();
    throw;
  }
  VisibleCollapseSymbol = collapse;
  links_->EndRebuildTree();
}

void tReqTreeLinkHandler::Fill(TTreeNode* Node, tRequest* Request) {
  Node->SetData(Request);
  auto* list = dynamic_cast<tLogicReq*>(Request);
  const int count = list != nullptr ? static_cast<int>(list->Items().size()) : 0;
  // Must be read before the loops below make the counts equal. Expanding only after a change
  // leaves a node the user collapsed as it is during a plain refresh.
  const bool changed = Node->Count() != count;
  // Exactly as many children as the request has: surplus ones (left from a
  // larger tree) go, and only below this node.
  while (Node->Count() > count) Node->Item(Node->Count() - 1)->Delete();
  while (Node->Count() < count) tree_->Items()->AddChild(Node, std::string());
  // Nodes are matched to requests by position: after a reorder the same nodes stay and receive
  // other requests, so a node pointer does not follow its request.
  for (int i = 0; i < count; ++i) Fill(Node->Item(i), list->Items()[i]);
  if (changed && count > 0) Node->Expand();
}

void tReqTreeLinkHandler::hnd_NodeLinks(TComEvent& Event) {
  tNodeLinks* links = static_cast<tEvent_GetNodeLinks*>(Event.Data)->Links;
  tRequest* request = GetNodeReq(links->Node());
  if (request == nullptr) return;
  std::string sentence;
  DrawReq(request, OracleOptions, sentence);
  // Link positions are counted on the final text, so the captions and the root's name have to be
  // in place before ParseLinks runs.
  sentence = ReplaceAllCaptionToString(sentence);
  auto name = names_.find(request);
  if (links->Node()->Parent() == nullptr && name != names_.end() && !sentence.empty())
    sentence = sentence.substr(0, 1) + name->second + ": " +
               (sentence.size() > 2 ? sentence.substr(2) : std::string());
  ParseLinks(sentence, links);
}

// Climbs to the root by recursion and joins the paths on the way back. For a list with path P
// under a root without one, a child with path Q gets P followed by Q.
tTransferInfo* tReqTreeLinkHandler::WholePath(tRequest* Request) {
  if (Request == nullptr) return nullptr;
  Path above(WholePath(Request->Parent()));
  const tTransferInfo* own = Request->TransInfo();
  if (own != nullptr) return above ? ConcatTransInfo(above.get(), own) : CopyTransInfo(own);
  // A condition on its list's table leaves that table by its own field.
  auto* condition = dynamic_cast<tLimitReq*>(Request);
  // The path above is a copy made by this recursion, so changing its last step leaves the list's
  // own path untouched.
  if (above && condition != nullptr && above->Count() > 0)
    above->Items.back().DstField = condition->FieldNo();
  return above.release();
}

tRequest* tReqTreeLinkHandler::NewParent(TTreeNode* Target, tReqDropMode Mode) const {
  if (Mode == rdmOnto) return GetNodeReq(Target);
  return GetNodeReq(Target->Parent());
}

bool tReqTreeLinkHandler::CanDrop(TTreeNode* Source, TTreeNode* Target, tReqDropMode Mode) const {
  if (Source == nullptr || Target == nullptr || Source->Parent() == nullptr) return false;
  if (Target->Parent() == nullptr && Mode != rdmOnto) return false;
  if (Source == Target) return false;
  // The source already stands directly below the target, so the move would change nothing.
  if (Mode == rdmBelow && Target->GetNextSibling() == Source) return false;
  tRequest* target = GetNodeReq(Target);
  tRequest* source = GetNodeReq(Source);
  if (Mode == rdmOnto && !IsList(target)) return false;
  // Only a list can have nodes beneath it. Walking up from the target refuses a drop into the
  // source's own subtree, which would make the list its own ancestor.
  if (IsList(source))
    for (TTreeNode* n = Target; n != nullptr; n = n->Parent())
      if (n == Source) return false;
  tRequest* to = NewParent(Target, Mode);
  tRequest* root = source->GetRoot();
  // This is false only when the source stays among the root's direct children; its list and path
  // then do not change, and the table and path tests are skipped.
  const bool intoList = (Mode != rdmAbove && IsList(target)) ||
                        source->Parent() != root || (target != root && target->Parent() != root);
  if (!intoList || to == nullptr) return true;
  // The lists on both sides work on one table.
  tRequest* targetSide = target->Parent() != nullptr ? target->Parent() : target;
  if (source->Parent()->GetTable() != targetSide->GetTable()) return false;
  // The new list's whole path must begin the source's.
  Path toPath(WholePath(to));
  // A new list without a path stands on the root's table, and any source path can continue from
  // there.
  if (!toPath || toPath->Count() == 0) return true;
  Path whole(WholePath(source));
  Path rest(SplitTransInfo(toPath.get(), whole.get()));
  return rest != nullptr;
}

bool tReqTreeLinkHandler::Drop(TTreeNode* Source, TTreeNode* Target, tReqDropMode Mode) {
  if (!CanDrop(Source, Target, Mode)) return false;
  tRequest* source = GetNodeReq(Source);
  tRequest* target = GetNodeReq(Target);
  auto* to = static_cast<tLogicReq*>(NewParent(Target, Mode));
  // Taken before the move, since afterwards GetRoot may lead to another tree.
  tRequest* oldRoot = source->GetRoot();
  if (to != source->Parent()) {
    // A source at P followed by Q keeps only Q in a list at P, but the whole P, Q in a list
    // without a path. Release hands the path over, so that Path does not dispose of it as well. A
    // move within one list keeps its path.
    Path whole(WholePath(source));
    Path toPath(WholePath(to));
    if (toPath && toPath->Count() > 0)
      source->SetUpTransfer(SplitTransInfo(toPath.get(), whole.get()));
    else if (whole)
      source->SetUpTransfer(whole.release());
  }
  switch (Mode) {
    case rdmAbove:
      to->InsertBefore(source, target);
      break;
    case rdmOnto:
      to->InsertBefore(source, nullptr);
      break;
    case rdmBelow: {
      const auto& items = to->Items();
      tRequest* after = nullptr;
      // With A, B, C and A dropped below B, after becomes C and the order B, A, C. When the target
      // is last, after stays null, as for a drop onto a list.
      for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == target && i + 1 < items.size()) after = items[i + 1];
      if (after == source) after = nullptr;
      to->InsertBefore(source, after);
      break;
    }
  }
  links_->BeginRebuildTree();
  // A move between two trees changes both, so both are refilled; within one tree the loop stops
  // after the first pass.
  for (tRequest* root : {static_cast<tRequest*>(oldRoot), static_cast<tRequest*>(to->GetRoot())}) {
    TTreeNode* top = GetReqNode(root);
    if (top != nullptr) UpdateReqTree(top, root);
    if (oldRoot == to->GetRoot()) break;
  }
  links_->EndRebuildTree();
  // The node is looked up again by its request, because the refill may have deleted Target or
  // given it another request.
  if (Mode == rdmOnto)
    if (TTreeNode* onto = GetReqNode(to)) onto->Expand();
  return true;
}

TTreeNode* tReqTreeLinkHandler::DropTargetAt(int32_t X, int32_t Y, tReqDropMode& Mode) const {
  QTreeWidget* qt = tree_->QtTree();
  // Qt's itemAt and visualItemRect work in viewport coordinates, while X and Y are relative to the
  // whole widget.
  const QPoint at = qt->viewport()->mapFrom(qt, QPoint(X, Y));
  QTreeWidgetItem* item = qt->itemAt(at);
  TTreeNode* node = item != nullptr ? tree_->Items()->NodeOf(item) : nullptr;
  if (node == nullptr) return nullptr;
  const QRect rect = qt->visualItemRect(item);
  const int offset = at.y() - rect.top();
  // For a row 20 pixels high, a list takes offsets 0 to 4 as above, 5 to 14 as onto and 15 to 19
  // as below; another node splits at 10.
  if (!IsList(GetNodeReq(node)))
    Mode = offset < rect.height() / 2 ? rdmAbove : rdmBelow;
  else if (offset < rect.height() / 4)
    Mode = rdmAbove;
  else if (offset >= rect.height() - rect.height() / 4)
    Mode = rdmBelow;
  else
    Mode = rdmOnto;
  return node;
}

void tReqTreeLinkHandler::hnd_DragOver(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_DragOver*>(Event.Data);
  if (data->Source != tree_) return;
  Event.Handled = true;
  // The source is fixed when the drag enters, so a later change of selection does not alter what
  // moves.
  if (data->State == dsDragEnter) dragged_ = tree_->Selected();
  links_->Drag = true;
  tReqDropMode mode = rdmOnto;
  TTreeNode* target = DropTargetAt(data->X, data->Y, mode);
  // CanDrop refuses null nodes, so a point off the nodes needs no test here.
  data->Accept = data->State != dsDragLeave && CanDrop(dragged_, target, mode);
}

void tReqTreeLinkHandler::hnd_DragDrop(TComEvent& Event) {
  auto* data = static_cast<TEvent_Control_DragDrop*>(Event.Data);
  if (data->Source != tree_) return;
  Event.Handled = true;
  tReqDropMode mode = rdmOnto;
  TTreeNode* target = DropTargetAt(data->X, data->Y, mode);
  TTreeNode* source = dragged_;
  // Cleared before Drop, whose refill may delete the node and would leave a dangling pointer here.
  dragged_ = nullptr;
  Drop(source, target, mode);
}

void tReqTreeLinkHandler::hnd_MouseDown(TComEvent&) { links_->Drag = false; }
