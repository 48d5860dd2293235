// The technical-data frame over engine tables with some or all of the
// technical fields: which blocks and frames show, the name map, the order
// of the blocks, and the technical page of a record card.
#include "uiframework/forms/cards/tech_data_frame.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <string>
#include <vector>

#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/widgets/comctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/dblayer/tables/schema_fixture.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/forms/cards/card_builder.h"
#include "uiframework/forms/cards/tech_data_page.h"
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/forms_install.h"
#include "uiframework/forms/input/edit_frame.h"

namespace {

// Checks which blocks of the technical-data frame appear for tables holding different technical
// fields, and when a record card gets a page for them. A table list is turned into an engine
// schema, and an event handler tells the library which subschema a test dataset belongs to. The
// fixture then puts a frame on a form and gives each block a data source over one of those tables.
// Forms, sources and datasets depend on one another in that order and are freed in it.
struct TableDef {
  const char* name;
  std::vector<const char*> fields;
  uint16_t openMode = 7;
};
const std::vector<TableDef> kTables = {
    {"DATEONLY", {"ДатаПост."}},
    {"NONE", {"ПРИМЕЧ"}},
    {"MAPPED", {"ДатаПост.", "Автор"}},
    {"LATER", {"ДатаПриема", "ДатаИзмен."}},
    {"ALL",
     {"ДатаПост.", "ВремяПост.", "КтоВвел", "ДатаИзмен.", "ВремяИзмен", "Ответств.", "ДатаПриема",
      "ВремяПрием"}},
    {"NOTECH", {"ДатаПост.", "КтоВвел"}, 5},
};

// Picks the type from the start of the name: rfind with position 0 matches only a prefix.
// "ДатаПост." becomes a date, "ВремяПрием" a time, and "КтоВвел" falls through to text.
DataType TypeOf(const std::string& name) {
  if (name.rfind("Дата", 0) == 0) return indDate;
  if (name.rfind("Время", 0) == 0) return indTime;
  return indASCII;
}

TSchemaDef* TechSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  const auto field = dbtest::FieldAdder(d);
  tpSchemaField* id = field("ID", indLongInt, 11);
  // Shares one field definition between all tables that use the same name.
  std::map<std::string, tpSchemaField*> fields;
  for (const TableDef& t : kTables) {
    TSubSchema* table = dbtest::AddTable(d, t.name, t.name, kSubKindEngine);
    dbtest::Use(table, id, kSfMain | kSfUnique | kSfCanInput);
    for (const char* name : t.fields) {
      // The reference is to the map's own slot, which is null on first use. "ДатаПост." is created
      // for DATEONLY and merely attached again for MAPPED, ALL and NOTECH.
      tpSchemaField*& f = fields[name];
      if (f == nullptr) f = field(name, TypeOf(name), TypeOf(name) == indASCII ? 20 : 10);
      dbtest::Use(table, f, kSfData | kSfCanInput | kSfCanEdit);
    }
    table->PutModeOpen(t.openMode);
  }
  return d;
}

// The test connection's datasets name their table's subschema, as the
// engine's do.
void AnswerSubSchema(void* connection, TComEvent& Event) {
  auto* data = static_cast<TEvent_ExtractSubSchema*>(Event.Data);
  auto* dataSet = As<TDataSet>(data->Obj);
  TSchemaDef* schema = nullptr;
  // Leaves the event unhandled for an object that is no dataset, or when the connection yields no
  // schema, so another handler may still answer.
  if (dataSet == nullptr || !TryExtractSchemaDef(static_cast<TObject*>(connection), schema)) return;
  data->Table = schema->FindSubSchemaAddr(GetTableName(dataSet));
  // A table name the schema does not know gives null, and that too counts as unanswered.
  Event.Handled = data->Table != nullptr;
}

