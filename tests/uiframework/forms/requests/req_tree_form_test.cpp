/*
 * Drives the request designer through its actions, link clicks and modal entry points, then checks
 * the request tree, its sentences and the saved bytes. Most tests build a small request on GUESTS,
 * hand it to a form with AddRoot, run a command and count the sentences, one per node with the
 * root included. Dialogs, menus and popups are answered by hooks or modal scripts, which have to
 * be in place before the command that opens them. Hooks, the access level and the database type
 * are process-wide, so the fixture's teardown or the test itself puts them back.
 */
#include "uiframework/forms/requests/req_tree_form.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/records/mem_record.h"
#include "dblayer/requests/limit_req.h"
#include "dblayer/requests/req_api_build.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_limit.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "dblayer/requests/user_req.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/lists.h"
#include "platform/classes/memory_stream.h"
#include "platform/os/fault_fs.h"
#include "platform/os/file.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/toolbars.h"
#include "platform/widgets/views.h"
#include "tests/dblayer/requests/request_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/modal_script.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"
#include "tests/uiframework/forms/requests/popup_answer.h"
#include "tests/uiframework/requests/request_sentences.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/browser/browser_services.h"
#include "uiframework/forms/requests/req_editor.h"
#include "uiframework/forms/requests/req_tree_view.h"
#include "uiframework/reports/export_master.h"
#include "uiframework/reports/export_targets.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/desk_menu_storage.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using namespace dbtest;

// Clicks the button of the dialog on screen whose caption is Caption.
void ClickButton(TCustomForm* Form, const std::string& Caption) {
  // Captions are compared exactly, so callers include the accelerator mark, as in "&Заменить".
  // Only the form's own component list is searched.
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(Form->Components(i));
        b != nullptr && b->Caption() == Caption) {
      b->Click();
      return;
    }
  ADD_FAILURE() << "no button " << Caption;
  // ADD_FAILURE does not stop the test, so the dialog still has to be ended here; otherwise its
  // modal loop would go on waiting for an answer.
  Form->SetModalResult(mrCancel);
}

class ReqTreeFormTest : public WidgetsTest {
 protected:
  void SetUp() override { RegisterRequestFactoryClasses(); }
  void TearDown() override {
    // These globals are read by the designer, and teardown also runs after a failed ASSERT, so a
    // test that changes them can stop early without affecting the next one.
    UserAccessLevel = 0;
    OpenSaveDialogProc = nullptr;
    ReqDesignerDbType = rKestar;
  }
  // GUESTS: ВОЗР = 30 and (ВОЗР = 40 or ВОЗР = 50).
  tRootReq* TwoLevels() {
    // Gives five nodes in the order the tests index them: 0 the root, 1 the condition 30, 2 the
    // "or" list, 3 and 4 its conditions 40 and 50. The caller owns the root, and frees it or hands
    // it to a form.
    tRootReq* root = NewRootReq(db.Guests(), rqAnd);
    tRequest* list = NewLogicReq(nullptr, nullptr, rqOr);
    // A null second argument to InsertBefore appends, so the condition 30 becomes item 0 and the
    // list item 1. The request is made with no parent because the insertion attaches it.
    root->InsertBefore(NewRequest(nullptr, slEqual, nullptr, gAge, Int(30), nullptr), nullptr);
    root->InsertBefore(list, nullptr);
    static_cast<tLogicReq*>(list)->InsertBefore(
        NewRequest(nullptr, slEqual, nullptr, gAge, Int(40), nullptr), nullptr);
    static_cast<tLogicReq*>(list)->InsertBefore(
        NewRequest(nullptr, slEqual, nullptr, gAge, Int(50), nullptr), nullptr);
    ReSetRequest(root);
    return root;
  }
  // A parameter record with the integer "П1".
  static void GiveParam(tRootReq* Root) {
    auto record = MakeOwned<tMemRecord>(0, "Параметры", "PARAMS");
    record->AddField(indInteger, 0, "П1", "", "");
    record->AllocateRecord();
    // The root takes over the record, hence the release: keeping it in the holder as well would
    // free it twice.
    Root->SetParamRec(record.release());
  }
  // The XML request file of a request.
  std::string Xml(tRequest* Request) {
    TMemoryStream s;
    SaveRequestToXML(Request, s);
    return std::string(s.Memory(), static_cast<size_t>(s.Size()));
  }
  void Load(tReqTreeForm& Form, const std::string& Xml) {
    TMemoryStream s;
    s.WriteBuffer(Xml.data(), static_cast<int32_t>(Xml.size()));
    // Writing leaves the stream positioned after the data, so it is rewound for the form to read
    // from the start.
    s.SetPosition(0);
    Form.LoadRequest(s);
  }
  static std::vector<std::string> Sentences(tRequest* Request) {
    std::vector<std::string> out;
    // The request is prepared for editing before its sentences are collected. The result has one
    // entry per node, root first, so its size doubles as a node count throughout these tests.
    GetReadyForEdit(Request);
    reqtest::Sentences(Request, out);
    return out;
  }

