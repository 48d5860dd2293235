#include "uiframework/forms/cards/tech_data_page.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/ks_descr.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/extctrls.h"
#include "uiframework/forms/cards/tech_data_frame.h"
#include "uiframework/forms/cards/view_edit_form.h"

namespace {

void DefaultPrepare(void*, TComEvent& Event) {
  auto* data = static_cast<TEvent_PrepareTechDataFrame*>(Event.Data);
  auto* frame = As<TTechDataFrame>(data->Frame);
  if (frame == nullptr) return;
  for (int index : {kTechInput, kTechReceive, kTechModify}) {
    frame->SetDataSource(index, data->Form->DataSource);
  }
}

void Prepare(tCommonViewEditForm* Card, TTechDataFrame* Frame) {
  TEvent_PrepareTechDataFrame data{Card, Frame};
  SendEventEx(GetAppEventList(), kEvPrepareTechDataFrame, &data,
              ProcToEventHandler(&DefaultPrepare));
}

// The card's page control; a card without one gets it, its present
// contents moving onto the first sheet.
TPageControl* MainPageControl(tCommonViewEditForm* Card) {
  if (auto* found = As<TPageControl>(TryFindComponentByName(Card, kMainPageControlName, false))) {
    return found;
  }
  TWinControl* focused = Card->ActiveControl();
  auto* pages = new TPageControl(Card);
  pages->SetName(kMainPageControlName);
  pages->SetParent(Card);
  pages->SetAlign(alClient);
  auto* sheet = new TTabSheet(Card);
  sheet->SetPageControl(pages);
  sheet->SetCaption(Format("Стр %d", pages->PageCount()));
  auto* panel = new TPanel(Card);
  panel->SetParent(sheet);
  panel->SetAlign(alClient);
  panel->SetParentBackground(false);
  TWinControl* work = Card->WorkSpace;
  while (work->ControlCount() > 0) work->Controls(0)->SetParent(panel);
  pages->SetParent(work);
  if (focused != nullptr && focused->CanFocus()) focused->SetFocus();
  return pages;
}

}  // namespace

void AppendTechDataFrame(tCommonViewEditForm* Card) {
  TSubSchema* table = nullptr;
  if (TryExtractSubSchema(Card->MainDataSet(), table) &&
      (table->GetModeOpen() & kTechDataOpenModeBit) == 0) {
    return;
  }
  if (TTechDataFrame* present = FindTechDataFrame(Card)) {
    Prepare(Card, present);
    return;
  }
  auto* frame = new TTechDataFrame(Card);
  try {
    Prepare(Card, frame);
  } catch (...) {
    FreeObject(frame);
    throw;
  }
  if (!frame->IsValid()) {
    FreeObject(frame);
    return;
  }
  TPageControl* pages = MainPageControl(Card);
  auto* sheet = new TTabSheet(Card);
  sheet->SetPageControl(pages);
  sheet->SetCaption(kTechDataPageCaption);
  auto* box = new TScrollBox(Card);
  box->SetParent(sheet);
  box->SetAlign(alClient);
  // At the top across the box, not aligned: an aligned control takes the
  // box's height, and a card sized to short contents must scroll to the
  // blocks below.
  frame->SetParent(box);
  frame->SetBounds(0, 0, box->ClientWidth(), frame->Height());
  frame->SetAnchors((1 << akLeft) | (1 << akTop) | (1 << akRight));
  box->FitInside();
}
