// Where a number or date comes from: typed in, a parameter of the request
// (a field of the root's parameter record) or a global parameter of the
// root's provider. tSelectValueTypeHandler binds a kind combo box to the
// controls of these sources and shows one at a time; tRelLimitForm edits a
// relative date limit with two such handlers.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "dblayer/requests/req_props.h"
#include "uiframework/requests/req_utils.h"

class TComboBox;
class TDataSource;
class TDBEditFrame;
class TEdit;
class TForm;
class TInMemoryDataSet;
class TWinControl;
class tRequest;

inline constexpr char kRelLimitLayout[] = "{6E49B835-0EA0-4DE2-8F66-70884529B200}";

// Designer flags that decide which sources are offered.
inline constexpr uint16_t kdfQueryParams = 0x04;
inline constexpr uint16_t kdfGlobalParams = 0x08;
inline constexpr uint16_t kdfCreateParams = 0x40;

class tSelectValueTypeHandler : public TSBaseClass {
  KALO_CLASS(tSelectValueTypeHandler, TSBaseClass)
 public:
  // Frees itself when Owner announces its destruction; the creator sets the
  // members below before SetupControls.
  explicit tSelectValueTypeHandler(TObject* Owner);
  ~tSelectValueTypeHandler() override;

  tRequest* Root = nullptr;
  TComboBox* KindBox = nullptr;
  TWinControl* ValueControl = nullptr;  // a TEdit or a TDBEditFrame
  TComboBox* ParamBox = nullptr;
  TComboBox* GlobalBox = nullptr;
  DataType Type = indNone;
  // Item i of KindBox stands for the i-th member.
  TItemSet Codes;
  int TypedCode = 0;
  int ParamCode = 0;
  int GlobalCode = 0;

  // Adds the offered kinds to KindBox (after the items it already has),
  // fills the parameter combos and shows the controls of CurrentCode.
  void SetupControls(int CurrentCode, const std::string& CurrentName, uint16_t Flags);
  // The code of KindBox's item; -1 when none is chosen.
  int CurrentCode() const;
  // Shows the controls of the chosen kind (KindBox's OnChange).
  void KindChanged(TObject* Sender = nullptr);

 private:
  void ShowControls(int Code);
  void ClearValue();
  // A parameter field of Type in the root's record (made through the field
  // dialog when flag 0x40 allows); false when there is none.
  bool EnsureParam();
  void FillParams(const std::string& Name);
  void hnd_OwnerFree(TComEvent& Event);

  TObject* owner_;
  uint16_t flags_ = 0;
  bool applying_ = false;
};

class tRelLimitForm : public TSBaseClass {
  KALO_CLASS(tRelLimitForm, TSBaseClass)
 public:
  tRelLimitForm(tRequest* Root, uint16_t Flags, const tLimProperty& Limit);
  ~tRelLimitForm() override;

  // Modal; on OK the working copy is read back and true returned.
  bool ShowForm();
  // Reads the controls into the working copy.
  void SetToLimProperty();
  // The working copy: the caller copies it into the limit.
  const tLimProperty& LimProperty() const { return prop_; }
  TForm* Form() const { return form_; }
  TComboBox* Box(const char* Name) const;
  TEdit* OffsetEdit() const { return offset_; }
  TDBEditFrame* DateInput() const { return dateInput_; }
  TInMemoryDataSet* DataSet() const { return data_; }

 private:
  tLimProperty prop_;
  TForm* form_;
  TInMemoryDataSet* data_;
  TDBEditFrame* dateInput_;
  TEdit* offset_;
  tSelectValueTypeHandler* base_;
  tSelectValueTypeHandler* offsetKind_;
};
