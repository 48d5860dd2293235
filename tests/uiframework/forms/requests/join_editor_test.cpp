/*
 * Checks the editor of the join that lies behind an "in list" condition: which tables take part
 * and which of them carry a request of their own. The tests select tree nodes, run actions or the
 * methods behind them, and compare the condition's join with the editor's copy of it. Changes to
 * the tables reach the condition only through Confirm(). The top node is different, because its
 * request is the condition's sub-request itself and edits to it show there at once. Nested request
 * designers are modal and are answered by steps queued beforehand in a ModalScript.
 */
#include "uiframework/forms/requests/join_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/sys/message_box.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/rs_list.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/views.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "tests/uiframework/requests/join_fixture.h"

namespace {

using namespace dbtest;

class JoinEditorTest : public WidgetsTest {
 protected:
  // "ВОЗР в списке" on GUESTS whose sub-request (one condition) joins
  // GUESTS, ROOMS (by НОМЕР) and BLOCKS (from ROOMS by КОРП).
  void SetUp() override {
    // Only the root is held by an owning pointer. The condition hangs on the root, the sub-request
    // on the condition and the join on the sub-request, so the tests free none of them by hand.
    root.reset(NewRootReq(db.Guests(), rqAnd));
    tReqLimit* sub = NewReqLimit(db.Guests(), nullptr, rqAnd);
    sub->Insert(new tLimitReq(0, slEqual, gAge, nullptr, nullptr, nullptr));
    cond = static_cast<tLimitReq*>(
        NewRequest(root.get(), slEntryInList, nullptr, gAge, nullptr, nullptr));
    cond->SetReqLim(sub);
    // The collection starts with an item for GUESTS at index 0. Each Link adds an item under the
    // parent it is given, so ROOMS becomes item 1 and BLOCKS item 2; the tests below rely on these
    // numbers.
    auto* join = new tRSCollection(db.Guests(), sub);
    tRSItem* rooms = jointest::Link(join, join->Item(0), db.Guests(), gRoom, db.Rooms(), rRoom);
    jointest::Link(join, rooms, db.Rooms(), rBlock, db.Blocks(), bBlock);
    sub->SetRSList(join);
  }
  // Looks the join up through the condition on each call and keeps no pointer, since the
  // sub-request under the condition can be replaced, as a cancelled nested designer does.
  tRSCollection* Join() { return static_cast<tRSCollection*>(cond->ReqLimit()->RSList()); }

