/*
 * Exercises the registry kept in a database table through the node interface: opening and creating
 * paths, typed values, snapshots, deletion, renaming and copying between nodes. Each test starts
 * with a new database in its own temporary folder, and Root gives an independent node object over
 * the same REGS table. Several tests use that to write through one object and check through
 * another. Row counts taken straight from the table show what an operation really stored or
 * removed.
 */
#include "dblayer/registry/db_reg.h"

#include <gtest/gtest.h>

#include <string>

#include "core/registry/reg_types.h"
#include "platform/classes/memory_stream.h"
#include "tests/dblayer/registry/reg_db.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

class DBReg : public ::testing::Test {
 protected:
  DBReg() : db(dir.path(), "ST", true) {}
  Owned<tRegNode> Root() { return Owned<tRegNode>(CreateDBReg(db.e.db, "REGS")); }
  std::string Location(tRegNode* node) { return node->GetLocation(); }
  // Reads the whole stream of a binary value into a string. An empty value skips ReadBuffer and
  // gives an empty string.
  static std::string Binary(tRegNode* node, const std::string& name) {
    Owned<TStream> s(node->GetStream(name, kRegTypeBinary));
    std::string bytes(static_cast<size_t>(s->Size()), '\0');
    if (!bytes.empty()) s->ReadBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
  }
  static void PutBinary(tRegNode* node, const std::string& name, const std::string& bytes) {
    node->PutData(name, kRegTypeBinary, bytes.data(), static_cast<int32_t>(bytes.size()));
  }
  // Counts the table's records. Nodes and values take one row each and the root takes none, so the
  // count shows whether a subtree has gone completely.
  int32_t Rows() { return db.e.Table("REGS")->tItemNum(); }

  // The folder is declared before the database because the database is created inside it; members
  // are destroyed in reverse order, so the database goes before its folder does.
  TempDir dir;
  regtest::RegDb db;
};

