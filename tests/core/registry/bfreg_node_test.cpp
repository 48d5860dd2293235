// The registry interface (paths, typed routines, Delete) and the binary
// registry's cursor and snapshot, on registries kept in memory streams.
#include "core/registry/bfreg_node.h"

#include <gtest/gtest.h>

#include <string>

#include "core/registry/reg_utils.h"
#include "platform/classes/actions.h"
#include "platform/classes/data_module.h"
#include "platform/classes/memory_stream.h"

namespace {

const char* const kDeleted = "Ошибка. Попытка работы с удалённым элементом в бинарном реестре.";

// gtest builds a new fixture for each test, so each starts with an empty registry in its own
// memory stream and with root_, the main cursor, at "\". Tests move root_ about and make further
// cursors with Cursor.
class BFRegNodeTest : public ::testing::Test {
 protected:
  BFRegNodeTest() : stream_(new TMemoryStream), root_(CreateBFReg(stream_.get())) {}
  tBFRegStorage* storage() { return static_cast<tBFRegStorage*>(root_->GetStorage()); }
  // New fills in the pointer it gets by reference; a null one asks for a new cursor, which the
  // caller owns. With create set, missing nodes on the path are made.
  Owned<tRegNode> Cursor(const std::string& path, bool create = false) {
    tRegNode* node = nullptr;
    root_->New(node, path, create);
    return Owned<tRegNode>(node);
  }
  // Returns the text of the error f raises, or "no error", so a call that wrongly succeeds fails
  // the comparison readably.
  template <class F>
  static std::string ErrorOf(F&& f) {
    try {
      f();
    } catch (const Exception& e) {
      return e.what();
    }
    return "no error";
  }

