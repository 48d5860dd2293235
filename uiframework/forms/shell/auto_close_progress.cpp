/*
 * Shows the countdown in a panel that is loaded at the first update and then belongs to the main
 * form. The pointer to it changes only through SetPanel, which moves the before-free handler along
 * with it, so a panel destroyed by the form resets the pointer and a later update loads a new one.
 */
#include "uiframework/forms/shell/auto_close_progress.h"

#include <QApplication>

#include "core/bus/bus.h"
#include "core/bus/event.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/rtl/warning_tone.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"

// The desktop's bell first, then the tone that is heard where the bell is
// off.
TAutoCloseBeepProc AutoCloseBeepProc = [] {
  QApplication::beep();
  WarningTone();
};

TAppAutoCloseProgress::~TAppAutoCloseProgress() { FreeProgress(); }

void TAppAutoCloseProgress::SetPanel(TFrame* Panel) {
  const auto handler = TComEventHandler::Bind<&TAppAutoCloseProgress::hnd_PanelFree>(this);
  if (panel_ != nullptr) RemoveEventHandler(panel_, kEvBeforeFree, handler);
  panel_ = Panel;
  if (panel_ != nullptr) InstallEventHandler(panel_, kEvBeforeFree, handler);
}

void TAppAutoCloseProgress::hnd_PanelFree(TComEvent&) { SetPanel(nullptr); }

void TAppAutoCloseProgress::UpdateProgress(int32_t Position, int64_t RemainingMs) {
  // The test is on milliseconds, as the countdown's callers expect.
  if (RemainingMs % 5 == 0 && AutoCloseBeepProc != nullptr) AutoCloseBeepProc();
  if (panel_ == nullptr) {
    static const TObjectXMLClasses classes{"TFrame", "TPanel", "TProgressBar"};
    TCustomForm* main = Application()->MainForm();
    // Checked before the load, so no frame is left without an owner when there is no main form.
    Contract(main != nullptr, "UpdateProgress: нет главной формы");
    auto* frame = As<TFrame>(
        LoadAllowedComponentFromResource(nullptr, FormsModule(), kAutoCloseProgressFrame, classes));
    main->InsertComponent(frame);
    frame->SetParent(main);
    frame->SetAlign(alBottom);
    SetPanel(frame);
  }
  As<TProgressBar>(FindComponentByName(panel_, "ProgressBar", true))->SetPosition(Position);
  // Whole seconds, rounded down: 59999 ms shows 59 and 999 ms shows 0.
  As<TControl>(FindComponentByName(panel_, "TimePanel", true))
      ->SetCaption(Format("До завершения осталось %d сек.", static_cast<int>(RemainingMs / 1000)));
}

void TAppAutoCloseProgress::FreeProgress() {
  TFrame* panel = panel_;
  // Detached before it is freed, so hnd_PanelFree is not called for this removal.
  SetPanel(nullptr);
  if (panel != nullptr) FreeObject(panel);
}
