// The check box of a Boolean field, straight and inverted.
#include "uiframework/forms/input/mdb_check_box.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "platform/classes/memory_dataset.h"
#include "tests/platform/widgets/widgets_fixture.h"

namespace {

// Binds a check box to a field of an in-memory data set and compares its mark with the stored
// value, both ways. Two cases share a card of three records, walking it to read marks or clicking
// to write. The last builds its own set with a string field, where a click must throw.
class MDBCheckBoxTest : public WidgetsTest {};

// Records: true, false, null.
struct PaidCard {
  Owned<TInMemoryDataSet> ds = MakeOwned<TInMemoryDataSet>();
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  // Declared after the data set and source, so destroyed before them.
  TForm form;
  TMDBCheckBox* box = new TMDBCheckBox(&form);
  PaidCard() {
    ds->FieldDefs()->Add("Paid", ftBoolean);
    ds->Open();
    for (int v : {1, 0, -1}) {
      ds->Append();
      // For -1 the field is left unassigned, which gives the null record.
      if (v >= 0) ds->FieldByName("Paid")->SetAsBoolean(v == 1);
      ds->Post();
    }
    ds->First();
    source->SetDataSet(ds.get());
    box->SetParent(&form);
    box->SetDataField("Paid");
    box->SetDataSource(source.get());
  }
  // Moves the data set's cursor; one character per record, ending back on the first.
  std::string Marks() {
    std::string s;
    for (ds->First(); !ds->Eof(); ds->Next()) s += box->Checked() ? 'x' : '-';
    ds->First();
    return s;
  }
  void UserClick() { static_cast<QAbstractButton*>(box->Widget())->click(); }
};

TEST_F(MDBCheckBoxTest, NullShowsAsFalseEitherWayRound) {
  PaidCard card;
  EXPECT_EQ(card.Marks(), "x--");
  card.box->SetInverted(true);
  EXPECT_EQ(card.Marks(), "-xx");
}

TEST_F(MDBCheckBoxTest, ClickWritesTheValueTheMarkStandsFor) {
  PaidCard card;
  card.box->SetInverted(true);
  card.ds->Last();  // null, shown checked
  card.UserClick();
  EXPECT_FALSE(card.box->Checked());
  EXPECT_EQ(card.ds->State(), dsEdit);
  // Inverted, the cleared mark stands for true, and this holds before Post.
  EXPECT_TRUE(card.ds->FieldByName("Paid")->AsBoolean());  // written at once
  card.UserClick();
  EXPECT_FALSE(card.ds->FieldByName("Paid")->AsBoolean());
  card.ds->Post();
  // The former null now holds false, which inverted still shows checked.
  EXPECT_EQ(card.Marks(), "-xx");
}

TEST_F(MDBCheckBoxTest, OnlyABooleanFieldIsWritten) {
  Owned<TInMemoryDataSet> ds = MakeOwned<TInMemoryDataSet>();
  ds->FieldDefs()->Add("Name", ftString, 10);
  ds->Open();
  ds->Append();
  TDataSource source;
  source.SetDataSet(ds.get());
  TForm form;
  auto* box = new TMDBCheckBox(&form);
  box->SetParent(&form);
  box->SetDataField("Name");
  box->SetDataSource(&source);
  EXPECT_ANY_THROW(box->Click());
  ds->Cancel();
}

}  // namespace
