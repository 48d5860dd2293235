// The meaning edit: a related record is chosen by typing its meaning (a
// text field of the related table, such as a name) instead of its key. The
// edit is bound to the key field of the edited record and shows the meaning
// of the current key; while the user types, a look-up list of at most 20
// matching records drops down under it (TEditLineDSListPopupCtrl), and
// leaving it with typed text that was not picked looks the text up once
// more: it must name exactly one record.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/forms/input/meaning_lookup.h"

class TCustomConnection;
class TIdleClient;
class TEditLineDSListPopupCtrl;
class QListWidget;
class QKeyEvent;
class TRequestList;

// On the edit: open the list (fill and show it when not open).
inline constexpr std::string_view kEvMeaningEditOpenList = "H387858DC";
// On the edit: look typed text up (data: TEvent_MeaningEdit_GetMeanStrKeyVPair;
// default: Error "Запись не найдена").
inline constexpr std::string_view kEvMeaningEditGetMeanStrKeyVPair = "9YGZ3W7XC";
// On the edit: the user left it.
inline constexpr std::string_view kEvMeaningEditExited = "3Z2JQC3DS";
// Edit attributes: present while the edit changes its own text; the message
// of the last failed look-up (the chooser's check reports it).
inline constexpr std::string_view kAttrMeaningProgrammatic = "KPMZ3RY8W";
inline constexpr std::string_view kAttrMeaningLookupError = "9ZMCZAX4H";
// The project setting whether any word of a meaning may match.
inline constexpr char kMultiMeaningConfig[] = "MultiMeaningStr";

inline constexpr char _SMeaningRecordNotFound[] = "Запись не найдена";

struct TEvent_MeaningEdit_GetMeanStrKeyVPair {
  std::string MeanStr;
  Variant Key;
  std::string FoundMean;
  std::string Error;
};

// What a meaning field control offers its chooser.
class IMeaningFieldControl {
 public:
  virtual ~IMeaningFieldControl() = default;
  // A format with one "%s" for the typed text; empty: the built-in masks.
  virtual std::string GetSearchMask() const = 0;
  virtual void SetSearchMask(const std::string& Value) = 0;
  // The related table's field shown in the list; empty: the meaning field.
  virtual std::string GetListFieldName() const = 0;
  virtual void SetListFieldName(const std::string& Value) = 0;
  // Pixels; 0 or less: the edit's width.
  virtual int32_t GetListWidth() const = 0;
  virtual void SetListWidth(int32_t Value) = 0;
  // Milliseconds of the user's inactivity before the list opens.
  virtual int32_t GetInputDelay() const = 0;
  virtual void SetInputDelay(int32_t Value) = 0;
  // Milliseconds before an open list follows the text.
  virtual int32_t GetRefreshDelay() const = 0;
  virtual void SetRefreshDelay(int32_t Value) = 0;
};

class TPenGlyph;

