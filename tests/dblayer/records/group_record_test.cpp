/*
 * Checks a compound record that presents several component records as one, with fields numbered
 * straight through from 1. The components are small LongInt records made by Component, and MapOf
 * lists which component and inner field stands behind each compound number. Adding, freeing and
 * reordering components all have to keep that map, the record names and the data image in step. A
 * component added successfully belongs to the group, while a refused one stays with the caller.
 */
#include "dblayer/records/group_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dblayer/records/mem_record.h"
#include "tests/support/error_text.h"

namespace {

// A component of `fields` LongInt fields F1, F2, ... with its own image.
tMemRecord* Component(const std::string& file, int fields) {
  auto* r = new tMemRecord(static_cast<int16_t>(fields), "", file);
  for (int i = 1; i <= fields; ++i) r->AddField(indLongInt, 0, "F" + std::to_string(i), "", "");
  r->AllocateRecord();
  return r;
}

// (component, field) of every compound field.
std::vector<std::pair<int, int>> MapOf(const tGRecord& g) {
  std::vector<std::pair<int, int>> map;
  for (int16_t n = 1; n <= g.FieldNum(); ++n)
    map.push_back({g.GetFieldOwnRecNum(n), g.FieldInSubRec(n)});
  return map;
}

TEST(GroupRecord, FieldsAreNumberedAcrossComponents) {
  tGRecord g(0);
  tMemRecord* rooms = Component("ROOMS", 3);
  tMemRecord* guests = Component("GUESTS", 2);
  g.AddItem(rooms, "");
  EXPECT_FALSE(g.IsCompaund());
  g.AddItem(guests, "");
  EXPECT_TRUE(g.IsCompaund());
  EXPECT_EQ(g.FieldNum(), 5);
  EXPECT_EQ(g.GetOwnRecFromNum(4), guests);
  EXPECT_EQ(g.FieldInSubRec(4), 1);
  EXPECT_EQ(g.FieldFromSubRecField(2, 2), 5);
  // Numbers out of range answer with -1 or null and do not throw. Note the two bases: GetSubRec
  // counts components from 1, GetItem from 0.
  EXPECT_EQ(g.FieldFromSubRecField(3, 1), -1);
  EXPECT_EQ(g.GetSubRec(0), nullptr);
  EXPECT_EQ(g.GetItem(-1), nullptr);
  EXPECT_EQ(g.GetSubRecIndex(guests), 2);
  EXPECT_EQ(g.DataFName(), "ROOMS");
  EXPECT_EQ(g.GetItemByName("GUESTS"), guests);
  EXPECT_EQ(g.FieldFromOwnRec(2, "f2"), 5);

  rooms->SetAsIntegerByNumber(1, 11);
  guests->SetAsIntegerByNumber(2, 22);
  // Five fields of 4 bytes make 20. The second field of GUESTS is compound field 5, so it starts
  // at 4 x 4 = 16.
  std::string image(g.RecordLen(), '\0');
  g.GetData(image.data());
  EXPECT_EQ(image.substr(0, 4), std::string("\x0B\0\0\0", 4));
  EXPECT_EQ(image.substr(16, 4), std::string("\x16\0\0\0", 4));
  std::string other(20, '\0');
  g.SetData(other.data());  // each component gets its slice
  // After SetData the group works directly on the caller's buffer, so this write shows up in it at
  // offset 16.
  g.SetAsIntegerByNumber(5, 7);
  EXPECT_EQ(other.substr(16, 4), std::string("\x07\0\0\0", 4));

  std::string merged = GetNameInMergedFromNum(&g, 5);
  // The parts of a merged name are separated by NUL bytes, hence the explicit length: 3 for F2, 7
  // for GUESTS and 1 for the last digit, 11 in all.
  EXPECT_EQ(merged, std::string("F2\0GUESTS\0"
                                "2",
                                11));
  EXPECT_EQ(GetNumFromNameInMerged(&g, merged), 5);

  int count = 0;
  for (auto e = g.GetEnumerator(); e->MoveNext();) EXPECT_EQ(e->GetCurrent(), g.GetItem(count++));
  EXPECT_EQ(count, 2);
}

TEST(GroupRecord, AliasesKeepRecordNamesDistinct) {
  tGRecord g(0);
  std::vector<tMemRecord*> guests = {Component("GUESTS", 1), Component("GUESTS", 1),
                                     Component("GUESTS", 1)};
  // Equal names are told apart by a suffix given on adding: the first keeps its plain name, the
  // next become GUESTS:1 and GUESTS:2.
  for (auto* r : guests) g.AddItem(r, "");
  EXPECT_EQ(guests[0]->GetAlias(), "");
  EXPECT_EQ(guests[1]->GetRecordName(), "GUESTS:1");
  EXPECT_EQ(guests[2]->GetRecordName(), "GUESTS:2");
  EXPECT_EQ(g.CvalFieldFromName("F1", "GUESTS:2"), 3);

  // An alias that another component already has is refused, and the
  // compound record stays as it was; the record stays the caller's.
  tMemRecord* rooms = Component("ROOMS", 2);
  EXPECT_EQ(ErrorText<EError>([&] { g.AddItem(rooms, "GUESTS"); }),
            "Альтернативное имя \"GUESTS\" совпадает с уже имеиющимся.");
  EXPECT_EQ(g.GetItemCount(), 3);
  EXPECT_EQ(g.FieldNum(), 3);
  EXPECT_EQ(rooms->GetAlias(), "");
  rooms->SetAlias("FREE");  // no compound record listens any more
  EXPECT_EQ(rooms->GetRecordName(), "FREE");
  // The refused record was never taken over, so the test has to free it itself.
  rooms->Free();
  EXPECT_EQ(ErrorText<EError>([&] { guests[2]->SetAlias("GUESTS:1"); }),
            "Альтернативное имя \"GUESTS:1\" совпадает с уже имеиющимся.");
  // A refused alias leaves the previous name in force.
  EXPECT_EQ(guests[2]->GetRecordName(), "GUESTS:2");
  EXPECT_EQ(ErrorText<EError>([&] { g.AddItem(nullptr, ""); }),
            "Ошибка слияния инт. записей: некорректная инт. запись");
}

TEST(GroupRecord, AComponentFreedElsewhereLeaves) {
  tGRecord g(0);
  tMemRecord* second = Component("B", 2);
  g.AddItem(Component("A", 3), "");
  g.AddItem(second, "");
  g.AddItem(Component("C", 4), "");
  // Freeing a component directly makes it drop out of the group: 3 + 2 + 4 fields become 7, and
  // field 4, once the first of B, is now the first of C.
  second->Free();
  EXPECT_EQ(g.FieldNum(), 7);
  EXPECT_EQ(g.GetItemCount(), 2);
  EXPECT_EQ(g.GetFieldOwnRecNum(4), 2);
  EXPECT_EQ(g.FieldInSubRec(4), 1);
  EXPECT_EQ(g.GetSubRec(2)->DataFName(), "C");
}

TEST(GroupRecord, ReorderRenumbersTheMapOrKeepsTheOldOrder) {
  tGRecord g(0);
  g.AddItem(Component("A", 1), "");
  g.AddItem(Component("B", 2), "");
  g.AddItem(Component("C", 1), "");
  using M = std::vector<std::pair<int, int>>;
  // The list must name all the components and nothing else. An unknown X or a missing A gives
  // false, and the order stays as it was.
  EXPECT_FALSE(g.ResrtuctRec({"C", "X", "A"}));
  EXPECT_EQ(g.GetSubRec(1)->DataFName(), "A");
  EXPECT_EQ(MapOf(g), (M{{1, 1}, {2, 1}, {2, 2}, {3, 1}}));
  EXPECT_FALSE(g.ResrtuctRec({"C", "B"}));
  EXPECT_TRUE(g.ResrtuctRec({"C", "B", "A"}));
  EXPECT_EQ(g.GetSubRec(1)->DataFName(), "C");
  EXPECT_EQ(g.GetSubRec(3)->DataFName(), "A");
  // A and C have one field each, so the map looks the same before and after the reorder. The owner
  // of field 4 is what proves that the components really moved.
  EXPECT_EQ(MapOf(g), (M{{1, 1}, {2, 1}, {2, 2}, {3, 1}}));
  EXPECT_EQ(g.GetOwnRecFromNum(4)->DataFName(), "A");
  // Aliases follow their components.
  EXPECT_EQ(g.GetOwnRecFromNum(2)->GetRecordName(), "B");
}

TEST(GroupRecord, CopiesAndReferenceFields) {
  tGRecord g(0);
  tMemRecord* rooms = Component("ROOMS", 2);
  tMemRecord* guests = Component("ROOMS", 3);
  rooms->SetSpecific(2, kSpecReference);
  guests->SetSpecific(3, kSpecReference);
  guests->SetAlias(3, "F2", "");  // the same effective name links the two
  g.AddItem(rooms, "");
  g.AddItem(guests, "");
  EXPECT_EQ(g.GetMixerField(4), 2);
  // Ownership goes to the first component when the reference fields link them all.
  EXPECT_EQ(g.GetOwnRec(), rooms);  // every component links: the first one owns
  rooms->SetAsIntegerByNumber(1, 5);
  guests->SetAsIntegerByNumber(1, 6);
  // The copy has components of its own and carries their values and aliases along: field 3, the
  // first of the second component, still reads 6, and the suffix :1 is kept.
  Owned<tIARecord> copy = g.CopyIRec();
  auto* c = static_cast<tGRecord*>(copy.get());
  EXPECT_EQ(c->FieldNum(), 5);
  EXPECT_EQ(c->GetSubRec(2)->GetRecordName(), "ROOMS:1");
  EXPECT_EQ(c->GetAsIntegerByNumber(3), 6);
  EXPECT_NE(c->GetSubRec(1), rooms);
}

}  // namespace