  RequestDb db;
  // Built from db, so it has to be declared after it; it is then also destroyed first.
  TDBSelectConnection connection{db.e.db};
  TempDir dir;
};

// The script runs inside form.Execute(), while the outer designer is on screen. Only at that
// moment can a second designer see an open one and place itself relative to it, so the positions
// are recorded there and compared after the loop ends.
TEST_F(ReqTreeFormTest, ADesignerOpenedFromADesignerCascadesLowerAndShowsTheTwoLevels) {
  Owned<tRootReq> root(TwoLevels());
  int32_t top = 0, left = 0, innerTop = 0, innerLeft = 0;
  std::string innerName;
  // The two widths start out different, so the comparison at the end cannot pass if the script
  // never ran.
  int fitted = 0, refitted = -1;
  ModalScript script({[&](TCustomForm* outer) {
    top = outer->Top();
    left = outer->Left();
    EXPECT_EQ(outer->ClientWidth(), 600);
    EXPECT_EQ(outer->ClientHeight(), 300);
    QTreeWidget* shown = FindComponentOfClass<TTreeView>(outer, "ReqTree")->QtTree();
    fitted = shown->columnWidth(0);
    // Fitting the column a second time must change nothing. Equal widths before and after show
    // that the form had already fitted it to its contents.
    shown->resizeColumnToContents(0);
    refitted = shown->columnWidth(0);
    EXPECT_TRUE(viewertest::SavePng(outer->Widget(), dir.path(), "designer.png"));
    tReqTreeForm inner(0, "", &connection);
    innerTop = inner.Form()->Top();
    innerLeft = inner.Form()->Left();
    innerName = inner.Form()->Name();
    // Ends the outer modal loop, and mrOk is what makes Execute return true below.
    outer->SetModalResult(mrOk);
  }});
  tReqTreeForm form(0, "", &connection);
  form.AddRoot("UserRequest", root.get(), false);
  EXPECT_EQ(form.Tree()->Items()->Count(), 5);
  EXPECT_EQ(form.Form()->Caption(), "Редактор запросов");
  EXPECT_NE(form.Tree()->Items()->GetFirstNode()->Text().find("Ограничение"), std::string::npos);
  // Its icon, its header, and the column that only the form sizes.
  EXPECT_FALSE(form.Form()->Widget()->windowIcon().isNull()) << "imConstructor";
  QTreeWidget* sentences = form.Tree()->QtTree();
  EXPECT_FALSE(sentences->isHeaderHidden());
  EXPECT_EQ(sentences->header()->sectionResizeMode(0), QHeaderView::Fixed);
  EXPECT_EQ(form.Action("actHelp")->HelpContext(), 7);
  EXPECT_TRUE(form.Execute());
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(fitted, refitted) << "fitted to the sentences once shown";
  EXPECT_EQ(innerName, "ReqTreeForm");
  EXPECT_EQ(innerTop, top + 25);
  EXPECT_EQ(innerLeft, left);
}

