/*
 * Reads and writes the check marks of registrations and decides when a mark may be set or
 * cancelled. ActiveCheckingLimits defines an active check, and the tests, the name lookup and both
 * changes rely on it through SelectActiveChecking. The two decision functions follow a
 * registration's exports to their answers, one collecting refusals and the other looking for an
 * acceptance or a missing answer. Marking and cancelling both test the state, ask the user, then
 * test again inside a transaction before they write.
 */
#include "app/check/registration_checks.h"

#include <cmath>

#include "app/records/linked_rows.h"
#include "core/sys/message_box.h"
#include "descriptions/db_const.h"
#include "platform/classes/dataset.h"
#include "platform/classes/fields.h"
#include "platform/os/codepage.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/format.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/datasets/request_datasets.h"
#include "uiframework/datasets/request_text.h"

namespace {

constexpr int64_t kRefusingAnswerType = 2;  // "ТипОтвета" of an answer to a registration
constexpr int64_t kAccepted = 1;  // "КодЗагруз": 1 accepted or exported, 2 refused
constexpr int64_t kRefused = 2;

// Only OK counts as consent; every other result gives false.
bool Ask(const std::string& Text) {
  return MessageBox(os::AnsiToOem(Text), kMbKindWarning | kMbOkCancel) == kMbResultOk;
}

std::string CurrentUserName(TCustomConnection* Connection) {
  return GetUserNameByCode(Connection, UserPrivateCode);
}

// Today and the time of day, as the check stores them.
struct TStamp {
  TDateTime Day;
  TDateTime Time;
};
// Both parts come from one reading of the clock. Two readings around midnight could pair the old
// day with the new day's time. For example, 45000.75 splits into day 45000 and time 0.75, which is
// 18:00.
TStamp StampNow() {
  const TDateTime now = Now();
  return {std::floor(now), now - std::floor(now)};
}

}  // namespace

std::string ActiveCheckingLimits(int32_t Registration) {
  return GetSelectStr("КодРегистр", slEqual, Registration) +
         GetSelectStrByDate("ДатаОтмены", slEqual, 0);
}

TDataSet* SelectActiveChecking(TCustomConnection* Connection, int32_t Registration) {
  return SelectByReqStr(Connection, "CHECKING", ActiveCheckingLimits(Registration));
}

bool HasActiveChecking(TCustomConnection* Connection, int32_t Registration) {
  const Owned<TDataSet> checks(SelectActiveChecking(Connection, Registration));
  return !checks->IsEmpty();
}

TDataSet* SelectCheckErrorTexts(TCustomConnection* Connection, int32_t DocumentType) {
  return SelectByReqStr(Connection, "S_ER_TXT", GetSelectStr("КодВидДок", slEqual, DocumentType));
}

std::string GetUserNameByCode(TCustomConnection* Connection, int64_t PersonalCode) {
  TLinkedRows user(Connection, "USERS", "ЛичныйКод", PersonalCode);
  // The text is read only after Next has found a row; an unknown code gives an empty name.
  return user.Next() ? user.Text("ИмяПольз.") : std::string();
}

std::string GetCheckedByUserName(TDataSet* Registration) {
  TField* key = Registration->FieldByName("КодРегистр");
  // A record without a key cannot have a check, so nothing is queried.
  if (key->IsNull()) return {};
  TCustomConnection* connection = ConnectionOfDataSet(Registration);
  const Owned<TDataSet> checks(SelectActiveChecking(connection, key->AsInteger()));
  if (checks->IsEmpty()) return {};
  return GetUserNameByCode(connection, checks->FieldByName("Проверил")->AsLargeInt());
}

// Goes down three levels: from the registration to its exports, from each export to its answers,
// and from each refusing answer to its error texts. The result is empty when any level has no
// rows.
std::vector<std::string> GetRegistrationAnswerErrors(TCustomConnection* Connection,
                                                     int32_t Registration) {
  std::vector<std::string> errors;
  TLinkedRows sends(Connection, "REG_PROT", "КодРегистр", Registration);
  while (sends.Next()) {
    // Errors of an earlier export must not justify a check, so only rows with "ПослВыгр" set are
    // followed.
    if (sends.Int("ПослВыгр") == 0) continue;
    TLinkedRows answers(Connection, "TER_ANSW", "КодЗаписи", sends.Int("КодЗаписи"));
    while (answers.Next()) {
      if (answers.Int("ТипОтвета") != kRefusingAnswerType || answers.Int("КодЗагруз") != kRefused)
        continue;
      TLinkedRows texts(Connection, "T_ERR_IG", "КодОтвИГ", answers.Int("КодОтвИГ"));
      while (texts.Next()) errors.push_back(texts.Text("Text"));
    }
  }
  return errors;
}

// Both sides are put in upper case and the known text is searched as a part. A known text "no
// match" is thus found in the answer "Error 5: No match in scan", while an answer "Error 5" alone
// gives false.
bool AnswerErrorsMatchKnownText(TCustomConnection* Connection, int32_t Registration,
                                int32_t DocumentType) {
  const std::vector<std::string> errors = GetRegistrationAnswerErrors(Connection, Registration);
  // Without a refusal there is nothing to justify, and the table of known texts is not read.
  if (errors.empty()) return false;
  TLinkedRows known(Connection, "S_ER_TXT", "КодВидДок", DocumentType);
  if (!known.Next()) return false;
  const std::string text = os::UpperCase1251(known.Text("ТекстОшиб"));
  // Two known texts for one type leave the choice to nobody: no match.
  if (known.Next()) return false;
  for (const std::string& error : errors) {
    if (os::UpperCase1251(error).find(text) != std::string::npos) return true;
  }
  return false;
}

