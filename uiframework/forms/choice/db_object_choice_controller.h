// The input controller of a field that holds another table's key: it builds
// the related-object chooser in the field's edit frame, checks the key with a
// field validator of the record, paints the chooser's edits grey while the
// field is read-only, and stores its settings with the form (the factory
// TInput_DBObjectChoice, whose child "Request" restricts the related
// records).
#pragma once

#include <string>
#include <string_view>

#include "uiframework/forms/choice/db_object_choice.h"
#include "uiframework/forms/input/edit_frame.h"

class TDBObjectChoiceFieldValidator;
class TInput_DBObjectChoice;
class tRootReq;

KALO_ENUM_TYPE(TMeaningEditControlMode, "TMeaningEditControlMode",
               {"mem_Auto", "mem_No", "mem_Yes"})

// The chooser settings of a frame's field.
struct TDBObjectChoiceParams {
  std::string TableName;
  std::string KeyName;
  std::string LayoutName;
  bool HasValueEdit = false;
  bool HasDescription = false;
  bool HasEllipsis = false;
  bool AllowChoice = false;
  TMeaningEditControlMode MeaningEditMode = mem_Auto;
  std::string MeaningFieldName;
  bool operator==(const TDBObjectChoiceParams&) const = default;
};
// Application: the chooser settings of a frame's field (data:
// TEvent_GetDBObjectChoiceParams, zeroed; default: from the schema, for a
// field that refers to another table's record).
inline constexpr std::string_view kEvGetDBObjectChoiceParams = "7Z4TOKQBE";
struct TEvent_GetDBObjectChoiceParams {
  TDBEditFrame* Frame = nullptr;
  TDBObjectChoiceParams Params;
};
// Application: a new chooser is prepared, once (data: the chooser).
inline constexpr std::string_view kEvPrepareDBObjectChoice = "55KF8CDYN";
// The attribute of a prepared chooser.
inline constexpr char kPreparedChoiceAttr[] = "ECKV63HGV";
// The controller's request in the chooser's request list.
inline constexpr char kControllerRequestName[] = "BTUFLZ2RV";

// True when the frame's field gets a chooser (Params.TableName is set).
bool GetDBObjectChoiceParams(TDBEditFrame* Frame, TDBObjectChoiceParams& Params);
// kEvPrepareDBObjectChoice unless Choice carries kPreparedChoiceAttr, which
// it then gets.
void PrepareDBObjectChoice(TDBObjectChoice* Choice);

class TDBObjectChoiceController : public TInputController {
  KALO_CLASS(TDBObjectChoiceController, TInputController)
 public:
  TDBObjectChoiceController() : TDBObjectChoiceController(nullptr) {}
  explicit TDBObjectChoiceController(TDBEditFrame* Frame);
  ~TDBObjectChoiceController() override;

  // Every setter that changes a value rebuilds the control (unless updates
  // are suspended).
  bool AllowChoice() const { return params_.AllowChoice; }
  void SetAllowChoice(bool Value) { Set(params_.AllowChoice, Value); }
  bool HasDescription() const { return params_.HasDescription; }
  void SetHasDescription(bool Value) { Set(params_.HasDescription, Value); }
  TMeaningEditControlMode MeaningEditMode() const { return params_.MeaningEditMode; }
  void SetMeaningEditMode(TMeaningEditControlMode Value) { Set(params_.MeaningEditMode, Value); }
  const std::string& MeaningFieldName() const { return params_.MeaningFieldName; }
  void SetMeaningFieldName(const std::string& Value) { Set(params_.MeaningFieldName, Value); }
  bool HasValueEdit() const { return params_.HasValueEdit; }
  void SetHasValueEdit(bool Value) { Set(params_.HasValueEdit, Value); }
  bool HasEllipsis() const { return params_.HasEllipsis; }
  void SetHasEllipsis(bool Value) { Set(params_.HasEllipsis, Value); }
  const std::string& KeyName() const { return params_.KeyName; }
  void SetKeyName(const std::string& Value) { Set(params_.KeyName, Value); }
  const std::string& TableName() const { return params_.TableName; }
  void SetTableName(const std::string& Value) { Set(params_.TableName, Value); }
  const std::string& LayoutName() const { return params_.LayoutName; }
  void SetLayoutName(const std::string& Value) { Set(params_.LayoutName, Value); }
  const TDBObjectChoiceParams& Params() const { return params_; }

  // A key that names no record is accepted; passed on to a living validator
  // at once.
  bool AllowWrongKeyValue() const { return allowWrongKeyValue_; }
  void SetAllowWrongKeyValue(bool Value);
  void SyncAllowWrongKeyValue();
  // The request that restricts the related records (owned; nil for none).
  // A new one frees the old; the chooser's list refers to it as
  // "BTUFLZ2RV".
  tRootReq* Request() const { return request_; }
  void SetRequest(tRootReq* Value);
  void FreeRequest() { SetRequest(nullptr); }

