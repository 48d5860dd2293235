/*
 * Narrows a table's selection to the records whose technical date and time meet a condition.
 * PlanOf reduces the condition to at most two base selections, A (after a moment) and B (at or
 * after a moment), and a formula over them, so only two comparisons are ever run on the fields.
 * The base selections come from the table alone or from a walk through its subordinate tables, in
 * which thSelector carries qualifying records up to their parents. Combine then applies the
 * formula and ANDs the outcome into the table.
 */
#include "dblayer/requests/sel_dt_tm.h"

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/requests/mdbapi.h"
#include "dblayer/requests/mdbapi_dates.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/sub_scan.h"
#include "dblayer/tables/tab_select.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/coding.h"

namespace {

using tMoment = std::pair<uint16_t, int32_t>;  // date, then time

// The two base selections of a condition: A (records after a moment) and B
// (at or after a moment), and how the result is made of them.
enum class tFormula { kA, kNotA, kB, kNotB, kBAndNotA, kNotBOrA, kAAndNotB, kNotAOrB };
// The moment atA counts only with needA, and atB only with needB.
struct tPlan {
  bool needA = false, needB = false;
  tMoment atA, atB;
  tFormula formula = tFormula::kA;
};

// Moments compare by date and then by time, so (100, 50) is before (100, 60) and both are before
// (101, 0). An unsupported condition returns false and leaves the plan alone.
bool PlanOf(RequestType condition, tMoment p1, tMoment p2, tPlan& plan) {
  const auto set = [&](bool a, tMoment atA, bool b, tMoment atB, tFormula f) {
    plan = {a, b, atA, atB, f};
    return true;
  };
  switch (condition) {
    case slGreat:
      return set(true, p1, false, {}, tFormula::kA);
    case slLessEqual:
    case slNotGreat:
      return set(true, p1, false, {}, tFormula::kNotA);
    case slGreatEqual:
    case slNotLess:
      return set(false, {}, true, p1, tFormula::kB);
    case slLess:
      return set(false, {}, true, p1, tFormula::kNotB);
    case slEqual:
      // Equal means at or after the moment but not after it, so both selections use p1.
      return set(true, p1, true, p1, tFormula::kBAndNotA);
    case slNotEqual:
      return set(true, p1, true, p1, tFormula::kNotBOrA);
    case slBetween:
      // Both ends are excluded: after p1 and not yet at p2.
      return set(true, p1, true, p2, tFormula::kAAndNotB);
    case slNotBetween:
      return set(true, p1, true, p2, tFormula::kNotAOrB);
    case slInRange:
      // Both ends are included, so the moments change places: at or after p1 (B) and not after p2
      // (A).
      return set(true, p2, true, p1, tFormula::kBAndNotA);
    case slNotInRange:
      return set(true, p2, true, p1, tFormula::kNotBOrA);
    default:
      return false;
  }
}

// Whether the empty moment meets the condition, in its plain meaning.
bool EmptyMomentMeets(RequestType condition, tMoment p1, tMoment p2) {
  // Records of a table without any of the date fields are treated as having date 0 and time 0.
  // Such a record is less than (100, 0), so slLess is met and slGreat is not.
  const tMoment x{0, 0};
  switch (condition) {
    case slGreat:
      return x > p1;
    case slLessEqual:
    case slNotGreat:
      return x <= p1;
    case slGreatEqual:
    case slNotLess:
      return x >= p1;
    case slLess:
      return x < p1;
    case slEqual:
      return x == p1;
    case slNotEqual:
      return x != p1;
    case slBetween:
      return p1 < x && x < p2;
    case slNotBetween:
      return !(p1 < x && x < p2);
    case slInRange:
      return p1 <= x && x <= p2;
    case slNotInRange:
      return !(p1 <= x && x <= p2);
    default:
      return true;
  }
}

// The table's selection ANDed with the result of the formula over A and B
// (both consumed: complemented and combined in place).
void Combine(TTabSelect1* table, tFormula formula, TTabSelect1* a, TTabSelect1* b) {
  TTabSelect1* outcome = nullptr;
  // An operand that the plan did not ask for may be null; each formula touches only those that
  // PlanOf requested with it.
  switch (formula) {
    case tFormula::kA:
      outcome = a;
      break;
    case tFormula::kNotA:
      a->Complement();
      outcome = a;
      break;
    case tFormula::kB:
      outcome = b;
      break;
    case tFormula::kNotB:
      b->Complement();
      outcome = b;
      break;
    case tFormula::kBAndNotA:
      a->Complement();
      b->LogicOper(opAnd, a);
      outcome = b;
      break;
    case tFormula::kNotBOrA:
      b->Complement();
      b->LogicOper(opOr, a);
      outcome = b;
      break;
    case tFormula::kAAndNotB:
      b->Complement();
      a->LogicOper(opAnd, b);
      outcome = a;
      break;
    case tFormula::kNotAOrB:
      a->Complement();
      a->LogicOper(opOr, b);
      outcome = a;
      break;
  }
  // The final AND confines the result to records the table already had, whatever a complement
  // brought in.
  table->LogicOper(opAnd, outcome);
}

// The date and time fields of a kind of technical moment.
std::pair<std::string, std::string> KindFields(TObject* table, tisfType kind) {
  switch (kind) {
    // The change fields depend on the table and are looked up; the other kinds have fixed names.
    case tisfChange: {
      std::pair<std::string, std::string> names;
      mdbapi::GetDataChngFields(table, names.first, names.second);
      return names;
    }
    case tisfReceipt:
      return {"ДатаПост.", "ВремяПост."};
    default:
      return {"ДатаПриема", "ВремяПрием"};
  }
}

// Narrows `selection` to the records whose latest moment of the kinds is
// after `at` (slGreat) or at or after it (slGreatEqual). False, the
// selection unchanged, when the table has none of the kinds' date fields.
bool SelectAfter(TTabSelect1* selection, tisfSet kinds, RequestType condition, tMoment at) {
  char date[8] = {}, time[8] = {};
  EncodeFixed16(date, at.first);
  EncodeFixed32(time, static_cast<uint32_t>(at.second));
  Owned<tMAB> found;
  // ORing the parts matches the rule about the latest moment: the latest is after the limit
  // exactly when at least one of them is.
  const auto unite = [&](Owned<tMAB> part) {
    if (found == nullptr) {
      found = std::move(part);
    } else {
      found->LogicOper(opOr, part.get());
    }
  };
  for (tisfType kind : {tisfChange, tisfReceipt, tisfEntry}) {
    if ((kinds & tisfOf(kind)) == 0) continue;
    const auto [dateName, timeName] = KindFields(selection, kind);
    const int16_t dateField = selection->GetFieldFN(dateName);
    // A kind whose date field is missing adds nothing; a missing time field is allowed.
    if (dateField < 1) continue;
    const int16_t timeField = selection->GetFieldFN(timeName);
    Owned<tMAB> later(mdbapi::DBTableToRel(selection));
    // With a time field, a later date qualifies by itself, so the comparison is strict and the
    // limit's own day is left to the next step. Without one, the date alone decides by the given
    // condition.
    later->Select(opAnd, timeField > 0 ? slGreat : condition, dateField, date, nullptr);
    unite(std::move(later));
    if (timeField > 0) {
      // On the limit's own day the time decides. For (100, 50), a record at (100, 50) passes
      // slGreatEqual but not slGreat, and one at (101, 0) has already passed by its date.
      Owned<tMAB> sameDay(mdbapi::DBTableToRel(selection));
      sameDay->Select(opAnd, slEqual, dateField, date, nullptr);
      sameDay->Select(opAnd, condition, timeField, time, nullptr);
      unite(std::move(sameDay));
    }
  }
  if (found == nullptr) return false;
  // The selection is narrowed once, at the end, so all the parts were taken from the same records.
  mdbapi::FilterTable(found.get(), selection);
  return true;
}

// The walk's answers for the selection through subordinate tables. Index 0
// is A (after its moment), 1 is B (at or after its moment).
class thSelector : public TSBaseClass {
  KALO_CLASS(thSelector, TSBaseClass)
 public:
  // The selections needed at the current point of the walk are kept in wanted_, which starts from
  // the plan, shrinks on the way down and is restored on the way back.
  thSelector(tSubScanner* scanner, tisfSet kinds, const tPlan& plan)
      : kinds_(kinds), wanted_{plan.needA, plan.needB}, at_{plan.atA, plan.atB} {
    InstallEventHandler(scanner, kEvScanTable,
                        TComEventHandler::Bind<&thSelector::hnd_Table>(this));
    InstallEventHandler(scanner, kEvScanSubordinates,
                        TComEventHandler::Bind<&thSelector::hnd_Subordinates>(this));
  }

