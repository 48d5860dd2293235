/*
 * Defers an integrity run from the menu command to an idle pass. Executing the command copies the
 * title and check classes into a job and binds the job's Run to an idle action. Run then closes
 * the desktops, lets a TIntegrityChecker do the work and reopens them. The connection is tested
 * twice, once to enable the command and again in Run, because it can go away between the two.
 */
#include "app/integrity/integrity_check_menu.h"

#include "app/integrity/integrity_checker.h"
#include "app/workspace/app_module.h"
#include "platform/classes/custom_connection.h"
#include "platform/rtl/logging.h"
#include "uiframework/forms/shell/desktops.h"
#include "uiframework/input/idle_action.h"
#include "uiframework/shell/login_road.h"

namespace {

// The run waiting for the next idle pass; nothing when the connection was
// closed or freed meanwhile.
class TIntegrityCheckJob : public TSBaseClass {
  KALO_CLASS(TIntegrityCheckJob, TSBaseClass)
 public:
  TIntegrityCheckJob(TCustomConnection* Connection, std::string Title,
                     TAbstractIntegrityCheckArray Classes)
      : title_(std::move(Title)), classes_(std::move(Classes)) {
    connection_->set_Instance(Connection);
  }
  void Run() {
    auto* connection = connection_->InstanceAs<TCustomConnection>();
    if (connection == nullptr || !connection->Connected()) return;
    // The desktops' windows hold the data open: they are closed for the
    // check and opened again after it, however it ended.
    TDesktopsSnapshot desktops;
    // Take has to come before the clearing, since afterwards there would be no open desktops left
    // to record.
    desktops.Take();
    SendClearAllDesktops();
    // A destructor does the reopening so that it also happens when the checker raises. It is
    // declared before the checker, so the checker and its items are gone by the time the desktops
    // return. Errors are logged here because one leaving a destructor would end the program.
    struct Reopen {
      TDesktopsSnapshot& desktops;
      TCustomConnection* connection;
      ~Reopen() {
        try {
          if (connection->Connected()) desktops.Reopen(connection);
        } catch (Exception& e) {
          LogException(e);
        }
      }
    } reopen{desktops, connection};
    TIntegrityChecker checker(connection, title_, classes_);
    checker.Run();
  }

 private:
  Owned<TSafeRef> connection_ = MakeOwned<TSafeRef>();
  std::string title_;
  TAbstractIntegrityCheckArray classes_;
};

}  // namespace

TIntegrityCheckMenu::TIntegrityCheckMenu(TComponent* AOwner)
    : TMenuWithConnection(AOwner, KaloAppModule(), kIntegrityCheckMenuLayout, "\rIntegrityCheck\r",
                          "TIntegrityCheckMenu") {}

bool TIntegrityCheckMenu::DoActionExecute(const std::string& Name) {
  if (Name != "IntegrityCheck") return false;
  auto* job = new TIntegrityCheckJob(get_Connection(), title_, classes_);
  // The method returns before the check has started, so true means that the command was accepted,
  // not that the check passed.
  new TIdleAvoidProcessMessages(
      TIdleAvoidProcessMessages::TCallback::Bind<&TIntegrityCheckJob::Run>(job), job);
  return true;
}

bool TIntegrityCheckMenu::DoActionUpdate(const std::string& Name) {
  if (Name == "IntegrityCheck") {
    TCustomConnection* connection = get_Connection();
    return connection != nullptr && connection->Connected();
  }
  return TMenuWithConnection::DoActionUpdate(Name);
}

namespace {
const bool kRegistered = RegisterClass(TIntegrityCheckMenu::StaticClass());
}  // namespace
