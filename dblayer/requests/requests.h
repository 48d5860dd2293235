// Request trees: a request is a tree of nodes applied to a table, giving a
// result set. Logical nodes (`tLogicReq`) combine their children by AND or
// OR, optionally negated; `tSupLogicReq` may carry a result-set field list
// of joined tables; `tRootReq` binds a tree to its table, owns the request's
// parameter record and holds the field-information method; `tReqLimit` is
// the sub-request of a condition node. The leaves are the condition node
// (`tLimitReq`, limit_req.h) and the node of a registered kind (`tUserReq`,
// user_req.h).
//
// A node may reach its table from its parent's through a transfer path:
// entry 1 is the parent's table, the last entry the table where the node's
// own condition is evaluated; field OutField (DstField) of entry i links to
// field InField (SrcField) of entry i+1.
//
// Ownership: a logical node owns its children (freeing a child takes it out
// of its parent's list), every node its path, a `tSupLogicReq` its field
// list, a root its parameter record. Set-up never raises: a node that cannot
// be applied gets rqfInvalid, and ValidateRequest prunes such nodes.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "dblayer/requests/req_const.h"
#include "lib/objects/collection.h"

class tLimit;
class tLogicReq;
class tRootReq;
class tMAB;
class tJoiner;
class tRequest;
class tIARecord;

// Visits a node (ForEach, ForBranch).
using tReqProc = void (*)(tRequest* node, void* data);
// Visits a limit variable of a node; may replace the limit. Answers
// whether the visit goes on to the node's next limit.
using tLimitProc = bool (*)(tLimit*& limit, tRequest* node, void* data);

class tRequest : public TSBaseClass {
  KALO_CLASS(tRequest, TSBaseClass)
 public:
  // Flags := flags | rqfVer20.
  explicit tRequest(uint16_t flags);
  // Disposes the path; leaves the parent's list.
  ~tRequest() override;
  tRequest(const tRequest&) = delete;
  tRequest& operator=(const tRequest&) = delete;

  // Takes `path` (owned from now on) in place of the current one; a path
  // of one entry means no transfer and is disposed.
  virtual void SetUpTransfer(PTransferInfo path);
  // Applies the node to the result variable `r` (nullptr: no restriction
  // yet), replacing it as needed; answers whether the node restricted it.
  // Intermediate result sets are freed on every exit.
  virtual bool Apply(tMAB*& r);
  // The number path of the node ("1.2"; "*" without parent) and its depth.
  virtual void GetIndent(std::string& text, int& depth);
  virtual TRequestVisParams GetVisParams(bool flag);
  // Recomputes rqfInvalid.
  virtual void SetUp();
  // The table where the node's condition is evaluated.
  virtual TObject* GetTable();
  virtual tRootReq* GetRoot();
  // Joins pLoader while a stored tree is rebuilt.
  virtual void SetLoader();
  virtual void ForEachLimit(tLimitProc proc, void* data);
  virtual void ForEach(tReqProc proc, void* data);
  // Re-targets the node to a table with fields of the same names.
  virtual void TransferToTable(TObject* table);
  // Sets up and prunes what cannot be applied; whether the node is valid.
  virtual bool ValidateRequest();
  virtual void GetWeightInfo(tWeightInfo& info);

  // Combines the node's own result `source` (in the last table of its
  // path) into `target` (in the parent's table). `source` is consumed.
  void ApplyTransfer(tMAB*& target, tMAB*& source);

  // The root's parameter record, or none.
  tIARecord* GetParamRec();
  // The text naming the node's path ("" without one).
  std::string GetSpecifyName();

  tLogicReq* Parent() const { return parent_; }
  int16_t Number() const { return number_; }
  uint16_t Flags() const { return flags_; }
  void SetFlags(uint16_t flags) { flags_ = flags; }
  bool Invalid() const { return (flags_ & rqfInvalid) != 0; }
  void SetInvalid(bool on) { flags_ = on ? (flags_ | rqfInvalid) : (flags_ & ~rqfInvalid); }
  const tTransferInfo* TransInfo() const { return transInfo_; }
  bool HasPath() const { return transInfo_ != nullptr; }
  // The weight a stored form of the node carries (its factory's wWeigth):
  // kept and copied with the node, never read by the tree itself, which
  // orders an AND node's children by GetWeightInfo.
  uint16_t Weight() const { return weight_; }
  void SetWeight(uint16_t weight) { weight_ = weight; }

