/*
 * Pins down the binary registry's file format byte by byte and what survives failed writes, killed
 * processes and rival writers. The four-byte header holds the position of the last committed tree
 * image, 0 before the first commit. Value records are appended as values are written, while the
 * tree stays in memory until a commit appends a new image and then rewrites the header; until that
 * last step a reopened file shows the previous tree. Tests therefore often write in one session,
 * break or close it, and judge the result by opening the file again.
 */
#include "core/registry/bfreg_storage.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "core/registry/bfreg_node.h"
#include "core/streams/stream_wrapper.h"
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

const char* const kCorrupt = "Испорченный файл бинарного реестра (mbr)";

// The committed image of a new registry: the root "\" with no children.
const std::string kEmptyFile = Hex("04 00 00 00 | 03 01 00 00 00 5C 01 04");

// Gives the registry's message, or "opened", so a file accepted by mistake fails the comparison.
// Exceptions of other types are not caught and fail the test.
std::string OpenError(const std::string& path) {
  try {
    OpenRegistry reg(path);
  } catch (const ERegException& e) {
    return e.what();
  }
  return "opened";
}

class BFRegFileTest : public ::testing::Test {
 protected:
  std::string path() const { return dir_ / "test.mbr"; }
  TempDir dir_;
};

TEST_F(BFRegFileTest, NewRegistryAndFirstValueByteForByte) {
  // Image bytes: 03 starts a name, given as length and characters, and is followed by 01 for a
  // node or by 02 and a record position for a value. A 01 standing where a name would start is a
  // node whose name is found at the given position. 04 ends a node's children.
  OpenRegistry(path()).Close();
  EXPECT_EQ(ReadFile(path()), kEmptyFile);

  // This second session finds a committed image at 4, so it appends at 12 and leaves those bytes
  // in place; the header moves from 4 to 0x15, which is 21.
  OpenRegistry reg(path());
  WriteInteger(reg.root(), "A", 5);
  reg.Close();
  // The value record is appended at 12; the second image at 21 refers to "\"
  // by its position 5 and defines "A" (its length field lands at 27).
  EXPECT_EQ(ReadFile(path()), Hex("15 00 00 00 | 03 01 00 00 00 5C 01 04 |"
                                  "02 04 00 00 00 05 00 00 00 |"
                                  "01 05 00 00 00 | 03 01 00 00 00 41 02 0C 00 00 00 | 04"));
}

TEST_F(BFRegFileTest, RewritingAppendsAndReferencesTheLastRecord) {
  OpenRegistry reg(path());
  WriteInteger(reg.root(), "A", 1);
  WriteInteger(reg.root(), "A", 2);
  reg.Close();
  std::string bytes = ReadFile(path());
  // Header, "\" (6 bytes from 4), two records of 9 bytes at 4 and 13, image.
  EXPECT_EQ(bytes.substr(4, 18), Hex("02 04 00 00 00 01 00 00 00 02 04 00 00 00 02 00 00 00"));
  // The tail is the record position 13 and the closing 04. The first record, at 4, stays in the
  // file but is no longer referred to.
  EXPECT_EQ(bytes.substr(bytes.size() - 5), Hex("0D 00 00 00 04"));
  OpenRegistry again(path());
  EXPECT_EQ(ReadInteger(again.root(), "A"), 2);
}