class TechDataFrame : public WidgetsTest {
 protected:
  void SetUp() override {
    StartComponentLoader();
    InstallFormsLibrary(true);
    // The connection travels as the handler's data pointer. TearDown has to name the same pair of
    // pointer and function to take this handler off again.
    InstallAppEventHandler(kEvExtractSubSchema, ProcToEventHandler(&connection_, &AnswerSubSchema));
  }
  void TearDown() override {
    RemoveAppEventHandler(kEvExtractSubSchema, ProcToEventHandler(&connection_, &AnswerSubSchema));
    frame_ = nullptr;
    // The form goes first and takes the frame with it, then the sources the frame was reading
    // from, then the datasets behind those.
    form_.reset();
    sources_.clear();
    tables_.clear();
    InstallFormsLibrary(false);
    StopComponentLoader();
  }
  TDataSource* Source(const char* table) {
    // Both objects are kept until TearDown. The vectors hold owners, so growing them moves the
    // owners and leaves the returned pointer valid.
    tables_.emplace_back(OpenTable(&connection_, table));
    sources_.push_back(MakeOwned<TDataSource>());
    sources_.back()->SetDataSet(tables_.back().get());
    return sources_.back().get();
  }
  // A frame on a form; each block over its table (nil: none).
  TTechDataFrame* Frame(const char* input, const char* receive, const char* modify) {
    // Replacing the form destroys the previous one together with its frame, so a frame pointer
    // from an earlier call must not be used again. The sources of that frame stay alive.
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, 440, 200);
    frame_ = new TTechDataFrame(form_.get());
    frame_->SetParent(form_.get());
    const char* tables[3] = {input, receive, modify};
    // The index is the block number: 0 input, 1 receive, 2 modify. A null table leaves its block
    // without a source.
    for (int i = 0; i < 3; ++i) {
      if (tables[i] != nullptr) frame_->SetDataSource(i, Source(tables[i]));
    }
    return frame_;
  }
  std::vector<bool> PanelsShown() const {
    return {frame_->PanelInput()->Visible(), frame_->PanelReceive()->Visible(),
            frame_->PanelModify()->Visible()};
  }

  dbtest::EngineDb db_{&TechSchema};
  TDBSelectConnection connection_{db_.db};
  std::vector<Owned<TDataSet>> tables_;
  std::vector<Owned<TDataSource>> sources_;
  Owned<TForm> form_;
  TTechDataFrame* frame_ = nullptr;
};

TEST_F(TechDataFrame, BlocksAndFramesFollowTheTablesFields) {
  struct Case {
    const char* table;
    uint8_t blocks;
    std::vector<bool> panels;  // input, receive, modify
  };
  // All three blocks look at the same table, so what shows depends on its fields alone. LATER has
  // only the receipt and modification dates and therefore shows two blocks; NONE has no technical
  // field, and its frame is not valid.
  for (const Case& c : {Case{"DATEONLY", kTechInputBlock, {true, false, false}},
                        Case{"NONE", 0, {false, false, false}},
                        Case{"LATER", kTechReceiveBlock | kTechModifyBlock, {false, true, true}},
                        Case{"ALL", 7, {true, true, true}}}) {
    TTechDataFrame* frame = Frame(c.table, c.table, c.table);
    EXPECT_EQ(frame->GetTechDataBlockSet(), c.blocks) << c.table;
    EXPECT_EQ(frame->IsValid(), c.blocks != 0) << c.table;
    EXPECT_EQ(PanelsShown(), c.panels) << c.table;
  }
  // Of the input block of DATEONLY only the date shows.
  Frame("DATEONLY", nullptr, nullptr);
  EXPECT_TRUE(frame_->EditFrame(kTechInput, 0)->Visible());
  EXPECT_FALSE(frame_->EditFrame(kTechInput, 1)->Visible());
  EXPECT_FALSE(frame_->EditFrame(kTechInput, 2)->Visible());
  // The frame shrinks to its visible blocks, here just one.
  EXPECT_EQ(frame_->Height(), frame_->PanelInput()->Height());
  EXPECT_EQ(frame_->GetDataSource(kTechInput), sources_.back().get());
  // 3 is one past the last block and gives null rather than an error.
  EXPECT_EQ(frame_->GetDataSource(3), nullptr);
}

