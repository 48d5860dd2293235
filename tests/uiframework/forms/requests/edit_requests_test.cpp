// The requests of a dataset in the request designer, over the table
// browser's registration cards on engine tables.
#include "uiframework/forms/requests/edit_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/req_props.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/actions.h"
#include "platform/classes/component_state.h"
#include "platform/classes/lists.h"
#include "platform/widgets/views.h"
#include "tests/support/modal_script.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/datasets/fields_owner.h"
#include "tests/uiframework/forms/browser/browser_fixture.h"
#include "tests/uiframework/requests/request_sentences.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/master_detail.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/requests/req_tree_form.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/requests/request_storage.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

using browsertest::AddCard;
using browsertest::BrowserSchema;
using browsertest::BrowserTest;

std::vector<std::string> Sentences(TObject* Request) {
  std::vector<std::string> out;
  GetReadyForEdit(Request);
  reqtest::Sentences(static_cast<tRequest*>(Request), out);
  return out;
}

// The top lines of the designer's tree (one a root).
std::vector<std::string> Roots(TCustomForm* Designer) {
  std::vector<std::string> tops;
  auto* tree = FindComponentOfClass<TTreeView>(Designer, "ReqTree");
  for (TTreeNode* n = tree->Items()->GetFirstNode(); n != nullptr; n = n->GetNextSibling())
    tops.push_back(n->Text());
  return tops;
}

// The title before a root's sentence.
std::string Title(const std::string& Top) {
  const size_t from = Top.find_first_not_of(' ');
  return Top.substr(from, Top.find(':') - from);
}

std::vector<int32_t> Cards(TDataSet* List) {
  std::vector<int32_t> cards;
  for (List->First(); !List->Eof(); List->Next())
    cards.push_back(List->FieldByName("НОМЕР")->AsInteger());
  return cards;
}

using mdtest::TFieldsOwner;

class EditRequestsTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    RegisterRequestFactoryClasses();
    Open(&connection, "REGCARDS");
    list = browser->GetDataSet();
    requests = GetIRequests(list)->GetRequests();
  }
  void TearDown() override {
    UserAccessLevel = 0;
    OpenSaveDialogProc = nullptr;
    BrowserTest::TearDown();
  }
  TObject* Request(const std::string& Name) const {
    const int i = requests->IndexOf(Name);
    return i >= 0 ? requests->GetObject(i) : nullptr;
  }

  dbtest::EngineDb db{&BrowserSchema};
  TDBSelectConnection connection{db.db};
  TDataSet* list = nullptr;
  TStringList* requests = nullptr;
  TempDir dir;
};

TEST_F(EditRequestsTest, TheUsersLevelDecidesWhichRequestsAreShownAndMissingOnesAreMade) {
  struct Case {
    int32_t level;
    std::vector<std::string> shown;  // the roots' titles in order
  };
  for (const Case& c : {Case{0, {"Ограничение", "Ограничение администратора"}},
                        Case{1, {"Ограничение"}}}) {
    SCOPED_TRACE(c.level);
    requests->Clear();
    UserAccessLevel = c.level;
    std::vector<std::string> tops;
    std::string caption;
    ModalScript script({[&](TCustomForm* designer) {
      tops = Roots(designer);
      caption = designer->Caption();
      designer->SetModalResult(mrOk);
    }});
    EXPECT_TRUE(EditRequests(list, nullptr, "Ограничение гостей"));
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_EQ(caption, "Ограничение гостей");
    ASSERT_EQ(tops.size(), c.shown.size());
    for (size_t i = 0; i < tops.size(); ++i)
      EXPECT_EQ(Title(tops[i]), c.shown[i]) << tops[i];
    // The new requests are stored, at the user's level.
    ASSERT_NE(Request(kUserRequestName), nullptr);
    EXPECT_EQ(static_cast<tRequest*>(Request(kUserRequestName))->Flags() >> 8, c.level);
    EXPECT_EQ(Request(kAdminRequestName) != nullptr, c.level == 0);
  }
  EXPECT_FALSE(EditRequests(nullptr, nullptr, "")) << "no dataset with a connection";
}

TEST_F(EditRequestsTest, ALevelOneUserNeverChangesTheAdminRequest) {
  AddReqStr(list, kAdminRequestName, GetSelectStr("НОМЕР", slEqual, 1));
  TObject* admin = Request(kAdminRequestName);
  const std::vector<std::string> before = Sentences(admin);
  UserAccessLevel = 1;
  ModalScript script({[&](TCustomForm* designer) {
    EXPECT_EQ(Roots(designer).size(), 1u);
    designer->SetModalResult(mrOk);
  }});
  EXPECT_TRUE(EditRequests(list, nullptr, ""));
  EXPECT_EQ(Request(kAdminRequestName), admin) << "the same object, not a stored copy";
  EXPECT_EQ(Sentences(admin), before);
}

