// Table rights are asked on every command and menu item, so a warm cache
// must answer about as fast as a plain hash look-up. 1,000,000 questions
// over 100 tables and the four right kinds of row commands, through
// TTableRight::GetRight of a loaded authorization, against a
// std::unordered_map of the same keys (table, then right kind).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/support/ratio.h"
#include "descriptions/db_const.h"
#include "uiframework/shell/authorization.h"

namespace {

constexpr int kQuestions = 1000000;
const char* const kKinds[] = {
    "{A3485832-370D-4CC4-BA8A-7874F31EF09F}", "{9D0B7260-B826-413B-81ED-33ECF08E5550}",
    "{4E63DCF7-0EC5-404B-988D-119DFAAC9E8F}", "{52C1AE69-1CB8-426A-9625-1313D8652E21}"};

struct Key {
  std::string table;
  std::string kind;
};

std::vector<Key> Keys() {
  std::vector<Key> keys;
  for (int t = 0; t < 100; ++t)
    for (const char* kind : kKinds) keys.push_back({"TABLE" + std::to_string(t), kind});
  return keys;
}

bool Allowed(size_t i) { return i % 3 != 0; }

void BM_TableRightCached(benchmark::State& state) {
  const std::vector<Key> keys = Keys();
  TAuthorization authorization;
  for (size_t i = 0; i < keys.size(); ++i)
    authorization.AddRightToCache(new TTableRight(keys[i].table, {}, Allowed(i), keys[i].kind));
  for (auto _ : state) {
    int granted = 0;
    for (int q = 0; q < kQuestions; ++q) {
      const Key& k = keys[q % keys.size()];
      granted += TTableRight::GetRight(&authorization, k.table, k.kind);
    }
    benchmark::DoNotOptimize(granted);
  }
}

void BM_TableRightUnorderedMap(benchmark::State& state) {
  const std::vector<Key> keys = Keys();
  std::unordered_map<std::string, std::unordered_map<std::string, bool>> rights;
  for (size_t i = 0; i < keys.size(); ++i) rights[keys[i].table][keys[i].kind] = Allowed(i);
  for (auto _ : state) {
    int granted = 0;
    for (int q = 0; q < kQuestions; ++q) {
      const Key& k = keys[q % keys.size()];
      auto table = rights.find(k.table);
      if (table == rights.end()) continue;
      auto right = table->second.find(k.kind);
      granted += right != table->second.end() && right->second;
    }
    benchmark::DoNotOptimize(granted);
  }
}

BENCHMARK(BM_TableRightCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableRightUnorderedMap)->Unit(benchmark::kMillisecond);
KALO_RATIO("table_right_cached", "BM_TableRightCached", "BM_TableRightUnorderedMap");

}  // namespace
