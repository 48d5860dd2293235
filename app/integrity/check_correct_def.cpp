// The descriptions check: the data layer's definition repair over the whole
// database; only its results 0 (no problems), 3 (stopped) and any other
// (serious problems) matter here.
#include <filesystem>

#include "app/integrity/integrity_items.h"
#include "app/integrity/integrity_log.h"
#include "app/integrity/integrity_progress.h"
#include "core/sys/message_box.h"
#include "dblayer/startup/bd_operation.h"
#include "dblayer/tables/database_base.h"
#include "descriptions/schema/schema_def.h"
#include "platform/os/codepage.h"

namespace {

constexpr uint16_t kDefCorrect = 0;
constexpr uint16_t kDefStopped = 3;

std::string SeriousWarning(const std::string& KstName) {
  return Format(
      "\r\n"
      "                                   ВНИМАНИЕ!\r\n"
      "\r\n"
      "  Обнаружено, что база данных содержит серьёзные несоответствия, которые\r\n"
      "ОБЯЗАТЕЛЬНО ПРИВЕДУТ К ПРОБЛЕМАМ !!!\r\n"
      "  Причиной этих проблем является грубейшие нарушения штатной работы с БД,\r\n"
      "которые могут быть связаны с копированием части файлов БД из архива поверх\r\n"
      "живой БД или некорректной работой с описателем БД.\r\n"
      "  Срочно свяжитесь с сотрудниками, ведущими сопровождение программы,\r\n"
      "заархивируйте файлы *.ksb и файл %s и перешлите им архив для\r\n"
      "решения этих проблем.\r\n",
      KstName.c_str());
}

}  // namespace

TIntegrityCheck_CorrectDef::TIntegrityCheck_CorrectDef()
    : TAbstractIntegrityCheckItem("Корректность описателей БД") {}

void TIntegrityCheck_CorrectDef::Execute(tASubd* Database) {
  stopsRun_ = true;
  try {
    SetState(kCheckRunning);
    LogWriteLine(Name());
    const uint16_t result = CorrectDef(Database, "", true, IntegrityProgress());
    if (result == kDefCorrect) {
      LogWriteLine(kNoProblemsLine);
    } else if (result == kDefStopped) {
      LogWriteLine(kStoppedByUserLine);
    } else {
      std::filesystem::path kst(Database->Schema()->GetDataBaseName());
      kst.replace_extension(".KST");
      const std::string warning = SeriousWarning(os::LowerCase1251(kst.string()));
      // The warning's own line breaks make its protocol lines.
      LogWriteLine(warning.substr(0, warning.size() - 2));
      MessageBox(os::AnsiToOem(warning), kMbKindError | kMbOk);
    }
    stopsRun_ = !((result == kDefCorrect || result == kDefStopped) && !IsCheckStopped());
    SetState(stopsRun_ ? kCheckFailed : kCheckPassed);
  } catch (...) {
    SetState(kCheckFailed);
    throw;
  }
}
