// A hotel database on real engine tables for the merged-result, scan and
// projection tests:
//
// GUESTS: GID (long, main), SURNAME (text 20, key), NAME (text 15, key),
//   BORN (date, key), ROOM (long, key), NOTE (text 300).
// ROOMS: ROOM (long, main, unique), FLOOR (long, key).
// FLOORS: FLOOR (long, main, unique), TITLE (text 20).
// LIST: LID (long, main), SURNAME, NAME, BORN (keys), as in GUESTS.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "dblayer/requests/join_acc.h"
#include "tests/dblayer/tables/engine_db.h"

namespace dbtest {

inline TSchemaDef* MakeHotelJoinSchema(const std::string& folder) {
  TSchemaDef* d = NewHotelSchema(folder);
  tpSchemaField* gid = AddSchemaField(d, new tpSchemaField(d), "GID", "Гость", indLongInt, 11);
  tpSchemaField* surname = AddSchemaField(d, new tpSchemaField(d), "SURNAME", "Фамилия", indASCII, 20);
  tpSchemaField* name = AddSchemaField(d, new tpSchemaField(d), "NAME", "Имя", indASCII, 15);
  tpSchemaField* born = AddSchemaField(d, new tpSchemaField(d), "BORN", "Родился", indDate, 10);
  tpSchemaField* room = AddSchemaField(d, new tpSchemaField(d), "ROOM", "Комната", indLongInt, 11);
  tpSchemaField* note = AddSchemaField(d, new tpSchemaField(d), "NOTE", "", indASCII, 300);
  tpSchemaField* floor = AddSchemaField(d, new tpSchemaField(d), "FLOOR", "Этаж", indLongInt, 11);
  tpSchemaField* title = AddSchemaField(d, new tpSchemaField(d), "TITLE", "", indASCII, 20);
  tpSchemaField* lid = AddSchemaField(d, new tpSchemaField(d), "LID", "", indLongInt, 11);
  TSubSchema* guests = AddTable(d, "GUESTS", "Гости", kSubKindEngine);
  Use(guests, gid, kSfMain | kSfUnique);
  Use(guests, surname, kSfKey);
  Use(guests, name, kSfKey);
  Use(guests, born, kSfKey);
  Use(guests, room, kSfKey);
  Use(guests, note, kSfData);
  TSubSchema* rooms = AddTable(d, "ROOMS", "Комнаты", kSubKindEngine);
  Use(rooms, room, kSfMain | kSfUnique);
  Use(rooms, floor, kSfKey);
  TSubSchema* floors = AddTable(d, "FLOORS", "Этажи", kSubKindEngine);
  Use(floors, floor, kSfMain | kSfUnique);
  Use(floors, title, kSfData);
  TSubSchema* list = AddTable(d, "LIST", "Список", kSubKindEngine);
  Use(list, lid, kSfMain | kSfUnique);
  Use(list, surname, kSfKey);
  Use(list, name, kSfKey);
  Use(list, born, kSfKey);
  for (TSubSchema* t : {guests, rooms, floors, list}) t->PutModeOpen(7);
  return d;
}

struct Guest {
  int32_t Room;
  const char* Surname;
  const char* Name;
  uint16_t Born;
};

class HotelJoinFixture : public ::testing::Test {
 protected:
  // The database's engine context is the process's for the calls that take
  // one (variable arrays).
  HotelJoinFixture() : db_(&MakeHotelJoinSchema), previousContext_(KestarService) {
    KestarService = db_.Context();
  }
  ~HotelJoinFixture() override { KestarService = previousContext_; }

  // Adds a record of long fields, texts and dates through a table object of
  // `table`; answers its record number.
  int32_t Add(const std::string& table, std::initializer_list<std::pair<const char*, int32_t>> longs,
              std::initializer_list<std::pair<const char*, const char*>> texts = {},
              std::initializer_list<std::pair<const char*, uint16_t>> dates = {}) {
    return EngineDb::Add(Writer(table), longs, texts, dates);
  }
  int32_t AddGuest(const Guest& g) {
    return Add("GUESTS", {{"GID", ++lastGid_}, {"ROOM", g.Room}},
               {{"SURNAME", g.Surname}, {"NAME", g.Name}}, {{"BORN", g.Born}});
  }
  int32_t AddListed(const Guest& g) {
    return Add("LIST", {{"LID", ++lastLid_}}, {{"SURNAME", g.Surname}, {"NAME", g.Name}},
               {{"BORN", g.Born}});
  }

  // A new table object over all records (owned by its handler).
  tTabSelect* Table(const std::string& name) { return db_.Table(name); }

