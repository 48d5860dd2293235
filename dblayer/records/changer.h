// The record changer: the object through which one record of one table is
// added, edited, copied or deleted. It keeps a change image of the record
// (a one-record tSimTable) into which the caller writes the new values,
// decides from its state and the table's rights which operation really
// takes place, fills the technical fields (entry and change dates and
// times, who entered, who is responsible, sound fields, the control sum
// last), writes through the table object, and restores its image when the
// surrounding application transaction is rolled back.
//
// Changers are made by CreateChanger (so that packages may supply or
// decorate them) and owned by the caller. Every changer is a subject of
// PChangerApp(), the process's list to which the end of an application
// transaction is announced (command 5, in list order).
//
// Over engine tables the record number becomes the physical one and an edit
// writes only when a field the caller wrote (editable bit) differs from the
// stored row; after such an edit every other changer of the same record
// takes the changed fields (command 4), at commit inside a transaction.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/exceptions/exceptions.h"
#include "lib/objects/subjects.h"

class tTable;
class tSimTable;
class TAKsTable;

// Operation codes.
inline constexpr uint16_t kOpAdd = 1;
inline constexpr uint16_t kOpEdit = 2;
inline constexpr uint16_t kOpCopy = 3;
inline constexpr uint16_t kOpDelete = 4;

// State flags.
inline constexpr uint16_t soaNormal = 0;
inline constexpr uint16_t soaFullControl = 0x0001;  // added here: a later add edits
inline constexpr uint16_t soaDelete = 0x0002;       // an edit deletes, an add does nothing
inline constexpr uint16_t soaRedraw = 0x0004;       // nothing is written
inline constexpr uint16_t soaPhysical = 0x0008;     // the number is a physical one
inline constexpr uint16_t soaInput = 0x0010;
inline constexpr uint16_t soaEdit = 0x0020;
inline constexpr uint16_t soaBad = 0x0040;
inline constexpr uint16_t soaDataChange = 0x0080;
inline constexpr uint16_t soaDataPreSet = 0x0100;
inline constexpr uint16_t soaItemAdded = 0x0200;
inline constexpr uint16_t soaWaitCommit = 0x0400;

// Kind mask of changers and of PChangerApp.
inline constexpr uint16_t kMaskChanger = 32;
// Message commands (kind mask 32). A "cleared" message (command and mask 0,
// answer the changer) tells the sender that nothing was done.
// 1: finish an edit; data: a buffer that receives the image's main key
// (cleared without a main key). A failure sets soaBad, clears and passes.
inline constexpr uint16_t kChangerFinishEdit = 1;
// 2: attach to the record whose main key is the data; cleared (state 0)
// when there is none.
inline constexpr uint16_t kChangerAttachByKey = 2;
// 3: add with the values preset in the image (soaDataPreSet meanwhile),
// then soaFullControl; the main key as for 1.
inline constexpr uint16_t kChangerAddPreset = 3;
// 4: take the fields marked in the data (one byte per field of the image,
// non-zero: changed) from the stored record (Synchronize).
inline constexpr uint16_t kChangerSynchronize = 4;
// 5: the surrounding transaction ended; data: one byte, committed.
inline constexpr uint16_t kChangerEndTransaction = 5;

// Application events around creation; data: tEvent_CreateChanger.
inline constexpr std::string_view kEvCreateOwnChanger = "8PNY7NZDB";
inline constexpr std::string_view kEvCreateDefaultChanger = "92FCDUHN3";
inline constexpr std::string_view kEvChangerCreated = "9F6QK0ZWV";
// Events on the changer.
inline constexpr std::string_view kEvSetTechFields = "CG1YMLAAS";  // data: uint8_t new record
inline constexpr std::string_view kEvChangerRefreshed = "K8X66JW9E";
inline constexpr std::string_view kEvChangerCommitted = "BDIJQT3BM";
inline constexpr std::string_view kEvChangerQuit = "DV833ARDE";  // leaves its physical record

class tChangerBase;

struct tEvent_CreateChanger {
  tTable* Table = nullptr;
  tChangerBase* Changer = nullptr;
};

class tChangerBase : public objlib::tSubject {
  KALO_CLASS(tChangerBase, objlib::tSubject)
 public:
  // A nil table raises a logged EError "Ошибка инициализации объекта
  // изменения данных: некорректная таблица". The table must outlive the
  // changer. Rights come from the table's TableFlag.
  explicit tChangerBase(tTable* table);
  // Frees the image and the stored image; leaves PChangerApp.
  ~tChangerBase() override;

