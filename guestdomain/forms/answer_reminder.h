// The answer reminder: every five minutes at idle time it looks whether an
// answer of the state system has arrived in "MAIL" (an importable file that
// no other program still holds) and, if so, puts one notice into the main
// form's message service. A double click on the notice starts the answer
// import; any start of the import takes the notice down, and the next check
// may show a new one while files are still waiting.
#pragma once

#include <cstdint>
#include <string>

#include "guestdomain/import/reminder.h"
#include "platform/rtl/variant.h"

inline constexpr int32_t kAnswerReminderPeriodMs = 300000;

class TAnswerReminder : public TAbstractReminder {
  KALO_CLASS(TAnswerReminder, TAbstractReminder)
 public:
  explicit TAnswerReminder(TCustomConnection* Connection);

  std::string MailDir;  // with a trailing delimiter
  Variant MessageId;    // the notice shown; Null while none

 protected:
  ~TAnswerReminder() override;
  // False while a notice is shown; else whether a file of an importable
  // extension in MailDir is free for exclusive access.
  bool CheckRemind() override;
  // Replaces the notice by a new one.
  void DoRemind() override;

 private:
  void DeleteNotice();
  void hnd_ImportAnswers(TComEvent& Event);
  void hnd_MessageClick(TComEvent& Event);
};

// Creates the reminder for Connection and runs its first check at once.
void StartAnswerReminder(TCustomConnection* Connection);
