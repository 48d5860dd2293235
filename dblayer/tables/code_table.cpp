/*
 * Keeps hierarchical codes and their service signs in agreement; a sign packs a node's level
 * together with whether it has nodes below it. Adding and deleting through tCode change the record
 * and then call FreshCSB to correct its owner, both inside InTransaction. Editing first goes
 * through MoveSubtree, which recodes the whole branch and shifts siblings out of its way.
 * SafetyCheck recomputes the signs from the sorted codes, and DefragCodes closes gaps in the
 * numbering by way of a temporary table. A factory hooked in at load makes tables of this kind
 * open as tCode.
 */
#include "dblayer/tables/code_table.h"

#include <cctype>
#include <cstring>

#include "core/exceptions/exceptions.h"
#include "core/text/codes.h"
#include "dblayer/records/batch_opr.h"
#include "dblayer/records/int_record.h"
#include "dblayer/startup/subd.h"
#include "dblayer/startup/table_files.h"
#include "dblayer/startup/trans_man.h"
#include "descriptions/hier_codes.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"
#include "platform/rtl/logging.h"

namespace {

// Leaves use signs 0..126 and owners 127 and up. An owner at level n is 255 - n, except at level
// 0, where 127 is used in place of 255.
constexpr uint8_t kOwnerAtRoot = 127;
constexpr uint8_t kLastLeafSign = 126;

std::string TableNameOf(tTable* t) { return t->OwnPIRec()->DataFName(); }

std::string CodeText(const uint8_t* code, int length) {
  return CodeToStr(code, std::max(1, CodeLevel(code, length)), 1);
}

// Reads the record buffer, so the wanted record must have been read into it beforehand.
uint8_t SignOf(tTable* t, int16_t field) {
  uint8_t sign = 0;
  t->Record()->GetField(field, &sign);
  return sign;
}

// Runs `step` in an application transaction over `table` with update
// signals held back; rolled back when it raises.
template <class Step>
void InTransaction(tTable* table, Step step, int32_t timeOut = 30) {
  // The earlier setting decides about the signal: an outer call that already holds signals back
  // sees no update from this commit and can send its own later.
  const bool saved = table->NoUpdateSignal;
  table->NoUpdateSignal = true;
  int16_t level = 0;
  try {
    ClearTrans();
    AddTransTab(table);
    SetTransTimeOut(timeOut);
    StartTransaction(level);
    // The inner block begins after the start has succeeded, so a failed start restores the signal
    // flag without a roll-back.
    try {
      step();
      Commit(level, !saved);
    } catch (...) {
      LogFailureOf("откат изменения кодификатора", [&] { RollBack(level); });
      throw;
    }
  } catch (...) {
    table->NoUpdateSignal = saved;
    throw;
  }
  table->NoUpdateSignal = saved;
}

TKsHandler* HandlerOf(tTable* t) { return dynamic_cast<TKsHandler*>(t->GetMaskOwner(0x40)); }

template <class T>
struct Freed {
  void operator()(T* t) const { FreeObject(t); }
};
using OwnedTable = std::unique_ptr<TTabSelect1, Freed<TTabSelect1>>;

// Gives a separate table object over the same handler, so that selecting, sorting and reading
// through it leave the caller's selection and edited buffer as they are. The returned pointer
// frees it.
OwnedTable AllRecords(tTable* table) {
  TKsHandler* handler = HandlerOf(table);
  auto* all = handler != nullptr ? dynamic_cast<TTabSelect1*>(handler->GetNotVirtTable()) : nullptr;
  if (all == nullptr) throw ELog(EError("Не удалось открыть таблицу " + TableNameOf(table) + "."), 1);
  return OwnedTable(all);
}

TGetHandlerProc gPreviousFactory = nullptr;

tAHandler* GetCodeHandler(TSubSchema* table) {
  if (table != nullptr && IsCodeSub(table)) return new tCodeHandler(table);
  return gPreviousFactory != nullptr ? gPreviousFactory(table) : nullptr;
}

const bool kFactoryInstalled = [] {
  // The earlier factory is saved before it is replaced, so GetCodeHandler can still pass it the
  // tables that are not code tables.
  gPreviousFactory = CGetHandler;
  CGetHandler = &GetCodeHandler;
  return true;
}();

}  // namespace