 protected:
  // The parent's operation, AND without a parent.
  lOperation ParentOper() const;
  // The whole table of the node as a new result set (the root's
  // IgnoreAccess applies).
  tMAB* WholeTable(TObject* table);
  // Base text: indent between #2 and #3 after two spaces per level.
  TRequestVisParams BaseVisParams();

 private:
  friend class tLogicReq;
  tLogicReq* parent_ = nullptr;
  int16_t number_ = 0;
  uint16_t flags_ = 0;
  uint16_t weight_ = 0;
  PTransferInfo transInfo_ = nullptr;  // owned
};

class tLogicReq : public tRequest {
  KALO_CLASS(tLogicReq, tRequest)
 public:
  // Flags | rqfGroup; op is opAnd or opOr.
  tLogicReq(uint16_t flags, bool compl_, lOperation op);
  // Frees the children first.
  ~tLogicReq() override;

  bool Apply(tMAB*& r) override;
  void GetIndent(std::string& text, int& depth) override;
  TRequestVisParams GetVisParams(bool flag) override;
  void SetUp() override;
  void ForEachLimit(tLimitProc proc, void* data) override;
  void ForEach(tReqProc proc, void* data) override;
  void TransferToTable(TObject* table) override;
  bool ValidateRequest() override;

  // Takes `node` out of its current parent and puts it first here.
  void Insert(tRequest* node);
  // Takes `node` out of its current parent and puts it before `before`, or
  // last when `before` is none or no child of this node.
  void InsertBefore(tRequest* node, tRequest* before);
  // Takes a child out of the list (not freed); nothing for other nodes.
  void Delete(tRequest* node);
  tRequest* pFirst() const { return items_.empty() ? nullptr : items_.front(); }
  // Writes every descendant's Number (its place in its parent's list).
  void Enumerate();
  // Visits every descendant depth first, pre-order (not the node itself).
  void ForBranch(tReqProc proc, void* data);
  // The order in which an AND node applies two children (negative: a first).
  int CompareReq(tRequest* a, tRequest* b);

  const std::vector<tRequest*>& Items() const { return items_; }
  bool Compl() const { return compl_; }
  void SetCompl(bool on) { compl_ = on; }
  lOperation lOper() const { return lOper_; }
  void SetlOper(lOperation op) { lOper_ = op; }
  bool UseUnion() const { return useUnion_; }
  void SetUseUnion(bool on) { useUnion_ = on; }

 private:
  bool compl_ = false;
  lOperation lOper_ = opAnd;
  std::vector<tRequest*> items_;  // owned
  bool useUnion_ = false;
};

// What a request tree asks of a result-set field list (its items: each a
// path from its parent item's table and an optional own request); the
// field-list unit derives its list from this.
class tRSListBase : public objlib::tCollection {
  KALO_CLASS(tRSListBase, objlib::tCollection)
 public:
  using tCollection::tCollection;
  // The list's root request becomes `request`'s root.
  virtual void SetOwnReq(tRequest* request) = 0;
  // Item i: its path is well formed (an empty one is accepted) and its own
  // request, when present, is set up and valid.
  virtual bool SetUpItem(int i) = 0;
  // Drops the own request of every item whose ValidateRequest fails.
  virtual void DropInvalidRequests() = 0;
  // Re-anchors the paths of the unlinked items (and of those whose linked
  // item is unlinked) at `table`.
  virtual void TransferToTable(TObject* table) = 0;
  // Hands the visit to every item's own request.
  virtual void ForEachLimit(tLimitProc proc, void* data) = 0;
  // The merge builder of the list over `base` (none for one item).
  virtual tJoiner* CreateJoin(tMAB* base) = 0;
};

