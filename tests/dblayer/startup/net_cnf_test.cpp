/*
 * Checks how the database settings and the station name are written to the configuration file and
 * read back, with the global DbParameters as source and target. Most tests write a file, reset the
 * globals to defaults and read again, so that a match can only come from the file. Others build a
 * file node by node through the registry, damage its bytes, or let event handlers answer in place
 * of the default reading. A file system layer records or interrupts the writer, which works on a
 * second file and renames it over the first.
 */
#include "dblayer/startup/net_cnf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/registry/bfreg_node.h"
#include "core/sys/files.h"
#include "core/sys/identity.h"
#include "core/sys/message_box.h"
#include "core/sys/paths.h"
#include "core/sys/ui_hooks.h"
#include "platform/classes/handle_stream.h"
#include "platform/os/codepage.h"
#include "platform/os/fault_fs.h"
#include "platform/rtl/format.h"
#include "tests/core/registry/registry_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace {

using regtest::OpenRegistry;

// "ИмяСтанции" in code page 866, by hand.
const std::string kStationNode = "\\Options\\\x88\xAC\xEF\x91\xE2\xA0\xAD\xE6\xA8\xA8";

// The values differ from the defaults, so a setting that is lost on the way shows up. AutoCache is
// off because the three cache sizes are stored only then, and RepeatCount lies above 65535 to show
// where it is cut and where it is not.
tDbParameters Sample() {
  tDbParameters p;
  p.Files = 500;
  p.AutoCache = false;
  p.MaxCRSize = 11;
  p.CRPoolSize = 12;
  p.PPoolSize = 13;
  p.RepeatCount = 70000;
  p.DelayInterval = 250;
  p.TimeServer = "/mnt/hotel";
  p.SyncInterval = 60;
  p.TransUnitInterval = 2;
  p.ReadOnlyMode = true;
  return p;
}

// Compares setting by setting so that a failure names the one that differs. A setting added to
// tDbParameters must be added here too, or the round trips will not notice its loss.
void ExpectSame(const tDbParameters& a, const tDbParameters& b) {
  EXPECT_EQ(a.Files, b.Files);
  EXPECT_EQ(a.AutoCache, b.AutoCache);
  EXPECT_EQ(a.MaxCRSize, b.MaxCRSize);
  EXPECT_EQ(a.CRPoolSize, b.CRPoolSize);
  EXPECT_EQ(a.PPoolSize, b.PPoolSize);
  EXPECT_EQ(a.RepeatCount, b.RepeatCount);
  EXPECT_EQ(a.DelayInterval, b.DelayInterval);
  EXPECT_EQ(a.TimeServer, b.TimeServer);
  EXPECT_EQ(a.SyncInterval, b.SyncInterval);
  EXPECT_EQ(a.TransUnitInterval, b.TransUnitInterval);
  EXPECT_EQ(a.ReadOnlyMode, b.ReadOnlyMode);
}

class NetCnf : public ::testing::Test {
 protected:
  // DbParameters is global, so defaults are set on both sides of each test.
  void SetUp() override { SetDefaultDbParameters(); }
  void TearDown() override { SetDefaultDbParameters(); }

  // Writes `p` and the name, then reads the file back into defaults.
  std::string RoundTrip(const tDbParameters& p, const std::string& name) {
    DbParameters = p;
    WriteDbParameters(file_, name);
    // Without this reset the settings just written would still be in memory, and a reader that did
    // nothing would pass.
    SetDefaultDbParameters();
    std::string read = kDefaultStationName;
    ReadDbParameters(file_, read);
    return read;
  }
  // Builds a new file by hand through the registry.
  void BuildFile(const std::function<void(tRegNode*)>& fill) {
    // An old file would keep its nodes and mix them with the new ones.
    SDeleteFile(file_);
    OpenRegistry reg(file_);
    fill(reg.root());
    reg.Close();
  }
  // Writes a full options node with 7 for each integer, a value that is neither a default nor part
  // of Sample(). The cache sizes are written even with autoCache on, a combination that
  // WriteDbParameters itself does not produce.
  static void PutOptions(tRegNode* root, bool autoCache) {
    root->OpenNode("\\DBMS Options", true);
    for (const char* key : {"Files", "MaxCRSize", "CRPoolSize", "PPoolSize", "RepeatCount",
                            "DelayInterval", "SyncInterval", "TransUnitInterval"}) {
      WriteInteger(root, key, 7);
    }
    WriteBoolean(root, "AutoCache", autoCache);
    WriteBoolean(root, "ReadOnlyMode", false);
    WriteAscii(root, "TimeServer", "");
  }

