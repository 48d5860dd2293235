// The announcement that a card shows a record: sent when the card is made
// and each time the record controller prepares another record, so that
// the application can check what the user may do with it. Nothing is sent
// for an empty dataset or a record being inserted.
#pragma once

#include <string_view>

#include "core/bus/sbase_class.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/forms.h"

class TDataSetRecordController;

// A record shown in a card (application; data: TEvent_RecordInForm).
inline constexpr std::string_view kEvRecordInForm = "C6CS3ZR5M";
struct TEvent_RecordInForm {
  TForm* Form = nullptr;
  TDataSetRecordController* Controller = nullptr;
};

// Dies with Form; nobody frees it.
class TFHOpenRecInFormNotifier : public TSBaseClass {
  KALO_CLASS(TFHOpenRecInFormNotifier, TSBaseClass)
 public:
  TFHOpenRecInFormNotifier(TForm* Form, TDataSet* DataSet);
  TForm* Form;
  TDataSetRecordController* Controller;

 private:
  void hnd_PrepareRecord(TComEvent& event);
  void Notify();
};
