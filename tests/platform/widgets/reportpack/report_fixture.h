// Reports and data for the report model's tests: a memory dataset of
// guests by group and a report of a title, a group header, master data and
// a page footer over it.
#pragma once

#include <string>

#include "platform/classes/memory_dataset.h"
#include "platform/widgets/reportpack/frx_report.h"
#include "tests/platform/widgets/widgets_fixture.h"

// Rows 1..rows: ID, Grp ("Группа 1" for ids 1..10, "Группа 2" for 11..20 ...)
// and Amount = ID * 1.5.
inline Owned<TInMemoryDataSet> MakeGuests(int rows, const std::string& name = "Guests") {
  auto ds = MakeOwned<TInMemoryDataSet>();
  ds->SetName(name);
  ds->FieldDefs()->Add("ID", ftInteger);
  ds->FieldDefs()->Add("Grp", ftString, 20);
  ds->FieldDefs()->Add("Amount", ftFloat);
  ds->Open();
  for (int i = 1; i <= rows; ++i) {
    ds->Append();
    ds->FieldByName("ID")->SetAsInteger(i);
    ds->FieldByName("Grp")->SetAsString("Группа " + std::to_string((i - 1) / 10 + 1));
    ds->FieldByName("Amount")->SetAsFloat(i * 1.5);
    ds->Post();
  }
  return ds;
}

template <class T>
T* Add(TfrxComponent* parent, const std::string& name, double top = 0, double height = 20) {
  auto* obj = new T(parent);
  obj->SetName(name);
  obj->SetTop(top);
  obj->SetHeight(height);
  return obj;
}

inline TfrxMemoView* AddMemo(TfrxComponent* band, const std::string& name, const std::string& text,
                             double left = 0, double width = 200) {
  auto* memo = Add<TfrxMemoView>(band, name, 0, 18);
  memo->SetLeft(left);
  memo->SetWidth(width);
  memo->SetText(text);
  return memo;
}

// Title, group header by Grp, master data with ID and Amount, a group
// footer with the group's sum and a page footer with the page number.
inline Owned<TfrxReport> MakeGuestReport(TDataSet* data) {
  auto report = MakeOwned<TfrxReport>();
  report->SetName("Report");
  auto* dataPage = Add<TfrxDataPage>(report.get(), "Data");
  auto* connector = new TfrxDBDataset(dataPage);
  connector->SetName("frxDBDataset1");
  connector->SetUserName("Guests");
  connector->SetDataSet(data);
  report->DataSets()->Add(connector);
  auto* page = Add<TfrxReportPage>(report.get(), "Page1", 0, 0);
  auto* title = Add<TfrxReportTitle>(page, "ReportTitle1", 0, 30);
  AddMemo(title, "Title", "Список гостей")->Font()->SetStyle(fsBold);
  auto* group = Add<TfrxGroupHeader>(page, "GroupHeader1", 40, 22);
  group->SetCondition("Guests.\"Grp\"");
  AddMemo(group, "GroupName", "[Guests.\"Grp\"]");
  auto* master = Add<TfrxMasterData>(page, "MasterData1", 80, 20);
  master->SetDataSet(connector);
  AddMemo(master, "ID", "[Guests.\"ID\"]", 0, 60);
  auto* amount = AddMemo(master, "Amount", "[<Guests.\"Amount\">]", 80, 100);
  amount->DisplayFormat()->SetKind(fkNumeric);
  amount->DisplayFormat()->SetFormatStr("%2.2f");
  amount->DisplayFormat()->SetDecimalSeparator(",");
  amount->SetHAlign(haRight);
  amount->Frame()->SetTyp(ftLeft | ftRight | ftTop | ftBottom);
  auto* groupFooter = Add<TfrxGroupFooter>(page, "GroupFooter1", 110, 22);
  AddMemo(groupFooter, "GroupSum", "Итого: [SUM(<Guests.\"Amount\">,MasterData1) #n%2,2f]", 0, 300);
  auto* footer = Add<TfrxPageFooter>(page, "PageFooter1", 240, 20);
  AddMemo(footer, "PageNo", "Страница [Page#] из [TotalPages#]", 400, 200);
  return report;
}