TEST_F(BFRegFileTest, EveryValueTypeSurvivesReopening) {
  const std::string text(1000, 'ж');
  const std::string binary("\x00\x01\xFF\x00", 4);
  {
    OpenRegistry reg(path());
    tBFRegNode* root = reg.root();
    root->OpenNode("\\Типы\\Все", true);
    WriteInteger(root, "int", -123456);
    WriteFloat(root, "float", 3.25);
    WriteBoolean(root, "bool", true);
    WriteAscii(root, "ascii", "Строка");
    WriteText(root, "text", text);
    Owned<TMemoryStream> source(new TMemoryStream);
    source->WriteBuffer(binary.data(), 4);
    WriteBinary(root, "binary", source.get());
    root->PutData("component", kRegTypeComponent, "TPF0\x01", 5);
    // A node without children has no record at all, so it survives only if the image itself lists
    // it.
    root->OpenNode("Пустой", true);
    reg.Close();
  }
  OpenRegistry reg(path());
  tBFRegNode* root = reg.root();
  root->OpenNode("\\Типы\\Все", false);
  EXPECT_EQ(ReadInteger(root, "int"), -123456);
  EXPECT_EQ(ReadFloat(root, "float"), 3.25);
  EXPECT_TRUE(ReadBoolean(root, "bool"));
  EXPECT_EQ(ReadAscii(root, "ascii"), "Строка");
  EXPECT_EQ(ReadText(root, "text"), text);
  Owned<TStream> value(ReadBinary(root, "binary"));
  EXPECT_EQ(ReadText(value.get()), binary);
  char component[5];
  root->GetData("component", kRegTypeComponent, component, 5);
  EXPECT_EQ(std::string(component, 5), "TPF0\x01");
  tRegItemDef def;
  ASSERT_TRUE(root->FindItemDef("Пустой", def, 0));
  EXPECT_EQ(def.TypeId, kRegTypeNode);
}

TEST_F(BFRegFileTest, NamesDifferingByCaseAndHyphenAreAllFound) {
  // If hyphens were ignored, "ab", "a-b", "-ab" and "ab-" would be one child and "ab" would read 7
  // instead of 1; ignoring case would merge others the same way.
  const char* names[] = {"ab", "AB", "Ab", "aB", "a-b", "-ab", "ab-", "a-B", "яб", "Яб", "я-б"};
  {
    OpenRegistry reg(path());
    int v = 0;
    for (const char* n : names) WriteInteger(reg.root(), n, ++v);
    reg.Close();
  }
  OpenRegistry reg(path());
  int v = 0;
  for (const char* n : names) EXPECT_EQ(ReadInteger(reg.root(), n), ++v) << n;
}

TEST_F(BFRegFileTest, ChildrenStoredInAnotherOrderAreSortedOnLoad) {
  // Root children stored as "b", "-a", "a", "B": not the registry's order.
  // Values: records at 4, 13, 22, 31 holding 1, 2, 3, 4.
  std::string values;
  for (int i = 1; i <= 4; ++i) values += Hex("02 04 00 00 00") + std::string{char(i), 0, 0, 0};
  std::string image = Hex("03 01 00 00 00 5C 01") +                         //
                      Hex("03 01 00 00 00 62 02 04 00 00 00") +             //  b -> 1
                      Hex("03 02 00 00 00 2D 61 02 0D 00 00 00") +          // -a -> 2
                      Hex("03 01 00 00 00 61 02 16 00 00 00") +             //  a -> 3
                      Hex("03 01 00 00 00 42 02 1F 00 00 00") + Hex("04");  //  B -> 4
  std::string header = Hex("28 00 00 00");  // 4 + 36 bytes of records
  WriteFile(path(), header + values + image);
  // Each name must lead to its own record: a search that relies on the registry's order could miss
  // children left in the stored order.
  OpenRegistry reg(path());
  EXPECT_EQ(ReadInteger(reg.root(), "b"), 1);
  EXPECT_EQ(ReadInteger(reg.root(), "-a"), 2);
  EXPECT_EQ(ReadInteger(reg.root(), "a"), 3);
  EXPECT_EQ(ReadInteger(reg.root(), "B"), 4);
}