TEST_F(EditRequestsTest, CancellingLeavesTheDataSetsRequestsUntouched) {
  AddReqStr(list, kUserRequestName, GetSelectStr("НОМЕР", slEqual, 3));
  TObject* user = Request(kUserRequestName);
  const std::vector<std::string> before = Sentences(user);
  ModalScript script({[&](TCustomForm* designer) {
    auto* tree = FindComponentOfClass<TTreeView>(designer, "ReqTree");
    tree->SetSelected(tree->Items()->GetFirstNode()->Item(0));
    FindComponentOfClass<TAction>(designer, "actDel")->Execute();
    EXPECT_EQ(tree->Items()->GetFirstNode()->Count(), 0) << "the copy lost its condition";
    designer->SetModalResult(mrCancel);
  }});
  EXPECT_FALSE(EditRequests(list, nullptr, ""));
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_EQ(requests->Count(), 1) << "no administrator's request made";
  EXPECT_EQ(Request(kUserRequestName), user);
  EXPECT_EQ(Sentences(user), before);
}

TEST_F(EditRequestsTest, ADataSetInDesignShowsItsOtherRequestsOrANewDesignerRequest) {
  list->SetComponentState(csDesigning, true);
  std::vector<std::string> tops;
  ModalScript script({[&](TCustomForm* designer) {
                        tops = Roots(designer);
                        designer->SetModalResult(mrOk);
                      },
                      [&](TCustomForm* designer) {
                        tops = Roots(designer);
                        designer->SetModalResult(mrOk);
                      }});
  AddReqStr(list, kUserRequestName, GetSelectStr("НОМЕР", slEqual, 3));
  EXPECT_TRUE(EditRequests(list, nullptr, ""));
  ASSERT_EQ(tops.size(), 1u);
  EXPECT_EQ(Title(tops[0]), "Ограничение") << "the designer request's title";
  ASSERT_NE(Request(kDesignerRequestName), nullptr);

  AddReqStr(list, "Отбор", GetSelectStr("НОМЕР", slEqual, 2));
  EXPECT_TRUE(EditRequests(list, nullptr, ""));
  EXPECT_EQ(tops.size(), 2u) << "DesignerRequest and Отбор, not the user's";
  EXPECT_EQ(requests->Count(), 3);
  list->SetComponentState(csDesigning, false);
}

TEST_F(EditRequestsTest, AMasterLackingAFieldOfItsLinkIsToldItsJoinsChanged) {
  TDBTableDataSet master;
  master.SetDBConnection(&connection);
  master.SetTableName("REGCARDS");
  master.Open();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  source->SetDataSet(&master);
  TFieldsOwner present({"НОМЕР"}), missing({"[ГОСТЬ].ФАМИЛИЯ"});
  TMasterDetailHandler* handler = GetMasterDetailHandler(list);
  handler->AddMasterDataSource(source.get(), &present);
  ModalScript script({[](TCustomForm* designer) { designer->SetModalResult(mrOk); },
                      [](TCustomForm* designer) { designer->SetModalResult(mrOk); }});
  int reads = master.Reads;
  EXPECT_TRUE(EditRequests(list, nullptr, ""));
  EXPECT_EQ(master.Reads, reads) << "every master field is there";
  handler->AddMasterDataSource(source.get(), &missing);
  EXPECT_TRUE(EditRequests(list, nullptr, ""));
  EXPECT_EQ(master.Reads, reads + 1) << "the layout rebuilt its joins";
  handler->RemoveMasterDataSource(source.get(), &missing);
  handler->RemoveMasterDataSource(source.get(), &present);
}

// The browser's restriction command: the designer loads a request file into
// the empty user request; the rows read back from the engine follow it.
TEST_F(EditRequestsTest, TheBrowsersRestrictionSetInTheDesignerFiltersTheRows) {
  for (int32_t n : {1, 2, 3}) AddCard(db, n);
  RequeryDataSet(list);
  ASSERT_EQ(Cards(list), (std::vector<int32_t>{1, 2, 3}));
  static std::string file;
  file = dir.path() + "/cards.WRQ";
  {
    Owned<tRootReq> two(CreateRequest(&connection, "REGCARDS", GetSelectStr("НОМЕР", slEqual, 2)));
    SaveRequestToXML(two.get(), file);
  }
  OpenSaveDialogProc = [](TOpenSaveDialog& d) {
    d.FileName = file;
    return true;
  };
  ModalScript script({[&](TCustomForm* designer) {
    FindComponentOfClass<TAction>(designer, "actOpen")->Execute();
    designer->SetModalResult(mrOk);
  }});
  browser->Action(tbcSelectionRequest)->Update();
  ASSERT_TRUE(browser->Action(tbcSelectionRequest)->Enabled());
  browser->Action(tbcSelectionRequest)->Execute();
  EXPECT_EQ(script.Done(), 1u);
  EXPECT_TRUE(shown.empty()) << "loading into an empty root asks nothing";
  RequeryDataSet(list);
  EXPECT_EQ(Cards(list), std::vector<int32_t>{2});
}

}  // namespace
