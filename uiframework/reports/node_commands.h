// The data node editor's commands on a report's node tree, without their
// window: adding a node below a focused one, deleting a node with its
// subtree, a node's name and options, its sort array, its link kind, and
// what the tree shows of a node. The table picker and the link-kind
// choice reach the user through the callbacks the window passes.
//
// Every command does nothing on the root (a node without chief) except
// adding, which adds below it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "uiframework/reports/report_model.h"

inline constexpr char _SUnknownLinkKind[] = "Неизвестный вид связи %s";
inline constexpr char _SDeleteNodeQuestion[] =
    "Вы хотите удалить узел, со всеми подчиненными. \rВсе поля отчета, использующие узел будут "
    "удалены.";

// The pictures of the node tree (indexes of its image list).
inline constexpr int kImageSorted = 0;
inline constexpr int kImageRequest = 1;
inline constexpr int kImageNestedTable = 2;
inline constexpr int kImageOtherLink = 3;

// The picture of column 0 of a node: the nested table for a node without
// link (slNone) whose chief has a chief, the other-link picture for a link
// other than slNone and slEqual; -1 otherwise.
int NodeLinkImage(const tFDItem* Node);

// Picks a table: From (nil: every table) is the table a path starts at;
// true with the path (owned by the caller) when one was chosen.
using TPickTableProc = std::function<bool(TObject* From, PTransferInfo& Path)>;

// A node below Focused through a field of its table (FromField) or of a
// free table; on the root always through a field (the root has no table,
// so every table is offered). The new node follows Focused in the
// collection, linked slEqual, or slNone for a free table. Nil when the
// pick was cancelled.
tFDItem* AddNodeEx(tFSCol* Report, tFDItem* Focused, bool FromField, const TPickTableProc& Pick);

// Frees Node with its subtree and the fields that stand on them (the
// others lose their references to them). False for the root.
bool DeleteNode(tFSCol* Report, tFDItem* Node);

// The name (typed in 1251, kept in 866) and the two options of a node.
struct tNodeAttributes {
  std::string Name;  // 1251
  bool UseQuery = false;
  bool UseSort = false;
};
tNodeAttributes GetNodeAttributes(const tFDItem* Node);
void SetNodeAttributes(tFDItem* Node, const tNodeAttributes& Attributes);

// The sort array of a node's sort list (empty without one), and back (an
// empty array leaves the node without a list).
std::vector<int32_t> NodeSortArray(const tFDItem* Node);
void SetNodeSortArray(tFDItem* Node, const std::vector<int32_t>& Sort);

// The texts of the link kinds a node through a field offers: 16 for a
// field of hierarchical codes, else 10, in the order of their windows.
const std::vector<std::string>& LinkKindTexts(bool HierarchicalCode);
// Whether the node's link kind can be chosen: a node with chief reached
// through a field (a path of more than one step).
bool HasLinkField(const tFDItem* Node);
// Whether that field holds hierarchical codes.
bool IsCodeLink(const tFDItem* Node);
// The text of a kind (bit 7 ignored); raises a logged EError
// _SUnknownLinkKind with the kind's name for a kind without one.
std::string LinkKindText(uint8_t Kind);
// The first kind (0..33) of that text; false when none.
bool LinkKindOfText(const std::string& Text, RequestType& Kind);
