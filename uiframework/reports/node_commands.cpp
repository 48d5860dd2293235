/*
 * Carries out the editing commands on the node tree of a report and translates link kinds to and
 * from their Russian texts. It shows nothing itself: AddNodeEx gets the path of a new node from
 * the caller's Pick. Node names are stored in the OEM code page and exchanged with callers in
 * ANSI. Both directions of the link translation read one table, and the texts offered for choice
 * must agree with it letter for letter.
 */
#include "uiframework/reports/node_commands.h"

#include <utility>

#include "core/exceptions/exceptions.h"
#include "dblayer/requests/mdbapi.h"
#include "platform/os/codepage.h"
#include "platform/rtl/format.h"
#include "uiframework/reports/rwf_flags.h"
#include "uiframework/requests/req_type_info.h"

namespace {

constexpr int kIndCode = 21;
// LinkKindOfText tries the numbers from 0 to this one. A kind above it would get a text from
// LinkKindText but could not be found again by that text.
constexpr int kLastLinkKind = 33;

const std::pair<RequestType, const char*> kLinkKinds[] = {
    {slEqual, "равно"},
    {slGreat, "больше"},
    {slGreatEqual, "больше или равно"},
    {slLess, "меньше"},
    {slLessEqual, "меньше или равно"},
    {slNotEqual, "не равно"},
    {slNotGreat, "не больше"},
    {slNotLess, "не меньше"},
    {slCodeAll, "подчинено"},
    {slRootAll, "подчинено или равно"},
    {slCodeLeaf, "лист"},
    {slRootLeaf, "лист или равно"},
    {slCodeVassal, "подчинено непосредственно"},
    {slRootVassal, "подчинено непосредственно или равно"},
    {slInList, "в списке"},
    {slNotInList, "нет в списке"},
};

}  // namespace

// A node without a link gets the nested image only from the second level below the root down;
// directly under the root, or with a link by equality, the answer is -1.
int NodeLinkImage(const tFDItem* Node) {
  if (Node->Link == slNone && Node->Chief != nullptr && Node->Chief->Chief != nullptr)
    return kImageNestedTable;
  if (Node->Link != slNone && Node->Link != slEqual) return kImageOtherLink;
  return -1;
}

tFDItem* AddNodeEx(tFSCol* Report, tFDItem* Focused, bool FromField, const TPickTableProc& Pick) {
  if (Focused == nullptr) return nullptr;
  // A node under the root is always picked starting from the root's table, whatever the caller
  // asked for.
  if (Focused->Chief == nullptr) FromField = true;
  PTransferInfo path = nullptr;
  if (!Pick(FromField ? Focused->Table() : nullptr, path) || path == nullptr) {
    // Pick may have set a path and still refused, so the path is released here. On success it
    // passes to the new node.
    DisposeTransInfo(path);
    return nullptr;
  }
  tFDCollection* nodes = Report->Nodes();
  auto* node = new tFDItem(nodes, Focused, path);
  if (!FromField) node->Link = slNone;
  node->Collection = nodes;
  // The node goes directly behind Focused, ahead of whatever followed it before.
  nodes->AtInsert(nodes->IndexOfNode(Focused) + 1, node);
  return node;
}

// The root, which has no Chief, is never deleted. After true, Node must not be used any more.
bool DeleteNode(tFSCol* Report, tFDItem* Node) {
  if (Node == nullptr || Node->Chief == nullptr) return false;
  Report->FreeNode(Node);
  return true;
}

tNodeAttributes GetNodeAttributes(const tFDItem* Node) {
  return {os::OemToAnsi(Node->Name), (Node->Flags & nfExtUse) != 0, (Node->Flags & nfExtSort) != 0};
}

void SetNodeAttributes(tFDItem* Node, const tNodeAttributes& Attributes) {
  // Both bits are cleared first so that an unchecked box switches its flag off; the other flags
  // stay.
  Node->Flags &= static_cast<uint16_t>(~(nfExtUse | nfExtSort));
  // Taken as typed: a name changed only in case is a change too.
  Node->Name = os::AnsiToOem(Attributes.Name);
  if (Attributes.UseQuery) Node->Flags |= nfExtUse;
  if (Attributes.UseSort) Node->Flags |= nfExtSort;
}

std::vector<int32_t> NodeSortArray(const tFDItem* Node) {
  std::vector<int32_t> sort;
  if (Node->SortList != nullptr)
    for (int16_t n : Node->SortList->Fields) sort.push_back(n);
  return sort;
}

// Replaces the whole list; an empty Sort builds no new one. The count and the field numbers are
// stored in 16 bits and must fit.
void SetNodeSortArray(tFDItem* Node, const std::vector<int32_t>& Sort) {
  DisposeFieldList(Node->SortList);
  if (Sort.empty()) return;
  Node->SortList = NewFieldList(Node->Table(), static_cast<uint16_t>(Sort.size()));
  for (size_t i = 0; i < Sort.size(); ++i)
    Node->SortList->Fields[i] = static_cast<int16_t>(Sort[i]);
}

// A hierarchical code offers six kinds more, those for subordinates and leaves. The lists are
// built once, so the reference stays valid.
const std::vector<std::string>& LinkKindTexts(bool HierarchicalCode) {
  static const std::vector<std::string> plain{
      "равно",  "не равно", "больше или равно", "меньше или равно", "в списке",
      "больше", "меньше",   "не больше",        "не меньше",        "нет в списке"};
  static const std::vector<std::string> codes{"равно",
                                              "не равно",
                                              "больше или равно",
                                              "меньше или равно",
                                              "подчинено",
                                              "подчинено непосредственно",
                                              "лист",
                                              "в списке",
                                              "больше",
                                              "меньше",
                                              "не больше",
                                              "не меньше",
                                              "подчинено или равно",
                                              "лист или равно",
                                              "подчинено непосредственно или равно",
                                              "нет в списке"};
  return HierarchicalCode ? codes : plain;
}

// More than one entry is required because the link is read from Items[1]; IsCodeLink relies on
// this check before it takes that entry.
bool HasLinkField(const tFDItem* Node) {
  return Node->Chief != nullptr && Node->TransInfo != nullptr && Node->TransInfo->Count() > 1;
}

bool IsCodeLink(const tFDItem* Node) {
  if (!HasLinkField(Node)) return false;
  const tTransferEntry& step = Node->TransInfo->Items[1];
  return step.Table != nullptr && step.SrcField >= 0 &&
         static_cast<int>(mdbapi::FieldType(step.Table, step.SrcField)) == kIndCode;
}

std::string LinkKindText(uint8_t Kind) {
  // The top bit is no part of the kind: 0x85 is looked up as 5. For a kind outside the table the
  // error carries its enum name, or its number if it has none.
  const uint8_t kind = Kind & 0x7F;
  for (const auto& [k, text] : kLinkKinds)
    if (k == kind) return text;
  const std::vector<std::string>& names = TypeInfoOf<RequestType>()->EnumNames;
  const std::string name = kind < names.size() ? names[kind] : std::to_string(kind);
  throw ELog(EError(Format(_SUnknownLinkKind, name.c_str())), 1);
}

bool LinkKindOfText(const std::string& Text, RequestType& Kind) {
  for (int k = 0; k <= kLastLinkKind; ++k) {
    for (const auto& [kind, text] : kLinkKinds) {
      if (kind == k && Text == text) {
        Kind = kind;
        return true;
      }
    }
  }
  // Kind keeps its old value when the text is not in the table, so the result must be tested
  // first.
  return false;
}
