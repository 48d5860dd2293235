// Text boxes: small dockable windows that show one text field of a table's
// current record beside the work, edited and saved there, and refreshed at
// idle time while the user is elsewhere. The field is shown by an edit
// frame (whose document frame builds the text view); the window takes the
// view's toolbars into its own dock and leads the view's menu with Save and
// Cancel.
#pragma once

#include <string>
#include <vector>

#include "platform/widgets/forms.h"
#include "uiframework/forms/browser/abstract_db_form_factory.h"

class TAction;
class TDBEditFrame;
class TIdleClient;
class TTableDataSource;
class TTBXDock;
class TTBXPopupMenu;

inline constexpr char _STextChangedSave[] = "Текст был изменён. Записать?";
inline constexpr char _SNewWindowCaption[] = "Введите новый заголовок";

// The refresh period of text boxes: "ЧастотаОбн" seconds, 60 without it.
int32_t TextBoxRefreshPeriod();

class TTextFrame : public TFrame {
  KALO_CLASS(TTextFrame, TFrame)
 public:
  TTextFrame(TComponent* AOwner, TDataSource* DataSource);
  ~TTextFrame() override;

  TDBEditFrame* DBEditFrame() const { return editFrame_; }
  TTBXDock* Dock() const { return dock_; }
  TTBXPopupMenu* PopupMenu() const { return popup_; }
  TDataSet* GetDataSet() const;
  TDataSource* GetDataSource() const;
  std::string GetFieldName() const;
  void SetFieldName(const std::string& Value);
  // Moves the toolbars of the field's view into the dock and puts Save and
  // Cancel at the top of its menu (at idle time after the view changed).
  void IdleMoveToolBars();

 private:
  // Save posts; Cancel drops the edit unless a field other than the
  // frame's own changed (that change is kept, the edit goes on).
  void hnd_Action_Execute(TComEvent& event);
  void hnd_Action_Update(TComEvent& event);
  void hnd_DBEditFrame_ResetControl(TComEvent& event);
  TDBEditFrame* editFrame_;
  TTBXDock* dock_;
  TTBXPopupMenu* popup_;
  TIdleClient* moving_;  // owned
};

class TTextBox : public TTextFrame {
  KALO_CLASS(TTextBox, TTextFrame)
 public:
  explicit TTextBox(TComponent* AOwner);
  std::string TableName() const;
  void SetTableName(const std::string& Value);
  TCustomConnection* Connection() const;
  void SetConnection(TCustomConnection* Value);
  TTableDataSource* GetTableDataSource() const { return tableSource_; }
  // Refreshes a dataset in browse state, keeping its record.
  void DoRefresh();
  // As DoRefresh, but nothing while the focus is in the text.
  void DoIdleRefresh();
  // A changed text is posted after the user's Yes, else cancelled; a
  // record that names a missing master through a constrained preset is
  // cancelled without asking.
  void SaveTextWithPrompt();

 private:
  void hnd_DBEditFrame_Enter(TComEvent& event);
  void hnd_Requery(TComEvent& event);
  TTableDataSource* tableSource_;
};

// A window around one text frame.
class TTextForm : public TForm {
  KALO_CLASS(TTextForm, TForm)
 public:
  TTextForm(TComponent* AOwner, TDataSource* DataSource);
  TTextForm(TComponent* AOwner, TTextFrame* TextFrame);
  TTextFrame* GetTextFrame() const { return frame_; }
  TDataSet* GetDataSet() const { return frame_->GetDataSet(); }
  TDataSource* GetDataSource() const { return frame_->GetDataSource(); }
  std::string GetFieldName() const { return frame_->GetFieldName(); }
  void SetFieldName(const std::string& Value) { frame_->SetFieldName(Value); }

 protected:
  // Frame becomes the window's client and its active control.
  void Adopt(TTextFrame* Frame);

 private:
  void FocusText(TObject*);
  TTextFrame* frame_ = nullptr;
};

class TTextBoxForm : public TTextForm {
  KALO_CLASS(TTextBoxForm, TTextForm)
 public:
  TTextBoxForm() : TTextBoxForm(nullptr) {}
  explicit TTextBoxForm(TComponent* AOwner);
  TTextBox* GetTextBox() const { return static_cast<TTextBox*>(GetTextFrame()); }
  std::string GetTableName() const { return GetTextBox()->TableName(); }
  void SetTableName(const std::string& Value) { GetTextBox()->SetTableName(Value); }
  TCustomConnection* GetConnection() const { return GetTextBox()->Connection(); }
  void SetConnection(TCustomConnection* Value);

 private:
  void hnd_CreateFactory(TComEvent& event);
  void hnd_CloseQuery(TObject*, bool& CanClose);
  void hnd_Action_RenameWindowCaptionExecute(TObject*);
};

// Registers the text box's stored factory (true; false does nothing).
void InstallTextBoxes(bool Install);

// A text box form made dockable; freed when that fails.
TTextBoxForm* BuildDockableTextBoxForm(TComponent* Owner);

class TTextBoxFormFactory : public TAbstractDBFormFactory {
  KALO_CLASS(TTextBoxFormFactory, TAbstractDBFormFactory)
 public:
  TTextBoxFormFactory() : TTextBoxFormFactory(nullptr) {}
  explicit TTextBoxFormFactory(TComponent* Owner);
  // Captured from a live form, with its field name.
  TTextBoxFormFactory(TComponent* Owner, TTextBoxForm* Form);
  std::string FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& Value) { fieldName_ = Value; }
  TTextBoxForm* GetForm() const;
  TDataSet* GetDataSet() override;
  TDataSource* GetDataSource() override;
  // "TextBoxRequest".
  std::vector<std::string> GetRequestsNames() override;
  void SetupForm(TCustomConnection* Connection, double XScale, double YScale) override;

 private:
  std::string fieldName_;
};
