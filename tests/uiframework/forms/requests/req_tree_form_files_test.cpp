// The request designer over stored request files: a request file kept in
// the fixtures loads into the designer and saves back byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "kalo_test_paths.h"
#include "platform/classes/actions.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/requests/request_sentences.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using namespace dbtest;

// Opened in binary so that no newline translation can hide a difference between the two files.
std::string Bytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class ReqTreeFormFiles : public WidgetsTest {
 protected:
  void SetUp() override { RegisterRequestFactoryClasses(); }
  // The hook is a process-wide pointer, so it is cleared here, even after a failed assertion, lest
  // the next test run this one's lambda.
  void TearDown() override { OpenSaveDialogProc = nullptr; }
  RequestDb db;
  TDBSelectConnection connection{db.e.db};
  TempDir dir;
};

// The file holds GUESTS: ВОЗР = 30 and (ВОЗР = 40 or ВОЗР = 50), as the
// designer saved it.
TEST_F(ReqTreeFormFiles, AStoredRequestFileLoadsAndSavesBackByteForByte) {
  // The hook gets a lambda without captures, which can reach these variables only because they are
  // static. They outlive the test, so the paths are assigned anew on each run instead of in an
  // initializer.
  static std::string file, copy;
  file = std::string(KALO_FIXTURES_DIR) + "/guests_two_levels.WRQ";
  copy = dir.path() + "/copy.WRQ";
  static bool saving = false;
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    d.FileName = saving ? copy : file;
    return true;
  };
  tReqTreeForm form(0, "", &connection);
  // The root has no conditions yet, so opening the file has nothing to merge with and raises no
  // question.
  form.AddRoot("UserRequest", NewRootReq(db.Guests(), rqAnd), true);
  form.Action("actOpen")->Execute();
  std::vector<std::string> sentences;
  GetReadyForEdit(form.Root(0));
  reqtest::Sentences(form.Root(0), sentences);
  // One sentence per node, parents before children: 0 is the root, 1 the condition with 30, 2 the
  // "or" list, 3 and 4 its conditions with 40 and 50. The loop below therefore skips 0 and 2.
  ASSERT_EQ(sentences.size(), 5u);
  for (const auto& [line, value] : {std::pair{1, "30"}, {3, "40"}, {4, "50"}})
    EXPECT_NE(sentences[static_cast<size_t>(line)].find(value), std::string::npos) << line;
  saving = true;
  form.Action("actSave")->Execute();
  saving = false;
  EXPECT_EQ(Bytes(copy), Bytes(file));
}

}  // namespace
