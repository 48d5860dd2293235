// The integrity check as the user runs it: the protocol in the data root,
// shown in the text viewer, then the summary in an information box.
#include "dbui/forms/auth/auth_safety_view.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <cstdlib>
#include <optional>

#include "core/sys/identity.h"
#include "dbui/auth/auth_kestar_handlers.h"
#include "dbui/datasets/mdb_connection.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/file.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dbui/auth/safety_host.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/batch_rows.h"
#include "tests/support/demo_root.h"
#include "tests/support/engine_connection.h"
#include "tests/support/shown_messages.h"
#include "tests/support/temp_dir.h"

namespace {

// Through the system's file layer, which takes names in code page 1251.
std::string ReadOsFile(const std::string& Name) {
  std::string bytes;
  EXPECT_EQ(os::ReadWholeFile(*os::CurrentFileSystem(), Name, &bytes), 0) << Name;
  return bytes;
}

TMemo* FindMemo(TComponent* root) {
  if (auto* memo = As<TMemo>(root)) return memo;
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (TMemo* found = FindMemo(root->Components(i))) return found;
  if (auto* control = As<TWinControl>(root))
    for (int i = 0; i < control->ControlCount(); ++i)
      if (TMemo* found = FindMemo(control->Controls(i))) return found;
  return nullptr;
}

class AuthSafetyView : public WidgetsTest {};

TEST_F(AuthSafetyView, ShowsTheProtocolThenTheSummary) {
  TempDir dir;
  InstallAuthorizationKestarHhandlers(true);
  {
    EngineConnection db(
        DemoRoot(dir), [](TSchemaDef*) {}, "ST1");
    // A service role used as a sub-role: one section with findings.
    InsertRows(
        db.Connection()->DBMS(), "RTROLES",
        {{{"Код роли", 10}, {"НазвРоли", "Портье"}, {"ВидПримен", 1}, {"РазрабРоли", 1}},
         {{"Код роли", 41}, {"НазвРоли", "Служебная"}, {"ВидПримен", 2}, {"РазрабРоли", 1}}});
    InsertRows(db.Connection()->DBMS(), "RTSUBROL",
               {{{"Роль", 10}, {"Подроль", 41}, {"ВесПодроли", 1.0}}});
    THost::Who = THost::kRegional;
    THost::Install(true);
    const std::string savedStart = StartDirectory;
    StartDirectory = dir.path();
    std::string shown, caption;
    QTimer::singleShot(0, [&] {
      TCustomForm* viewer = Screen()->FocusedForm();
      ASSERT_NE(viewer, nullptr);
      caption = viewer->Caption();
      shown = FindMemo(viewer)->Lines()->Text();
      const QImage shot = viewer->Widget()->grab().toImage();
      EXPECT_TRUE(shot.save(QString::fromStdString(dir.File("safety_protocol.png"))));
      if (const char* keep = getenv("KALO_KEEP_PNG_DIR"))
        shot.save(QString::fromStdString(std::string(keep) + "/safety_protocol.png"));
      viewer->SetModalResult(mrOk);
    });
    ShownMessages messages;
    CheckAuthorizationSafety(db.Connection());
    StartDirectory = savedStart;
    THost::Install(false);
    const std::string protocol = ReadOsFile(dir.File(kSafetyProtocolFile));
    EXPECT_EQ(caption, kSafetyProtocolFile);
    EXPECT_NE(shown.find("  [10] Портье -   [41] Служебная"), std::string::npos) << shown;
    EXPECT_NE(protocol.find("  [10] Портье -   [41] Служебная\r\n"), std::string::npos);
    ASSERT_EQ(ShownMessages::texts.size(), 1u);
    EXPECT_EQ(ShownMessages::texts[0],
              "Проверка завершена. В ходе проверки выявлены наружения целостности БД, все они "
              "исправлены");
  }
  InstallAuthorizationKestarHhandlers(false);
}

}  // namespace