TEST_F(ReqTreeFormTest, AUserAboveLevelZeroCannotSaveToTheStorage) {
  // Static because member functions of a local struct cannot use the enclosing function's
  // automatic variables. The value survives the test, so it is set to zero separately.
  static int stored;
  stored = 0;
  struct Storage : TSBaseClass {
    void hnd_Available(TComEvent& e) {
      *static_cast<bool*>(e.Data) = true;
      e.Handled = true;
    }
    void hnd_Save(TComEvent& e) {
      ++stored;
      e.Handled = true;
    }
  } storage;
  InstallAppEventHandler(kEvDeskMenuStorageAvailable,
                         TComEventHandler::Bind<&Storage::hnd_Available>(&storage));
  InstallAppEventHandler(kEvDeskMenuSaveDataToStorage,
                         TComEventHandler::Bind<&Storage::hnd_Save>(&storage));
  static int dialogs;
  dialogs = 0;
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    ++dialogs;
    EXPECT_TRUE(d.Save);
    // False stands for a cancelled dialog: the attempt is counted, but no file is written.
    return false;
  };
  Owned<tRootReq> root(TwoLevels());
  for (int level : {1, 0}) {
    UserAccessLevel = level;
    tReqTreeForm form(0, "", &connection);
    form.AddRoot("UserRequest", root.get(), false);
    // Both counters restart for each level once the form is ready, so they cover just the three
    // save attempts that follow.
    stored = dialogs = 0;
    form.Action("actSaveToStorage")->Execute();
    form.SaveToStorage();
    FindComponentOfClass<TToolButton>(form.Form(), "button_Save")->Click();
    // At level 1 the action and the direct call do nothing and the button falls back to the file
    // dialog: 0 stored, 1 dialog. At level 0 all three reach the storage handler: 3 stored, no
    // dialog.
    if (level > 0) {
      EXPECT_FALSE(form.Action("actSaveToStorage")->Visible());
      EXPECT_EQ(stored, 0) << "no command saves to the storage";
      EXPECT_EQ(dialogs, 1) << "the tool bar's save button saves to a file";
    } else {
      EXPECT_EQ(stored, 3);
      EXPECT_EQ(dialogs, 0);
    }
  }
  // The handlers point at the local storage object, so they have to leave the application's event
  // list before it goes out of scope.
  RemoveAppEventHandler(kEvDeskMenuStorageAvailable,
                        TComEventHandler::Bind<&Storage::hnd_Available>(&storage));
  RemoveAppEventHandler(kEvDeskMenuSaveDataToStorage,
                        TComEventHandler::Bind<&Storage::hnd_Save>(&storage));
}

TEST_F(ReqTreeFormTest, LoadingAsksReplaceOrAddOnlyWhenTheRootHasConditions) {
  Owned<tRootReq> stored(TwoLevels());
  const std::string xml = Xml(stored.get());
  const size_t loadedNodes = Sentences(stored.get()).size();  // root and 4 nodes

  // Node counts include the root. With 5 loaded nodes, replacing gives 5; adding gives the root,
  // its own condition and the 4 loaded nodes below the stored root, 6 in all; cancelling leaves
  // the root and its own condition, 2.
  struct Case {
    const char* what;
    bool emptyRoot;
    const char* answer;  // nullptr: no question expected
    size_t nodes;
  } cases[] = {
      {"empty root", true, nullptr, loadedNodes},
      {"replace", false, "&Заменить", loadedNodes},
      {"add", false, "&Добавить", loadedNodes + 1},  // the loaded nodes join the root's condition
      {"cancel", false, "&Отменить", 2},
  };
  for (const Case& c : cases) {
    tRootReq* root = NewRootReq(db.Guests(), rqAnd);
    if (!c.emptyRoot) NewRequest(root, slEqual, nullptr, gAge, Int(60), nullptr);
    std::string title;
    ModalScript script({[&](TCustomForm* dialog) {
      title = dialog->Caption();
      // In the case that expects no question, a dialog that opens all the same is cancelled here.
      // It then shows up as a Done count of 1 instead of 0, and the test does not hang.
      ClickButton(dialog, c.answer != nullptr ? c.answer : "&Отменить");
    }});
    tReqTreeForm form(kReqParams, "", &connection);
    form.AddRoot("UserRequest", root, true);
    Load(form, xml);
    EXPECT_EQ(script.Done(), c.answer != nullptr ? 1u : 0u) << c.what;
    if (c.answer != nullptr) {
      EXPECT_EQ(title, "Загрузка запроса") << c.what;
    }
    EXPECT_EQ(Sentences(form.Root(0)).size(), c.nodes) << c.what;
    // The tree is counted apart from the request, so a load that changes the request without
    // rebuilding the tree is caught too.
    EXPECT_EQ(form.Tree()->Items()->Count(), static_cast<int>(c.nodes)) << c.what;
  }
}

