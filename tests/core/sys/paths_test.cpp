/*
 * Checks the path helpers first as plain text operations and then against real files in temporary
 * folders that each test makes for itself. The local folder is looked up under the global
 * StartDirectory unless an application event handler answers first, so tests that touch either one
 * must put it back before they end. File removal is tested both for what goes and for what has to
 * stay: the root of a tree, the targets of links and files in use.
 */
#include "core/sys/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "core/sys/identity.h"
#include "platform/os/file.h"
#include "platform/os/handle.h"
#include "platform/os/lock.h"
#include "tests/support/temp_dir.h"

namespace {

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the next line runs.
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
// access follows links, so a link whose target is gone counts as absent.
bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Sets StartDirectory for one test.
class StartDirectoryScope {
 public:
  explicit StartDirectoryScope(const std::string& dir) : saved_(StartDirectory) {
    StartDirectory = dir;
  }
  // Runs also when a failed ASSERT leaves the test early, so later tests do not inherit a folder
  // that is gone.
  ~StartDirectoryScope() { StartDirectory = saved_; }

 private:
  std::string saved_;
};

TEST(PathsTest, Shapes) {
  // add and del are the expected results of AddBackSlash and DeleteBackSlash. In each row folder +
  // name gives the input again, and a path of slashes alone is not shortened.
  struct Case {
    std::string in, add, del, folder, name;
  } cases[] = {
      {"", "", "", "", ""},
      {"/", "/", "/", "/", ""},
      {"//", "//", "//", "//", ""},
      {"/dir/", "/dir/", "/dir", "/dir/", ""},
      {"/dir", "/dir/", "/dir", "/", "dir"},
      {"dir", "dir/", "dir", "", "dir"},
      {"/a/b.kst", "/a/b.kst/", "/a/b.kst", "/a/", "b.kst"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddBackSlash(c.in), c.add) << c.in;
    EXPECT_EQ(DeleteBackSlash(c.in), c.del) << c.in;
    EXPECT_EQ(ExtractFilePath(c.in), c.folder) << c.in;
    EXPECT_EQ(ExtractFileName(c.in), c.name) << c.in;
  }
  TempDir dir;
  EXPECT_EQ(PathStyle(dir.path()), 1);
  // The style depends on the text only: an absolute path gives 1 though nothing exists there, and
  // a relative or empty one gives 3.
  EXPECT_EQ(PathStyle(dir / "not/yet/there"), 1);
  EXPECT_EQ(PathStyle("x"), 3);
  EXPECT_EQ(PathStyle("./x"), 3);
  EXPECT_EQ(PathStyle(""), 3);
  // Dots are resolved without looking at the disk: "." is dropped and ".." takes "b" away, leaving
  // "/a/c". A closing slash survives, and ".." at the root stays there.
  EXPECT_EQ(PathWithDrive("/a/./b/../c"), "/a/c");
  EXPECT_EQ(PathWithDrive("/a/b/"), "/a/b/");
  EXPECT_EQ(PathWithDrive("/.."), "/");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // AddBackSlash rather than a plain "/" keeps this right when the tests run in the root folder.
  EXPECT_EQ(PathWithDrive("x/y"), AddBackSlash(cwd) + "x/y");
  EXPECT_EQ(RelativeDir("/a/b/c", "/a"), "b/c");
  // "/ab/c" starts with the characters "/a" but does not lie in that folder, so it comes back
  // unchanged.
  EXPECT_EQ(RelativeDir("/ab/c", "/a"), "/ab/c");
}

TEST(PathsTest, FileMasks) {
  // A mask must cover the whole name and case counts. "*" also matches nothing, while "?" needs
  // one character, so "abc?" refuses "abc".
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"abc.tmp", "*.tmp", true}, {"abc.tmp", "a?c*", true},
      {"abc", "*", true},         {"", "*", true},
      {"abc", "ab", false},       {"abc.TMP", "*.tmp", false},
      {"aXbXc", "a*b*c", true},   {"ac", "a*b*c", false},
      {"abc", "abc?", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
}

TEST(PathsTest, CreateAndRemoveTrees) {
  TempDir dir;
  EXPECT_TRUE(SCreateDir(""));
  EXPECT_TRUE(SCreateDir(dir / "a/b/c/"));
  EXPECT_TRUE(Exists(dir / "a/b/c"));
  WriteText(dir / "a/b/c/file", "x");
  WriteText(dir / "a/ro", "x");
  chmod((dir / "a/ro").c_str(), 0444);
  // "ro" is a regular file, so no folder can be made under it whatever rights the tests run with.
  EXPECT_FALSE(SCreateDir(dir / "a/ro/sub"));
  EXPECT_THROW(SCreateDirE(dir / "a/ro/sub"), EError);

  // A link to a folder outside the tree is removed, never followed.
  TempDir outside;
  WriteText(outside / "keep", "x");
  ASSERT_EQ(symlink(outside.path().c_str(), (dir / "a/b/link").c_str()), 0);

  // The folder named in the call is emptied but stays itself. The read-only file goes too, since
  // deleting needs write access to its folder, not to the file.
  EXPECT_TRUE(RemoveDirTree(dir / "a"));
  EXPECT_TRUE(Exists(dir / "a"));
  EXPECT_FALSE(Exists(dir / "a/b"));
  EXPECT_FALSE(Exists(dir / "a/ro"));
  EXPECT_TRUE(Exists(outside / "keep"));
  EXPECT_FALSE(RemoveDirTree(dir / "missing"));
}

TEST(PathsTest, ClearPathLeavesFilesInUse) {
  TempDir dir;
  WriteText(dir / "free", "x");
  WriteText(dir / "held", "x");
  WriteText(dir / "locked", "x");
  SCreateDir(dir / "sub");
  // "held" is open with a share mode; "locked" is open without one and has
  // one byte locked.
  os::FileHandle held = os::kInvalidHandle;
  ASSERT_EQ(os::OpenWithMode(dir / "held", 0x42, &held), 0);
  std::unique_ptr<os::File> locked;
  ASSERT_EQ(os::CurrentFileSystem()->Open(dir / "locked", os::kOpenReadWrite, 0, &locked), 0);
  // The locked byte, at offset 5, lies past the single byte of text, so a check that stopped at
  // the file's size would miss it.
  ASSERT_EQ(os::LockRange(locked->Fd(), 5, 1, os::LockKind::kExclusive, false), 0);
  // True does not mean that the folder is empty: files in use and subfolders are passed over
  // without failing the call.
  EXPECT_TRUE(ClearPath(dir.path()));
  EXPECT_FALSE(Exists(dir / "free"));
  EXPECT_TRUE(Exists(dir / "held"));
  EXPECT_TRUE(Exists(dir / "locked"));
  EXPECT_TRUE(Exists(dir / "sub"));
  os::CloseFileHandle(held);
  locked.reset();

  WriteText(dir / "a.tmp", "x");
  WriteText(dir / "b.tmp", "x");
  WriteText(dir / "c.txt", "x");
  EXPECT_TRUE(DeleteFiles(dir / "*.tmp"));
  EXPECT_FALSE(Exists(dir / "a.tmp"));
  EXPECT_FALSE(Exists(dir / "b.tmp"));
  EXPECT_TRUE(Exists(dir / "c.txt"));
}

TEST(PathsTest, LocalFoldersAndTemporaryFiles) {
  TempDir dir;
  // Declared after dir and so destroyed before it: StartDirectory is restored while the folder
  // still exists.
  StartDirectoryScope scope(dir.path());
  EXPECT_EQ(GetLocalDirName("TEMP"), dir / "TEMP");
  // An empty folder argument means the local TEMP folder, which the test does not create. The call
  // creates the file as well, empty and for its owner only, which keeps the second name different.
  const std::string a = GetTempFileName("", "abc");
  const std::string b = GetTempFileName("", "abc");
  ASSERT_FALSE(a.empty());
  EXPECT_NE(a, b);
  // rfind with position 0 can match only at the start, so this is a test for a prefix.
  EXPECT_EQ(a.rfind(dir / "TEMP/abc", 0), 0u) << a;
  struct stat st {};
  ASSERT_EQ(stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
  // A folder given by the caller is not created, and the failure shows as an empty name rather
  // than an exception.
  EXPECT_EQ(GetTempFileName(dir / "missing", "x"), "");

  std::string fresh;
  GetNewFileName(fresh, "", "txt");
  EXPECT_EQ(fresh.rfind(dir / "TEMP/", 0), 0u) << fresh;
  // Eight characters of name and four of ".txt": the missing dot is added, while ".log" below does
  // not get a second one.
  EXPECT_EQ(fresh.size(), (dir / "TEMP/").size() + 8 + 4) << fresh;
  EXPECT_FALSE(Exists(fresh));
  std::string other;
  GetNewFileName(other, dir.path(), ".log");
  EXPECT_EQ(other.rfind(dir.path() + "/", 0), 0u) << other;
  EXPECT_EQ(other.substr(other.size() - 4), ".log");

  WriteText(dir / "blocker", "x");
  EXPECT_THROW(GetLocalDir("blocker/sub"), EError);
}

// Kept outside the test because the handler is a plain function and cannot capture the test's
// variables.
std::string answeredFolder;
void AnswerLocalDir(void*, TComEvent& event) {
  // The cast is unchecked, so this handler may be installed only for the event whose Data has this
  // type.
  static_cast<TEvent_GetLocalDirName*>(event.Data)->Result = answeredFolder + "/x";
  event.Handled = true;
}

TEST(PathsTest, AnApplicationHandlerAnswersTheLocalFolder) {
  TempDir dir;
  answeredFolder = dir.path();
  const TComEventHandler handler = ProcToEventHandler(&AnswerLocalDir);
  InstallAppEventHandler(kEvGetLocalDirName, handler);
  EXPECT_EQ(GetLocalDirName("TEMP"), dir / "x");
  EXPECT_EQ(GetLocalDir("TEMP"), dir / "x");
  EXPECT_TRUE(Exists(dir / "x"));
  // The handler is registered for the whole program. Left in place, it would answer later tests
  // with a folder that has been deleted.
  RemoveAppEventHandler(kEvGetLocalDirName, handler);
}

}  // namespace
