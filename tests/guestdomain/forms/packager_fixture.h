// A data root for the export packager: the export database (the demo's
// export tables with ANS_TYPE and REGPR_RF besides), two prepared sends of one export (three
// notifications of types 2 and 5, entered by user 77), the signed notification files in "SIGNED",
// signer.ini naming the export lock, and a copy of the built kalo-packager
// in "prog" beside a stand-in export package whose packing module zips the
// signed files of each send with Python's zipfile.
//
// The stand-in packs, for the send ExportParams["PrjProt"], the signed
// files whose prefix "SIGNED/sends.txt" gives for that send ("<key>
// <prefix>" lines), names the archive "<prefix><time>W<send number>.zip" and
// answers {send number: (archive, keys)}; no file gives {}.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Python's headers name a member "slots", which Qt defines as a macro.
#pragma push_macro("slots")
#undef slots
#include <Python.h>
#pragma pop_macro("slots")

#include "guestdomain/export/lock_utils_common.h"
#include "guestdomain/export/lock_utils_export.h"
#include "kalo_test_paths.h"
#include "platform/classes/fields.h"
#include "platform/os/local_socket.h"
#include "platform/os/process.h"
#include "tests/guestdomain/export/export_fixture.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace packagertest {

inline constexpr char kPackagerModule[] = R"(import os, zipfile

class TProjectSignedXMLsPackager:
    def __init__(self, params):
        self.p = params
        self.NotPackedXMLsCount = 0

    def Execute(self):
        p = self.p
        src = p['SourceDirName']
        plan = {}
        with open(os.path.join(src, 'sends.txt')) as f:
            for line in f:
                key, prefix = line.split()
                plan[int(key)] = prefix
        prefix = plan.get(p['PrjProt'], '')
        names = sorted(n for n in os.listdir(src)
                       if n.endswith('.xml') and n.split('W')[0][:-14] == prefix)
        if not names:
            return {}
        stamp = names[0].split('W')[0][-14:]
        archive = os.path.join(p['ExportDirName'], '%s%sW%d.zip' % (prefix, stamp, p['SendNumber']))
        keys = []
        with zipfile.ZipFile(archive, 'w') as z:
            for n in names:
                parts = n.split('W')
                keys.append(int(parts[1]))
                parts[2] = str(p['SendNumber'])
                z.write(os.path.join(src, n), 'W'.join(parts))
        return {p['SendNumber']: (archive, keys)}
)";

inline constexpr char kStamp[] = "20261218093000";

// The export demo tables with what the packager writes and reads besides.
inline void DescribePackagerTables(TSchemaDef* d) {
  exporttest::DescribeTables(d);
  ksttest::AddSendOptionsDemoTable(d);
  namespace demo = ksttest::demo;
  using demo::kAutoKey;
  using demo::kData;
  using demo::kLink;
  demo::AddDemoTable(d, "REGPR_RF", "Протокол выгрузок регистраций РФ",
                     {{"КодЗаписРФ", "Код записи", indLongInt, 11, kAutoKey},
                      {"КодПроток", "Код протокола", indLongInt, 11, kLink},
                      {"ПослВыгр", "Последняя выгрузка", indBoolean, 1, kData},
                      {"КодРегРФ", "Код регистрации", indLongInt, 11, kLink},
                      {"КодПрВыгРФ", "Код подготовленной выгрузки", indLongInt, 11, kLink}});
  demo::AddDemoTable(d, "ANS_TYPE", "Типы ответов",
                     {{"ТипОтвета", "Тип ответа", indLongInt, 11, kLink},
                      {"Название", "Название", indASCII, 40, kData}});
  // The packager opens the database in a process of its own, where the
  // duplicate control's box about a missing dictionary would wait for
  // nobody.
  ksttest::AddDuplicateRuleDemoTables(d);
}

