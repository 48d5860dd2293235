// The condition node: a RequestType on a field of its table (the last
// table of its path, else its parent's) with up to two limit values, and,
// for group, count, minimum and maximum conditions, a group of fields and a
// sub-request over whose records the condition is taken.
//
// Set-up checks that operation, field, limits and sub-request go together
// and fits the limits to the field's type (a plain value limit of another
// type is replaced by a converted one); a combination that cannot be
// applied marks the node invalid and is reported with NotifyInvalid.
#pragma once

#include <cstdint>

#include "dblayer/requests/requests.h"

class tJoinResult;

class tLimitReq : public tRequest {
  KALO_CLASS(tLimitReq, tRequest)
 public:
  // Takes `lo`, `hi` and `reqLimit` (each owned; may be none); the high
  // limit gets lfHigh.
  tLimitReq(uint16_t flags, RequestType op, int16_t fieldNo, tLimit* lo, tLimit* hi,
            tReqLimit* reqLimit);
  // Frees the field list, both limits and the sub-request.
  ~tLimitReq() override;

  // The field becomes the OutField of the path's last entry (-1 without a
  // path); then set up.
  void SetUpTransfer(PTransferInfo path) override;
  bool Apply(tMAB*& r) override;
  TRequestVisParams GetVisParams(bool flag) override;
  void SetUp() override;
  void ForEachLimit(tLimitProc proc, void* data) override;
  void TransferToTable(TObject* table) override;
  bool ValidateRequest() override;
  void GetWeightInfo(tWeightInfo& info) override;
  // True when every field number of the list is >= 1.
  virtual bool SetUpfList(const tFieldList* list);

  // Sets one limit up against the root and fits it to the field; may
  // replace `limit` (held in LoLimit or HiLimit) by a converted copy.
  bool SetUpLimit(tLimit*& limit);

  // Takes `reqLimit` (owned) in place of the current sub-request (freed
  // when different); forgets it when someone else frees it.
  void SetReqLim(tReqLimit* reqLimit);
  tReqLimit* ReqLimit() const { return reqLimit_; }
  RequestType LimitOp() const { return limitOp_; }
  void SetLimitOp(RequestType op) { limitOp_ = op; }
  int16_t FieldNo() const { return fieldNo_; }
  void SetFieldNo(int16_t field) { fieldNo_ = field; }
  const tFieldList* FieldList() const { return fieldList_; }
  // Takes `list` (owned) in place of the current one, which is disposed.
  void SetFieldList(PFieldList list);
  int16_t GroupField() const { return groupField_; }
  void SetGroupField(int16_t field) { groupField_ = field; }
  FunCalcType GroupFunc() const { return groupFunc_; }
  void SetGroupFunc(FunCalcType fun) { groupFunc_ = fun; }
  tLimit* LoLimit() const { return loLimit_; }
  tLimit* HiLimit() const { return hiLimit_; }
  // Take the limit (owned) in place of the current one, which is freed.
  void SetLoLimit(tLimit* limit);
  void SetHiLimit(tLimit* limit);

  // Whether the operation needs a low (high) limit, given the node's group.
  bool NeedsLow() const;
  bool NeedsHigh() const;

 private:
  void hnd_ReqLimTerminate(TComEvent& event);
  // Whether field FieldNo of the node's table admits the operation.
  bool FieldAdmits(TObject* table) const;
  // Fits `limit` to the field; may replace it. Whether it fits.
  bool FitLimit(tLimit*& limit, TObject* table);
  void AppendFieldNames(std::string& text);

  // The steps of Apply (applying the condition).
  bool ApplyProperty(tMAB*& r);
  bool ApplyList(tMAB*& r, void* lo);
  void Prepare(tMAB*& r, tMAB*& base, lOperation& op);
  void SelectStep(tMAB*& r, tMAB*& base, lOperation op, void* lo, void* hi);
  void TextSearch(tMAB* base, lOperation op, void* lo);
  // The records of the groups of FieldList whose aggregate of GroupField
  // passes the limits (all other groups for slNotEntryInList).
  void GroupSelect(tMAB* base, void* lo, void* hi);
  // One record of each combination of the FieldList values.
  void UniqueSelect(tMAB* base);
  // Narrows `merged` (rows of the node's table) to the records holding the
  // maximum (minimum) of GroupField within their group of FieldList.
  void GroupExtremes(tJoinResult* merged);

  tReqLimit* reqLimit_ = nullptr;  // owned
  RequestType limitOp_ = slNone;
  int16_t fieldNo_ = -1;
  PFieldList fieldList_ = nullptr;  // owned
  int16_t groupField_ = 0;
  FunCalcType groupFunc_ = fFunNone;
  tLimit* hiLimit_ = nullptr;  // owned
  tLimit* loLimit_ = nullptr;  // owned
};