// The two refusals differ: a request for another table is loaded without its conditions and a
// warning is shown, while one with parameters throws and leaves the form's root alone.
TEST_F(ReqTreeFormTest, LoadedRequestsForAnotherTableOrWithParametersAreRefused) {
  ShownMessages messages;
  Owned<tRootReq> rooms(NewRootReq(db.Rooms(), rqAnd));
  NewRequest(rooms.get(), slEqual, nullptr, 2, Int(3), nullptr);
  {
    tReqTreeForm form(kReqParams | kReqOwnTable, "", &connection);
    tRootReq* guests = NewRootReq(db.Guests(), rqAnd);
    form.AddRoot("UserRequest", guests, true);
    Load(form, Xml(rooms.get()));
    // ROOMS' condition does not reach GUESTS: what is left is an empty
    // request, after the warning.
    ASSERT_FALSE(messages.texts.empty());
    EXPECT_EQ(messages.texts.back(),
              "Запрос не может быть полностью использован для данной таблицы");
    EXPECT_EQ(GetReqProperty(form.Root(0)).FirstChild, nullptr);
  }
  Owned<tRootReq> withParams(TwoLevels());
  GiveParam(withParams.get());
  // The condition names the parameter "П1", so the record that defines it is given to the root
  // first.
  NewRequest(withParams.get(), slEqual, nullptr, gAge, NewPLimit(0, "П1"), nullptr);
  withParams->SetUp();
  const std::string xml = Xml(withParams.get());
  // No flags this time: without kReqParams the form accepts no request that carries parameters.
  tReqTreeForm form(0, "", &connection);
  tRootReq* guests = NewRootReq(db.Guests(), rqAnd);
  form.AddRoot("UserRequest", guests, true);
  // Caught by hand, not with EXPECT_THROW, because the message has to be checked as well.
  try {
    Load(form, xml);
    ADD_FAILURE() << "a request with parameters loaded";
  } catch (const EError& e) {
    EXPECT_STREQ(e.what(), _SRequestHasParams);
  }
  // The very same object is still the root, so the refusal has to come before the old root is
  // replaced.
  EXPECT_EQ(form.Root(0), guests);
}

TEST_F(ReqTreeFormTest, ExecReqFormCancelKeepsInPlaceEditsAndDropsTheCopy) {
  for (uint16_t flags : {uint16_t(0), kReqEditCopy}) {
    tRequest* request = TwoLevels();
    tRequest* given = request;
    ModalScript script({[&](TCustomForm* form) {
      // An edit through the designer's command: the first condition is copied.
      auto* tree = FindComponentOfClass<TTreeView>(form, "ReqTree");
      // Item(0) under the root is the condition 30. Copying it adds one node, so an edit that is
      // kept shows as 6 sentences and a dropped one as 5.
      tree->SetSelected(tree->Items()->GetFirstNode()->Item(0));
      FindComponentOfClass<TAction>(form, "actCopy")->Execute();
      form->SetModalResult(mrCancel);
    }});
    EXPECT_FALSE(ExecReqForm(flags, "", &connection, request));
    // After a cancel the caller's pointer is unchanged in both modes, so the caller still owns the
    // request and frees it at the end of the pass.
    EXPECT_EQ(request, given) << flags;
    const size_t nodes = Sentences(request).size();
    EXPECT_EQ(nodes, flags == 0 ? 6u : 5u) << "in place the copy stays; a copy is dropped";
    FreeObject(request);
  }
  // No script is waiting here: a null request has to give false without a designer being opened.
  tRequest* none = nullptr;
  EXPECT_FALSE(ExecReqForm(0, "", &connection, none));
}

TEST_F(ReqTreeFormTest, ExecListReqFormHandsBackTheRootsAndTitlesShowThem) {
  RegisterRequestTitle("DesignerRequest", "Ограничение");
  EXPECT_EQ(GetRequestTitle("AdminRequest"), "Ограничение администратора");
  // A name with no registered title comes back as its own title.
  EXPECT_EQ(GetRequestTitle("Другой"), "Другой");
  TStringList list;
  list.AddObject("UserRequest", TwoLevels());
  list.AddObject("AdminRequest", NewRootReq(db.Guests(), rqAnd));
  std::vector<std::string> tops;
  ModalScript script({[&](TCustomForm* form) {
    auto* tree = FindComponentOfClass<TTreeView>(form, "ReqTree");
    // Siblings of the first node are the top-level nodes, one for each root in the list, in list
    // order.
    for (TTreeNode* n = tree->Items()->GetFirstNode(); n != nullptr; n = n->GetNextSibling())
      tops.push_back(n->Text());
    form->SetModalResult(mrOk);
  }});
  EXPECT_TRUE(ExecListReqForm(&list, "", &connection, 0x6F));
  ASSERT_EQ(tops.size(), 2u);
  EXPECT_NE(tops[1].find("Ограничение администратора"), std::string::npos);
  // The roots stay the caller's after the call. They are fetched from the list again because that
  // is where the designer hands them back.
  for (int i = 0; i < list.Count(); ++i) FreeObject(list.GetObject(i));
}

