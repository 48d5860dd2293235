/*
 * Checks the schema tree viewer against the three small tables of the fixture database by driving
 * it as a form would and reading back the node texts. Each test gets its own database, open
 * connection, form, tree view and viewer, and decides when to hand the connection over, because
 * that is what builds the top level of an unlocked viewer. Deeper levels are built when a node is
 * expanded. A handler on the viewer counts the builds, so tests can tell one rebuild from two.
 * Changes to the sub-schema list are followed by an explicit rebuild.
 */
#include "uiframework/forms/requests/field_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace {

// A null parent means the top level, which has no node of its own and is walked by siblings;
// `tree` is used only then. A collapsed node that was never opened yields the placeholder's text,
// so expand it first.
std::vector<std::string> Texts(TTreeNode* parent, TTreeView* tree) {
  std::vector<std::string> texts;
  const int n = parent != nullptr ? parent->Count() : 0;
  if (parent != nullptr) {
    for (int i = 0; i < n; ++i) texts.push_back(parent->Item(i)->Text());
    return texts;
  }
  for (TTreeNode* node = tree->Items()->GetFirstNode(); node != nullptr;
       node = node->GetNextSibling())
    texts.push_back(node->Text());
  return texts;
}

// The match is on the whole displayed text, so a titled field needs its title too: SURNAME alone
// does not find the node SURNAME "Фамилия". Returns the first match, or null when there is none.
TTreeNode* Child(TTreeNode* parent, TTreeView* tree, const std::string& text) {
  TTreeNode* node = parent != nullptr ? parent->GetFirstChild() : tree->Items()->GetFirstNode();
  for (; node != nullptr; node = node->GetNextSibling())
    if (node->Text() == text) return node;
  return nullptr;
}

bool HasPlaceholder(TTreeNode* node) {
  return node->Count() == 1 && node->Item(0)->Text() == kFictNodeText;
}

}  // namespace

// Members are destroyed in reverse order, so form_, the owner given to the tree and the viewer,
// goes before db_, and the connection is still there while they are torn down. Keep db_ declared
// first.
class FieldViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
  void SetUp() override {
    tree_ = new TTreeView(&form_);
    tree_->SetParent(&form_);
    tree_->SetAlign(alClient);
    viewer_ = new tFieldViewer(&form_);
    viewer_->SetTreeView(tree_);
    InstallEventHandler(viewer_, kEvFieldViewerNodesCreated,
                        TComEventHandler::Bind<&FieldViewerTest::Created>(this));
  }
  // Runs once per built level, at the top or under an expanded node. first_ is overwritten each
  // time and points at an adapter that dies with its node, so read it right after the build it
  // belongs to.
  void Created(TComEvent& event) {
    ++created_;
    first_ = static_cast<tNodeAdapter*>(event.Data);
  }
  // Clears every expandable flag: nothing opens.
  static void KeepLeaves(void*, TComEvent& event) {
    static_cast<tEvent_FieldViewerFilterItem*>(event.Data)->Expandable = false;
  }

  viewertest::ViewerDb db_;
  TForm form_;
  TTreeView* tree_ = nullptr;
  tFieldViewer* viewer_ = nullptr;
  int created_ = 0;
  tNodeAdapter* first_ = nullptr;
};

