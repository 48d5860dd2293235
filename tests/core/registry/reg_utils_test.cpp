#include "core/registry/reg_utils.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/registry/bfreg_node.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/fault_fs.h"
#include "tests/core/registry/registry_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

using regtest::Hex;
using regtest::OpenRegistry;
using regtest::ReadFile;
using regtest::WriteFile;

// Records the traversal: "+name@level/index" on enter, "-name" on leave.
class TRecorder : public TSBaseClass {
  KALO_CLASS(TRecorder, TSBaseClass)
 public:
  std::vector<std::string> log;
  void hnd_Enter(TComEvent& e) {
    auto* rec = static_cast<tEvent_regTraversing*>(e.Data);
    log.push_back("+" + rec->ItemDef.Name + "@" + rec->Node->GetLocation() + "/" +
                  std::to_string(rec->Index));
  }
  void hnd_Leave(TComEvent& e) {
    log.push_back("-" + static_cast<tEvent_regTraversing*>(e.Data)->ItemDef.Name);
  }
};

TEST(RegTraverserTest, DepthFirstWithEnterBeforeChildrenAndLeaveAfter) {
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> root(CreateBFReg(stream.get()));
  root->OpenNode("\\A\\B", true);
  WriteInteger(root.get(), "y", 1);
  root->OpenNode("\\A", false);
  WriteInteger(root.get(), "x", 1);
  root->OpenNode("\\A\\C", true);
  root->OpenNode("\\A", false);

  Owned<tRegTraverser> traverser(new tRegTraverser(root.get()));
  Owned<TRecorder> recorder(new TRecorder);
  InstallEventHandler(traverser.get(), kEvRegTraverseEnter,
                      TComEventHandler::Bind<&TRecorder::hnd_Enter>(recorder.get()));
  InstallEventHandler(traverser.get(), kEvRegTraverseLeave,
                      TComEventHandler::Bind<&TRecorder::hnd_Leave>(recorder.get()));
  traverser->Traverse();
  EXPECT_EQ(recorder->log,
            (std::vector<std::string>{"+A@\\A\\/0", "+B@\\A\\B\\/0", "+y@\\A\\B\\/1", "-y", "-B",
                                      "+C@\\A\\C\\/0", "-C", "+x@\\A\\/3", "-x", "-A"}));
  EXPECT_EQ(root->GetLocation(), "\\A\\");  // the start cursor stays where it was
}

// Counts the events and the deepest level reached (by the cursors seen).
class TCounter : public TSBaseClass {
  KALO_CLASS(TCounter, TSBaseClass)
 public:
  int enters = 0, leaves = 0;
  void hnd_Enter(TComEvent&) { ++enters; }
  void hnd_Leave(TComEvent&) { ++leaves; }
};

TEST(RegTraverserTest, DeepTreeNeedsNoDeepStack) {
  const int depth = 50000;
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> root(CreateBFReg(stream.get()));
  for (int i = 0; i < depth; ++i) root->OpenNode("n", true);
  WriteInteger(root.get(), "bottom", 1);
  root->OpenNode("\\", false);
  Owned<tRegTraverser> traverser(new tRegTraverser(root.get()));
  Owned<TCounter> counter(new TCounter);
  InstallEventHandler(traverser.get(), kEvRegTraverseEnter,
                      TComEventHandler::Bind<&TCounter::hnd_Enter>(counter.get()));
  InstallEventHandler(traverser.get(), kEvRegTraverseLeave,
                      TComEventHandler::Bind<&TCounter::hnd_Leave>(counter.get()));
  traverser->Traverse();
  EXPECT_EQ(counter->enters, depth + 2);  // the root, the nodes, the value
  EXPECT_EQ(counter->leaves, depth + 2);
}

TEST(RegTraverserTest, EnterHandlerThatRaisesStopsTheWalk) {
  struct Thrower {
    static void Enter(void* counter, TComEvent& e) {
      static_cast<TCounter*>(counter)->hnd_Enter(e);
      if (static_cast<TCounter*>(counter)->enters == 2) throw ERegException("stop");
    }
  };
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> root(CreateBFReg(stream.get()));
  root->OpenNode("\\A\\B", true);
  root->OpenNode("\\", false);
  Owned<tRegTraverser> traverser(new tRegTraverser(root.get()));
  Owned<TCounter> counter(new TCounter);
  InstallEventHandler(traverser.get(), kEvRegTraverseEnter,
                      ProcToEventHandler(counter.get(), &Thrower::Enter));
  InstallEventHandler(traverser.get(), kEvRegTraverseLeave,
                      TComEventHandler::Bind<&TCounter::hnd_Leave>(counter.get()));
  EXPECT_THROW(traverser->Traverse(), ERegException);
  EXPECT_EQ(counter->enters, 2);
  EXPECT_EQ(counter->leaves, 0);
}

