// Validating the serial and the number of 100,000 identity documents of the
// ten document groups through the card's validator (the record controller's
// field check, the group of the document type, the group's patterns)
// against matching the same texts with PCRE2 directly, each pattern compiled
// once. Only the checks are timed on both sides: putting a pair into the
// record's fields is not.
#include <benchmark/benchmark.h>

// Must stand before the include: pcre2.h uses it to map the generic names such as pcre2_match to
// the functions of one width, here the one for 8-bit strings.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <chrono>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "dbui/datasets/mdb_table.h"
#include "guestdomain/cards/document_validators.h"
#include "platform/classes/fields.h"
#include "tests/support/demo_schema_persons.h"
#include "tests/support/engine_connection.h"
#include "uiframework/input/record_control.h"

namespace {

constexpr int kPairs = 100000;

struct Pair {
  // Also the document type written to the record, and, less one, the index into the compiled
  // patterns.
  int type;  // 1..10: the rule of that index + 1
  std::string serial;
  std::string number;
};

// Valid pairs of every group in turn, the texts varied by the pair's index.
const std::vector<Pair>& Pairs() {
  // Built once, by the first benchmark that asks, and shared by both; each calls Pairs() before it
  // starts a clock.
  static const std::vector<Pair> pairs = [] {
    std::vector<Pair> v;
    v.reserve(kPairs);
    // Indexed by char below, so this counts on literals with one byte to a letter: 13 letters,
    // hence i % 13.
    const char* letters = "АБВГДЕЖЗИКЛМН";
    for (int i = 0; i < kPairs; ++i) {
      // The remainders keep the widths fixed: d7 has seven digits and d2 two, whatever kPairs is.
      const std::string d7 = std::to_string(1000000 + i % 9000000);
      const std::string d2 = std::to_string(10 + i % 90);
      const std::string letter(1, letters[i % 13]);
      switch (i % 10) {
        case 0:
          v.push_back({1, "XIV-" + letter + letter, std::to_string(500001 + i % 250000)});
          break;
        case 1:
          v.push_back({2, letter, d7.substr(0, 6)});
          break;
        case 2:
          v.push_back({3, i % 2 ? "82" : "83", d7});
          break;
        case 3:
          v.push_back({4, letter + d2.substr(0, 1), d7});
          break;
        case 4:
          // For i = 14, d2 is "24" and d7 is "1000014", so the serial is "2424" and the number
          // "100001".
          v.push_back({5, d2 + d2, d7.substr(0, 6)});
          break;
        case 5:
          v.push_back({6, d2, d7});
          break;
        case 6:
          v.push_back({7, d2, d7});
          break;
        case 7:
          v.push_back({8, letter + "-IV", d7});
          break;
        case 8:
          v.push_back({9, "90", d7});
          break;
        default:
          // For i = 9 this gives the serial "N19" and the nine-digit number "100000919".
          v.push_back({10, "N" + d2, d7 + d2});
          break;
      }
    }
    return v;
  }();
  return pairs;
}

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_ValidatorChecksPairs(benchmark::State& state) {
  EngineConnection db([](TSchemaDef* d) { ksttest::AddPersonDemoTables(d); });
  {
    // Gives type i + 1 the group of rule i, the numbering Pair::type follows. The inner scope
    // releases the table before DOCUMENT is opened.
    Owned<TMeridDB_Table> groups(db.Connection()->OpenDataSet("GR_DOC", true));
    for (size_t i = 0; i < kDocumentRuleCount; ++i) {
      groups->Append();
      groups->FieldByName("КодВидДок")->SetAsInteger(static_cast<int32_t>(i + 1));
      groups->FieldByName("КодГруппы")->SetAsInteger(kDocumentNumberAndSerialRules[i].Group);
      groups->Post();
    }
  }
  Owned<TMeridDB_Table> doc(db.Connection()->OpenDataSet("DOCUMENT", true));
  // Opens one new record that takes every pair in turn. It is never posted, and the Cancel at the
  // end drops it.
  doc->Append();
  TDataSetRecordController* controller = GetRecordController(doc.get());
  // Has to be made before the first ValidateField, as it ties the three fields to the rules
  // through the controller.
  new TDocumentNumberAndSerialValidator(controller, "Серия", "НомерДокум", "КодВидДок");
  TField* type = doc->FieldByName("КодВидДок");
  TField* serial = doc->FieldByName("Серия");
  TField* number = doc->FieldByName("НомерДокум");
  for (auto _ : state) {
    double checking = 0;
    for (const Pair& p : Pairs()) {
      // All three fields are set before the clock starts. The type must be the pair's own by then,
      // because it decides which patterns apply.
      type->SetAsInteger(p.type);
      serial->SetAsString(p.serial);
      number->SetAsString(p.number);
      // The clock is read twice for each pair here and in BM_Pcre2MatchesPairs, so its cost weighs
      // on both sides alike.
      const auto start = std::chrono::steady_clock::now();
      controller->ValidateField(serial, false, nullptr);
      controller->ValidateField(number, false, nullptr);
      checking += Seconds(start);
    }
    state.SetIterationTime(checking);
  }
  doc->Cancel();
}

void BM_Pcre2MatchesPairs(benchmark::State& state) {
  struct Compiled {
    pcre2_code* code;
    pcre2_match_data* data;
  };
  std::vector<Compiled> serials, numbers;
  auto compile = [](const char* pattern) {
    // The whole text has to match. The group keeps alternatives inside the anchors: without it,
    // a|b would become \Aa|b\z and accept "ax".
    const std::string anchored = std::string("\\A(?:") + pattern + ")\\z";
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(anchored.data()), anchored.size(),
                                     0, &error, &offset, nullptr);
    // The match data is sized for this pattern's captures and reused for every text, so the timed
    // part creates none.
    return Compiled{code, pcre2_match_data_create_from_pattern(code, nullptr)};
  };
  // Pushed in the order of the rules, so that type - 1 finds the right pair of patterns.
  for (const TDocumentNumberAndSerialRule& rule : kDocumentNumberAndSerialRules) {
    serials.push_back(compile(rule.SerialPattern));
    numbers.push_back(compile(rule.NumberPattern));
  }
  auto match = [](const Compiled& c, const std::string& text) {
    // PCRE2 returns a negative code both for no match and for an error, so either one counts as a
    // mismatch.
    return pcre2_match(c.code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, c.data,
                       nullptr) >= 0;
  };
  for (auto _ : state) {
    double checking = 0;
    int matched = 0;
    for (const Pair& p : Pairs()) {
      const auto start = std::chrono::steady_clock::now();
      matched += match(serials[p.type - 1], p.serial);
      matched += match(numbers[p.type - 1], p.number);
      checking += Seconds(start);
    }
    // Each pair adds two, so a full pass gives 200,000. A smaller count marks the run as failed
    // instead of reporting a time for texts that were turned down.
    if (matched != 2 * kPairs) state.SkipWithError("a pair did not match");
    state.SetIterationTime(checking);
  }
  // PCRE2 objects are plain C handles that nothing else releases; the comma makes both calls the
  // body of the loop.
  for (auto& c : serials) pcre2_match_data_free(c.data), pcre2_code_free(c.code);
  for (auto& c : numbers) pcre2_match_data_free(c.data), pcre2_code_free(c.code);
}

// UseManualTime makes the library report what SetIterationTime was given, leaving out the time
// spent filling fields. It also adds the /manual_time suffix that the ratio's names need.
BENCHMARK(BM_ValidatorChecksPairs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2MatchesPairs)->UseManualTime()->Unit(benchmark::kMillisecond);
KALO_RATIO("document_serial_validator_vs_pcre2", "BM_ValidatorChecksPairs/manual_time",
           "BM_Pcre2MatchesPairs/manual_time");

}  // namespace
