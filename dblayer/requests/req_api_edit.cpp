#include "dblayer/requests/req_api_edit.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "dblayer/records/mem_record.h"
#include "platform/rtl/format.h"

namespace {

tLogicReq* AsLogic(TObject* obj) { return dynamic_cast<tLogicReq*>(obj); }

// Moves the children of `src` into `dst`, keeping their order: straight
// into dst when src's settings equal (compl, oper), else into a new holder
// with src's settings that becomes dst's first child. One node as both
// always takes a holder.
void MoveBody(tLogicReq* src, tLogicReq* dst, bool compl_, lOperation oper) {
  if (src->Items().empty()) return;
  tLogicReq* holder = dst;
  Owned<tLogicReq> fresh;
  if (src == dst || src->Compl() != compl_ || src->lOper() != oper) {
    fresh.reset(new tLogicReq(0, src->Compl(), src->lOper()));
    holder = fresh.get();
  }
  while (!src->Items().empty()) holder->InsertBefore(src->Items().front(), nullptr);
  if (fresh) dst->Insert(fresh.release());
}

// Appends the parameters of `from` to those of target's root (made when it
// has none); a name the root already has is refused before anything moves.
void MergeParams(tRootReq* source, tLogicReq* target) {
  tIARecord* from = source->ParamRec();
  tRootReq* root = target->GetRoot();
  if (from == nullptr || root == nullptr) return;
  tIARecord* into = root->ParamRec();
  for (int16_t k = 1; k <= from->FieldNum(); ++k) {
    if (into != nullptr && into->FieldFromName(from->FieldName(k)) > 0) {
      throw ELog(EError(Format("Не удалось объединить запросы. Запросы содержат параметры с "
                               "одинаковыми именами - \"%s\".",
                               from->FieldName(k).c_str())),
                 1);
    }
  }
  Owned<tMemRecord> made;
  auto* dest = dynamic_cast<tMemRecord*>(into);
  if (dest == nullptr) {
    made = MakeOwned<tMemRecord>(from->FieldNum(), from->DataName(), from->DataFName());
    dest = made.get();
  }
  const int16_t before = dest->FieldNum();
  for (int16_t k = 1; k <= from->FieldNum(); ++k) {
    dest->CopyFieldDef(from, k);
    dest->SetSpecific(dest->FieldNum(), from->FieldSpecific(k));
  }
  dest->AllocateRecord();
  if (from->DataIsSet()) {
    for (int16_t k = 1; k <= from->FieldNum(); ++k) {
      if (from->FieldSpecific(k) & kSpecVirtual) continue;
      std::memcpy(dest->GetFieldAddr(before + k), from->GetFieldAddr(k), from->FieldLen(k));
    }
  }
  if (made) {
    root->SetParamRec(made.release());
    root->SetUp();
  }
}

[[noreturn]] void RaiseBadAttach() {
  throw ELog(EError("Ошибка вставки запроса: некорректный запрос"), 1);
}

}  // namespace

void InsertReq(TObject* node, TObject* parent) {
  auto* n = dynamic_cast<tRequest*>(node);
  tLogicReq* p = AsLogic(parent);
  if (n != nullptr && p != nullptr) p->Insert(n);
}

void InsertReqBefore(TObject* parent, TObject* node, TObject* before) {
  auto* n = dynamic_cast<tRequest*>(node);
  tLogicReq* p = AsLogic(parent);
  if (n != nullptr && p != nullptr) p->InsertBefore(n, dynamic_cast<tRequest*>(before));
}

void DeleteReq(TObject* node) {
  auto* n = dynamic_cast<tRequest*>(node);
  if (n != nullptr && n->Parent() != nullptr) n->Parent()->Delete(n);
}

void ForEach(TObject* node, tReqProc proc, void* data) {
  if (tLogicReq* l = AsLogic(node)) l->ForEach(proc, data);
}

void ForBranch(TObject* node, tReqProc proc, void* data) {
  tLogicReq* l = AsLogic(node);
  if (l != nullptr && proc != nullptr) l->ForBranch(proc, data);
}

bool IsEmptyReq(TObject* obj) {
  if (obj == nullptr) return true;
  tLogicReq* l = AsLogic(obj);
  return l != nullptr && l->Items().empty();
}

void AttachRequest(TObject*& source, TObject*& target, ReqLogicOp op) {
  auto* src = dynamic_cast<tRootReq*>(source);
  if (src == nullptr) RaiseBadAttach();
  if (target == nullptr) {
    target = source;
    source = nullptr;
    return;
  }
  tLogicReq* dst = AsLogic(target);
  if (dst == nullptr) RaiseBadAttach();
  const bool same = src == dst;
  const bool compl_ = ReqOpCompl(op);
  const lOperation oper = ReqOpOper(op);
  try {
    if (dst->Compl() != compl_ || dst->lOper() != oper)
      MoveBody(dst, dst, dst->Compl(), dst->lOper());
    if (src->lOper() != opAnd || src->Compl()) {
      MoveBody(src, src, src->Compl(), src->lOper());
      src->SetlOper(opAnd);
      src->SetCompl(false);
    }
    // Compared with the wanted settings, not the target's old ones: the old
    // body already sits in its own child when they differ, so the merged
    // tree means (target's old request) op (source).
    MoveBody(src, dst, compl_, oper);
    dst->SetCompl(compl_);
    dst->SetlOper(oper);
    if (!same) MergeParams(src, dst);
  } catch (...) {
    FreeAndNil(target);
    if (!same) FreeAndNil(source);
    source = nullptr;
    throw;
  }
  dst->SetUp();
  if (!same) FreeAndNil(source);
}

void ChangeRoot2Log(TObject*& node, ReqLogicOp op) {
  TObject* source = node;
  AttachRequest(source, node, op);
}
