// The node editor over a hotel report: root, FLOORS (a free table), ROOMS
// (a free table below it), GUESTS (through a field of ROOMS), with fields
// on ROOMS in the designer's grid.
#include "uiframework/forms/reports/designer/node_editor.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "dblayer/requests/req_props.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "platform/classes/actions.h"
#include "platform/os/codepage.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/reports/banded/ar_edit_rep.h"
#include "uiframework/forms/reports/designer/report_designer.h"
#include "uiframework/reports/node_commands.h"

namespace {

using namespace reporttest;

std::vector<TObject*> gOffered;
// The table the next choice returns; a test sets it before running an action that adds a node. It
// points into the Hotel of the running test.
TObject* gNext = nullptr;

// Answers like a user who picks a table at once: a new path of one step, handed over through the
// reference, and true for a choice made.
bool Pick(TCustomConnection*, TObject* from, PTransferInfo& path) {
  gOffered.push_back(from);
  path = NewTransInfo(1);
  path->Items[0].Table = gNext;
  return true;
}

PTransferInfo Path(std::initializer_list<tTransferEntry> steps) {
  PTransferInfo path = NewTransInfo(static_cast<uint16_t>(steps.size()));
  path->Items.assign(steps);
  return path;
}

class NodeEditor : public WidgetsTest {
 protected:
  // The present hooks are saved before they are replaced, so that TearDown can put them back for
  // other tests.
  void SetUp() override {
    saved_ = SelectTableFromTreeProc;
    savedBox_ = MessageBoxWindowProc;
    SelectTableFromTreeProc = &Pick;
    MessageBoxWindowProc = [](const std::string&, int, int) { return kMbResultOk; };
    auto* report = new tFSCol();
    report->SetNodes(new tFDCollection(nullptr));
    tFDCollection* n = report->Nodes();
    // A new node collection already has its root at index 0; the three nodes added below bring the
    // count to 4.
    root_ = n->Item(0);
    floors_ = n->AddNode(new tFDItem(n, root_, Path({{hotel_.Table("FLOORS")}})));
    // Node names are kept in the OEM code page, so the literal is converted on the way in; the
    // attributes window shows it converted back.
    floors_->Name = os::AnsiToOem("Этажи");
    rooms_ = n->AddNode(new tFDItem(n, floors_, Path({{hotel_.Table("ROOMS")}})));
    rooms_->Link = slNone;
    guests_ = n->AddNode(new tFDItem(
        n, rooms_, Path({{hotel_.Table("ROOMS"), -1, 2}, {hotel_.Table("GUESTS"), 1}})));
    tFFStr* line = report->AddLine(new tFFStr());
    auto* value = new tRFValue();
    // The two fields depend on ROOMS in different ways: this one takes its value from the node,
    // the next one is merely managed by it. That decides what happens to their cells when the node
    // is deleted.
    value->SrcNode = rooms_;
    value->VisLen = 6;
    line->AddField(value);
    managed_ = new tRFStr();
    managed_->StrData = "Номер";
    managed_->ManNode = rooms_;
    managed_->VisLen = 8;
    line->AddField(managed_);
    // The report is handed to the form here. The fixture keeps plain pointers to its nodes and
    // fields and does not free them.
    form_.reset(CreateReportDesignerForm(report, "", "", false, &hotel_.connection));
    designer_ = form_->Designer;
    editor_ = MakeOwned<tNodeEditor>(designer_);
    editor_->BuildNodesForm();
  }
  void TearDown() override {
    // The editor works on the designer inside the form, so it has to go first.
    editor_.reset();
    form_.reset();
    SelectTableFromTreeProc = saved_;
    MessageBoxWindowProc = savedBox_;
  }
  void Run(const char* action) {
    As<TAction>(FindComponentByName(editor_->Form(), action, true))->Execute();
  }