TEST(RegPackHandlerTest, NeedsATargetAndATraverser) {
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> root(CreateBFReg(stream.get()));
  Owned<tRegTraverser> traverser(new tRegTraverser(root.get()));
  EXPECT_THROW(tRegPackHandler(nullptr, traverser.get()), ERegException);
  EXPECT_THROW(tRegPackHandler(root.get(), nullptr), ERegException);
}

// Adds up the path parts that one cursor walks or spells out: parts of
// opened paths and of returned locations.
class TNodePathCost : public TSBaseClass {
  KALO_CLASS(TNodePathCost, TSBaseClass)
 public:
  TNodePathCost(tRegNode* node, int64_t* parts) : parts_(parts) {
    InstallEventHandler(node, kEvRegOpenNode,
                        TComEventHandler::Bind<&TNodePathCost::hnd_Open>(this));
    InstallEventHandler(node, kEvRegNew, TComEventHandler::Bind<&TNodePathCost::hnd_New>(this));
    InstallEventHandler(node, kEvRegGetLocation,
                        TComEventHandler::Bind<&TNodePathCost::hnd_Location>(this));
  }
  void hnd_Open(TComEvent& e) {
    *parts_ += ParseRegPath(static_cast<tEvent_RegOpenNode*>(e.Data)->Path).Parts.size();
  }
  void hnd_New(TComEvent& e) {
    *parts_ += ParseRegPath(static_cast<tEvent_RegNew*>(e.Data)->Name).Parts.size();
  }
  void hnd_Location(TComEvent& e) {
    PassEvent(e);
    *parts_ += ParseRegPath(static_cast<tEvent_RegGetLocation*>(e.Data)->Location).Parts.size();
  }

 private:
  int64_t* parts_;
};

// The path parts of every cursor of the watched storages, the cursors that
// they create later included. (One watcher a cursor keeps the bus's
// bookkeeping short.)
class TPathCost : public TSBaseClass {
  KALO_CLASS(TPathCost, TSBaseClass)
 public:
  int64_t parts = 0;
  void WatchStorage(tRegStorage* storage) {
    InstallEventHandler(storage, kEvRegGetRegNode,
                        TComEventHandler::Bind<&TPathCost::hnd_GetRegNode>(this));
  }
  void WatchNode(tRegNode* node) { watchers_.emplace_back(new TNodePathCost(node, &parts)); }
  void hnd_GetRegNode(TComEvent& e) {
    PassEvent(e);
    WatchNode(static_cast<tEvent_RegGetRegNode*>(e.Data)->Node);
  }

 private:
  std::vector<Owned<TNodePathCost>> watchers_;
};

TEST(RegPackHandlerTest, CopyingAChainWalksEachPathPartOnce) {
  const int depth = 20000;
  // (A name with a leading blank cannot be a relative path: the handler
  // reaches it by its location, as NamesThatAreNotPathsAndDeepTreesSurvive
  // shows.)
  const std::string names[] = {"n", "trail ", "mid dle"};
  Owned<TMemoryStream> sourceStream(new TMemoryStream);
  Owned<tBFRegNode> source(CreateBFReg(sourceStream.get()));
  for (int i = 0; i < depth; ++i) {
    source->OpenNode(names[i % 3] + "\\", true);
    WriteInteger(source.get(), "v", i);
  }
  source->OpenNode("\\", false);
  Owned<TMemoryStream> targetStream(new TMemoryStream);
  Owned<tBFRegNode> target(CreateBFReg(targetStream.get()));
  Owned<TPathCost> cost(new TPathCost);
  cost->WatchStorage(source->GetStorage());
  cost->WatchStorage(target->GetStorage());
  cost->WatchNode(source.get());
  cost->WatchNode(target.get());
  {
    Owned<tRegTraverser> traverser(new tRegTraverser(source.get()));
    Owned<tRegPackHandler> handler(new tRegPackHandler(target.get(), traverser.get()));
    traverser->Traverse();
  }
  // Linear in the elements; a walk from the root per element would be about
  // depth * depth / 2 parts.
  EXPECT_LE(cost->parts, 4 * depth);
  cost.reset();
  for (int i = 0; i < depth; ++i) {
    target->OpenNode(names[i % 3] + "\\", false);
    ASSERT_EQ(ReadInteger(target.get(), "v"), i) << "level " << i;
  }
  Owned<tRegSelection> bottom(target->CreateSnapshot());
  EXPECT_EQ(bottom->GetCount(), 1);
}

class PackTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_ / "net.cnf"; }
  TempDir dir_;
};

TEST_F(PackTest, EmptyNodeByteForByte) {
  {
    OpenRegistry reg(path());
    WriteInteger(reg.root(), "gone", 1);
    reg.root()->OpenNode("E", true);
    reg.root()->OpenNode("\\", false);
    reg.root()->Delete("gone");
    reg.Close();
  }
  Pack(path());
  EXPECT_EQ(ReadFile(path()),
            Hex("04 00 00 00 | 03 01 00 00 00 5C 01 | 03 01 00 00 00 45 01 04 | 04"));
  EXPECT_EQ(ReadFile(path() + ".copy"), "");  // no copy left behind
}

TEST_F(PackTest, TenThousandValuesPackSmallerAndEqual) {
  auto write = [&](int round) {
    OpenRegistry reg(path());
    for (int n = 0; n < 10; ++n) {
      reg.root()->OpenNode("\\node" + std::to_string(n), true);
      for (int i = 0; i < 1000; ++i) WriteInteger(reg.root(), "v" + std::to_string(i), i * round);
    }
    reg.root()->OpenNode("\\node0\\empty", true);
    reg.Close();
  };
  write(1);
  write(3);  // every value rewritten: the first records are garbage now
  size_t before = ReadFile(path()).size();
  Pack(path());
  EXPECT_LT(ReadFile(path()).size(), before * 2 / 3);
  OpenRegistry reg(path());
  for (int n = 0; n < 10; ++n) {
    reg.root()->OpenNode("\\node" + std::to_string(n), false);
    for (int i = 0; i < 1000; ++i)
      ASSERT_EQ(ReadInteger(reg.root(), "v" + std::to_string(i)), i * 3);
  }
  EXPECT_TRUE(reg.root()->TryOpenNode("\\node0\\empty"));
}

TEST_F(PackTest, NamesThatAreNotPathsAndDeepTreesSurvive) {
  {
    OpenRegistry reg(path());
    reg.root()->OpenNode("\\ a", true);  // beside "a": a trimmed path would merge them
    WriteInteger(reg.root(), "v", 1);
    reg.root()->OpenNode("\\a", true);
    WriteInteger(reg.root(), "v", 2);
    reg.root()->OpenNode("\\deep", true);
    for (int i = 0; i < 20000; ++i) reg.root()->OpenNode("n", true);
    WriteInteger(reg.root(), "v", 3);
    reg.Close();
  }
  Pack(path());
  OpenRegistry reg(path());
  reg.root()->OpenNode("\\ a", false);
  EXPECT_EQ(ReadInteger(reg.root(), "v"), 1);
  reg.root()->OpenNode("\\a", false);
  EXPECT_EQ(ReadInteger(reg.root(), "v"), 2);
  reg.root()->OpenNode("\\deep", false);
  for (int i = 0; i < 20000; ++i) reg.root()->OpenNode("n", false);
  EXPECT_EQ(ReadInteger(reg.root(), "v"), 3);
}

// Logs the renames and folder syncs, and can fail the folder sync.
class TRecordingFs : public os::FaultFileSystem {
 public:
  std::vector<std::string> log;
  int syncDirError = 0;
  int Rename(const std::string& from, const std::string& to, bool replace) override {
    log.push_back("rename " + to);
    return FaultFileSystem::Rename(from, to, replace);
  }
  int SyncDir(const std::string& path) override {
    log.push_back("sync " + path);
    return syncDirError != 0 ? syncDirError : FaultFileSystem::SyncDir(path);
  }
};

