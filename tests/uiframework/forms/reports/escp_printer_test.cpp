// The ESC/P printer: print markup in code page 866 becomes the bytes a
// dot-matrix printer takes (checked byte for byte through a print to file),
// text from data cannot smuggle control codes in, truncated and odd markup
// fails with the parser's errors and nothing else, and a queue that cannot
// take the job says so instead of printing nothing silently.
#include "uiframework/forms/reports/escp_printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "core/sys/files.h"
#include "lib/markup/print_parser.h"
#include "platform/os/codepage.h"
#include "platform/os/process.h"
#include "platform/widgets/printers.h"
#include "tests/app/walk/x_session.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

std::string Hex(const std::string& Bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : Bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Reset, character table 1 := PC866, table 1 selected.
const std::string kStart = "1B 40 1B 28 74 03 00 01 0E 00 1B 74 01";

// The ESC/P bytes of Markup (given in 1251, as the test's source is) after
// the job's start.
std::string Converted(const std::string& Markup) {
  tESCPFilter filter;
  std::string text = os::AnsiToOem(Markup), out;
  bool pageEnd = true;
  filter.Convert(text, out, pageEnd);
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(pageEnd);
  return Hex(out);
}

class ESCPPrinterTest : public WidgetsTest {
 protected:
  TempDir dir_;
};

TEST_F(ESCPPrinterTest, AReportPagePrintedToAFileIsTheseBytes) {
  TPrinter printer;
  tESCPPrinter escp(&printer);
  escp.FileName = dir_.File("page.prn");
  escp.BeginDoc();
  EXPECT_TRUE(escp.Print(os::AnsiToOem("#DWD#Гость#CDW#\r\n#UDL#Иванов#CUD# И.И. #SPC#12\r\n")));
  EXPECT_TRUE(escp.Print(os::AnsiToOem("#D21#36#Номер 5\r\n#FFD#")));
  escp.EndDoc();
  EXPECT_FALSE(escp.Printing());
  EXPECT_EQ(Hex(testsupport::ReadFile(escp.FileName)),
            kStart +
                " 1B 57 01 83 AE E1 E2 EC 1B 57 00 0D 0A"  // Гость, wide
                " 1B 2D 01 88 A2 A0 AD AE A2 1B 2D 00 20 88 2E 88 2E 20 23 31 32"  // Иванов
                " 0D 0A 1B 33 24 8D AE AC A5 E0 20 35 0D 0A 0C");                  // Номер 5
}

TEST_F(ESCPPrinterTest, EachCommandBecomesItsPrinterCode) {
  const struct {
    const char* markup;
    const char* bytes;
  } cases[] = {
      {"#CND#x#CCN#", "0F 78 12"},
      {"#dbl##CDB#", "1B 47 1B 48"},  // codes in any case
      {"#ELT##PIC#", "1B 4D 1B 50"},
      {"#DHG##CDH#", "1B 77 01 1B 77 00"},
      {"#ITL##CIT##EMP##CEM#", "1B 34 1B 35 1B 45 1B 46"},
      {"#SBS##SPS##CSS#", "1B 53 01 1B 53 00 1B 54"},
      {"#D06##D08##D72#", "1B 32 1B 30 1B 31"},
      {"#D21#999#", "1B 33 FF"},
      {"#LFT#5##RHT#70#", "1B 6C 05 1B 51 46"},
      // Feeds in 216ths of an inch, long ones in steps, upwards backwards.
      {"#LFF#10#", "1B 4A 55"},
      {"#LFF#40#", "1B 4A FF 1B 4A 55"},
      {"#LFF#-5#", "1B 6A 2B"},
      // Moves along the line in 120ths of an inch, signed.
      {"#CFF#5##CFF#-5#", "1B 5C 18 00 1B 5C E8 FF"},
      {"#FMT#210,297#", "1B 43 00 0C"},
      {"#INT#1#", "1B 20 05"},
      {"#DRF###NLQ###ROM###SNS##", "1B 78 00 1B 78 01 1B 6B 00 1B 6B 01"},
      {"#RST##", "1B 40 1B 28 74 03 00 01 0E 00 1B 74 01"},
      // What a line printer cannot do is left out; no file is opened.
      {"#FNT#Arial,12#a#IMG#10,10,../secret.jpg##CLR#Red##LND#1##VBR#b", "61 62"},
      {"#CNT#p#\r\n#BIN#AAAA#\r\n#END#\r\nX", "0D 0D 0D 58"},
      // Control codes in the text (a name holding ESC @) are dropped.
      {"A\x1B@B\tC\x0F", "41 40 42 43"},
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.markup), c.bytes) << c.markup;
  // The plain filter keeps no control character at all.
  tAbstractPrinterFilter plain;
  std::string text = "a\r\nb\x1B#DWD#\f", out;
  bool pageEnd = true;
  EXPECT_TRUE(plain.SetPrinterCode(out));
  plain.Convert(text, out, pageEnd);
  EXPECT_EQ(out, "ab#DWD#");
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(pageEnd);
}