bool IsRegistrationAcceptedOrWaiting(TCustomConnection* Connection, int32_t Registration) {
  TLinkedRows sends(Connection, "REG_PROT", "КодРегистр", Registration);
  while (sends.Next()) {
    if (sends.Int("ПослВыгр") == 0) continue;
    TLinkedRows answers(Connection, "TER_ANSW", "КодЗаписи", sends.Int("КодЗаписи"));
    // An export without any answer still waits. This call already stands on the first answer, so
    // the loop below tests before it advances; a plain while loop would skip that answer.
    if (!answers.Next()) return true;
    do {
      if (answers.Int("КодЗагруз") == kAccepted) return true;
    } while (answers.Next());
  }
  // The second part looks at exports that are not in "REG_PROT" yet, which the loop above cannot
  // see.
  TLinkedRows prepared(Connection, "PRJ_RGIG", "КодРегистр", Registration);
  while (prepared.Next()) {
    if (prepared.Int("ПослЭксп") == 0 || prepared.Int("КодЗагруз") != kAccepted) continue;
    // This export already has its "REG_PROT" row, so it is not judged by its preparation any more.
    if (HasLinkedRow(Connection, "REG_PROT", "КодПрВыгИГ", prepared.Int("КодПрВыгИГ"))) continue;
    TLinkedRows send(Connection, "PRJ_PROT", "КодПрВыгр", prepared.Int("КодПрВыгр"));
    while (send.Next()) {
      // A send not yet processed counts as waiting, just like an export without an answer.
      if (send.Int("Обработана") == 0) return true;
    }
  }
  return false;
}

void MarkRegistrationChecked(TCustomConnection* Connection, int32_t Registration,
                             int32_t DocumentType) {
  if (HasActiveChecking(Connection, Registration)) return;
  const std::string user = CurrentUserName(Connection);
  // The question comes before the transaction, so none is held open while the dialog waits for the
  // user.
  if (!Ask(Format(_SMarkCheckedQuestion, user.c_str(), DateToStr(Now()).c_str()))) return;
  InTransaction(Connection, {"CHECKING", "REGISTRY"}, [&] {
    // Another station may have set the mark while the question was open; a second active row would
    // then need two cancellations.
    if (HasActiveChecking(Connection, Registration)) return;
    int64_t errorText = 0;
    {
      // When the type has several known texts the first row is taken. The inner block closes this
      // dataset before the table is opened for writing.
      const Owned<TDataSet> known(SelectCheckErrorTexts(Connection, DocumentType));
      if (!known->IsEmpty()) errorText = known->FieldByName("КодТекстОш")->AsLargeInt();
    }
    // The stamp is taken after the consent, so it can be later than the date the question showed.
    const TStamp stamp = StampNow();
    const Owned<TDataSet> checks(OpenTable(Connection, "CHECKING"));
    checks->Append();
    checks->FieldByName("КодРегистр")->SetAsInteger(Registration);
    checks->FieldByName("КодТекстОш")->SetAsLargeInt(errorText);
    checks->FieldByName("ДатаПровер")->SetAsDateTime(stamp.Day);
    checks->FieldByName("ВремПровер")->SetAsDateTime(stamp.Time);
    checks->FieldByName("Проверил")->SetAsLargeInt(UserPrivateCode);
    // The cancelling fields are left unset, and this is what makes the new row the active check.
    checks->Post();
  });
}

void CancelRegistrationCheck(TCustomConnection* Connection, int32_t Registration) {
  // The texts are copied out so that the dataset is closed before the question appears.
  std::string checkedBy, checkedOn;
  {
    const Owned<TDataSet> checks(SelectActiveChecking(Connection, Registration));
    if (checks->IsEmpty()) return;
    checkedBy = GetUserNameByCode(Connection, checks->FieldByName("Проверил")->AsLargeInt());
    checkedOn = DateToStr(checks->FieldByName("ДатаПровер")->AsDateTime());
  }
  const std::string user = CurrentUserName(Connection);
  if (!Ask(Format(_SCancelCheckQuestion, checkedBy.c_str(), checkedOn.c_str(), user.c_str(),
                  DateToStr(Now()).c_str()))) {
    return;
  }
  InTransaction(Connection, {"CHECKING"}, [&] {
    // The row is selected anew, because the check may have been cancelled while the question was
    // open. In that case the first cancellation stays as it was written.
    const Owned<TDataSet> checks(SelectActiveChecking(Connection, Registration));
    if (checks->IsEmpty()) return;
    checks->First();
    const TStamp stamp = StampNow();
    checks->Edit();
    // This day takes the row out of ActiveCheckingLimits and so lifts the mark; the row itself
    // remains.
    checks->FieldByName("ДатаОтмены")->SetAsDateTime(stamp.Day);
    checks->FieldByName("ВремОтмены")->SetAsDateTime(stamp.Time);
    checks->FieldByName("Отменил")->SetAsLargeInt(UserPrivateCode);
    checks->Post();
  });
}
