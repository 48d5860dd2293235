// The record copier of registration cards: a corrected or prolonged
// registration starts as a copy of the current one, written in one
// transaction with its detail rows, and the card moves onto the copy as onto
// a record already posted ahead of its own post. The checks that a card
// runs before it copies (an earlier registration accepted, a departure not
// too old, a document still valid, an organisation and an address still
// actual) are here too, for the cards to combine as each needs.
#pragma once

#include <string>
#include <vector>

#include "app/common/field_snapshots.h"
#include "platform/rtl/variant.h"
#include "uiframework/forms/cards/card_handler.h"

class TControl;

inline constexpr char _SProlongNotSent[] =
    "Продление пребывания не выполнено, так как сведения о текущей регистрации в МВД не переданы "
    "или не приняты (отказано в приёме).";
inline constexpr char _SProlongNoDeparture[] = "Укажите дату и время убытия %s.";
inline constexpr char _SProlongTooLate[] =
    "Продление пребывания не выполнено.\r\nПродление возможно не позднее %d %s после указания "
    "данных об убытии для текущей регистрации.";

class TFHRecordCopierBase : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHRecordCopierBase, TCommonViewEditFormHandler)
 public:
  // A click on Button runs Execute. KeyFieldName: the key of the card's
  // table. Button lives as long as the card.
  TFHRecordCopierBase(tCommonViewEditForm* Form, std::string KeyFieldName, TControl* Button);

  // Posts a card in input, reads the old key, CheckCopy, then in one
  // transaction over GetLockedTables: the copy inserted into an empty
  // dataset of the card's table with GetCopiedValues, force-posted while it
  // carries kNoDuplicateControlAttr, its details copied (CopyDetails), and the
  // card moved onto it in pre-posted mode. Any failure rolls the whole copy
  // back and passes on; the card stays on the old record. A copier that
  // asks first overrides it and calls this one. When the card then drops
  // the copy (its pre-posted record cancelled), the detail rows that
  // CopyDetailRecords wrote for it go first, as they would keep the copy.
  virtual void Execute();

  TControl* Button() const { return button_; }
  const std::string& KeyFieldName() const { return keyFieldName_; }
  const Variant& OldKey() const { return oldKey_; }
  const Variant& NewKey() const { return newKey_; }
  // The dataset of the copy while Execute writes it; nil otherwise.
  TDataSet* CopyDataSet() const { return copyDataSet_; }

 protected:
  // Every field of the current record that the user may enter or edit.
  virtual TFieldValues GetCopiedValues();
  // Each value into the copy's field of the same name.
  virtual void AssignCopiedValues(const TFieldValues& Values);
  // May abort with a message; the default requires by contract that no
  // copy is running.
  virtual void CheckCopy();
  virtual std::vector<std::string> GetLockedTables() = 0;
  // Copies the detail rows to the new key; nothing by default.
  virtual void CopyDetails() {}
  // Starts the copy's record; inserts by default.
  virtual void InsertCopy();

  // The rows of TableName that RequestText selects, in their order, copied
  // into new rows of the same table whose key field (KeyFieldName) holds
  // the new key.
  void CopyDetailRecords(const std::string& TableName, const std::string& RequestText);
  // Before a prolongation: the current registration was sent (a row of
  // ProtocolTable with the old key; without "КодРегТер" one still awaiting
  // its answer, "ДатаОбраб" empty), DepartureField is set, and today is at
  // most "ПродлПреб" days of the configuration after the departure. A
  // failure is shown as a warning and ends the command silently (EAbort).
  // PersonText names the guest in the departure message.
  void CheckPreviousRegistration(const std::string& ProtocolTable,
                                 const std::string& DepartureField, const std::string& PersonText);
  // The DOCUMENT row that DocumentField names has a "СрокДейств" before
  // today. Missing: there is no such row (the answer is then false).
  bool IsDocumentExpired(const std::string& DocumentField, bool& Missing);

 private:
  void hnd_Click(TComEvent& Event);
  void hnd_BeforeDelete(TComEvent& Event);
  void WriteCopy();

  TControl* button_;
  std::string keyFieldName_;
  Variant oldKey_;
  Variant newKey_;
  TDataSet* copyDataSet_ = nullptr;
  // The tables whose rows CopyDetailRecords wrote for the copy newKey_.
  std::vector<std::string> detailTables_;
};

// The copier of registration cards: its button is enabled while the card
// may change its record (at creation and at every record preparation), and
// a copy requires that.
class TFHRegistryCopierBase : public TFHRecordCopierBase {
  KALO_CLASS(TFHRegistryCopierBase, TFHRecordCopierBase)
 public:
  TFHRegistryCopierBase(tCommonViewEditForm* Form, std::string KeyFieldName, TControl* Button);

  // Enables the button by CanCopy. A card calls it once its copier is
  // made, as the constructor cannot ask a descendant's CanCopy.
  void UpdateButton();
  // "КодОрганиз" is set and no actual COMPANY row ("КодАктЗап" 1) has it.
  bool IsOrganizationObsolete();
  // "АдрРегистр" is set and no actual ADDR_REG row ("КодАктуал" 1) has it
  // as "КодАдреса".
  bool IsAddressObsolete();

 protected:
  // The card is not view-only.
  virtual bool CanCopy();
  void CheckCopy() override;

 private:
  void hnd_PrepareRecord(TComEvent& Event);
};
