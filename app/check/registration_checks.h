// The check mark of a foreign guest's registration: when the state system
// rejected it with an error known to come from a mismatch between the data
// and the scans of the guest's document, a supervisor compares them and
// marks the registration checked. The mark is a "CHECKING" row with an
// empty "ДатаОтмены"; while it stands the registration, its person and its
// document are locked against change (app/records/record_locks.h). A
// cancelled mark keeps its row, with who cancelled it and when, as history.
//
// Both changes test the state again inside their transaction, so two
// stations acting at once leave one active check. UI thread only; errors of
// the queries pass on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TCustomConnection;
class TDataSet;

inline constexpr char _SMarkCheckedQuestion[] =
    "Будет добавлена запись о том, что пользователь\r\n%s проверил регистрацию %s.\r\n\r\n"
    "Проверенные данные лица, документа и регистрации станут\r\nнедоступны для "
    "редактирования. Чтобы отредактировать\r\nзапись, проверку можно будет отменить.\r\n\r\n"
    "Вы согласны?";
inline constexpr char _SCancelCheckQuestion[] =
    "Запись о том, что пользователь\r\n%s проверил регистрацию\r\n%s, будет отменена "
    "пользователем\r\n%s %s.\r\n\r\nВы согласны?";

// The request limits of the registration's active checks.
std::string ActiveCheckingLimits(int32_t Registration);
// An open dataset of the registration's active "CHECKING" rows; the caller
// owns it.
TDataSet* SelectActiveChecking(TCustomConnection* Connection, int32_t Registration);
bool HasActiveChecking(TCustomConnection* Connection, int32_t Registration);
// An open dataset of the "S_ER_TXT" rows of the document type; the caller
// owns it.
TDataSet* SelectCheckErrorTexts(TCustomConnection* Connection, int32_t DocumentType);

// "ИмяПольз." of the "USERS" row of the personal code; empty when none.
std::string GetUserNameByCode(TCustomConnection* Connection, int64_t PersonalCode);
// The name of the user who made the active check of the registration that
// Registration (a "REGISTRY" dataset) stands on; empty without one.
std::string GetCheckedByUserName(TDataSet* Registration);

// The error texts of the answers that refused the registration's last
// export: "T_ERR_IG"."Text" of the "TER_ANSW" rows with "ТипОтвета" 2 and
// "КодЗагруз" 2 of its "REG_PROT" rows with "ПослВыгр" set.
std::vector<std::string> GetRegistrationAnswerErrors(TCustomConnection* Connection,
                                                     int32_t Registration);
// Whether those errors justify a check: the document type has exactly one
// known error text, and it occurs, case ignored, in one of them.
bool AnswerErrorsMatchKnownText(TCustomConnection* Connection, int32_t Registration,
                                int32_t DocumentType);
// The registration's last export was accepted or still waits for its
// answer, so its check may not be cancelled.
bool IsRegistrationAcceptedOrWaiting(TCustomConnection* Connection, int32_t Registration);

// Asks the current user (a warning with OK and Cancel) and on OK inserts the
// active check with the first known error text of the document type (0
// without one), today, the time of day and the user's personal code.
// Nothing when a check stands already, before or after the question.
void MarkRegistrationChecked(TCustomConnection* Connection, int32_t Registration,
                             int32_t DocumentType);
// Asks, and on OK writes today, the time of day and the current user's
// personal code as the cancelling of the active check. Nothing without one.
void CancelRegistrationCheck(TCustomConnection* Connection, int32_t Registration);
