// Application of request trees on real engine tables: a table of trees
// checked against a brute-force evaluation of the same conditions over the
// generated records, the early stops, and user request kinds.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/dates/sdate.h"
#include "core/text/codes.h"
#include "core/text/phonetic.h"
#include "dblayer/bindata/bindata_def.h"
#include "dblayer/bindata/bindata_files.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/mdbapi_sets.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/snd_name.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/wall_clock.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/support/error_text.h"

namespace {

using namespace dbtest;
using Set = std::set<int32_t>;

// Copy in memory of a stored guest, against which the expected sets are computed. Guest number n
// is Guests[n - 1], and the tests rely on that order.
struct Guest {
  SDate arrival;
  std::string name;  // 1251
  std::string category;
  int16_t age;
  int32_t room;
};
struct Room {
  int16_t floor;
  int32_t block;
};

// Several names share the stem Иван or the ending ова, so the wildcard, sound and OSK cases have
// near misses to reject as well as hits.
const char* const kNames[] = {"Иванов", "Иванова", "Ивановский", "Петров", "Петрова", "Сидоров",
                              "Смирнов", "Кузнецов", "Попов", "Лебедев", "Козлов", "Новиков",
                              "Морозов", "Волков", "Соколов", "Зайцев", "Павлов", "Семенов"};
const char* const kCodes[] = {"1", "1.1", "1.2", "1.2.1", "2", "2.1", "3"};
constexpr int kRooms = 200;
constexpr int kBlocks = 5;

std::string Oem(const std::string& s) { return os::AnsiToOem(s); }

tLimit* Date(SDate v) {
  char b[2];
  EncodeFixed16(b, v);
  return NewVLimit(0, indDate, 0, b);
}
// A code of GUESTS.КАТ (3 levels of one position) in its stored form.
std::string CodeBytes(const std::string& text) {
  std::string b(4, '\0');
  EXPECT_TRUE(StrToCode(text, 3, reinterpret_cast<uint8_t*>(b.data())));
  return b;
}
tLimit* Code(const char* c) { return NewVLimit(0, indCode, 3, CodeBytes(c).data()); }

// The node is returned bare; the tree it is inserted in takes it over. Field -1 means a condition
// that has no field of its own.
tLimitReq* Cond(RequestType op, int16_t field, tLimit* lo, tLimit* hi = nullptr) {
  return new tLimitReq(0, op, field, lo, hi, nullptr);
}
template <class Node>
Node* With(Node* node, std::initializer_list<tRequest*> children) {
  for (tRequest* c : children) node->InsertBefore(c, nullptr);
  return node;
}
// The second constructor argument negates the node as a whole: NotAnd({a, b}) is !(a && b), and
// NotOr({a, b}) is !(a || b).
tLogicReq* And(std::initializer_list<tRequest*> c) { return With(new tLogicReq(0, false, opAnd), c); }
tLogicReq* Or(std::initializer_list<tRequest*> c) { return With(new tLogicReq(0, false, opOr), c); }
tLogicReq* NotAnd(std::initializer_list<tRequest*> c) { return With(new tLogicReq(0, true, opAnd), c); }
tLogicReq* NotOr(std::initializer_list<tRequest*> c) { return With(new tLogicReq(0, true, opOr), c); }

class RequestApply : public ::testing::Test {
 protected:
  void Fill(int guests, uint32_t seed) {
    // The output of mt19937 for a seed is fixed by the C++ standard, while that of the library's
    // distributions is not. Taking remainders keeps the data the same on each platform.
    std::mt19937 rnd(seed);
    for (int b = 1; b <= kBlocks; ++b) {
      db.Add("BLOCKS", [&](tIARecord* r) {
        RequestDb::Put(r, bBlock, &b);
        RequestDb::PutText(r, bTitle, "B" + std::to_string(b));
      });
    }
    for (int n = 1; n <= kRooms; ++n) {
      // Braces fix the order of evaluation, floor first and block second; as function arguments
      // the two rnd() calls could be swapped and the rooms would differ.
      Rooms.push_back(Room{static_cast<int16_t>(rnd() % 10 + 1), static_cast<int32_t>(rnd() % kBlocks + 1)});
    }
    db.AddMany("ROOMS", kRooms, [&](int i, tIARecord* r) {
      const int32_t n = i + 1;
      RequestDb::Put(r, rRoom, &n);
      RequestDb::Put(r, rFloor, &Rooms[static_cast<size_t>(i)].floor);
      RequestDb::Put(r, rBlock, &Rooms[static_cast<size_t>(i)].block);
    });
    for (const char* c : kCodes) {
      db.Add("КАТ", [&](tIARecord* r) { RequestDb::Put(r, 1, CodeBytes(c).data()); });
    }
    for (int id = 1; id <= guests; ++id) {
      Guest g;
      // rnd() % 365 adds 0 to 364 days, so arrivals run from 1 January to 31 December 2026.
      g.arrival = static_cast<SDate>(DMYtoDate(1, 1, 2026) + rnd() % 365);
      g.name = kNames[rnd() % std::size(kNames)];
      g.category = kCodes[rnd() % std::size(kCodes)];
      g.age = static_cast<int16_t>(18 + rnd() % 63);
      // Room numbers go up to 220 with 200 rooms, so guests with 201 to 220 have no related
      // record, which the cases on existing and absent records need.
      g.room = static_cast<int32_t>(1 + rnd() % (kRooms + 20));  // some rooms do not exist
      Guests.push_back(g);
    }
    db.AddMany("GUESTS", guests, [&](int i, tIARecord* r) {
      const Guest& g = Guests[static_cast<size_t>(i)];
      const int32_t id = i + 1;
      RequestDb::Put(r, gGuest, &id);
      char date[2];
      EncodeFixed16(date, g.arrival);
      RequestDb::Put(r, gArrival, date);
      RequestDb::PutText(r, gName, Oem(g.name));
      RequestDb::Put(r, gCategory, CodeBytes(g.category).data());
      RequestDb::Put(r, gAge, &g.age);
      RequestDb::Put(r, gRoom, &g.room);
    });
  }