  // Must stay above root_: members are built in this order and destroyed in reverse, so the stream
  // exists before CreateBFReg needs it and outlives the cursor.
  Owned<TMemoryStream> stream_;
  Owned<tBFRegNode> root_;
};

TEST(RegPathTest, ParseAndSplit) {
  tRegPathInfo info = ParseRegPath("  \\A\\\\B\\ ");
  EXPECT_FALSE(info.Relative);
  EXPECT_EQ(info.Parts, (std::vector<std::string>{"A", "B"}));
  info = ParseRegPath("A\\B");
  EXPECT_TRUE(info.Relative);
  EXPECT_EQ(info.Parts.size(), 2u);
  info = ParseRegPath("\\");
  EXPECT_FALSE(info.Relative);
  EXPECT_TRUE(info.Parts.empty());
  EXPECT_EQ(regExtractNodePath("\\A\\B\\C"), "\\A\\B\\");
  EXPECT_EQ(regExtractNodeName("\\A\\B\\C"), "C");
  EXPECT_EQ(regExtractNodePath("C"), "");
  EXPECT_EQ(regExtractNodeName("C"), "C");
}

TEST_F(BFRegNodeTest, LocationsEndWithTheSeparator) {
  EXPECT_EQ(root_->GetLocation(), "\\");
  root_->OpenNode("\\DBMS Options\\Сеть", true);
  EXPECT_EQ(root_->GetLocation(), "\\DBMS Options\\Сеть\\");
  root_->OpenNode("..", true);  // ".." is just a name here
  EXPECT_EQ(root_->GetLocation(), "\\DBMS Options\\Сеть\\..\\");
}

TEST_F(BFRegNodeTest, TryOpenNode) {
  root_->OpenNode("\\A\\B\\C", true);
  root_->OpenNode("\\A", false);
  WriteInteger(root_.get(), "v", 1);
  root_->OpenNode("B", true);
  root_->OpenNode("\\B", true);  // a second B under the root

  // Tree by now: \A\B\C, the value \A\v and a separate node \B. The next three tries fail for
  // different reasons, and each must leave the cursor on \A\B\C.
  root_->OpenNode("\\A\\B\\C", false);
  EXPECT_FALSE(root_->TryOpenNode("\\A\\v\\x"));  // a value in the middle
  EXPECT_FALSE(root_->TryOpenNode("\\A\\v"));
  EXPECT_FALSE(root_->TryOpenNode("missing"));
  EXPECT_EQ(root_->GetLocation(), "\\A\\B\\C\\");
  EXPECT_TRUE(root_->TryOpenNode("\\"));
  EXPECT_EQ(root_->GetLocation(), "\\");
  root_->OpenNode("\\A\\B", false);
  EXPECT_TRUE(root_->TryOpenNode("\\B"));  // looked up under the root
  EXPECT_EQ(root_->GetLocation(), "\\B\\");
  root_->OpenNode("\\A", false);
  EXPECT_TRUE(root_->TryOpenNode("B\\C"));
  EXPECT_EQ(root_->GetLocation(), "\\A\\B\\C\\");
}

TEST_F(BFRegNodeTest, OpenNodeErrors) {
  WriteInteger(root_.get(), "v", 1);
  // The message names the parent by the part of the given path already walked, so the root shows
  // as an empty name and the relative open below shows "A\B" without a leading separator. Even
  // with create set, a value isn't turned into a node.
  EXPECT_EQ(ErrorOf([&] { root_->OpenNode("\\v\\x", true); }),
            "Попытка открыть узел \\v\\x:\r\nУ узла \"\" существует неузловой элемент \"v\"");
  root_->OpenNode("A\\B", true);
  root_->OpenNode("\\", false);
  EXPECT_EQ(ErrorOf([&] { root_->OpenNode("A\\B\\C", false); }),
            "Попытка открыть узел A\\B\\C:\r\nНет подузла \"C\" у узла \"A\\B\"");
  EXPECT_EQ(root_->GetLocation(), "\\");  // a failed open leaves the cursor
  // A physical number is usable only after one was handed out through kRegDefPhysNum; nothing here
  // has asked for one.
  EXPECT_EQ(ErrorOf([&] { root_->OpenNodeByPhysNum(1); }),
            "Бинарный реестр: ошибка. Попытка получить элемент, физический номер которого не "
            "запрашивался.");
}

TEST_F(BFRegNodeTest, TypedReadsAndWrites) {
  WriteAscii(root_.get(), "long", std::string(300, 'x'));
  EXPECT_EQ(ReadAscii(root_.get(), "long"), std::string(255, 'x'));
  EXPECT_EQ(ReadAscii(root_.get(), "missing", "def"), "def");
  root_->OpenNode("node", true);
  root_->OpenNode("\\", false);
  // The item exists, though it is a node, so the default is not used and the result is empty; the
  // default serves missing items.
  EXPECT_EQ(ReadAscii(root_.get(), "node", "def"), "");
  EXPECT_EQ(ErrorOf([&] { ReadAscii(root_.get(), "missing"); }),
            "В узле с именем \"\\\" не найден узел с именем \"missing\"");

  WriteInteger(root_.get(), "int", 7);
  EXPECT_EQ(ErrorOf([&] { ReadBoolean(root_.get(), "int"); }),
            "У элемента \"int\" в узле \"\\\" тип не соответствует указанному (чтение данных в "
            "буфер)");
  root_->GetData("missing", kRegTypeInteger, nullptr, 0);  // size 0 checks nothing
  char buffer[4];
  EXPECT_EQ(ErrorOf([&] { root_->GetData("missing", kRegTypeInteger, buffer, 4); }),
            "Нет элемента \"missing\" в узле \"\\\"");
  WriteBoolean(root_.get(), "b", true);
  // The type matches, so the check that fails here is the length: the stored boolean has fewer
  // than the 4 bytes asked for.
  EXPECT_THROW(root_->GetData("b", kRegTypeBoolean, buffer, 4), EReadError);  // value too short
  EXPECT_EQ(ErrorOf([&] { WriteInteger(root_.get(), "node", 1); }),
            "Ошибка. Попытка замены узлового подэлемента \"node\" элемента \"\\\" неузловым.");
}

TEST_F(BFRegNodeTest, ComponentValuesKeepTheirStream) {
  auto module = MakeOwned<TDataModule>();
  module->SetName("Menu");
  auto* action = new TAction(module.get());
  action->SetName("Open");
  action->SetCaption("Открыть");
  WriteComponent(root_.get(), "menu", module.get());
  tRegItemDef def;
  // The guard is tied to def before the call that may put a stream into it, so an early return
  // from ASSERT_TRUE is covered too.
  TItemDefStreamGuard guard(def);
  ASSERT_TRUE(root_->FindItemDef("menu", def, kRegDefStream));
  EXPECT_EQ(def.TypeId, kRegTypeComponent);

  auto copy = MakeOwned<TDataModule>();
  ReadComponent(root_.get(), "menu", copy.get());
  EXPECT_EQ(copy->Name(), "Menu");
  auto* open = As<TAction>(copy->FindComponent("Open"));
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->Caption(), "Открыть");