inline void WriteText(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string ReadText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Key of the new row.
inline int32_t AddRow(TMeridDB_Connection* c, const char* table,
                      const std::vector<std::pair<const char*, Variant>>& values,
                      const char* keyField) {
  Owned<TMeridDB_Table> rows(c->OpenDataSet(table, true));
  rows->Append();
  for (const auto& [field, value] : values) rows->FieldByName(field)->SetValue(value);
  rows->Post();
  return rows->FieldByName(keyField)->AsInteger();
}

class Fixture : public exporttest::Fixture {
 public:
  // `describe` may add tables of its own to DescribePackagerTables'.
  explicit Fixture(const EngineConnection::Describe& describe = DescribePackagerTables)
      : exporttest::Fixture(describe) {}

  // Two sends of one prepared export: type 2 with keys 11 and 12, type 5
  // with key 13; `files` of them signed in SIGNED.
  void PrepareSends(const std::vector<int32_t>& files = {11, 12, 13}, int minute = 30) {
    std::filesystem::create_directories(Signed());
    TDateTime day = 0;
    TryEncodeDate(2026, 12, 18, day);
    const TDateTime time = (9 + minute / 60.0) / 24;
    for (auto [type, prefix, keys] : {std::tuple{2, "MigCs", std::vector<int32_t>{11, 12}},
                                      std::tuple{5, "MigCsEdit", std::vector<int32_t>{13}}}) {
      const int32_t send = AddRow(C(), "PRJ_PROT",
                                  {{"ТипВыгруз", type},
                                   {"ДатаВыгруз", day},
                                   {"ВремяВыгр", time},
                                   {"НачалДата", day - 1},
                                   {"КонечДата", day},
                                   {"КодРежВыгр", 1},
                                   {"КодРежЗагр", 1},
                                   {"КодРежПос", 3},
                                   {"ПовторПос", 0},
                                   {"Обработана", false}},
                                  "КодПрВыгр");
      // "КтоВвел" is a technical field that an insert stamps with the
      // writing user; an edit keeps what it is given.
      Owned<TDataSet> row(
          SelectByReqStr(C(), "PRJ_PROT", GetSelectStr("КодПрВыгр", slEqual, send)));
      row->Edit();
      row->FieldByName("КтоВвел")->SetAsInteger(77);
      row->Post();
      sends_ += std::to_string(send) + " " + prefix + "\n";
      const std::string stamp = "2026121809" + std::to_string(minute) + "00";
      for (int32_t key : keys) {
        AddRow(C(), "PRJ_RGIG",
               {{"КодПрВыгр", send}, {"КодРегистр", key}, {"КодЗагруз", 1}, {"ПослЭксп", true}},
               "КодПрВыгИГ");
        for (int32_t f : files) {
          if (f == key) {
            WriteText(Signed() + prefix + stamp + "W" + std::to_string(key) + "W#WOWNW.xml",
                      "<signed key=\"" + std::to_string(key) + "\"/>");
          }
        }
      }
    }
    WriteText(Signed() + "sends.txt", sends_);
    if (answerTypes_) return;
    answerTypes_ = true;
    AddRow(C(), "ANS_TYPE", {{"ТипОтвета", 2}, {"Название", "Постановка на учёт ИГ"}}, "ТипОтвета");
    AddRow(C(), "ANS_TYPE", {{"ТипОтвета", 5}, {"Название", "Исправление сведений ИГ"}},
           "ТипОтвета");
  }

  // signer.ini naming the export lock, and the packager program beside the
  // stand-in package in "prog".
  void PreparePrograms() {
    if (programs_) return;
    programs_ = true;
    WriteText(Root() / "signer.ini", "[general]\r\nlock_file=" + LockFile() + "\r\n");
    ForgetSignerSettings();
    std::filesystem::copy_file(KALO_PACKAGER_PROGRAM, Root() / "prog/kalo-packager");
    AddPackagerModule();
  }

  // The stand-in package with its packing module.
  void AddPackagerModule() {
    pyCreateEngine();
    TPEContext context(true);
    context.ExecString("import zipfile\r\nwith zipfile.ZipFile(r'" +
                       Root() / "prog/ExportTerritory.zip" +
                       "', 'a') as z:\r\n"
                       "    z.writestr('ExportTerritory/XMLPackager.py', r'''" +
                       kPackagerModule + "''')\r\n");
  }

  std::string Signed() const { return Root() / "SIGNED/"; }
  std::string LockFile() const { return Root() / "export.lck"; }
  std::string Program() const { return Root() / "prog/kalo-packager"; }

 private:
  std::string sends_;
  bool answerTypes_ = false;
  bool programs_ = false;
};

// The run-time folder the packager and its signer meet in, inside the
// test's root; the user's data folder stays as it is.
inline void SetRunTimeFolder(const std::string& root) {
  mkdir((root + "/run").c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
  // The packager runs the export package in its interpreter, which keeps
  // its memory to the end on purpose.
  setenv("LSAN_OPTIONS", "suppressions=" KALO_FIXTURES_DIR "/../python-leaks.supp", 1);
}

// The environment the packager and its signer share: the user's data and
// run-time folders inside the test's root.
inline void SetUserFolders(const std::string& root) {
  SetRunTimeFolder(root);
  setenv("XDG_DATA_HOME", (root + "/xdg").c_str(), 1);
}

// Reads everything sent to the listening socket until the writer closes,
// while the program `pid` runs; then waits for it. Its exit code.
inline int CollectAndWait(int listener, pid_t pid, std::string& received) {
  bool ended = false;
  int status = 0;
  for (int rounds = 0; rounds < 1200 && !ended; ++rounds) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, 100) == 1) {
      const int fd = accept(listener, nullptr, nullptr);
      char buffer[4096];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0) received.append(buffer, n);
      close(fd);
    }
    ended = waitpid(pid, &status, WNOHANG) == pid;
  }
  if (!ended) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Where a signer works: the data root it starts the packager in, the
