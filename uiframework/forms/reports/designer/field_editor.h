// The report field editor: one modal dialog in which every report field is
// made and changed. It shows the field's kind, name, print parameters and
// print control, and a data-source frame of the kind's own. The editor
// never changes the field it is given: accepting builds a new field of the
// chosen kind from the dialog (the caller puts it in place), cancelling
// builds nothing. The rules it applies (kinds, presets, lists, checks) are
// uiframework/reports/field_kinds.h.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "uiframework/reports/field_kinds.h"

class TButton;
class TComboBox;
class TCheckBox;
class TControl;
class TCustomEdit;
class TEdit;
class TForm;
class TFrame;
class TGroupBox;
class TWinControl;
class tReportDesigner;
class tReportFieldDesigner;

inline constexpr char kFieldEditorLayout[] = "{254FC129-EA4E-4F00-86D3-121DDECE4176}";

// A node chooser: the chosen node (may be nil), shown by name in an edit
// and chosen in the node window through a button. The button and the edit
// belong to a frame that may go before the chooser does.
class tNodeHandler : public TSBaseClass {
  KALO_CLASS(tNodeHandler, TSBaseClass)
 public:
  explicit tNodeHandler(tFDItem* Node) : node_(Node) {}
  ~tNodeHandler() override;

  // The button's click opens the node window; the edit shows the node.
  void Setup(TButton* Button, TCustomEdit* Edit, tReportFieldDesigner* Editor);
  tFDItem* Node() const { return node_; }
  // Takes Node and shows it (no change callback).
  void SetNode(tFDItem* Node);
  // The node window over the report's nodes, the current node focused;
  // OK with a focused node takes it and runs the change callback.
  void Choose();
  // Runs after the user picked a node; may be unset.
  std::function<void()> OnChange;

 private:
  void Show();
  void Forget();
  void on_Click(TObject* Sender);
  void hnd_ControlGone(TComEvent& Event);
  tFDItem* node_;
  TButton* button_ = nullptr;
  TCustomEdit* edit_ = nullptr;
  tReportFieldDesigner* editor_ = nullptr;
};

// The presets of a value field, run when its "NodeField" combo changes:
// length, decimals, alignment and three check boxes from the schema, all
// but the name switched off for a photo. Dies with the combo.
class tOnChangeField : public TSBaseClass {
  KALO_CLASS(tOnChangeField, TSBaseClass)
 public:
  struct Controls {
    TEdit* VisLen;
    TEdit* Decimal;
    tNodeHandler* Source;
    TCheckBox* DontPrint;
    TCheckBox* Format;
    TCheckBox* PadLeft;
    TComboBox* AlignKind;
  };
  tOnChangeField(TComboBox* NodeField, const Controls& Targets, TCustomConnection* Connection);
  void Apply();

 private:
  void on_Change(TObject* Sender);
  TComboBox* combo_;
  Controls c_;
  TCustomConnection* connection_;
};

class tReportFieldDesigner : public TSBaseClass {
  KALO_CLASS(tReportFieldDesigner, TSBaseClass)
 public:
  // Field nil: a new field for Line.
  tReportFieldDesigner(tReportDesigner* Designer, tARField* Field, tFFStr* Line);
  ~tReportFieldDesigner() override;

  // The dialog, modal: the new field (the caller's, in no line) on
  // acceptance, nil when cancelled. The dialog is freed either way.
  tARField* Execute();

  tReportDesigner* Designer() const { return designer_; }
  // While the dialog is open.
  TForm* Dialog() const { return dialog_; }
  TFrame* Frame() const { return frame_; }
  tFieldKind Kind() const { return kind_; }
  // The kind of Text (of "FieldType") with presets, as the user's choice.
  void ChangeKind(const std::string& Text);
  // The refusal of the dialog as it stands; empty when it may be accepted.
  std::string Validate();
  // The field the dialog describes (the caller's).
  tARField* BuildField();

 private:
  void Open();
  void Fill();
  void FillNew();
  void SetupFrame(bool Presets);
  void LinkChooser(tNodeHandler*& Chooser, const char* Button, const char* Edit, bool Presets);
  void OnSourceChange();
  void ShowFieldValues();
  // The fields of the chooser's node, the first chosen and the combo's
  // change run; WhenVisible: only while the combo is visible.
  void FillFieldList(TComboBox* Combo, const tNodeHandler* Chooser, bool WhenVisible);
  void SetPrintEvent(tNodeEvent Event);
  void ShowEmptiness();
  void ApplyDataSource(tARField* Field);
  void on_KindChange(TObject* Sender);
  void on_EventChange(TObject* Sender);
  void on_NoDataClick(TObject* Sender);
  void on_Font(TObject* Sender);
  void on_Position(TObject* Sender);
  void on_EmptyComboChange(TObject* Sender);
  void on_ItogChange(TObject* Sender);
  void on_OkButton(TObject* Sender);
  void hnd_Ok(TComEvent& Event);

  // A control of the dialog or of the frame by name (no case).
  template <class T>
  T* DialogPart(const char* Name) const;
  template <class T>
  T* FramePart(const char* Name) const;

  TForm* dialog_ = nullptr;
  TComboBox* kindCombo_ = nullptr;
  tRepFont font_;
  tNodeHandler* printNode_ = nullptr;
  tNodeEvent event_ = neWithStr;
  tNodeHandler* emptyNode_ = nullptr;
  tNodeHandler* source_ = nullptr;
  std::string sourceField_;
  tNodeHandler* groupNode_ = nullptr;
  tARFieldData position_;  // PosType, FieldPosX, FieldPosY, NoShiftCP
  tReportDesigner* designer_;
  tFFStr* line_;
  tARField* field_;
  TFrame* frame_ = nullptr;
  tFieldKind kind_ = fkNull;
  std::vector<tPartValueChoice> partValues_;
};
