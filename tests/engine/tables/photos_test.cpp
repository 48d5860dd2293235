#include "engine/tables/photos.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tests/engine/tables/index_fixture.h"
#include "tests/engine/tables/journal_fixture.h"
#include "tests/engine/tables/journal_model.h"
#include "tests/support/child_process.h"

namespace {

using PhotosTest = JournalTest;

tDiffState State(const Journal& j, const Journal::Moment& m) {
  tDiffState s;
  s.Total = m.total;
  s.Added = m.total - j.n;
  s.Deleted = m.deleted;
  s.Changed = m.images - s.Added;
  return s;
}

// The snapshot's arrays as one set.
tDiffArrays& Flat(tDiffPart* p) {
  tDiffArrays* a = nullptr;
  EXPECT_EQ(p->Runs.Flatten(a), 0);
  return *a;
}

tDiffState Counts(int32_t total, int32_t added, int32_t deleted, int32_t changed) {
  tDiffState s;
  s.Total = total;
  s.Added = added;
  s.Deleted = deleted;
  s.Changed = changed;
  return s;
}

// Snapshots of equal journal size are one; the largest stays unheld,
// smaller ones go with their last holder.
TEST_F(PhotosTest, EqualJournalsShareOneSnapshot) {
  tPhotoList list;
  tDiffPart* a = list.PhotoFromHead(Counts(10, 0, 1, 2));
  tDiffPart* b = list.PhotoFromHead(Counts(10, 0, 2, 1));  // same size: 3 entries
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount, 2);
  tDiffPart* small = list.PhotoFromHead(Counts(10, 0, 0, 1));
  tDiffPart* large = list.PhotoFromHead(Counts(12, 2, 1, 2));
  ASSERT_EQ(list.Items(), (std::vector<tDiffPart*>{large, a, small}));
  // Freeing one holder leaves the other's snapshot intact.
  list.Assign(b, nullptr);
  EXPECT_EQ(a->RefCount, 1);
  EXPECT_EQ(list.Items().size(), 3u);
  // Assigning a copy of a snapshot takes the list's equal one.
  tDiffPart copy(a->State);
  tDiffPart* held = nullptr;
  list.Assign(held, &copy);
  EXPECT_EQ(held, a);
  EXPECT_EQ(a->RefCount, 2);
  list.Assign(held, nullptr);
  list.Assign(small, nullptr);
  EXPECT_EQ(list.Items(), (std::vector<tDiffPart*>{large, a}));
  list.Assign(large, nullptr);
  ASSERT_EQ(list.Items().size(), 2u);
  EXPECT_EQ(list.Items()[0]->RefCount, 0);
}

// 50,000 random changes, ten snapshots built in random order on whatever
// smaller one is built, while another process keeps appending entries to
// the journal beyond them: each snapshot's arrays equal its moment's model.
TEST_F(PhotosTest, ArraysOfTenSnapshotsMatchTheModelWhileTheJournalGrows) {
  Journal j;
  const std::vector<Journal::Moment> moments = RandomJournal(j, 2000, 50000, 5000, 21);
  tDBFile* kdn = Write(j);
  const std::string path = dir_ / "T.KDN";
  ChildProcess writer([&](ChildProcess& self) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return 1;
    char e[6];
    self.Ready();
    for (int32_t i = 0; i < 200000; ++i) {
      SetDiffer(e, 1 + i % 100, 0);
      if (write(fd, e, 6) != 6) return 2;
    }
    close(fd);
    return 0;
  });
  ASSERT_TRUE(writer.WaitReady());
  tPhotoList list;
  std::vector<tDiffPart*> held;
  for (const Journal::Moment& m : moments) held.push_back(list.PhotoFromHead(State(j, m)));
  std::vector<size_t> order(moments.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(3));
  for (size_t k : order) {
    SCOPED_TRACE(k);
    int32_t pos = 0;
    const tKsStatus st = list.BuildDiffViles(held[k], kdn, 0, pos);
    ASSERT_EQ(st, 0);
    EXPECT_TRUE(held[k]->Built);
    ExpectModel(Flat(held[k]), moments[k]);
    // Built already: a lookup reads the arrays.
    const int32_t r = moments[k].latest.begin()->first;
    EXPECT_EQ(list.BuildDiffViles(held[k], kdn, r, pos), 0);
    EXPECT_EQ(pos, moments[k].latest.begin()->second + kDiffImageBit);
  }
  EXPECT_EQ(writer.Join(), 0);
  for (tDiffPart*& p : held) list.Assign(p, nullptr);
  amClose(kdn);
}