  // Chooses the record: state := 0, record number := n (a position).
  void SetParams(int32_t n);
  // Chooses a physical record: state := soaPhysical, record number := n.
  void SetPhNumber(int32_t n);
  // Another number leaves the physical record held (ItemQuit) first.
  void SetNumber(int32_t n);
  // Flags without soaPhysical leave the physical record held (ItemQuit).
  void SetStateOfAdd(uint16_t flags);
  // The physical record number: the record number in physical mode; else
  // that of the logical position (moving the table there), -1 for none or
  // a table that is not an engine one.
  int32_t GetPhNumber();
  // Sends kEvChangerQuit and forgets the stored image.
  void ItemQuit();
  // Refreshes the table (in physical mode with the record joining its
  // selection) and returns the record's logical position there.
  int32_t FreshTable();
  // Refreshes an engine table's selection from what others wrote.
  void Touch();
  // Command 4: the fields marked in `changed` (one byte per field) are
  // taken from the stored record; kEvChangerRefreshed at once, or at commit
  // when inside a transaction (the image is kept for a roll-back). Right
  // after the changer's own edit, with nothing written to the table since,
  // the image already is the stored record and nothing is read.
  void Synchronize(const uint8_t* changed);

  // Prepares the image; refused operations raise "Запрещено изменение
  // данных". The caller then writes values into the image's record.
  virtual void Start_Change_Rec(uint16_t operation);
  virtual bool Main_Change_Rec(uint16_t operation) { return Can_Change_Rec(operation); }
  // Performs the real operation. Outside an application transaction the
  // changer then ends at once: committed when the write went through,
  // rolled back (and the error passed on) when it raised.
  virtual void Finish_Change_Rec(uint16_t operation);
  virtual bool Can_Change_Rec(uint16_t operation);
  virtual void Add_Rec();
  virtual void Edt_Rec();
  virtual void Del_Rec();
  // What a finish of `operation` will do in the present state (0: nothing).
  virtual uint16_t CovToRealOperation(uint16_t operation);

  // Sends kEvSetTechFields; the default fills the technical fields.
  void SetTechFields(bool newRecord);
  void default_dcSetTechFields(TComEvent& event);

  // The image's buffer kept aside (unless already kept) / put back / freed.
  bool StoreData();
  void RestoreData();
  void FreeStored();

  // Command 5.
  void EndTransaction(bool committed);

  tTable* Table() const { return table_; }
  tSimTable* Image() const { return image_; }
  uint16_t GetState() const { return state_; }
  int32_t RecordNumber() const { return recordNumber_; }
  int32_t LogicalPosition() const { return logicalPosition_; }
  int16_t KeyField() const { return keyField_; }
  uint8_t Rights = 0;  // bit 0 add and copy, bit 1 edit, bit 2 delete

 protected:
  void StandardDispatch(void* message) override;

 private:
  // The image of a cleared row (made the first time, with the own record's
  // attribute bits) or of the row at `position`.
  void FillImage(int32_t position);
  // Edit and delete: in physical mode the current row; else the row at the
  // logical position, whose physical number an engine table gives.
  void FillForChange();
  // The table as an engine table; nil for other tables.
  TAKsTable* EngineTable() const { return engine_; }
  // Commands 1 to 3; false when there is no main key to copy.
  bool CopyMainKey(objlib::tSMessage& message);
  void FinishByMessage(objlib::tSMessage& message, uint16_t operation);
  void AttachByKey(objlib::tSMessage& message);
  void Send(std::string_view id, void* data = nullptr);
  // The physical number of the record held, -1 for none.
  int32_t PhysicalNumber();
  // After an edit wrote data: command 4 with `changed_` to every other
  // changer of the same record (last created first), then to itself.
  void RefreshDuplicates();

  std::vector<char> stored_;
  bool hasStored_ = false;
  std::vector<uint8_t> changed_;  // the last edit's changed-field map
  // Set while the changer refreshes itself right after its own edit.
  bool ownWrite_ = false;
  // The image's technical fields, found once when the image is made.
  struct TechFields;
  std::unique_ptr<TechFields> tech_;
  TAKsTable* engine_ = nullptr;  // the table when it is an engine one
  int32_t recordNumber_ = 0;
  uint16_t state_ = soaNormal;
  tTable* table_;
  tSimTable* image_ = nullptr;
  int32_t logicalPosition_ = -1;
  int16_t keyField_ = 0;
};

// Events of tChanger, on the changer; data: uint16_t operation unless said.
inline constexpr std::string_view kEvStartChangeRec = "8KGLUGTM8";
inline constexpr std::string_view kEvFinishChangeRec = "8X800NBW0";
inline constexpr std::string_view kEvDoChangeRec = "99ZE6TU5S";
// The uniqueness check; data: uint8_t result, preset 1.
inline constexpr std::string_view kEvCheckCompaund = "2NLBPJME8";
// The uniqueness hook; data: tEvent_Compaund. Its default passes the record
// on as the application event kEvAppGetCompaund, where uniqueness rules,
// when a package brings them, answer.
inline constexpr std::string_view kEvGetCompaund = "8P62QTVAE";
inline constexpr std::string_view kEvAppGetCompaund = "9RY4Q7I6N";
// Clear the error state; no data.
inline constexpr std::string_view kEvChangerClear = "6XHSJKPYE";

// The uniqueness check failed (its message is empty).
class EChangerError : public ESException {
  KALO_EXCEPTION(EChangerError, ESException)
 public:
  EChangerError() : ESException(std::string()) {}
};

