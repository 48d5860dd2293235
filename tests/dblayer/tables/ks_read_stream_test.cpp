// The rows a table object reads ahead: the same rows as one read at a time
// in sequence, after jumps, after the engine reader was moved elsewhere and
// after the selection changed; another station's committed change is read
// once the table refreshes its selection.
#include "dblayer/tables/ks_read_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dblayer/tables/ks_table.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/child_process.h"

namespace {

using dbtest::EngineDb;

constexpr int kRecords = 300;  // several runs ahead at MAIN's row length

std::string Name(tTable* t) {
  const char* text = t->Record()->GetFieldAddr(t->Record()->FieldFromName("NAME"));
  std::string name(text, strnlen(text, 20));
  return name.substr(0, name.find_last_not_of(' ') + 1);
}

std::string At(tTable* t, int32_t n) {
  t->ItemGet(n);
  return Name(t);
}

void Fill(tTabSelect* t) {
  for (int i = 1; i <= kRecords; ++i) {
    EngineDb::Add(t, {{"ID", i}}, {{"NAME", ("N" + std::to_string(i)).c_str()}});
  }
}

void Rename(tTabSelect* t, int32_t recNo, const char* name) {
  t->phItemGet(recNo);
  std::string value(21, '\0');
  std::memcpy(value.data(), name, std::strlen(name));
  t->Record()->SetField(t->Record()->FieldFromName("NAME"), value.data());
  t->NotConvertEdit = true;
  t->EditDomain(recNo);
}

TEST(KsReadAhead, RowsReadAheadAreTheRowsOfTheSelection) {
  EngineDb e;
  tTabSelect* t = e.Table("MAIN");
  Fill(t);
  ASSERT_EQ(t->tItemNum(), kRecords);
  ASSERT_LT(static_cast<int32_t>(t->RowBytes()) * kRecords, 2 * tksReadStream::kMaxAheadBytes);
  for (int32_t n = 1; n <= kRecords; ++n) ASSERT_EQ(At(t, n), "N" + std::to_string(n)) << n;
  // Jumps back and forth, each then followed by a few reads in sequence.
  for (int32_t n : {250, 3, 120, 300, 1, 299}) {
    for (int32_t k = n; k <= std::min(n + 3, kRecords); ++k)
      EXPECT_EQ(At(t, k), "N" + std::to_string(k)) << k;
  }
  // The engine reader moved for a record number between two reads.
  EXPECT_EQ(At(t, 10), "N10");
  t->tGotoNum(40);
  EXPECT_EQ(t->ConvPosToFiz(), 40);
  EXPECT_EQ(At(t, 11), "N11");
  // Its own write, and a new selection, are read at once.
  Rename(t, 12, "ZZ");
  EXPECT_EQ(At(t, 12), "ZZ");
  EXPECT_EQ(At(t, 13), "N13");
  const int32_t from = 200;
  t->KeySelect(opAnd, ftGreatEqual, "ID", &from);
  ASSERT_EQ(t->tItemNum(), 101);
  EXPECT_EQ(At(t, 1), "N200");
  EXPECT_EQ(At(t, 101), "N300");
}

TEST(KsReadAhead, ARowChangedByAnotherStationIsReadAfterTheRefresh) {
  TempDir dir;
  {
    EngineDb make(dir.path(), "S0", true);
    Fill(make.Table("MAIN"));
  }
  ChildProcess child([&](ChildProcess& self) {
    EngineDb e(dir.path(), "S2", false);
    self.Ready();
    self.AwaitRelease();
    Rename(e.Table("MAIN"), 5, "ZZ");
  });
  EngineDb e(dir.path(), "S1", false);
  tTabSelect* t = e.Table("MAIN");
  for (int32_t n = 1; n <= 8; ++n) ASSERT_EQ(At(t, n), "N" + std::to_string(n));
  ASSERT_TRUE(child.WaitReady());
  child.Release();
  ASSERT_EQ(child.Join(), 0);
  EXPECT_TRUE(t->Touch());
  for (int32_t n = 1; n <= 8; ++n) EXPECT_EQ(At(t, n), n == 5 ? "ZZ" : "N" + std::to_string(n)) << n;
}

}  // namespace
