// The road of `make run` with the built program itself, as separate
// processes in a fresh data folder: "kalo --demo-database" makes the demo
// database and names its description file; "kalo <file>" opens it, and the
// demo clerk logs in (the credentials come on the standard input instead
// of the dialog) and the program ends, leaving one closed session behind and
// its log closed by the report of what was still alive.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/demo_database.h"
#include "app/kalo_program.h"
#include "app/scripted_login.h"
#include "dblayer/startup/ks_init.h"
#include "dbui/auth/login_failures.h"
#include "dbui/datasets/mdb_connection.h"
#include "dbui/datasets/mdb_handlers.h"
#include "dbui/datasets/mdb_table.h"
#include "engine/ks.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/os/process_info.h"
#include "tests/dblayer/startup/engine_station.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// The program built beside the test programs.
std::string KaloPath() {
  return (std::filesystem::path(os::ProgramPath()).parent_path().parent_path() / "kalo").string();
}

// Runs kalo with the arguments, Input on its standard input; its exit code
// and standard output.
int RunKalo(const std::vector<std::string>& args, const std::string& input, std::string* output) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) return -1;
  std::vector<std::string> argv{KaloPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  os::SpawnOptions options;
  options.stdinFd = in[0];
  options.stdoutFd = out[1];
  pid_t pid = 0;
  const int err = os::SpawnProcess(argv, options, &pid);
  close(in[0]);
  close(out[1]);
  if (err == 0 && !input.empty()) (void)!write(in[1], input.data(), input.size());
  close(in[1]);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) output->append(buffer, n);
  close(out[0]);
  int code = -1;
  if (err == 0) os::WaitProcess(pid, &code);
  return code;
}

TEST(KaloProcess, TheDemoClerkLogsInAndTheProgramLeavesOneClosedSession) {
  TempDir home;
  setenv("XDG_DATA_HOME", home.path().c_str(), 1);
  std::string kst;
  ASSERT_EQ(RunKalo({kDemoDatabaseOption}, "", &kst), 0);
  while (!kst.empty() && (kst.back() == '\n' || kst.back() == '\r')) kst.pop_back();
  EXPECT_EQ(kst, home.path() + "/kalo/demo/" + kDemoKstName);

  std::string ignored;
  const std::string clerk =
      std::string(kDefaultDemoClerkLogin) + "\n" + kDefaultDemoClerkPassword + "\n";
  EXPECT_EQ(RunKalo({kst, kLoginFromStdinOption}, clerk, &ignored), 0);
  EXPECT_EQ(RunKalo({kst, kLoginFromStdinOption}, "CLERK\nWRONG\n", &ignored), 1);
  unsetenv("XDG_DATA_HOME");
  // The refusal is in the program's log, without the password.
  const std::string log = testsupport::ReadFile(home.path() + "/kalo/kalo.log");
  EXPECT_NE(log.find(os::Cp1251ToUtf8("Неверный пароль при входе пользователя \"CLERK\" (1-й "
                                      "подряд).")),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("WRONG"), std::string::npos);
  // Each run ends with what was still alive at its end, then its footer.
  const std::string dump = os::Cp1251ToUtf8("\r\nДамп неосвобожденной памяти:\r\n");
  const std::string total = os::Cp1251ToUtf8("\r\nСуммарный размер неосвобожденной памяти ");
  const std::string finish = os::Cp1251ToUtf8(" Финиш программы -- --\r\n");
  const std::string tail = log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
  ASSERT_NE(log.rfind(dump), std::string::npos) << tail;
  EXPECT_LT(log.rfind(dump), log.rfind(total));
  EXPECT_LT(log.rfind(total), log.rfind(os::Cp1251ToUtf8("\r\nФиниш ")));
  EXPECT_EQ(log.rfind(finish), log.size() - finish.size()) << tail;

  // The database as the program left it, read by a station of this test.
  TempDir station;
  dbtest::EngineStation here(station.path(), "ST1");
  SetupEngineTestHandlers(true);
  {
    Owned<TMeridDB_Connection> connection = MakeOwned<TMeridDB_Connection>();
    connection->SetDBDName(kst);
    connection->Open();
    Owned<TMeridDB_Table> sessions(connection->OpenDataSet("SEANS", true));
    ASSERT_EQ(sessions->RecordCount(), 1);
    EXPECT_EQ(sessions->FieldByName("КодСтанции")->AsInteger(), 1);
    EXPECT_FALSE(sessions->FieldByName("ДатаВхода")->IsNull());
    EXPECT_FALSE(sessions->FieldByName("ДатаВыхода")->IsNull());
    EXPECT_FALSE(sessions->FieldByName("ВремяВыход")->IsNull());
    // The wrong password is counted where every station sees it.
    EXPECT_EQ(LoginFailureCount(connection.get(), 2), 1);
  }
  if (IsKsInstalled()) ksUnInstall();
  SetupEngineTestHandlers(false);
}

}  // namespace