class TDBMeaningEdit : public TEdit, public IMeaningFieldControl {
  KALO_CLASS(TDBMeaningEdit, TEdit)
 public:
  // Use CreatePopupCtrlEdit.
  TDBMeaningEdit(TComponent* AOwner, const std::string& TableName, const std::string& KeyName,
                 const std::string& MeaningFieldName);
  ~TDBMeaningEdit() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value) { link_->SetDataSource(Value); }
  void SetDataField(const std::string& Value) { link_->SetFieldName(Value); }
  TField* Field() const { return link_->Field(); }
  TFieldDataLink* DataLink() const { return link_.get(); }
  const std::string& TableName() const { return table_; }
  const std::string& KeyName() const { return key_; }
  const std::string& MeaningFieldName() const { return meaning_; }
  // The key the shown text stands for (Null: none) and that text.
  const Variant& KeyValue() const { return keyValue_; }
  const std::string& LastText() const { return lastText_; }
  bool ListShown() const { return listShown_; }
  // The pen at the right end is shown.
  bool PenShown() const;
  TEditLineDSListPopupCtrl* List() const { return list_; }
  // The message of the last failed look-up, empty when there was none.
  std::string LookupError();

  std::string GetSearchMask() const override;
  void SetSearchMask(const std::string& Value) override;
  std::string GetListFieldName() const override;
  void SetListFieldName(const std::string& Value) override;
  int32_t GetListWidth() const override { return listWidth_; }
  void SetListWidth(int32_t Value) override { listWidth_ = Value; }
  int32_t GetInputDelay() const override { return inputDelay_; }
  void SetInputDelay(int32_t Value) override { inputDelay_ = Value; }
  int32_t GetRefreshDelay() const override { return refreshDelay_; }
  void SetRefreshDelay(int32_t Value) override { refreshDelay_ = Value; }

  // Shows (text, key) as the edit's choice and puts the key into the field.
  void Store(const std::string& Text, const Variant& Key);

  bool WidgetEvent(QEvent* Event) override;
  // Answers CM_GETDATALINK with the field data link.
  void WndProc(TMessage& Message) override;

 private:
  friend class TEditLineDSListPopupCtrl;
  friend TDBMeaningEdit* CreatePopupCtrlEdit(TComponent*, TCustomConnection*, const std::string&,
                                             const std::string&, const std::string&, TRequestList*);
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  // The look-up on leaving.
  void UpdateData(TObject* Sender);
  void DoRefresh();
  // Shows the meaning of the field's key when it may be stale.
  void RefreshMeaning();
  // Sets the text as the edit's own change.
  void SetOwnText(const std::string& Text);
  // Puts the dataset into editing before a key changes the text; false when
  // the dataset refuses (the key is then swallowed).
  bool BeginTyping();
  void UserChanged();
  // A key while the list is open; true when the list took it.
  bool ListKey(QKeyEvent* Key);
  void UpdatePen();
  void hnd_LinkReadOnlyChange(TComEvent& event);

  std::string table_, key_, meaning_;
  Owned<TFieldDataLink> link_;
  TIdleClient* refresher_ = nullptr;          // owned
  TEditLineDSListPopupCtrl* list_ = nullptr;  // owned
  bool needRefresh_ = true;
  Variant keyValue_ = Variant::MakeNull();
  std::string lastText_;
  bool editGuard_ = false;
  bool listShown_ = false;
  int32_t listWidth_ = 0;
  int32_t inputDelay_ = 1000;
  int32_t refreshDelay_ = 500;
  std::unique_ptr<TPenGlyph> pen_;
  // Between taking and losing the focus (an inactive window's edit too).
  bool focused_ = false;
};

// The look-up list under a meaning edit: a popup window that closes by
// itself on a click outside it, while the edit keeps all keys.
class TEditLineDSListPopupCtrl : public TSBaseClass {
  KALO_CLASS(TEditLineDSListPopupCtrl, TSBaseClass)
 public:
  TEditLineDSListPopupCtrl(TDBMeaningEdit* Edit, TCustomConnection* Connection);
  ~TEditLineDSListPopupCtrl() override;

  TMeaningSearch& Search() { return *search_; }
  // The list control (its lines and selection).
  QListWidget* ListControl() const;
  QWidget* Popup() const;
  bool Visible() const;
  // The wanted height: the item height times (10 or 20 lines + 3).
  int32_t GetListHeight() const;
  // Fills the lines for the edit's text; the first line is selected.
  void FillList();
  // Shows the list under the edit.
  void ShowList();
  // Shows the filled list, unless it has no line.
  void ShowFilledList();
  // Closes the list; with Accept stores the selected record (refused on an
  // empty list and on the more-records line: nothing happens then).
  void CloseList(bool Accept);
  // The process's current open list, nil when none is open.
  static TEditLineDSListPopupCtrl* Current();
  // Stops both timers.
  void StopTimers();

 private:
  friend class TDBMeaningEdit;
  void TextChanged(bool UserChange);
  void DoActivate();
  void DoRefreshList();
  void hnd_OpenList(TComEvent& event);
  void hnd_GetMeanStrKeyVPair(TComEvent& event);
  void hnd_Exited(TComEvent& event);
  void PopupHidden();

  TDBMeaningEdit* edit_;
  std::unique_ptr<TMeaningSearch> search_;
  std::vector<TDSListItemInfo> items_;
  struct TPopupParts;
  std::unique_ptr<TPopupParts> parts_;
  std::string highlight_;
  int32_t itemCount_ = 0;                   // record lines
  TIdleClient* activationTimer_ = nullptr;  // owned
  TIdleClient* refreshTimer_ = nullptr;     // owned
};

// The edit (owned by Owner) with its list (owned by the edit): exact
// meanings first, any word of a meaning as the project's setting
// "MultiMeaningStr" says (true when absent), the delays from the setting
// "ВрАктивИнкМс" (1000 when absent; the list follows the text after half of
// it); RequestList (not owned) restricts the records offered. When the list
// cannot be made the edit is freed and the error passes on.
TDBMeaningEdit* CreatePopupCtrlEdit(TComponent* Owner, TCustomConnection* Connection,
                                    const std::string& TableName, const std::string& KeyName,
                                    const std::string& MeaningFieldName,
                                    TRequestList* RequestList = nullptr);