  // Declared before root and so destroyed after it, because the requests refer to tables of this
  // database.
  RequestDb db;
  Owned<tRootReq> root;
  tLimitReq* cond = nullptr;
};

TEST_F(JoinEditorTest, TreeFollowsTheJoinAndTheActionsTheSelection) {
  tJoinEditorForm editor(nullptr, {}, nullptr, 0, cond);
  TTreeNodes* nodes = editor.Tree()->Items();
  ASSERT_EQ(nodes->Count(), 3);
  TTreeNode* top = nodes->GetFirstNode();
  EXPECT_TRUE(top->Selected());
  EXPECT_TRUE(top->Expanded());
  EXPECT_EQ(top->ImageIndex(), kImRequest);  // the sub-request has a condition
  ASSERT_NE(editor.Tree()->Images(), nullptr);
  EXPECT_EQ(editor.Tree()->Images()->Count(), 3) << "the table and request pictures, the icon";
  EXPECT_FALSE(editor.Form()->Widget()->windowIcon().isNull()) << "imConstructor";
  ASSERT_EQ(top->Count(), 1);
  EXPECT_EQ(top->Item(0)->ImageIndex(), kImTableWindow);
  EXPECT_EQ(top->Item(0)->Count(), 1);
  // The top node stands for the condition's own table, which can be neither deleted nor named. Its
  // request can be deleted, since the sub-request holds a condition.
  EXPECT_FALSE(editor.Action("actDelNode")->Enabled());
  EXPECT_FALSE(editor.Action("actName")->Enabled());
  EXPECT_TRUE(editor.Action("actDelReq")->Enabled());
  editor.Tree()->SetSelected(top->Item(0));
  // No event loop runs between the selection and the checks, so the enabled states are brought up
  // to date by hand.
  editor.UpdateActions();
  EXPECT_TRUE(editor.Action("actDelNode")->Enabled());
  EXPECT_FALSE(editor.Action("actDelReq")->Enabled());  // ROOMS has no request
  TempDir dir;
  editor.Form()->Show();
  EXPECT_TRUE(viewertest::SavePng(editor.Form()->Widget(), dir.path(), "join_editor.png"));
  editor.Form()->Hide();
}

TEST_F(JoinEditorTest, DeletingATableNodeRemovesItsSubtreeOnlyFromTheCopyUntilConfirmed) {
  ShownMessages messages;
  {
    // The inner scope matters: the editor has to be destroyed without Confirm() before the
    // condition's join is counted again.
    tJoinEditorForm editor(nullptr, {}, nullptr, 0, cond);
    editor.Tree()->SetSelected(editor.Tree()->Items()->GetFirstNode()->Item(0));
    editor.DeleteNode();
    // The question is caught by ShownMessages and treated as agreed to, since the deletion goes
    // through.
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_EQ(messages.texts[0], "Вы действительно хотите удалить узел, со всеми подчиненными?");
    // BLOCKS hangs below ROOMS and goes with it, so one of the three items is left, GUESTS.
    EXPECT_EQ(editor.Join()->Count(), 1);
    EXPECT_EQ(editor.Tree()->Items()->Count(), 1);
    EXPECT_TRUE(editor.Changed());
  }  // not confirmed
  EXPECT_EQ(Join()->Count(), 3);
  // The second editor starts from a new copy, in which all three tables are present again.
  tJoinEditorForm editor(nullptr, {}, nullptr, 0, cond);
  editor.Tree()->SetSelected(editor.Tree()->Items()->GetFirstNode()->Item(0));
  editor.DeleteNode();
  editor.Confirm();
  EXPECT_EQ(Join()->Count(), 1);
  // Tables were removed: the condition now groups on its own table's field.
  EXPECT_EQ(cond->LimitOp(), slEntryInList);
  // This checks that some field is set, not which one. Confirming without changes, as in the next
  // test, leaves the field at gAge.
  EXPECT_GT(cond->FieldNo(), 0);
}

TEST_F(JoinEditorTest, ConfirmingWithoutChangesKeepsFieldAndComparison) {
  // The negated comparison is chosen on purpose: confirming after tables were removed ends with
  // slEntryInList, so a needless reset would show here.
  cond->SetLimitOp(slNotEntryInList);
  tJoinEditorForm editor(nullptr, {}, nullptr, 0, cond);
  editor.Confirm();
  EXPECT_EQ(cond->LimitOp(), slNotEntryInList);
  EXPECT_EQ(cond->FieldNo(), gAge);
  EXPECT_EQ(Join()->Count(), 3);
}

TEST_F(JoinEditorTest, RemovingTheRootRequestClearsTheSubRequestAndItsPicture) {
  ShownMessages messages;
  tJoinEditorForm editor(nullptr, {}, nullptr, 0, cond);
  // There is no Confirm() in this test. The top node's request is the sub-request under the
  // condition, so its removal is visible through cond right away. The sub-request itself stays and
  // merely loses its conditions.
  editor.RemoveRequest();
  EXPECT_EQ(GetReqProperty(cond->ReqLimit()).FirstChild, nullptr);
  EXPECT_EQ(editor.Tree()->Items()->GetFirstNode()->ImageIndex(), kImTableWindow);
  EXPECT_FALSE(editor.Action("actDelReq")->Enabled());
}

TEST_F(JoinEditorTest, NoSubRequestOpensNothing) {
  tLimitReq* plain =
      static_cast<tLimitReq*>(NewRequest(root.get(), slEqual, nullptr, gAge, nullptr, nullptr));
  // A condition without a sub-request and a null condition are both accepted as input and give
  // false. No ModalScript is set up here, so nothing would answer a dialog if one opened.
  EXPECT_FALSE(ExecReqJoinEditor(nullptr, {}, nullptr, 0, plain));
  EXPECT_FALSE(ExecReqJoinEditor(nullptr, {}, nullptr, 0, nullptr));
}

// The nested designer's step: deletes the first node under its root
// (Delete), saves a picture (Png), then closes with Result.
std::function<void(TCustomForm*)> Designer(bool Delete, TModalResult Result,
                                           const std::string& Png = {},
                                           const std::string& Dir = {}) {
  // Everything is captured by value because the step runs after Designer() has returned, when the
  // default strings for Png and Dir no longer exist.
  return [=](TCustomForm* form) {
    EXPECT_EQ(form->Name(), "ReqTreeForm");
    if (!Png.empty()) EXPECT_TRUE(viewertest::SavePng(form->Widget(), Dir, Png));
    if (Delete) {
      auto* tree = FindComponentOfClass<TTreeView>(form, "ReqTree");
      // actDel works on the selected node, so the selection comes first. There has to be a node
      // under the root; callers that pass Delete as true make sure the request still has a
      // condition.
      tree->SetSelected(tree->Items()->GetFirstNode()->Item(0));
      FindComponentOfClass<TAction>(form, "actDel")->Execute();
    }
    // The result is set after the deletion, so that mrCancel has a change to undo.
    form->SetModalResult(Result);
  };
}

TEST_F(JoinEditorTest, TheRootsRequestIsTheSubRequestEditedInPlaceAndCancelPutsItBack) {
  TempDir dir;
  // Both steps delete the sub-request's single condition. The first cancels and the second
  // confirms, and the second finds a node to delete only because the cancelled deletion was taken
  // back.
  ModalScript script(
      {Designer(true, mrCancel, "nested_designer.png", dir.path()), Designer(true, mrOk)});
  tJoinEditorForm editor(nullptr, {}, nullptr, 0x6F, cond);
  editor.Action("actRequest")->Execute();
  ASSERT_NE(cond->ReqLimit(), nullptr);
  EXPECT_NE(GetReqProperty(cond->ReqLimit()).FirstChild, nullptr) << "the copy taken before";
  EXPECT_EQ(editor.Tree()->Items()->GetFirstNode()->ImageIndex(), kImRequest);
  editor.EditRequest();
  EXPECT_EQ(script.Done(), 2u);
  // The sub-request is read from the condition again, since after the cancelled run it is the copy
  // and no longer the object the editor was opened on.
  ASSERT_NE(cond->ReqLimit(), nullptr);
  EXPECT_EQ(GetReqProperty(cond->ReqLimit()).FirstChild, nullptr);
  EXPECT_EQ(editor.Tree()->Items()->GetFirstNode()->ImageIndex(), kImTableWindow);
  EXPECT_FALSE(editor.Action("actDelReq")->Enabled());
}

TEST_F(JoinEditorTest, ANodesRequestSeesTheJoinAndIsRemovedWhenLeftWithoutConditions) {
  // The unused parameter of the node's request is kept when the designer
  // closes; the join editor then drops the record.
  static int questions;
  // The counter is static because the replacement handler is a lambda without captures. It is
  // reset here so that a repeated run of the test starts from 0 again.
  questions = 0;
  // Replaces the message box handler for the life of the object. The destructor puts the saved one
  // back even when an ASSERT leaves the test early, so the fixed answer No does not reach other
  // tests.
  struct KeepUnused {
    TMessageBoxWindowProc saved = MessageBoxWindowProc;
    KeepUnused() {
      MessageBoxWindowProc = [](const std::string&, int, int) {
        ++questions;
        return kMbResultNo;
      };
    }
    ~KeepUnused() { MessageBoxWindowProc = saved; }
  } keepUnused;
  // Three openings of the designer: on a new request that stays empty, on a request with one
  // condition left as it is, and on that request again with its condition deleted.
  ModalScript script({Designer(false, mrOk), Designer(false, mrOk), Designer(true, mrOk)});
  tJoinEditorForm editor(nullptr, {}, nullptr, 0x6F, cond);
  TTreeNode* rooms = editor.Tree()->Items()->GetFirstNode()->Item(0);
  editor.Tree()->SetSelected(rooms);
  // A new request without conditions is not kept.
  editor.EditRequest();
  EXPECT_EQ(editor.Join()->Item(1)->Request(), nullptr);
  EXPECT_EQ(editor.Tree()->Items()->GetFirstNode()->Item(0)->ImageIndex(), kImTableWindow);

  tRootReq* own = NewRootReq(db.Rooms(), rqAnd);
  NewRequest(own, slEqual, nullptr, rFloor, Int(2), nullptr);
  auto params = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
  params->AddField(indInteger, 0, "П1", "", "");
  params->AllocateRecord();
  // release() hands the record over to the request. No condition uses П1, which is what makes the
  // designer ask its question when it closes.
  own->SetParamRec(params.release());
  editor.Join()->Item(1)->SetReq(own);
  // The node is looked up again and the pointer `rooms` is not reused, so the test does not depend
  // on tree nodes surviving an edit.
  editor.Tree()->SetSelected(editor.Tree()->Items()->GetFirstNode()->Item(0));
  editor.EditRequest();
  auto* edited = dynamic_cast<tRootReq*>(editor.Join()->Item(1)->Request());
  ASSERT_NE(edited, nullptr);
  // `own` serves only as an address to compare with. It was replaced during the edit, so it must
  // not be dereferenced from here on.
  EXPECT_NE(edited, own) << "a copy replaced it";
  EXPECT_EQ(edited->ParamRec(), nullptr);
  EXPECT_EQ(edited->FieldInfo().Data, editor.Join()) << "it asks the join about fields";
  EXPECT_EQ(editor.Tree()->Items()->GetFirstNode()->Item(0)->ImageIndex(), kImRequest);

  editor.Tree()->SetSelected(editor.Tree()->Items()->GetFirstNode()->Item(0));
  editor.EditRequest();
  EXPECT_EQ(script.Done(), 3u);
  EXPECT_EQ(editor.Join()->Item(1)->Request(), nullptr) << "cleared in the designer";
  EXPECT_EQ(editor.Tree()->Items()->GetFirstNode()->Item(0)->ImageIndex(), kImTableWindow);
  editor.Confirm();
  EXPECT_EQ(Join()->Item(1)->Request(), nullptr);
  // Three openings give one question: the first request had no parameters, and by the third the
  // parameter record had been dropped.
  EXPECT_EQ(questions, 1);
}

}  // namespace