  // A value that holds no component stream is refused, and nothing is left.
  WriteText(root_.get(), "text", "TPF0 but not a component");
  auto other = MakeOwned<TDataModule>();
  // The text begins with the same four characters as a component stream, so the refusal has to
  // come from reading what follows them. The missing item below fails with another type,
  // ERegException.
  EXPECT_THROW(ReadComponent(root_.get(), "text", other.get()), EReadError);
  EXPECT_EQ(other->ComponentCount(), 0);
  EXPECT_THROW(ReadComponent(root_.get(), "missing", other.get()), ERegException);
}

TEST_F(BFRegNodeTest, DeleteRemovesSubtreesAndKeepsTheCursor) {
  root_->OpenNode("\\A\\B\\C", true);
  WriteInteger(root_.get(), "deep", 1);
  root_->OpenNode("\\A", false);
  WriteInteger(root_.get(), "v", 2);
  root_->Delete("B");
  EXPECT_EQ(root_->GetLocation(), "\\A\\");
  EXPECT_FALSE(root_->TryOpenNode("B"));
  root_->Delete("v");
  EXPECT_EQ(ErrorOf([&] { root_->Delete("v"); }),
            "В узле с именем \"\\A\\\" не найден узел с именем \"v\"");
  EXPECT_EQ(ErrorOf([&] { root_->Rename("x", "y"); }),
            "Нельзя переименовать несуществующего потомка \"x\" узла \"\\A\\\".");
}

TEST_F(BFRegNodeTest, CursorOnADeletedNode) {
  Owned<tRegNode> other = Cursor("\\DBMS Options\\A", true);
  root_->OpenNode("\\DBMS Options", false);
  root_->Delete("A");
  EXPECT_EQ(ErrorOf([&] { other->GetLocation(); }), kDeleted);
  // An absolute path to a live node does not help a cursor whose own node is gone; opening "\"
  // does, as the last lines show.
  EXPECT_EQ(ErrorOf([&] { other->OpenNode("\\DBMS Options", false); }), kDeleted);
  EXPECT_EQ(ErrorOf([&] { WriteInteger(other.get(), "x", 1); }), kDeleted);
  other->OpenNode("\\", false);
  EXPECT_EQ(other->GetLocation(), "\\");
}

TEST_F(BFRegNodeTest, RenameChecksTheNewNameFirst) {
  WriteInteger(root_.get(), "a", 1);
  WriteInteger(root_.get(), "b", 2);
  // Both names are bad here: "missing" does not exist and "b" is taken. The text about the taken
  // name shows which check runs first.
  EXPECT_EQ(ErrorOf([&] { root_->Rename("missing", "b"); }),
            "Нельзя переименовать потомока \"missing\" узла \"\\\" в \"b\", потому что такой уже "
            "есть.");
  root_->Rename("a", "C");
  EXPECT_EQ(ReadInteger(root_.get(), "C"), 1);
  tRegItemDef def;
  EXPECT_FALSE(root_->FindItemDef("a", def, 0));
}

