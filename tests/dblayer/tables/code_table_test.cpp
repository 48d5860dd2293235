/*
 * Checks the tables whose records form a tree through their codes, where 1.2 lies under 1 and a
 * sign byte tells a record's level and whether it owns others. The helpers write codes given as
 * text through the record buffer and read a selection back as a map from code to sign, so one
 * comparison covers the whole tree. On this the tests add, delete, select, repair, move and
 * renumber records. Codes() gives a new table object over all records at each call, which keeps a
 * selection made in one step from narrowing the next.
 */
#include "dblayer/tables/code_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/text/codes.h"
#include "descriptions/hier_codes.h"
#include "tests/dblayer/tables/engine_db.h"

namespace {

using dbtest::EngineDb;

// The buffer has one byte for each of the four levels of CODE and starts as zeros. It must be as
// long as the field, because SetField and GetFromKey get only a pointer.
std::vector<uint8_t> Code(const std::string& text) {
  std::vector<uint8_t> code(4, 0);
  EXPECT_TRUE(StrToCode(text, 4, code.data()));
  return code;
}

// Only the code is set; the sign is left to AddDomain, which also corrects the owner's. Clearing
// the record first keeps values of an earlier record out. The result is the record number that
// later deletes and edits use.
int32_t Add(tCode* t, const std::string& text) {
  t->ClearDomain();
  t->Record()->SetField(t->CodeNumber(), Code(text).data());
  return t->AddDomain();
}

// Null if the table is not a codifier.
tCode* Codes(EngineDb& e) { return dynamic_cast<tCode*>(e.Table("CODES")); }

// Code text -> sign of every record in the selection.
std::map<std::string, int> Signs(tCode* t) {
  std::map<std::string, int> out;
  // Items of a selection are numbered from 1.
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->ItemGet(i);
    std::vector<uint8_t> code(4);
    t->Record()->GetField(t->CodeNumber(), code.data());
    uint8_t sign = 0;
    t->Record()->GetField(t->ServiceNumber(), &sign);
    // A code of level 0 is still written with one level, so that its text is not cut to nothing.
    out[CodeToStr(code.data(), std::max(1, CodeLevel(code.data(), 4)), 1)] = sign;
  }
  return out;
}

TEST(CodeSigns, LeavesAndOwnersByLevel) {
  // A leaf's sign is its level. An owner's counts down from 255, so level 1 gives 254 and level 2
  // gives 253, while level 0 has 127. Signs from 127 up therefore mean an owner.
  EXPECT_EQ(sgSet(3, false), 3);
  EXPECT_EQ(sgSet(0, true), 127);
  EXPECT_EQ(sgSet(1, true), 254);
  EXPECT_EQ(sgLevel(254), 1);
  EXPECT_EQ(sgLevel(127), 0);
  EXPECT_TRUE(sgIsOwner(127));
  EXPECT_FALSE(sgIsOwner(126));
}

TEST(Codifier, OwnerSignsFollowAddsAndDeletes) {
  EngineDb e;
  ASSERT_NE(Codes(e), nullptr);
  // 1.2 without 1: refused, naming 1, and nothing added.
  try {
    Add(Codes(e), "1.2");
    FAIL();
  } catch (const EError& error) {
    EXPECT_STREQ(error.what(), "Нарушена структура кодификатора. Запись с кодом 1 не найдена.");
  }
  EXPECT_EQ(Codes(e)->tItemNum(), 0);
  Add(Codes(e), "1");
  EXPECT_EQ(Signs(Codes(e)), (std::map<std::string, int>{{"1", 1}}));
  // The add also rewrites the owner: 1 goes from the leaf sign 1 to 254, and the child gets its
  // level, 2.
  const int32_t child = Add(Codes(e), "1.2");
  EXPECT_EQ(Signs(Codes(e)), (std::map<std::string, int>{{"1", 254}, {"1.2", 2}}));
  // The owner cannot go; the child can, and 1 becomes a leaf again.
  tCode* t = Codes(e);
  t->KeyRecovery();
  const std::vector<uint8_t> one = Code("1");
  const int32_t owner = t->GetFromKey(t->CodeNumber(), one.data());
  EXPECT_THROW(Codes(e)->DoAbsDeleteRec(owner), EError);
  Codes(e)->DoAbsDeleteRec(child);
  EXPECT_EQ(Signs(Codes(e)), (std::map<std::string, int>{{"1", 1}}));
}