// A leaf at level 3 gets 3 and an owner at level 3 gets 252; sgLevel turns both back into 3.
// Levels must stay at or below 126, or a leaf would read as an owner.
uint8_t sgSet(int level, bool owner) {
  if (!owner) return static_cast<uint8_t>(level);
  return level == 0 ? kOwnerAtRoot : static_cast<uint8_t>(255 - level);
}

int sgLevel(uint8_t sign) {
  if (sign < kOwnerAtRoot) return sign;
  return sign == kOwnerAtRoot ? 0 : 255 - sign;
}

bool sgIsOwner(uint8_t sign) { return sign > kLastLeafSign; }

bool IsCodeSub(const TSubSchema* table) {
  if (table->GetSubSchemaKind() == kSubKindCodifier) return true;
  bool service = false;
  bool code = false;
  for (int i = 0; i < table->get_SubSchemaFieldCount(); ++i) {
    const uint32_t flags = table->get_SubSchemaField(i)->GetFieldFlag();
    if ((flags & kSfCodeService) != 0) service = true;
    // The flags belong to the table's field, the type to the shared field definition, which may be
    // null.
    tpSchemaField* f = table->GetSchFieldFN(i);
    if ((flags & kSfUnique) != 0 && f != nullptr && f->GetFieldType() == indCode) code = true;
  }
  return service && code;
}

void GetHeirs(TTabSelect1* table, int16_t codeField, lOperation op, bool includeNode, const uint8_t* code) {
  tIARecord* record = table->Record();
  const int length = record->FieldLen(codeField);
  std::vector<uint8_t> lower(static_cast<size_t>(length), 0);
  std::vector<uint8_t> upper(static_cast<size_t>(length), 0);
  // For a code 1.2.0 of length 3 the level is 2 and the range runs from 1.2.0 to 1.2.255. Without
  // the node it begins at 1.2.1, since the node itself has 0 in that byte.
  const int level = CodeLevel(code, length);
  if (level >= 1) {
    std::memcpy(lower.data(), code, static_cast<size_t>(length));
    if (level < length) {
      std::memcpy(upper.data(), code, static_cast<size_t>(length));
      std::fill(upper.begin() + level, upper.end(), 255);
      if (!includeNode) lower[static_cast<size_t>(level)] = 1;
    }
  } else {
    // A code of level 0 stands above the whole table, so the range reaches to the highest code
    // there is.
    if (!includeNode) lower[0] = 1;
    std::fill(upper.begin(), upper.end(), 255);
  }
  table->KeyRange(op, ftInside, record->FieldName(codeField), lower.data(), upper.data());
}

// ---- tCode ----

bool tCode::FindFields(tIARecord* record, int16_t& codeField, int16_t& serviceField) {
  codeField = 0;
  serviceField = 0;
  for (int16_t n = 1; n <= record->FieldNum(); ++n) {
    // The first code field wins, but the last service field does. Fields are numbered from 1, so 0
    // means not found.
    if (codeField == 0 && record->FieldType(n) == indCode) codeField = n;
    if ((static_cast<uint32_t>(record->FieldSpecific(n)) & kSfCodeService) != 0) serviceField = n;
  }
  return codeField != 0 && serviceField != 0;
}

tCode::tCode(tIARecord* record, tKsTable handle) : tTabSelect(record, handle) {
  if (!FindFields(record, codeField_, serviceField_)) {
    throw ELog(EError("Ошибка инициализации кодификатора: не найдены необходимые поля"), 1);
  }
  codeLength_ = record->FieldLen(codeField_);
}

std::string tCode::CodeName() const { return Record()->FieldName(codeField_).substr(0, 10); }
std::string tCode::ServiceName() const { return Record()->FieldName(serviceField_).substr(0, 10); }

std::vector<uint8_t> tCode::CurrentCode() {
  std::vector<uint8_t> code(static_cast<size_t>(codeLength_), 0);
  Record()->GetField(codeField_, code.data());
  return code;
}