TEST_F(BFRegNodeTest, SnapshotsKeepTheirOwnView) {
  WriteInteger(root_.get(), "b", 1);
  WriteInteger(root_.get(), "a", 2);
  root_->OpenNode("n", true);
  root_->OpenNode("\\", false);
  Owned<tRegSelection> snapshot(root_->CreateSnapshot());
  WriteInteger(root_.get(), "a", 3);
  // Item 0 is the node itself and is not counted; the children follow in name order: 1 is a, 2 is
  // b, 3 is n.
  ASSERT_EQ(snapshot->GetCount(), 3);
  EXPECT_EQ(snapshot->GetItemDef(0, 0).Name, "\\");
  tRegItemDef def = snapshot->GetItemDef(1, kRegDefStream);
  TItemDefStreamGuard guard(def);
  EXPECT_EQ(def.Name, "a");
  EXPECT_EQ(ReadInteger(def.Stream), 2);  // the old bytes: the file only grows
  EXPECT_EQ(snapshot->GetItemDef(3, 0).TypeId, kRegTypeNode);
  EXPECT_EQ(ErrorOf([&] { snapshot->GetItemDef(4, 0); }),
            "У текущего узла всего 3 потомков. Было запрошено описание потомка №4.");

  // Physical numbers come from the live children.
  tRegItemDef node = snapshot->GetItemDef(3, kRegDefPhysNum);
  Owned<tRegNode> cursor = Cursor("");
  cursor->OpenNodeByPhysNum(node.PhysNum);
  EXPECT_EQ(cursor->GetLocation(), "\\n\\");
  root_->Delete("b");
  // Item 2 is b, just deleted, so there is no live child to take a number from. Touch below
  // rereads the node, and only a and n remain.
  EXPECT_EQ(ErrorOf([&] { snapshot->GetItemDef(2, kRegDefPhysNum); }),
            "Ошибка. В узле элемент снимка №2 был изменён, и его физический номер получить "
            "невозможно.");
  snapshot->Touch();
  EXPECT_EQ(snapshot->GetCount(), 2);
  // Numbers have been handed out by now, so this fails for being absent from the index, not with
  // the error for numbers never requested.
  EXPECT_EQ(ErrorOf([&] { cursor->OpenNodeByPhysNum(1000000); }),
            "Ошибка. Невозможно открыть узел по физическому номеру 1000000. Элемент отсутствует "
            "в индексе.");
}

TEST_F(BFRegNodeTest, CopyMergesNodes) {
  root_->OpenNode("\\src\\X", true);
  WriteInteger(root_.get(), "x1", 1);
  root_->OpenNode("\\dst\\X", true);
  WriteInteger(root_.get(), "x2", 2);
  Owned<tRegNode> source = Cursor("\\src");
  root_->OpenNode("\\dst", false);
  // X exists on both sides, yet rcsRaise does not raise: two nodes of one name are merged, and
  // their values x1 and x2 have different names, so nothing conflicts.
  root_->Copy(source.get(), rcsRaise);
  EXPECT_EQ(root_->GetLocation(), "\\dst\\");
  EXPECT_EQ(source->GetLocation(), "\\src\\");
  root_->OpenNode("X", false);
  EXPECT_EQ(ReadInteger(root_.get(), "x1"), 1);
  EXPECT_EQ(ReadInteger(root_.get(), "x2"), 2);
}