// Every cut of a markup text converts or fails with the markup's own error;
// the sanitizers watch the rest.
TEST_F(ESCPPrinterTest, TruncatedAndOddMarkupFailsWithTheParsersErrors) {
  const std::string markup = os::AnsiToOem(
      "#DWD#Гость#CDW#\r\n#LFF#10##CFF#-2##D21#36##FMT#210,297##LFT#4##CNT#p#\r\n"
      "#BIN#QUJD#\r\n#END#\r\n#SPC##RST##\f");
  for (size_t n = 0; n <= markup.size(); ++n) {
    tESCPFilter filter;
    std::string text = markup.substr(0, n), out;
    bool pageEnd = false;
    try {
      filter.Convert(text, out, pageEnd);
    } catch (const Exception&) {
    }
  }
  for (const char* odd : {"#", "#DW", "#XYZ#", "#LFF#abc#", "#FMT#210#", "#LFT#1e400#"}) {
    tESCPFilter filter;
    std::string text = odd, out;
    bool pageEnd = false;
    EXPECT_THROW(filter.Convert(text, out, pageEnd), Exception) << odd;
  }
  EXPECT_THROW(Converted("#QQQ#"), EPrintParserException);
  // A parameter left open takes none.
  EXPECT_EQ(Converted("#D21#"), "1B 33 00");
}

TEST_F(ESCPPrinterTest, AJobRunsOnceAndAnAbortWritesNothing) {
  TPrinter printer;
  tESCPPrinter escp(&printer);
  EXPECT_FALSE(escp.Print("x"));
  EXPECT_THROW(escp.EndDoc(), EPrinter);
  escp.FileName = dir_.File("aborted.prn");
  escp.BeginDoc();
  EXPECT_THROW(escp.BeginDoc(), EPrinter);
  EXPECT_TRUE(escp.Print("x"));
  escp.Abort();
  EXPECT_FALSE(escp.Printing());
  EXPECT_FALSE(SFileExistsE(escp.FileName));
  // The process's printer unless another is set; an owned one goes with it.
  tESCPPrinter shared;
  EXPECT_EQ(shared.Printer(), Printer());
  EXPECT_FALSE(shared.OwnsPrinter());
  shared.SetPrinter(new TPrinter, true);
  EXPECT_TRUE(shared.OwnsPrinter());
  EXPECT_NE(shared.Printer(), Printer());
}

// With no print client the queue's job fails, saying what is missing.
TEST_F(ESCPPrinterTest, AQueueThatCannotBeReachedSaysSo) {
  const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", dir_.path().c_str(), 1);
  TPrinter printer;
  tESCPPrinter escp(&printer);
  escp.BeginDoc();
  escp.Print("x");
  try {
    escp.EndDoc();
    ADD_FAILURE() << "the job was taken";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(),
              "Не удалось передать задание на принтер по умолчанию: в системе нет программы "
              "печати lp (пакет cups-client).");
  }
  setenv("PATH", path.c_str(), 1);
}

// The real print client with no scheduler to take the job: its own words
// reach the message, and the job is not taken for printed.
TEST_F(ESCPPrinterTest, TheQueuesRefusalComesWithThePrintClientsWords) {
  if (!os::FindProgram("lp")) GTEST_SKIP() << "no lp (cups-client)";
  setenv("CUPS_SERVER", dir_.File("no-scheduler.sock").c_str(), 1);
  TPrinter printer;
  tESCPPrinter escp(&printer);
  escp.BeginDoc();
  escp.Print("x");
  try {
    escp.EndDoc();
    ADD_FAILURE() << "the job was taken";
  } catch (const EPrinter& e) {
    EXPECT_EQ(std::string(e.Message())
                  .rfind("Не удалось передать задание на принтер по умолчанию.\rlp:", 0),
              0u)
        << e.Message();
  }
  unsetenv("CUPS_SERVER");
}

