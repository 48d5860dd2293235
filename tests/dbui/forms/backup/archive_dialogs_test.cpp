#include "dbui/forms/backup/archive_dialogs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "core/bus/bus.h"
#include "lib/progress/progress_events.h"
#include "platform/widgets/dialogs.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/picture_ink.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/capitalization.h"

namespace fs = std::filesystem;

namespace {

class ArchiveDialogs : public WidgetsTest {
 protected:
  // Renders the form into the test's folder (and into KALO_KEEP_PNG_DIR
  // when set, to be looked at).
  void Shot(TForm* form, const std::string& name) {
    form->Show();
    QCoreApplication::processEvents();
    QImage image = form->Widget()->grab().toImage();
    EXPECT_TRUE(image.save(QString::fromStdString(dir / name)));
    if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
      image.save(QString::fromStdString(std::string(keep) + "/" + name));
    EXPECT_TRUE(Inked(image, QRect(0, 0, image.width(), image.height())));
    form->Hide();
  }
  TempDir dir;
};

}  // namespace

// "Без сжатия" empties and disables the volume size: such an archive is
// one volume. Any other method enables it, empty.
TEST_F(ArchiveDialogs, NoCompressionDisablesTheVolumeSize) {
  tCompressionOptionsForm form;
  EXPECT_EQ(form.Caption(), "Параметры резервной копии БД");
  ASSERT_EQ(form.MethodBox()->Items()->Count(), 4);
  EXPECT_EQ(form.MethodBox()->Items()->Get(0), "Без сжатия");
  EXPECT_EQ(form.GetCompressionMethod(), 2);
  EXPECT_EQ(form.VolumeBox()->Items()->Get(3), "4.7 Gb");
  EXPECT_TRUE(form.VolumeBox()->Enabled());
  form.VolumeBox()->SetText("650 Mb");
  form.SetCompressionMethod(0);
  EXPECT_FALSE(form.VolumeBox()->Enabled());
  EXPECT_EQ(form.VolumeBox()->Text(), "");
  EXPECT_EQ(form.VolumeBox()->ItemIndex(), -1);
  form.MethodBox()->SetItemIndex(3);  // as the user chooses it
  EXPECT_TRUE(form.VolumeBox()->Enabled());
  EXPECT_EQ(form.VolumeBox()->Text(), "");
  form.SetArchiveName("/srv/backup/HOTEL_20261218.mdba");
  form.VolumeBox()->SetText("650 Mb");
  Shot(&form, "compression_options.png");
}

// "Продолжить" of the backup options: a name is needed, an existing file
// is overwritten only on "Yes", and the volume size must parse.
TEST_F(ArchiveDialogs, BackupOptionsCheckTheNameAndTheSize) {
  ShownMessages shown;  // answers OK: not a "Yes"
  testsupport::WriteFile(dir / "old.mdba", "x");
  tCompressionOptionsForm form;
  form.OkClick(nullptr);
  form.SetArchiveName(dir / "old");
  form.OkClick(nullptr);
  form.SetArchiveName(dir / "new.mdba");
  form.VolumeBox()->SetText("63 KB");
  form.OkClick(nullptr);
  EXPECT_EQ(shown.texts,
            (std::vector<std::string>{"Необходимо указать имя файла резервной копии.",
                                      "Файл " + dir / "old" + " уже существует. Перезаписать?",
                                      "Размер тома должен быть больше 64Kb"}));
  EXPECT_EQ(form.ModalResult(), mrNone);
  form.VolumeBox()->SetText("650 Mb");
  form.OkClick(nullptr);
  EXPECT_EQ(form.ModalResult(), mrOk);
  EXPECT_EQ(form.VolumeSize(), 650LL << 20);
}

TEST_F(ArchiveDialogs, PasswordsMustMatchWithTheirCase) {
  tPasswordForm form;
  EXPECT_EQ(form.First()->PasswordChar(), '*');
  EXPECT_EQ(form.First()->MaxLength(), 255);
  EXPECT_TRUE(form.OkButton()->Enabled());  // both empty: no password
  form.First()->SetText("Секрет");
  EXPECT_FALSE(form.OkButton()->Enabled());
  form.Second()->SetText("секрет");
  EXPECT_FALSE(form.OkButton()->Enabled());
  form.Second()->SetText("Секрет");
  EXPECT_TRUE(form.OkButton()->Enabled());
  EXPECT_EQ(form.GetPassword(), "Секрет");
  Shot(&form, "password.png");
}