TEST_F(FieldViewerTest, NoConnectionOrAClosedOneGivesAnEmptyTree) {
  viewer_->RebuildViewer();
  EXPECT_EQ(viewer_->GetItemCount(), 0);
  db_.connection.Close();
  viewer_->SetConnection(&db_.connection);
  EXPECT_EQ(viewer_->GetItemCount(), 0);
  EXPECT_EQ(created_, 0) << "nothing was built";
  db_.connection.Open();
  // Opening the connection the viewer already holds is followed by an explicit rebuild here; the
  // nodes are expected only after it.
  viewer_->RebuildViewer();
  // Every table in schema order (by name), each opening on a placeholder.
  EXPECT_EQ(Texts(nullptr, tree_), (std::vector<std::string>{"Гости", "Номера", "Города"}));
  for (TTreeNode* n = tree_->Items()->GetFirstNode(); n != nullptr; n = n->GetNextSibling())
    EXPECT_TRUE(HasPlaceholder(n)) << n->Text();
  EXPECT_EQ(created_, 1);
  ASSERT_NE(first_, nullptr);
  EXPECT_EQ(first_->GetText(), "Гости");
  EXPECT_TRUE(first_->GetIsTableNode());
  EXPECT_EQ(first_->TableSpec()->GetName(), "GUESTS");
  // Sorting the whole tree.
  viewer_->SetSorted(true);
  // Now ordered by displayed title rather than table name: "Города" precedes "Гости" because р
  // comes before с, while GUESTS came before TOWNS.
  EXPECT_EQ(Texts(nullptr, tree_), (std::vector<std::string>{"Города", "Гости", "Номера"}));
}

TEST_F(FieldViewerTest, OnlyTheLastOfNestedUnlocksRebuilds) {
  viewer_->RebuildLock();
  viewer_->RebuildLock();
  // With the lock depth at 2, neither this nor the link mode change may build anything; both wait
  // for the unlock that brings the depth to 0.
  viewer_->SetConnection(&db_.connection);
  viewer_->SetLinkMode(lm_DataType);
  EXPECT_EQ(viewer_->GetItemCount(), 0);
  viewer_->RebuildUnlock();
  EXPECT_EQ(created_, 0);
  EXPECT_EQ(viewer_->GetItemCount(), 0);
  viewer_->RebuildUnlock();
  // One build covers both changes made under the lock.
  EXPECT_EQ(created_, 1);
  EXPECT_EQ(viewer_->GetItemCount(), 6) << "three tables and their placeholders";
  // Unlocking below zero stays at zero: no rebuild, and the next lock holds.
  viewer_->RebuildUnlock();
  EXPECT_EQ(created_, 1);
  viewer_->RebuildLock();
  viewer_->SetLinkMode(lm_FieldName);
  // Had the extra unlock left the depth at -1, the lock above would only have raised it to 0, and
  // the link mode change would have rebuilt at once, giving 2 here.
  EXPECT_EQ(created_, 1);
  viewer_->RebuildUnlock();
  EXPECT_EQ(created_, 2);
}

TEST_F(FieldViewerTest, ATableOpensOnItsFieldsAndAFieldOnItsLinks) {
  viewer_->SetConnection(&db_.connection);
  TTreeNode* guests = Child(nullptr, tree_, "Гости");
  ASSERT_NE(guests, nullptr);
  guests->Expand();
  // HIDDEN is shown neither in the grid nor in details; titles follow the
  // name.
  EXPECT_EQ(Texts(guests, tree_),
            (std::vector<std::string>{"GID", "SURNAME \"Фамилия\"", "NOTE", "TID", "BORN"}));
  // One build for the top level and one for the fields of the opened table.
  EXPECT_EQ(created_, 2);
  EXPECT_EQ(first_->GetText(), "GID");
  EXPECT_TRUE(first_->GetIsFieldNode());
  EXPECT_EQ(first_->GetParent()->GetText(), "Гости");
  EXPECT_EQ(first_->GetLevel(), 1);
  // A memo field never opens; a key field opens on the tables it links to.
  EXPECT_EQ(Child(guests, tree_, "NOTE")->Count(), 0);
  EXPECT_EQ(Child(guests, tree_, "BORN")->Count(), 0) << "no unique date field";
  TTreeNode* tid = Child(guests, tree_, "TID");
  ASSERT_TRUE(HasPlaceholder(tid));
  tid->Expand();
  ASSERT_EQ(Texts(tid, tree_), std::vector<std::string>{"Города"});
  tNodeAdapter* town = GetNodeAdapter(tid->Item(0));
  EXPECT_TRUE(town->GetIsTableNode());
  EXPECT_EQ(town->FieldSpec()->GetFieldName(), "TID") << "the linking field is kept";
  tid->Item(0)->Expand();
  EXPECT_EQ(Texts(tid->Item(0), tree_),
            (std::vector<std::string>{"TID", "TOWN_NAME \"Название\""}));
  // Opening once builds once.
  tid->Collapse();
  tid->Expand();
  // The first opening replaced the placeholder with one table; a second build that appended its
  // nodes would give 2.
  EXPECT_EQ(tid->Count(), 1);

  viewer_->SetShowAllFields(true);
  viewer_->RebuildViewer();
  // The rebuild deleted the old nodes, so every node pointer taken before it is dead and the table
  // has to be looked up again.
  guests = Child(nullptr, tree_, "Гости");
  guests->Expand();
  EXPECT_NE(Child(guests, tree_, "HIDDEN"), nullptr);
}

