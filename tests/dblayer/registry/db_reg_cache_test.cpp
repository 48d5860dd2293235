/*
 * Fills a small registry in the REGS table and reads it back through tDBCacheStorage, which is
 * built over that table's storage and a list of node paths. The fixture writes the nodes once per
 * test; each test then builds a cache with the paths it needs and walks it from the node that
 * GetRegNode returns. Expected trees, values and Russian error texts are compared literally, so a
 * change of wording or order in the registry code shows up here.
 */
#include "dblayer/registry/db_reg_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "core/registry/reg_types.h"
#include "dblayer/records/changer.h"
#include "dblayer/tables/sim_table.h"
#include "dblayer/tables/tab_select.h"
#include "tests/dblayer/registry/reg_db.h"
#include "tests/support/error_text.h"
#include "tests/support/temp_dir.h"

namespace {

class DBRegCache : public ::testing::Test {
 protected:
  DBRegCache() : db(dir.path(), "ST", true) {
    Owned<tRegNode> node(CreateDBReg(db.e.db, "REGS"));
    for (const char* path : {"\\A\\B", "\\A\\C", "\\X"}) {
      node->OpenNode(path, true);
      // The stored integer is the length of the path, so "\A\B" holds 4 and "\X" holds 2; the
      // tests can tell from the number which node was really read.
      WriteInteger(node.get(), "n", static_cast<int32_t>(std::string(path).size()));
      WriteAscii(node.get(), "s", path);
    }
    node->OpenNode("\\A", false);
    const std::string big(5000, 'q');
    node->PutData("bin", kRegTypeBinary, big.data(), static_cast<int32_t>(big.size()));
  }
  Owned<tDBCacheStorage> Cache(const std::vector<std::string>& paths) {
    return MakeOwned<tDBCacheStorage>(GetDBRegStorage(db.e.db, "REGS"), paths);
  }
  // The locations of the nodes below the cache's root, depth first.
  static std::string Tree(tRegNode* node) {
    std::string out;
    Owned<tRegSelection> children(node->CreateSnapshot());
    for (int32_t i = 1; i <= children->GetCount(); ++i) {
      tRegItemDef def = children->GetItemDef(i, 0);
      if (def.TypeId != kRegTypeNode) continue;
      tRegNode* child = nullptr;
      // New hands the child back through its pointer argument, and the Owned below releases it
      // once its own subtree has been listed.
      node->New(child, def.Name, false);
      Owned<tRegNode> owned(child);
      out += child->GetLocation() + " " + Tree(child);
    }
    return out;
  }
  TempDir dir;
  regtest::RegDb db;
};

TEST_F(DBRegCache, PathsInsideOthersAreReadOnce) {
  struct Case {
    std::vector<std::string> paths;
    const char* tree;
  } cases[] = {
      {{"\\A", "\\A\\B"}, "\\A\\ \\A\\B\\ \\A\\C\\ "},
      {{"\\A\\B", "\\A"}, "\\A\\ \\A\\B\\ \\A\\C\\ "},
      {{"\\A\\B", "\\A\\C"}, "\\A\\ \\A\\B\\ \\A\\C\\ "},
      {{"\\A\\B"}, "\\A\\ \\A\\B\\ "},
      {{"\\A\\B", "\\A\\C", "\\A", "\\X"}, "\\A\\ \\A\\B\\ \\A\\C\\ \\X\\ "},
  };
  // Neither the order of the paths nor an overlap between them may change the tree. With only
  // "\A\B" the parent "\A" still appears, but its other child "\A\C" does not.
  for (const auto& c : cases) {
    auto cache = Cache(c.paths);
    Owned<tRegNode> root(cache->GetRegNode());
    EXPECT_EQ(Tree(root.get()), c.tree);
  }
}

TEST_F(DBRegCache, ValuesReadFromTheTablesData) {
  auto cache = Cache({"\\A", "\\X"});
  Owned<tRegNode> node(cache->GetRegNode());
  node->OpenNode("\\A\\B", false);
  EXPECT_EQ(ReadInteger(node.get(), "n"), 4);
  EXPECT_EQ(ReadAscii(node.get(), "s"), "\\A\\B");
  node->OpenNode("\\A", false);
  Owned<TStream> bin(node->GetStream("bin", kRegTypeInteger));  // the type id is not compared
  EXPECT_EQ(bin->Size(), 5000);
  int32_t value = 0;
  // The type does matter here, unlike for GetStream above: "bin" was stored as binary, so asking
  // for an integer raises.
  EXPECT_EQ(ErrorText([&] { node->GetData("bin", kRegTypeInteger, &value, 4); }),
            "У элемента \"bin\" в узле \"\\A\\\" тип не соответствует указанному (чтение данных в буфер)");
  node->GetData("missing", kRegTypeInteger, &value, 0);  // size 0 reads nothing
  EXPECT_EQ(ErrorText([&] { node->GetData("missing", kRegTypeInteger, &value, 4); }),
            "Нет элемента \"missing\" в узле \"\\A\\\"");
  tRegItemDef def;
  ASSERT_TRUE(node->FindItemDef("bin", def, kRegDefPhysNum));
  EXPECT_EQ(def.TypeId, kRegTypeBinary);
  EXPECT_EQ(def.Size, 5000);
  // Physical numbers are the cache's own: they open its nodes.
  ASSERT_TRUE(node->FindItemDef("B", def, kRegDefPhysNum));
  node->OpenNodeByPhysNum(def.PhysNum);
  EXPECT_EQ(node->GetLocation(), "\\A\\B\\");
  EXPECT_NE(ErrorText([&] { WriteInteger(node.get(), "n", 1); }), "<no error>");
}

TEST_F(DBRegCache, RelativeOrNoPathsRaiseBeforeReading) {
  // One relative path is enough to refuse the whole list, even though "\A" before it is valid.
  EXPECT_EQ(ErrorText([&] { Cache({"\\A", "B"}); }),
            "Ошибка создания кэша реестра на БД. Ошибка создания кэша реестра на БД. Нельзя использовать "
            "относительные пути. (Путь \"B\").");
  EXPECT_EQ(ErrorText([&] { Cache({}); }),
            "Ошибка создания кэша реестра на БД. Не подан массив путей кэшированных узлов.");
  EXPECT_NE(ErrorText([&] { Cache({"\\None"}); }), "<no error>");
}

// A value is read from the volume its row names, not always the first.
TEST_F(DBRegCache, ValuesAreReadFromTheirOwnVolume) {
  // Finds the table row of "\A\bin" by stepping down from parent Id 0, the root, to "A" and then
  // to "bin". The row's RecNo is what the changer needs to pick the record.
  tDBRegStorage* storage = GetDBRegStorage(db.e.db, "REGS");
  tDBRegRow a, bin;
  ASSERT_TRUE(storage->Child(0, "A", a));
  ASSERT_TRUE(storage->Child(a.Id, "bin", bin));
  Owned<tTabSelect> table(storage->GetRegTable());
  Owned<tChangerBase> changer(CreateChanger(table.get()));
  changer->Rights = 7;
  changer->SetPhNumber(bin.RecNo);
  changer->Start_Change_Rec(kOpEdit);
  tIARecord* image = changer->Image()->Record();
  const int16_t volume = image->FieldFromName("N файла");
  image->SetAsIntegerByNumber(volume, 7);  // a volume that does not exist
  // Marks the volume field as edited by adding kSpecEdit to the bits it already has, so that its
  // other bits stay as they were.
  image->SetSpecific(volume, image->FieldSpecific(volume) | kSpecEdit);
  changer->Finish_Change_Rec(kOpEdit);

  // Building the cache must succeed although the row of "bin" names a volume that is not there;
  // the error is expected only when the value itself is asked for.
  auto cache = Cache({"\\A"});
  Owned<tRegNode> node(cache->GetRegNode());
  node->OpenNode("\\A", false);
  EXPECT_NE(ErrorText([&] { Owned<TStream> s(node->GetStream("bin", kRegTypeBinary)); }), "<no error>");
  // A value in a neighbouring node still reads correctly, so one bad row does not spoil the rest
  // of the cache.
  node->OpenNode("\\A\\B", false);
  EXPECT_EQ(ReadInteger(node.get(), "n"), 4);
}

}  // namespace
