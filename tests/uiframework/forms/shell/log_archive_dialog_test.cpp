// The log archive dialog: its record at start, the period's fields that
// follow "Архивировать весь файл", and the checks that keep it open.
#include "uiframework/forms/shell/log_archive_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "core/sys/message_box.h"
#include "descriptions/components/component_utils.h"
#include "platform/classes/fields.h"
#include "platform/widgets/dbctrls.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/shell/log_archive.h"

namespace {

// Takes both the texts of message boxes, as they are, and the errors that reach the application,
// marked "app: ", so a test can tell from one list who reported what and how often. A function's
// static is in reach of the handlers, which have no fixture.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}

class LogArchiveDialog : public WidgetsTest {
 protected:
  void SetUp() override {
    saved = MessageBoxWindowProc;
    Shown().clear();
    MessageBoxWindowProc = [](const std::string& text, int, int) {
      Shown().push_back(text);
      // Answers OK at once, so no real box stops the test inside the modal dialog.
      return kMbResultOk;
    };
    InstallAppEventHandler(kEvAppException, ProcToEventHandler(&ReportedAgain));
  }
  void TearDown() override {
    MessageBoxWindowProc = saved;
    // ProcToEventHandler is given the same function as in SetUp, which is how the handler is named
    // for removal.
    RemoveAppEventHandler(kEvAppException, ProcToEventHandler(&ReportedAgain));
  }
  // What reaches the application's exception display.
  static void ReportedAgain(void*, TComEvent& event) {
    Shown().push_back("app: " + static_cast<TEvent_App_Exception*>(event.Data)->E->Message());
    event.Handled = true;
  }
  TMessageBoxWindowProc saved = nullptr;
  TempDir dir;
};

TEST_F(LogArchiveDialog, AnInvertedPeriodKeepsTheDialogUnlessTheWholeFileIsChosen) {
  Owned<TCustomForm> form(CreateLogArchiveDialog());
  EXPECT_EQ(form->Caption(), "Параметры архивации");
  // The record is reached through the dialog's own data source, so a value set on it here acts on
  // the dialog's fields as an entry would.
  auto* source = As<TDataSource>(FindComponentByName(form.get(), "MemoryDataSource", true));
  TDataSet* record = source->DataSet();
  EXPECT_EQ(record->State(), dsInsert);
  EXPECT_FALSE(record->FieldByName("ВесьФайл")->AsBoolean());
  EXPECT_LE(record->FieldByName("ДатаС")->AsDateTime(),
            record->FieldByName("ДатаПо")->AsDateTime());
  auto* dateFrom = As<TControl>(FindComponentByName(form.get(), "DateFrom", true));
  EXPECT_TRUE(dateFrom->Enabled());

  record->FieldByName("ИмяАрхива")->SetAsString(dir / "log.7z");
  // A date counts in days, so the period now starts one day after its end.
  record->FieldByName("ДатаС")->SetAsDateTime(record->FieldByName("ДатаПо")->AsDateTime() + 1);
  bool stayed = false;
  // The steps run inside ShowModal. The first asks to close with the inverted period; the inner
  // one is queued so that it runs after the modal loop has dealt with that request, and sees
  // whether the dialog is still up.
  QTimer::singleShot(0, form->Widget(), [&] {
    form->Widget()->grab().toImage().save(QString::fromStdString(dir / "log_archive.png"));
    form->SetModalResult(mrOk);
    QTimer::singleShot(0, form->Widget(), [&] {
      stayed = form->Visible();
      // The dates stay inverted: choosing the whole file is enough for the second mrOk to pass,
      // because the period is no longer checked.
      record->FieldByName("ВесьФайл")->SetAsBoolean(true);
      EXPECT_FALSE(dateFrom->Enabled()) << "the period does not count now";
      form->SetModalResult(mrOk);
    });
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(stayed);
  // Shown once, by the check; the application does not report it again.
  EXPECT_EQ(Shown(), std::vector<std::string>{
                         "Дата/время начала периода не может быть больше даты/времени конца "
                         "периода."});
  // The record was in dsInsert at the start, so dsBrowse shows that accepting the dialog saved the
  // entry.
  EXPECT_EQ(record->State(), dsBrowse) << "posted";
}

}  // namespace