TEST_F(FieldViewerTest, LinksOfEachMode) {
  ComPtr<IDBSchemaSpec> schema = db_.connection.GetDBSchemaSpec();
  const auto field = [&](const char* table, const char* name) {
    return GetFieldSpecByName(GetTableSpecByName(schema.get(), table).get(), name);
  };
  const auto names = [](const TFieldSpecList& list) {
    std::vector<std::string> out;
    for (const auto& f : list) out.push_back(f->GetTableSpec()->GetName() + "." + f->GetFieldName());
    return out;
  };
  using V = std::vector<std::string>;
  // Expected links are written as TABLE.FIELD, in schema order. The mode decides what matches: for
  // ROOMS.GID the key mode finds only GUESTS.GID, while the name mode also finds ROOMS.GID itself.
  // For GUESTS.BORN the type mode finds both date fields, but the key mode finds none, as no date
  // field is main or unique.
  struct Case {
    const char* table;
    const char* field;
    tLinkMode mode;
    V links;
  } cases[] = {
      // A primary key lists itself; ROOMS.GID is neither main nor unique.
      {"GUESTS", "GID", lm_KeyField, V{"GUESTS.GID"}},
      {"ROOMS", "GID", lm_KeyField, V{"GUESTS.GID"}},
      {"GUESTS", "TID", lm_KeyField, V{"TOWNS.TID"}},
      {"GUESTS", "BORN", lm_KeyField, V{}},
      {"GUESTS", "BORN", lm_DataType, V{"GUESTS.BORN", "ROOMS.OPENED"}},
      {"GUESTS", "BORN", lm_FieldName, V{"GUESTS.BORN"}},
      {"ROOMS", "GID", lm_FieldName, V{"GUESTS.GID", "ROOMS.GID"}},
      {"GUESTS", "NOTE", lm_DataType, V{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + "." + c.field);
    EXPECT_EQ(names(GetRefSubParams(field(c.table, c.field).get(), c.mode)), c.links);
  }
  // A value outside the link modes must throw; an empty list would look like a field without
  // links.
  EXPECT_ANY_THROW(GetRefSubParams(field("GUESTS", "GID").get(), static_cast<tLinkMode>(3)));
  // The index that decides the placeholders agrees with the links.
  TLinkIndex index(schema.get());
  // Every field is checked in each mode. If the index said yes for an empty list, a node would
  // open on nothing; if it said no for a filled one, the links could not be reached.
  for (int t = 0; t < schema->GetTableSpecCount(); ++t) {
    ComPtr<ITableSpec> table = schema->GetTableSpec(t);
    for (int f = 0; f < table->GetFieldSpecCount(); ++f) {
      ComPtr<IFieldSpec> spec = table->GetFieldSpec(f);
      for (tLinkMode mode : {lm_KeyField, lm_DataType, lm_FieldName})
        EXPECT_EQ(index.HasLinks(spec.get(), mode), !GetRefSubParams(spec.get(), mode).empty())
            << table->GetName() << "." << spec->GetFieldName() << " " << mode;
    }
  }
}

TEST_F(FieldViewerTest, AFilterThatKeepsNodesLeavesMakesNothingExpandable) {
  // Must be installed before the connection is set, since setting it builds the top level and asks
  // the filter.
  InstallEventHandler(viewer_, kEvFieldViewerFilterItem, ProcToEventHandler(&KeepLeaves));
  viewer_->SetConnection(&db_.connection);
  // Three tables and no placeholders; with expandable nodes the count would be 6.
  ASSERT_EQ(viewer_->GetItemCount(), 3);
  for (int i = 0; i < viewer_->GetItemCount(); ++i)
    EXPECT_FALSE(viewer_->GetItem(i)->HasChildren()) << viewer_->GetItem(i)->GetText();
  // One sub-schema's fields at the top: leaves too.
  viewer_->SubSchemas()->Add("GUESTS");
  viewer_->RebuildViewer();
  // GUESTS has six fields, and HIDDEN is left out.
  ASSERT_EQ(viewer_->GetItemCount(), 5);
  for (int i = 0; i < viewer_->GetItemCount(); ++i) EXPECT_FALSE(viewer_->GetItem(i)->HasChildren());
}

TEST_F(FieldViewerTest, AFieldTheSchemaClosesIsNotShown) {
  struct Closer {
    static void Answer(void*, TComEvent& event) {
      auto* data = static_cast<TEvent_SchemaDef_IsSecretField*>(event.Data);
      data->Answer = data->TableName == "GUESTS" && data->FieldName == "SURNAME";
      event.Handled = true;
    }
  };
  // The question is put to the schema, not to the viewer, so the handler goes there, and before
  // the table is opened and its fields are listed.
  InstallEventHandler(db_.db.db->Schema(), kEvIsSecretField, ProcToEventHandler(&Closer::Answer));
  viewer_->SetConnection(&db_.connection);
  TTreeNode* guests = Child(nullptr, tree_, "Гости");
  guests->Expand();
  EXPECT_EQ(Texts(guests, tree_), (std::vector<std::string>{"GID", "NOTE", "TID", "BORN"}));
  RemoveEventHandler(db_.db.db->Schema(), kEvIsSecretField, ProcToEventHandler(&Closer::Answer));
}

TEST_F(FieldViewerTest, SubSchemasAndTheRoot) {
  tSubSchemas* subs = viewer_->SubSchemas();
  EXPECT_EQ(ErrorText([&] { subs->Add("GUESTS"); }),
            "tSubSchemas.CheckConnection: Отсутствует соединение с БД.");
  db_.connection.Close();
  viewer_->SetConnection(&db_.connection);
  EXPECT_EQ(ErrorText([&] { subs->Add("GUESTS"); }), "БД  не открыта.");
  db_.connection.Open();
  int changes = 0;
  struct Count {
    static void Up(void* n, TComEvent&) { ++*static_cast<int*>(n); }
  };
  InstallEventHandler(subs, kEvSubSchemasChanged, ProcToEventHandler(&changes, &Count::Up));
  // Holds back the change event, so the two additions below are reported as one when the update
  // ends.
  subs->BeginUpdate();
  EXPECT_EQ(subs->Add("ROOMS", "Комнаты"), 0);
  EXPECT_EQ(subs->Add("GUESTS"), 1);
  EXPECT_EQ(changes, 0);
  subs->EndUpdate();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(subs->GetTitle(0), "Комнаты");
  // Added without a title, so the table's own title is used; ROOMS above keeps the one it was
  // given.
  EXPECT_EQ(subs->GetTitle(1), "Гости");
  EXPECT_EQ(subs->GetSubName(1), "GUESTS");
  viewer_->RebuildViewer();
  // The order is that of adding, not the schema's, which has GUESTS before ROOMS.
  EXPECT_EQ(Texts(nullptr, tree_), (std::vector<std::string>{"Комнаты", "Гости"}));

  subs->Clear();
  subs->Add("ROOMS");
  viewer_->RebuildViewer();
  // One sub-schema without the root: its fields at the top, and a field
  // there opens within that table.
  EXPECT_EQ(Texts(nullptr, tree_), (std::vector<std::string>{"RNO", "GID", "OPENED"}));
  TTreeNode* gid = Child(nullptr, tree_, "GID");
  gid->Expand();
  EXPECT_EQ(Texts(gid, tree_), std::vector<std::string>{"Гости"});
  // With the root it is one node, opened.
  viewer_->SetShowRoot(true);
  ASSERT_EQ(Texts(nullptr, tree_), std::vector<std::string>{"Номера"});
  EXPECT_TRUE(tree_->Items()->GetFirstNode()->Expanded());
  // These are the three fields of ROOMS, not a placeholder: the root was opened as it was built.
  EXPECT_EQ(tree_->Items()->GetFirstNode()->Count(), 3);
  // A different connection empties the list.
  TDBTestConnection other(db_.db.db);
  other.Open();
  viewer_->SetConnection(&other);
  EXPECT_EQ(subs->GetCount(), 0);
  // With the list emptied the viewer is back to the whole schema: three tables and three
  // placeholders.
  EXPECT_EQ(viewer_->GetItemCount(), 6);
  // `other` is destroyed at the end of this test, before the fixture's viewer, so the viewer has
  // to let go of it first.
  viewer_->SetConnection(nullptr);
}

TEST_F(FieldViewerTest, AFieldAtTheTopWithSeveralTablesCannotOpen) {
  viewer_->SetConnection(&db_.connection);
  viewer_->SubSchemas()->Add("ROOMS");
  viewer_->RebuildViewer();
  TTreeNode* gid = Child(nullptr, tree_, "GID");
  viewer_->SubSchemas()->Add("GUESTS");  // no rebuild
  // The view's expansion hands the error to the application.
  static std::vector<std::string> errors;
  errors.clear();
  // The lambda captures nothing, so that it can serve as a plain function; that is why the list is
  // static, and why it is cleared first in case the test runs again in the same process.
  const TComEventHandler note = ProcToEventHandler([](void*, TComEvent& event) {
    errors.push_back(static_cast<TEvent_App_Exception*>(event.Data)->E->Message());
    event.Handled = true;
  });
  InstallAppEventHandler(kEvAppException, note);
  // The tree still shows the fields of ROOMS, but the list now names two tables. A top-level field
  // has no table node above it, and with two candidates its table cannot be told.
  gid->Expand();
  RemoveAppEventHandler(kEvAppException, note);
  EXPECT_EQ(errors, std::vector<std::string>{
                        "tFieldViewer.OnExpanded: Не удалось определить таблицу, которой "
                        "принадлежит поле, визуализируемое раскрываемым узлом \"GID\"."});
}

TEST_F(FieldViewerTest, KeypadMultiplyOpensNothing) {
  viewer_->SetConnection(&db_.connection);
  form_.SetBounds(0, 0, 300, 300);
  form_.Show();
  TTreeNode* guests = Child(nullptr, tree_, "Гости");
  // Opening and closing once gives the node its real fields, so the branch still has something to
  // open after the viewer is detached.
  guests->Expand();
  guests->Collapse();
  tree_->SetSelected(guests);
  tree_->Widget()->setFocus();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, "*");
  QApplication::sendEvent(tree_->Widget(), &press);
  // A primary key links to its own table, so a branch can be opened ever deeper; the viewer has to
  // stop the view's expand-all key.
  EXPECT_FALSE(guests->Expanded());
  // Without the viewer the view opens the whole branch.
  viewer_->SetTreeView(nullptr);
  QKeyEvent again(QEvent::KeyPress, Qt::Key_Asterisk, Qt::KeypadModifier, "*");
  QApplication::sendEvent(tree_->Widget(), &again);
  EXPECT_TRUE(guests->Expanded());
}

