#include "uiframework/forms/shell/status_line.h"

#include <QWidget>

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/db_const.h"
#include "descriptions/schema/ks_descr.h"
#include "platform/os/local_clock.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "platform/widgets/comctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/tb_items.h"
#include "platform/widgets/timers.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/idle_blocker.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/text_measure.h"
#include "uiframework/input/idle_vcl.h"

namespace {

constexpr int kPanelFont = 0, kPanelUser = 1, kPanelStation = 2;
constexpr int32_t kUpdatePeriodMs = 500;
constexpr uint32_t kClockTickMs = 100;
constexpr uint8_t kNoUserLevel = 255;

// Searched through the owned components too: the main form owns its
// main-menu frame, which owns the menu's dock.
template <class T>
T* RequiredComponent(TCustomForm* Form, const char* Name, const char* ClassName) {
  T* found = As<T>(TryFindComponentByName(Form, Name, true));
  if (found == nullptr) throw ELog(EError(Format(_SWrongComponentClass, Name, ClassName)), 1);
  return found;
}

}  // namespace

TMainFormStatusBar::TMainFormStatusBar(TCustomForm* Form)
    : form_(Form), bar_(RequiredComponent<TStatusBar>(Form, "MainStatusBar", "TStatusBar")) {
  for (int i = 0; i < 3; ++i) bar_->AddPanel();
  idle_ = new TIdleClient(GetIdleManager(Form),
                          TIdleMethod::Bind<&TMainFormStatusBar::UpdatePanels>(this));
  new ThIdleClient_TimeOut(idle_, kUpdatePeriodMs);
  new TIdleProcBlockerOnAsyncReq(idle_, GetDataBaseConnection());
  InstallAppEventHandler(kEvStatusTextSet,
                         TComEventHandler::Bind<&TMainFormStatusBar::hnd_TextSet>(this));
  InstallAppEventHandler(kEvStatusTextRemoved,
                         TComEventHandler::Bind<&TMainFormStatusBar::hnd_TextRemoved>(this));
  InstallEventHandler(bar_, kEvBeforeFree,
                      TComEventHandler::Bind<&TMainFormStatusBar::hnd_BarGone>(this));
  UpdatePanels();
}

TMainFormStatusBar::~TMainFormStatusBar() {
  RemoveAppEventHandler(kEvStatusTextSet,
                        TComEventHandler::Bind<&TMainFormStatusBar::hnd_TextSet>(this));
  RemoveAppEventHandler(kEvStatusTextRemoved,
                        TComEventHandler::Bind<&TMainFormStatusBar::hnd_TextRemoved>(this));
  if (bar_ != nullptr)
    RemoveEventHandler(bar_, kEvBeforeFree,
                       TComEventHandler::Bind<&TMainFormStatusBar::hnd_BarGone>(this));
  idle_->Free();
}

void TMainFormStatusBar::hnd_BarGone(TComEvent&) {
  bar_ = nullptr;
  Free();
}

void TMainFormStatusBar::UpdatePanels() {
  bar_->SetPanelText(kPanelFont, Format("Размер шрифта: %d", form_->Font()->Size()));
  ComPtr<IMeridConnection> merid;
  if (Supports(GetDataBaseConnection(), IMeridConnection::IID, merid)) {
    const std::string user = merid->UserName();
    bar_->SetPanelText(kPanelUser, UserAccessLevel != kNoUserLevel && !user.empty()
                                       ? Format("Пользователь: %s (уровень %d)", user.c_str(),
                                                int(UserAccessLevel))
                                       : std::string());
  }
  bar_->SetPanelText(kPanelStation, Format("Станция: %s", DBStationName.c_str()));
  for (int i = 0; i < bar_->PanelCount(); ++i) {
    const std::string text = bar_->PanelText(i);
    bar_->SetPanelWidth(i, text.empty() ? 0 : GetTextWidth(bar_, text) + 20);
  }
}

void TMainFormStatusBar::hnd_TextSet(TComEvent& Event) {
  idle_->Enabled = false;
  bar_->SetSimpleText(*static_cast<std::string*>(Event.Data));
  bar_->SetSimplePanel(true);
  bar_->Widget()->repaint();
  Event.Handled = true;
}

void TMainFormStatusBar::hnd_TextRemoved(TComEvent& Event) {
  UpdatePanels();
  bar_->SetSimplePanel(false);
  bar_->Widget()->repaint();
  idle_->Enabled = true;
  Event.Handled = true;
}

TSClock::TSClock(TCustomForm* Form) {
  auto* dock = RequiredComponent<TWinControl>(Form, "MainMenuDock", "TWinControl");
  bar_ = new TTBXToolbar(Form);
  bar_->SetParent(dock);
  bar_->SetAlign(alRight);
  label_ = new TTBXLabelItem(Form);
  // The label's view takes its size when it joins the bar: the time first.
  label_->SetCaption(CurrentTimeText());
  bar_->Items()->Add(label_);
  // As wide as the time needs: the rest of the dock is the main menu's.
  bar_->SetWidth(bar_->Widget()->sizeHint().width());
  timer_ = new TTimer(Form);
  timer_->SetInterval(kClockTickMs);
  timer_->SetOnTimer(TNotifyEvent::Bind<&TSClock::Tick>(this));
  timer_->SetEnabled(true);
}

TSClock::~TSClock() = default;

std::string TSClock::CurrentTimeText() {
  const os::LocalDateTime now = os::LocalNow();
  TDateTime time = 0;
  TryEncodeTime(now.hour, now.minute, now.second, 0, time);
  return TimeToStr(time);
}

void TSClock::Tick(TObject*) {
  const std::string text = CurrentTimeText();
  if (label_->Caption() != text) label_->SetCaption(text);
}

namespace {
void FreeClock(void* Clock, TComEvent&) { static_cast<TSClock*>(Clock)->Free(); }
}  // namespace

void InstallDefaultStatusLineContentAndClock(TCustomForm* Form) {
  new TMainFormStatusBar(Form);
  // The clock's parts belong to the form; the clock object itself goes with
  // its timer.
  auto* clock = new TSClock(Form);
  InstallEventHandler(clock->Timer(), kEvBeforeFree, ProcToEventHandler(clock, &FreeClock));
}