void tCode::Subordinate(lOperation op, uint8_t flags, const uint8_t* code) {
  const bool withNode = (flags & kSubWithNode) != 0;
  const uint8_t levels = flags & (kSubLeaves | kSubNextLevel);
  if (levels == 0) {
    GetHeirs(this, codeField_, op, withNode, code);
    return;
  }
  // The conditions below may join with opOr, which would also widen a selection the caller already
  // has. Such cases are built on an object of their own and merged at the end with `op`.
  const bool separate = op == opOr || withNode || levels == kSubNextLevel;
  OwnedTable own = separate ? AllRecords(this) : OwnedTable();
  TTabSelect1* t = separate ? own.get() : this;
  const int level = CodeLevel(code, codeLength_);
  if ((flags & kSubNextLevel) != 0) {
    const uint8_t leaf = sgSet(level + 1, false);
    t->KeySelect(opAnd, ftEqual, ServiceName(), &leaf);
    // Without kSubLeaves both signs of the next level are wanted: below a code of level 2 these
    // are 3 for leaves and 252 for owners.
    if ((flags & kSubLeaves) == 0) {
      const uint8_t owner = sgSet(level + 1, true);
      t->KeySelect(opOr, ftEqual, ServiceName(), &owner);
    }
  } else {
    const uint8_t low = 0;
    const uint8_t high = kLastLeafSign;
    t->KeyRange(opAnd, ftInside, ServiceName(), &low, &high);
  }
  if (withNode) t->KeySelect(opOr, ftEqual, CodeName(), code);
  // The signs select across the whole table; this range then confines them to the branch. It
  // includes the node when withNode is set, so the node added just above is not lost again.
  GetHeirs(t, codeField_, opAnd, withNode, code);
  if (separate) LogicOper(op, t);
}

// Corrects the sign of one record, or of its owner with ofOwner. `kind` 1 asks for a leaf and 2
// for an owner, while 0 finds out by counting.
bool tCode::FreshCSB(const uint8_t* code, bool ofOwner, int kind) {
  std::vector<uint8_t> target(code, code + codeLength_);
  // OwnerCode turns the copy into the code one level up; when it gives none, there is no sign to
  // correct.
  if (ofOwner && !OwnerCode(target.data(), codeLength_)) return true;
  OwnedTable all = AllRecords(this);
  const int32_t recNo = all->GetFromKey(codeField_, target.data());
  if (recNo <= 0) {
    // A missing record at level 0 is allowed, as the top of the tree need not be stored. At a
    // deeper level it means a broken tree and raises.
    if (CodeLevel(target.data(), codeLength_) == 0) return true;
    throw ELog(EError(Format("Нарушена структура кодификатора. Запись с кодом %s не найдена.",
                             CodeText(target.data(), codeLength_).c_str())),
               1);
  }
  if (kind == 0) {
    GetHeirs(all.get(), codeField_, opAnd, true, target.data());
    // The range includes the node itself, so a count of 1 means a leaf and 2 or more an owner.
    kind = all->tItemNum() < 2 ? 1 : 2;
  }
  auto* engine = dynamic_cast<TKsTable*>(all.get());
  engine->phItemGet(recNo);
  const uint8_t sign = SignOf(all.get(), serviceField_);
  // The level is taken from the stored sign, or from the code when the sign says 0. A leaf at
  // level 2 that gains a child changes from 2 to 253.
  const uint8_t wanted = sgSet(sgLevel(sign) == 0 ? CodeLevel(target.data(), codeLength_) : sgLevel(sign),
                               kind == 2);
  if (sign == wanted && sgIsOwner(sign) == (kind == 2)) return true;
  all->Record()->SetField(serviceField_, &wanted);
  // Makes EditDomain take recNo as the record itself and not as a position in the selection.
  engine->NotConvertEdit = true;
  engine->EditDomain(recNo);
  return true;
}