// A CUPS scheduler of the test's own on a socket in Folder, with one raw
// queue as the system's default whose device is a backend of the test: it
// writes what reaches the printer into "<queue>.prn" and the job's title
// into "<queue>.title" beside it.
class LocalCups {
 public:
  LocalCups(const std::string& Folder, const std::string& Queue) : folder_(Folder) {
    for (const char* dir : {"spool", "tmp", "cache", "state", "ppd", "bin/backend", "bin/daemon"})
      std::filesystem::create_directories(Folder + "/" + dir);
    testsupport::WriteFile(Folder + "/cupsd.conf",
                           "Listen " + Socket() +
                               "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                               "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                               "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n");
    testsupport::WriteFile(Folder + "/cups-files.conf",
                           "ServerRoot " + Folder + "\nServerBin " + Folder + "/bin\nRequestRoot " +
                               Folder + "/spool\nTempDir " + Folder + "/tmp\nCacheDir " + Folder +
                               "/cache\nStateDir " + Folder + "/state\nErrorLog " + Folder +
                               "/error_log\nAccessLog " + Folder + "/access_log\nPageLog " +
                               Folder + "/page_log\n");
    std::filesystem::copy_file("/usr/lib/cups/daemon/cups-exec", Folder + "/bin/daemon/cups-exec");
    // The backend runs as the scheduler's own user only when nobody else
    // may read it.
    const std::string backend = Folder + "/bin/backend/kalotest";
    testsupport::WriteFile(backend,
                           "#!/bin/sh\n"
                           "if [ $# -eq 0 ]; then echo 'direct kalotest \"Unknown\" \"Test\"'; "
                           "exit 0; fi\n"
                           "out=\"${DEVICE_URI#kalotest:}\"\n"
                           "printf '%s' \"$3\" > \"$out.title\"\n"
                           "cat ${6:-} > \"$out.part\" && mv \"$out.part\" \"$out\"\n");
    chmod(backend.c_str(), 0700);
    scheduler_ = walk::Background(
        {"cupsd", "-f", "-c", Folder + "/cupsd.conf", "-s", Folder + "/cups-files.conf"});
    setenv("CUPS_SERVER", Socket().c_str(), 1);
    const auto deadline = walk::Clock::now() + std::chrono::seconds(20);
    while (walk::Clock::now() < deadline) {
      walk::Output added = walk::RunFor(
          {"lpadmin", "-p", Queue, "-E", "-v", "kalotest:" + Folder + "/" + Queue + ".prn"}, 10000);
      if (added.code == 0) {
        ready_ = walk::RunFor({"lpadmin", "-d", Queue}, 10000).code == 0;
        return;
      }
      walk::Sleep(100);
    }
  }
  ~LocalCups() {
    unsetenv("CUPS_SERVER");
    scheduler_.Stop();
  }
  bool Ready() const { return ready_; }
  std::string Socket() const { return folder_ + "/cups.sock"; }
  // The file once the backend wrote it whole; empty after TimeoutMs.
  std::string Printed(const std::string& Queue, int TimeoutMs) const {
    const std::string file = folder_ + "/" + Queue + ".prn";
    const auto deadline = walk::Clock::now() + std::chrono::milliseconds(TimeoutMs);
    while (!SFileExistsE(file) && walk::Clock::now() < deadline) walk::Sleep(50);
    return SFileExistsE(file) ? testsupport::ReadFile(file) : std::string();
  }

 private:
  std::string folder_;
  walk::Background scheduler_;
  bool ready_ = false;
};

// The job goes to the system's default queue through the real scheduler
// byte for byte, titled as the printer's job.
TEST_F(ESCPPrinterTest, AJobReachesTheQueueRawWithItsTitle) {
  if (!os::FindProgram("cupsd") || !os::FindProgram("lp")) GTEST_SKIP() << "no CUPS";
  LocalCups cups(dir_.path(), "Kalo-LX");
  ASSERT_TRUE(cups.Ready()) << testsupport::ReadFile(dir_.File("error_log"));
  TPrinter printer;
  printer.SetTitle("Список гостей");
  tESCPPrinter escp(&printer);
  escp.BeginDoc();
  EXPECT_TRUE(escp.Print(os::AnsiToOem("#DWD#Гость#CDW#\r\n\f")));
  escp.EndDoc();
  EXPECT_EQ(Hex(cups.Printed("Kalo-LX", 20000)),
            kStart + " 1B 57 01 83 AE E1 E2 EC 1B 57 00 0D 0A 0C")
      << testsupport::ReadFile(dir_.File("error_log"));
  EXPECT_EQ(testsupport::ReadFile(dir_.File("Kalo-LX.prn.title")),
            os::Cp1251ToUtf8("Список гостей"));
}

}  // namespace
