// Where registrations are made from pre-registrations: the button of the
// pre-registration card, the two commands of the pre-registration list (the
// current record, or all the list shows), and the tool bar's command over
// every pre-registration. Runs over several records are unattended: cards
// are posted without being shown, and every window that still opens
// (duplicate dialogs, cards whose post failed) gets a button that stops
// the whole batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/cards/card_handler.h"

class TAction;
class TButton;
class TCustomConnection;
class TCustomForm;
class TDataSet;
class tProgress;

inline constexpr char kCreateRegByPredRegFrame[] = "{4C3D6B9E-F880-46FF-8D20-69DD0E8BCFB3}";

inline constexpr char _SBatchTitle[] = "Пакетное формирование регистраций";
inline constexpr char _SBatchAsk[] = "Сформировать %d %s";
// The question before a batch of Count registrations, with the word in the
// form the number asks for ("1 регистрацию", "3 регистрации", "5 регистраций").
std::string BatchAskText(int Count);
inline constexpr char _SBatchStopQuestion[] =
    "Вы действительно хотите остановить пакетное формирование регистраций?";
inline constexpr char _SBatchStop[] = "Остановить формирование";
inline constexpr char _SBatchStopHint[] = "Остановить пакетное формирование регистраций";
inline constexpr char _SBatchRecordText[] = "Обрабатывается запись %d из %d";
inline constexpr char _SBatchContinueQuestion[] =
    "Формирование текущей регистрации прервано пользователем. Продолжить пакетное формирование "
    "оставшихся регистраций?";
inline constexpr char _SBatchDone[] = "Работа завершена.";
inline constexpr char _SBatchStopped[] = "Операция завершена пользователем.";
inline constexpr char _SBatchCounts[] = "Сформировано регистраций: %d\r\nНе сформировано: %d";

class TBatchCreateRegistryRecordExecutor : public TSBaseClass {
  KALO_CLASS(TBatchCreateRegistryRecordExecutor, TSBaseClass)
 public:
  // Connection must outlive the executor.
  explicit TBatchCreateRegistryRecordExecutor(TCustomConnection* Connection);

  // The creation's result for the pre-registration RecId (2 also when it
  // no longer exists).
  int CreateOne(const std::string& RecId, bool Unattended);
  // CreateOne, interactive, for DataSet's current record.
  int CreateForCurrent(TDataSet* DataSet);
  // The batch over every record of DataSet (asked first); DataSet is
  // refreshed at the end. An error other than the stop passes on after the
  // progress window and the stop buttons are gone.
  void CreateAll(TDataSet* DataSet);

  // Of the last batch: registrations made, records walked, the final text.
  int Created() const { return created_; }
  const std::string& FinalText() const { return finalText_; }

 private:
  void hnd_WindowShown(TComEvent& Event);
  void StopClick(TObject* Sender);
  // Names the stop button, gives it its hint and its click.
  void PrepareStopButton(TButton* Button);
  // The batch's walk; true when it ran to its end.
  bool Walk(const std::vector<std::string>& RecIds, tProgress* Progress);

  TCustomConnection* connection_;
  bool stop_ = false;
  int created_ = 0;
  std::string finalText_;
};

// The card button "Button_CreateRegistry": enabled while the card's record
// may be changed; a registration made closes the card (its pre-registration
// is gone).
class TFHCreateRegistryRecord : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHCreateRegistryRecord, TCommonViewEditFormHandler)
 public:
  explicit TFHCreateRegistryRecord(tCommonViewEditForm* Form);

 private:
  void UpdateButton();
  void hnd_PrepareRecord(TComEvent& Event);
  void hnd_Click(TComEvent& Event);

  TButton* button_;
};

// The list's commands "Сформировать регистрацию..." (the current record)
// and "Пакетное формирование регистраций..." (every record the list shows,
// when it shows more than one).
class TCreateRegistryRecordPlugIn : public TTableBrowserPlugIn {
  KALO_CLASS(TCreateRegistryRecordPlugIn, TTableBrowserPlugIn)
 public:
  explicit TCreateRegistryRecordPlugIn(TTableBrowserConnector* Connector);

  TAction* CreateAction() const { return create_; }
  TAction* BatchAction() const { return batch_; }

 private:
  void hnd_Update(TComEvent& Event);
  void hnd_Execute(TComEvent& Event);

  TAction* create_ = nullptr;
  TAction* batch_ = nullptr;
};

// The tool bar's command: the batch over the whole "PREDREG" table.
void BatchCreateRegistrationsFromPredReg(TCustomConnection* Connection);