TEST_F(BFRegNodeTest, CopyConflictPolicies) {
  struct Row {
    tRegConflictSolve solve;
    int expected;  // the target's value after the copy
  };
  // The target starts with 1 and the source holds 9: skipping keeps 1 and replacing gives 9. The
  // value 7 is passed as a bare number and behaves as replacing does.
  const Row rows[] = {{rcsSkip, 1}, {rcsReplace, 9}, {7, 9}};
  for (const Row& r : rows) {
    Owned<TMemoryStream> s(new TMemoryStream);
    Owned<tBFRegNode> target(CreateBFReg(s.get()));
    WriteInteger(target.get(), "v", 1);
    root_->OpenNode("\\policy", true);
    WriteInteger(root_.get(), "v", 9);
    target->Copy(root_.get(), r.solve);  // across storages
    EXPECT_EQ(ReadInteger(target.get(), "v"), r.expected) << int{r.solve};
  }
}

TEST_F(BFRegNodeTest, FailedCopyRestoresTheTarget) {
  root_->OpenNode("\\src\\a", true);
  root_->OpenNode("\\src\\z", true);  // copied after "a": the conflict comes late
  root_->OpenNode("\\dst", true);
  WriteInteger(root_.get(), "z", 5);
  Owned<tRegNode> source = Cursor("\\src");
  // The source's z is a node and the target's a value, so rcsRaise stops the copy there; by then a
  // has been made in \dst and must be taken back.
  EXPECT_EQ(ErrorOf([&] { root_->Copy(source.get(), rcsRaise); }),
            "Обнаружены элементы с одинаковым именем \"z\".\r\nПути к элементам:\r\nисточник: "
            "\"\\src\";\r\nприёмник: \"\\dst\".\r\nОперация копирования отменена.");
  EXPECT_EQ(root_->GetLocation(), "\\dst\\");
  EXPECT_FALSE(root_->TryOpenNode("a"));  // the part copied before the conflict is gone
  EXPECT_EQ(ReadInteger(root_.get(), "z"), 5);
}

TEST_F(BFRegNodeTest, CopyIntoItsOwnSubtreeIsRefused) {
  root_->OpenNode("\\src\\a", true);
  WriteInteger(root_.get(), "v", 1);
  Owned<tRegNode> source = Cursor("\\src");
  root_->OpenNode("\\src\\a", false);
  EXPECT_EQ(ErrorOf([&] { root_->Copy(source.get(), rcsReplace); }),
            "Нельзя скопировать узел \"\\src\\\" внутрь самого себя (в \"\\src\\a\\\"). "
            "Операция копирования отменена.");
  EXPECT_FALSE(root_->TryOpenNode("a"));
  // A copy of a node onto itself is not a descendant and goes through.
  Owned<tRegNode> self = Cursor("\\src");
  root_->OpenNode("\\src", false);
  root_->Copy(self.get(), rcsReplace);
  root_->OpenNode("a", false);
  EXPECT_EQ(ReadInteger(root_.get(), "v"), 1);
}

TEST_F(BFRegNodeTest, CopyOfADeepTreeNeedsNoDeepStack) {
  const int depth = 50000;
  root_->OpenNode("\\src", true);
  for (int i = 0; i < depth; ++i) root_->OpenNode("n", true);
  WriteInteger(root_.get(), "bottom", 42);
  Owned<tRegNode> source = Cursor("\\src");
  Owned<TMemoryStream> s(new TMemoryStream);
  Owned<tBFRegNode> target(CreateBFReg(s.get()));
  // Recursion with a frame per level would need 50000 frames here, so the copy has to keep track
  // of its place without the call stack. Both cursors must end where they began.
  target->Copy(source.get(), rcsRaise);
  EXPECT_EQ(target->GetLocation(), "\\");
  EXPECT_EQ(source->GetLocation(), "\\src\\");
  for (int i = 0; i < depth; ++i) target->OpenNode("n", false);
  EXPECT_EQ(ReadInteger(target.get(), "bottom"), 42);
}