int32_t tCode::AddDomain() {
  SetChSel(false);
  // The code is copied before the add, since the checks afterwards need it whatever the buffer
  // holds by then. A new record starts as a leaf.
  std::vector<uint8_t> code = CurrentCode();
  const uint8_t sign = sgSet(CodeLevel(code.data(), codeLength_), false);
  Record()->SetField(serviceField_, &sign);
  int32_t recNo = -1;
  InTransaction(this, [&] {
    recNo = TTabSelect1::AddDomain();
    if (recNo < 0) throw ELog(EError("Не удалось добавить запись в таблицу " + TableNameOf(this) + "."), 1);
    // Marks the owner as having nodes below it. If the owner is missing, FreshCSB raises and the
    // added record is rolled back with the transaction.
    if (!FreshCSB(code.data(), true, 2)) {
      throw ELog(EError(Format("Поле \"%s\" имеет неверное значение %s, отсутствует вышестоящий узел "
                               "кодификатора.",
                               CodeName().c_str(), CodeText(code.data(), codeLength_).c_str())),
                 1);
    }
    // A record of level 0 may be added above nodes that already exist, so its own sign is worked
    // out by counting.
    if (CodeLevel(code.data(), codeLength_) == 0 && !FreshCSB(code.data(), false, 0)) {
      throw ELog(EError("Не удалось изменить служебное поле кодификатора."), 1);
    }
  });
  return recNo;
}

void tCode::DoAbsDeleteRec(int32_t recNo) {
  const std::string refused = "Невозможно удалить запись(и) в таблице " + TableNameOf(this) + ".";
  try {
    if (recNo < 1) throw ELog(EError(refused), 1);
    phItemGet(recNo);
    // Only leaves can be deleted; removing an owner would leave its descendants without a node
    // above them.
    if (sgIsOwner(SignOf(this, serviceField_))) throw ELog(EError(refused), 1);
    // Copied before the deletion, because the owner is found from this code afterwards.
    std::vector<uint8_t> code = CurrentCode();
    InTransaction(this, [&] {
      tTabSelect::DoAbsDeleteRec(recNo);
      // Kind 0 counts again: when 1.2.1 was the only child of 1.2, the owner's sign goes from 253
      // back to 2.
      if (!FreshCSB(code.data(), true, 0)) throw ELog(EError(refused), 1);
    });
  } catch (const Exception& e) {
    const std::string message = e.what();
    // Text that already begins with the refusal passes on unchanged, so the refusal is not put in
    // front twice.
    if (message.rfind(refused, 0) == 0) throw;
    throw ELog(EError(refused + " " + message), 1);
  }
}

void SafetyCheck(tCode* table, const std::function<void(double)>& progress, int32_t& count) {
  count = 0;
  OwnedTable all = AllRecords(table);
  auto* engine = dynamic_cast<TKsTable*>(all.get());
  // In code order a node's descendants follow it directly, so comparing each row with the next one
  // is enough to tell an owner from a leaf.
  all->SetSortFieldByNum(table->CodeNumber(), stAscend);
  all->Sort();
  const int length = table->CodeLength();
  const int32_t total = all->tItemNum();
  struct Row {
    std::vector<uint8_t> code;
    uint8_t sign;
  };
  // Codes and signs are read in full before the first edit, so that corrections cannot disturb the
  // walk over the sorted records.
  std::vector<Row> rows;
  for (int32_t i = 1; i <= total; ++i) {
    all->ItemGet(i);
    Row row{std::vector<uint8_t>(static_cast<size_t>(length)), 0};
    all->Record()->GetField(table->CodeNumber(), row.code.data());
    row.sign = SignOf(all.get(), table->ServiceNumber());
    rows.push_back(std::move(row));
  }
  engine->NotConvertEdit = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool owner =
        i + 1 < rows.size() && CompareCode(rows[i].code.data(), rows[i + 1].code.data(), length) < 2;
    // For 1.0.0, 1.1.0 and 1.2.0 the first row becomes an owner with sign 254 and the other two
    // become leaves with sign 2.
    const uint8_t right = sgSet(CodeLevel(rows[i].code.data(), length), owner);
    if (right != rows[i].sign) {
      // Corrections are written one by one with no transaction opened here, so one that fails is
      // already counted when its exception leaves.
      ++count;
      // Found again by its unique code: the record read into the buffer.
      const int32_t recNo = dynamic_cast<tTabSelect*>(all.get())->GetFromKey(table->CodeNumber(), rows[i].code.data());
      all->Record()->SetField(table->ServiceNumber(), &right);
      engine->EditDomain(recNo);
    }
    if (progress) progress(static_cast<double>(i + 1) / static_cast<double>(rows.size()));
  }
}

// ---- Subtree move ----