  // Declared first because both paths below are built from it. The second path is the work file of
  // the writer, which must be gone after each completed write.
  TempDir dir_;
  std::string file_ = dir_ / "kalo.CNF";
  std::string work_ = dir_ / "kalo.~nf";
};

TEST_F(NetCnf, DefaultsAndSingleSettings) {
  const tDbParameters d = DefaultDbParameters();
  tDbParameters expected;
  expected.Files = 900;
  expected.AutoCache = true;
  expected.RepeatCount = 100;
  expected.DelayInterval = 1000;
  expected.SyncInterval = 120;
  expected.TransUnitInterval = 1;
  ExpectSame(d, expected);
  ExpectSame(DbParameters, expected);

  DbParameters = Sample();
  EXPECT_EQ(hHoldWaitCount(), 4464);  // 70000 modulo 65536
  EXPECT_EQ(hHoldDelayMS(), 250);
  EXPECT_EQ(wPeriodSync(), 60);
  EXPECT_EQ(TransKvant(), 2);
  EXPECT_EQ(sTimeServer(), "/mnt/hotel");
}

TEST_F(NetCnf, WrittenFileHoldsEveryNodeKeyAndTypeAndReadsBack) {
  // The defaults come back over other values.
  DbParameters = DefaultDbParameters();
  WriteDbParameters(file_, kDefaultStationName);
  // Memory and name are filled with other values first, so reading has to bring back each default
  // and not just leave it alone.
  DbParameters = Sample();
  std::string name = "OTHER";
  ReadDbParameters(file_, name);
  ExpectSame(DbParameters, DefaultDbParameters());
  EXPECT_EQ(name, kDefaultStationName);

  EXPECT_EQ(RoundTrip(Sample(), "ПОРТЬЕ"), "ПОРТЬЕ");
  ExpectSame(DbParameters, Sample());
  EXPECT_FALSE(SFileExistsE(work_));
  {
    // Other stations read the file while one keeps it open.
    TFileStream other(file_, fmOpenReadWrite | fmShareDenyNone);
    // Reset again, so that the comparison proves a real read while the other stream holds the file
    // open.
    SetDefaultDbParameters();
    ReadDbParameters(file_, name);
    ExpectSame(DbParameters, Sample());
  }

  // Looks at the file through the registry itself. A round trip alone would also pass if writer
  // and reader agreed on a wrong key or type.
  OpenRegistry reg(file_);
  tRegNode* root = reg.root();
  const struct {
    const char* key;
    std::string_view type;
  } options[] = {
      {"Files", kRegTypeInteger},         {"AutoCache", kRegTypeBoolean},
      {"MaxCRSize", kRegTypeInteger},     {"CRPoolSize", kRegTypeInteger},
      {"PPoolSize", kRegTypeInteger},     {"RepeatCount", kRegTypeInteger},
      {"DelayInterval", kRegTypeInteger}, {"TimeServer", kRegTypeAscii},
      {"SyncInterval", kRegTypeInteger},  {"TransUnitInterval", kRegTypeInteger},
      {"ReadOnlyMode", kRegTypeBoolean},
  };
  root->OpenNode("\\DBMS Options", false);
  for (const auto& o : options) {
    tRegItemDef def;
    ASSERT_TRUE(root->FindItemDef(o.key, def, 0)) << o.key;
    EXPECT_EQ(def.TypeId, o.type) << o.key;
  }
  // The file keeps the full number; the cut to 4464 happens only in hHoldWaitCount().
  EXPECT_EQ(ReadInteger(root, "RepeatCount"), 70000);
  // The station name has a node of its own, outside the options, with the kind of value in one key
  // and the name in another.
  ASSERT_TRUE(root->TryOpenNode(kStationNode));
  EXPECT_EQ(ReadAscii(root, "Type"), "ASCII");
  EXPECT_EQ(ReadAscii(root, "Value"), "ПОРТЬЕ");
  for (const char* key : {"Type", "Value"}) {
    tRegItemDef def;
    ASSERT_TRUE(root->FindItemDef(key, def, 0));
    EXPECT_EQ(def.TypeId, kRegTypeAscii);
  }
}

