// The registration number of a new record on a registration card: every
// record inserted on the card gets the next number of its table and year,
// unless the code that opened the card numbers it itself.
#pragma once

#include <cstdint>

#include "uiframework/forms/cards/card_handler.h"

// On the card's dataset: the record gets no automatic number on insert (set
// by the creation of a registration from a pre-registration).
inline constexpr char kNoAutoRegNumberAttr[] = "8M8K2PQK2";
// On the card's dataset: the object attribute holding the card's
// TFHPresetRegNumberOnAdd.
inline constexpr char kPresetRegNumberAttr[] = "9D5VM8IB6";

class TFHPresetRegNumberOnAdd : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHPresetRegNumberOnAdd, TCommonViewEditFormHandler)
 public:
  // The handler of the card (kept in the dataset's kPresetRegNumberAttr),
  // made and kept there when it has none.
  static TFHPresetRegNumberOnAdd* GetOrCreate(tCommonViewEditForm* Form);
  // Kind 0: presets unless the dataset carries kNoAutoRegNumberAttr (run
  // after every insert on the card); 1: "ДатаРегист" becomes today, then
  // presets; 2: presets always. The preset gives an empty "ДатаРегист"
  // today and "N регистр" the year's last number + 1. The dataset must be
  // in edit or insert state.
  void ProcessPreset(int32_t Kind);

 private:
  explicit TFHPresetRegNumberOnAdd(tCommonViewEditForm* Form);
  void hnd_AfterInsert(TComEvent& Event);
};

// The handler kept on DataSet; a contract failure when there is none.
TFHPresetRegNumberOnAdd* GetPresetRegNumberOnAdd(TDataSet* DataSet);
