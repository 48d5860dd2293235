// The record card: one record of a table viewed (tViewForm) or edited
// (tDataChangeForm) on a form built from one stored layout, a work space
// above a bottom panel that reads "Запись: N из M" with the scrolling
// arrows, the insert and cancel buttons and the save-or-close button. The
// card scrolls through the browse dataset (DataSource_Scrolling) while its
// main data source (DataSource) shows the record's own dataset; every
// reaction is installed on the bus here, by the creation routines
// (card_builder.h) and by form handlers (card_handler.h).
//
// Open cards answer one question on the application list: is this record
// open in another card. A card asks it when it becomes visible and after
// each scroll, and says so, but stays open.
#pragma once

#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"

class TDBNavigator;
enum TNavigateBtn : uint8_t;
class TIdleClient;
class TPanel;
class TScrollBox;
class tCommonViewEditForm;

// The card's stored layout in this library (FormsModule).
inline constexpr char kViewEditFormLayout[] = "{F345BB05-E2CA-467B-91B0-FC0D5A787D1C}";

// Is the current record of DataSet open in another card (application;
// data: TEvent_AskRecordOpen). Every card answers; the first yes ends it.
inline constexpr std::string_view kEvAskRecordOpen = "92KFW3UM4";
struct TEvent_AskRecordOpen {
  TCustomForm* Form = nullptr;  // the asking card, or nil
  TDataSet* DataSet = nullptr;
  bool Opened = false;
};
// Save and load the card's own layout (application; data: the card).
inline constexpr std::string_view kEvSaveEditFormLayout = "9QATI1ZNC";
inline constexpr std::string_view kEvLoadEditFormLayout = "A327O8HX4";

// A card asked to show one record only (a new registration): on the browse
// or main dataset, it takes the scrolling and the record-number box away.
inline constexpr char kSingleRecordCardAttr[] = "VERDYQFY";

inline constexpr char _SRecordAlreadyOpened[] = "Карточка этой записи уже открыта!";

// Keeps the bottom panel on the browse dataset's position.
class tDataChangeForm_DataLink : public TDataLink {
  KALO_CLASS(tDataChangeForm_DataLink, TDataLink)
 public:
  explicit tDataChangeForm_DataLink(tCommonViewEditForm* Form) : Form(Form) {}
  tCommonViewEditForm* Form;

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
};

class tCommonViewEditForm : public TForm {
  KALO_CLASS(tCommonViewEditForm, TForm)
 public:
  // Loads the stored layout into the new card; a damaged layout raises
  // its error and nothing is left behind.
  tCommonViewEditForm(TComponent* AOwner, int Dummy);
  ~tCommonViewEditForm() override;

  TDataSource* DataSource = nullptr;
  TDataSource* DataSource_Scrolling = nullptr;
  TEdit* Edit_RecNo = nullptr;
  TEdit* RecordCount = nullptr;
  TButton* Button = nullptr;
  TDBNavigator* DBNavigator_Scrolling = nullptr;
  TDBNavigator* DBNavigator_Editting = nullptr;
  // The control shown in WorkSpace; nil until set. A layout stands on a
  // page that scrolls its height when the screen is lower than the layout
  // (ContentsPage); a scroll box of its own stands in WorkSpace itself.
  TWinControl* Contents = nullptr;
  TScrollBox* ContentsPage = nullptr;
  TWinControl* LastFocused = nullptr;
  TPanel* WorkSpace = nullptr;
  TPanel* ControlPanel = nullptr;

  TDataSet* MainDataSet() const { return DataSource->DataSet(); }
  TDataSet* ScrollingDataSet() const { return DataSource_Scrolling->DataSet(); }

  // Control fills WorkSpace (through ContentsPage) and the card grows to
  // fit (nothing for nil or the contents it has).
  void SetContents(TWinControl* Control);
  void onSaveLayout(TObject* Sender);
  void onLoadLayout(TObject* Sender);
  // Unless the main dataset is inserting: when another card shows its
  // record, says so (the card stays open).
  void CheckRecordOpened();
  void SetupScrollingDataSetHandler(TDataSet* DataSet, bool Install);
  // The record-number box: without Apply it shows the current number again
  // ("0" for an empty dataset), selected; with Apply its number becomes the
  // browse dataset's, and a number that is no record, or the current one,
  // beeps and is shown back.
  void ChangeRecNo(bool Apply);
  // The bottom panel from the browse dataset.
  void UpdateRecordNumber();

 private:
  friend class tDataChangeForm_DataLink;
  void hnd_RecNoKeyPress(TComEvent& event);
  void hnd_RecNoMessage(TComEvent& event);
  void hnd_FormCloseKey(TComEvent& event);
  void hnd_AskRecordOpen(TComEvent& event);
  void hnd_Show(TComEvent& event);
  void hnd_AfterScroll(TComEvent& event);
  void hnd_AfterOpen(TComEvent& event);
  void ScrollingDataSetAppears(TDataSet* DataSet, bool Appears);
  void FocusOutOfPageControl();
  void ScrolledOnRecord();

  tDataChangeForm_DataLink* DataLink = nullptr;
};

// The edit card: posts before scrolling or inserting, saves with its
// button, posts on OK and cancels on Cancel when it closes, and keeps its
// caption and button text on the main dataset's state at idle time.
class tDataChangeForm : public tCommonViewEditForm {
  KALO_CLASS(tDataChangeForm, tCommonViewEditForm)
 public:
  explicit tDataChangeForm(TComponent* AOwner);
  ~tDataChangeForm() override;
  TIdleClient* IdleCaptions() const { return IdleCaptions_; }
  // The caption from the command the card now performs, the button's text
  // from the main dataset's state.
  void UpdateCaptionsByState();
  // The first control of the main data source's links to that field that
  // takes the focus; false when none does.
  bool TryFocusFieldControl(const std::string& FieldName);

 private:
  void hnd_DataEvent(TComEvent& event);
  void PostBeforeMove(TObject* Sender, TNavigateBtn Button);
  void hnd_ButtonClick(TComEvent& event);
  void hnd_SetDataSet(TComEvent& event);
  void hnd_Close(TComEvent& event);
  TIdleClient* IdleCaptions_ = nullptr;
};

// The view card: its button reads "Закрыть" and closes with Cancel.
class tViewForm : public tCommonViewEditForm {
  KALO_CLASS(tViewForm, tCommonViewEditForm)
 public:
  explicit tViewForm(TComponent* AOwner);
};

inline constexpr char _SRecordOpenedCannotDelete[] =
    "Запись не может быть удалена, поскольку она уже открыта!";

// Asks kEvAskRecordOpen for the current record of DataSet.
bool AskRecordOpen(TCustomForm* Form, TDataSet* DataSet);
// Before a deletion: when a card other than Form shows the record, says so
// and raises EAbort (the deletion is cancelled).
void CheckDeleteRecordAvailable(tCommonViewEditForm* Form, TDataSet* DataSet);
// Edit, insert and set-key.
bool IsDataSetInEditState(TDataSet* DataSet);