TEST_F(TechDataFrame, AMapGivesTheTablesOwnName) {
  TTechDataFrame* frame = Frame("MAPPED", nullptr, nullptr);
  // The table calls this field "Автор", so under its standard name the frame finds nothing and
  // hides.
  EXPECT_FALSE(frame->EditFrame(kTechInput, 2)->Visible());
  // One pair per line, standard name first, the table's own name second. The second line has no
  // value, so that field keeps its standard name.
  frame->SetFieldNameMap("КтоВвел=Автор\r\nДатаИзмен.=");
  EXPECT_EQ(frame->EditFrame(kTechInput, 2)->FieldName(), "Автор");
  EXPECT_TRUE(frame->EditFrame(kTechInput, 2)->Visible());
  EXPECT_EQ(frame->EditFrame(kTechModify, 0)->FieldName(), "ДатаИзмен.") << "an empty value";

  // A block counts through the map: only "Автор" gives the input block.
  Owned<TDataSet> dataSet(OpenTable(&connection_, "MAPPED"));
  // MAPPED has no "ПРИМЕЧ", so the date no longer counts. The mapped author field alone must still
  // give the input block.
  frame->SetFieldNameMap("ДатаПост.=ПРИМЕЧ\r\nКтоВвел=Автор");
  EXPECT_EQ(frame->GetTechDataBlockSet(), kTechInputBlock);
}

TEST_F(TechDataFrame, VisibleBlocksStackAsInputModifyReceive) {
  // Whatever order the blocks get their tables in.
  TTechDataFrame* frame = Frame(nullptr, nullptr, nullptr);
  frame->SetDataSource(kTechReceive, Source("ALL"));
  frame->SetDataSource(kTechModify, Source("ALL"));
  // Receive got its table first, yet modify has to stand above it.
  EXPECT_LT(frame->PanelModify()->Top(), frame->PanelReceive()->Top());
  frame->SetDataSource(kTechInput, Source("ALL"));
  EXPECT_EQ(frame->PanelInput()->Top(), 0);
  EXPECT_LT(frame->PanelInput()->Top(), frame->PanelModify()->Top());
  EXPECT_LT(frame->PanelModify()->Top(), frame->PanelReceive()->Top());
  // The heights of the three stacked blocks, 112 together, with no gap between them.
  EXPECT_EQ(frame->Height(), 36 + 36 + 40);
  // Taking the source away hides the middle block, and the receive block moves up to sit directly
  // below input.
  frame->SetDataSource(kTechModify, nullptr);
  EXPECT_EQ(frame->PanelReceive()->Top(), frame->PanelInput()->Height());
}

TEST_F(TechDataFrame, ACardGetsItsTechnicalPageOnlyWhenTheTableKeepsTechnicalData) {
  struct Case {
    const char* table;
    std::vector<std::string> pages;
  };
  TempDir dir;
  // ALL has technical fields and gets the page. NONE has none of them, and NOTECH has two but an
  // open mode of 5 instead of 7; both cards stay without pages.
  for (const Case& c :
       {Case{"ALL", {"Стр 1", "Тех. информация"}}, Case{"NONE", {}}, Case{"NOTECH", {}}}) {
    // A table that keeps no technical data takes no rows from here.
    if (std::string(c.table) != "NOTECH") dbtest::EngineDb::Add(db_.Table(c.table), {{"ID", 1}});
    Owned<TDataSet> list(OpenTable(&connection_, c.table));
    Owned<TDataSet> record(OpenTable(&connection_, c.table));
    Owned<tDataChangeForm> card(CreateDataChangeForm(list.get(), record.get(), ""));
    // Null where the card has no page control. The caption loop then does not run, and the empty
    // list is compared with the expected one.
    auto* pages = As<TPageControl>(TryFindComponentByName(card.get(), "MainPageControl", false));
    std::vector<std::string> captions;
    for (int i = 0; pages != nullptr && i < pages->PageCount(); ++i) {
      captions.push_back(pages->Pages(i)->Caption());
    }
    EXPECT_EQ(captions, c.pages) << c.table;
    EXPECT_EQ(FindTechDataFrame(card.get()) != nullptr, !c.pages.empty()) << c.table;
    if (pages != nullptr) {
      // The technical page is the second one. It is brought to the front so that showing and
      // drawing the card goes through the frame as well.
      pages->SetActivePageIndex(1);
      card->Show();
      QCoreApplication::processEvents();
      card->Widget()->grab().toImage().save(QString::fromStdString(dir / "tech_page.png"));
    }
  }
}

}  // namespace