TEST_F(BFRegFileTest, CorruptFilesAreRefused) {
  struct Row {
    const char* what;
    std::string bytes;
  };
  // The length 0xFFFFFFF0 reads as -16 if taken as signed, so a signed comparison with the file
  // size would let it pass. The image cut short lacks only its closing 04.
  const Row rows[] = {
      {"tag other than node or value", Hex("04 00 00 00 03 01 00 00 00 5C 07 04")},
      {"image cut short", Hex("04 00 00 00 03 01 00 00 00 5C 01")},
      {"name longer than the file", Hex("04 00 00 00 03 F0 FF FF FF 5C 01 04")},
      {"name position beyond the end", Hex("04 00 00 00 01 00 00 00 7F 04")},
      {"value record beyond the end",
       Hex("04 00 00 00 03 01 00 00 00 5C 01 03 01 00 00 00 41 02 00 10 00 00 04")},
      {"root is a value", Hex("04 00 00 00 03 01 00 00 00 5C 02 04 00 00 00")},
      {"end mark at the top", Hex("04 00 00 00 04")},
      {"two children of one name",
       Hex("04 00 00 00 03 01 00 00 00 5C 01 03 01 00 00 00 41 01 04 01 0B 00 00 00 04 04")},
      // Node names must be paths' parts: a node named "\" would make every
      // walk by path re-enter the root.
      {"node named like the root", Hex("04 00 00 00 03 01 00 00 00 5C 01 01 05 00 00 00 04 04")},
      {"node with an empty name", Hex("04 00 00 00 03 01 00 00 00 5C 01 03 00 00 00 00 01 04 04")},
      {"node name holding the separator",
       Hex("04 00 00 00 03 01 00 00 00 5C 01 03 03 00 00 00 61 5C 62 01 04 04")},
  };
  for (const Row& r : rows) {
    WriteFile(path(), r.bytes);
    EXPECT_EQ(OpenError(path()), kCorrupt) << r.what;
  }
  // A value whose record claims more bytes than the file holds.
  WriteFile(path(), Hex("09 00 00 00 02 FF FF FF 7F | 03 01 00 00 00 5C 01 03 01 00 00 00 41 02 "
                        "04 00 00 00 04"));
  // Loading checks that the record position lies within the file, not the length stored there, so
  // the open succeeds. The length 0x7FFFFFFF is found out when the item is looked up.
  OpenRegistry reg(path());
  tRegItemDef def;
  EXPECT_THROW(reg.root()->FindItemDef("A", def, 0), ERegException);
}

TEST_F(BFRegFileTest, FileNeverCommittedIsAnEmptyRegistry) {
  // The zero header alone, and followed by value records of a writer that
  // never committed.
  for (const std::string& bytes :
       {Hex("00 00 00 00"), Hex("00 00 00 00 | 02 04 00 00 00 07 00 00 00 | 02 01 00")}) {
    // The second variant ends in a cut-off record, 02 01 00, as a writer stopped in the middle
    // leaves it.
    WriteFile(path(), bytes);
    {
      OpenRegistry reg(path());
      Owned<tRegSelection> children(reg.root()->CreateSnapshot());
      EXPECT_EQ(children->GetCount(), 0);
      EXPECT_FALSE(reg.storage()->Modified());
      WriteInteger(reg.root(), "n", 1);
      reg.Close();
    }
    OpenRegistry reg(path());
    EXPECT_EQ(ReadInteger(reg.root(), "n"), 1);
  }
}

TEST_F(BFRegFileTest, WriterKilledBeforeItsFirstCommitLeavesAnEmptyRegistry) {
  ChildProcess writer([&] {
    auto* file = new TFileStream(path(), fmCreate);  // writes through: records reach the file
    tBFRegNode* node = CreateBFReg(file);
    node->OpenNode("A", true);
    WriteInteger(node, "n", 2);
    // SIGKILL runs no destructors, so no commit happens on the way out.
    kill(getpid(), SIGKILL);
  });
  ASSERT_EQ(writer.Join(), 128 + SIGKILL);
  // The node A added no bytes: nodes are stored only with the image, values at once.
  EXPECT_EQ(ReadFile(path()).size(), 4u + 9u);  // the zero header and the value record
  {
    OpenRegistry reg(path());
    EXPECT_FALSE(reg.root()->TryOpenNode("A"));
    WriteInteger(reg.root(), "n", 3);
    reg.Close();
  }
  OpenRegistry reg(path());
  EXPECT_EQ(ReadInteger(reg.root(), "n"), 3);
}

