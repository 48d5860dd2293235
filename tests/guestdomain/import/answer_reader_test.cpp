#include "guestdomain/import/answer_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guestdomain/import/import_errors.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/xml_dom.h"

namespace {

using testsupport::WriteFile;

enum class Outcome { kRead, kStructure, kNoResult, kParse };

struct Case {
  const char* name;
  std::string xml;
  Outcome outcome;
  TXMLAnswerResult result = xmlarUnknown;
  std::vector<std::string> messages = {};
  std::string notification = "";
  TXMLAnswerSchema schema = xmlasApplication;
};

const std::string kIds =
    "<externalSystemId> ES1 </externalSystemId><externalCaseId>EC1</externalCaseId>"
    "<ummsId>U1</ummsId>";

TEST(AnswerReader, ReadsEveryKindOfAnswer) {
  TempDir dir;
  WriteFile(dir / "secret.txt", "the host's secret");
  const std::vector<Case> cases = {
      {"success with number",
       "<response><success><notificationNumber> 77 </notificationNumber>" + kIds +
           "</success></response>",
       Outcome::kRead,
       xmlarSuccess,
       {},
       "77"},
      {"success without number", "<response><success>" + kIds + "</success></response>",
       Outcome::kRead, xmlarSuccess},
      {"success missing ummsId",
       "<response><success><externalSystemId>1</externalSystemId><externalCaseId>2"
       "</externalCaseId></success></response>",
       Outcome::kStructure},
      {"error with messages",
       "<response><error><errorMsg>first</errorMsg><errorMsg></errorMsg><errorMsg> second "
       "</errorMsg></error></response>",
       Outcome::kRead,
       xmlarError,
       {"first", "second"}},
      {"both success and error",
       "<response><success>" + kIds + "</success><error><errorMsg>x</errorMsg></error></response>",
       Outcome::kStructure},
      {"neither", "<response><other>1</other></response>", Outcome::kNoResult},
      {"only empty errorMsg",
       "<response><error><errorMsg/><errorMsg></errorMsg></error></response>", Outcome::kStructure},
      {"error with the refused file",
       "<response><error><errorMsg>bad</errorMsg><xml><fileName>f.xml</fileName><fileData>AAA"
       "</fileData></xml></error></response>",
       Outcome::kRead,
       xmlarErrorFile,
       {"bad"}},
      {"refused file without its data",
       "<response><error><errorMsg>bad</errorMsg><xml><fileName>f.xml</fileName></xml></error>"
       "</response>",
       Outcome::kStructure},
      {"entity type with an id beside the file",
       "<response><entityType>hotel</entityType><error><errorMsg>bad</errorMsg>"
       "<externalSystemId>9</externalSystemId><xml><fileName>f</fileName><fileData>d</fileData>"
       "</xml></error></response>",
       Outcome::kStructure},
      {"entity type with the file alone",
       "<response><entityType>hotel</entityType><error><errorMsg>bad</errorMsg>"
       "<xml><fileName>f</fileName><fileData>d</fileData></xml></error></response>",
       Outcome::kRead,
       xmlarErrorFile,
       {"bad"},
       "",
       xmlasHotel},
      {"external entity naming a local file",
       "<?xml version=\"1.0\"?><!DOCTYPE response [<!ENTITY x SYSTEM \"file://" +
           dir.File("secret.txt") +
           "\">]><response><error><errorMsg>&x;</errorMsg></error>"
           "</response>",
       Outcome::kParse},
      {"truncated", "<response><success>" + kIds, Outcome::kParse},
      {"not XML", std::string("\x00\x01garbage", 9), Outcome::kParse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir / "answer.xml";
    WriteFile(file, c.xml);
    switch (c.outcome) {
      case Outcome::kRead: {
        const TXMLAnswerReader reader(file);
        EXPECT_EQ(reader.Result, c.result);
        EXPECT_EQ(reader.Schema, c.schema);
        EXPECT_EQ(reader.NotificationNumber, c.notification);
        if (c.result == xmlarSuccess) {
          EXPECT_EQ(reader.ExternalSystemId, "ES1");
          EXPECT_EQ(reader.UmmsId, "U1");
          EXPECT_THROW(reader.GetErrorMessages(), Exception);
        } else {
          EXPECT_EQ(reader.GetErrorMessages(), c.messages);
        }
        break;
      }
      case Outcome::kStructure:
        EXPECT_THROW(TXMLAnswerReader{file}, EImportXMLInvalidStructure);
        break;
      case Outcome::kNoResult:
        try {
          TXMLAnswerReader{file};
          ADD_FAILURE() << "read";
        } catch (const EImportXMLInvalidData& e) {
          EXPECT_EQ(e.Message(), "Файл \"" + file + "\" не содержит данных о результате приёма.");
        }
        break;
      case Outcome::kParse:
        try {
          TXMLAnswerReader{file};
          ADD_FAILURE() << "read";
        } catch (const EImportXMLError&) {
          ADD_FAILURE() << "an answer error for a file that does not parse";
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message().find("secret"), std::string::npos);
        }
        break;
    }
  }
}

TEST(AnswerReader, JoinsMessages) {
  TempDir dir;
  WriteFile(dir / "a.xml",
            "<response><error><errorMsg>a</errorMsg><errorMsg>b</errorMsg></error></response>");
  EXPECT_EQ(TXMLAnswerReader(dir / "a.xml").ErrorMessagesToString(), "a;\r\nb");
}

}  // namespace