namespace {

// Handed to MoveRecord as the untyped data pointer. MoveSubtree reads oldOwner back after the
// pass, so one instance must serve the whole move.
struct MoveData {
  std::vector<uint8_t> oldCode;
  std::vector<uint8_t> newCode;
  std::vector<uint8_t> oldOwner;  // tracked while siblings shift
  int oldLevel;
  int newLevel;
  int length;
  int16_t codeField;
  int16_t serviceField;
};

bool MoveRecord(int32_t, tIARecord* record, void* data) {
  auto* m = static_cast<MoveData*>(data);
  const auto L = static_cast<size_t>(m->length);
  std::vector<uint8_t> code(L);
  record->GetField(m->codeField, code.data());
  const CompCodeType kind = CompareCode(m->oldCode.data(), code.data(), m->length);
  if (kind == ccAncestor || kind == ccDirectAncestor || kind == ccEqual) {
    std::vector<uint8_t> moved(L, 0);
    std::copy(m->newCode.begin(), m->newCode.begin() + m->newLevel, moved.begin());
    for (int k = 0; m->newLevel + k < m->length && m->oldLevel + k < m->length; ++k) {
      moved[static_cast<size_t>(m->newLevel + k)] = code[static_cast<size_t>(m->oldLevel + k)];
    }
    uint8_t sign = 0;
    record->GetField(m->serviceField, &sign);
    // The move changes the level but not whether the node has descendants: an owner moved from
    // level 3 to level 2 goes from 252 to 253.
    const uint8_t newSign = sgSet(CodeLevel(moved.data(), m->length), sgIsOwner(sign));
    record->SetField(m->codeField, moved.data());
    record->SetField(m->serviceField, &newSign);
    return true;
  }
  const std::vector<uint8_t> before = code;
  // A sibling and its subtree share this byte, so they shift together: making room at 2.3 turns
  // 2.3.1 into 2.4.1. The sign stays, as the level does not change.
  ++code[static_cast<size_t>(m->newLevel - 1)];
  // The old owner may itself be shifted. Moving 2.3.1 to 2.3 pushes its owner 2.3 to 2.4, and the
  // later FreshCSB has to look for 2.4.
  if (before == m->oldOwner) m->oldOwner = code;
  record->SetField(m->codeField, code.data());
  return true;
}

std::vector<uint8_t> FieldCode(tTable* t, int16_t field, int length) {
  std::vector<uint8_t> code(static_cast<size_t>(length), 0);
  t->Record()->GetField(field, code.data());
  return code;
}

// The siblings from the new code on, with their subtrees, up to the first
// free number (or the moving node's own place).
OwnedTable SiblingsToShift(tCode* table, const MoveData& m) {
  std::vector<uint8_t> owner = m.newCode;
  OwnerCode(owner.data(), m.length);
  OwnedTable sib = AllRecords(table);
  auto* code = dynamic_cast<tCode*>(sib.get());
  code->Subordinate(opAnd, kSubNextLevel, owner.data());
  sib->KeySelect(opAnd, ftGreatEqual, code->CodeName(), m.newCode.data());
  const int32_t count = sib->tItemNum();
  if (count == 0) return sib;
  sib->SetSortFieldByNum(m.codeField, stAscend);
  sib->Sort();
  const size_t at = static_cast<size_t>(m.newLevel - 1);
  std::vector<uint8_t> end = m.newCode;
  bool found = false;
  std::vector<uint8_t> last;
  for (int32_t i = 0; i < count && !found; ++i) {
    sib->ItemGet(i + 1);
    last = FieldCode(sib.get(), m.codeField, m.length);
    // The sibling at step i is expected at the new number plus i. For new code 2.3 and siblings
    // 2.3, 2.4 and 2.6, the third is past 2.5, so the end is 2.5 and just 2.3 and 2.4 shift. If
    // 2.3 is free, the end is 2.3 and nothing shifts.
    if (last[at] > m.newCode[at] + i || last == m.oldCode) {
      end[at] = static_cast<uint8_t>(m.newCode[at] + i);
      found = true;
    }
  }
  if (!found) {
    // Without a gap the last sibling moves up by one, which is impossible when its byte is already
    // 255.
    if (last[at] == 255) {
      throw ELog(EError("Поддерево не может быть перенесено ввиду заполненности уровня кодификатора, на "
                        "который производится перенос."),
                 1);
    }
    end[at] = static_cast<uint8_t>(last[at] + 1);
  }
  // So far the selection held the siblings alone. It is dropped and rebuilt as a code range, which
  // also takes in their subtrees.
  sib->UnSort();
  sib->KeyRecovery();
  sib->KeyRange(opAnd, ftInside, code->CodeName(), m.newCode.data(), end.data());
  return sib;
}

}  // namespace

