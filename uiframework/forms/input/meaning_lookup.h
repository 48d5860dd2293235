// The search behind the meaning edit: the records of a related table whose
// meaning (a text field, such as a name) matches what the user typed, at
// most 20 of them for the look-up list, and the one record that typed text
// names when the user leaves the edit. Conditions are built as request
// limits with the typed text as a value, so quotes or request syntax in it
// select only what they spell; the user's own wildcards keep their meaning.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/variant.h"
#include "uiframework/datasets/request_text.h"

class TCustomConnection;
class TDataSet;
class TRequestList;

// The name of the search's request in the list's dataset.
inline constexpr char kMeaningSearchRequest[] = "9YCNATCN5";
// The line after the 20th record: more records match.
inline constexpr char kMoreRecordsLine[] = "-- есть еще записи --";
inline constexpr int kMeaningListLimit = 20;

inline constexpr char _SMeaningNotFound[] =
    "Значение в поле \"%s\" указано неверно или соответствующая запись отсутствует в справочнике.";
inline constexpr char _SMeaningAmbiguous[] =
    "Неоднозначный результат выбора значения поля \"%s\" в справочнике.";

// One record line of the list.
struct TDSListItemInfo {
  Variant Key;
  std::string Meaning;
};

// The lines of a filled list: one per record, then kMoreRecordsLine when
// more than kMeaningListLimit records match.
struct TMeaningLines {
  std::vector<std::string> Lines;
  std::vector<TDSListItemInfo> Items;
  bool More = false;
};

// The result of resolving typed text: Error empty when one record was found.
struct TMeaningResolution {
  Variant Key = Variant::MakeNull();
  std::string FoundMean;
  std::string Error;
};

class TMeaningSearch {
 public:
  // KeyIsNumber is taken from the key field's type in the connection's
  // schema (an integer of any width).
  TMeaningSearch(TCustomConnection* Connection, const std::string& TableName,
                 const std::string& KeyName, const std::string& MeaningFieldName);
  ~TMeaningSearch();
  TMeaningSearch(const TMeaningSearch&) = delete;
  TMeaningSearch& operator=(const TMeaningSearch&) = delete;

  // A format with one "%s" for the typed text; empty: the built-in masks.
  std::string SearchMask;
  // The field shown in the list; empty: the meaning field.
  std::string ListFieldName;
  // Requests that restrict the records offered (not owned; nil: none);
  // copies join the search when its dataset is made.
  TRequestList* RequestList = nullptr;
  // Exact meanings come first, and a masked pass finds only the others.
  bool ExactFirst = true;
  // A match may also start any later word of the meaning.
  bool MultiWord = true;
  bool KeyIsNumber() const { return keyIsNumber_; }
  TCustomConnection* Connection() const { return connection_; }

  // The list for SearchText: with an integer key and a number that fits it
  // one pass (the key for a positive number, the exact meaning otherwise),
  // else the exact pass and then the masked one while room is left.
  TMeaningLines Fill(const std::string& SearchText);
  // The record that MeanStr names; FieldTitle goes into the messages.
  TMeaningResolution Resolve(const std::string& MeanStr, const std::string& FieldTitle);

  // The limits of one pass (exposed for the request tests).
  std::string PassLimits(const std::string& SearchText, bool Exact) const;

 private:
  // The typed text as a key number that fits the key's type, else 0.
  int64_t KeyNumber(const std::string& SearchText) const;
  // Requeries the dataset with the limits of one pass for SearchText.
  TDataSet* Query(const std::string& SearchText, bool Exact);
  // The pass's request: made from its prepared form when the text is no
  // key number, else built from its text.
  tRootReq* PassRequest(const std::string& SearchText, bool Exact);
  std::string ListField() const;

  // A pass's request parsed once for the settings it was made with.
  struct TPreparedPass {
    std::unique_ptr<TPreparedRequest> Request;
    std::string SearchMask;
    bool MultiWord = false, ExactFirst = false;
  };
  TPreparedPass prepared_[2];  // [Exact]

  TCustomConnection* connection_;
  std::string table_, key_, meaning_;
  bool keyIsNumber_ = false;
  int64_t keyMin_ = 0, keyMax_ = 0;
  TDataSet* dataSet_ = nullptr;  // owned, made on the first search
  std::string dataSetListField_;
};
