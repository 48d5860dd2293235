// The duplicate dialog of the registration's creation: records already in
// the database that may be the person or document of a pre-registration
// are offered in a stored frame inside the framework's simple dialog. The
// frame's edit frame "DBEditFrame_Duplicate" chooses among exactly the
// candidates; "Назад" cancels the whole creation, "Продолжить формирование
// регистрации" continues with the chosen record, or with none when the user
// cleared the choice (a new record is then made). The document dialog may
// also show the document's owner ("DBEditFrame_LinkToOwner"), who then
// becomes the person of the registration.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"
#include "uiframework/datasets/value_notifiers.h"

class TComponent;
class TCustomConnection;
class TCustomForm;
class TDataSet;
class TDBObjectChoice;
class TField;

// Every window the creation opens (duplicate dialogs, record cards) is
// announced on the application list; data: the window as a TCustomForm*,
// passed by address.
inline constexpr std::string_view kEvCreateRegistryWindowShown = "B74UQP080";

inline constexpr char _SDuplicateCaption[] = "Обнаружено дублирование";
inline constexpr char _SDuplicateContinue[] = "Продолжить формирование регистрации";
inline constexpr char _SDuplicateBack[] = "Назад";
// The name of the candidates' request in the choice's request list.
inline constexpr char kDuplicateCandidatesRequest[] = "DuplicateCandidates";

inline constexpr char kDuplicatePersonFrame[] = "{00F3787E-F3DC-4CE7-81C5-389D3303552B}";
inline constexpr char kDuplicatePersonRFFrame[] = "{74F37189-9E9A-4B13-83EF-B405DAE8C573}";
inline constexpr char kDuplicateDocumentFrame[] = "{3A814BE9-F9AD-4566-B4EE-CA109C834FD1}";
inline constexpr char kDuplicateDocumentRFFrame[] = "{0BCB91C1-20D8-431B-9645-4CA7F529777F}";

class TDuplicateRecordSelector : public TSBaseClass {
  KALO_CLASS(TDuplicateRecordSelector, TSBaseClass)
 public:
  // Frame: the layout id of the dialog's frame; its "DataSource" shows a
  // memory dataset whose fields Connection's schema describes (the
  // connection must outlive the selector).
  TDuplicateRecordSelector(TCustomConnection* Connection, const std::string& Frame);

  // Shows the records of Table that Limits select as the candidates, First
  // chosen. True when the user continued; Chosen is then the chosen key,
  // Null when the choice was cleared. A frame without an object choice in
  // "DBEditFrame_Duplicate" breaks the contract.
  bool Select(const std::string& Table, const std::string& Limits, int32_t First, Variant& Chosen);

 protected:
  // Called when the dialog is built and the dataset holds the new record,
  // before it is shown.
  virtual void Prepare() {}
  // Called after the user continued and the record was posted.
  virtual void Finish() {}

  TCustomConnection* connection_;
  TComponent* frame_ = nullptr;  // while the dialog lives
  TDataSet* data_ = nullptr;
  TDBObjectChoice* choice_ = nullptr;
  std::string keyField_;

 private:
  void hnd_CloseQuery(TComEvent& Event);

  std::string frameId_;
};

// The person's dialog: a record opened from its choice is not export-locked.
class TDuplicatePersonSelector : public TDuplicateRecordSelector {
  KALO_CLASS(TDuplicatePersonSelector, TDuplicateRecordSelector)
 public:
  // Russian picks the frame of "PERS_RF".
  TDuplicatePersonSelector(TCustomConnection* Connection, bool Russian);

 protected:
  void Prepare() override;
};

// The document's dialog; with its owner frame the owner follows the chosen
// document and cannot be cleared from the keyboard.
class TDuplicateDocumentSelector : public TDuplicateRecordSelector {
  KALO_CLASS(TDuplicateDocumentSelector, TDuplicateRecordSelector)
 public:
  TDuplicateDocumentSelector(TCustomConnection* Connection, bool Russian);

  // Select, with Person the person key that a set owner replaces.
  bool SelectDocument(const std::string& Limits, int32_t First, Variant& Chosen, int32_t& Person);

 protected:
  void Prepare() override;
  void Finish() override;

 private:
  // The owner's list and value: the owners of the document in Field.
  void OwnerFollows(TField* Field);
  void DocumentChanged(TField* Field, const Variant& Previous, TChangeType Type);
  void hnd_OwnerResetControl(TComEvent& Event);
  // The owner's choice (made anew with every reset of its control).
  void TakeOwnerChoice();
  void hnd_OwnerKey(TComEvent& Event);

  bool russian_;
  int32_t* person_ = nullptr;
  TDBObjectChoice* ownerChoice_ = nullptr;
  TComponent* ownerFrame_ = nullptr;
  std::string ownerField_;
};