bool MoveSubtree(tCode* table, int32_t recNo) {
  const int L = table->CodeLength();
  // The new code comes from the edited buffer of `table`, the old one from the stored record read
  // through `work`, so the caller's edits are not overwritten.
  MoveData m{{}, FieldCode(table, table->CodeNumber(), L), {}, 0, 0, L, table->CodeNumber(), table->ServiceNumber()};
  OwnedTable work = AllRecords(table);
  dynamic_cast<TKsTable*>(work.get())->phItemGet(recNo);
  m.oldCode = FieldCode(work.get(), m.codeField, L);
  // An edit that leaves the code alone ends here, and EditDomain goes on to write the other
  // fields.
  if (CompareCode(m.oldCode.data(), m.newCode.data(), L) == ccEqual) return true;
  m.oldLevel = CodeLevel(m.oldCode.data(), L);
  m.newLevel = CodeLevel(m.newCode.data(), L);
  m.oldOwner = m.oldCode;
  OwnerCode(m.oldOwner.data(), L);

  std::vector<uint8_t> newOwner = m.newCode;
  // The node above the new place must exist, unless the new code is at the first level.
  if (OwnerCode(newOwner.data(), L) && CodeLevel(newOwner.data(), L) >= 1 &&
      dynamic_cast<tTabSelect*>(work.get())->GetFromKey(m.codeField, newOwner.data()) <= 0) {
    throw ELog(EError(Format("Поддерево не может быть перенесено , т.к. отсутствует запись с кодом %s.",
                             CodeText(newOwner.data(), L).c_str())),
               1);
  }
  // The depth of the old subtree, from its deepest leaf.
  OwnedTable leaves = AllRecords(table);
  dynamic_cast<tCode*>(leaves.get())->Subordinate(opAnd, kSubLeaves, m.oldCode.data());
  int deepest = m.oldLevel;
  for (int32_t i = 1; i <= leaves->tItemNum(); ++i) {
    leaves->ItemGet(i);
    deepest = std::max(deepest, sgLevel(SignOf(leaves.get(), m.serviceField)));
  }
  // With the old node at level 2 and its deepest leaf at 4 the depth is 2. Moving to level 3 needs
  // level 5, which a code of length 4 refuses.
  const int depth = deepest - m.oldLevel;
  if (depth < 0 || depth > L - 1) return false;
  if (m.newLevel + depth > L) throw ELog(EError("Поддерево не может быть перенесено ввиду его большой глубины."), 1);

  OwnedTable working = AllRecords(table);
  auto* moving = dynamic_cast<tTabSelect*>(working.get());
  dynamic_cast<tCode*>(moving)->Subordinate(opAnd, kSubWithNode, m.oldCode.data());
  OwnedTable siblings = SiblingsToShift(table, m);
  // Branch and siblings are joined into one selection before anything changes, so a single pass
  // handles each record once and recoded records cannot alter the choice.
  if (siblings->tItemNum() > 0) moving->LogicOper(opOr, siblings.get());
  InTransaction(
      moving,
      [&] {
        UpdateRecordsRec(moving, &MoveRecord, &m);
        // The old owner may have lost its last child, so it is counted anew; the owner of the new
        // place now has one for certain.
        if (!table->FreshCSB(m.oldOwner.data(), false, 0) || !table->FreshCSB(m.newCode.data(), true, 2)) {
          throw ELog(EError("Не удалось изменить служебное поле кодификатора."), 1);
        }
      },
      60);
  // The caller still has to write its own buffer, so the sign there gets the new level too;
  // otherwise that write would bring back the old one.
  const uint8_t sign = sgSet(m.newLevel, sgIsOwner(SignOf(table, m.serviceField)));
  table->Record()->SetField(m.serviceField, &sign);
  return true;
}

