#include "guestdomain/forms/packager_main_form.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QPixmap>
#include <cstdlib>
#include <cstring>

#include "dbui/settings/ks_settings.h"
#include "guestdomain/common/base64_files.h"
#include "guestdomain/export/lock_utils_export.h"
#include "guestdomain/export/packager_run.h"
#include "platform/os/codepage.h"
#include "platform/os/local_socket.h"
#include "platform/os/process.h"
#include "platform/widgets/stdctrls.h"
#include "tests/guestdomain/forms/packager_fixture.h"
#include "tests/support/child_process.h"

namespace {

using packagertest::ReadText;
using packagertest::RunSigner;
using packagertest::WriteText;

constexpr char kFrame[] = "--------------------";

std::string Utf8(const std::string& text) { return os::Cp1251ToUtf8(text); }

// Every log the packager wrote in the root, as one text.
std::string PackagerLogs(const std::string& root) {
  std::string logs;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    if (entry.path().extension() == ".log") logs += ReadText(entry.path().string());
  }
  return logs;
}

class PackagerTest : public ::testing::Test {
 protected:
  packagertest::Fixture f_;

  int RunSignerProcess(const std::vector<std::string>& args, bool handOver) {
    f_.PreparePrograms();
    // The program's connection stays open while the signer packs.
    ChildProcess signer([&] { return RunSigner(f_, args, handOver); });
    return signer.Join(120000);
  }
  std::vector<std::string> FourParameters() const {
    return {f_.Db().Kst(), f_.Signed(), "<wnd>", "DEBUG"};
  }
  int32_t Count(const char* table, const std::string& condition = "") {
    Owned<TDataSet> rows(SelectByReqStr(f_.C(), table, condition));
    return rows->RecordCount();
  }
};

TEST_F(PackagerTest, TheSignersPackagerPacksProtocolsAndReportsOnTheSocket) {
  WriteStringSettingToDB(f_.C(), kUseBase64FileTransferKey, "True");
  f_.PrepareSends();
  {
    Owned<TDataSet> sends(SelectByReqStr(f_.C(), "PRJ_PROT", ""));
    EXPECT_EQ(sends->FieldByName("КтоВвел")->AsInteger(), 77);
  }
  ASSERT_EQ(RunSignerProcess(FourParameters(), true), 0) << PackagerLogs(f_.Root().path());

  const std::string expected = std::string(kFrame) +
                               "\r\nПосылки для МВД успешно сформированы.\r\n\r\nКоличество "
                               "посылок - 2, в которых содержатся следующие сведения:\r\n"
                               "Исправление сведений ИГ - 1;\r\nПостановка на учёт ИГ - 2.\r\n" +
                               kFrame;
  EXPECT_EQ(ReadText(f_.Root() / "received"), expected + std::string(1, '\0'));

  Owned<TDataSet> protocol(SelectByReqStr(f_.C(), "PROTOCOL", ""));
  ASSERT_EQ(protocol->RecordCount(), 2);
  for (protocol->First(); !protocol->Eof(); protocol->Next()) {
    const int32_t key = protocol->FieldByName("КодПроток")->AsInteger();
    EXPECT_EQ(protocol->FieldByName("КтоВвел")->AsInteger(), 77) << "copied from PRJ_PROT";
    EXPECT_GT(protocol->FieldByName("КодПрВыгр")->AsInteger(), 0);
    Owned<TDataSet> options(
        SelectByReqStr(f_.C(), "PROT_OPT", GetSelectStr("КодПроток", slEqual, key)));
    ASSERT_EQ(options->RecordCount(), 1);
    EXPECT_EQ(options->FieldByName("КодРежПос")->AsInteger(), 3);
    const int32_t number = protocol->FieldByName("N посылки")->AsInteger();
    const std::string prefix =
        protocol->FieldByName("ТипВыгруз")->AsInteger() == 2 ? "MigCs" : "MigCsEdit";
    const std::string name =
        prefix + packagertest::kStamp + "W" + std::to_string(number) + ".zip.b64";
    ASSERT_TRUE(std::filesystem::exists(f_.Root() / ("EXP_OUT/" + name))) << name;
    ASSERT_TRUE(std::filesystem::exists(f_.Root() / ("EXP_SAVE/" + name))) << name;
    FileFromBase64(f_.Root() / ("EXP_OUT/" + name), f_.Root() / "zip", "");
    EXPECT_EQ(options->FieldByName("Размер")->AsInteger(),
              static_cast<int32_t>(std::filesystem::file_size(f_.Root() / "zip")))
        << "the size before encoding";
  }
  const std::string logs = PackagerLogs(f_.Root().path());
  for (const char* line : {"Режим отладки", "Посылка упакована", "Работа завершена", "Выход"}) {
    EXPECT_NE(logs.find(Utf8(line)), std::string::npos) << line << " (\"DEBUG\" in any case)";
  }
  EXPECT_EQ(Count("REG_PROT"), 3);
  EXPECT_EQ(Count("PRJ_PROT", GetSelectStr("Обработана", slEqual, false)), 0);
  EXPECT_EQ(ReadText(f_.LockFile()), "") << "the lock is left empty";
  EXPECT_FALSE(
      std::filesystem::exists(f_.Signed() + "MigCsEdit" + packagertest::kStamp + "W13W#WOWNW.xml"));
}

