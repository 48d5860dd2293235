/*
 * Edits a request tree in place and decides which edits a node menu offers. NodeMenu turns a
 * node's kind and position into place numbers, and RunNodeMenu maps a chosen place back to an edit
 * function, so the numbers in the two must stay in step. The edits check their node through
 * EditedNode, EditedList or Sibling before they change the tree. Moving a node into or out of a
 * list can also rewrite its transfer path, because the path starts from the table of the list that
 * holds the node.
 */
#include "uiframework/requests/tree_ops.h"

#include <memory>

#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_api_edit.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/db_const.h"
#include "platform/rtl/exception.h"

namespace {

struct PathDeleter {
  void operator()(tTransferInfo* p) const { DisposeTransInfo(p); }
};
using Path = std::unique_ptr<tTransferInfo, PathDeleter>;

uint8_t UserLevel() { return static_cast<uint8_t>(UserAccessLevel); }

tRequest* WithUserLevel(tRequest* Node) {
  SetReqRPL(Node, UserLevel());
  return Node;
}

tRequest* NewCondition(TObject* Table) {
  constexpr int16_t kField = 1;
  auto* lo = new tLimit(0, mdbapi::FieldType(Table, kField), mdbapi::FieldSpec(Table, kField),
                        nullptr);
  return WithUserLevel(NewRequest(nullptr, slEqual, nullptr, kField, lo, nullptr));
}

tRequest* NewList() { return WithUserLevel(NewLogicReq(nullptr, nullptr, rqAnd)); }

// Node must have a parent. The last child gives null, which InsertBefore takes as a request to
// append.
tRequest* NextSibling(tRequest* Node) {
  const auto& items = Node->Parent()->Items();
  for (size_t i = 0; i + 1 < items.size(); ++i)
    if (items[i] == Node) return items[i + 1];
  return nullptr;
}

tRequest* PriorSibling(tRequest* Node) {
  const auto& items = Node->Parent()->Items();
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i] == Node) return items[i - 1];
  return nullptr;
}

tRequest* InsertAfter(tRequest* Node, tRequest* New) {
  Node->Parent()->InsertBefore(New, NextSibling(Node));
  return New;
}

// The root has no list in which a sibling could stand, so it is refused here for the edits that
// need one.
tRequest* Sibling(TObject* Node) {
  tRequest* req = EditedNode(Node);
  if (req->Parent() == nullptr) RefuseEdit();
  return req;
}

bool IsList(tRequest* Node) { return dynamic_cast<tLogicReq*>(Node) != nullptr; }

}  // namespace

void RefuseEdit() { throw EAbort("Operation aborted"); }

tRequest* EditedNode(TObject* Node) {
  auto* req = dynamic_cast<tRequest*>(Node);
  if (req == nullptr) RefuseEdit();
  return req;
}

tLogicReq* EditedList(TObject* Node) {
  auto* list = dynamic_cast<tLogicReq*>(Node);
  if (list == nullptr) RefuseEdit();
  return list;
}

tRequest* AddReq(TObject* List) {
  tLogicReq* list = EditedList(List);
  tRequest* node = NewCondition(list->GetTable());
  list->InsertBefore(node, nullptr);
  return node;
}

tRequest* AddList(TObject* List) {
  tLogicReq* list = EditedList(List);
  tRequest* node = NewList();
  list->InsertBefore(node, nullptr);
  return node;
}

tRequest* AddReqAfter(TObject* Node) {
  tRequest* req = Sibling(Node);
  return InsertAfter(req, NewCondition(req->Parent()->GetTable()));
}

tRequest* AddListAfter(TObject* Node) {
  tRequest* req = Sibling(Node);
  return InsertAfter(req, NewList());
}

tRequest* CreateAndMove(TObject* Node) {
  tRequest* req = Sibling(Node);
  tRequest* list = NewList();
  req->Parent()->InsertBefore(list, req);
  // The new list already stands in front of Node, so moving Node into it leaves the order of the
  // parent's other children as it was.
  static_cast<tLogicReq*>(list)->InsertBefore(req, nullptr);
  return list;
}

void DeleteList(TObject* Node) {
  tRequest* req = Sibling(Node);
  // The access level sits above the low byte of Flags: 0x0300 gives 3, which a user of level 2 may
  // delete and a user of level 4 may not.
  if ((req->Flags() >> 8) < UserLevel()) RefuseEdit();
  TObject* doomed = req;
  FreeReqHandle(doomed);
}

tRequest* DoCopyReq(TObject* Node) {
  tRequest* req = Sibling(Node);
  auto* copy = static_cast<tRequest*>(CopyReq(req));
  return InsertAfter(req, copy);
}

