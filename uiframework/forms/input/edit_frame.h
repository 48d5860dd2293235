// The edit frame of one field of a dataset: a captioned box whose inner
// control an input controller creates, sizes and drives. The frame shows
// the field's state that the record controller keeps: read-only controls
// leave the Tab order and are greyed, a required editable field has a blue
// caption; leaving the control validates the field.
//
// The controller of a field is asked of the application (kEvCreateInput-
// Controller; input_defaults.h answers by the field's type), or fixed with
// the form: a controller factory stored as the frame's child carries the
// controller's settings, and "PreferredControllerClass" names its class.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/bus.h"
#include "platform/classes/dataset.h"
#include "uiframework/forms/controls/captioned_control.h"
#include "uiframework/forms/input/read_only_look.h"

class TDBEditFrame;
class TInputController;
class TInputControllerFactory;

// Application: create the controller of a frame (data: TEvent_Input-
// Controller; a handler stores a new controller; no default).
inline constexpr std::string_view kEvCreateInputController = "CJ4661IHK";
// Application: a new controller was attached to its frame (same data).
inline constexpr std::string_view kEvInputControllerAttached = "860UMJB6K";
// On the controller: it takes a new control (data: TEvent_InputControl;
// default: the change).
inline constexpr std::string_view kEvInputSetControl = "AGC9NODF1";
// On the frame: the control is rebuilt (no data; default: the rebuild).
inline constexpr std::string_view kEvEditFrameResetControl = "3DVQ3H8SQ";
// On the control: shown read-only or editable (data: TEvent_ReadOnlyState;
// default: the button-face colour or the remembered one).
inline constexpr std::string_view kEvControlReadOnlyState = "6E3NJ66CX";

struct TEvent_InputController {
  TDBEditFrame* Frame = nullptr;
  TInputController* Controller = nullptr;
};
struct TEvent_InputControl {
  TWinControl* Control = nullptr;
};
struct TEvent_ReadOnlyState {
  bool ReadOnly = false;
};

// Creates and owns the control of one frame's field.
class TInputController : public TSBaseClass {
  KALO_CLASS(TInputController, TSBaseClass)
 public:
  explicit TInputController(TDBEditFrame* Frame) : frame_(Frame) {}
  // Frees the control.
  ~TInputController() override;
  // A controller of a registered class for Frame (the class's default
  // constructor, then the frame). Contract: a TInputController class.
  static TInputController* CreateOf(TClass Class, TDBEditFrame* Frame);

  TDBEditFrame* Frame() const { return frame_; }
  TWinControl* Control() const { return control_; }

  // The width the frame gives the control when no width was set.
  virtual int32_t GetDefaultControlWidth();
  // The control's data link, nil when it has none.
  TDataLink* ExtractDataLink();
  // Whether the frame may stretch the control.
  virtual bool AllowSizeX() const { return false; }
  virtual bool AllowSizeY() const { return false; }
  // Whether the controller still fits its frame: the frame has a field.
  virtual bool Validate() const;
  // kEvControlReadOnlyState on the control.
  virtual void ReadOnlyStateChanged(bool ReadOnly);
  // A new unowned factory that carries this controller's settings into a
  // form stream; nil when there is nothing to carry.
  virtual TInputControllerFactory* CreateFactory() const { return nullptr; }

  // Without Validate the control goes; otherwise a new one is made.
  void ResetControl();
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() { --updateCount_; }
  // ResetControl unless updates are suspended.
  void Update();

 protected:
  // The new control, not yet placed or bound; nil for none.
  virtual TWinControl* DoCreateControl() = 0;
  // kEvInputSetControl when Control differs from the current one.
  virtual void SetControl(TWinControl* Control);

 private:
  void CreateControl();
  void default_SetControl(TComEvent& event);
  void default_ReadOnlyState(TComEvent& event);
  void hnd_Control_Exit(TComEvent& event);
  void hnd_DataLink_ReadOnlyChange(TComEvent& event);

  TDBEditFrame* frame_;
  TWinControl* control_ = nullptr;  // owned
  int32_t updateCount_ = 0;
  TReadOnlyColour colour_;
};

// A child of an edit frame in a form stream whose published properties are
// a controller's settings; the frame turns it into its controller when the
// dataset opens, and frees it.
class TInputControllerFactory : public TComponent {
  KALO_CLASS(TInputControllerFactory, TComponent)
 public:
  using TComponent::TComponent;
  // A new controller for Frame with the stored settings.
  virtual TInputController* CreateController(TDBEditFrame* Frame) = 0;
};

// Follows the frame's dataset: opening and closing rebuild the control,
// layout notices show the field's state again, focusing the frame's field
// focuses the control.
class TDBEditFrame_DataLink : public TDataLink {
  KALO_CLASS(TDBEditFrame_DataLink, TDataLink)
 public:
  explicit TDBEditFrame_DataLink(TDBEditFrame* Frame) : frame_(Frame) {}

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void FocusControl(TField** Field) override;