void tCode::EditDomain(int32_t position) {
  const bool saved = NotConvertEdit;
  int32_t recNo = position;
  // Unless NotConvertEdit is set, `position` counts within the selection and is converted to the
  // record number that MoveSubtree expects.
  if (!saved) {
    tGotoNum(position);
    recNo = ConvPosToFiz();
  }
  NotConvertEdit = true;
  try {
    if (!MoveSubtree(this, recNo)) {
      throw ELog(EError(Format("Ошибка редактировани записи с номером %d таблицы %s", position,
                               TableNameOf(this).c_str())),
                 1);
    }
    // NotConvertEdit is still true here, so the number already converted is not converted a second
    // time. Both ways out restore the caller's value.
    tTabSelect::EditDomain(recNo);
  } catch (...) {
    NotConvertEdit = saved;
    throw;
  }
  NotConvertEdit = saved;
}

// ---- Defragmentation ----

namespace {

constexpr uint32_t kTempCodeFlags = 0x3004;
const char* const kTempCodeTable = "$$$code";
int32_t gLastDefragCount = 0;

// Feeds the temporary table: one (old, new) pair per code that changes.
struct DefragFeed {
  TTabSelect1* codes;
  int16_t codeField;
  int length;
  int32_t row = 0;
  // The new code given to the latest record. It is compared with the old codes in ascending order,
  // so `codes` must be sorted by code.
  std::vector<uint8_t> running;
  int32_t written = 0;
};

bool NextPair(char* row, uint16_t, void* data) {
  auto* f = static_cast<DefragFeed*>(data);
  const auto L = static_cast<size_t>(f->length);
  while (f->row < f->codes->tItemNum()) {
    f->codes->ItemGet(++f->row);
    const std::vector<uint8_t> code = FieldCode(f->codes, f->codeField, f->length);
    const int level = CodeLevel(code.data(), f->length);
    if (level == 0) continue;
    // A byte below the old one moves up by one and a byte above it returns to 0. With length 2,
    // codes 1.0, 1.3 and 4.0 become 1.0, 1.1 and 2.0, so two pairs are written.
    for (int j = level; j <= f->length; ++j) {
      uint8_t& byte = f->running[static_cast<size_t>(j - 1)];
      if (byte < code[static_cast<size_t>(j - 1)]) {
        ++byte;
      } else if (byte > code[static_cast<size_t>(j - 1)]) {
        byte = 0;
      }
    }
    if (f->running == code) continue;
    // The old code is followed directly by the new one, in the order in which SrcCode and DstCode
    // are created.
    std::memcpy(row, code.data(), L);
    std::memcpy(row + L, f->running.data(), L);
    ++f->written;
    return true;
  }
  return false;
}

struct DefragApply {
  TTabSelect1* pairs;
  int16_t codeField;
  int length;
};

bool ApplyPair(int32_t, tIARecord* record, void* data) {
  auto* a = static_cast<DefragApply*>(data);
  std::vector<uint8_t> code(static_cast<size_t>(a->length));
  record->GetField(a->codeField, code.data());
  // Drops the selection left by the previous record; otherwise opAnd would narrow that one further
  // and find nothing.
  a->pairs->KeyRecovery();
  a->pairs->KeySelect(opAnd, ftEqual, "SrcCode", code.data());
  if (a->pairs->tItemNum() != 1) return false;
  a->pairs->ItemGet(1);
  std::vector<uint8_t> target = FieldCode(a->pairs, 2, a->length);
  // The service sign is not touched, because renumbering changes neither the level nor the
  // ownership of a node.
  record->SetField(a->codeField, target.data());
  return true;
}

}  // namespace

int32_t LastDefragCount() { return gLastDefragCount; }

