#include "guestdomain/forms/answer_reminder.h"

#include <QWidget>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "guestdomain/export/export_types.h"
#include "guestdomain/import/answer_importer.h"
#include "guestdomain/import/import_file_source.h"
#include "platform/classes/custom_connection.h"
#include "platform/widgets/forms.h"
#include "uiframework/forms/shell/message_service.h"

TAnswerReminder::TAnswerReminder(TCustomConnection* ConnectionObject)
    : TAbstractReminder(ConnectionObject, kAnswerReminderPeriodMs),
      MailDir(InitializeExchangeSubDirectory("MAIL")),
      MessageId(Variant::MakeNull()) {
  InstallAppEventHandler(kEvImportAnswers,
                         TComEventHandler::Bind<&TAnswerReminder::hnd_ImportAnswers>(this));
  InstallAppEventHandler(kEvMessageServiceOnMessageClick,
                         TComEventHandler::Bind<&TAnswerReminder::hnd_MessageClick>(this));
}

TAnswerReminder::~TAnswerReminder() {
  RemoveAppEventHandler(kEvImportAnswers,
                        TComEventHandler::Bind<&TAnswerReminder::hnd_ImportAnswers>(this));
  RemoveAppEventHandler(kEvMessageServiceOnMessageClick,
                        TComEventHandler::Bind<&TAnswerReminder::hnd_MessageClick>(this));
}

bool TAnswerReminder::CheckRemind() {
  if (!MessageId.IsNull()) return false;
  for (const std::string& ext : ImportableFileExtensions)
    if (!ListImportFiles(MailDir, {"*" + ext}, false).empty()) return true;
  return false;
}

void TAnswerReminder::DeleteNotice() {
  if (MessageId.IsNull()) return;
  const Variant id = MessageId;
  MessageId = Variant::MakeNull();
  DeleteMessageFromService(id);
}

void TAnswerReminder::DoRemind() {
  DeleteNotice();
  Variant id;
  ShowPopupMessage("Получен ответ от МВД",
                   "Для приёма ответа дважды щёлкните по сообщению в списке.", "\r\nПринять ответ",
                   pmt_Information, 10000, id);
  MessageId = id;
}

void TAnswerReminder::hnd_ImportAnswers(TComEvent& Event) {
  const auto* data = static_cast<TImportAnswersData*>(Event.Data);
  if (data->Connection != static_cast<TObject*>(Connection)) return;
  Lock();
  try {
    DeleteNotice();
    PassEvent(Event);
  } catch (...) {
    Unlock();
    throw;
  }
  Unlock();
}

void TAnswerReminder::hnd_MessageClick(TComEvent& Event) {
  const auto* data = static_cast<TEvent_MessageService_OnMessageClick*>(Event.Data);
  if (MessageId.IsNull() || !(data->Id == MessageId)) return;
  if (TCustomForm* main = Application()->MainForm()) {
    if (main->Widget()->isMinimized()) main->Widget()->showNormal();
    main->Widget()->raise();
    main->Widget()->activateWindow();
  }
  RunImportAnswers(Connection, nullptr);
}

void StartAnswerReminder(TCustomConnection* Connection) {
  (new TAnswerReminder(Connection))->Remind();
}