TEST_F(BFRegNodeTest, CopyKeepsNamesThatAreNotPaths) {
  // A part of a path may begin with a space; as a path of its own the name
  // would be trimmed and meet its neighbour.
  root_->OpenNode("\\src\\ a", true);
  WriteInteger(root_.get(), "v", 1);
  root_->OpenNode("\\src\\a", true);
  WriteInteger(root_.get(), "v", 2);
  Owned<tRegNode> source = Cursor("\\src");
  root_->OpenNode("\\dst", true);
  // If the copy opened its target by the path " a", trimming would lead it to "a"; the two values
  // v would then meet in one node and rcsRaise would stop the copy.
  root_->Copy(source.get(), rcsRaise);
  root_->OpenNode("\\dst\\ a", false);
  EXPECT_EQ(ReadInteger(root_.get(), "v"), 1);
  root_->OpenNode("\\dst\\a", false);
  EXPECT_EQ(ReadInteger(root_.get(), "v"), 2);
}

TEST_F(BFRegNodeTest, CopyOverPolicyCannotPutANodeOverAValue) {
  root_->OpenNode("\\src\\X", true);
  WriteInteger(root_.get(), "x", 1);
  root_->OpenNode("\\dst", true);
  WriteInteger(root_.get(), "X", 5);
  Owned<tRegNode> source = Cursor("\\src");
  // Policy 7 replaces a value with a value, but for a node the copy has to open X in the target,
  // and opening refuses to turn a value into a node. The target is left as it was.
  EXPECT_EQ(ErrorOf([&] { root_->Copy(source.get(), 7); }),
            "Попытка открыть узел X:\r\nУ узла \"\" существует неузловой элемент \"X\"");
  EXPECT_EQ(root_->GetLocation(), "\\dst\\");
  EXPECT_EQ(ReadInteger(root_.get(), "X"), 5);
}

TEST_F(BFRegNodeTest, NewRefusesACursorOfAnotherStorage) {
  Owned<TMemoryStream> s(new TMemoryStream);
  Owned<tBFRegNode> foreign(CreateBFReg(s.get()));
  tRegNode* node = foreign.get();
  root_->OpenNode("\\A", true);
  // The pointer is not null, so New is offered an existing cursor; this one belongs to another
  // storage and must be refused without being moved.
  EXPECT_EQ(ErrorOf([&] { root_->New(node, "", false); }),
            "Ошибка. В функцию tBFRegNode.New передан объект неверного класса.");
  EXPECT_EQ(foreign->GetLocation(), "\\");
}

TEST_F(BFRegNodeTest, NodesCannotBeRenamedToNamesThatAreNotPathParts) {
  root_->OpenNode("\\A\\B", true);
  root_->OpenNode("\\", false);
  WriteInteger(root_.get(), "v", 1);
  // Paths are split at the separator, so a node with one of these names could not be reached: ""
  // and "\" give no part, and "x\y" gives two.
  for (const char* name : {"", "\\", "x\\y"}) {
    EXPECT_THROW(root_->Rename("A", name), ERegException) << name;
  }
  EXPECT_TRUE(root_->TryOpenNode("\\A\\B"));
  root_->OpenNode("\\", false);
  root_->Rename("v", "x\\y");  // a value is reached by its name, never by a path
  EXPECT_EQ(ReadInteger(root_.get(), "x\\y"), 1);
}

TEST_F(BFRegNodeTest, InstalledHandlerAnswersBeforeTheDefault) {
  struct Fake {
    static void Answer(void*, TComEvent& event) {
      static_cast<tEvent_RegGetLocation*>(event.Data)->Location = "\\elsewhere\\";
      // Setting Handled ends the dispatch, so the default that would compute the real location is
      // not asked.
      event.Handled = true;
    }
  };
  TComEventHandler handler = ProcToEventHandler(&Fake::Answer);
  InstallEventHandler(root_.get(), kEvRegGetLocation, handler);
  EXPECT_EQ(root_->GetLocation(), "\\elsewhere\\");
  RemoveEventHandler(root_.get(), kEvRegGetLocation, handler);
  EXPECT_EQ(root_->GetLocation(), "\\");
}

}  // namespace