  Hotel hotel_;
  tFDItem *root_, *floors_, *rooms_, *guests_;
  tRFStr* managed_;
  Owned<TReportDesignerForm> form_;
  tReportDesigner* designer_;
  Owned<tNodeEditor> editor_;
  TSelectTableFromTreeProc saved_;
  TMessageBoxWindowProc savedBox_;
};

TEST_F(NodeEditor, TheRootOnlyTakesNewNodesAndShowsEveryTable) {
  ASSERT_EQ(editor_->Focused(), root_);
  EXPECT_EQ(editor_->Tree()->Items()->Count(), 4);
  // On the root these four actions do nothing: the report stays unmodified and keeps its 4 nodes.
  for (const char* action : {"DelNode", "NodeAttributes", "Sort", "LinkKind"}) Run(action);
  EXPECT_FALSE(designer_->Modified);
  EXPECT_EQ(designer_->Report->Nodes()->Count(), 4);
  gNext = hotel_.Table("GUESTS");
  for (const char* action : {"AddNode", "AddTableNode"}) {
    editor_->Focus(root_);
    Run(action);
    EXPECT_EQ(gOffered.back(), nullptr) << action << ": every table";
    tFDItem* added = designer_->Report->Nodes()->Item(1);
    EXPECT_EQ(added->Chief, root_);
    EXPECT_EQ(added->Link, slEqual) << action;
  }
  EXPECT_TRUE(designer_->Modified);
  EXPECT_EQ(editor_->Tree()->Items()->Count(), 6);
  // The pictures: ROOMS (no link, below a node with a chief) is a nested
  // table; FLOORS below the root shows none.
  EXPECT_EQ(editor_->GetImageIndexEx(rooms_, 0), kImageNestedTable);
  EXPECT_EQ(editor_->GetImageIndexEx(floors_, 0), -1);
  // The node flags are set before boldness is asked for. ROOMS is used by the fields of the line,
  // GUESTS by none, hence bold and not bold.
  designer_->Report->SetNFlags();
  EXPECT_TRUE(editor_->IsBold(rooms_));
  EXPECT_FALSE(editor_->IsBold(guests_));

  // Focusing a node marks its cells.
  editor_->Focus(rooms_);
  // Cell 1 belongs to the field that ROOMS manages, so the marking covers managed fields and not
  // just those that take their value from the node.
  EXPECT_EQ(designer_->EditGrid->Rep()->GetCell(0, 1)->Color(), static_cast<TARColor>(kSkyBlue));
  TempDir dir;
  QImage image(editor_->Form()->Widget()->size(), QImage::Format_ARGB32);
  editor_->Form()->Widget()->render(&image);
  const std::string png = dir.path() + "/node_editor.png";
  ASSERT_TRUE(image.save(QString::fromStdString(png), "PNG"));
  // The picture lives in the temporary folder and goes with it, unless the environment names a
  // folder to copy it to.
  if (const char* out = std::getenv("KALO_PNG_DIR"))
    std::filesystem::copy_file(png, std::string(out) + "/node_editor.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(NodeEditor, DeletingANodeTakesTheCellsOfItsSubtree) {
  ASSERT_EQ(designer_->EditGrid->Rep()->GetBand(0)->CellCount(), 2);
  editor_->Focus(floors_);
  // FLOORS has ROOMS below it and GUESTS below that, so three of the four nodes go and the root
  // remains. The message box hook answers OK to a question on the way.
  Run("DelNode");
  EXPECT_EQ(designer_->Report->Nodes()->Count(), 1);
  TARBand* band = designer_->EditGrid->Rep()->GetBand(0);
  ASSERT_EQ(band->CellCount(), 1);
  EXPECT_EQ(designer_->FieldOfCell(band->GetCell(0)), managed_);
  // The managed field outlives its node as plain text, so its pointer has to be cleared; otherwise
  // it would point to a freed node.
  EXPECT_EQ(managed_->ManNode, nullptr);
  EXPECT_EQ(editor_->Tree()->Items()->Count(), 1);
  EXPECT_TRUE(designer_->Modified);
}

TEST_F(NodeEditor, LinkKindsAndAttributesThroughTheirWindows) {
  int offered = 0;
  // Two steps for three actions: the second LinkKind must open no window, or it would use up the
  // step meant for the attributes.
  ModalScript script(
      {[&](TCustomForm* dialog) {
         auto* group = As<TRadioGroup>(FindComponentByName(dialog, "LinkKind", true));
         offered = group->Items()->Count();
         EXPECT_EQ(group->Items()->Get(group->ItemIndex()), "равно");
         // The kind is looked up by its text, so the test does not depend on the order of the
         // buttons.
         group->SetItemIndex(group->Items()->IndexOf("больше"));
         dialog->SetModalResult(mrOk);
       },
       [&](TCustomForm* dialog) {
         auto* edit = As<TEdit>(FindComponentByName(dialog, "Edit", true));
         EXPECT_EQ(edit->Text(), "Этажи");
         edit->SetText("ЭТАЖИ");
         As<TCheckBox>(FindComponentByName(dialog, "UseSort", true))->SetChecked(true);
         dialog->SetModalResult(mrOk);
       }});
  editor_->Focus(guests_);
  Run("LinkKind");
  EXPECT_EQ(offered, 10) << "a field of plain values";
  EXPECT_EQ(guests_->Link, slGreat);
  EXPECT_EQ(editor_->GetImageIndexEx(guests_, 0), kImageOtherLink);
  editor_->Focus(floors_);
  Run("LinkKind");  // a free table has no link field: no window
  Run("NodeAttributes");
  EXPECT_EQ(script.Done(), 2u);
  EXPECT_EQ(floors_->Name, os::AnsiToOem("ЭТАЖИ")) << "a change of case is saved";
  EXPECT_EQ(floors_->Flags & nfExtSort, nfExtSort);
}

// Answers the request form event in place of the real window and notes what was asked, leaving the
// request as it came, that is, empty. The handler is a static function and finds its object
// through Current, so one instance at a time may exist.
struct RequestDesigner {
  static RequestDesigner*& Current() {
    static RequestDesigner* current = nullptr;
    return current;
  }
  RequestDesigner() {
    Current() = this;
    InstallAppEventHandler(kEvExecReqForm, ProcToEventHandler(&Answer));
  }
  ~RequestDesigner() {
    RemoveAppEventHandler(kEvExecReqForm, ProcToEventHandler(&Answer));
    Current() = nullptr;
  }
  static void Answer(void*, TComEvent& e) {
    auto* data = static_cast<TEvent_ExecReqForm*>(e.Data);
    RequestDesigner* self = Current();
    self->modes.push_back(data->Mode);
    // The access level sits above the low byte of the flags: level 3 is stored as 0x300, and the
    // shift gives 3 back.
    self->levels.push_back(GetReqProperty(data->Request).Flags >> 8);
    e.Handled = true;
  }
  std::vector<int32_t> modes;
  std::vector<int> levels;
};

TEST_F(NodeEditor, ARequestLeftEmptyIsDropped) {
  RequestDesigner requests;
  const int32_t level = UserAccessLevel;
  // The level is a global that goes into the request during the action, so it is set before Run
  // and restored at the end.
  UserAccessLevel = 3;
  editor_->Focus(root_);
  Run("Query");
  EXPECT_TRUE(requests.modes.empty()) << "the root has no request";
  editor_->Focus(rooms_);
  Run("Query");
  EXPECT_EQ(requests.modes, std::vector<int32_t>{25});
  EXPECT_EQ(requests.levels, std::vector<int>{3});
  // The node does not keep a request that came back empty, yet the report counts as modified.
  EXPECT_EQ(rooms_->Request, nullptr);
  EXPECT_TRUE(designer_->Modified);
  UserAccessLevel = level;
}

TEST_F(NodeEditor, EscapeInTheTreeCancelsTheWindow) {
  // The key events go straight to the tree: 27 is Escape, 13 is Enter.
  TEvent_Control_Key key{editor_->Tree(), 27, {}};
  SendEvent(editor_->Tree(), kEvControlKeyDown, &key);
  EXPECT_EQ(editor_->Form()->ModalResult(), mrCancel);
  // The result is reset first; otherwise the mrCancel left by Escape would hide what Enter does.
  editor_->Form()->SetModalResult(mrNone);
  TEvent_Control_Key other{editor_->Tree(), 13, {}};
  SendEvent(editor_->Tree(), kEvControlKeyDown, &other);
  EXPECT_EQ(editor_->Form()->ModalResult(), mrNone);
}

}  // namespace