TEST_F(PackagerTest, RefusesWithoutTheLockOrWithFiveParameters) {
  f_.PrepareSends();
  ASSERT_EQ(RunSignerProcess(FourParameters(), false), 0);
  const std::string received = ReadText(f_.Root() / "received");
  EXPECT_EQ(received.rfind(std::string(kFrame) + "\r\nОшибка формирования посылок в МВД.", 0), 0u)
      << received;
  EXPECT_NE(received.find("Количество посылок - 0.\r\nПредыдущая операция завершилась некорректно"),
            std::string::npos)
      << received;
  EXPECT_EQ(Count("PROTOCOL"), 0) << "nothing is packed without the lock";

  std::vector<std::string> five = FourParameters();
  five.push_back("лишний");
  ASSERT_EQ(RunSignerProcess(five, true), 0);
  EXPECT_EQ(ReadText(f_.Root() / "received"), "");
  const std::string refused =
      std::string("Необработанное исключение при подготовке к упаковке: EError: ") +
      _SPackagerWrongParams;
  EXPECT_NE(PackagerLogs(f_.Root().path()).find(Utf8(refused)), std::string::npos);
  EXPECT_EQ(Count("PROTOCOL"), 0);
}

// The summary's cases, packed in this process (no export lock configured).
TEST_F(PackagerTest, TheSummaryTellsWhatWasPacked) {
  f_.AddPackagerModule();
  auto packager = [](TMeridDB_Connection* c, tProgress* p, const std::string& dir, TDateTime t) {
    return MakeOwned<TExportTerritoryPackager>(c, p, dir, t);
  };
  EXPECT_EQ(RunExportPackaging(packager, f_.Db().Kst(), f_.Root() / "SIGNED", nullptr), "")
      << "nothing exported, nothing packed";

  f_.PrepareSends({11});
  EXPECT_EQ(RunExportPackaging(packager, f_.Db().Kst(), f_.Signed(), nullptr),
            std::string(kFrame) +
                "\r\nВо время формирования посылок в МВД произошли ошибки.\r\n\r\nВ результате, "
                "сформировано 1 посылок, в которых содержатся следующие сведения:\r\n"
                "Постановка на учёт ИГ - 1.\r\n\r\nДля тех регистраций, которые не попали в "
                "посылку, повторите выгрузку и подписание ЭЦП. Если ошибка повторится, то "
                "обратитесь к разработчику программы.\r\n" +
                kFrame);

  f_.PrepareSends({}, 45);
  EXPECT_EQ(RunExportPackaging(packager, f_.Db().Kst(), f_.Signed(), nullptr),
            std::string(kFrame) +
                "\r\nОшибка формирования посылок в МВД.\r\n\r\nПовторите выгрузку и подписание "
                "ЭЦП. Если ошибка повторится, то обратитесь к разработчику программы.\r\n\r\n"
                "Количество посылок - 0.\r\n" +
                kFrame)
      << "files exported, an empty ResultDict";
  EXPECT_EQ(Count("PROTOCOL"), 1) << "only the first run's send";
}

TEST(PackagerCommandLine, SignerWindowIsDecimalDigitsOnly) {
  const struct {
    const char* parameter;
    uint64_t window;
  } cases[] = {{"--signer-wnd:123", 123},
               {"--signer-wnd:", 0},
               {"--signer-wnd:12a", 0},
               {"--signer-wnd:-5", 0},
               {"--signer-wnd:0x10", 0},
               {"debug", 0},
               {"--signer-wnd:99999999999999999999", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseSignerWindow(c.parameter), c.window) << c.parameter;
}

TEST_F(PackagerTest, TheWindowShowsTheRunsProgress) {
  Application();
  auto* form = new TPackagerMainForm();
  form->ProcessCommandLine({"kalo-packager", "db.kst", "signed", "debug", "--signer-wnd:7"});
  EXPECT_EQ(form->SignerWindow, 7u);
  EXPECT_EQ(form->Caption(), "Упаковка");
  form->SetupProgress();
  form->Progress->SetRatio(0.4f);
  form->Show();
  const QImage shot = form->Widget()->grab().toImage();
  EXPECT_TRUE(shot.save(QString::fromStdString(f_.Root() / "packager.png")));
  // The bar is filled to 40%: its left part is coloured, its right part not.
  const int y = shot.height() * 3 / 4;
  EXPECT_NE(shot.pixel(shot.width() / 5, y), shot.pixel(shot.width() * 4 / 5, y));
  if (const char* keep = std::getenv("KALO_KEEP_TEST_FILES")) {
    shot.save(QString::fromStdString(std::string(keep) + "/packager.png"));
  }
  EXPECT_FALSE(form->Button_Cancel->Visible());
  FreeObject(form);
}

}  // namespace
