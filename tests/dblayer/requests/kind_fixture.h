// What the tests of the user request kinds share: guests with arrival
// dates (some empty) on the request database, the ids of a set, a root
// over GUESTS with a parameter record, and a scripted message box.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/dates/sdate.h"
#include "core/sys/message_box.h"
#include "core/sys/ui_hooks.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/mdbapi_tables.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/smab.h"
#include "dblayer/requests/user_req.h"
#include "dblayer/tables/table.h"
#include "platform/rtl/coding.h"
#include "tests/dblayer/requests/request_db.h"

namespace kindtest {

using Set = std::set<int32_t>;

struct Guest {
  SDate arrival = 0;
  int16_t age = 0;
};

class KindDb : public ::testing::Test {
 protected:
  // `count` guests from 2026-01-01 on, every seventh without a date.
  void Fill(int count, uint32_t seed = 7) {
    std::mt19937 rnd(seed);
    for (int i = 0; i < count; ++i) {
      Guest g;
      g.arrival = i % 7 == 3 ? 0 : static_cast<SDate>(DMYtoDate(1, 1, 2026) + rnd() % 400);
      g.age = static_cast<int16_t>(18 + rnd() % 60);
      guests.push_back(g);
    }
    db.AddMany("GUESTS", count, [&](int i, tIARecord* r) {
      const Guest& g = guests[static_cast<size_t>(i)];
      const int32_t id = i + 1;
      dbtest::RequestDb::Put(r, dbtest::gGuest, &id);
      char date[2];
      EncodeFixed16(date, g.arrival);
      dbtest::RequestDb::Put(r, dbtest::gArrival, date);
      dbtest::RequestDb::Put(r, dbtest::gAge, &g.age);
    });
  }
  Set Where(const std::function<bool(const Guest&)>& test) const {
    Set out;
    for (size_t i = 0; i < guests.size(); ++i) {
      if (test(guests[i])) out.insert(static_cast<int32_t>(i + 1));
    }
    return out;
  }
  // The ГОСТЬ values of a set.
  static Set Ids(tMAB* set) { return dbtest::GuestIds(set); }
  // A root over `table` whose parameter record has the long fields named,
  // each with its value and not-null flag.
  struct Param {
    const char* name;
    int32_t value;
    bool notNull;
  };
  Owned<tRootReq> Root(lOperation op, std::initializer_list<Param> params = {}, TSubSchema* table = nullptr) {
    Owned<tRootReq> root(new tRootReq(0, false, op, table != nullptr ? table : db.Guests()));
    auto* rec = new tMemRecord(1, "PARAMS", "PARAMS");
    for (const Param& p : params) rec->AddField(indLongInt, 0, p.name, "", "");
    rec->AllocateRecord();
    int16_t n = 1;
    for (const Param& p : params) {
      rec->SetField(n, &p.value);
      if (p.notNull) rec->SetSpecific(n, rec->FieldSpecific(n) | 0x100);
      ++n;
    }
    root->SetParamRec(rec);
    return root;
  }
  Set Run(tRootReq* root) {
    EXPECT_TRUE(root->ValidateRequest());
    Owned<tMAB> result(root->GetResult());
    return Ids(result.get());
  }

  dbtest::RequestDb db;
  std::vector<Guest> guests;
};

// Answers the message boxes with `answer` and counts them while alive.
class ScriptedBox {
 public:
  explicit ScriptedBox(int answer) : saved_(fMessageBoxSt) {
    current_ = this;
    answer_ = answer;
    fMessageBoxSt = &Answer;
  }
  ~ScriptedBox() {
    fMessageBoxSt = saved_;
    current_ = nullptr;
  }
  int asked = 0;
  std::string last;

 private:
  static int Answer(const std::string& text, int) {
    current_->asked++;
    current_->last = text;
    return current_->answer_;
  }
  static inline ScriptedBox* current_ = nullptr;
  int answer_ = 0;
  TMessageBoxProc saved_;
};

}  // namespace kindtest