// A table object looks at its table after every write: 4,000 snapshots,
// one per entry, each built on the one before, which is then let go (its
// runs live on in the later ones). Every snapshot answers lookups as its
// moment's model does, holds a logarithmic number of runs, and one held
// from early on keeps its own arrays while the later ones merge theirs.
TEST_F(PhotosTest, ASnapshotAfterEveryWriteSharesTheRunsBeforeIt) {
  Journal j;
  const std::vector<Journal::Moment> moments = RandomJournal(j, 500, 4000, 1, 17);
  tDBFile* kdn = Write(j);
  tPhotoList list;
  std::mt19937 rng(5);
  tDiffPart* early = nullptr;
  tDiffPart* previous = nullptr;
  for (size_t k = 0; k < moments.size(); ++k) {
    SCOPED_TRACE(k);
    const Journal::Moment& m = moments[k];
    tDiffPart* photo = list.PhotoFromHead(State(j, m));
    int32_t pos = 0;
    const int32_t probe = static_cast<int32_t>(rng() % static_cast<uint32_t>(m.total)) + 1;
    const tKsStatus st = list.BuildDiffViles(photo, kdn, probe, pos);
    if (m.gone.count(probe) != 0) {
      ASSERT_EQ(st, kKsRecordsDeleted);
    } else {
      ASSERT_EQ(st, 0);
      ASSERT_EQ(pos, m.latest.count(probe) != 0 ? m.latest.at(probe) + kDiffImageBit : probe);
    }
    // Sizes falling by more than four times from run to run.
    ASSERT_LE(photo->Runs.Count(), static_cast<size_t>(std::log2(m.entries + 1) / 2) + 2);
    if (k == 100) {
      early = photo;
    } else if (previous != nullptr && previous != early) {
      list.Assign(previous, nullptr);
    }
    previous = photo;
    if (k % 1000 == 999) ExpectModel(Flat(photo), m);
  }
  ExpectModel(Flat(early), moments[100]);
  for (const auto& [r, p] : moments[100].latest) {
    int32_t pos = 0;
    ASSERT_EQ(list.BuildDiffViles(early, kdn, r, pos), 0);
    ASSERT_EQ(pos, p + kDiffImageBit);
  }
  list.Assign(early, nullptr);
  list.Assign(previous, nullptr);
  amClose(kdn);
  EXPECT_EQ(TempFiles(), 0);
}

// A rollback gives the snapshots made inside the transaction the counts
// from before it; a commit clears their transaction id.
TEST_F(PhotosTest, RollbackAndCommitOfATransaction) {
  Journal j;
  j.now.total = 10;
  j.Change(3);
  const Journal::Moment before = j.now;
  j.Delete(3);
  j.Add();
  tDBFile* kdn = Write(j);
  const TRID trid = MakeTrid(7, 1000);
  tPhotoList list;
  tDiffPart* committed = list.PhotoFromHead(State(j, before));
  tDiffState inside = State(j, j.now);
  inside.Trid = trid;
  tDiffPart* made = list.PhotoFromHead(inside);
  int32_t pos = 0;
  EXPECT_EQ(list.BuildDiffViles(made, kdn, 3, pos), kKsRecordsDeleted);
  list.RollBackPhoto(State(j, before), trid);
  EXPECT_FALSE(made->Built);
  EXPECT_EQ(made->State.EntryCount(), 1);
  EXPECT_EQ(list.BuildDiffViles(made, kdn, 3, pos), 0);
  EXPECT_EQ(pos, 1 + kDiffImageBit);

  tDiffState again = State(j, j.now);
  again.Trid = trid;
  tDiffPart* later = list.PhotoFromHead(again);
  list.CommitPhoto(trid);
  EXPECT_TRUE(later->State.Trid == TRID());
  for (tDiffPart* p : {committed, made, later}) list.Assign(p, nullptr);
  amClose(kdn);
}