TEST_F(NetCnf, CacheSizesLiveInTheFileOnlyWithoutAutoCache) {
  tDbParameters p = Sample();
  // The sizes 11, 12 and 13 are still set in p, yet they must not reach the file.
  p.AutoCache = true;
  RoundTrip(p, "USER");
  EXPECT_EQ(DbParameters.MaxCRSize, 0);
  {
    OpenRegistry reg(file_);
    reg.root()->OpenNode("\\DBMS Options", false);
    tRegItemDef def;
    EXPECT_FALSE(reg.root()->FindItemDef("MaxCRSize", def, 0));
  }
  // Sizes that a file holds beside AutoCache are read as 0.
  BuildFile([](tRegNode* root) { PutOptions(root, true); });
  DbParameters = Sample();
  std::string name = "KEEP";
  ReadDbParameters(file_, name);
  // The 7 proves that the options node was read. The zeros below therefore replace both the 7 in
  // the file and the sizes left in memory by Sample().
  EXPECT_EQ(DbParameters.Files, 7);
  EXPECT_EQ(DbParameters.MaxCRSize, 0);
  EXPECT_EQ(DbParameters.CRPoolSize, 0);
  EXPECT_EQ(DbParameters.PPoolSize, 0);
  EXPECT_EQ(name, "KEEP");  // no station node
}

TEST_F(NetCnf, MissingNodesLeaveTheirValuesAndHandlersMayAnswer) {
  // This file has no options node, and its station node has no name in it.
  BuildFile([](tRegNode* root) {
    root->OpenNode(kStationNode, true);
    WriteAscii(root, "Type", "ASCII");
  });
  DbParameters = Sample();
  std::string name = "KEEP";
  ReadDbParameters(file_, name);
  ExpectSame(DbParameters, Sample());
  // A missing node leaves the caller's name alone, but a node without its value sets the default
  // name.
  EXPECT_EQ(name, kDefaultStationName);  // the node without "Value"

  // An event marked as handled replaces the reading of the name, so the answer wins over the node
  // in the file.
  const TComEventHandler answer = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<TEvent_ReadDBStationNameFromConfig*>(event.Data)->StationName = "FRONT";
    event.Handled = true;
  });
  InstallAppEventHandler(kEvReadDBStationNameFromConfig, answer);
  ReadDbParameters(file_, name);
  RemoveAppEventHandler(kEvReadDBStationNameFromConfig, answer);
  EXPECT_EQ(name, "FRONT");

  const TComEventHandler handled =
      ProcToEventHandler([](void*, TComEvent& event) { event.Handled = true; });
  InstallAppEventHandler(kEvReadDBParameters, handled);
  name = "KEEP";
  // With the whole reading handled, the file is never opened; a path that does not exist makes
  // this visible.
  ReadDbParameters(dir_ / "missing.CNF", name);  // the default reading does not run
  RemoveAppEventHandler(kEvReadDBParameters, handled);
  EXPECT_EQ(name, "KEEP");
}

