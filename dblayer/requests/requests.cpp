// Request trees: structure, set-up and pruning, re-targeting and the text
// forms of the logical nodes. Application is in request_apply.cpp.
#include "dblayer/requests/requests.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "dblayer/records/int_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "descriptions/schema/schema_intf.h"
#include "platform/rtl/logging.h"
#include "platform/rtl/text_compare.h"

// The node that receives what is being loaded: tRequest::SetLoader appends to it if it is a
// logical node, and tReqLimit::SetLoader takes it as owner if it is a condition.
tRequest* pLoader = nullptr;
bool VisibleCollapseSymbol = true;

namespace {

// A path is well formed when every entry has a table, every entry but the
// first an arriving field and every entry but the last a leaving one.
bool WellFormed(const tTransferInfo& path) {
  const size_t n = path.Items.size();
  for (size_t i = 0; i < n; ++i) {
    const tTransferEntry& e = path.Items[i];
    if (e.Table == nullptr) return false;
    // The arriving field of the first entry and the leaving field of the last are not checked, as
    // no step uses them. Field number 0 passes.
    if (i > 0 && e.SrcField < 0) return false;
    if (i + 1 < n && e.DstField < 0) return false;
  }
  return true;
}

std::string Cut(std::string text, size_t length) {
  if (text.size() > length) text.resize(length);
  return text;
}

std::string TableTitle(TObject* table) {
  ComPtr<ITableSpec> spec;
  // The title from the table's own specification wins; the long name serves tables without that
  // interface.
  if (Supports(table, ITableSpec::IID, spec)) return spec->GetTitle(false);
  return mdbapi::GetLongName(table);
}

}  // namespace

// Each step gives a dot, the leaving field, a dash and the title of the table reached, with the
// arriving field in brackets if its name differs: leaving by Author and arriving at Persons by
// Code reads Author-Persons(Code). A null or one-entry path gives an empty text.
std::string GetSpecifyName(const tTransferInfo* path) {
  if (path == nullptr) return "";
  std::string out;
  for (size_t i = 1; i < path->Items.size(); ++i) {
    const tTransferEntry& from = path->Items[i - 1];
    const tTransferEntry& to = path->Items[i];
    const std::string outName = mdbapi::FieldName(from.Table, from.DstField);
    std::string n = Cut(TableTitle(to.Table), 60);
    n = Cut("." + outName + "-" + n, 60);
    const std::string inName = mdbapi::FieldName(to.Table, to.SrcField);
    // The limit of 61 leaves room for the bracket, but the outer cut to 60 wins: a step that
    // already fills 60 drops the bracket and the name.
    if (!AnsiSameText(inName, outName)) n = Cut(Cut(n + "(", 61) + inName + ")", 60);
    out += n;
  }
  if (!out.empty()) out.erase(0, 1);
  return Cut(out, 255);
}

// ---- tRequest ----

tRequest::tRequest(uint16_t flags) : flags_(flags | rqfVer20) {}

tRequest::~tRequest() {
  DisposeTransInfo(transInfo_);
  // Leaving the parent's list here keeps it from holding a dead pointer, which is also what lets
  // ValidateRequest free children directly.
  if (parent_ != nullptr) parent_->Delete(this);
}

// Takes ownership of the path. The old path is freed first, so the node's current path must not be
// passed in again. A path with one entry joins no tables and is freed.
void tRequest::SetUpTransfer(PTransferInfo path) {
  DisposeTransInfo(transInfo_);
  if (path != nullptr && path->Count() == 1) DisposeTransInfo(path);
  transInfo_ = path;
}

void tRequest::GetIndent(std::string& text, int& depth) {
  text.clear();
  depth = 0;
  if (parent_ == nullptr) {
    text = "*";
    return;
  }
  for (tRequest* node = this; node->parent_ != nullptr; node = node->parent_) {
    // Stored numbers count from 0 and labels from 1: the second child of the root's first child
    // has numbers 1 and 0 on the way up and becomes 1.2 with depth 2. The numbers are those of the
    // last Enumerate.
    const std::string part = std::to_string(node->number_ + 1);
    text = text.empty() ? part : part + "." + text;
    ++depth;
  }
}

TRequestVisParams tRequest::BaseVisParams() {
  std::string indent;
  int depth = 0;
  GetIndent(indent, depth);
  TRequestVisParams vis;
  vis.Text = std::string(static_cast<size_t>(2 * depth), ' ') + kMark2 + indent + kMark3;
  // The length is given explicitly because the text starts with a nul byte, which would otherwise
  // end it at once.
  vis.Attr = std::string("\0\x01", 2);
  return vis;
}