// The largest snapshot stays unheld; once a larger one comes, it stays
// only while it is the built snapshot the others can be built on.
TEST_F(PhotosTest, PackingKeepsWhatReadersCanBuildOn) {
  Journal j;
  const std::vector<Journal::Moment> moments = RandomJournal(j, 100, 400, 100, 4);
  tDBFile* kdn = Write(j);
  tPhotoList list;
  int32_t pos = 0;
  tDiffPart* first = list.PhotoFromHead(State(j, moments[0]));
  tDiffPart* const base = first;
  ASSERT_EQ(list.BuildDiffViles(first, kdn, 0, pos), 0);
  list.Assign(first, nullptr);
  ASSERT_EQ(list.Items(), std::vector<tDiffPart*>{base});
  // Not built, unheld and not the largest: gone at once.
  tDiffPart* unbuilt = list.PhotoFromHead(State(j, moments[1]));
  tDiffPart* larger = list.PhotoFromHead(State(j, moments[2]));
  list.Assign(unbuilt, nullptr);
  EXPECT_EQ(list.Items(), (std::vector<tDiffPart*>{larger, base}));
  // Built on the old largest; then the old one is no longer needed.
  ASSERT_EQ(list.BuildDiffViles(larger, kdn, 0, pos), 0);
  ExpectModel(Flat(larger), moments[2]);
  EXPECT_EQ(list.Items(), std::vector<tDiffPart*>{larger});
  list.Assign(larger, nullptr);
  amClose(kdn);
}

class MakePhotoTest : public IndexTest {};

// Two results taken with no journal change between them share one snapshot
// of the table's committed state.
TEST_F(MakePhotoTest, ResultsWithoutChangesShareTheSnapshot) {
  CreateTable({Elem("K", 0, 4, 0, 7, 1)});
  PutParts(5, {IndexBlock({{Int32Key(1), 1},
                           {Int32Key(2), 2},
                           {Int32Key(3), 3},
                           {Int32Key(4), 4},
                           {Int32Key(5), 5}},
                          4, PageByte(1))});
  ASSERT_EQ(Open(kOpenShared), 0);
  tDiffPart* a = nullptr;
  tDiffPart* b = nullptr;
  ASSERT_EQ(amMakePhoto(Table(), a), 0);
  ASSERT_EQ(amMakePhoto(Table(), b), 0);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a->RefCount, 2);
  EXPECT_EQ(a->State.Total, 5);
  int32_t pos = 0;
  EXPECT_EQ(Table().Photos().BuildDiffViles(a, Table().File(kKindNumbers), 3, pos), 0);
  EXPECT_EQ(pos, 3);
  EXPECT_TRUE(a->Built);
  Table().Photos().Assign(a, nullptr);
  Table().Photos().Assign(b, nullptr);
}

// Snapshots taken inside a transaction carry its id: a rollback gives them
// the counts from before it, a commit clears the id.
TEST(PhotosInTransactionTest, RollbackResetsAndCommitClears) {
  TempDir dir;
  TransContext tm(dir.path(), "ST", 5, 1, 1);
  ASSERT_EQ(tm.Start(), 0);
  tTabHandle h = nullptr;
  ASSERT_EQ(CreateSample(dir / "T", h), 0);
  tTab* t = *h;
  std::string before = SampleRecord("Before", 1);
  ASSERT_EQ(WriteRecord(t, before), 0);
  tTab* one[] = {t};
  tTrans* tr = nullptr;
  ASSERT_EQ(tm.Manager().StartTrans(one, 1, tr), 0);
  const TRID id = tr->Id();
  std::string in = SampleRecord("In", 2);
  ASSERT_EQ(WriteRecord(t, in), 0);
  tDiffPart* inside = nullptr;
  ASSERT_EQ(amMakePhoto(*t, inside), 0);
  EXPECT_EQ(inside->State.Total, 2);
  EXPECT_TRUE(inside->State.Trid == id);
  int32_t pos = 0;
  ASSERT_EQ(t->Photos().BuildDiffViles(inside, t->File(kKindNumbers), 2, pos), 0);
  EXPECT_EQ(pos, 2 + kDiffImageBit);
  ASSERT_EQ(tm.Manager().FinishTrans(tr, false), 0);
  EXPECT_EQ(inside->State.Total, 1);
  EXPECT_FALSE(inside->Built);
  ASSERT_EQ(t->Photos().BuildDiffViles(inside, t->File(kKindNumbers), 1, pos), 0);
  EXPECT_EQ(pos, 1 + kDiffImageBit);

  ASSERT_EQ(tm.Manager().StartTrans(one, 1, tr), 0);
  ASSERT_EQ(WriteRecord(t, in), 0);
  tDiffPart* kept = nullptr;
  ASSERT_EQ(amMakePhoto(*t, kept), 0);
  EXPECT_FALSE(kept->State.Trid == TRID());
  ASSERT_EQ(tm.Manager().FinishTrans(tr, true), 0);
  EXPECT_TRUE(kept->State.Trid == TRID());
  EXPECT_EQ(kept->State.Total, 2);
  t->Photos().Assign(inside, nullptr);
  t->Photos().Assign(kept, nullptr);
  ASSERT_EQ(amTableClose(h), 0);
}

}  // namespace
