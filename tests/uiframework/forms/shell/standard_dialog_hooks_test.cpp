// The visual layer's answers to the framework's window questions: the file
// dialog takes the description's title, filter, folder, extension and
// starting name and answers the file typed, or a cancel; the input box
// shows the caption, the prompt and the text, and answers the text typed
// or leaves it on a cancel. Each is drawn off screen to a PNG. Removing the
// hooks takes back only those still the layer's own.
#include "uiframework/forms/shell/standard_dialog_hooks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <functional>

#include "platform/os/codepage.h"
#include "platform/widgets/qt_text.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/temp_dir.h"
#include "uiframework/datasets/cnf_hnd.h"
#include "uiframework/forms/reports/designer/node_editor.h"
#include "uiframework/shell/open_save_dialog.h"

namespace {

class StandardDialogHooks : public WidgetsTest {
 protected:
  void SetUp() override { InstallStandardDialogHooks(true); }
  void TearDown() override { InstallStandardDialogHooks(false); }
  TempDir dir_;
};

// Answer runs on the modal dialog of class T once it is up.
template <class T>
void WhenShown(std::function<void(T*)> Answer) {
  QTimer::singleShot(0, [Answer] {
    if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
      Answer(dialog);
    } else {
      WhenShown<T>(Answer);
    }
  });
}

TEST_F(StandardDialogHooks, TheFileDialogTakesTheDescriptionAndAnswersTheFileTyped) {
  ASSERT_NE(OpenSaveDialogProc, nullptr);
  ASSERT_NE(InputQueryProc, nullptr);
  ASSERT_NE(SelectTableFromTreeProc, nullptr);
  TOpenSaveDialog dialog;
  dialog.Save = true;
  SetupOpenSaveDialog(
      dialog, "-t \"Сохранить рабочий стол\" -e .wds -f \"Рабочие столы|*.wds\" -d " + dir_.path());
  dialog.FileName = "Стол";
  std::string title, folder, filter, typed, suffix;
  WhenShown<QFileDialog>([&](QFileDialog* shown) {
    shown->grab().save(QString::fromStdString(dir_ / "file_dialog.png"));
    title = FromQString(shown->windowTitle());
    folder = FromQString(shown->directory().absolutePath());
    filter = FromQString(shown->selectedNameFilter());
    suffix = FromQString(shown->defaultSuffix());
    typed = FromQString(shown->findChild<QLineEdit*>("fileNameEdit")->text());
    shown->selectFile(QString::fromStdString(os::Cp1251ToUtf8(dir_ / "Гости")));
    static_cast<QDialog*>(shown)->accept();
  });
  EXPECT_TRUE(ExecuteOpenSaveDialog(dialog));
  EXPECT_EQ(dialog.FileName, dir_ / "Гости.wds") << "the extension added";
  EXPECT_EQ(title, "Сохранить рабочий стол");
  EXPECT_EQ(folder, dir_.path());
  EXPECT_EQ(filter, "Рабочие столы (*.wds)");
  EXPECT_EQ(suffix, "wds");
  EXPECT_EQ(typed, "Стол");
  EXPECT_FALSE(QImage(QString::fromStdString(dir_ / "file_dialog.png")).isNull());

  WhenShown<QFileDialog>([](QFileDialog* shown) { shown->reject(); });
  dialog.FileName = "Стол";
  EXPECT_FALSE(ExecuteOpenSaveDialog(dialog));
  EXPECT_EQ(dialog.FileName, "Стол");
}

TEST_F(StandardDialogHooks, TheInputBoxAnswersTheTextTypedOrLeavesIt) {
  std::string prompt, title;
  WhenShown<QInputDialog>([&](QInputDialog* shown) {
    shown->grab().save(QString::fromStdString(dir_ / "input_box.png"));
    title = FromQString(shown->windowTitle());
    prompt = FromQString(shown->labelText());
    EXPECT_EQ(FromQString(shown->textValue()), "СТАНЦИЯ-1");
    shown->setTextValue(QString::fromStdString(os::Cp1251ToUtf8("Ресепшн")));
    static_cast<QDialog*>(shown)->accept();
  });
  std::string text = "СТАНЦИЯ-1";
  EXPECT_TRUE(InputQueryProc("Имя станциии в сети", "Введите имя рабочей станции в сети:", text));
  EXPECT_EQ(text, "Ресепшн");
  EXPECT_EQ(title, "Имя станциии в сети");
  EXPECT_EQ(prompt, "Введите имя рабочей станции в сети:");
  EXPECT_FALSE(QImage(QString::fromStdString(dir_ / "input_box.png")).isNull());

  WhenShown<QInputDialog>([](QInputDialog* shown) {
    shown->setTextValue(QStringLiteral("x"));
    shown->reject();
  });
  EXPECT_FALSE(InputQueryProc("Атрибуты узла", "Имя узла", text));
  EXPECT_EQ(text, "Ресепшн");
}

TEST_F(StandardDialogHooks, RemovingTakesBackOnlyTheLayersOwn) {
  const TInputQueryProc other = [](const std::string&, const std::string&, std::string&) {
    return true;
  };
  InputQueryProc = other;
  InstallStandardDialogHooks(false);
  EXPECT_EQ(InputQueryProc, other);
  EXPECT_EQ(OpenSaveDialogProc, nullptr);
  EXPECT_EQ(SelectTableFromTreeProc, nullptr);
  InputQueryProc = nullptr;
}

}  // namespace