class tChanger;

// What the uniqueness hook answers: a root request over the table whose
// records would duplicate this one (the changer frees it; nil: no check),
// the error text for duplicates and flags (bit 0 marks the finding).
struct tEvent_Compaund {
  tChanger* Changer = nullptr;
  std::string Message;
  int32_t Flags = 0;
  TObject* Request = nullptr;
};

// What the last uniqueness check found: the duplicates (a result set), the
// request, its message and flags. The changer owns both objects.
struct tCompaundData {
  TObject* Result = nullptr;
  TObject* Request = nullptr;
  std::string Message;
  int32_t Flags = 0;
};

// How the check runs a hook's request: narrows it to records other than
// physical record `exclude` (-1: none excluded), applies it and answers the
// records found (a new result set, nil when the request gave none) and
// their number. The request layer installs it; its failures pass on.
struct tCompaundFound {
  TObject* Result = nullptr;
  int32_t Count = 0;
};
using TCompaundSearchProc = tCompaundFound (*)(TObject* request, int32_t exclude);
extern TCompaundSearchProc CompaundSearchProc;

// Options of tChanger.
inline constexpr uint8_t kChangerNoUniqueCheck = 0x01;  // service tables
inline constexpr uint8_t kChangerDateKeeper = 0x02;     // keeps its record's change date
inline constexpr uint8_t kChangerMustChange = 0x04;     // the keeper must write it
inline constexpr uint8_t kChangerFreezeMust = 0x08;     // the must-change bit stays as it is

// The changer with bus events around start and finish (so that packages add
// work to every change), a uniqueness check and an error state: once an
// error code is set, every add, edit or copy fails with EChangerError until
// Clear.
//
// The change-date keeper: a changer of a record with a main key and the
// fields "ДатаИзмен.", "ВремяИзмен" and "Ответств." in a database opened
// with the change-date flag (bit 0 of its open flag) keeps that record's
// change date. After every change through a changer of a database opened
// without the flag, the most recently created keeper is marked; a marked
// keeper still on its physical record writes the date and time when freed.
class tChanger : public tChangerBase {
  KALO_CLASS(tChanger, tChangerBase)
 public:
  explicit tChanger(tTable* table);
  // Frees the compound data; a marked keeper first writes its record's
  // change date (a failure is logged: a destructor passes nothing on).
  ~tChanger() override;

  // Through kEvStartChangeRec; the default runs the base start.
  void Start_Change_Rec(uint16_t operation) override;
  // Through kEvFinishChangeRec; the default checks uniqueness for adds,
  // edits and copies (unless kChangerNoUniqueCheck), then DoChangeRec.
  void Finish_Change_Rec(uint16_t operation) override;
  // Through kEvDoChangeRec; handlers on the changer run before the default,
  // the base finish.
  void DoChangeRec(uint16_t operation);
  // Through kEvCheckCompaund: true when no duplicate exists.
  bool CompaundOk();
  void GetCompaund(tEvent_Compaund& data);
  void SetError(int16_t code);
  // Through kEvChangerClear: result flags and error code reset.
  void Clear();

  // The must-change bit; set or cleared only in physical mode and unless
  // kChangerFreezeMust is set.
  void SetMustChange(bool flag);
  bool GetMustChange() const { return Options & kChangerMustChange; }
  // A keeper in physical mode with an image and marked.
  bool IsDateTimeChangeNeed() const;
  // Writes today's date and the time into the change fields (editable) and
  // finishes an edit through the base finish, without the finish events.
  void ChangeDateTime();

  void hnd_StartChangeRec(TComEvent& event);
  void hnd_FinishChangeRec(TComEvent& event);
  void hnd_DoChangeRec(TComEvent& event);
  void hnd_CheckCompaund(TComEvent& event);
  void hnd_GetCompaund(TComEvent& event);
  void hnd_Clear(TComEvent& event);

  uint8_t ResultFlags = 0;  // bit 0 an error code is set
  uint8_t Options = 0;
  int16_t ErrorCode() const { return errorCode_; }
  // What the last check found; nil when nothing is kept.
  const tCompaundData* CompaundData() const { return compaund_; }

 private:
  void FreeCompaund();
  // After a change: marks the latest keeper unless this changer's database
  // keeps change dates itself or this is a keeper.
  void MarkKeeper(uint16_t operation);

  int16_t errorCode_ = 0;
  tCompaundData* compaund_ = nullptr;  // owned
  bool changeDateModel_ = false;       // the database was opened with the flag
};

// The process's list of changers (made at first use, with the handler that
// passes the end of each application transaction on to them).
objlib::tMaster* PChangerApp();

// The changer of a table, made through the creation events (a handler of
// kEvCreateOwnChanger may supply one; else kEvCreateDefaultChanger, whose
// default makes a tChanger), then announced with kEvChangerCreated. The
// caller owns it; an exception frees what was made.
tChangerBase* CreateChanger(tTable* table);