  std::array<Owned<TTabSelect1>, 2> Results;

 private:
  // The state of one table on the path from the start table down. A selection is complete when it
  // holds all `count` records, so tables below cannot add to it.
  struct tTabRec {
    std::array<Owned<TTabSelect1>, 2> selections;
    std::array<bool, 2> complete{};
    bool narrowBack = false;
    int32_t count = 0;
  };

  static tEvent_SubScannerProcess& Data(TComEvent& event) {
    return *static_cast<tEvent_SubScannerProcess*>(event.Data);
  }

  // A subordinate table: only the selections that its parent still lacks.
  void hnd_Table(TComEvent& event) {
    tEvent_SubScannerProcess& e = Data(event);
    if (e.Parent == nullptr || stack_.empty()) return;
    const std::array<bool, 2> saved = wanted_;
    // The top of the stack is the parent, because hnd_Subordinates pushes a table's record before
    // it passes the event on.
    const tTabRec& parent = *stack_.back();
    for (size_t i = 0; i < 2; ++i) {
      if (parent.complete[i] || parent.selections[i] == nullptr) wanted_[i] = false;
    }
    // The parent can gain nothing from this table, so the event ends here without being passed on.
    if (!wanted_[0] && !wanted_[1]) {
      event.Handled = true;
    } else {
      try {
        PassEvent(event);
      } catch (...) {
        // The wanted flags are shared with the parent's other subordinate tables, so they are
        // restored on an exception as well.
        wanted_ = saved;
        throw;
      }
    }
    wanted_ = saved;
  }