// Adapters go with their nodes (deleted, rebuilt away, the view's end) and
// when the viewer lets go of the view; a view without viewer has none.
TEST_F(FieldViewerTest, AdaptersGoWithTheirNodesAndTheirViewer) {
  struct Gone {
    static void Count(void* self, TComEvent&) { ++*static_cast<int*>(self); }
  };
  int gone = 0;
  // The assertion returns only from this lambda, not from the test. Each watched adapter adds one
  // to `gone` when it is destroyed.
  auto watch = [&](TTreeNode* node) {
    tNodeAdapter* adapter = GetNodeAdapter(node);
    ASSERT_NE(adapter, nullptr) << node->Text();
    EXPECT_EQ(adapter->Node(), node);
    InstallEventHandler(adapter, kEvDestroying, ProcToEventHandler(&gone, &Gone::Count));
  };
  viewer_->SetConnection(&db_.connection);
  TTreeNode* guests = Child(nullptr, tree_, "Гости");
  guests->Expand();
  TTreeNode* tid = Child(guests, tree_, "TID");
  tid->Expand();
  watch(tid);
  watch(tid->Item(0));
  EXPECT_EQ(GetNodeAdapter(tid->Item(0))->GetParent(), GetNodeAdapter(tid));
  tid->Delete();
  EXPECT_EQ(gone, 2) << "the field and the table below it";
  watch(guests);
  viewer_->RebuildViewer();
  // Only the adapter of "Гости" is added; the two below it were counted when their node was
  // deleted.
  EXPECT_EQ(gone, 3);

  watch(Child(nullptr, tree_, "Номера"));
  viewer_->SetTreeView(nullptr);
  EXPECT_EQ(gone, 4);
  // The node itself survives the detaching; only its adapter is gone.
  EXPECT_EQ(GetNodeAdapter(Child(nullptr, tree_, "Номера")), nullptr);

  // Another viewer on a view that dies first.
  auto* other = new TTreeView(&form_);
  tFieldViewer second(nullptr);
  second.SetConnection(&db_.connection);
  // The connection is already set, so attaching the view builds the nodes at once.
  second.SetTreeView(other);
  watch(other->Items()->GetFirstNode());
  FreeObject(other);
  EXPECT_EQ(gone, 5);
  // The viewer outlives its view here and must drop the pointer, or its own destruction would
  // touch a dead tree.
  EXPECT_EQ(second.TreeView(), nullptr);
}

