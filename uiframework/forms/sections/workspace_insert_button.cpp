// The empty-card panel; see workspace_insert_button.h.
#include "uiframework/forms/sections/workspace_insert_button.h"

#include "core/bus/bus.h"
#include "core/idle/idle.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/master_controller.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/input/idle_vcl.h"

namespace {
// Puts a panel with an add-record button in place of a card's contents while its main data set is
// open but empty, and brings the contents back once there is a record. The master controller's
// record and selection events lead to DoAfterScroll, which picks one of the two views. Hiding
// waits for an idle tick if the card isn't showing yet.
constexpr int32_t kButtonPlace = 10;
// Room around the caption: a text 90 wide gives a button of 110.
constexpr int32_t kButtonExtraWidth = 20;
}  // namespace

TFHWorkSpaceInsertButtonHelper::TFHWorkSpaceInsertButtonHelper(tCommonViewEditForm* Card)
    : card_(Card) {
  // card_ is used without a null check, so the helper must not outlive the card; the controller's
  // release closes it as well.
  InstallEventHandler(Card, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  idle_ =
      new TIdleClient(GetIdleManager(Card),
                      TIdleMethod::Bind<&TFHWorkSpaceInsertButtonHelper::DoHideWorkSpace>(this));
  idle_->Enabled = false;
  new TIdleProcBlockerOnAsyncReq(idle_, nullptr);
  // The data set is looked up once for the handlers; a card that has none at this moment gets no
  // change events.
  if (TDataSet* dataSet = card_->MainDataSet()) {
    TMasterController* controller = GetMasterController(dataSet);
    const TComEventHandler changed =
        TComEventHandler::Bind<&TFHWorkSpaceInsertButtonHelper::hnd_DataSet_Changed>(this);
    InstallEventHandler(controller, kEvMasterRecordChanged, changed);
    InstallEventHandler(controller, kEvMasterSelectionChanged, changed);
    InstallEventHandler(controller, kEvBeforeFree,
                        TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  }
  // No event need come for a data set that is already open, so the first state is checked here.
  if (IsDataSetEmpty()) HideWorkSpace();
}

// The panel is owned by the card and isn't freed here.
TFHWorkSpaceInsertButtonHelper::~TFHWorkSpaceInsertButtonHelper() { FreeObject(idle_); }

bool TFHWorkSpaceInsertButtonHelper::IsDataSetEmpty() const {
  TDataSet* dataSet = card_->MainDataSet();
  // Bof and Eof hold together when there are no records. Insert state is left out because a new
  // record in an empty set needs the contents to be edited; a missing or closed data set doesn't
  // count as empty either.
  return dataSet != nullptr && dataSet->Active() && dataSet->State() != dsInsert &&
         dataSet->Bof() && dataSet->Eof();
}

void TFHWorkSpaceInsertButtonHelper::hnd_DataSet_Changed(TComEvent& event) {
  PassEvent(event);
  DoAfterScroll();
}

void TFHWorkSpaceInsertButtonHelper::DoAfterScroll() {
  if (IsDataSetEmpty())
    HideWorkSpace();
  else
    ShowWorkSpace();
}

void TFHWorkSpaceInsertButtonHelper::HideWorkSpace() {
  if (card_->Showing())
    DoHideWorkSpace();
  else
    idle_->Enabled = true;
}

// Reached directly or from the idle client, which it switches off so that it runs once. The panel
// is made on first use and kept afterwards.
void TFHWorkSpaceInsertButtonHelper::DoHideWorkSpace() {
  if (panel_ == nullptr) CreateButtonPanel();
  panel_->SetVisible(true);
  if (card_->Contents != nullptr) card_->Contents->SetVisible(false);
  idle_->Enabled = false;
}

void TFHWorkSpaceInsertButtonHelper::ShowWorkSpace() {
  // Without a panel the contents were never hidden by this helper.
  if (panel_ == nullptr) return;
  if (card_->Contents != nullptr) card_->Contents->SetVisible(true);
  panel_->SetVisible(false);
}

void TFHWorkSpaceInsertButtonHelper::CreateButtonPanel() {
  panel_ = new TPanel(card_);
  // A card without a work space takes the panel itself.
  panel_->SetParent(card_->WorkSpace != nullptr ? static_cast<TWinControl*>(card_->WorkSpace)
                                                : card_);
  panel_->SetAlign(alClient);
  button_ = new TButton(panel_);
  button_->SetParent(panel_);
  button_->SetCaption(_SAddRecord);
  button_->SetBounds(kButtonPlace, kButtonPlace,
                     GetTextWidth(button_, _SAddRecord) + kButtonExtraWidth, button_->Height());
  InstallEventHandler(
      button_, kEvControlClick,
      TComEventHandler::Bind<&TFHWorkSpaceInsertButtonHelper::hnd_ButtonClick>(this));
}

void TFHWorkSpaceInsertButtonHelper::hnd_ButtonClick(TComEvent&) {
  TDataSet* dataSet = card_->MainDataSet();
  if (dataSet == nullptr) return;
  dataSet->Insert();
  // Called directly, so the contents appear without relying on a controller event.
  ShowWorkSpace();
}