TRequestVisParams tRequest::GetVisParams(bool /*flag*/) { return BaseVisParams(); }

// Validity is worked out afresh on each call. A node without a path is valid at this level; a path
// must have entries, start at the parent's table when that is known, and be well formed.
void tRequest::SetUp() {
  SetInvalid(false);
  if (transInfo_ == nullptr) return;
  bool bad = transInfo_->Count() == 0;
  if (!bad && parent_ != nullptr) {
    TObject* parentTable = parent_->GetTable();
    if (parentTable != nullptr && parentTable != transInfo_->Items.front().Table) bad = true;
  }
  if (!bad && !WellFormed(*transInfo_)) bad = true;
  SetInvalid(bad);
}

TObject* tRequest::GetTable() {
  // A path moves the node to the table at its end, and its children inherit that table through
  // their parent.
  if (transInfo_ != nullptr && transInfo_->Count() > 0) return transInfo_->Items.back().Table;
  return parent_ != nullptr ? parent_->GetTable() : nullptr;
}

tRootReq* tRequest::GetRoot() { return parent_ != nullptr ? parent_->GetRoot() : nullptr; }

void tRequest::SetLoader() {
  // A null position appends, so nodes keep the order in which they are loaded. A loader that is
  // not a logical node leaves this node unattached.
  if (auto* parent = dynamic_cast<tLogicReq*>(pLoader)) parent->InsertBefore(this, nullptr);
}

void tRequest::ForEachLimit(tLimitProc /*proc*/, void* /*data*/) {}

void tRequest::ForEach(tReqProc /*proc*/, void* /*data*/) {}

void tRequest::TransferToTable(TObject* table) {
  mdbapi::TITransferToTable(transInfo_, mdbapi::DescrOf(table));
}

bool tRequest::ValidateRequest() {
  SetUp();
  return !Invalid();
}

void tRequest::GetWeightInfo(tWeightInfo& info) { info = tWeightInfo{}; }

tIARecord* tRequest::GetParamRec() {
  tRootReq* root = GetRoot();
  return root != nullptr ? root->ParamRec() : nullptr;
}

std::string tRequest::GetSpecifyName() { return ::GetSpecifyName(transInfo_); }

lOperation tRequest::ParentOper() const { return parent_ != nullptr ? parent_->lOper() : opAnd; }

// ---- tLogicReq ----

tLogicReq::tLogicReq(uint16_t flags, bool compl_, lOperation op)
    : tRequest(flags | rqfGroup), compl_(compl_), lOper_(op) {
  items_.reserve(4);
}

tLogicReq::~tLogicReq() {
  // Each child leaves the list as it dies; take them out first so that a
  // child that cannot be freed never keeps the loop going.
  std::vector<tRequest*> children;
  children.swap(items_);
  for (tRequest* child : children) {
    // With the parent cleared, the child's destructor does not call back into this node while it
    // is being destroyed.
    child->parent_ = nullptr;
    LogFailureOf("Узел запроса не освобождён", [&] { FreeObject(child); });
  }
}

void tLogicReq::Insert(tRequest* node) {
  // Detaching first keeps a node in one list at a time, so it is not freed twice.
  if (node->parent_ != nullptr) node->parent_->Delete(node);
  node->parent_ = this;
  items_.insert(items_.begin(), node);
}

void tLogicReq::InsertBefore(tRequest* node, tRequest* before) {
  if (node->parent_ != nullptr) node->parent_->Delete(node);
  node->parent_ = this;
  // The search follows the removal above, so moving a node within the same list is fine. A
  // position not found in the list, including the node itself, means the end.
  auto at = std::find(items_.begin(), items_.end(), before);
  if (before == nullptr) at = items_.end();
  items_.insert(at, node);
}

// Removes without freeing: whoever calls this becomes responsible for the node. A node that is not
// in this list is left alone.
void tLogicReq::Delete(tRequest* node) {
  if (node == nullptr) return;
  auto at = std::find(items_.begin(), items_.end(), node);
  if (at == items_.end()) return;
  items_.erase(at);
  node->parent_ = nullptr;
}

// Gives each descendant its position in its parent's list; this node's own number is not touched.
void tLogicReq::Enumerate() {
  ForBranch(
      [](tRequest* node, void*) {
        tLogicReq* parent = node->Parent();
        if (parent == nullptr) {
          node->number_ = 0;
          return;
        }
        const auto& list = parent->Items();
        node->number_ =
            static_cast<int16_t>(std::find(list.begin(), list.end(), node) - list.begin());
      },
      nullptr);
}

