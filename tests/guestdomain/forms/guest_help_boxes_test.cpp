// The warnings and help texts of the guest domain in the rich-text message
// box, rendered off screen (set KALO_KEEP_TEST_FILES to keep the pictures).
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "dbui/settings/ks_settings.h"
#include "guestdomain/forms/network_cache_check.h"
#include "guestdomain/forms/signer_check.h"
#include "platform/os/codepage.h"
#include "platform/widgets/rich_view.h"
#include "platform/widgets/stdctrls.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/engine_connection.h"
#include "tests/support/file_bytes.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_ink.h"
#include "tests/support/settings_schema.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/shell/rich_message_box.h"

namespace {

namespace fs = std::filesystem;
using testsupport::WriteFile;

// What the next modal dialog showed: caption, plain text, buttons; its
// picture is saved as `png` and it is closed with `result`.
struct Shown {
  int count = 0;
  std::string caption;
  std::string text;
  std::vector<std::string> buttons;
};
void WhenShown(Shown& shown, const std::string& png, TModalResult result) {
  QTimer::singleShot(0, [&shown, png, result] {
    TCustomForm* dialog = Screen()->FocusedForm();
    ++shown.count;
    shown.caption = dialog->Caption();
    std::function<void(TComponent*)> walk = [&](TComponent* c) {
      if (auto* frame = As<TRichMessageBoxFrame>(c)) {
        shown.text = os::Utf8ToCp1251(
            frame->RichView()->Widget()->property("plainText").toString().toStdString());
      }
      for (int i = 0; i < c->ComponentCount(); ++i) walk(c->Components(i));
      if (auto* control = As<TWinControl>(c))
        for (int i = 0; i < control->ControlCount(); ++i) walk(control->Controls(i));
    };
    walk(dialog);
    for (int i = 0; i < dialog->ComponentCount(); ++i)
      if (auto* button = As<TButton>(dialog->Components(i)))
        shown.buttons.push_back(button->Caption());
    const QImage shot = dialog->Widget()->grab().toImage();
    EXPECT_TRUE(shot.save(QString::fromStdString(png)));
    dialog->SetModalResult(result);
  });
}

class GuestHelpBoxes : public WidgetsTest {
 protected:
  TempDir dir_;
};

TEST_F(GuestHelpBoxes, NetworkCacheWarningOnlyForCachingShares) {
  WriteFile(dir_ / "mounts",
            "/dev/vda1 / ext4 rw,relatime 0 0\n"
            "//srv/hotel /mnt/hotel cifs rw,vers=3.1.1,cache=strict,actimeo=1 0 0\n"
            "//srv/safe /mnt/safe cifs rw,vers=3.0,actimeo=0 0 0\n"
            "//srv/split /mnt/split smb3 rw,acregmax=0,acdirmax=0 0 0\n"
            "//srv/half /mnt/half cifs rw,acregmax=0,acdirmax=30 0 0\n"
            "//srv/sp /mnt/with\\040blank cifs rw 0 0\n");
  struct Case {
    const char* folder;
    bool warns;
  };
  for (const Case& c :
       {Case{"/var/lib/kalo/db", false}, Case{"/mnt/safe/db", false}, Case{"/mnt/split/db", false},
        Case{"/mnt/hotelier/db", false}, Case{"/mnt/half/db", true},
        Case{"/mnt/with blank/db", true}, Case{"/mnt/hotel/db", true}}) {
    Shown shown;
    if (c.warns) WhenShown(shown, dir_ / "network_cache_warning.png", mrCancel);
    EXPECT_EQ(CheckSMB2CacheParameters(c.folder, dir_ / "mounts"), !c.warns) << c.folder;
    EXPECT_EQ(shown.count, c.warns ? 1 : 0) << c.folder;
    if (!c.warns) continue;
    EXPECT_EQ(shown.caption, "Внимание!");
    EXPECT_EQ(shown.buttons.size(), 2u);
  }
  Shown shown;
  WhenShown(shown, dir_ / "network_cache_warning.png", mrOk);
  EXPECT_TRUE(CheckSMB2CacheParameters("/mnt/hotel/db", dir_ / "mounts")) << "OK goes on";
  EXPECT_NE(shown.text.find("actimeo=0"), std::string::npos) << shown.text;
  EXPECT_NE(shown.text.find("/mnt/hotel"), std::string::npos);
  EXPECT_TRUE(CheckSMB2CacheParameters("/x", dir_ / "no-such-table"));
  const QImage picture(QString::fromStdString(dir_ / "network_cache_warning.png"));
  EXPECT_GT(picture.width(), 300);
}

TEST_F(GuestHelpBoxes, SignerInstallAndUpdateHelp) {
  EngineConnection db(DescribeSettingsTable);
  TCustomConnection* c = db.Connection();
  const std::string folder = dir_ / "signer {x}";
  fs::create_directories(folder);
  WriteStringSettingToDB(c, kSignerFolderKey, folder);
  WriteStringSettingToDB(c, kSignerDownloadPageKey, "https://example.org/signer");

  Shown install;
  WhenShown(install, dir_ / "signer_install_help.png", mrOk);
  CheckForSignerExists(c);
  ASSERT_EQ(install.count, 1);
  EXPECT_EQ(install.caption, "Внимание!");
  EXPECT_NE(install.text.find("signer, 7z.so"), std::string::npos) << install.text;
  EXPECT_NE(install.text.find(folder + "/"), std::string::npos) << "braces stay text";
  EXPECT_NE(install.text.find("https://example.org/signer"), std::string::npos);

  WriteFile(folder + "/signer", "not a program");
  WriteFile(folder + "/7z.so", "library");
  Shown none;
  CheckForSignerExists(c);  // no lowest version set: nothing to check
  WriteStringSettingToDB(c, kSignerLowVersionKey, "2.1");
  LogCapture log;
  Shown update;
  WhenShown(update, dir_ / "signer_update_help.png", mrOk);
  CheckForSignerExists(c);
  EXPECT_EQ(update.count, 1);
  EXPECT_NE(update.text.find("старая версия"), std::string::npos) << update.text;
  EXPECT_EQ(log.Count("Не удалось получить версию " + folder + "/signer."), 1);
  EXPECT_EQ(log.Count("Обнаружена старая версия"), 1);
}

}  // namespace
