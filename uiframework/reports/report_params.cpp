// The chief-node parameter protocol of report nodes.
#include "uiframework/reports/report_params.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/text/short_str.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/req_const.h"
#include "dblayer/requests/requests.h"
#include "platform/os/codepage.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/reports/report_model.h"
#include "uiframework/reports/rwf_exec.h"

// Both the names that fnNode builds and the check in GetUpLinkInfo take the prefix from here, so
// the two compare equal byte for byte.
std::string fnNodePrefix() { return os::AnsiToOem("Узел"); }
std::string fnNode(int Level) { return fnNodePrefix() + "(" + std::to_string(Level) + ")"; }

// The name is read from its end: the last "(" splits it, so a field name may hold parentheses of
// its own. "SUM(2)" has size 6 and open 3, which leaves the one digit "2" and the head "SUM". Info
// is written on success alone; after false it keeps what it held.
bool GetUpLinkInfo(const std::string& Name, tFDItem* Node, tUpLinkInfo& Info) {
  if (Name.size() < 3 || Name.back() != ')') return false;
  const size_t open = Name.rfind('(');
  // Refuses empty parentheses: for "A()" open is 1, and 3 > 2.
  if (open == std::string::npos || open + 2 > Name.size() - 1) return false;
  const std::string digits = Name.substr(open + 1, Name.size() - open - 2);
  // Four digits at most keep std::stoi within int, and the digit test shuts out signs and blanks,
  // on which it would throw or read less than the whole.
  if (digits.size() > 4 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int level = std::stoi(digits);
  if (level < 1) return false;
  tFDItem* node = Node;
  // Level 1 is Node's own Chief, so Node itself is not reachable by such a name.
  for (int i = 0; i < level && node != nullptr; ++i) node = node->Chief;
  if (node == nullptr) return false;
  const std::string head = Name.substr(0, open);
  TObject* table = node->Table();
  int field;
  if (head == fnNodePrefix()) {
    // The node's own number follows its last field: 6 for a table of five fields, 1 for a node
    // without a table.
    field = (table != nullptr ? mdbapi::FieldCount(table) : 0) + 1;
  } else {
    field = table != nullptr && !head.empty() ? mdbapi::FieldNum(table, head) : -1;
    if (field <= 0) return false;
  }
  Info = tUpLinkInfo{node, table, field, level};
  return true;
}

// With three steps and Position 1 the result has two: step 2 comes first, then step 1. Each keeps
// its Table. A null Path or a negative Position gives the empty path as well.
PTransferInfo GetInvertTransInfo(const tTransferInfo* Path, int Position) {
  const int count = Path != nullptr ? Path->Count() : 0;
  if (Position < 0 || Position >= count) return NewTransInfo(0);
  PTransferInfo out = NewTransInfo(static_cast<uint16_t>(count - Position));
  for (int i = count - 1, k = 0; i >= Position; --i, ++k) {
    const tTransferEntry& e = Path->Items[i];
    out->Items[k] = tTransferEntry{e.Table, e.DstField, e.SrcField};
  }
  return out;
}

namespace {

// Without an installed application procedure each question answers 0, which adds nothing to a
// count and reads as "no such field".
intptr_t AskApp(int16_t kind, const std::string& name, int32_t index) {
  return AppFieldInfoProc != nullptr ? AppFieldInfoProc(nullptr, kind, name, index) : 0;
}

int FieldsOf(tFDItem* node) {
  return node->Table() != nullptr ? mdbapi::FieldCount(node->Table()) : 0;
}

// The chain position of a number (1-based over the chain), or false.
bool ChainAt(tFDItem* asking, int32_t index, tUpLinkInfo& info) {
  // Each node takes up its field count plus one number. With three fields at level 1 and two at
  // level 2, index 4 is the level 1 node itself; index 6 loses 4 and becomes field 2 of level 2.
  // Expects index >= 1.
  int level = 1;
  for (tFDItem* n = asking->Chief; n != nullptr; n = n->Chief, ++level) {
    const int size = FieldsOf(n) + 1;
    if (index <= size) {
      info = tUpLinkInfo{n, n->Table(), index, level};
      return true;
    }
    index -= size;
  }
  return false;
}

// Must count nodes just as ChainAt does: the numbers of the parameters and of the application's
// fields start where this sum ends.
int ChainSize(tFDItem* asking) {
  int size = 0;
  for (tFDItem* n = asking->Chief; n != nullptr; n = n->Chief) size += FieldsOf(n) + 1;
  return size;
}

bool IsZero(const char* p, int length) {
  return std::all_of(p, p + length, [](char c) { return c == 0; });
}

// A short string holds 255 bytes at most, so longer text is cut. Empty text allocates nothing and
// answers 0.
intptr_t Text(const std::string& s) {
  return s.empty() ? 0 : reinterpret_cast<intptr_t>(NewShortStr(s.substr(0, 255)));
}

}  // namespace

// Count, name and title work by Index over the three joined ranges. The questions by Name try the
// chain first, then the report parameters, then the application, so an earlier source hides a
// later one of the same name.
intptr_t ChiefNodesParamFI(void* NodePtr, int16_t Kind, const std::string& Name, int32_t Index) {
  auto* node = static_cast<tFDItem*>(NodePtr);
  tFDCollection* nodes = node->Collection;
  tIARecord* params = nodes->ParamRec();
  const int paramCount = params != nullptr ? params->FieldNum() : 0;
  const int chain = ChainSize(node);
  switch (Kind) {
    case kPfCount:
      return chain + paramCount + AskApp(Kind, Name, Index);
    case kPfName:
    case kPfTitle: {
      tUpLinkInfo at;
      if (ChainAt(node, Index, at)) {
        const bool self = at.Field == FieldsOf(at.Node) + 1;
        const std::string field = self ? std::string() : mdbapi::FieldName(at.Table, at.Field);
        if (Kind == kPfName) {
          return Text(self ? fnNode(at.Level) : field + "(" + std::to_string(at.Level) + ")");
        }
        // A title shows the node's name where there is one: for a level 1 node named "Orders",
        // field QTY has the name "QTY(1)" and the title "QTY (Orders)".
        const std::string owner = !at.Node->Name.empty() ? at.Node->Name : fnNode(at.Level);
        if (self) return Text(owner);
        return Text(field + " (" +
                    (at.Node->Name.empty() ? mdbapi::GetName(at.Table) : at.Node->Name) + ")");
      }
      // Each source gets numbers starting at 1. With a chain of 7 and 3 parameters, Index 9 is
      // parameter 2, and Index 12 asks the application for its field 2.
      const int32_t p = Index - chain;
      if (p >= 1 && p <= paramCount) return Text(params->FieldName(static_cast<int16_t>(p)));
      return AskApp(Kind, Name, p - paramCount);
    }
    case kPfReset:
      return nodes->ParamsPrepared ? 0 : AskApp(Kind, Name, Index);
    default:
      break;
  }
  // Count, name, title and reset have returned by now, so in both switches below the default
  // branch stands for kPfFlags alone.
  if (Kind < kPfNumber || Kind > kPfFlags) return AskApp(Kind, Name, Index);
  tUpLinkInfo link;
  if (GetUpLinkInfo(Name, node, link)) {
    const bool self = link.Field == FieldsOf(link.Node) + 1;
    switch (Kind) {
      case kPfNumber:
        return link.Field;
      case kPfAddress:
        // A node without a RunItem has no current record to point into and answers 0.
        return link.Node->RunItem != nullptr
                   ? reinterpret_cast<intptr_t>(link.Node->RunItem->FieldAddr(link.Field))
                   : 0;
      case kPfType:
        return self ? 0 : mdbapi::FieldType(link.Table, link.Field);
      case kPfSpec:
        // The node itself has no field type or flags, but its spec is the table object.
        return self ? reinterpret_cast<intptr_t>(link.Table)
                    : mdbapi::FieldSpec(link.Table, link.Field);
      default:
        return self ? 0 : mdbapi::FieldFlag(link.Table, link.Field);
    }
  }
  const int n = params != nullptr ? params->FieldFromName(Name) : 0;
  if (n <= 0) return AskApp(Kind, Name, Index);
  switch (Kind) {
    case kPfNumber:
      return n;
    case kPfAddress: {
      const std::string alias = params->FieldAliasName(static_cast<int16_t>(n));
      const bool always =
          (params->FieldSpecific(static_cast<int16_t>(n)) & kParamAlwaysAnswered) != 0 ||
          alias == kFirstPageAlias || alias == kCurrentPageAlias;
      char* addr = params->GetFieldAddr(static_cast<int16_t>(n));
      // A value whose bytes are all zero counts as not given: a four-byte parameter holding 0
      // answers no address, unless its flag or a page alias makes it always answered.
      if (!always && IsZero(addr, params->FieldLen(static_cast<int16_t>(n)))) return 0;
      return reinterpret_cast<intptr_t>(addr);
    }
    case kPfType:
      return params->FieldType(static_cast<int16_t>(n));
    case kPfSpec:
      return mdbapi::FieldSpec(params, n);
    default:
      return params->FieldSpecific(static_cast<int16_t>(n));
  }
}

void InstallChiefNodesParamsSupport(tFDItem* Node, TObject* Request) {
  // A null Request or one of another class is left as it is.
  if (auto* root = dynamic_cast<tRootReq*>(Request)) {
    root->SetFieldInfo(tFieldInfoMethod{&ChiefNodesParamFI, Node});
  }
}