// export lock it hands over and the packager program.
struct SignerPlace {
  std::string root;
  std::string lockFile;
  std::string program;
};

// The signer's part in Place, with the environment as the caller set it
// (SetRunTimeFolder): it holds "signer.lck", hands the export lock over by
// leaving its record in it (when asked), listens on its socket, starts the
// packager with the arguments (its socket's number for "<wnd>") and keeps
// what arrives in the file "received". Returns the packager's exit code.
inline int RunSignerIn(const SignerPlace& place, std::vector<std::string> args, bool handOver) {
  const std::string& root = place.root;
  os::FileHandle signer = os::kInvalidHandle;
  if (!TryGetFileLockForWrite(root + "/signer.lck", signer)) return 90;
  if (handOver) {
    os::FileHandle lock = os::kInvalidHandle;
    if (!TryGetFileLockForWrite(place.lockFile, lock)) return 91;
    WriteLockFileData(lock, GetRawLockData(kSignerOperation));
    UnLockExport(lock, false);
  }
  const std::string number = std::to_string(getpid());
  const std::string path = os::LocalSocketPath("kalo-signer-" + number);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0)
    return 92;
  for (std::string& arg : args)
    if (arg == "<wnd>") arg = "--signer-wnd:" + number;
  args.insert(args.begin(), place.program);
  os::SpawnOptions options;
  options.workDir = root;
  pid_t pid = 0;
  if (os::SpawnProcess(args, options, &pid) != 0) return 93;
  std::string received;
  const int code = CollectAndWait(listener, pid, received);
  WriteText(root + "/received", received);
  return code;
}

// The same in the fixture's root, with the user's folders there.
inline int RunSigner(const Fixture& f, std::vector<std::string> args, bool handOver) {
  SetUserFolders(f.Root().path());
  return RunSignerIn({f.Root().path(), f.LockFile(), f.Program()}, std::move(args), handOver);
}

}  // namespace packagertest
