// The dialog of a calendar difference of a field comparison: years, months,
// days and (in date-time mode) a time, each typed, taken from a query
// parameter or from a global parameter.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"

class TComboBox;
class TEdit;
class TForm;
class tRecordRequestHnd;
class tSelectValueTypeHandler;

inline constexpr char kDiffDialogLayout[] = "{988E1EBD-D868-4910-9A91-933C8F2354FC}";
inline constexpr char _SDiffNeedsValue[] = "Необходимо задать ненулевое значение или указать параметр.";

class tDiffDialogHandler : public TSBaseClass {
  KALO_CLASS(tDiffDialogHandler, TSBaseClass)
 public:
  // The rows show H's difference; Flags are the designer's.
  tDiffDialogHandler(tRecordRequestHnd& H, const std::string& Caption, uint16_t Flags);
  ~tDiffDialogHandler() override;

  // Modal. OK is refused (error message, the dialog stays) while every
  // row is typed and all are 0; accepted, the rows go into the handler.
  // Cancel leaves the handler as it was. True on OK.
  bool ShowForm();
  // Whether the rows say more than "no difference".
  bool HasValue() const;

  TForm* Form() const { return form_; }
  TEdit* Edit(int Row) const { return rows_[Row].Edit; }
  TComboBox* Kind(int Row) const { return rows_[Row].Kind; }

 private:
  struct tRow {
    TComboBox* Kind = nullptr;
    TEdit* Edit = nullptr;
    TComboBox* Param = nullptr;
    TComboBox* Global = nullptr;
    tSelectValueTypeHandler* Source = nullptr;
  };
  void Store();
  int Rows() const;

  tRecordRequestHnd& h_;
  TForm* form_;
  tRow rows_[4];
};
