// A framework grid on a form shown off screen, over an open array dataset
// of guests: Name (text), Num (integer), Cnt (word), Day (date), rows
// "Гость 1" / 1 / 1 / 01.01.2019 and on.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <vector>

#include "platform/rtl/date_time.h"
#include "platform/widgets/forms.h"
#include "tests/support/array_dataset.h"
#include "uiframework/forms/grids/mdbgrid.h"

inline Owned<TArrayDataSet> GuestRows(int Rows) {
  auto ds = MakeOwned<TArrayDataSet>();
  ds->FieldDefs()->Add("Name", ftString, 20);
  ds->FieldDefs()->Add("Num", ftInteger);
  ds->FieldDefs()->Add("Cnt", ftWord);
  ds->FieldDefs()->Add("Day", ftDate);
  for (int i = 1; i <= Rows; ++i) {
    TDateTime day = 0;
    TryEncodeDate(2019, 1, 1 + i % 28, day);
    ds->AddRow(
        {Variant("Гость " + std::to_string(i)), Variant(i), Variant(i), Variant::FromDate(day)});
  }
  ds->Open();
  return ds;
}

class GridTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }

  // A grid of Width x Height over Rows records, on a shown form.
  void MakeGrid(int Rows, int Width = 400, int Height = 200) {
    ds_ = GuestRows(Rows);
    source_ = MakeOwned<TDataSource>();
    source_->SetDataSet(ds_.get());
    form_ = MakeOwned<TForm>();
    form_->SetBounds(0, 0, Width + 40, Height + 40);
    grid_ = new TMDBGrid(form_.get());
    grid_->SetParent(form_.get());
    grid_->SetBounds(10, 10, Width, Height);
    grid_->SetDataSource(source_.get());
    form_->Show();
    QCoreApplication::processEvents();
  }

  // Paints the grid as the screen would.
  QImage Paint() { return grid_->Widget()->grab().toImage(); }

  void TearDown() override {
    form_.reset();
    source_.reset();
    ds_.reset();
  }

  Owned<TArrayDataSet> ds_;
  Owned<TDataSource> source_;
  Owned<TForm> form_;
  TMDBGrid* grid_ = nullptr;
};