TEST_F(FieldViewerTest, EditingAsksTheViewerAndKeepsItsText) {
  struct Edits {
    static void Refuse(void*, TComEvent& event) {
      auto* data = static_cast<tEvent_FieldViewerCanEdit*>(event.Data);
      data->Allow = data->Node->GetText() != "Города";
    }
    // Puts the text in brackets, so a result that passed through the handler can be told from the
    // raw one.
    static void Upper(void*, TComEvent& event) {
      auto* data = static_cast<tEvent_FieldViewer_NodeEdited*>(event.Data);
      data->Text = "[" + data->Text + "]";
    }
  };
  InstallEventHandler(viewer_, kEvFieldViewerCanEdit, ProcToEventHandler(&Edits::Refuse));
  InstallEventHandler(viewer_, kEvFieldViewerNodeEdited, ProcToEventHandler(&Edits::Upper));
  viewer_->SetConnection(&db_.connection);
  form_.SetBounds(0, 0, 300, 300);
  form_.Show();
  QTreeWidget* qt = tree_->QtTree();
  TTreeNode* towns = Child(nullptr, tree_, "Города");
  towns->EditText();
  // The view edits in a line edit created below the tree, so finding none means no editor opened.
  EXPECT_EQ(qt->findChild<QLineEdit*>(), nullptr) << "refused";
  EXPECT_FALSE(tree_->CanEdit(towns));
  // The text the editor gives back goes through the viewer.
  TTreeNode* rooms = Child(nullptr, tree_, "Номера");
  EXPECT_TRUE(tree_->CanEdit(rooms));
  EXPECT_EQ(tree_->Edited(rooms, "Комнаты"), "[Комнаты]");
  rooms->EditText();
  EXPECT_NE(qt->findChild<QLineEdit*>(), nullptr) << "the editor opened";
  // A read-only viewer edits nothing.
  viewer_->SetReadOnly(true);
  // The handler still allows this node, as shown above, so the refusal comes from the read-only
  // setting.
  EXPECT_FALSE(tree_->CanEdit(rooms));
}

