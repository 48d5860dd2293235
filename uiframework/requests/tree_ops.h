// The structure edits of a request tree that the request editor's node menu
// offers: new conditions and lists, removal, copies, moving a node into the
// list before it or out of its list, and conditions of registered kinds.
// Every new node gets the user's access level. A refused edit raises the
// silent abort (EAbort), which the editor's callers swallow. No windows.
#pragma once

#include <string>
#include <vector>

class TObject;
class tLogicReq;
class tRequest;

// The silent abort of a refused edit.
[[noreturn]] void RefuseEdit();
// Node as a request node, or as a list; anything else is refused.
tRequest* EditedNode(TObject* Node);
tLogicReq* EditedList(TObject* Node);

// A condition "равно" on field 1 of the list's table, without a path, its
// first limit an empty value of that field's type and size; appended to the
// list. Not a list: EAbort.
tRequest* AddReq(TObject* List);
// An empty AND list without a path, appended to the list.
tRequest* AddList(TObject* List);
// The same new nodes, right after Node in its list.
tRequest* AddReqAfter(TObject* Node);
tRequest* AddListAfter(TObject* Node);
// An empty list before Node in its list, Node moved into it.
tRequest* CreateAndMove(TObject* Node);
// Frees Node when its level is at least the user's (and it has a list).
void DeleteList(TObject* Node);
// A deep copy right after Node; Node without a list: EAbort.
tRequest* DoCopyReq(TObject* Node);
// Node becomes the last child of the list before it (none or no list:
// EAbort). A list with a path takes Node only when Node's path begins with
// it, and Node keeps the rest; otherwise nothing happens.
void Indent(TObject* Node);
// Node goes right after its list (the root's children: EAbort), the list's
// path put in front of Node's; a condition without a path of its own leaves
// the list's table by its own field.
void UnIndent(TObject* Node);

// The node menu: which lines are offered, each by its place in the full
// menu (the menu's string resources First.. First + Count - 1, then every
// registered kind of user request in registration order).
struct tNodeMenu {
  enum Kind { Root, List, Item } MenuKind = Root;
  unsigned First = 0;  // resource of place 0
  int Count = 0;       // resource places
  std::vector<int> Places;
};
tNodeMenu NodeMenu(TObject* Node);
// Carries out the line at Place of the node's menu; the new node, if any.
// A kind refused by its preparation: EAbort.
tRequest* RunNodeMenu(TObject* Node, const tNodeMenu& Menu, int Place);