  void hnd_Subordinates(TComEvent& event) {
    tEvent_SubScannerProcess& e = Data(event);
    tTabSelect* own = e.Selection;
    const int32_t count = own->tItemNum();
    if (count == 0) {
      // For the start table the empty copies are the answer; without them the missing results
      // would be taken for a failed walk. An empty subordinate table has nothing to carry up.
      if (e.Parent == nullptr) {
        for (size_t i = 0; i < 2; ++i) {
          if (wanted_[i]) Results[i].reset(own->CopyTable());
        }
      }
      event.Handled = true;
      return;
    }
    auto rec = std::make_unique<tTabRec>();
    rec->count = count;
    try {
      for (size_t i = 0; i < 2; ++i) {
        if (!wanted_[i]) continue;
        Owned<TTabSelect1> copy(own->CopyTable());
        // A table without date fields starts with no records, and only its subordinate tables can
        // bring some in.
        if (!SelectAfter(copy.get(), kinds_, i == 0 ? slGreat : slGreatEqual, at_[i])) {
          mdbapi::MakeEmpty(copy.get());
        }
        rec->complete[i] = copy->tItemNum() == count;
        rec->selections[i] = std::move(copy);
      }
    } catch (const Exception&) {
      // A failed selection stops the whole walk, because a partial answer would be wrong once a
      // formula complements it.
      e.Stop = true;
      event.Handled = true;
      return;
    }
    stack_.push_back(std::move(rec));
    // The reference stays valid while deeper tables are pushed: the vector may move its pointers,
    // but the records they own stay in place.
    tTabRec& mine = *stack_.back();
    try {
      // When all wanted selections are complete, the subordinate tables are not visited.
      if ((!wanted_[0] || mine.complete[0]) && (!wanted_[1] || mine.complete[1])) {
        event.Handled = true;
      } else {
        PassEvent(event);
      }
      if (!e.Stop) CarryUp(e, mine);
    } catch (...) {
      stack_.pop_back();
      throw;
    }
    // The start table's selections are moved out before its record is destroyed by the pop.
    if (e.Parent == nullptr) Results = std::move(mine.selections);
    stack_.pop_back();
  }