TEST(Codifier, SubordinatesHeirsAndTheSafetyCheck) {
  EngineDb e;
  for (const char* c : {"1", "1.1", "1.2", "1.2.1", "1.3", "2"}) Add(Codes(e), c);
  const std::vector<uint8_t> one = Code("1");
  struct Case {
    uint8_t flags;
    std::set<std::string> codes;
  };
  // Flag 1 keeps leaves only, flag 2 direct children only, and 3 joins both. So 1.2, which owns
  // 1.2.1, is missing under 1 and 3, and 1.2.1, a grandchild, is missing under 2 and 3. Flag 4
  // takes the whole branch with 1 itself. Code 2 lies outside the branch and never appears.
  for (const Case& c : {Case{3, {"1.1", "1.3"}}, Case{1, {"1.1", "1.2.1", "1.3"}},
                        Case{4, {"1", "1.1", "1.2", "1.2.1", "1.3"}}, Case{2, {"1.1", "1.2", "1.3"}}}) {
    tCode* t = Codes(e);
    t->Subordinate(opAnd, c.flags, one.data());
    std::set<std::string> got;
    for (const auto& [code, sign] : Signs(t)) got.insert(code);
    EXPECT_EQ(got, c.codes) << int(c.flags);
  }
  // A full-length code has no heirs.
  tCode* t = Codes(e);
  // This code fills all four levels, so nothing can lie below it and the selection must come out
  // empty.
  const std::vector<uint8_t> full = Code("1.2.1.4");
  GetHeirs(t, t->CodeNumber(), opAnd, false, full.data());
  EXPECT_EQ(t->tItemNum(), 0);
  // Right signs stay as they are.
  int32_t count = -1;
  const auto before = Signs(Codes(e));
  // The count starts at -1, so the 0 below shows that the check wrote it.
  EXPECT_NO_THROW(SafetyCheck(Codes(e), {}, count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Signs(Codes(e)), before);
  // A wrong sign is repaired.
  tCode* w = Codes(e);
  w->KeyRecovery();
  const std::vector<uint8_t> two = Code("2");
  const int32_t recNo = w->GetFromKey(w->CodeNumber(), two.data());
  // Code 2 is a leaf on level 1, so its right sign is 1.
  const uint8_t wrong = 200;
  ASSERT_GT(recNo, 0);
  // Loads the record by its number first, so that the edit changes the sign and writes the code
  // back as it was.
  w->phItemGet(recNo);
  w->Record()->SetField(w->ServiceNumber(), &wrong);
  w->NotConvertEdit = true;
  w->EditDomain(recNo);
  SafetyCheck(Codes(e), {}, count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(Signs(Codes(e)), before);
}

// Edits the code of record `from` to `to`; the record's number.
int32_t Move(EngineDb& e, const std::string& from, const std::string& to) {
  tCode* t = Codes(e);
  const std::vector<uint8_t> old = Code(from);
  const int32_t recNo = t->GetFromKey(t->CodeNumber(), old.data());
  EXPECT_GT(recNo, 0);
  t->Record()->SetField(t->CodeNumber(), Code(to).data());
  t->NotConvertEdit = true;
  t->EditDomain(recNo);
  // A record keeps its number when its code changes, so the caller can find it again after the
  // move.
  return recNo;
}

std::string CodeOf(EngineDb& e, int32_t recNo) {
  tCode* t = Codes(e);
  // Reads by record number, whatever the code has become.
  t->phItemGet(recNo);
  std::vector<uint8_t> code(4);
  t->Record()->GetField(t->CodeNumber(), code.data());
  return CodeToStr(code.data(), CodeLevel(code.data(), 4), 1);
}

TEST(CodifierMove, SubtreesMoveAndSiblingsShift) {
  EngineDb e;
  for (const char* c : {"1", "1.2", "1.2.1", "1.3", "1.5", "1.5.1", "1.5.2", "3", "3.1"}) Add(Codes(e), c);
  // Unchanged code: nothing moves.
  Move(e, "1.3", "1.3");
  // 1.5 to 1.2: 1.2 and 1.3 shift to 1.3 and 1.4.
  Move(e, "1.5", "1.2");
  // 1.5 takes its two children along to 1.2.1 and 1.2.2. The old 1.2 with its child becomes 1.3
  // and 1.3.1, and the old 1.3 becomes 1.4, filling the place up to the one left free.
  EXPECT_EQ(Signs(Codes(e)), (std::map<std::string, int>{{"1", 254},
                                                         {"1.2", 253},
                                                         {"1.2.1", 3},
                                                         {"1.2.2", 3},
                                                         {"1.3", 253},
                                                         {"1.3.1", 3},
                                                         {"1.4", 2},
                                                         {"3", 254},
                                                         {"3.1", 2}}));
  // 1.4 to 1.3: the two swap.
  const int32_t moved = Move(e, "1.4", "1.3");
  EXPECT_EQ(CodeOf(e, moved), "1.3");
  EXPECT_EQ(Signs(Codes(e)).at("1.4"), 253);  // the former 1.3 with its child
  // The last child of 3 moved away: 3 becomes a leaf.
  Move(e, "3.1", "4");
  EXPECT_EQ(Signs(Codes(e)).at("3"), 1);
  EXPECT_EQ(Signs(Codes(e)).at("4"), 1);
}

TEST(CodifierMove, RefusedMoves) {
  EngineDb e;
  for (const char* c : {"1", "1.2", "1.2.1", "2", "2.1", "2.1.1"}) Add(Codes(e), c);
  const auto before = Signs(Codes(e));
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  // The first target has no owner 5. In the second, 2 heads a branch three levels deep; put at
  // level 4 it would reach level 6, and a code has only four.
  for (const Case& c : {Case{"1.2", "5.1", "Поддерево не может быть перенесено , т.к. отсутствует запись с кодом 5."},
                        Case{"2", "1.2.1.1", "Поддерево не может быть перенесено ввиду его большой глубины."}}) {
    try {
      Move(e, c.from, c.to);
      ADD_FAILURE() << c.to;
    } catch (const EError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    // The map holds codes as well as signs, so this shows that a refused move changed neither.
    EXPECT_EQ(Signs(Codes(e)), before);
  }
}

// Codes of the selection in code order, with a code length of `length`.
std::vector<std::string> CodesIn(tCode* t) {
  std::vector<std::string> out;
  t->SetSortFieldByNum(t->CodeNumber(), stAscend);
  t->Sort();
  for (int32_t i = 1; i <= t->tItemNum(); ++i) {
    t->ItemGet(i);
    // Sized by the table's own code length, since the tables here have codes of 4 and of 200
    // levels.
    std::vector<uint8_t> code(static_cast<size_t>(t->CodeLength()));
    t->Record()->GetField(t->CodeNumber(), code.data());
    out.push_back(CodeToStr(code.data(), CodeLevel(code.data(), t->CodeLength()), 1));
  }
  return out;
}

int32_t AddLong(tCode* t, const std::string& text) {
  std::vector<uint8_t> code(static_cast<size_t>(t->CodeLength()), 0);
  EXPECT_TRUE(StrToCode(text, t->CodeLength(), code.data()));
  t->ClearDomain();
  t->Record()->SetField(t->CodeNumber(), code.data());
  return t->AddDomain();
}

TEST(CodifierDefrag, RenumbersDenselyOnce) {
  EngineDb e;
  for (const char* table : {"DCODES", "LCODES"}) {
    SCOPED_TRACE(table);
    auto codes = [&] { return dynamic_cast<tCode*>(e.Table(table)); };
    for (const char* c : {"1", "3", "3.1", "7"}) AddLong(codes(), c);
    DefragCodes(codes());
    // 1 stays, while 3, 3.1 and 7 become 2, 2.1 and 3: three records changed. The second run finds
    // no gaps and counts 0.
    EXPECT_EQ(LastDefragCount(), 3);
    EXPECT_EQ(CodesIn(codes()), (std::vector<std::string>{"1", "2", "2.1", "3"}));
    DefragCodes(codes());
    EXPECT_EQ(LastDefragCount(), 0);
    EXPECT_EQ(e.db->Schema()->FindSubSchemaAddr("$$$code"), nullptr);  // dropped again
    EXPECT_EQ(CodesIn(codes()), (std::vector<std::string>{"1", "2", "2.1", "3"}));
  }
  // A 200-level code moves too.
  tCode* wide = dynamic_cast<tCode*>(e.Table("LCODES"));
  std::vector<uint8_t> from(200, 0);
  std::vector<uint8_t> to(200, 0);
  StrToCode("2.1", 200, from.data());
  StrToCode("1.1", 200, to.data());
  const int32_t recNo = wide->GetFromKey(wide->CodeNumber(), from.data());
  ASSERT_GT(recNo, 0);
  wide->Record()->SetField(wide->CodeNumber(), to.data());
  wide->NotConvertEdit = true;
  wide->EditDomain(recNo);
  // Only the child moved: its former owner 2 stays in place, and so does 3.
  EXPECT_EQ(CodesIn(dynamic_cast<tCode*>(e.Table("LCODES"))), (std::vector<std::string>{"1", "1.1", "2", "3"}));
  // A code field other tables may refer to is not renumbered.
  try {
    DefragCodes(Codes(e));
    FAIL();
  } catch (const EError& error) {
    EXPECT_STREQ(error.what(), "Дефрагментация невозможна ввиду того, что поле кода является главным ключом.");
  }
}

}  // namespace
