// The demo database with the guests and stays that the golden reports
// print (resources/demo/reports, tests/fixtures/demo_guest_list.rpt).
#pragma once

#include <cstring>
#include <vector>

#include "core/dates/sdate.h"
#include "tests/support/demo_root.h"
#include "tests/uiframework/reports/report_fixture.h"

namespace reporttest {

// The demo database with three guests; two have stays. Texts are stored
// in code page 866, as the table datasets write them.
struct DemoDb : TestDb {
  DemoDb() : TestDb(&DemoSchema) {
    struct Stay {
      int day;
      int16_t nights;
      double price;
    };
    struct Guest {
      const char* surname;
      const char* name;
      std::vector<Stay> stays;
    };
    int64_t id = 0;
    for (const Guest& g : std::vector<Guest>{
             {"Иванов", "Пётр", {{3, 2, 2500.5}, {20, 7, 2100}}},
             {"Петрова", "Анна", {}},
             {"Сидоров", "Олег", {{11, 1, 3200}}},
         }) {
      tTabSelect* guests = db.Table("GUESTS");
      guests->ClearDomain();
      tIARecord* rec = guests->Record();
      ++id;
      rec->SetField(rec->FieldFromName("ИД"), &id);
      for (auto [field, text] : {std::pair{"ФАМИЛИЯ", g.surname}, {"ИМЯ", g.name}}) {
        std::string value(rec->FieldLen(rec->FieldFromName(field)), '\0');
        const std::string oem = os::AnsiToOem(text);
        std::memcpy(value.data(), oem.data(), oem.size());
        rec->SetField(rec->FieldFromName(field), value.data());
      }
      guests->AddDomain();
      for (const Stay& s : g.stays) {
        tTabSelect* visits = db.Table("VISITS");
        visits->ClearDomain();
        tIARecord* v = visits->Record();
        v->SetField(v->FieldFromName("ИД"), &id);
        const SDate day = DMYtoDate(s.day, 3, 2019);
        v->SetField(v->FieldFromName("ДАТАПРИБ"), &day);
        v->SetField(v->FieldFromName("НОЧЕЙ"), &s.nights);
        v->SetField(v->FieldFromName("ЦЕНА"), &s.price);
        visits->AddDomain();
      }
    }
  }
};

}  // namespace reporttest