TEST_F(ArchiveDialogs, RestoreOptionsNeedAFileAndAFolder) {
  ShownMessages shown;
  tDecompressionOptionsForm form;
  form.OkClick(nullptr);
  form.ExtractDirEdit()->SetText(dir.path());
  form.OkClick(nullptr);
  form.ArchiveFileEdit()->SetText(dir / "HOTEL.mdba");
  form.ExtractDirEdit()->SetText("");
  form.OkClick(nullptr);
  EXPECT_EQ(shown.texts, (std::vector<std::string>{
                             "Необходимо указать файл резервной копии.",
                             "Необходимо указать файл резервной копии.",
                             "Необходимо указать каталог восстановления БД из резервной копии."}));
  EXPECT_EQ(form.ModalResult(), mrNone);
  form.ExtractDirEdit()->SetText(dir.path());
  form.OkClick(nullptr);
  EXPECT_EQ(form.ModalResult(), mrOk);
  Shot(&form, "decompression_options.png");
}

// With upper-case input asked for, the names of files and folders keep what
// the user types and pastes: the file system tells "/tmp/a" from "/TMP/A".
TEST_F(ArchiveDialogs, PathsKeepTheirCaseUnderUpperCaseInput) {
  InstallCapitalization();
  auto upper = [](void*, TComEvent& event) {
    static_cast<tEvent_UppercaseFlag*>(event.Data)->UpperCase = true;
  };
  InstallAppEventHandler(kEvUppercaseFlag, ProcToEventHandler(+upper));
  tCompressionOptionsForm backup;
  tDecompressionOptionsForm restore;
  TDefaultOptionsForm defaults;
  std::string typed;
  for (TEdit* edit : {backup.ArchiveNameEdit(), restore.ArchiveFileEdit(), restore.ExtractDirEdit(),
                      defaults.PathEdit()})
    typed += edit->KeyPress('t');
  EXPECT_EQ(typed, "tttt");
  auto* other = new TEdit(&backup);
  other->SetParent(&backup);
  EXPECT_EQ(other->KeyPress('t'), 'T') << "any other edit";
  RemoveAppEventHandler(kEvUppercaseFlag, ProcToEventHandler(+upper));
  RemoveCapitalization();
}

// A relative folder is refused even when it exists below the current one;
// a volume size below 64 KB is refused with one message.
TEST_F(ArchiveDialogs, DefaultsNeedAnAbsoluteWritableFolderAndAValidSize) {
  ShownMessages shown;
  fs::create_directories(dir / "rel");
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  TDefaultOptionsForm form;
  EXPECT_EQ(form.Caption(), "Умолчания резервного копирования");
  form.SetPath("rel");
  form.OkClick(nullptr);
  fs::current_path(previous);
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Каталог не существует или недоступен."});
  EXPECT_EQ(form.ModalResult(), mrNone);

  shown.texts.clear();
  form.SetPath(dir / "rel/../rel");
  form.VolumeBox()->SetText("63 KB");
  form.OkClick(nullptr);
  EXPECT_EQ(shown.texts, std::vector<std::string>{"Размер тома должен быть больше 64Kb"});
  EXPECT_EQ(form.GetPath(), dir / "rel");  // shown in its canonical form
  EXPECT_EQ(form.ModalResult(), mrNone);

  shown.texts.clear();
  form.VolumeBox()->SetText("4,7 Gb");
  form.OkClick(nullptr);
  EXPECT_TRUE(shown.texts.empty());
  EXPECT_EQ(form.ModalResult(), mrOk);
  Shot(&form, "default_options.png");
}

TEST_F(ArchiveDialogs, OpenDialogStartsWhereTheNameLeads) {
  testsupport::WriteFile(dir / "a.mdba", "x");
  TOpenDialog dialog(nullptr);
  SetupOpenArchiveDialog(&dialog, dir / "a.mdba");
  EXPECT_EQ(dialog.FileName(), dir / "a.mdba");
  EXPECT_EQ(dialog.InitialDir(), dir.path() + "/");
  EXPECT_EQ(dialog.Filter(), "Файлы архива |*.mdba");
  SetupOpenArchiveDialog(&dialog, dir.path());
  EXPECT_EQ(dialog.FileName(), "");
  EXPECT_EQ(dialog.InitialDir(), dir.path());
  SetupOpenArchiveDialog(&dialog, dir / "gone.mdba");
  EXPECT_EQ(dialog.InitialDir(), dir.path() + "/");
}