 private:
  TDBEditFrame* frame_;
};

class TDBEditFrame : public TCaptionedControl {
  KALO_CLASS(TDBEditFrame, TCaptionedControl)
 public:
  TDBEditFrame() : TDBEditFrame(nullptr) {}
  explicit TDBEditFrame(TComponent* AOwner);
  ~TDBEditFrame() override;

  TDataSource* DataSource() const { return link_->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDataSet* get_DataSet() const { return link_->DataSet(); }
  const std::string& FieldName() const { return fieldName_; }
  // Another name asks for a new controller.
  void SetFieldName(const std::string& Value);
  // Nil while the dataset is closed or lacks the field.
  TField* Field() const { return field_; }
  bool NoValidate() const { return noValidate_; }
  void SetNoValidate(bool Value) { noValidate_ = Value; }
  bool ReadOnly() const { return link_->ReadOnly(); }
  void SetReadOnly(bool Value);
  // 0: the controller's default width.
  int32_t ControlWidth() const { return controlWidth_; }
  void SetControlWidth(int32_t Value);
  TDataLink* DataLink() const { return link_.get(); }

  TInputController* Controller() const { return controller_; }
  // The same controller again does nothing; otherwise the old one is
  // freed, the preferred class becomes the new one's (nil for nil) and the
  // control is rebuilt.
  void SetInputController(TInputController* Controller);
  // The class the frame makes its controller of instead of asking the
  // application; nil for none. Stored as "PreferredControllerClass".
  TClass PreferredControllerClass() const { return preferredClass_; }
  void SetPreferredControllerClass(TClass Value);
  bool HasPreferredInputController() const { return preferredClass_ != nullptr; }
  // The first component the frame owns that is a controller factory.
  TInputControllerFactory* FindFactory() const;
  // A factory child that is no longer being read, or whose frame has
  // finished loading, becomes the controller (and is freed); else, without a controller, the
  // preferred class makes one. Either sends kEvInputControllerAttached.
  void RestoreParams();
  // Contract: there is a control ("Не удалось получить Control у
  // TDBEditFrame").
  TWinControl* GetControl() const;
  bool TryGetControl(TWinControl*& Control) const;

  TWinControl* get_Control() const override;
  // A new caption or caption layout shows the field's state again.
  void SetCaption(const std::string& Value) override;
  void SetCaptionLayout(TCaptionLayout Value) override;
  bool AllowControlSizeX() const override;
  bool AllowControlSizeY() const override;

  void UpdateField();
  // Asks for a controller when there is none or it no longer fits, and
  // rebuilds the control (kEvEditFrameResetControl).
  void UpdateInputController();
  // The control read-only unless the field may be typed into now, the Tab
  // order, the grey font and the caption colour.
  void UpdateLayout();
  void UpdateReadOnlyState();
  void UpdateCaptionColour();

  // Builds the controller; a client-aligned frame without minimum size
  // takes its loaded size as its minimum.
  void Loaded() override;
  // The controller's settings go with the frame: its factory (or the
  // factory child it still has) is written as the frame's child.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // Children read into the frame are its own.
  TComponent* GetChildOwner() override { return this; }
  void DefineProperties(TFiler* Filer) override;
  // Answers CM_GETDATALINK with the frame's data link.
  void WndProc(TMessage& Message) override;

 protected:
  void DoArrange() override;

 private:
  void default_ResetControl(TComEvent& event);
  void hnd_Scale(TComEvent& event);
  bool CanModify() const;
  void ReadPreferredClass(TReader* Reader);
  void WritePreferredClass(TWriter* Writer);

  Owned<TDBEditFrame_DataLink> link_;
  std::string fieldName_;
  TField* field_ = nullptr;
  TInputController* controller_ = nullptr;  // owned
  TClass preferredClass_ = nullptr;
  int32_t controlWidth_ = 0;
  bool noValidate_ = false;
};

// kEvCreateInputController, then kEvInputControllerAttached when a handler
// made one; nil when none did.
TInputController* CreateInputController(TDBEditFrame* Frame);
// Depth first through Owner's components: the first frame of that field
// name (case-sensitive) bound to DataSet.
bool TryFindEditFrameByFieldName(TComponent* Owner, const std::string& FieldName, TDataSet* DataSet,
                                 TDBEditFrame*& Frame);
// The display name of the field's schema description, else the field's.
std::string GetFieldCaption(TField* Field);
// Contract: there is one.
TDBEditFrame* FindEditFrameByFieldName(TComponent* Owner, const std::string& FieldName,
                                       TDataSet* DataSet);