void tLogicReq::ForEach(tReqProc proc, void* data) {
  // A copy: a visitor may free or move the child it is given.
  const std::vector<tRequest*> children = items_;
  for (tRequest* child : children) proc(child, data);
}

namespace {
struct tBranchVisit {
  tReqProc proc;
  void* data;
  static void Visit(tRequest* node, void* self) {
    auto* v = static_cast<tBranchVisit*>(self);
    // The node is used again after the visit to reach its children, so a procedure passed to
    // ForBranch must leave it alive, unlike one passed to ForEach.
    v->proc(node, v->data);
    node->ForEach(&Visit, self);
  }
};
}  // namespace

void tLogicReq::ForBranch(tReqProc proc, void* data) {
  tBranchVisit visit{proc, data};
  ForEach(&tBranchVisit::Visit, &visit);
}

void tLogicReq::ForEachLimit(tLimitProc proc, void* data) {
  const std::vector<tRequest*> children = items_;
  for (tRequest* child : children) child->ForEachLimit(proc, data);
}

void tLogicReq::GetIndent(std::string& text, int& depth) {
  tRequest::GetIndent(text, depth);
  if (!items_.empty() && depth > 0 && VisibleCollapseSymbol) text += " [+]";
}

TRequestVisParams tLogicReq::GetVisParams(bool flag) {
  TRequestVisParams vis = BaseVisParams();
  const bool orPart = lOper_ == opOr && flag;
  const std::string orText =
      std::string(1, kMark2) + "sql [" + (useUnion_ ? "*" : "") + "]" + kMark3;
  if (Parent() == nullptr) {
    if (orPart) vis.Text += orText;
    vis.Text += "выбрать записи, для которых";
    vis.Text += kMark2;
  } else {
    if (orPart) vis.Text += orText;
    AddMarker(vis.Text, kMark1);
    if (HasPath()) vis.Text += "для свойства ";
    vis.Text += "[" + GetSpecifyName() + "]" + kMark1;
  }
  // The text number is 1056 for AND and 1057 for OR, and a complement adds 2, giving 1058 and
  // 1059.
  const int id = (lOper_ == opOr ? 1057 : 1056) + 2 * (compl_ ? 1 : 0);
  vis.Text += ReqString(id);
  vis.Text += kMark3;
  vis.Attr = std::string("\0\x01", 2);
  // The codes follow the order of the text parts, so the extra code appears under the same
  // condition as the sql part.
  if (orPart) vis.Attr += '$';
  vis.Attr += Parent() == nullptr ? std::string(1, kMark2) : std::string(" ") + kMark2;
  return vis;
}

namespace {
// Sets up a member and the nodes that only it reaches (those of a user
// request); a group sets up its own members, so the walk stops there and
// every node is set up once however deep the groups nest.
void SetUpOnce(tRequest* node, void* bad) {
  node->SetUp();
  if (node->Invalid()) *static_cast<bool*>(bad) = true;
  if (dynamic_cast<tLogicReq*>(node) == nullptr) node->ForEach(&SetUpOnce, bad);
}
}  // namespace

void tLogicReq::SetUp() {
  tRequest::SetUp();
  // A node that fails its own checks stops here, so its children keep the state they had.
  if (Invalid()) return;
  bool bad = false;
  // One invalid member makes the group invalid, and that spreads upwards through each enclosing
  // group. Nothing is removed here; pruning is done by ValidateRequest.
  ForEach(&SetUpOnce, &bad);
  SetInvalid(bad);
}

void tLogicReq::TransferToTable(TObject* table) {
  tRequest::TransferToTable(table);
  // Read after the base call, because that call may change the path. Children live in the table at
  // the path's end, or in the new table when there is no path.
  TObject* target = HasPath() ? TransInfo()->Items.back().Table : table;
  const std::vector<tRequest*> children = items_;
  for (tRequest* child : children) child->TransferToTable(target);
}

bool tLogicReq::ValidateRequest() {
  // The index moves on only past a child that is kept, since a freed one leaves the list and the
  // next slides into its place. With a, b, c and b invalid, index 1 is tested twice, for b and
  // then for c.
  for (size_t i = 0; i < items_.size();) {
    tRequest* child = items_[i];
    if (child->ValidateRequest()) {
      ++i;
    } else {
      FreeObject(child);  // leaves the list
    }
  }
  // SetUp runs again on what is left, so the group is no longer judged by the children just
  // removed. A group left empty can still be valid.
  return tRequest::ValidateRequest();
}

// ---- tSupLogicReq ----

