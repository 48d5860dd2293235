// Closing forms of detail data together with the forms of their masters.
//
// A tfhMasterFormCloseHandler serves one detail form and watches its master
// forms: a master may close only when the detail form may, and a master
// that closes closes the detail form too (unless the detail form stands
// inside it), without asking the detail form's user again. Forms taking
// part in a running cascade carry the attribute "418NAVBGN"; the end of a
// cascade on a form is announced there with "4QQ1513B".
// tfhDetailDataSetCloseFormHandler makes such a handler for the form of a
// detail dataset and follows the dataset's master data sources.
// Both die with what they serve; nobody frees them.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"

inline constexpr char kCloseCascadeAttr[] = "418NAVBGN";
// A close cascade on this form has ended (no data).
inline constexpr std::string_view kEvCloseCascadeEnd = "4QQ1513B";

class tfhMasterFormCloseHandler : public TSBaseClass {
  KALO_CLASS(tfhMasterFormCloseHandler, TSBaseClass)
 public:
  // Dies with Form. Contract: Form is assigned.
  explicit tfhMasterFormCloseHandler(TCustomForm* Form);

  TCustomForm* Form() const { return form_; }
  bool Busy() const { return busy_; }
  void AddMasterForm(TCustomForm* MasterForm);
  void RemoveMasterForm(TCustomForm* MasterForm);

 private:
  void SetupMasterForm(TCustomForm* MasterForm, bool Install);
  // Marks the cascade on Master; true when this handler owns it.
  bool Lock(TCustomForm* Master);
  void Unlock(TCustomForm* Master, bool Owned);
  void hnd_MasterCloseQuery(TComEvent& event);
  void hnd_MasterClose(TComEvent& event);
  void hnd_OtherCascadeEnd(TComEvent& event);
  void hnd_AllowClose(TComEvent& event);

  TCustomForm* form_;
  bool busy_ = false;
};

class tfhDetailDataSetCloseFormHandler : public TSBaseClass {
  KALO_CLASS(tfhDetailDataSetCloseFormHandler, TSBaseClass)
 public:
  // Dies with DataSet. Contract: DataSet is assigned.
  explicit tfhDetailDataSetCloseFormHandler(TDataSet* DataSet);

  // The dataset's form, nil when it has none (the handler then does nothing).
  TCustomForm* Form() const { return form_; }
  tfhMasterFormCloseHandler* Handler() const { return handler_; }

 private:
  void hnd_MasterAdded(TComEvent& event);
  void hnd_MasterRemoved(TComEvent& event);
  void hnd_FormFree(TComEvent& event);
  // The form of a master source, nil when it has none or is the dataset's
  // own form (a form is not its own master).
  TCustomForm* MasterFormOf(TComEvent& event) const;

  TCustomForm* form_;
  tfhMasterFormCloseHandler* handler_ = nullptr;
};
