#include "uiframework/forms/grids/grid_layout.h"

#include <fstream>
#include <iterator>

#include "core/bus/bus.h"
#include "grid_fixture.h"
#include "platform/classes/component_text.h"
#include "platform/classes/fields.h"
#include "platform/classes/memory_stream.h"
#include "tests/support/damaged_copies.h"
#include "kalo_test_paths.h"

namespace {

std::string Fixture(const char* name) {
  std::ifstream in(std::string(KALO_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

Owned<TMemoryStream> StreamOf(const std::string& bytes) {
  auto stream = MakeOwned<TMemoryStream>();
  stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
  stream->SetPosition(0);
  return stream;
}

std::string BytesOf(TMemoryStream& stream) {
  return std::string(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

// The binary stream of a layout's text form.
Owned<TGridLayout> ReadText(const std::string& text) {
  auto in = StreamOf(text);
  TMemoryStream binary;
  ObjectTextToBinary(*in, binary);
  binary.SetPosition(0);
  return ReadGridLayout(binary);
}

TColumnItem* AddItem(TGridLayout* layout, const char* field, const char* caption,
                     TColumnAlignment alignment, int32_t width) {
  TColumnInfo* columns = layout->Columns();
  auto* item = new TColumnItem(columns);
  item->SetName("Item" + std::to_string(columns->ComponentCount()));
  item->SetField(field);
  item->SetCaption(caption);
  item->SetAlignment(alignment);
  item->SetWidth(width);
  return item;
}

struct AutoSizeAnswer {
  void hnd(TComEvent& event) {
    static_cast<TEvent_GridLayout_BeforeAutoSize*>(event.Data)->AutoSizeColumns = answer;
  }
  bool answer = true;
};

}  // namespace

class GridLayoutTest : public GridTest {};

TEST_F(GridLayoutTest, TheStreamIsByteExactAndReadsInAnyOrder) {
  Owned<TGridLayout> layout(TGridLayout::CreateEmpty(nullptr));
  layout->SetFocusedColumn(1);
  layout->SetAutoSizeColumns(false);
  AddItem(layout.get(), "Name", "", caUndefined, 120);
  AddItem(layout.get(), "Num", "Номер", caRight, 300);
  TMemoryStream written;
  WriteGridLayout(written, layout.get());
  const std::string golden = Fixture("grid_layout.bin");
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(BytesOf(written), golden);

  auto check = [](TGridLayout* read) {
    EXPECT_EQ(read->FocusedColumn(), 1);
    EXPECT_FALSE(read->AutoSizeColumns());
    std::vector<TColumnItem*> items = read->Columns()->Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]->Field(), "Name");
    EXPECT_EQ(items[0]->Caption(), "");
    EXPECT_EQ(items[0]->Alignment(), caUndefined);
    EXPECT_EQ(items[0]->Width(), 120);
    EXPECT_EQ(items[1]->Field(), "Num");
    EXPECT_EQ(items[1]->Caption(), "Номер");
    EXPECT_EQ(items[1]->Alignment(), caRight);
    EXPECT_EQ(items[1]->Width(), 300);
  };
  check(ReadGridLayout(*StreamOf(golden)).get());
  // Any property order, any item names.
  check(ReadText("object GridLayout: TGridLayout\n  AutoSizeColumns = False\n  FocusedColumn = 1\n"
                 "  object Columns: TColumnInfo\n"
                 "    object First: TColumnItem\n      Width = 120\n      Field = 'Name'\n    end\n"
                 "    object Second: TColumnItem\n      Width = 300\n      Alignment = caRight\n"
                 "      Caption = 'Номер'\n      Field = 'Num'\n    end\n"
                 "  end\nend\n")
            .get());
  // Without the two layout properties: focused column 0, automatic sizing.
  Owned<TGridLayout> bare =
      ReadText("object GridLayout: TGridLayout\n  object Columns: TColumnInfo\n  end\nend\n");
  EXPECT_EQ(bare->FocusedColumn(), 0);
  EXPECT_TRUE(bare->AutoSizeColumns());

  // Damaged copies give the format's error, never a crash; a cut one
  // always fails.
  ForEachDamagedCopy(golden, {0x01, 0x80, 0xFF}, [&](const std::string& bad) {
    try {
      ReadGridLayout(*StreamOf(bad));
    } catch (const Exception&) {
      return;
    }
    EXPECT_GE(bad.size(), golden.size()) << "a cut stream was read";
  });
}

TEST_F(GridLayoutTest, TakenFromAGridAndAppliedToIt) {
  MakeGrid(3, 400);
  TDBGridColumns* columns = grid_->Columns();
  ASSERT_EQ(columns->Count(), 4);  // Name, Num, Cnt, Day
  columns->Items(1)->Title()->SetCaption("Номер");
  columns->Items(2)->SetVisible(false);
  columns->Items(3)->Title()->SetCaption(columns->Items(3)->Title()->DefaultCaption());
  grid_->SetSelectedIndex(3);

  // Captured: invisible columns are left out, a default caption is stored
  // empty.
  Owned<TGridLayout> layout(new TGridLayout(nullptr, grid_));
  std::vector<TColumnItem*> items = layout->Columns()->Items();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]->Name(), "Item1");
  EXPECT_EQ(items[2]->Name(), "Item3");
  EXPECT_EQ(items[1]->Field(), "Num");
  EXPECT_EQ(items[1]->Caption(), "Номер");
  EXPECT_EQ(items[2]->Field(), "Day");
  EXPECT_EQ(items[2]->Caption(), "");
  EXPECT_EQ(items[0]->Width(), columns->Items(0)->Width());
  EXPECT_EQ(layout->FocusedColumn(), 3);
  EXPECT_TRUE(layout->AutoSizeColumns());

  // Applied: a width of 0 is computed, a missing field is passed over, the
  // focused column past the columns leaves the selection, and the answer
  // to the sizing question stays with the layout.
  items[0]->SetWidth(0);
  items[1]->SetField("Lost");
  AutoSizeAnswer answer{false};
  InstallEventHandler(grid_, kEvGridLayoutBeforeAutoSize,
                      TComEventHandler::Bind<&AutoSizeAnswer::hnd>(&answer));
  layout->Apply(grid_);
  ASSERT_EQ(columns->Count(), 2);
  EXPECT_EQ(columns->Items(0)->FieldName(), "Name");
  EXPECT_EQ(columns->Items(1)->FieldName(), "Day");
  EXPECT_GT(columns->Items(0)->Width(), 10);
  EXPECT_NE(columns->Items(0)->Width(), TColumn().Width());
  EXPECT_LT(grid_->SelectedIndex(), 2);
  EXPECT_FALSE(layout->AutoSizeColumns());
  EXPECT_FALSE(grid_->AutoSizeColumns());
  layout->SetFocusedColumn(1);
  layout->Apply(grid_);
  EXPECT_EQ(grid_->SelectedIndex(), 1);

  // Strictly: a width of 0 keeps the default, a missing field fails with
  // the columns added before it kept and the sizing as the layout says.
  items[1]->SetField("Num");
  ApplyColumns(grid_, layout.get());
  ASSERT_EQ(columns->Count(), 3);
  EXPECT_EQ(columns->Items(0)->Width(), TColumn().Width());
  EXPECT_EQ(columns->Items(1)->Title()->Caption(), "Номер");
  items[2]->SetField("Lost");
  layout->SetAutoSizeColumns(true);
  EXPECT_THROW(ApplyColumns(grid_, layout.get()), Exception);
  EXPECT_EQ(columns->Count(), 2);
  EXPECT_TRUE(grid_->AutoSizeColumns());

  // A closed dataset: the format's own error, and the columns stay.
  ds_->Close();
  EXPECT_THROW(layout->Columns()->Apply(grid_), EColumnInfo_ClosedDataSet);
}