TEST_F(BFRegFileTest, NodeFullRaisesTheRegistryErrorAndChangesNothing) {
  const std::string full =
      "Бинарный реестр: в узле \"\\Full\\\" не может быть больше 16380 "
      "элементов.";
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> root(CreateBFReg(stream.get()));
  root->OpenNode("\\Full", true);
  for (int i = 0; i < kMaxItemsArrayLimit; ++i) WriteInteger(root.get(), std::to_string(i), i);
  const int64_t size = stream->Size();
  // The size and the child count are compared after the refusal, so the limit has to be checked
  // before the value record is appended; otherwise a failed write would leave nine bytes that
  // nothing refers to.
  auto expectFull = [&](const std::function<void()>& change) {
    try {
      change();
      ADD_FAILURE() << "no error";
    } catch (const ERegException& e) {
      EXPECT_EQ(std::string(e.what()), full);
    }
    EXPECT_EQ(stream->Size(), size);  // no record appended
    Owned<tRegSelection> children(root->CreateSnapshot());
    EXPECT_EQ(children->GetCount(), kMaxItemsArrayLimit);
  };
  expectFull([&] { WriteInteger(root.get(), "one more", 1); });
  expectFull([&] { root->OpenNode("one more", true); });
  EXPECT_EQ(root->GetLocation(), "\\Full\\");
  WriteInteger(root.get(), "0", 7);  // rewriting an existing value still works
  EXPECT_EQ(ReadInteger(root.get(), "0"), 7);
}

TEST_F(BFRegFileTest, StoredNodeWithTooManyChildrenIsRefused) {
  // The root with 16381 values, all pointing at one record.
  std::string image = Hex("03 01 00 00 00 5C 01");
  // i runs from 0 to 16380 inclusive, which makes 16381 children, one over the limit.
  for (int i = 0; i <= kMaxItemsArrayLimit; ++i) {
    std::string name = std::to_string(i);
    image += Hex("03") + std::string{char(name.size()), 0, 0, 0} + name + Hex("02 04 00 00 00");
  }
  image += Hex("04");
  const std::string record = Hex("02 04 00 00 00 01 00 00 00");
  WriteFile(path(), Hex("0D 00 00 00") + record + image);
  // The load gives the same limit message as a live insertion, not the general one for corrupt
  // files.
  EXPECT_EQ(OpenError(path()),
            "Бинарный реестр: в узле \"\\\" не может быть больше 16380 элементов.");
}

TEST_F(BFRegFileTest, HeaderBeyondTheEndNamesTheFile) {
  WriteFile(path(), Hex("FF 00 00 00 03 01 00 00 00 5C 01 04"));
  // Through the cache the stream has no file name.
  EXPECT_EQ(OpenError(path()), "Данные потока не являются бинарным реестром.");
  Owned<TFileStream> bare(new TFileStream(path(), fmOpenReadWrite));
  try {
    Owned<tBFRegNode> node(CreateBFReg(bare.get()));
    FAIL();
  } catch (const ERegException& e) {
    EXPECT_EQ(std::string(e.what()),
              "Файл \"" + path() + "\" либо повреждён, либо не является файлом бинарного реестра.");
  }
  EXPECT_EQ(FindBFRegStorage(bare.get()), nullptr);  // nothing left on the stream
}

TEST_F(BFRegFileTest, DeepNestingLoadsWithoutRecursion) {
  const int depth = 50000;
  // The root, a first node defining the name "a" (its length field at 12),
  // then nodes referring to that name.
  std::string image = Hex("03 01 00 00 00 5C 01 03 01 00 00 00 61 01");
  for (int i = 1; i < depth; ++i) image += Hex("01 0C 00 00 00");
  // One closing 04 for each of the 50000 nested nodes and one for the root.
  image += std::string(depth + 1, '\x04');
  WriteFile(path(), Hex("04 00 00 00") + image);
  OpenRegistry reg(path());
  Owned<tRegSelection> top(reg.root()->CreateSnapshot());
  EXPECT_EQ(top->GetCount(), 1);
  top.reset();
  WriteInteger(reg.root(), "x", 1);  // makes the next close write a deep image
  // Loading, committing and reopening all cover the whole depth, where one stack frame per level
  // would mean 50000 of them.
  reg.Close();
  OpenRegistry again(path());
  EXPECT_EQ(ReadInteger(again.root(), "x"), 1);
  for (int i = 0; i < depth; ++i) again.root()->OpenNode("a", false);
  EXPECT_FALSE(again.root()->TryOpenNode("a"));
}