TEST_F(NetCnf, UnusableStationNamesAreRefusedAtReadingAndWriting) {
  BuildFile([](tRegNode* root) {
    root->OpenNode(kStationNode, true);
    WriteAscii(root, "Value", "../ETC");
  });
  std::string name = "KEEP";
  // The name is checked before it is handed over, so the caller keeps the old one when reading
  // throws.
  EXPECT_THROW(ReadDbParameters(file_, name), EError);
  EXPECT_EQ(name, "KEEP");
  // The bytes are kept for comparison: a refused name must be noticed before the writer touches
  // the file or leaves a work file behind.
  const std::string before = testsupport::ReadFile(file_);
  for (const char* bad : {"", "..", "A/B", "THIRTEENCHARS"}) {
    EXPECT_THROW(WriteDbParameters(file_, bad), EError) << bad;
  }
  EXPECT_EQ(testsupport::ReadFile(file_), before);
  EXPECT_FALSE(SFileExistsE(work_));
}

TEST_F(NetCnf, DamagedFilesAreReportedByName) {
  RoundTrip(Sample(), "USER");
  const std::string good = testsupport::ReadFile(file_);
  const std::string message = Format("Конфигурационный файл \"%s\" повреждён.", file_.c_str());
  // Three kinds of damage: no valid start at all, a good file cut in half, and the first 8 bytes
  // with nothing after them. Each must end in the same message with the file's path.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"garbage", std::string(64, 'X')},
      {"cut", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 8)},
  };
  for (const auto& c : cases) {
    testsupport::WriteFile(file_, c.bytes);
    LogCapture log;
    std::string name = "KEEP";
    try {
      ReadDbParameters(file_, name);
      // Reached only if no exception came, since a plain try block would otherwise pass silently.
      ADD_FAILURE() << c.what << " read";
    } catch (const ERegException& e) {
      EXPECT_EQ(e.Message(), message) << c.what;
    }
    EXPECT_EQ(log.lines().size(), 1u) << c.what;  // the registry's own message
    EXPECT_EQ(name, "KEEP");
  }
}

// Records renames and unlinks on their way to the real files.
class RecordingFs : public os::FaultFileSystem {
 public:
  // The call is noted before it is carried out, so a rename that fails is on record too.
  int Rename(const std::string& from, const std::string& to, bool replace) override {
    calls.push_back("rename " + from + " " + to + (replace ? " replace" : ""));
    return FaultFileSystem::Rename(from, to, replace);
  }
  int Unlink(const std::string& path) override {
    calls.push_back("unlink " + path);
    return FaultFileSystem::Unlink(path);
  }
  std::vector<std::string> calls;
};

TEST_F(NetCnf, TheWorkFileReplacesTheFileByOneRename) {
  // The first pass writes into an empty folder, and its result is the existing file of the second
  // pass. The writer must behave the same in both.
  for (bool existed : {false, true}) {
    RecordingFs fs;
    {
      os::ScopedFileSystem scoped(&fs);
      DbParameters = Sample();
      WriteDbParameters(file_, "USER");
    }
    ASSERT_FALSE(fs.calls.empty());
    // The rename has to be the last of the recorded calls: by then the work file is complete and
    // nothing else remains to be done.
    EXPECT_EQ(fs.calls.back(), "rename " + work_ + " " + file_ + " replace") << existed;
    // Deleting the old file first would leave a moment in which there is no configuration file at
    // all.
    for (const std::string& call : fs.calls) EXPECT_NE(call, "unlink " + file_) << existed;
    EXPECT_FALSE(SFileExistsE(work_));
  }
}