void Indent(TObject* Node) {
  tRequest* req = Sibling(Node);
  tRequest* prior = PriorSibling(req);
  if (prior == nullptr || !IsList(prior)) RefuseEdit();
  auto* list = static_cast<tLogicReq*>(prior);
  const tTransferInfo* listPath = list->TransInfo();
  if (listPath != nullptr && listPath->Count() > 0) {
    // With a list path A to B and a node path A to B to C, the rest is B to C. A null rest returns
    // before anything has changed.
    Path rest(SplitTransInfo(listPath, req->TransInfo()));
    if (!rest) return;
    req->SetUpTransfer(rest.release());
  }
  list->InsertBefore(req, nullptr);
}

void UnIndent(TObject* Node) {
  tRequest* req = Sibling(Node);
  tLogicReq* parent = req->Parent();
  if (parent->Parent() == nullptr) RefuseEdit();
  const tTransferInfo* above = parent->TransInfo();
  if (above != nullptr && above->Count() > 0) {
    PTransferInfo whole = nullptr;
    if (req->TransInfo() != nullptr) {
      // The inverse of the split in Indent: a list path A to B and a node path B to C join into A
      // to B to C.
      whole = ConcatTransInfo(above, req->TransInfo());
    } else {
      whole = CopyTransInfo(above);
      // The copied path has at least one item here, because the count of the list's path was
      // tested above, so back() is valid.
      if (auto* condition = dynamic_cast<tLimitReq*>(req))
        whole->Items.back().DstField = condition->FieldNo();
    }
    req->SetUpTransfer(whole);
  }
  InsertAfter(parent, req);
}

tNodeMenu NodeMenu(TObject* Node) {
  tRequest* req = EditedNode(Node);
  tNodeMenu menu;
  TObject* table = req->GetTable();
  if (req->Parent() == nullptr) {
    menu.MenuKind = tNodeMenu::Root;
    menu.First = 1024;
    menu.Count = 2;
    menu.Places = {0, 1};
  } else {
    const bool list = IsList(req);
    menu.MenuKind = list ? tNodeMenu::List : tNodeMenu::Item;
    menu.First = list ? 1024 : 1040;
    menu.Count = list ? 8 : 6;
    const int indent = list ? 6 : 4;
    tRequest* prior = PriorSibling(req);
    const bool canIndent = prior != nullptr && IsList(prior);
    const bool canUnIndent = NextSibling(req) == nullptr && req->Parent()->Parent() != nullptr;
    // Creating a list around a node, and folding, are never offered.
    menu.Places = list ? std::vector<int>{0, 1, 5} : std::vector<int>{0, 1, 3};
    if (canIndent) menu.Places.push_back(indent);
    if (canUnIndent) menu.Places.push_back(indent + 1);
    // A new kind goes inside a list but beside a condition, so for a condition the kinds are
    // checked against its parent's table.
    if (!list) table = req->Parent()->GetTable();
  }
  const auto& kinds = UserReqKinds();
  // The place uses the registration index even when earlier kinds were skipped: index 2 on a
  // condition gets place 8, and RunNodeMenu subtracts the 6 again.
  for (size_t i = 0; i < kinds.size(); ++i)
    if (!kinds[i].Caption.empty() && (kinds[i].Check == nullptr || kinds[i].Check(table)))
      menu.Places.push_back(menu.Count + static_cast<int>(i));
  return menu;
}

tRequest* RunNodeMenu(TObject* Node, const tNodeMenu& Menu, int Place) {
  const bool onList = Menu.MenuKind != tNodeMenu::Item;
  if (Place >= Menu.Count) {
    const auto& kinds = UserReqKinds();
    const size_t kind = static_cast<size_t>(Place - Menu.Count);
    if (kind >= kinds.size()) RefuseEdit();
    auto* req = new tUserReq(0, kinds[kind].Id);
    // Prepared before it is inserted, so a refusal only has to free the request and the tree stays
    // untouched.
    if (!PrepareUserReq(req)) {
      TObject* doomed = req;
      FreeReqHandle(doomed);
      RefuseEdit();
    }
    if (onList)
      EditedList(Node)->Insert(req);
    else
      InsertAfter(Sibling(Node), req);
    req->InitInstance();
    return WithUserLevel(req);
  }
  if (Menu.MenuKind == tNodeMenu::Item) {
    switch (Place) {
      case 0: return AddReqAfter(Node);
      case 1: return AddListAfter(Node);
      case 3: DeleteList(Node); return nullptr;
      case 4: Indent(Node); return nullptr;
      case 5: UnIndent(Node); return nullptr;
    }
    RefuseEdit();
  }
  // Root and lists share this switch. A root's count of 2 sends places from 2 up to the kinds
  // above, so it does not reach removal or the moves.
  switch (Place) {
    case 0: return AddReq(Node);
    case 1: return AddList(Node);
    case 5: DeleteList(Node); return nullptr;
    case 6: Indent(Node); return nullptr;
    case 7: UnIndent(Node); return nullptr;
  }
  RefuseEdit();
}