TEST(BFRegStreamTest, SecondOpenSharesTheStorage) {
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> a(CreateBFReg(stream.get()));
  Owned<tBFRegNode> b(CreateBFReg(stream.get()));
  // The second CreateBFReg finds the storage already on the stream and adds just another cursor,
  // so b sees the value written through a before a commit.
  EXPECT_EQ(a->GetStorage(), b->GetStorage());
  WriteInteger(a.get(), "x", 7);
  EXPECT_EQ(ReadInteger(b.get(), "x"), 7);
  EXPECT_THROW(CreateBFReg(nullptr), ERegException);
}

TEST(BFRegStreamTest, CursorsOutliveTheirStream) {
  Owned<TMemoryStream> stream(new TMemoryStream);
  Owned<tBFRegNode> node(CreateBFReg(stream.get()));
  node->OpenNode("A", true);
  Owned<tRegSelection> snapshot(node->CreateSnapshot());
  stream.reset();  // commits and ends the storage
  // The storage went with its stream, but the cursor and the snapshot still belong to the test.
  // They must notice this and raise an error instead of reaching into freed memory.
  EXPECT_EQ(node->GetStorage(), nullptr);
  EXPECT_THROW(node->GetLocation(), ERegException);
  EXPECT_THROW(node->OpenNode("\\", false), ERegException);
  EXPECT_THROW(snapshot->GetCount(), ERegException);
}

// ------------------------------------------------------------ durability

// Writes a committed registry with n = 1, then tries to commit n = 2.
void CommitTwo(const std::string& path) {
  OpenRegistry reg(path);
  WriteInteger(reg.root(), "n", 2);
  WriteText(reg.root(), "s", std::string(3000, '2'));  // spans pages of the cache
  reg.Close();
}

TEST_F(BFRegFileTest, EveryFailingWriteOfACommitKeepsTheLastCommittedTree) {
  for (bool crash : {false, true}) {
    // Fails the first write of the commit, then the second, and so on until a commit gets through
    // untouched; if it made five writes, the round with nth = 6 would end the loop.
    for (uint64_t nth = 1;; ++nth) {
      {
        // The baseline n = 1 is committed before the fault file system is put in place, so only
        // the writes of CommitTwo are counted.
        OpenRegistry reg(path());
        WriteInteger(reg.root(), "n", 1);
        WriteAscii(reg.root(), "s", "1");
        reg.Close();
      }
      os::FaultFileSystem fs;
      bool failed = false;
      {
        os::ScopedFileSystem scoped(&fs);
        fs.FailWrite(nth, ENOSPC);
        try {
          CommitTwo(path());
        } catch (const Exception&) {
          failed = true;
        }
        if (crash) fs.SimulateCrash();
      }
      OpenRegistry reg(path());
      int n = ReadInteger(reg.root(), "n");
      EXPECT_EQ(n, failed ? 1 : 2) << "write " << nth << (crash ? " with crash" : "");
      // Both values must come from the same commit: 1 with "1", or 2 with the 3000 characters. A
      // mix would mean that the tree changed in part.
      EXPECT_EQ(ReadText(reg.root(), "s"), n == 1 ? "1" : std::string(3000, '2'));
      reg.Close();
      std::remove(path().c_str());
      if (!failed) {         // every write of the commit has failed once
        EXPECT_GE(nth, 3u);  // pages of the image and the header at least
        break;
      }
    }
  }
}

// A stream layer that kills its process when the header is about to be
// written, that is after the image is durable.
class TKillBeforeHeader : public TStreamWrapper {
  KALO_CLASS(TKillBeforeHeader, TStreamWrapper)
 public:
  using TStreamWrapper::TStreamWrapper;
  // Off while the test makes its changes, so that only a write at position 0 during the commit
  // kills the process.
  bool armed = false;
  int32_t Write(const void* Buffer, int32_t Count) override {
    // The header is the first four bytes; records and images go further on, so position 0 singles
    // it out.
    if (armed && Position() == 0) kill(getpid(), SIGKILL);
    return TStreamWrapper::Write(Buffer, Count);
  }
};

