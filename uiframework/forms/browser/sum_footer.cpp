#include "uiframework/forms/browser/sum_footer.h"

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/os/codepage.h"
#include "platform/widgets/dbgrids.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/grids/grid_footer.h"
#include "uiframework/forms/grids/mdbgrid.h"

namespace {

void default_CalcSumFields(void*, TComEvent&) { throw ENotImplemented(_SNotImplementedYet); }

bool IsSummable(TField* Field) {
  ComPtr<IFieldSpec> spec;
  ComPtr<INumberTypeSpec> number;
  return Field != nullptr && TryGetFieldDescription(Field, spec) &&
         Supports(spec->GetDataTypeSpec().get(), INumberTypeSpec::IID, number) &&
         number->GetSummable();
}

}  // namespace

TCalcSumTableBrowser::TCalcSumTableBrowser(TTableBrowser* Browser, bool CalcNow)
    : TComponent(Browser), FBrowser(Browser), FDataSet(Browser->GetDataSet()) {
  SetName(kSumFooterName);
  FFooter = new TGridFooter(this);
  FFooter->SetGrid(Browser->Grid());
  FFooter->SetParent(Browser);
  // Bottom-aligned after the bottom panel: under the grid, above the
  // status line.
  FFooter->SetAlign(alBottom);
  FFooter->SetOnCalculate(
      TGridFooterCalculateEvent::Bind<&TCalcSumTableBrowser::OnCalculate>(this));
  SetupDataSetHandlers(true);
  if (CalcNow) CalcSums();
}

TCalcSumTableBrowser::~TCalcSumTableBrowser() {
  SetupDataSetHandlers(false);
  FreeObject(FFooter);
}

void TCalcSumTableBrowser::SetupDataSetHandlers(bool Install) {
  if (FDataSet == nullptr) return;
  SetupEventHandler(FDataSet, kEvBeforeFree,
                    TComEventHandler::Bind<&TCalcSumTableBrowser::hnd_DataSetFree>(this), Install);
  SetupEventHandler(FDataSet, kEvDataEvent,
                    TComEventHandler::Bind<&TCalcSumTableBrowser::hnd_DataEvent>(this), Install);
  SetupEventHandler(FDataSet, kEvBeforeClose,
                    TComEventHandler::Bind<&TCalcSumTableBrowser::hnd_BeforeClose>(this), Install);
  SetupEventHandler(FDataSet, kEvAfterOpen,
                    TComEventHandler::Bind<&TCalcSumTableBrowser::hnd_AfterOpen>(this), Install);
}

void TCalcSumTableBrowser::CalcSums() {
  if (FFooter->Grid() == nullptr) return;
  FSums.clear();
  FFooter->ClearColumns();
  TDBGridColumns* columns = FBrowser->Grid()->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TColumn* column = columns->Items(i);
    if (!IsSummable(column->Field())) continue;
    FSums.push_back({StringToQualifiedName(column->FieldName()), std::string()});
    FFooter->AddColumn(column->FieldName(), column->Alignment());
  }
  if (FSums.empty()) {
    FreeObject(this);
    return;
  }
  TEvent_TableBrowser_CalcSumFields data{FSums};
  FCalculating = true;
  try {
    SendEventEx(FBrowser, kEvTableBrowserCalcSumFields, &data,
                ProcToEventHandler(&default_CalcSumFields));
  } catch (const ENotImplemented&) {
    FCalculating = false;
    MessageBox(os::AnsiToOem(_SNotImplementedYet), kMbKindInformation | kMbOk);
    FreeObject(this);
    return;
  } catch (...) {
    FCalculating = false;
    throw;
  }
  FCalculating = false;
  FSums = data.Fields;
  FFooter->Recalculate();
}

void TCalcSumTableBrowser::OnCalculate(const std::string& FieldName, std::string& Value) {
  for (const TFieldSum& sum : FSums)
    if (QualifiedNameToString(sum.Field) == FieldName) Value = sum.Sum;
}

void TCalcSumTableBrowser::hnd_DataEvent(TComEvent& event) {
  // A computation that moves through the records changes them as well.
  if (FCalculating) return;
  if (static_cast<TEvent_DataSet_DataEvent*>(event.Data)->Event == deDataSetChange) CalcSums();
}

void TCalcSumTableBrowser::hnd_BeforeClose(TComEvent&) { FFooter->SetGrid(nullptr); }

// The browser frees its parts in its own order: the dataset may go first.
void TCalcSumTableBrowser::hnd_DataSetFree(TComEvent&) {
  SetupDataSetHandlers(false);
  FDataSet = nullptr;
  FFooter->SetGrid(nullptr);
}

void TCalcSumTableBrowser::hnd_AfterOpen(TComEvent&) {
  FFooter->SetGrid(FBrowser->Grid());
  CalcSums();
}

void ToggleSumFooter(TTableBrowser* Browser) {
  if (TComponent* footer = TryFindComponentByName(Browser, kSumFooterName, false)) {
    FreeObject(footer);
    return;
  }
  new TCalcSumTableBrowser(Browser, true);
}