  // The parent records linked to the qualifying records of this table join
  // the parent's selections.
  void CarryUp(tEvent_SubScannerProcess& e, tTabRec& mine) {
    // A subordinate table linked by several keys has set this flag. The AND confines the
    // selections to this table's own records before they travel further up.
    if (mine.narrowBack) {
      for (auto& s : mine.selections) {
        if (s != nullptr) s->LogicOper(opAnd, e.Selection);
      }
    }
    // This table is still on top, so its parent is the entry below; the start table has none.
    if (stack_.size() < 2 || e.Keys == nullptr) return;
    tTabRec& parent = *stack_[stack_.size() - 2];
    if (e.Keys->size() > 1) parent.narrowBack = true;
    const std::string parentKey = mdbapi::FieldName(e.Parent, e.ParentField);
    for (size_t i = 0; i < 2; ++i) {
      if (parent.selections[i] == nullptr || mine.selections[i] == nullptr) continue;
      // A parent record qualifies through any one of the keys, so the transfers are ORed.
      for (int16_t key : *e.Keys) {
        parent.selections[i]->TransferPrim(opOr, mdbapi::FieldName(e.Selection, key), parentKey,
                                           mine.selections[i].get());
      }
      // A complete selection spares the parent's remaining subordinate tables. With narrowBack
      // set, an equal count proves nothing yet, because the selection has not been confined to the
      // parent's own records.
      if (parent.selections[i]->tItemNum() == parent.count && !parent.narrowBack) {
        parent.complete[i] = true;
      }
    }
  }

  tisfSet kinds_;
  std::array<bool, 2> wanted_;
  std::array<tMoment, 2> at_;
  std::vector<std::unique_ptr<tTabRec>> stack_;
};

bool SelectFlat(tTabSelect* table, RequestType condition, tisfSet kinds, const tPlan& plan,
                tMoment p1, tMoment p2) {
  Owned<TTabSelect1> a, b;
  bool found = false;
  if (plan.needA) {
    a.reset(table->CopyTable());
    found = SelectAfter(a.get(), kinds, slGreat, plan.atA);
  }
  if (plan.needB) {
    b.reset(table->CopyTable());
    // This may overwrite the answer for A without loss: whether SelectAfter finds a date field
    // depends only on the table and the kinds, which are the same in both calls.
    found = SelectAfter(b.get(), kinds, slGreatEqual, plan.atB);
  }
  if (found) {
    Combine(table, plan.formula, a.get(), b.get());
    return true;
  }
  // Without date fields all records share the empty moment, so either all of them meet the
  // condition and nothing is narrowed (false), or none does and the table is emptied (true).
  if (EmptyMomentMeets(condition, p1, p2)) return false;
  mdbapi::MakeEmpty(table);
  return true;
}

bool SelectThroughSubordinates(tTabSelect* table, tisfSet kinds, const tPlan& plan) {
  // The walk runs on a copy, so the caller's table keeps its selection until Combine.
  Owned<tTabSelect> start(dynamic_cast<tTabSelect*>(table->CopyTable()));
  if (start == nullptr) return false;
  Owned<tSubScanner> scanner(new tSubScanner);
  new thScanEntities(scanner.get());
  Owned<thSelector> selector(new thSelector(scanner.get(), kinds, plan));
  if (!scanner->ProcessTable(start.get())) return false;
  auto& r = selector->Results;
  // A needed selection that the walk did not deliver means failure, and the table is left as it
  // was.
  if ((plan.needA && r[0] == nullptr) || (plan.needB && r[1] == nullptr)) return false;
  Combine(table, plan.formula, r[0].get(), r[1].get());
  return true;
}

}  // namespace

bool SelectByDateTime(tTabSelect* table, RequestType condition, tisfSet kinds, uint16_t date1,
                      int32_t time1, uint16_t date2, int32_t time2, bool withSubordinates) {
  const tMoment p1{date1, time1}, p2{date2, time2};
  tPlan plan;
  // False covers several cases: no table, an unsupported condition, a failed walk or selection,
  // and a flat selection that had nothing to narrow. Callers cannot tell them apart by the result.
  if (table == nullptr || !PlanOf(condition, p1, p2, plan)) return false;
  try {
    return withSubordinates ? SelectThroughSubordinates(table, kinds, plan)
                            : SelectFlat(table, condition, kinds, plan, p1, p2);
  } catch (const Exception&) {
    return false;
  }
}