TEST_F(ReqTreeFormTest, AFileSavedAndLoadedBackGivesTheSameSentences) {
  Owned<tRootReq> root(TwoLevels());
  const std::vector<std::string> before = Sentences(root.get());
  static std::string file;
  file = dir.path() + "/guests.WRQ";
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    EXPECT_EQ(d.DefaultExt, ".WRQ");
    EXPECT_EQ(d.Filter, "Запросы|*.WRQ");
    // One hook serves both saving and opening, so the overwrite prompt is compared with d.Save: it
    // is wanted when saving and not when opening.
    EXPECT_EQ(d.OverwritePrompt, d.Save);
    d.FileName = file;
    return true;
  };
  {
    tReqTreeForm form(0, "", &connection);
    form.AddRoot("UserRequest", root.get(), false);
    form.Action("actSave")->Execute();
  }
  tReqTreeForm form(0, "", &connection);
  // An empty root, so that opening the file does not raise the replace-or-add question, for which
  // no script is queued.
  form.AddRoot("UserRequest", NewRootReq(db.Guests(), rqAnd), true);
  form.Action("actOpen")->Execute();
  EXPECT_EQ(Sentences(form.Root(0)), before);
  // Files are refused with flag 0x80.
  tReqTreeForm locked(kReqNoFiles, "", &connection);
  // The actions' enabled state is brought up to date by UpdateActions, called directly because
  // this form is never shown.
  locked.UpdateActions();
  EXPECT_FALSE(locked.Action("actOpen")->Enabled());
  EXPECT_FALSE(locked.Action("actSave")->Enabled());
  EXPECT_FALSE(locked.Action("actParams")->Enabled());
}

TEST_F(ReqTreeFormTest, OracleDatabasesAlwaysShowTheOracleOptions) {
  // Set before the form is built. The second half sets the other type and builds a new form, where
  // the same action does switch the options on.
  ReqDesignerDbType = rOracle;
  Owned<tRootReq> root(TwoLevels());
  tReqTreeForm form(0, "", &connection);
  form.AddRoot("UserRequest", root.get(), false);
  EXPECT_TRUE(form.OracleOptions());
  form.Action("actShowOracleOptions")->Execute();
  EXPECT_TRUE(form.OracleOptions()) << "the switch cannot turn them off";
  EXPECT_TRUE(form.View()->OracleOptions);
  ReqDesignerDbType = rKestar;
  tReqTreeForm plain(0, "", &connection);
  EXPECT_FALSE(plain.OracleOptions());
  plain.Action("actShowOracleOptions")->Execute();
  EXPECT_TRUE(plain.OracleOptions());
}

TEST_F(ReqTreeFormTest, AClickPastTheNodesEditCodesGoesToItsUserRequest) {
  static int16_t mode;
  // No valid mode is expected to be -1, so a click that never reaches the handler fails the
  // comparison below.
  mode = -1;
  struct Kind : TSBaseClass {
    void hnd_Edit(TComEvent& e) {
      mode = static_cast<tUserReqEditData*>(e.Data)->Mode;
      e.Handled = true;
    }
  } kind;
  const TComEventHandler edit = TComEventHandler::Bind<&Kind::hnd_Edit>(&kind);
  InstallAppEventHandler(kEvAppEditRequest, edit);
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  auto* user = new tUserReq(0, "TESTKIND");
  // The root takes the new request over, so it is not freed separately.
  root->InsertBefore(user, nullptr);
  std::string codes;
  GetEditParam(user, false, codes);
  // Link n uses codes[n + 1], counting from zero, so link 3 needs at least five codes. With fewer,
  // the click falls past the end, and the handler receives the position counted from one, 5, as
  // the mode.
  ASSERT_LT(codes.size(), 5u) << "the kind gives no codes of its own";
  tReqTreeForm form(0, "", &connection);
  form.AddRoot("UserRequest", root.get(), false);
  form.ClickLink(user, 3, TPoint{5, 5});
  EXPECT_EQ(mode, 5) << "link 3 is position 5 of the codes";
  RemoveAppEventHandler(kEvAppEditRequest, edit);
}

