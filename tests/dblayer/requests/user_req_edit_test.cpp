// The edit of a user request that no handler on the node takes goes to the
// application's editor, and its answer is the node's.
#include <gtest/gtest.h>

#include "core/bus/bus.h"
#include "dblayer/requests/user_req.h"

namespace {

struct AppEditor {
  static void Edit(void* self, TComEvent& event) {
    auto* editor = static_cast<AppEditor*>(self);
    editor->mode = static_cast<tUserReqEditData*>(event.Data)->Mode;
    event.Handled = editor->takes;
  }
  bool takes = false;
  int mode = 0;
};

TEST(UserReqEdit, TheApplicationsEditorAnswersForTheNode) {
  tUserReq node(0, "NOKIND");
  EXPECT_FALSE(node.EditRequest(1, 2, 5, nullptr)) << "nobody answers";
  AppEditor editor;
  const TComEventHandler handler = ProcToEventHandler(&editor, &AppEditor::Edit);
  InstallAppEventHandler(kEvAppEditRequest, handler);
  EXPECT_FALSE(node.EditRequest(1, 2, 5, nullptr)) << "the editor did not take the code";
  EXPECT_EQ(editor.mode, 5);
  editor.takes = true;
  EXPECT_TRUE(node.EditRequest(1, 2, 6, nullptr));
  EXPECT_EQ(editor.mode, 6);
  RemoveAppEventHandler(kEvAppEditRequest, handler);
}

}  // namespace