TEST_F(PackTest, PackedFileSurvivesACrash) {
  TRecordingFs fs;
  os::ScopedFileSystem scoped(&fs);
  {
    OpenRegistry reg(path());
    WriteInteger(reg.root(), "v", 1);
    WriteInteger(reg.root(), "v", 2);
    reg.Close();
  }
  fs.log.clear();
  Pack(path());
  // The copy was made durable before the rename (a copy never synced would
  // vanish in the crash), and the rename after it.
  EXPECT_EQ(fs.log, (std::vector<std::string>{"rename " + path(), "sync " + dir_.path()}));
  fs.SimulateCrash();
  EXPECT_EQ(ReadFile(path()), Hex("0D 00 00 00 | 02 04 00 00 00 02 00 00 00 |"
                                  "03 01 00 00 00 5C 01 03 01 00 00 00 76 02 04 00 00 00 04"));
}

TEST_F(PackTest, FailingFolderSyncRaises) {
  OpenRegistry(path()).Close();
  TRecordingFs fs;
  os::ScopedFileSystem scoped(&fs);
  fs.syncDirError = EIO;
  EXPECT_THROW(Pack(path()), EOSError);
  EXPECT_EQ(std::fopen((path() + ".copy").c_str(), "r"), nullptr);
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Kills its process when a pack is about to rename its copy into place.
class TKillAtRename : public os::FaultFileSystem {
 public:
  int Rename(const std::string&, const std::string&, bool) override {
    kill(getpid(), SIGKILL);
    return EIO;
  }
};

TEST_F(PackTest, CopiesOfKilledPacksAreRemovedButNotCopiesInUse) {
  {
    OpenRegistry reg(path());
    WriteInteger(reg.root(), "v", 1);
    WriteInteger(reg.root(), "v", 2);
    reg.Close();
  }
  ChildProcess killedPack([&] {
    TKillAtRename fs;
    os::ScopedFileSystem scoped(&fs);
    Pack(path());
  });
  ASSERT_EQ(killedPack.Join(), 128 + SIGKILL);
  ASSERT_TRUE(Exists(path() + ".copy"));  // what the killed pack left
  WriteFile(path() + ".copy.12", "older leftover");
  WriteFile(path() + ".copyx", "not a copy name");
  WriteFile(path() + ".copy.1a", "not a copy name");
  // A live pack elsewhere holds its copy open without sharing.
  ChildProcess livePack([&](ChildProcess& self) {
    TFileStream copy(path() + ".copy.0", fmCreate);
    self.Ready();
    self.AwaitRelease();
  });
  ASSERT_TRUE(livePack.WaitReady());
  Pack(path());
  EXPECT_FALSE(Exists(path() + ".copy"));  // removed, then used and renamed into place
  EXPECT_FALSE(Exists(path() + ".copy.12"));
  EXPECT_TRUE(Exists(path() + ".copy.0"));
  EXPECT_TRUE(Exists(path() + ".copyx"));
  EXPECT_TRUE(Exists(path() + ".copy.1a"));
  livePack.Release();
  EXPECT_EQ(livePack.Join(), 0);
  OpenRegistry reg(path());
  EXPECT_EQ(ReadInteger(reg.root(), "v"), 2);
}

TEST_F(PackTest, Failures) {
  try {
    Pack(dir_ / "missing.mbr");
    FAIL();
  } catch (const ERegException& e) {
    EXPECT_EQ(std::string(e.what()), "Ошибка. Невозможно открыть файл реестра \"" +
                                         (dir_ / "missing.mbr") + "\" для упаковки.");
  }
  EXPECT_EQ(std::fopen((dir_ / "missing.mbr").c_str(), "r"), nullptr);

  {
    OpenRegistry reg(path());
    for (int i = 0; i < 200; ++i) WriteAscii(reg.root(), "v" + std::to_string(i), "value");
    reg.Close();
  }
  const std::string original = ReadFile(path());
  {
    OpenRegistry busy(path());  // another open stream: Pack cannot have the file
    EXPECT_ANY_THROW(Pack(path()));
  }
  EXPECT_EQ(ReadFile(path()), original);
  os::FaultFileSystem fs;
  {
    os::ScopedFileSystem scoped(&fs);
    fs.SetFreeSpace(1000);  // the copy does not fit
    EXPECT_ANY_THROW(Pack(path()));
  }
  EXPECT_EQ(ReadFile(path()), original);
  EXPECT_EQ(std::fopen((path() + ".copy").c_str(), "r"), nullptr);
}

}  // namespace
