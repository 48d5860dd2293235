/*
 * Checks a cache that finds a record number from a key field and the bytes of its key, holds a
 * limited number of entries and evicts the one accepted longest ago. The age comes from a stamp
 * taken from a running counter when a key is accepted. The cases stand in a table of named
 * functions, run in turn on a new CacheFixture, whose helpers turn short texts into keys of full
 * field length.
 */
#include "dblayer/tables/key_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/dblayer/tables/memory_tables.h"
#include "tests/dblayer/tables/schema_fixture.h"

namespace {

// Guests: field 2 ФАМИЛИЯ (20 bytes) and field 3 ОСК (8 bytes) are the keys.
constexpr int16_t kName = 2;
constexpr int16_t kOsk = 3;

struct CacheFixture {
  // The handler is built from the schema and the cache from the handler, so the three must be
  // declared in this order.
  dbtest::Schema schema = dbtest::MakeSchema();
  dbtest::tMemHandler handler{schema.guests};
  tRecKeyCache cache{&handler};

  // The cache gets only a pointer and no length, so the key must fill the whole field; shorter
  // text is padded with spaces.
  std::string Key(int16_t field, const std::string& text) {
    std::string key = text;
    key.resize(handler.GetPSchF(field)->GetFieldLength(), ' ');
    return key;
  }
  void Accept(int16_t field, const std::string& text, int32_t rec) {
    cache.Accept(field, Key(field, text).data(), rec);
  }
  int32_t Find(int16_t field, const std::string& text) {
    return cache.SearchInCache(field, Key(field, text).data());
  }
  bool Del(int16_t field, const std::string& text) {
    return cache.DelFromCache(field, Key(field, text).data());
  }
};

struct CacheCase {
  const char* name;
  std::function<void(CacheFixture&)> run;
};

const CacheCase kCases[] = {
    {"max size is clamped and 0 keeps nothing",
     [](CacheFixture& f) {
       EXPECT_EQ(f.cache.MaxSize(), 1000);
       f.cache.SetMaxSize(20000);
       // Limits are held between 0 and 16380. Going down to 0 also drops the entry already there,
       // and later accepts store nothing.
       EXPECT_EQ(f.cache.MaxSize(), 16380);
       f.Accept(kName, "ИВАНОВ", 1);
       f.cache.SetMaxSize(-5);
       EXPECT_EQ(f.cache.MaxSize(), 0);
       EXPECT_EQ(f.cache.Count(), 0);
       f.Accept(kName, "ПЕТРОВ", 2);
       EXPECT_EQ(f.cache.Count(), 0);
       EXPECT_EQ(f.Find(kName, "ПЕТРОВ"), -1);
     }},
    {"the least recently accepted entry is evicted at maximum 2",
     [](CacheFixture& f) {
       f.cache.SetMaxSize(2);
       f.Accept(kName, "А", 1);
       f.Accept(kName, "Б", 2);
       f.Accept(kName, "А", 11);  // renewed: Б is now the oldest
       f.Accept(kName, "В", 3);
       EXPECT_EQ(f.cache.Count(), 2);
       EXPECT_EQ(f.Find(kName, "А"), 11);
       EXPECT_EQ(f.Find(kName, "Б"), -1);
       EXPECT_EQ(f.Find(kName, "В"), 3);
       f.cache.SetMaxSize(1);  // shrinking evicts the oldest too
       EXPECT_EQ(f.Find(kName, "А"), -1);
       EXPECT_EQ(f.Find(kName, "В"), 3);
     }},
    {"a dropped entry leaves the eviction order",
     [](CacheFixture& f) {
       f.cache.SetMaxSize(2);
       f.Accept(kName, "А", 1);
       f.Accept(kName, "Б", 2);
       // The drop frees a place, so В goes in without an eviction. Г then needs one and takes Б;
       // were А still in the order, the wrong entry would be chosen.
       EXPECT_TRUE(f.Del(kName, "А"));
       f.Accept(kName, "В", 3);
       f.Accept(kName, "Г", 4);  // Б is the oldest left
       EXPECT_EQ(f.Find(kName, "Б"), -1);
       EXPECT_EQ(f.Find(kName, "В"), 3);
       EXPECT_EQ(f.Find(kName, "Г"), 4);
     }},
    {"the same key twice is one entry and keeps its stamp",
     [](CacheFixture& f) {
       f.Accept(kName, "ИВАНОВ", 1);
       int32_t counter = f.cache.TimeCounter();
       f.Accept(kName, "ИВАНОВ", 7);
       EXPECT_EQ(f.cache.Count(), 1);
       EXPECT_EQ(f.Find(kName, "ИВАНОВ"), 7);
       // The key is already the newest, so only its record number changes, from 1 to 7, and no
       // stamp is used up.
       EXPECT_EQ(f.cache.TimeCounter(), counter);
       EXPECT_EQ(f.cache.Entry(0).Stamp, tRecKeyCache::kFirstStamp);
     }},
    {"after the newest entry is dropped the next one is stamped anew",
     [](CacheFixture& f) {
       f.Accept(kName, "А", 1);
       f.Accept(kName, "Б", 2);
       EXPECT_TRUE(f.Del(kName, "Б"));
       EXPECT_FALSE(f.Del(kName, "Б"));
       f.Accept(kName, "А", 1);
       // А and Б took the first stamp and the next one. Dropping Б does not turn the counter back,
       // so А, though now alone, is not the holder of the latest stamp and gets the first plus 2,
       // leaving the counter at plus 3.
       EXPECT_EQ(f.cache.Entry(0).Stamp, tRecKeyCache::kFirstStamp + 2);
       EXPECT_EQ(f.cache.TimeCounter(), tRecKeyCache::kFirstStamp + 3);
       f.cache.ClearCache();
       EXPECT_EQ(f.cache.Count(), 0);
       EXPECT_EQ(f.cache.TimeCounter(), tRecKeyCache::kFirstStamp);
     }},
    {"two key fields keep apart entries of equal bytes",
     [](CacheFixture& f) {
       f.Accept(kName, "ABC", 1);
       f.Accept(kOsk, "ABC", 2);
       EXPECT_EQ(f.cache.Count(), 2);
       EXPECT_EQ(f.Find(kName, "ABC"), 1);
       EXPECT_EQ(f.Find(kOsk, "ABC"), 2);
       // The same text gives keys of 20 and 8 bytes, as the lengths follow the field. Dropping one
       // leaves the other.
       EXPECT_EQ(f.cache.Entry(0).KeyLength, f.Key(kName, "").size());
       EXPECT_EQ(f.cache.Entry(1).KeyLength, f.Key(kOsk, "").size());
       EXPECT_TRUE(f.Del(kOsk, "ABC"));
       EXPECT_EQ(f.Find(kName, "ABC"), 1);
     }},
    {"a field without length is never cached",
     [](CacheFixture& f) {
       // Called directly because Key() would need the length of a field that does not exist here.
       f.cache.Accept(99, "x", 1);
       EXPECT_EQ(f.cache.Count(), 0);
       EXPECT_EQ(f.cache.SearchInCache(99, "x"), -1);
     }},
};

TEST(RecKeyCache, Cases) {
  for (const CacheCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, so limits, entries and stamps do not carry over.
    CacheFixture f;
    c.run(f);
  }
}

}  // namespace