// The process is killed before each change of the save in turn: the file
// then holds the old request or the new one, whole.
TEST_F(ReqTreeFormTest, SavingOverAFileLeavesTheOldOrTheNewWhenKilledBetweenTheSteps) {
  Owned<tRootReq> first(TwoLevels());
  Owned<tRootReq> second(NewRootReq(db.Guests(), rqAnd));
  NewRequest(second.get(), slEqual, nullptr, gAge, Int(70), nullptr);
  static std::string file;
  file = dir.path() + "/kill.WRQ";
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    d.FileName = file;
    return true;
  };
  const std::string before = Xml(first.get()), after = Xml(second.get());
  // A type of its own, so the catch below takes only the injected kill and any real error still
  // fails the test.
  struct Killed {};
  bool finished = false;
  int killed = 0;
  // Pass n stops the save just before its n-th change. The loop ends with the first pass whose
  // save completes because it makes fewer than n changes; the bound of 40 keeps a save that never
  // completes from looping forever.
  for (uint64_t n = 1; !finished && n < 40; ++n) {
    // Puts the old request back before each pass, so every kill starts from the same file. This
    // runs before the fault file system is installed and is not counted as a change.
    SaveRequestToXML(first.get(), file);
    {
      os::FaultFileSystem fs;
      // Makes the simulated crash lose directory entries that were not synced, so a save that only
      // looks complete does not pass.
      fs.DropUnsyncedEntries(true);
      os::ScopedFileSystem scope(&fs);
      fs.BeforeChange(n, [] { throw Killed{}; });
      tReqTreeForm form(0, "", &connection);
      form.AddRoot("UserRequest", second.get(), false);
      try {
        form.SaveToFile();
        finished = true;
      } catch (const Killed&) {
        ++killed;
      }
      // The crash is simulated after a completed save as well: once SaveToFile has returned, the
      // new request has to survive it.
      ASSERT_EQ(fs.SimulateCrash(), 0);
    }
    std::string bytes;
    ASSERT_EQ(os::ReadWholeFile(*os::CurrentFileSystem(), file, &bytes), 0) << n;
    EXPECT_TRUE(bytes == before || bytes == after) << "killed before change " << n;
    if (finished) EXPECT_EQ(bytes, after);
  }
  EXPECT_TRUE(finished);
  // At least three passes have to be interrupted, which shows that the kills really fell between
  // the steps of the save.
  EXPECT_GT(killed, 2);
}

TEST_F(ReqTreeFormTest,
       NodeCommandsMoveAndCopyInnerNodesAndACancelledParameterCleanupKeepsTheFormOpen) {
  Owned<tRootReq> root(TwoLevels());
  // Taken by position: item 0 is the condition 30, item 1 the "or" list. The moves below are
  // checked against these pointers, as a move reorders the nodes without recreating them.
  tRequest* first = root->Items()[0];
  tRequest* list = root->Items()[1];
  tReqTreeForm form(0, "", &connection);
  form.AddRoot("UserRequest", root.get(), false);
  form.Tree()->SetSelected(form.View()->GetReqNode(first));
  form.Action("actItemDown")->Execute();
  EXPECT_EQ(root->Items()[1], first);
  EXPECT_EQ(form.View()->GetNodeReq(form.Tree()->Selected()), first) << "stays selected";
  form.Action("actItemDown")->Execute();  // already last
  EXPECT_EQ(root->Items()[1], first);
  form.Action("actItemUp")->Execute();
  EXPECT_EQ(root->Items()[0], first);
  EXPECT_EQ(root->Items()[1], list);
  // With the root selected, both commands have to do nothing, which leaves 2 items under the root
  // and 5 nodes in the tree.
  form.Tree()->SetSelected(form.Tree()->Items()->GetFirstNode());
  form.Action("actCopy")->Execute();
  form.Action("actDel")->Execute();
  EXPECT_EQ(root->Items().size(), 2u) << "the root is neither copied nor deleted";
  EXPECT_EQ(form.Tree()->Items()->Count(), 5);

  GiveParam(root.get());
  // The fixture does not reset this hook, so the old value is saved and put back by the test.
  TMessageBoxWindowProc saved = MessageBoxWindowProc;
  MessageBoxWindowProc = [](const std::string&, int, int) { return kMbResultCancel; };
  EXPECT_FALSE(form.MayClose(true)) << "the unused parameter's question was cancelled";
  EXPECT_TRUE(form.MayClose(false)) << "a cancel closes without asking";
  MessageBoxWindowProc = saved;
  // Cancelling the question removes nothing: the unused parameter is still in the record.
  EXPECT_EQ(root->ParamRec()->FieldNum(), 1);
}