TEST_F(BFRegFileTest, ProcessKilledBeforeTheHeaderLeavesThePreviousCommit) {
  {
    OpenRegistry reg(path());
    WriteInteger(reg.root(), "n", 1);
    reg.Close();
  }
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto* layer = new TKillBeforeHeader(CreateFileStream(path(), fmOpenReadWrite, false));
    tBFRegNode* node = CreateBFReg(layer);
    WriteInteger(node, "n", 2);
    node->OpenNode("new", true);
    layer->armed = true;
    static_cast<tBFRegStorage*>(node->GetStorage())->Commit();
    // If the kill did not happen, the child would leave here with code 3, without going on into
    // the parent's checks or running destructors, and the signal check below would fail.
    _exit(3);  // not reached
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_GT(ReadFile(path()).size(), 40u);  // the new image did reach the file
  OpenRegistry reg(path());
  EXPECT_EQ(ReadInteger(reg.root(), "n"), 1);
  EXPECT_FALSE(reg.root()->TryOpenNode("new"));
  WriteInteger(reg.root(), "n", 3);  // the garbage tail is simply appended to
  reg.Close();
  OpenRegistry again(path());
  EXPECT_EQ(ReadInteger(again.root(), "n"), 3);
}

TEST_F(BFRegFileTest, FailedValueWriteKeepsTheOldValue) {
  {
    OpenRegistry reg(path());
    WriteInteger(reg.root(), "n", 1);
    reg.Close();
  }
  // Declared before the stream and the node so that it outlives them: locals are destroyed in
  // reverse order, and whatever the two still write on their way out goes through it.
  os::FaultFileSystem fs;
  os::ScopedFileSystem scoped(&fs);
  // A bare file stream writes through, so the value write itself fails.
  Owned<TFileStream> file(new TFileStream(path(), fmOpenReadWrite));
  Owned<tBFRegNode> node(CreateBFReg(file.get()));
  // Set after the open, so write number 1 is the value record itself.
  fs.FailWrite(1, ENOSPC);
  EXPECT_THROW(WriteInteger(node.get(), "n", 2), EWriteError);
  // The tree must switch to a new record only once that record is written; the failed attempt
  // leaves it pointing to the old one. The fault hits once, so the next write succeeds.
  EXPECT_EQ(ReadInteger(node.get(), "n"), 1);
  WriteInteger(node.get(), "n", 3);
  EXPECT_EQ(ReadInteger(node.get(), "n"), 3);
}

TEST_F(BFRegFileTest, RollbackCutsBackToTheCommit) {
  OpenRegistry reg(path());
  WriteInteger(reg.root(), "n", 1);
  reg.storage()->Commit();
  uint32_t committed = reg.storage()->CommittedSize();
  WriteInteger(reg.root(), "n", 2);
  reg.root()->OpenNode("gone", true);
  reg.storage()->Rollback();
  // The record for n = 2 lies behind the committed size and is cut off.
  EXPECT_EQ(reg.stream()->Size(), committed);
  EXPECT_THROW(reg.root()->GetLocation(), ERegException);  // the old tree is gone
  // Cursors lose their node in a rollback; opening "\" puts this one into the tree read back from
  // the commit.
  reg.root()->OpenNode("\\", false);
  EXPECT_EQ(ReadInteger(reg.root(), "n"), 1);
  EXPECT_FALSE(reg.root()->TryOpenNode("gone"));
}

// ------------------------------------------------------------ several processes

// A registry opened as the stations open the network configuration: read
// and write, no sharing restriction.
class SharedRegistry {
 public:
  explicit SharedRegistry(const std::string& path)
      : stream_(CreateFileStream(path, fmOpenReadWrite | fmShareDenyNone, true)),
        root_(CreateBFReg(stream_.get())) {}
  tBFRegNode* root() const { return root_.get(); }
  // Drops the cursor, then has CloseBFReg commit and end the storage; stream_ stays open until the
  // object goes.
  void Close() {
    root_.reset();
    CloseBFReg(stream_.get());
  }

 private:
  Owned<TStream> stream_;
  Owned<tBFRegNode> root_;
};

std::string ChangeError(const std::function<void()>& change) {
  try {
    change();
  } catch (const ERegException& e) {
    return e.what();
  }
  return "changed";
}