  // The record numbers of a table object's selection.
  static std::set<int32_t> Selection(tTabSelect* t) {
    std::set<int32_t> out;
    t->AccessClose();
    tKsResult r = t->GetRelBCB();
    const tColNum col = 0;
    EXPECT_EQ(ksOpenResults(r, &col, 0), 0);
    std::vector<char> buf(4096);
    int32_t got;
    while ((got = ksReadResults(r, buf.data(), static_cast<int32_t>(buf.size()))) > 0) {
      for (int32_t at = 0; at + 4 <= got; at += 4) {
        int32_t v;
        std::memcpy(&v, buf.data() + at, 4);
        out.insert(v);
      }
    }
    ksCloseResults(r);
    return out;
  }

  // Every row of a merged result as the values of its int32 access fields.
  static std::multiset<std::vector<int32_t>> Rows(tJoinResult& jr) {
    std::multiset<std::vector<int32_t>> out;
    jr.OpenAccess();
    tIARecord* r = jr.Record();
    for (int32_t i = 1; i <= jr.ItemsCount(); ++i) {
      jr.ItemGet(i);
      std::vector<int32_t> row;
      for (int16_t k = 1; k <= r->FieldNum(); ++k) {
        int32_t v = 0;
        r->GetField(k, &v);
        row.push_back(v);
      }
      out.insert(row);
    }
    return out;
  }

  // A record number with its two long values.
  struct Rec {
    int32_t No, A, B;
  };
  // ROOMS 101 and 102 (floor 1), 201 (2), 301 (3); FLOORS 1, 2, 4; guests
  // in the rooms given (ROOM in A).
  void FillRooms(std::initializer_list<int32_t> guestRooms) {
    for (auto [room, floor] : {std::pair{101, 1}, {102, 1}, {201, 2}, {301, 3}}) {
      roomRecs_.push_back({Add("ROOMS", {{"ROOM", room}, {"FLOOR", floor}}), room, floor});
    }
    for (int32_t floor : {1, 2, 4}) floorRecs_.push_back({Add("FLOORS", {{"FLOOR", floor}}), floor, 0});
    for (int32_t room : guestRooms) guestRecs_.push_back({AddGuest({room, "ИВАНОВ", "ИВАН", 1}), room, 0});
  }
  std::vector<Rec> roomRecs_, floorRecs_, guestRecs_;

  EngineDb db_;

 private:
  tTabSelect* Writer(const std::string& table) {
    tTabSelect*& w = writers_[table];
    if (w == nullptr) w = Table(table);
    return w;
  }
  tKsContextRef previousContext_;
  std::map<std::string, tTabSelect*> writers_;
  int32_t lastGid_ = 0;
  int32_t lastLid_ = 0;
};

inline uint16_t Day(int d, int m, int y) { return static_cast<uint16_t>(DMYtoDate(d, m, y)); }

// Guests and a list of people to look for in them.
class GuestListsFixture : public HotelJoinFixture {
 protected:
  // Guests and a list: equal triples, trailing blanks, another year, the
  // same year on another day, and people of one list only.
  void Fill() {
    guests_ = {{1, "ИВАНОВ", "ИВАН", Day(1, 2, 1980)},   {1, "ПЕТРОВ", "ПЁТР", Day(3, 4, 1975)},
               {1, "СИДОРОВ", "ОЛЕГ", Day(5, 6, 1990)},  {1, "ИВАНОВ", "ИВАН", Day(1, 2, 1981)},
               {1, "КУЗНЕЦОВ", "ЮРИЙ", Day(7, 8, 2000)}, {1, "ИВАНОВ", "ИВАН", Day(1, 2, 1980)}};
    listed_ = {{0, "ИВАНОВ  ", "ИВАН", Day(1, 2, 1980)}, {0, "ПЕТРОВ", "ПЁТР", Day(9, 9, 1975)},
               {0, "ОРЛОВ", "ИЛЬЯ", Day(1, 1, 1999)},    {0, "КУЗНЕЦОВ", "ЮРИЙ", Day(7, 8, 2000)}};
    for (const Guest& g : guests_) AddGuest(g);
    for (const Guest& l : listed_) AddListed(l);
  }
  // The guests with a partner in the list: equal texts without trailing
  // blanks, the birth date whole or (yearOnly) by its year.
  std::set<int32_t> Expected(bool yearOnly) const {
    auto trim = [](std::string s) { return s.erase(s.find_last_not_of(' ') + 1); };
    auto year = [](uint16_t d) {
      int dd, mm, yy;
      DateToDMY(static_cast<SDate>(d), dd, mm, yy);
      return yy;
    };
    std::set<int32_t> out;
    for (size_t i = 0; i < guests_.size(); ++i) {
      for (const Guest& l : listed_) {
        const Guest& g = guests_[i];
        if (trim(g.Surname) == trim(l.Surname) && trim(g.Name) == trim(l.Name) &&
            (yearOnly ? year(g.Born) == year(l.Born) : g.Born == l.Born)) {
          out.insert(static_cast<int32_t>(i + 1));
        }
      }
    }
    return out;
  }
  std::vector<Guest> guests_, listed_;
};

}  // namespace dbtest