TEST_F(ReqTreeFormTest, ParametersAreEditedInTheirDesignerAndCancelPutsTheRootBack) {
  tRootReq* root = TwoLevels();
  GiveParam(root);
  tReqTreeForm form(kReqParams | kReqNewParams, "", &connection);
  form.AddRoot("UserRequest", root, true);
  form.UpdateActions();
  EXPECT_TRUE(form.Action("actParams")->Enabled());
  const std::vector<std::string> before = Sentences(root);
  std::string caption;
  // The steps answer the designers in the order they open: the first use of the action is
  // cancelled, the second accepted.
  ModalScript script({[&](TCustomForm* designer) {
                        caption = designer->Caption();
                        designer->SetModalResult(mrCancel);
                      },
                      [&](TCustomForm* designer) { designer->SetModalResult(mrOk); }});
  form.Action("actParams")->Execute();
  EXPECT_EQ(caption, "Параметры запроса (Ограничение)");
  // The form owned the old root and has replaced it, so from here on its address is only compared
  // and the request is read through form.Root(0).
  ASSERT_NE(form.Root(0), root) << "the undo copy is the root now";
  EXPECT_EQ(Sentences(form.Root(0)), before);
  form.Action("actParams")->Execute();
  EXPECT_EQ(script.Done(), 2u);
  auto* now = static_cast<tRootReq*>(form.Root(0));
  ASSERT_NE(now->ParamRec(), nullptr);
  EXPECT_EQ(now->ParamRec()->FieldName(1), "П1");
}

// Takes the lines of an export.
class LinesExport : public tDummyExport {
 public:
  bool ImportChar(const std::string& Text) override {
    lines.push_back(Text);
    // Remembers whether the global flag was on during at least one line. The test then checks that
    // the export switched it on while writing and off again afterwards.
    collapseShown = collapseShown || VisibleCollapseSymbol;
    return true;
  }
  void CloseImport(TObject*) override { closed = true; }
  std::string Name() override { return "lines"; }
  std::vector<std::string> lines;
  bool collapseShown = false, closed = false;
};

TEST_F(ReqTreeFormTest, ExportToTextWritesEveryNodeAsALineWithoutLinkMarks) {
  Owned<tRootReq> root(TwoLevels());
  // The export master takes the target over and frees it in FreeExpMaster, so every check that
  // reads it has to come before that call.
  auto* target = new LinesExport;
  GetExpMaster()->Insert(target);
  TExportMenuProc saved = ExportMenuProc;
  ExportMenuProc = [](const std::vector<std::string>& captions) {
    // The target was inserted last, so its caption has to be the last one, and the answer is that
    // index. The -1 chooses nothing if another caption is there.
    return captions.back() == "lines" ? static_cast<int>(captions.size()) - 1 : -1;
  };
  tReqTreeForm form(0, "", &connection);
  form.AddRoot("UserRequest", root.get(), false);
  // Hides the nodes 40 and 50, yet the export still has to give 5 lines, with 40 at index 3 after
  // the root, 30 and the list.
  form.Tree()->Items()->GetFirstNode()->Item(1)->Collapse();
  form.Action("actExpToText")->Execute();
  ExportMenuProc = saved;
  ASSERT_EQ(target->lines.size(), 5u) << "collapsed nodes too";
  for (const std::string& line : target->lines)
    EXPECT_EQ(line.find_first_of("\x01\x02\x03"), std::string::npos) << line;
  EXPECT_NE(target->lines[3].find("40"), std::string::npos);
  EXPECT_TRUE(target->collapseShown);
  EXPECT_FALSE(VisibleCollapseSymbol);
  EXPECT_TRUE(target->closed);
  FreeExpMaster();  // made again, without this target, on its next use
}

TEST_F(ReqTreeFormTest, TheInstalledDesignerAnswersTheBrowsersRequestCommand) {
  InstallRequestDesigner(true);
  ModalScript script({[](TCustomForm* form) {
    auto* tree = FindComponentOfClass<TTreeView>(form, "ReqTree");
    tree->SetSelected(tree->Items()->GetFirstNode()->Item(0));
    FindComponentOfClass<TAction>(form, "actDel")->Execute();
    form->SetModalResult(mrOk);
  }});
  TEvent_ExecReqForm data;
  data.Connection = &connection;
  // The event may hand back a different object from the one put in, since a copy is edited; that
  // is why the result is read and freed through data.Request.
  data.Request = TwoLevels();
  SendEvent(GetAppEventList(), kEvExecReqForm, &data);
  InstallRequestDesigner(false);
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_TRUE(data.Result);
  ASSERT_NE(data.Request, nullptr);
  // Five nodes less the deleted condition 30.
  EXPECT_EQ(Sentences(static_cast<tRequest*>(data.Request)).size(), 4u) << "flags 0x6F edit a copy";
  FreeObject(data.Request);
}