TEST_F(BFRegFileTest, SecondWriterGetsAClearErrorAndChangesNothing) {
  {
    OpenRegistry reg(path());
    WriteInteger(reg.root(), "n", 1);
    reg.Close();
  }
  ChildProcess writer([&](ChildProcess& self) {
    SharedRegistry reg(path());
    WriteInteger(reg.root(), "n", 2);  // uncommitted until released
    // Signals only after the write, so the parent opens the file while the change is pending and
    // the lock is held.
    self.Ready();
    self.AwaitRelease();
    reg.Close();
  });
  ASSERT_TRUE(writer.WaitReady());
  const std::string busy = "Файл бинарного реестра \"" + path() +
                           "\" сейчас изменяет другой процесс. Повторите попытку позже.";
  const std::string stale = "Файл бинарного реестра \"" + path() +
                            "\" изменён другим процессом после чтения. Откройте его заново.";
  {
    SharedRegistry reader(path());  // opening and reading need no lock
    EXPECT_EQ(ReadInteger(reader.root(), "n"), 1);
    const int64_t size = ReadFile(path()).size();
    EXPECT_EQ(ChangeError([&] { WriteInteger(reader.root(), "n", 3); }), busy);
    EXPECT_EQ(ChangeError([&] { reader.root()->OpenNode("new", true); }), busy);
    EXPECT_EQ(ChangeError([&] { reader.root()->Delete("n"); }), busy);
    EXPECT_EQ(static_cast<int64_t>(ReadFile(path()).size()), size);
    writer.Release();
    // Waiting for the child's end makes sure its commit is in the file before the next attempt.
    // The error then changes from busy to stale: the lock is free, but the tree this reader holds
    // is out of date.
    EXPECT_EQ(writer.Join(), 0);
    // The writer committed after this reader read the file.
    EXPECT_EQ(ChangeError([&] { WriteInteger(reader.root(), "n", 3); }), stale);
    EXPECT_EQ(ReadInteger(reader.root(), "n"), 1);  // its own view stays
    reader.Close();                                 // nothing to write
  }
  {
    SharedRegistry again(path());
    EXPECT_EQ(ReadInteger(again.root(), "n"), 2);
    WriteInteger(again.root(), "n", 3);
    again.Close();
  }
  OpenRegistry check(path());
  EXPECT_EQ(ReadInteger(check.root(), "n"), 3);
}

TEST_F(BFRegFileTest, WritersInSeveralProcessesNeverCorruptTheFile) {
  const int writers = 4, rounds = 25;
  OpenRegistry(path()).Close();
  std::vector<std::unique_ptr<ChildProcess>> children;
  for (int w = 0; w < writers; ++w) {
    children.push_back(std::make_unique<ChildProcess>([&, w](ChildProcess& self) {
      self.AwaitRelease();
      // The counter moves on only after Close has committed; a round that fails is repeated from a
      // new open, and writing the same values again does no harm.
      for (int round = 1; round <= rounds;) {
        try {
          SharedRegistry reg(path());
          reg.root()->OpenNode("w" + std::to_string(w), true);
          WriteInteger(reg.root(), "round", round);
          WriteText(reg.root(), "text", std::string(100 * round, 'x'));
          reg.Close();
          ++round;
        } catch (const ERegException& e) {
          // Busy, or changed meanwhile: open anew and try again. (An open
          // whose cache took the file's size just before another commit
          // sees a header beyond that size: also a try again.) Any other
          // error ends the child with it.
          const std::string what = e.what();
          if (what.find("другой процесс") == std::string::npos &&
              what.find("другим процессом") == std::string::npos &&
              what != "Данные потока не являются бинарным реестром.") {
            throw;
          }
        }
      }
    }));
  }
  // Released together once all exist, so that the four compete for the file from the start.
  for (auto& child : children) child->Release();
  for (auto& child : children) EXPECT_EQ(child->Join(), 0);
  OpenRegistry reg(path());
  for (int w = 0; w < writers; ++w) {
    reg.root()->OpenNode("\\w" + std::to_string(w), false);
    // Had one writer overwritten another's commit with an older tree, a node would be missing or
    // show fewer than 25 rounds; the text is 2500 characters by then.
    EXPECT_EQ(ReadInteger(reg.root(), "round"), rounds);
    EXPECT_EQ(ReadText(reg.root(), "text"), std::string(100 * rounds, 'x'));
  }
}

}  // namespace