void DefragCodes(tCode* table) {
  gLastDefragCount = 0;
  auto* db = dynamic_cast<tASubd*>(table->GetMaskOwner(0x10));
  if (db == nullptr) return;
  const std::string name = TableNameOf(table);
  OwnedTable obj(dynamic_cast<TTabSelect1*>(db->GetSubTable(name)));
  auto* codes = dynamic_cast<tCode*>(obj.get());
  if (codes == nullptr) {
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    throw ELog(EError(Format("Дефрагментация невозможна ввиду того, что таблица \"%s\" не является "
                             "кодификатором.",
                             upper.c_str())),
               1);
  }
  if ((static_cast<uint32_t>(codes->Record()->FieldSpecific(codes->CodeNumber())) & kSfMain) != 0) {
    throw ELog(EError("Дефрагментация невозможна ввиду того, что поле кода является главным ключом."), 1);
  }
  TSchemaDef* schema = db->Schema();
  TSubSchema* own = schema->FindSubSchemaAddr(name);
  // FindField counts from 1 and GetSchFieldFN from 0, hence the minus one below.
  const int codeAt = own != nullptr ? own->FindField(codes->Record()->FieldName(codes->CodeNumber())) : -1;
  tpSchemaField* domain = codeAt >= 1 ? own->GetSchFieldFN(codeAt - 1) : nullptr;
  codes->SetSortFieldByNum(codes->CodeNumber(), stAscend);
  codes->Sort();
  TSubSchema* temp = nullptr;
  // Holds `temp` by reference, since the table is created later, inside the transaction. Resetting
  // it to null makes a repeated call do nothing.
  const auto dropTemp = [&] {
    if (temp == nullptr) return;
    db->SubSchemaClose(kTempCodeTable);
    DeleteTable(true, temp);
    schema->RemoveSubSchema(temp);
    temp = nullptr;
  };
  try {
    InTransaction(
        codes,
        [&] {
          if (domain == nullptr) return;
          CreateSubSchema(temp, schema, kTempCodeTable, kTempCodeTable, "");
          temp->PutModeOpen(3);
          tpSubSchemaField* field = nullptr;
          // Both columns share the definition of the code field, so each takes exactly the bytes
          // that NextPair copies.
          CreateSubSchemaField(field, temp, domain, kTempCodeFlags, "SrcCode", "");
          CreateSubSchemaField(field, temp, domain, kTempCodeFlags, "DstCode", "");
          // Clears away a table of this name that may be left from before, so that the creation
          // starts afresh.
          DeleteTable(true, temp);
          const int16_t st = CreateTable(true, temp);
          if (st != 0) throw EKSException(std::abs(st), kTempCodeTable);
          DefragFeed feed{codes, codes->CodeNumber(), codes->CodeLength(), 0,
                          std::vector<uint8_t>(static_cast<size_t>(codes->CodeLength()), 0)};
          // The record count is an upper bound, as a record gives at most one pair.
          LoadRecords(db, temp, codes->tItemNum(), &NextPair, &feed, false);
          gLastDefragCount = feed.written;
          if (feed.written == 0) return;
          // Both table objects are freed when the lambda ends, before dropTemp closes and deletes
          // the temporary table.
          OwnedTable pairs(dynamic_cast<TTabSelect1*>(db->GetSubNotVirtTable(kTempCodeTable)));
          OwnedTable changing = AllRecords(codes);
          // Narrows the update to records whose code occurs in SrcCode, so ApplyPair is not run
          // for codes that stay.
          changing->TransferPrim(opAnd, "SrcCode", codes->CodeName(), pairs.get());
          DefragApply apply{pairs.get(), codes->CodeNumber(), codes->CodeLength()};
          UpdateRecordsRec(dynamic_cast<tTabSelect*>(changing.get()), &ApplyPair, &apply);
        },
        60);
  } catch (...) {
    // A failure of the clean-up is logged, so that the error which stopped the work is the one
    // passed on.
    LogFailureOf("удаление временной таблицы", dropTemp);
    throw;
  }
  dropTemp();
}

// ---- tCodeHandler ----

tTable* tCodeHandler::InitTable(tIARecord* record) {
  const int32_t kind = ksResultsType(pending_);
  int16_t codeField = 0;
  int16_t serviceField = 0;
  // Results of other types are left to the base handler, so the code and service fields are
  // demanded just for types 0, 1 and 3.
  if (kind != 0 && kind != 1 && kind != 3) return TKsHandler::InitTable(record);
  if (!tCode::FindFields(record, codeField, serviceField)) {
    throw ELog(EError("Ошибка инициализации кодификатора: не найдены необходимые поля"), 1);
  }
  auto* table = new tCode(record, handle_);
  tKsResult result = pending_;
  // Cleared before the call below, so the handler no longer holds a result that has been handed to
  // the table, even if the call throws.
  pending_ = nullptr;
  try {
    table->ChangeResetClearBCB(result);
  } catch (...) {
    // Nobody else holds the new table yet, so it has to be freed here.
    FreeObject(table);
    throw;
  }
  return table;
}