tSupLogicReq::~tSupLogicReq() {
  if (rsList_ != nullptr) {
    LogFailureOf("Список полей запроса не освобождён", [&] { FreeObject(rsList_); });
  }
}

void tSupLogicReq::SetRSList(tRSListBase* list) {
  // Setting the list already held must do nothing, or it would be freed and then kept.
  if (list == rsList_) return;
  if (rsList_ != nullptr) FreeObject(rsList_);
  rsList_ = list;
}

void tSupLogicReq::SetUpRSList() {
  if (rsList_ == nullptr) return;
  // A list of one item or none is freed and dropped without making the request invalid.
  if (rsList_->Count() <= 1) {
    SetRSList(nullptr);
    return;
  }
  // The items are set up after the list knows its root. The first item that fails marks the whole
  // request invalid and ends the loop.
  rsList_->SetOwnReq(GetRoot());
  for (int i = 0; i < rsList_->Count(); ++i) {
    if (!rsList_->SetUpItem(i)) {
      SetInvalid(true);
      return;
    }
  }
}

void tSupLogicReq::SetUp() {
  tLogicReq::SetUp();
  // Runs even when the base set-up failed; it can add a reason for being invalid but does not
  // clear one.
  SetUpRSList();
}

void tSupLogicReq::ForEachLimit(tLimitProc proc, void* data) {
  tLogicReq::ForEachLimit(proc, data);
  if (rsList_ != nullptr) rsList_->ForEachLimit(proc, data);
}

void tSupLogicReq::TransferToTable(TObject* table) {
  tLogicReq::TransferToTable(table);
  if (rsList_ != nullptr)
    rsList_->TransferToTable(HasPath() ? TransInfo()->Items.back().Table : table);
}

bool tSupLogicReq::ValidateRequest() {
  // Broken entries go first, because the base call ends in SetUp, where one remaining bad entry
  // would make the whole request invalid.
  if (rsList_ != nullptr) rsList_->DropInvalidRequests();
  return tLogicReq::ValidateRequest();
}

void tSupLogicReq::ApplyJoin(tJoiner*& joiner, tMAB* base) {
  // Without a list the caller's joiner is left as it was.
  if (rsList_ != nullptr) joiner = rsList_->CreateJoin(base);
}

// ---- tRootReq ----

tRootReq::tRootReq(uint16_t flags, bool compl_, lOperation op, TObject* table)
    : tSupLogicReq(flags, compl_, op), table_(table) {
  fieldInfo_.Code = AppFieldInfoProc;
}

tRootReq::~tRootReq() {
  if (paramRec_ != nullptr) {
    LogFailureOf("Запись параметров запроса не освобождена", [&] { FreeObject(paramRec_); });
  }
}

void tRootReq::SetParamRec(tIARecord* record) {
  // The same record may be set again without being freed; a different one replaces and frees the
  // old, since the root owns it.
  if (record == paramRec_) return;
  if (paramRec_ != nullptr) FreeObject(paramRec_);
  paramRec_ = record;
}

void tRootReq::TransferToTable(TObject* table) {
  tSupLogicReq::TransferToTable(table);
  // Updated last, so while the descendants are converted the member still names the former table.
  table_ = table;
}

void tRootReq::hnd_LoadCommit(TComEvent& event) {
  SetUp();
  if (TSBaseClass* sender = EventObject(event)) {
    // The handler removes itself, so a later event of the same kind from this sender does not set
    // the tree up again.
    RemoveEventHandler(sender, EventId(event),
                       TComEventHandler::Bind<&tRootReq::hnd_LoadCommit>(this));
  }
}

// ---- tReqLimit ----

void tReqLimit::SetUp() {
  // A sub-request with its own table needs an owner condition to relate to; without one it is
  // invalid and its children are not set up.
  if (table_ != nullptr && owner_ == nullptr) {
    SetInvalid(true);
    return;
  }
  tSupLogicReq::SetUp();
}

TObject* tReqLimit::GetTable() {
  // Its own table comes first, ahead of any path, and the owner's table is the fallback.
  if (table_ != nullptr) return table_;
  return owner_ != nullptr ? owner_->GetTable() : nullptr;
}

// The root is reached through the owner, because a sub-request is not a child in the owner's tree.
tRootReq* tReqLimit::GetRoot() { return owner_ != nullptr ? owner_->GetRoot() : nullptr; }

void tReqLimit::SetLoader() { owner_ = dynamic_cast<tLimitReq*>(pLoader); }

void tReqLimit::TransferToTable(TObject* table) {
  tSupLogicReq::TransferToTable(table);
  table_ = table;
}