TEST_F(NetCnf, AWriterKilledAtAnyStepLeavesTheFileWhole) {
  // How many changes one write makes.
  uint64_t changes = 0;
  {
    TempDir other;
    os::FaultFileSystem counter;
    os::ScopedFileSystem scoped(&counter);
    DbParameters = Sample();
    WriteDbParameters(other / "kalo.CNF", "USER");
    WriteDbParameters(other / "kalo.CNF", "USER");
    // The counter covers two writes, one that creates the file and one that replaces it, so half
    // of it is taken as the cost of one write.
    changes = counter.ChangeCount() / 2;
  }
  // Guards the loop below: with too small a count it would test next to nothing and still pass.
  ASSERT_GT(changes, 3u);
  constexpr int kKilled = 42;
  tDbParameters old = Sample();
  old.Files = 500;
  for (uint64_t n = 1; n <= changes; ++n) {
    // Each round starts again from a whole old file, written outside the fault layer.
    RoundTrip(old, "OLD");
    ChildProcess writer([&] {
      os::FaultFileSystem faults;
      os::ScopedFileSystem scoped(&faults);
      // The child process ends right before its change number n, without running destructors, much
      // like a real kill. With n equal to changes, only the last step is missing.
      faults.BeforeChange(n, [] { _exit(kKilled); });
      DbParameters.Files = 777;
      WriteDbParameters(file_, "NEW");
    });
    // The special exit code proves that the kill took place and the write did not just run to its
    // end.
    ASSERT_EQ(writer.Join(), kKilled) << n;
    std::string name;
    ReadDbParameters(file_, name);
    // Even when killed before the last step, the writer has not replaced the file yet, so both old
    // values must be read.
    EXPECT_EQ(DbParameters.Files, 500) << n;
    EXPECT_EQ(name, "OLD") << n;
    // The next write goes through whatever the killed one left.
    tDbParameters next = Sample();
    next.Files = 600;
    // A killed writer may leave its work file half written. The next write has to get past it and
    // clear it away, or one crash would block the settings for good.
    EXPECT_EQ(RoundTrip(next, "NEXT"), "NEXT") << n;
    EXPECT_EQ(DbParameters.Files, 600) << n;
    EXPECT_FALSE(SFileExistsE(work_)) << n;
  }
}

TEST_F(NetCnf, FileNameAndStationSettingsDialog) {
  EXPECT_EQ(GetNetCnfFileName(), AddBackSlash(StartDirectory) + ProjectFileName() + ".CNF");
  // Static, because the handler captures nothing and still has to see the value set before each
  // call.
  static std::string answer;
  const TComEventHandler handler = ProcToEventHandler([](void*, TComEvent& event) {
    static_cast<tEvent_GetNetCnfFilename*>(event.Data)->FileName = answer;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetNetCnfFilename, handler);
  answer = "conf/station.cnf";
  // A relative answer is joined to the start directory; the full path below is used as it stands.
  EXPECT_EQ(GetNetCnfFileName(), AddBackSlash(StartDirectory) + "conf/station.cnf");
  answer = file_;
  EXPECT_EQ(GetNetCnfFileName(), file_);

  // Stands for the user's choice, which the handler writes into the byte passed with the event.
  static uint8_t confirm = 0;
  const TComEventHandler dialog = ProcToEventHandler([](void*, TComEvent& event) {
    *static_cast<uint8_t*>(event.Data) = confirm;
    DbParameters.Files = 321;
    event.Handled = true;
  });
  static std::string shown;
  fMessageBoxSt = [](const std::string& text, int) {
    shown = text;
    return kMbResultOk;
  };
  InstallAppEventHandler(kEvNetConfigureDialog, dialog);
  // With 0 the dialog has already changed DbParameters, but no file may be written.
  EXPECT_EQ(NetConfigureDialog(true, "USER"), 0);
  EXPECT_FALSE(SFileExistsE(file_));
  confirm = 1;
  // With 1 the settings are saved under the name given here, and the notice about the restart is
  // shown in the OEM code page. The file name still comes from the handler above, which points
  // into the test folder.
  EXPECT_EQ(NetConfigureDialog(true, "DESK"), 1);
  RemoveAppEventHandler(kEvNetConfigureDialog, dialog);
  RemoveAppEventHandler(kEvGetNetCnfFilename, handler);
  fMessageBoxSt = nullptr;
  EXPECT_EQ(shown, os::AnsiToOem("Настройки не дадут эффекта до перезапуска программы!"));
  // Drops the 321 from memory, so that the value checked below must come from the file.
  SetDefaultDbParameters();
  std::string name;
  ReadDbParameters(file_, name);
  EXPECT_EQ(DbParameters.Files, 321);
  EXPECT_EQ(name, "DESK");
}

}  // namespace
