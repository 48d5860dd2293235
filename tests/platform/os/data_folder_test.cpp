// The data root's fallback for an account without a home lies in the shared
// /tmp: a folder there that is not the user's own private one is refused.
#include "platform/os/data_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

// Unsets a variable for the scope and puts it back.
class UnsetVariable {
 public:
  explicit UnsetVariable(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) saved_ = value;
    unsetenv(name);
  }
  ~UnsetVariable() {
    if (saved_) setenv(name_, saved_->c_str(), 1);
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A named data home in /tmp is made with its parents as anywhere else.
TEST(UserDataFolder, ANamedDataHomeInTmpIsMadeWithItsParents) {
  TempDir dir;
  const char* saved = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> before =
      saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("XDG_DATA_HOME", (dir.path() + "/xdg").c_str(), 1);
  std::string folder;
  EXPECT_EQ(os::UserDataFolder(&folder), 0);
  EXPECT_EQ(folder, dir.path() + "/xdg/kalo");
  if (before) {
    setenv("XDG_DATA_HOME", before->c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

TEST(UserDataFolder, TheFallbackInTmpMustBeOurOwnPrivateFolder) {
  UnsetVariable home("HOME"), xdg("XDG_DATA_HOME");
  const std::string path = "/tmp/kalo-data-" + std::to_string(::getuid());
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) GTEST_SKIP() << path << " exists already";
  TempDir target;
  std::string folder;

  ASSERT_EQ(::symlink(target.path().c_str(), path.c_str()), 0);
  EXPECT_EQ(os::UserDataFolder(&folder), EPERM) << "a link planted by another user";
  ::unlink(path.c_str());

  ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
  ::chmod(path.c_str(), 0777);
  EXPECT_EQ(os::UserDataFolder(&folder), EPERM) << "open to others";
  if (::getuid() == 0) {
    ::chmod(path.c_str(), 0700);
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    EXPECT_EQ(os::UserDataFolder(&folder), EPERM) << "of another owner";
  }
  ::rmdir(path.c_str());

  EXPECT_EQ(folder, "");
  ASSERT_EQ(os::UserDataFolder(&folder), 0);
  EXPECT_EQ(folder, path);
  ASSERT_EQ(::lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ::rmdir(path.c_str());
}

}  // namespace