class tSupLogicReq : public tLogicReq {
  KALO_CLASS(tSupLogicReq, tLogicReq)
 public:
  using tLogicReq::tLogicReq;
  ~tSupLogicReq() override;

  void SetUp() override;
  void ForEachLimit(tLimitProc proc, void* data) override;
  void TransferToTable(TObject* table) override;
  bool ValidateRequest() override;

  // joiner := the merge builder of RSList over `base` when there is a
  // list; otherwise unchanged.
  void ApplyJoin(tJoiner*& joiner, tMAB* base);

  tRSListBase* RSList() const { return rsList_; }
  // Takes `list` (owned) in place of the current one, which is freed.
  void SetRSList(tRSListBase* list);

 protected:
  // SetUp of the field list after the node's own.
  void SetUpRSList();

 private:
  tRSListBase* rsList_ = nullptr;  // owned
};

class tRootReq : public tSupLogicReq {
  KALO_CLASS(tRootReq, tSupLogicReq)
 public:
  // As tLogicReq; FieldInfo := (AppFieldInfoProc, none).
  tRootReq(uint16_t flags, bool compl_, lOperation op, TObject* table);
  ~tRootReq() override;

  // Tells FieldInfo (kind 9) that an application begins, then as tLogicReq.
  bool Apply(tMAB*& r) override;
  TObject* GetTable() override { return table_; }
  tRootReq* GetRoot() override { return this; }
  void TransferToTable(TObject* table) override;

  // The records of the table the tree selects (all when it restricts
  // nothing). The caller owns the set.
  tMAB* GetResult();
  // Load-commit handler of a loader's stream: sets the root up and removes
  // itself from the event.
  void hnd_LoadCommit(TComEvent& event);

  bool IgnoreAccess() const { return ignoreAccess_; }
  void SetIgnoreAccess(bool on) { ignoreAccess_ = on; }
  const tFieldInfoMethod& FieldInfo() const { return fieldInfo_; }
  void SetFieldInfo(const tFieldInfoMethod& info) { fieldInfo_ = info; }
  tIARecord* ParamRec() const { return paramRec_; }
  // Takes `record` (owned) in place of the current one, which is freed.
  void SetParamRec(tIARecord* record);
  TObject* Table() const { return table_; }
  void SetTable(TObject* table) { table_ = table; }

 private:
  bool ignoreAccess_ = false;
  tFieldInfoMethod fieldInfo_;
  tIARecord* paramRec_ = nullptr;  // owned
  TObject* table_ = nullptr;
};

class tLimitReq;

// The sub-request of a condition node: the records over which a group,
// count, minimum or maximum is taken.
class tReqLimit : public tSupLogicReq {
  KALO_CLASS(tReqLimit, tSupLogicReq)
 public:
  using tSupLogicReq::tSupLogicReq;

  void SetUp() override;
  TObject* GetTable() override;
  tRootReq* GetRoot() override;
  void SetLoader() override;
  void TransferToTable(TObject* table) override;

  TObject* Table() const { return table_; }
  void SetTable(TObject* table) { table_ = table; }
  // The node the sub-request serves: a condition node, or a user request
  // whose additional request it is; its root is the sub-request's root.
  tRequest* Owner() const { return owner_; }
  void SetOwner(tRequest* owner) { owner_ = owner; }

 private:
  TObject* table_ = nullptr;
  tRequest* owner_ = nullptr;
};

// The node that nodes created while a stored tree is rebuilt join: a
// logical node takes them as children, a condition node owns the
// sub-request created next. None unless a loader sets it.
extern tRequest* pLoader;
// When true a logical node with children that is not the root shows " [+]"
// after its number.
extern bool VisibleCollapseSymbol;

// The text naming a bare path: for each link, "." + the leaving field's
// name + "-" + the reached table's title (+ "(" + the arriving field's name
// + ")" when the names differ), without the first ".".
std::string GetSpecifyName(const tTransferInfo* path);
