// Data links of controls and the extraction of datasets and data sources
// through them.
#include "uiframework/forms/data_links.h"

#include <gtest/gtest.h>

#include "platform/classes/memory_dataset.h"
#include "platform/widgets/dbctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "uiframework/input/tarq_utils.h"

namespace {

class DataLinksTest : public WidgetsTest {
 protected:
  void SetUp() override {
    dataSet_->FieldDefs()->Add("NAME", ftString, 20);
    dataSet_->Open();
    source_->SetDataSet(dataSet_.get());
    StartDataLinkExtraction();
  }
  void TearDown() override { StopDataLinkExtraction(); }

  Owned<TInMemoryDataSet> dataSet_ = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source_ = MakeOwned<TDataSource>();
};

TEST_F(DataLinksTest, DataAwareControlsGiveTheirLinkAndItsDataset) {
  TForm form;
  auto* edit = new TDBEdit(&form);
  edit->SetDataSource(source_.get());
  edit->SetDataField("NAME");
  auto* check = new TDBCheckBox(&form);
  check->SetDataSource(source_.get());
  auto* label = new TLabel(&form);

  TDataLink* link = nullptr;
  ASSERT_TRUE(TryGetDataLink(edit, link));
  EXPECT_EQ(link, edit->DataLink());
  EXPECT_FALSE(TryGetDataLink(label, link));
  EXPECT_FALSE(TryGetDataLink(nullptr, link));

  TDataSet* dataSet = nullptr;
  TDataSource* source = nullptr;
  EXPECT_TRUE(TryExtractDataSet(edit, dataSet));
  EXPECT_EQ(dataSet, dataSet_.get());
  EXPECT_TRUE(TryExtractDataSource(check, source));
  EXPECT_EQ(source, source_.get());
  EXPECT_FALSE(TryExtractDataSet(label, dataSet));
  EXPECT_FALSE(TryExtractDataSource(label, source));
  EXPECT_EQ(ExtractDataSet(source_.get()), dataSet_.get());  // the defaults still answer
}

TEST_F(DataLinksTest, AMissingLinkIsReportedWithTheControl) {
  TForm form;
  auto* label = new TLabel(&form);
  label->SetName("SurnameLabel");
  struct Case {
    TControl* control;
    std::string message;
  } cases[] = {
      {nullptr, "Не удалось получить связь с данными:\r\nкомпонент не задан."},
      {label,
       "Не удалось получить связь с данными:\r\nкласс компонента: \"TLabel\", имя: "
       "\"SurnameLabel\"."},
  };
  for (const Case& c : cases) {
    try {
      GetDataLink(c.control);
      ADD_FAILURE() << c.message;
    } catch (const ECantGetDataLink& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

}  // namespace
