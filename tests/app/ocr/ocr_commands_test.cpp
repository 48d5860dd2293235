// The two commands that read a scan's machine-readable zone: the one under
// lists of registration scans, enabled only over scans, and the "OCR" button
// of picture views, enabled only with the engine. Both show the zone read by
// the real engine from a drawn passport page. Drawn for a look.
#include "app/ocr/ocr_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/ocr/mrz.h"
#include "ocr/tess_dll.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/desktop_hooks.h"
#include "platform/widgets/tb_items.h"
#include "tests/app/ocr/mrz_picture.h"
#include "tests/guestdomain/forms/guest_card_fixture.h"
#include "tests/support/shown_messages.h"
#include "tests/support/window_shot.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/controls/sactions.h"
#include "uiframework/forms/input/edit_frame.h"
#include "uiframework/forms/input/image_view.h"
#include "uiframework/input/idle_vcl.h"

namespace {

// Puts a drawn passport page into REG_FILE as a PNG, runs the command over that row from a list's
// button and from a picture view's toolbar, and compares the captured message with the text that
// the parser and formatter give for the drawn lines. The fixture installs the commands once the
// base fixture is up and withdraws them before it goes down. A helper repeats the list's click
// with the desktop's message box in place, to check its font and columns.
void DescribeTables(TSchemaDef* d) { ksttest::AddWorkspaceDemoTables(d); }

class OCRCommands : public GuestCardTest {
 protected:
  OCRCommands() : GuestCardTest(DescribeTables) {}
  void SetUp() override {
    GuestCardTest::SetUp();
    InstallOCRCommands(true);
  }
  void TearDown() override {
    // The picture view's test ends with the engine bound to paths that do not exist, so the real
    // libraries are bound again here for whichever test runs next.
    BindTesseract(kTesseractLibrary, kLeptonicaLibrary);
    InstallOCRCommands(false);
    GuestCardTest::TearDown();
  }
  void AddScan() {
    Add("REG_FILE", {{"ИмяФайла", "PASSPORT.PNG"},
                     {"Binary", mrztest::PageBytes(mrztest::PassportPage(), "PNG")}});
  }
  // What the zone of the drawn page shows.
  static std::string ShownZone() {
    // The expected text comes from the drawn strings without the engine, so a character misread in
    // a shown field makes the comparison fail. The number field 18FP725146, for one, shows as
    // 18FP72514, its last 6 being the check digit.
    TMRZ mrz;
    ParseMRZ(std::string(mrztest::kLine1) + "\n" + mrztest::kLine2, mrz);
    return FormatMRZ(mrz);
  }
};

// Clicks Button with the desktop's own message box and draws the box it
// shows: its columns line up in a fixed-pitch font.
void ShowTheBoxOnTheDesktop(TSpeedButton* Button) {
  InstallDesktopHooks();
  bool seen = false;
  // Queued before the click because the modal box holds Click() until it is closed: the timer
  // fires inside the box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = true;
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(QFontInfo(label->font()).fixedPitch());
    // This label is the longest, so just two blanks part it from its value; shorter labels are
    // padded to the same column.
    EXPECT_TRUE(label->text().contains(QString::fromUtf16(u"Серия/номер документа  18FP72514")));
    WindowShot(box, "ocr_result_box.png");
    box->button(QMessageBox::Ok)->click();
  });
  Button->Click();
  RemoveDesktopHooks();
  EXPECT_TRUE(seen);
}

TEST_F(OCRCommands, TheScansListReadsTheZoneOfItsCurrentScan) {
  TTableBrowser* browser = nullptr;
  Owned<TForm> form = BrowserForm("REG_FILE", 520, 300, browser);
  auto* action = FindComponentOfClass<TSAction>(browser, kOCRAction);
  auto* button = FindComponentOfClass<TSpeedButton>(browser, "SpeedButton_OCR");
  EXPECT_EQ(button->Height(), 26);
  action->Update();
  EXPECT_FALSE(action->Enabled()) << "an empty list";
  EXPECT_FALSE(button->Enabled());
  AddScan();
  // The row was added behind the open list, which has to be queried again before the action's
  // update can find a current scan.
  RequeryDataSet(browser->GetDataSet());
  action->Update();
  ASSERT_TRUE(action->Enabled());
  ShownMessages shown;
  button->Click();
  EXPECT_EQ(shown.texts, std::vector<std::string>{ShownZone()});
  Draw(form.get(), "reg_file_list_ocr.png");
  ShowTheBoxOnTheDesktop(button);
  // Other tables get no such command.
  TTableBrowser* other = nullptr;
  Owned<TForm> persons = BrowserForm("PR_FILE", 520, 300, other);
  EXPECT_FALSE(IsComponentFoundByName(other, kOCRAction, true));
}

TEST_F(OCRCommands, APictureViewGetsTheButtonEnabledOnlyWithTheEngine) {
  AddScan();
  // Declared before the source and the form, so that on leaving the test the form goes first, then
  // the source, then the data set they read.
  Owned<TDataSet> scans(Connection()->OpenDataSet("REG_FILE", true));
  TDataSource source;
  source.SetDataSet(scans.get());
  TForm form;
  form.SetBounds(0, 0, 780, 420);
  auto* frame = new TDBEditFrame(&form);
  frame->SetParent(&form);
  frame->SetBounds(0, 0, 780, 400);
  frame->SetCaption("Скан");
  frame->SetFieldName("Binary");
  frame->SetDataSource(&source);
  auto* input = dynamic_cast<TDBInputCustomBLOB*>(frame->Controller()->Control());
  ASSERT_NE(input, nullptr);
  form.Show();
  // Work put off to idle time or queued as events gets ten rounds to run before the toolbar is
  // looked for.
  for (int i = 0; i < 10; ++i) {
    GetIdleManager(&form)->Perform();
    QCoreApplication::processEvents();
  }
  auto* bar = As<TToolBarOCRForImage>(input->FindComponent(kOCRToolBarName));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(static_cast<TWinControl*>(bar->ImageView()), input->InputControl());
  EXPECT_EQ(bar->ToolBar()->Parent(), input->Dock());
  auto* action = As<TCustomAction>(FindComponentByName(bar, kOCRAction, true));
  action->Update();
  EXPECT_TRUE(action->Enabled());
  Draw(&form, "ocr_toolbar.png");
  ShownMessages shown;
  action->Execute();
  EXPECT_EQ(shown.texts, std::vector<std::string>{ShownZone()});
  // The idle rounds above must not have added a second toolbar to the same input.
  int bars = 0;
  for (int i = 0; i < input->ComponentCount(); ++i)
    bars += As<TToolBarOCRForImage>(input->Components(i)) != nullptr;
  EXPECT_EQ(bars, 1);
  // A failed binding leaves no engine, which the action notices at its next update.
  EXPECT_FALSE(BindTesseract("/nonexistent/libtesseract.so", "/nonexistent/liblept.so"));
  action->Update();
  EXPECT_FALSE(action->Enabled());
}

}  // namespace