TEST_F(FieldViewerTest, TheViewsOwnSettingsNeedAView) {
  tFieldViewer alone(nullptr);
  EXPECT_EQ(ErrorText([&] { alone.SetMultiSelect(true); }),
            "tFieldViewer: Не установлено свойство \"TreeView\".");
  EXPECT_EQ(ErrorText([&] { (void)alone.ReadOnly(); }),
            "tFieldViewer: Не установлено свойство \"TreeView\".");
  // Multiple selection: the first selected node, in tree order.
  viewer_->SetConnection(&db_.connection);
  viewer_->SetMultiSelect(true);
  // Items are counted with their placeholders: 0 "Гости", 2 "Номера", 4 "Города". Selecting 4 and
  // then 2 adds to the selection, and the results below come in tree order, not in the order of
  // selecting.
  viewer_->SetSelected(viewer_->GetItem(4));
  viewer_->SetSelected(viewer_->GetItem(2));
  EXPECT_EQ(viewer_->GetSelectedCount(), 2);
  EXPECT_EQ(viewer_->GetSelected()->GetText(), "Номера");
  EXPECT_EQ(viewer_->GetSelectedItems(1)->GetText(), "Города");
  viewer_->ClearSelection();
  EXPECT_EQ(viewer_->GetSelectedCount(), 0);
}