  // All nine settings, without rebuilding.
  void SetParams(const TDBObjectChoiceParams& Params);
  // The factory's settings; an empty table or key name is taken from the
  // schema's defaults; the request rebuilt from its "Request" child.
  void SetParams(TInput_DBObjectChoice* Factory);

  bool AllowSizeX() const override { return true; }
  // Nil when the settings are the schema's defaults and no request is set.
  TInputControllerFactory* CreateFactory() const override;
  TDBObjectChoice* Choice() const { return dynamic_cast<TDBObjectChoice*>(Control()); }

 protected:
  // The chooser; a related table the user may not view, or that the
  // database lacks, makes it the stored key read-only with the reason as its
  // hint. The field's validator is made anew.
  TWinControl* DoCreateControl() override;
  // Binds the chooser to the request, builds its parts and prepares it.
  void SetControl(TWinControl* Control) override;

 private:
  template <class T>
  void Set(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Update();
  }
  void hnd_ValidateField(TComEvent& event);
  void hnd_EllipsisClick(TComEvent& event);
  void hnd_ReadOnlyState(TComEvent& event);
  void hnd_ChoiceFree(TComEvent& event);
  // The chooser's list lets go of the request without freeing it.
  void ReleaseRequestRef(TDBObjectChoice* Choice);
  void hnd_ValidatorFree(TComEvent& event);

  TDBObjectChoiceParams params_;
  bool allowWrongKeyValue_ = false;
  tRootReq* request_ = nullptr;                         // owned
  TDBObjectChoiceFieldValidator* validator_ = nullptr;  // followed by kEvBeforeFree
  TColor meaningColour_ = clDefault, valueColour_ = clDefault, descriptionColour_ = clDefault;
  bool paintedReadOnly_ = false;
};

// The chooser settings of a frame in a form stream; its one child is the
// request description "Request".
class TInput_DBObjectChoice : public TInputControllerFactory {
  KALO_CLASS(TInput_DBObjectChoice, TInputControllerFactory)
 public:
  TInput_DBObjectChoice() : TInput_DBObjectChoice(nullptr) {}
  explicit TInput_DBObjectChoice(TComponent* AOwner);

  // The settings; empty table and key names stand for the schema's.
  TDBObjectChoiceParams Params;
  const std::string& TableName() const { return Params.TableName; }
  void SetTableName(const std::string& Value) { Params.TableName = Value; }
  const std::string& KeyName() const { return Params.KeyName; }
  void SetKeyName(const std::string& Value) { Params.KeyName = Value; }
  const std::string& LayoutName() const { return Params.LayoutName; }
  void SetLayoutName(const std::string& Value) { Params.LayoutName = Value; }
  TMeaningEditControlMode MeaningEditMode() const { return Params.MeaningEditMode; }
  void SetMeaningEditMode(TMeaningEditControlMode Value) { Params.MeaningEditMode = Value; }
  const std::string& MeaningFieldName() const { return Params.MeaningFieldName; }
  void SetMeaningFieldName(const std::string& Value) { Params.MeaningFieldName = Value; }
  bool HasValueEdit() const { return Params.HasValueEdit; }
  void SetHasValueEdit(bool Value) { Params.HasValueEdit = Value; }
  bool HasDescription() const { return Params.HasDescription; }
  void SetHasDescription(bool Value) { Params.HasDescription = Value; }
  bool AllowChoice() const { return Params.AllowChoice; }
  void SetAllowChoice(bool Value) { Params.AllowChoice = Value; }
  bool HasEllipsis() const { return Params.HasEllipsis; }
  void SetHasEllipsis(bool Value) { Params.HasEllipsis = Value; }

  // The controller whose request the factory writes (nil: the child read).
  void SetSource(const TDBObjectChoiceController* Source) { source_ = Source; }

  // Nil without a frame.
  TInputController* CreateController(TDBEditFrame* Frame) override;
  // The source's request as "Request", else the child read.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  // The child "Request" is the factory's own.
  TComponent* GetChildOwner() override { return this; }
  // The child "Request" read with the factory; nil without one.
  TComponent* RequestChild() const;

 private:
  const TDBObjectChoiceController* source_ = nullptr;
};

// The answers the chooser needs of the application: the controller for a
// field that refers to another table, the object's description, the choice
// window, the hidden records ("НеПоказыв.") and those that may not be chosen
// ("НеВыбирать"). The library's start installs them.
void InstallDBObjectChoice(bool Install);