TEST_F(DBReg, PathsOpenClimbOrRestart) {
  auto root = Root();
  root->OpenNode("\\A\\B\\C\\D\\E", true);
  root->OpenNode("\\A\\B\\C", true);
  root->OpenNode("\\", false);
  struct Case {
    const char* from;
    const char* path;
    bool create;
    const char* location;  // nullptr: raises `error`
    const char* error;
  } cases[] = {
      {"\\A\\B", "\\", false, "\\", nullptr},
      {"\\A\\B", "  \\  ", false, "\\", nullptr},
      {"\\A\\B\\C\\D\\E", "\\A\\X", true, "\\A\\X\\", nullptr},  // restarts at the root
      {"\\A\\B\\C", "\\A\\B\\Y", true, "\\A\\B\\Y\\", nullptr},   // climbs one level
      {"\\A", "B\\C", false, "\\A\\B\\C\\", nullptr},
      {"\\", "Q", false, nullptr,
       "tDBRegStorage.StepForward: В корневом узле отсутствует узел \"Q\" и создание\rузлов запрещено. "
       "Путь: \"\\Q\"."},
      {"\\A", "\\A\\Q", false, nullptr,
       "tDBRegStorage.StepForward: В узле \"\\A\" отсутствует узел \"Q\" и создание\rузлов запрещено. "
       "Путь: \"\\A\\Q\"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.path);
    // A new node object for each case keeps the position of one case from leaking into the next.
    // Nodes created by earlier cases do stay in the table.
    auto node = Root();
    node->OpenNode(c.from, false);
    if (c.location != nullptr) {
      node->OpenNode(c.path, c.create);
      EXPECT_EQ(Location(node.get()), c.location);
    } else {
      EXPECT_EQ(ErrorText([&] { node->OpenNode(c.path, c.create); }), c.error);
      // A refused path must leave the node where it was. Locations end with a backslash, so "\A"
      // is expected as "\A\", while the root is already "\" and gets nothing added.
      EXPECT_EQ(Location(node.get()), std::string(c.from) + (std::string(c.from) == "\\" ? "" : "\\"));
    }
  }
}

TEST_F(DBReg, ValuesAndTheirTypes) {
  auto root = Root();
  root->OpenNode("\\Окна", true);
  WriteInteger(root.get(), "Ширина", 640);
  WriteAscii(root.get(), "Заголовок", "Гости");
  const std::string big(20000, 'z');
  PutBinary(root.get(), "Макет", big);  // stored compressed
  EXPECT_EQ(ReadInteger(root.get(), "Ширина"), 640);
  EXPECT_EQ(ReadAscii(root.get(), "Заголовок"), "Гости");
  EXPECT_TRUE(Binary(root.get(), "Макет") == big);
  WriteInteger(root.get(), "Ширина", 800);  // replaces
  EXPECT_EQ(ReadInteger(root.get(), "Ширина"), 800);

  root->OpenNode("\\Окна\\Узел", true);
  root->OpenNode("\\Окна", false);
  // A value may not take the name of an existing node, which could have children; the opposite
  // case just below, a node created over a value, is allowed.
  EXPECT_NE(ErrorText([&] { WriteInteger(root.get(), "Узел", 1); }), "<no error>");
  root->OpenNode("\\Окна\\Ширина", true);  // a node over a value
  tRegItemDef def;
  // Looks from a second node object, so the new type has to come from the shared table and not
  // from the state of the object that made the change.
  auto windows = Root();
  windows->OpenNode("\\Окна", false);
  ASSERT_TRUE(windows->FindItemDef("Ширина", def, 0));
  EXPECT_EQ(def.TypeId, kRegTypeNode);
  EXPECT_FALSE(windows->FindItemDef("Нет", def, 0));
  EXPECT_EQ(ErrorText([&] { ReadInteger(windows.get(), "Заголовок"); }),
            "Ошибка при получении данных в реестре для базы данных.\r\nУзел \"\\Окна\", элемент "
            "\"Заголовок\": несоответствие типа.");
}

TEST_F(DBReg, SnapshotsKeepTheirCountUntilTouched) {
  auto root = Root();
  root->OpenNode("\\S", true);
  WriteInteger(root.get(), "a", 1);
  Owned<tRegSelection> snapshot(root->CreateSnapshot());
  EXPECT_EQ(snapshot->GetCount(), 1);
  WriteInteger(root.get(), "b", 2);
  EXPECT_EQ(snapshot->GetCount(), 1);
  snapshot->Touch();
  EXPECT_EQ(snapshot->GetCount(), 2);
  // Index 0 describes the node the snapshot was taken from, while its children are numbered from
  // 1. With two children, 3 is therefore the first number out of range.
  EXPECT_EQ(snapshot->GetItemDef(0, 0).Name, "S");
  EXPECT_EQ(ErrorText([&] { snapshot->GetItemDef(3, 0); }),
            "tDBRegNode: У текущего узла всего 2 потомков. Было запрошено описание потомка №3.");
}

// Deleting a node removes everything below it, in one transaction.
TEST_F(DBReg, DeletingANodeDeletesItsSubtree) {
  auto root = Root();
  root->OpenNode("\\D\\E\\F", true);
  WriteInteger(root.get(), "v", 1);
  root->OpenNode("\\Keep", true);
  root->OpenNode("\\", false);
  // The five rows are D, E, F, the value v and Keep. Deleting D takes the first four and leaves
  // only Keep.
  EXPECT_EQ(Rows(), 5);
  root->Delete("D");
  EXPECT_EQ(Rows(), 1);
  EXPECT_FALSE(root->TryOpenNode("\\D"));
  root->Rename("Keep", "Kept");
  EXPECT_TRUE(root->TryOpenNode("\\Kept"));
}

// A damaged table whose "ParentId" values form a circle ends with an error.
TEST_F(DBReg, ACircleOfParentsRaises) {
  // Writes the rows directly into the table, past the registry code: row 1 has parent 2 and row 2
  // has parent 1.
  tTabSelect* t = db.e.Table("REGS");
  const uint8_t node = 1;
  for (auto [id, parent] : {std::pair{1, 2}, std::pair{2, 1}}) {
    t->ClearDomain();
    tIARecord* r = t->Record();
    r->SetAsInteger("Id", id);
    r->SetAsInteger("ParentId", parent);
    r->SetAsString("Name", "N" + std::to_string(id));
    r->SetField(r->FieldFromName("TypeCode"), &node);
    t->AddDomain();
  }
  auto root = Root();
  const int32_t one = 1;
  // Opens the node by its physical record number, looked up from its Id, because no path from the
  // root leads into the circle. Opening succeeds; GetLocation, which follows the parents upwards,
  // is what must notice the loop and stop.
  root->OpenNodeByPhysNum(t->GetFromKey(t->Record()->FieldFromName("Id"), &one));
  EXPECT_EQ(ErrorText([&] { root->GetLocation(); }),
            "Реестр в таблице REGS повреждён: предки элемента Id=1 замыкаются в круг.");
}

// The source holds x=1, a 3000-byte "bin" and a node Sub with deep=7. The target already has a
// Sub, and its "x" is a node with a value below it, so x conflicts while Sub can be merged.
TEST_F(DBReg, CopyByConflictMode) {
  auto source = Root();
  source->OpenNode("\\Src\\Sub", true);
  WriteInteger(source.get(), "deep", 7);
  source->OpenNode("\\Src", false);
  WriteInteger(source.get(), "x", 1);
  PutBinary(source.get(), "bin", std::string(3000, 'b'));
  struct Case {
    tRegConflictSolve mode;
    int32_t x;        // x afterwards; 0: the copy raised
    bool oldBelow;    // the old node's child stays
  } cases[] = {{rcsRaise, 0, true}, {rcsSkip, 99, true}, {rcsReplace, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto target = Root();
    // The mode's number becomes part of the path, giving each mode its own target node.
    std::string path = "\\T" + std::to_string(c.mode);
    target->OpenNode(path + "\\x", true);  // "x" is a node here: a conflict
    WriteInteger(target.get(), "old", 5);
    target->OpenNode(path, false);
    target->OpenNode(path + "\\Sub", true);
    target->OpenNode(path, false);
    int32_t before = Rows();
    if (c.x == 0) {
      EXPECT_NE(ErrorText([&] { target->Copy(source.get(), c.mode); }), "<no error>");
      // A copy that raises must leave no partial result, so the row count has to equal the one
      // taken just before it.
      EXPECT_EQ(Rows(), before);
      continue;
    }
    if (c.mode == rcsSkip) {
      target->Copy(source.get(), c.mode);
      // After a skipped conflict the target's "x" is still a node, so it is opened instead of read
      // as an integer. The 99 in the table only marks that the copy did not raise.
      EXPECT_TRUE(target->TryOpenNode(path + "\\x"));
      target->OpenNode(path, false);
    } else {
      target->Copy(source.get(), c.mode);
      EXPECT_EQ(ReadInteger(target.get(), "x"), c.x);
    }
    EXPECT_TRUE(Binary(target.get(), "bin") == std::string(3000, 'b'));  // copied uncompressed
    auto deep = Root();
    deep->OpenNode(path + "\\Sub", false);  // merged into the existing node
    EXPECT_EQ(ReadInteger(deep.get(), "deep"), 7);
    auto old = Root();
    // After rcsReplace "x" is a plain value and can no longer be opened as a node; after rcsSkip
    // it still can.
    EXPECT_EQ(old->TryOpenNode(path + "\\x"), c.oldBelow);
  }
}

TEST_F(DBReg, StoragesAndTheirErrors) {
  tDBRegStorage* storage = GetDBRegStorage(db.e.db, "REGS");
  // Asking twice for the same database and table gives the same storage object, not an equal copy.
  EXPECT_EQ(GetDBRegStorage(db.e.db, "REGS"), storage);
  EXPECT_EQ(ErrorText([&] { GetDBRegStorage(db.e.db, "NONE"); }),
            "GetDBRegStorage: СУБД не содержит подсхемы с именем \"NONE\".");
  EXPECT_EQ(ErrorText([&] { GetDBRegStorage(nullptr, "REGS"); }),
            "GetDBRegStorage: Отсутствует СУБД. Нет доступа к подсхеме реестра.");
  EXPECT_EQ(ErrorText([&] { GetDBRegStorage(db.e.db, "PLAIN"); }),
            "Подсхема с именем PLAIN имеет несоответствующий формат для хранения данных реестра.");
  TempDir other;
  regtest::RegDb second(other.path(), "ST", true);
  // IsSameAs is wider than pointer equality: the REGS storage of a second, separate database also
  // counts as the same.
  EXPECT_TRUE(storage->IsSameAs(GetDBRegStorage(second.e.db, "REGS")));
}

}  // namespace
