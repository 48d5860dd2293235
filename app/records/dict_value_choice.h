// A dialog that asks for one value: a stored frame whose component
// "DataSource" shows a one-record dataset, in a simple dialog with OK and
// Cancel. The lock reason of a registration is chosen so.
#pragma once

#include <cstdint>
#include <string>

#include "core/bus/sbase_class.h"
#include "platform/rtl/variant.h"

class TCustomConnection;
class TDataSet;

inline constexpr char kSelectLockReasonFrame[] = "{4D8AAC48-9266-4865-9758-09986F6028D8}";
inline constexpr char _SLockReasonCaption[] = "Блокировка регистрации";

class TDictValueChoice : public TSBaseClass {
  KALO_CLASS(TDictValueChoice, TSBaseClass)
 public:
  // FrameResource: the layout id of the frame (found in any module). A
  // memory dataset of the frame gets Connection, whose schema its field
  // specs describe (the connection must outlive the choice).
  TDictValueChoice(TCustomConnection* Connection, const std::string& FrameResource,
                   const std::string& Caption);

  // Shows the dialog on a new record of the frame's dataset; OK posts it
  // (a refused post keeps the dialog open, its error shown) and gives the
  // value of the dataset's first field. False when cancelled.
  bool ChooseValue(Variant& Value);

 private:
  void hnd_CloseQuery(TComEvent& Event);

  TCustomConnection* connection_;
  std::string frameResource_;
  std::string caption_;
  TDataSet* data_ = nullptr;  // while the dialog is shown
};

struct TEvent_Form_CloseQuery;

// For a dialog that edits one record of DataSet: when it closes with OK,
// the record is posted first; a refused post keeps the dialog open (an
// error shown, a validation abort silent).
void PostBeforeOkClose(TEvent_Form_CloseQuery* Data, TDataSet* DataSet);

// The reason a user gives for locking a registration (a code of "S_BLOK",
// read through Connection); false when cancelled.
bool ChooseLockReason(TCustomConnection* Connection, int32_t& Reason);