  // The ГОСТЬ values of a set.
  Set Ids(tMAB* set) { return GuestIds(set); }
  Set Where(const std::function<bool(const Guest&)>& test) const {
    Set out;
    for (size_t i = 0; i < Guests.size(); ++i) {
      // The test gets a reference into Guests itself. Predicates on record numbers compute them
      // from its address, so passing a copy would break them.
      if (test(Guests[i])) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  }
  const Room* RoomOf(const Guest& g) const {
    // Null stands for a room number above kRooms; the predicates must check it before they look at
    // the floor or block.
    return g.room <= kRooms ? &Rooms[static_cast<size_t>(g.room - 1)] : nullptr;
  }
  // The root over GUESTS with the given children, set up and pruned.
  Owned<tRootReq> Root(lOperation op, std::initializer_list<tRequest*> children) {
    Owned<tRootReq> root(new tRootReq(0, false, op, db.Guests()));
    for (tRequest* c : children) root->InsertBefore(c, nullptr);
    return root;
  }
  Set Run(tRootReq* root) {
    EXPECT_TRUE(root->ValidateRequest());
    Owned<tMAB> result(root->GetResult());
    return Ids(result.get());
  }
  // Paths from a guest to its room and to the room's block; the last
  // entry's leaving field is the field of a condition at its end.
  PTransferInfo ToRooms(int16_t field = -1) {
    PTransferInfo p = NewTransInfo(2);
    // An entry is table, field of entry, field of exit. The start is not entered, hence -1. A
    // guest with 7 in gRoom leads to the room whose rRoom is 7.
    p->Items[0] = {db.Guests(), -1, gRoom};
    p->Items[1] = {db.Rooms(), rRoom, field};
    return p;
  }
  PTransferInfo ToBlocks(int16_t field) {
    // Two joins take three entries. If room 7 lies in block 2, its guest is led on to block 2,
    // whose title is B2.
    PTransferInfo p = NewTransInfo(3);
    p->Items[0] = {db.Guests(), -1, gRoom};
    p->Items[1] = {db.Rooms(), rRoom, rBlock};
    p->Items[2] = {db.Blocks(), bBlock, field};
    return p;
  }
  template <class Node>
  Node* Via(Node* node, PTransferInfo path) {
    node->SetUpTransfer(path);
    return node;
  }

  RequestDb db;
  std::vector<Guest> Guests;
  std::vector<Room> Rooms;
};

// The global parameter "G" (a long of 40) of the tests' field-information
// procedure.
intptr_t TestFieldInfo(void*, int16_t kind, const std::string& name, int32_t) {
  // Static, because the procedure answers with the address of the value and that must stay valid
  // after the return.
  static int32_t value = 40;
  if (name != "G") return 0;
  switch (kind) {
    case kFiParamNumber:
      return 1;
    case kFiValueAddr:
      return reinterpret_cast<intptr_t>(&value);
    case kFiDataType:
      return indLongInt;
    case kFiSpec:
      return 4;
    default:
      return 0;
  }
}

TEST_F(RequestApply, TreesAgreeWithABruteForceEvaluation) {
  Fill(5000, 7);
  const SDate mar1 = DMYtoDate(1, 3, 2026), jun30 = DMYtoDate(30, 6, 2026);
  // The set is shared by several cases and owned here. Their limits are made with lfVirtual, which
  // leaves it to its owner; the set must outlive them.
  Owned<tMAB> floor2(mdbapi::GetRecRelTable(db.Rooms()));
  const int16_t two = 2;
  mdbapi::Select(floor2.get(), opAnd, slEqual, rFloor, &two, nullptr);
  const auto onFloor = [&](const Guest& g, int floor) {
    const Room* r = RoomOf(g);
    // A guest without a room is on no floor, so such guests belong to the results that negate this
    // test.
    return r != nullptr && r->floor == floor;
  };
  const auto startsWith = [](const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
  };
  // The code and its subordinates.
  const auto branch = [](const std::string& code, const std::string& root) {
    // The dot keeps the match to whole levels: under 1 come 1.1, 1.2 and 1.2.1, while a code such
    // as 11 would not count.
    return code == root || code.rfind(root + ".", 0) == 0;
  };
  // These keys come from the library functions, so the two cases check which records are found by
  // a key, not how the key is formed.
  const std::string soundOf = Soundex(Oem("Иванов"));
  const std::string oskOf = StrToOSK_OEM(Oem("Иванова"));
  // A pattern record for the parameter cases. SetParamRec takes a record over, so those trees are
  // given a copy, and this one is freed after the loop.
  auto* params = new tMemRecord(2, "PARAMS", "PARAMS");
  params->AddField(indInteger, 0, "P", "", "");
  params->AddField(indInteger, 0, "EMPTY", "", "");
  params->AllocateRecord();
  const int16_t p = 33;
  // P gets the value 33 and EMPTY none. A condition on EMPTY is left out of the tree, not compared
  // with zero.
  params->SetField(1, &p);
  const auto absent = [] {
    tLimit* l = Int(0);
    // The flag, not the 0, decides: a condition with an absent value matches no record. Under AND
    // it empties the result, under OR it adds nothing, unlike the parameter without a value.
    l->SetFlag(lfAbsent, true);
    return l;
  };

  // Rooms by the number of different ages of their guests.
  std::map<int32_t, std::set<int16_t>> agesByRoom;
  for (const Guest& g : Guests) agesByRoom[g.room].insert(g.age);
  const auto differentAges = [&](const Guest& g) { return static_cast<int32_t>(agesByRoom[g.room].size()); };
  // A condition on the ages of the guests grouped by room.
  const auto agesOfRoom = [](RequestType op, FunCalcType fun, tLimit* lo, tLimit* hi) {
    // The field list is the group key, the group field is what the function is taken over, and the
    // limits bound its result. The sub-request has no conditions, so the groups span all guests,
    // not those left by sibling conditions.
    auto* node = new tLimitReq(0, op, -1, lo, hi, new tReqLimit(0, false, opAnd));
    PFieldList list = NewFieldList(nullptr, 1);
    list->Fields[0] = gRoom;
    node->SetFieldList(list);
    node->SetGroupField(gAge);
    node->SetGroupFunc(fun);
    return node;
  };
  // 5000 guests over 220 numbers make about 23 to a room, so a count of 17 to 19 different ages
  // lies near what rooms have.
  const auto byDifferentAges = [&](RequestType op) { return agesOfRoom(op, fDistinct, Long(17), Long(19)); };

  struct Case {
    const char* name;
    // The tree is made by a function because a run validates and so may prune it, and its Owned
    // root frees it; each case starts from a fresh one.
    std::function<Owned<tRootReq>()> tree;
    std::function<bool(const Guest&)> want;
  };
  const std::vector<Case> cases = {
      {"equality", [&] { return Root(opAnd, {Cond(slEqual, gAge, Int(30))}); },
       [](const Guest& g) { return g.age == 30; }},
      {"range with bounds", [&] { return Root(opAnd, {Cond(slInRange, gAge, Int(20), Int(40))}); },
       [](const Guest& g) { return g.age >= 20 && g.age <= 40; }},
      {"range without bounds", [&] { return Root(opAnd, {Cond(slBetween, gAge, Int(20), Int(40))}); },
       [](const Guest& g) { return g.age > 20 && g.age < 40; }},
      {"outside a range", [&] { return Root(opAnd, {Cond(slNotInRange, gAge, Int(20), Int(70))}); },
       [](const Guest& g) { return g.age < 20 || g.age > 70; }},
      {"dates", [&] { return Root(opAnd, {Cond(slInRange, gArrival, Date(mar1), Date(jun30))}); },
       [&](const Guest& g) { return g.arrival >= mar1 && g.arrival <= jun30; }},
      {"wildcard", [&] { return Root(opAnd, {Cond(slWildCard, gName, Text("Иван*"))}); },
       [](const Guest& g) { return g.name.rfind("Иван", 0) == 0; }},
      {"wildcard without case", [&] { return Root(opAnd, {Cond(slWildCase, gName, Text("*ОВА"))}); },
       [](const Guest& g) { return g.name.size() > 3 && g.name.substr(g.name.size() - 3) == "ова"; }},
      {"code branch", [&] { return Root(opAnd, {Cond(slCodeAll, gCategory, Code("1"))}); },
       [&](const Guest& g) { return branch(g.category, "1") && g.category != "1"; }},
      {"code branch with its root", [&] { return Root(opAnd, {Cond(slRootAll, gCategory, Code("1"))}); },
       [&](const Guest& g) { return branch(g.category, "1"); }},
      {"AND of three",
       [&] {
         return Root(opAnd, {Cond(slGreatEqual, gAge, Int(30)), Cond(slLessEqual, gAge, Int(40)),
                             Cond(slLess, gRoom, Long(50))});
       },
       [](const Guest& g) { return g.age >= 30 && g.age <= 40 && g.room < 50; }},
      {"OR of three",
       [&] {
         return Root(opOr, {Cond(slEqual, gAge, Int(20)), Cond(slEqual, gAge, Int(21)),
                            Cond(slEqual, gRoom, Long(7))});
       },
       [](const Guest& g) { return g.age == 20 || g.age == 21 || g.room == 7; }},
      {"negated AND",
       [&] {
         // The negation covers the pair: a guest of 35 in room 150 stays, one of 35 in room 50
         // goes, and one of 20 stays wherever the room is.
         return Root(opAnd, {NotAnd({Cond(slGreatEqual, gAge, Int(30)), Cond(slLess, gRoom, Long(100))})});
       },
       [](const Guest& g) { return !(g.age >= 30 && g.room < 100); }},
      {"negated OR under AND",
       [&] {
         // A guest of 45 in room 150 stays with category 3 but goes with category 2; for a negated
         // OR one true child is enough to exclude.
         return Root(opAnd, {Cond(slLess, gAge, Int(50)),
                             NotOr({Cond(slEqual, gCategory, Code("2")), Cond(slLess, gRoom, Long(100))})});
       },
       [](const Guest& g) { return g.age < 50 && !(g.category == "2" || g.room < 100); }},
      {"OR under AND",
       [&] {
         return Root(opAnd, {Cond(slGreat, gAge, Int(50)),
                             Or({Cond(slRootAll, gCategory, Code("2")), Cond(slEqual, gName, Text("Петров"))})});
       },
       [&](const Guest& g) { return g.age > 50 && (branch(g.category, "2") || g.name == "Петров"); }},
      {"AND under OR",
       [&] {
         // The inner AND must be worked out apart from its sibling: a guest of 30 with category 3
         // in room 180 belongs to the result although the first child rejects him.
         return Root(opOr, {Cond(slEqual, gAge, Int(18)),
                            And({Cond(slEqual, gCategory, Code("3")), Cond(slGreat, gRoom, Long(150))})});
       },
       [](const Guest& g) { return g.age == 18 || (g.category == "3" && g.room > 150); }},
      {"path of one step", [&] { return Root(opAnd, {Via(Cond(slEqual, rFloor, Int(3)), ToRooms(rFloor))}); },
       [&](const Guest& g) { return onFloor(g, 3); }},
      {"path of two steps", [&] { return Root(opAnd, {Via(Cond(slEqual, bTitle, Text("B2")), ToBlocks(bTitle))}); },
       [&](const Guest& g) { return RoomOf(g) != nullptr && RoomOf(g)->block == 2; }},
      {"logical node along a path",
       [&] {
         // One path on the AND serves both children, whose fields belong to ROOMS; the conditions
         // are thus met by one and the same room. The age condition beside it stays on GUESTS.
         return Root(opAnd, {Cond(slLess, gAge, Int(60)),
                             Via(And({Cond(slGreatEqual, rFloor, Int(5)), Cond(slEqual, rBlock, Long(2))}),
                                 ToRooms())});
       },
       [&](const Guest& g) {
         const Room* r = RoomOf(g);
         return g.age < 60 && r != nullptr && r->floor >= 5 && r->block == 2;
       }},
      {"path under OR",
       [&] { return Root(opOr, {Cond(slEqual, gAge, Int(40)), Via(Cond(slEqual, rFloor, Int(1)), ToRooms(rFloor))}); },
       [&](const Guest& g) { return g.age == 40 || onFloor(g, 1); }},
      {"related record exists",
       [&] { return Root(opAnd, {Via(Cond(slExistProperty, -1, nullptr), ToRooms())}); },
       [&](const Guest& g) { return RoomOf(g) != nullptr; }},
      {"related record absent",
       [&] { return Root(opAnd, {Via(Cond(slAbsentProperty, -1, nullptr), ToRooms())}); },
       [&](const Guest& g) { return RoomOf(g) == nullptr; }},
      {"parameter with a value",
       [&] {
         auto root = Root(opAnd, {Cond(slEqual, gAge, NewPLimit(0, "P"))});
         root->SetParamRec(params->CopyIRec().release());
         return root;
       },
       [&](const Guest& g) { return g.age == p; }},
      {"parameter without a value drops its condition",
       [&] {
         auto root = Root(opAnd, {Cond(slEqual, gAge, NewPLimit(0, "EMPTY")), Cond(slLess, gAge, Int(25))});
         root->SetParamRec(params->CopyIRec().release());
         return root;
       },
       [](const Guest& g) { return g.age < 25; }},
      {"global parameter",
       [&] {
         auto root = Root(opAnd, {Cond(slGreatEqual, gRoom, NewGPLimit(0, "G"))});
         root->SetFieldInfo(tFieldInfoMethod{&TestFieldInfo, nullptr});
         return root;
       },
       [](const Guest& g) { return g.room >= 40; }},
      {"absent value under AND",
       [&] { return Root(opAnd, {Cond(slLess, gAge, Int(40)), Cond(slEqual, gAge, absent())}); },
       [](const Guest&) { return false; }},
      {"absent value under OR",
       [&] { return Root(opOr, {Cond(slLess, gAge, Int(40)), Cond(slEqual, gAge, absent())}); },
       [](const Guest& g) { return g.age < 40; }},
      {"empty leaf under OR and AND",
       [&] {
         // Floors go up to 10, so floor 99 gives an empty set along the path. It empties the AND,
         // and the OR goes on with the guests under 30.
         return Root(opOr, {Cond(slLess, gAge, Int(30)),
                            And({Cond(slGreat, gAge, Int(70)), Via(Cond(slEqual, rFloor, Int(99)), ToRooms(rFloor))})});
       },
       [](const Guest& g) { return g.age < 30; }},
      {"in a list of records",
       [&] { return Root(opAnd, {Cond(slInList, gRoom, NewVSetLimit(lfVirtual, db.Rooms(), "НОМЕР", floor2.get()))}); },
       [&](const Guest& g) { return onFloor(g, 2); }},
      {"not in a list under OR",
       [&] {
         // Guests with room numbers above 200 are in the result: their number is not in the list
         // either.
         return Root(opOr, {Cond(slEqual, gAge, Int(20)),
                            Cond(slNotInList, gRoom,
                                 NewVSetLimit(lfVirtual, db.Rooms(), "НОМЕР", floor2.get()))});
       },
       [&](const Guest& g) { return g.age == 20 || !onFloor(g, 2); }},
      {"in the list of a request",
       [&] {
         // The list is given as a request and not as a set: its result over ROOMS is the list.
         // Without lfVirtual the limit takes the request over, so it is not freed here.
         auto* rooms = new tRootReq(0, false, opAnd, db.Rooms());
         rooms->Insert(Cond(slEqual, rFloor, Int(4)));
         return Root(opAnd, {Cond(slInList, gRoom, NewVSetLimit(0, db.Rooms(), "НОМЕР", rooms))});
       },
       [&](const Guest& g) { return onFloor(g, 4); }},
      {"sounds like",
       [&] {
         const uint8_t exact = 0;
         return Root(opAnd, {Cond(slSound, gName, Text("Иванов"), NewVLimit(0, indByte, 0, &exact))});
       },
       [&](const Guest& g) { return Soundex(Oem(g.name)) == soundOf; }},
      {"OSK key", [&] { return Root(opAnd, {Cond(slOSK, gName, Text("Иванова"))}); },
       [&](const Guest& g) { return startsWith(StrToOSK_OEM(Oem(g.name)), oskOf); }},
      {"record numbers",
       [&] { return Root(opAnd, {Cond(slInRange, 0, Text("100", 10), Text("200", 10))}); },
       [&](const Guest& g) {
         // The record number is the offset in the array plus 1. Both bounds count in, so records
         // 100 to 200 are 101 guests.
         const auto n = &g - Guests.data() + 1;
         return n >= 100 && n <= 200;
       }},
      {"groups with 17 to 19 different ages", [&] { return Root(opAnd, {byDifferentAges(slEntryInList)}); },
       [&](const Guest& g) { return differentAges(g) >= 17 && differentAges(g) <= 19; }},
      {"the other groups",
       [&] { return Root(opAnd, {Cond(slLess, gAge, Int(40)), byDifferentAges(slNotEntryInList)}); },
       [&](const Guest& g) { return g.age < 40 && (differentAges(g) < 17 || differentAges(g) > 19); }},
      {"the oldest of each room",
       [&] { return Root(opAnd, {agesOfRoom(slEntryInList, fMaximum, nullptr, nullptr)}); },
       [&](const Guest& g) { return g.age == *agesByRoom[g.room].rbegin(); }},
      {"all but the youngest of each room under 30",
       [&] {
         // The youngest is found among all guests of the room. Where several share the lowest age,
         // all of them are left out, as the comparison is by age and not by record.
         return Root(opAnd, {Cond(slLess, gAge, Int(30)), agesOfRoom(slNotEntryInList, fMinimum, nullptr, nullptr)});
       },
       [&](const Guest& g) { return g.age < 30 && g.age != *agesByRoom[g.room].begin(); }},
      {"five conditions",
       [&] {
         return Root(opAnd, {Cond(slLess, gGuest, Long(4000)), Cond(slInRange, gArrival, Date(mar1), Date(jun30)),
                             Cond(slWildCard, gName, Text("П*")),
                             Cond(slInList, gRoom, NewVSetLimit(lfVirtual, db.Rooms(), "НОМЕР", floor2.get())),
                             Cond(slRootAll, gCategory, Code("1"))});
       },
       [&](const Guest& g) {
         const auto n = &g - Guests.data() + 1;
         return n < 4000 && g.arrival >= mar1 && g.arrival <= jun30 && startsWith(g.name, "П") &&
                onFloor(g, 2) && branch(g.category, "1");
       }},
  };
  // Keeps the loop from passing with a table that lost its cases.
  ASSERT_GE(cases.size(), 30u);
  for (const Case& c : cases) {
    Owned<tRootReq> root = c.tree();
    const Set want = Where(c.want);
    EXPECT_EQ(Run(root.get()), want) << c.name << " (" << want.size() << " records)";

  }
  FreeObject(params);
}

TEST_F(RequestApply, FullTextSearchOnATextTable) {
  TSubSchema* notes = db.Descr("NOTES");
  // The schema is prepared before the definition of NOTES is asked for, and the lock file is made
  // before the first PutData.
  BinData_PrepareSchema(db.e.db->Schema());
  tBinDataDef* def = GetBinDataDef(notes);
  ASSERT_NE(def, nullptr);
  CreateBinDataLockFile(def->FileName(true));
  const char* const words[] = {"guest", "room", "breakfast", "late check-out", "taxi"};
  std::vector<std::string> texts;
  std::mt19937 rnd(5);
  for (int i = 1; i <= 60; ++i) {
    std::string text = "note " + std::to_string(i);
    for (int k = 0; k < 3; ++k) text += "\r\n" + std::string(words[rnd() % std::size(words)]);
    texts.push_back(text);
    tTabSelect* t = db.e.Table("NOTES");
    t->ClearDomain();
    t->Record()->SetField(1, &i);
    Owned<TMemoryStream> source(new TMemoryStream());
    source->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
    // PutData works on the record in the table's buffer, so it has to come before AddDomain, which
    // adds that record to the table.
    def->PutData(source.get(), t->Record(), false);
    t->AddDomain();
  }
  const auto search = [&](RequestType op, const std::string& mask) {
    Owned<tRootReq> root(new tRootReq(0, false, opAnd, notes));
    root->Insert(Cond(op, kNoteText, Text(mask, 255)));
    EXPECT_TRUE(root->ValidateRequest()) << mask;
    Owned<tMAB> result(root->GetResult());
    Owned<tTable> t(mdbapi::GetTable(result.get()));
    Set out;
    for (int32_t i = 1; i <= t->tItemNum(); ++i) {
      t->ItemGet(i);
      int32_t v = 0;
      t->Record()->GetField(1, &v);
      out.insert(v);
    }
    return out;
  };
  const auto containing = [&](const std::string& word) {
    Set out;
    for (size_t i = 0; i < texts.size(); ++i) {
      if (texts[i].find(word) != std::string::npos) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  };
  EXPECT_EQ(search(slFullTextSearch, "*taxi*"), containing("taxi"));
  EXPECT_EQ(search(slWildCard, "*late*"), containing("late"));
  // The mask is in capitals and the texts in small letters; slWildCase has to match them
  // regardless of case.
  EXPECT_EQ(search(slWildCase, "*BREAKFAST*"), containing("breakfast"));
  EXPECT_TRUE(search(slFullTextSearch, "*nothing like this*").empty());
}

// A user kind that counts its applications and leaves the result alone.
struct Counter {
  int applied = 0;
  static void Apply(void* self, TComEvent& event) {
    ++static_cast<Counter*>(self)->applied;
    // Applied is set and Result left alone, which tells the caller that the request held for the
    // whole incoming set.
    static_cast<tUserReqApplyData*>(event.Data)->Applied = true;
  }
  tUserReq* Node() {
    auto* node = new tUserReq(0, "COUNTER");
    // The handler keeps the address of this Counter, so the counter has to outlive the node; the
    // tests declare it before the root.
    InstallEventHandler(node, kEvUserReqApply, ProcToEventHandler(this, &Apply));
    return node;
  }
};

TEST_F(RequestApply, EarlyStopsSkipTheRemainingChildren) {
  Fill(300, 11);
  // AND: the counting kind weighs most and comes last; the set is empty by then.
  Counter afterEmpty;
  auto emptied = Root(opAnd, {afterEmpty.Node(), Cond(slGreat, gAge, Int(1000))});
  EXPECT_TRUE(Run(emptied.get()).empty());
  EXPECT_EQ(afterEmpty.applied, 0);

  // OR under AND with 10 incoming records: the first child covers them.
  Counter afterCover;
  // Guests 1 to 10 come in and all of them are under 100, so a further child of the OR could add
  // nothing.
  auto covered = Root(opAnd, {Cond(slLessEqual, gGuest, Long(10)),
                              Or({Cond(slLess, gGuest, Long(100)), afterCover.Node()})});
  EXPECT_EQ(Run(covered.get()), Where([&](const Guest& g) { return &g - Guests.data() < 10; }));
  EXPECT_EQ(afterCover.applied, 0);
  Counter notCovered;
  // Guests 1 to 4 are 4 of the 10 that came in, so the second child is applied. It leaves the
  // incoming set as it is, and the union is 10 again.
  auto partly = Root(opAnd, {Cond(slLessEqual, gGuest, Long(10)),
                             Or({Cond(slLess, gGuest, Long(5)), notCovered.Node()})});
  EXPECT_EQ(Run(partly.get()).size(), 10u);
  EXPECT_EQ(notCovered.applied, 1) << "a union short of the incoming set goes on";

  // A negated node without children but with a path empties its parent's result.
  auto negated = Root(opAnd, {Cond(slLess, gAge, Int(60)), Via(new tLogicReq(0, true, opAnd), ToRooms())});
  EXPECT_TRUE(Run(negated.get()).empty());
}

TEST_F(RequestApply, DistinctKeepsOneRecordOfEachGroup) {
  Fill(300, 17);
  // Taken over the sub-request's records (all of them here).
  auto* node = new tLimitReq(0, slDistinct, -1, nullptr, nullptr, new tReqLimit(0, false, opAnd));
  PFieldList list = NewFieldList(nullptr, 1);
  list->Fields[0] = gRoom;
  node->SetFieldList(list);
  node->SetGroupField(gAge);
  auto root = Root(opAnd, {node});
  const Set got = Run(root.get());
  std::set<int32_t> rooms, wantRooms;
  for (int32_t id : got) rooms.insert(Guests[static_cast<size_t>(id - 1)].room);
  for (const Guest& g : Guests) wantRooms.insert(g.room);
  // The two checks go together: the sets show that no room is lost, the counts that none has two
  // guests. Which guest of a room is kept is left open.
  EXPECT_EQ(rooms, wantRooms);
  EXPECT_EQ(got.size(), wantRooms.size()) << "one record per room";
}

TEST_F(RequestApply, UserKindsApplyAlongAPath) {
  Fill(300, 13);
  // The kind answers with the rooms on floor 1 and reports nothing applied.
  struct FloorOne {
    tMAB* rooms;
    static void Apply(void* self, TComEvent& event) {
      auto* data = static_cast<tUserReqApplyData*>(event.Data);
      // The result passes to the request, so the kind gives a copy and the test keeps its own set.
      data->Result = mdbapi::CopyRelTable(static_cast<FloorOne*>(self)->rooms);
    }
  };
  Owned<tMAB> floor1(mdbapi::GetRecRelTable(db.Rooms()));
  const int16_t one = 1;
  mdbapi::Select(floor1.get(), opAnd, slEqual, rFloor, &one, nullptr);
  FloorOne kind{floor1.get()};
  // The kind answers in rooms, the end of the path; the node itself carries them back to guests.
  // The local kind and floor1 must live as long as the node is applied.
  auto* node = Via(new tUserReq(0, "FLOOR1"), ToRooms());
  InstallEventHandler(node, kEvUserReqApply, ProcToEventHandler(&kind, &FloorOne::Apply));
  auto root = Root(opAnd, {node});
  tMAB* r = nullptr;
  EXPECT_TRUE(node->Apply(r)) << "along a path the node reports applied";
  // Apply fills r with a set that the caller owns, so it is put in an Owned handle at once.
  Owned<tMAB> held(r);
  EXPECT_EQ(Ids(held.get()), Where([&](const Guest& g) { return RoomOf(g) != nullptr && RoomOf(g)->floor == 1; }));

  // A kind that leaves no result: carried back along the path it fails.
  auto* lost = Via(new tUserReq(0, "LOST"), ToRooms());
  InstallEventHandler(lost, kEvUserReqApply, ProcToEventHandler([](void*, TComEvent& event) {
                        static_cast<tUserReqApplyData*>(event.Data)->Applied = true;
                      }));
  // Insert gives the node to the root, which frees it; the test applies the node directly, not
  // through the tree.
  root->Insert(lost);
  tMAB* none = nullptr;
  EXPECT_THROW(lost->Apply(none), EError);
  EXPECT_EQ(none, nullptr);

  // A kind that fails.
  auto* failing = new tUserReq(0, "FAIL");
  InstallEventHandler(failing, kEvUserReqApply, ProcToEventHandler([](void*, TComEvent& event) {
                        static_cast<tUserReqApplyData*>(event.Data)->Failed = true;
                      }));
  root->Insert(failing);
  tMAB* whole = nullptr;
  // A kind reports failure by the Failed flag; the node turns it into an EError with a general
  // text.
  EXPECT_EQ(ErrorText<EError>([&] { failing->Apply(whole); }), "Ошибка исполнения спец. запроса.");
}

}  // namespace