// The link of Node whose edit code is Code (-1 for none).
int LinkOfCode(tRequest* Node, int Code) {
  std::string codes;
  GetEditParam(Node, false, codes);
  // Index 0 belongs to no link, so the search starts at 1 and link numbers run one behind: a code
  // found at index 1 is link 0. The cast keeps codes above 127 from comparing as negative numbers.
  for (size_t k = 1; k < codes.size(); ++k)
    if (static_cast<uint8_t>(codes[k]) == Code) return static_cast<int>(k) - 1;
  return -1;
}

TEST_F(ReqTreeFormTest, ASubRequestRootIsEditedByItsLinks) {
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  auto* cond = static_cast<tLimitReq*>(
      NewRequest(root.get(), slEntryInList, nullptr, gAge, nullptr, nullptr));
  tReqLimit* sub = NewReqLimit(db.Guests(), nullptr, rqAnd);
  // The condition holds the sub-request, so the form gets it with false and does not own it.
  cond->SetReqLim(sub);
  tReqTreeForm form(0x2F, "", &connection);
  form.AddRoot("", sub, false);
  const int menu = LinkOfCode(sub, 1);
  ASSERT_GE(menu, 0);
  std::vector<std::string> lines;
  popuptest::AnswerPopup(&lines, "Добавить новое условие");
  form.ClickLink(sub, menu, TPoint{20, 20});
  EXPECT_EQ(lines, (std::vector<std::string>{"Добавить новое условие", "Добавить новый список"}));
  EXPECT_NE(GetReqProperty(sub).FirstChild, nullptr) << "the condition went into the sub-request";
  EXPECT_EQ(form.Tree()->Items()->Count(), 2);
  EXPECT_EQ(form.Editor()->GetRootRequest(), root.get()) << "its parameters are its root's";

  // A loaded request replaces it as a sub-request, which its link clicks
  // edit in turn; the condition lets go of the freed one.
  Owned<tRootReq> stored(TwoLevels());
  ModalScript replace({[](TCustomForm* f) { ClickButton(f, "&Заменить"); }});
  Load(form, Xml(stored.get()));
  auto* loaded = dynamic_cast<tReqLimit*>(form.Root(0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_NE(loaded, sub);
  // Replacing the root frees the old sub-request, so the condition must not go on pointing at it.
  EXPECT_EQ(cond->ReqLimit(), nullptr);
  EXPECT_EQ(form.Editor()->EditedRoot(), loaded);
  const size_t before = GetReqProperty(loaded).FirstChild != nullptr ? Sentences(loaded).size() : 0;
  lines.clear();
  popuptest::AnswerPopup(&lines, "Добавить новый список");
  form.ClickLink(loaded, LinkOfCode(loaded, 1), TPoint{20, 20});
  EXPECT_EQ(Sentences(loaded).size(), before + 1);
  // Takes the loaded sub-request out of the form and gives it to the condition, so it has one
  // owner when the form and the root are destroyed.
  cond->SetReqLim(static_cast<tReqLimit*>(form.TakeRoot(0)));
}

TEST_F(ReqTreeFormTest, TheMasterSourcesAndTheDatasetReachTheEditor) {
  Owned<TDataSet> rooms(OpenTable(&connection, "ROOMS"));
  Owned<TDataSet> guests(OpenTable(&connection, "GUESTS"));
  auto source = MakeOwned<TDataSource>();
  source->SetDataSet(rooms.get());
  Owned<tRootReq> root(NewRootReq(db.Guests(), rqAnd));
  tRequest* age = NewRequest(root.get(), slEqual, nullptr, gAge, Int(30), nullptr);
  // The two flag values differ only in bit 0x02. With it the popup offers "в списке" exactly once,
  // without it not at all.
  for (uint16_t flags : {uint16_t{0x6F}, uint16_t{0x6D}}) {
    // Built without a connection, so the one the editor reports can only have come from the
    // dataset set below.
    tReqTreeForm form(flags, "", nullptr);
    form.SetLinkSources({source.get()});
    form.SetDataSet(guests.get());
    EXPECT_EQ(form.Editor()->DataSet(), guests.get());
    EXPECT_EQ(form.Editor()->GetDBConnection(), &connection) << "the dataset's connection";
    form.AddRoot("UserRequest", root.get(), false);
    std::vector<std::string> lines;
    popuptest::AnswerPopup(&lines, "");
    form.ClickLink(age, LinkOfCode(age, 4), TPoint{20, 20});
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "в списке"), flags == 0x6F ? 1 : 0) << flags;
  }
}

}  // namespace
