#include "dbui/forms/time_checks_ui.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "core/bus/bus.h"
#include "dbui/forms/periodic/db_service_check.h"
#include "dbui/periodic/time_synchronizer.h"
#include "dbui/periodic/time_zone_check.h"
#include "platform/rtl/format.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/qt_text.h"

namespace {

constexpr char kWarningCaption[] = "Предупреждение";

// The box has no per-button notes: they follow the content, one a line.
std::string Notes() {
  return std::string(_STimeZoneChangedContent) + "\r\n\r\n" + _STimeZoneClose + ": " +
         _STimeZoneCloseNote + ".\r\n" + _STimeZoneLater + ": " +
         Format(_STimeZoneLaterNote, kTimeZoneRemindMinutes) + ".";
}

void QtBeep(int, int) { QApplication::beep(); }

// The checks start with the application's main loop and live as long as
// the application; the maintenance watch comes first.
void CreateChecksBeforeRun(void*, TComEvent&) {
  InstallDBServiceCheck(Application());
  CreateTimeChecks(Application());
}

}  // namespace

std::unique_ptr<QMessageBox> CreateTimeZoneDialog() {
  auto box = std::make_unique<QMessageBox>(QMessageBox::Warning, ToQString(kWarningCaption),
                                           ToQString(_STimeZoneChanged));
  box->setInformativeText(ToQString(Notes()));
  QPushButton* close = box->addButton(ToQString(_STimeZoneClose), QMessageBox::AcceptRole);
  QPushButton* later = box->addButton(ToQString(_STimeZoneLater), QMessageBox::RejectRole);
  close->setProperty("kaloButton", kTimeZoneClose);
  later->setProperty("kaloButton", kTimeZoneLater);
  box->setDefaultButton(close);
  return box;
}

int ShowTimeZoneDialog() {
  std::unique_ptr<QMessageBox> box = CreateTimeZoneDialog();
  box->exec();
  QAbstractButton* clicked = box->clickedButton();
  return clicked != nullptr && clicked->property("kaloButton").toInt() == kTimeZoneLater
             ? kTimeZoneLater
             : kTimeZoneClose;
}

void SetupTimeChecksUI(bool Install) {
  SetTimeZoneDialogProc(Install ? &ShowTimeZoneDialog : nullptr);
  SetTimeSyncBeepProc(Install ? &QtBeep : nullptr);
  SetupAppEventHandler(kEvAppRunning, ProcToEventHandler(&CreateChecksBeforeRun), Install);
}