TEST_F(FieldViewerTest, TheFrameShowsTheSchemaSortedAndLinkedByKeys) {
  tFieldViewerFrame frame(&form_);
  frame.SetParent(&form_);
  frame.SetAlign(alClient);
  tFieldViewer* viewer = frame.FieldViewer();
  EXPECT_EQ(viewer->LinkMode(), lm_KeyField);
  EXPECT_TRUE(viewer->Sorted());
  EXPECT_TRUE(frame.Tree()->MultiSelect());
  EXPECT_TRUE(frame.Tree()->ReadOnly());
  EXPECT_EQ(frame.Tree()->Indent(), 19);
  viewer->SetConnection(&db_.connection);
  EXPECT_EQ(Texts(nullptr, frame.Tree()), (std::vector<std::string>{"Города", "Гости", "Номера"}));
  TTreeNode* guests = Child(nullptr, frame.Tree(), "Гости");
  guests->Expand();
  // Sorting also holds below the top level: in schema order GID would come first and BORN last.
  EXPECT_EQ(Texts(guests, frame.Tree()),
            (std::vector<std::string>{"BORN", "GID", "NOTE", "SURNAME \"Фамилия\"", "TID"}));
  Child(guests, frame.Tree(), "TID")->Expand();
  Child(guests, frame.Tree(), "GID")->Expand();
  frame.Tree()->SetSelected(Child(guests, frame.Tree(), "TID")->Item(0));
  // The picture takes the widget's size, so the bounds are set before it is saved.
  form_.SetBounds(0, 0, 260, 300);
  form_.Show();
  TempDir dir;
  EXPECT_TRUE(viewertest::SavePng(form_.Widget(), dir.path(), "field_viewer.png"));
}
