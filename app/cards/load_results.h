// The load errors on the cards of a registration's protocol rows: the error
// texts of the state system's answers to that send, shown in the card's
// memory dataset "MemoryDataSet_LoadResults".
#pragma once

#include <string>

#include "uiframework/forms/cards/card_handler.h"

class TDataSet;

// Where one kind of registration keeps its answers and their errors.
struct TLoadResultsTables {
  const char* AnswerTable;  // answers, linked to the protocol row by RecordKey
  const char* AnswerKey;    // the answer's key, also the link of ErrorTable
  const char* ErrorTable;   // the answers' error texts ("Text")
  const char* RecordKey;    // the protocol row's key
  const char* ResultField;  // the field of the memory dataset
};

inline constexpr char kLoadResultsDataSet[] = "MemoryDataSet_LoadResults";
// Between two error texts of one send.
inline constexpr char kLoadErrorSeparator[] = ";\r\n";

// The error texts of every answer to the protocol row RecordKey, joined by
// kLoadErrorSeparator in the order read; empty without answers or errors.
std::string LoadErrorsText(TCustomConnection* Connection, const TLoadResultsTables& Tables,
                           int32_t RecordKey);

// The card must hold kLoadResultsDataSet with the field Tables.ResultField
// (a contract). At creation and at every record preparation the dataset
// holds one record whose field is LoadErrorsText of the card's record.
class TFHLoadResults : public TCommonViewEditFormHandler {
  KALO_CLASS(TFHLoadResults, TCommonViewEditFormHandler)
 public:
  TFHLoadResults(tCommonViewEditForm* Form, const TLoadResultsTables& Tables);
  void UpdateResults();

 private:
  void hnd_PrepareRecord(TComEvent& Event);
  TLoadResultsTables tables_;
  TDataSet* results_;
};

// Cards of "REG_PROT": answers in "TER_ANSW", errors in "T_ERR_IG".
class TFHREG_PROT_LoadResults : public TFHLoadResults {
  KALO_CLASS(TFHREG_PROT_LoadResults, TFHLoadResults)
 public:
  explicit TFHREG_PROT_LoadResults(tCommonViewEditForm* Form);
};

// Cards of "REGPR_RF": answers in "ANSW_RF", errors in "T_ERR_RF".
class TFHREGPR_RF_LoadResults : public TFHLoadResults {
  KALO_CLASS(TFHREGPR_RF_LoadResults, TFHLoadResults)
 public:
  explicit TFHREGPR_RF_LoadResults(tCommonViewEditForm* Form);
};
