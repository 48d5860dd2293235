// Compound keys: sets of fields whose values must not repeat in a table
// (a registration number within the year of its date, a user's login). Not
// a database constraint: before a new or changed record is stored, the
// table is searched for another record with the same key values, and a
// find raises ECompoundError, which the post-error handling turns into the
// user's decision. Where the rules come from and when they are checked is
// compound_keys_cache.h; the optional check-sum field compound_keys_crc.h.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"

class TDataSet;
class TSafeRef;
class tRootReq;

// One field of a key; YearOnly compares only the year of a date field.
class TCompoundFieldSpec : public TObject {
  KALO_CLASS(TCompoundFieldSpec, TObject)
 public:
  TCompoundFieldSpec(const std::string& FieldName, bool YearOnly)
      : YearOnly(YearOnly), FieldName(FieldName) {}
  bool YearOnly;
  std::string FieldName;
};

class TCompoundKey : public TSBaseClass {
  KALO_CLASS(TCompoundKey, TSBaseClass)
 public:
  // Takes over the specs, in their order.
  TCompoundKey(std::vector<TCompoundFieldSpec*> Specs, const std::string& TableName);
  // A key searched by a stored request (taken over) instead of items: its
  // parameters whose names begin with "$" take the values of the posted
  // record's fields named by their full names. TableName is the request's
  // table.
  explicit TCompoundKey(tRootReq* Request);
  ~TCompoundKey() override;

  // Field names of the items, in order.
  std::vector<std::string> GetFieldNames() const;
  TCompoundFieldSpec* GetItem(int Index) const { return items_.at(Index); }
  int GetCount() const { return static_cast<int>(items_.size()); }

  // On a duplicate: the duplicate form, else a plain message box.
  bool ShowDuplicates = true;
  // The form offers to store the record anyway.
  bool AllowDuplicating = false;
  std::string TableName;
  // Empty: the default message (kEvGetCompoundErrorDefaultMessage).
  std::string ErrorMessage;
  // A field holding the key's check sum; empty for none.
  std::string CRCFieldName;
  // The stored search; nil for a key of items.
  tRootReq* Request() const { return request_; }

 private:
  std::vector<TCompoundFieldSpec*> items_;
  tRootReq* request_ = nullptr;  // owned
};

// A duplicate was found. Never written to the program's log: it is the
// user's input that is refused. Copies share the dataset reference and the
// duplicate search.
class ECompoundError : public ESException {
  KALO_EXCEPTION(ECompoundError, ESException)
 public:
  explicit ECompoundError(const std::string& Message);
  // Takes over Request (the search that found the duplicates).
  ECompoundError(const std::string& Message, TDataSet* DataSet, tRootReq* Request,
                 const std::string& TableName, bool AllowDuplicating, bool ShowDuplicates);
  // Nil when the dataset is gone (or none was given).
  TDataSet* GetDataSet() const;
  tRootReq* Request() const { return request_.get(); }

  std::string TableName;
  bool AllowDuplicating = false;
  bool ShowDuplicates = false;

 private:
  std::shared_ptr<TSafeRef> dataSet_;
  std::shared_ptr<tRootReq> request_;
};

// On the key: check the record against it (data TEvent_CompoundControl;
// default: the duplicate search, raising ECompoundError). A handler may
// skip the check by marking it handled, or run it itself (PassEvent) and
// replace the message of the error that passes.
inline constexpr std::string_view kEvCheckCompoundKey = "2JW8R048B";
// On the key: check it, check sum first (data TEvent_CompoundControl).
inline constexpr std::string_view kEvCheckCompoundKeyCRC = "DJZWKR4I3";
struct TEvent_CompoundControl {
  TDataSet* DataSet = nullptr;
  TCompoundKey* Key = nullptr;
};
// On the key: the limit text of its search (default: the items' conditions).
inline constexpr std::string_view kEvGenerateCompoundRequest = "KPWEC1SQ3";
struct TEvent_CompoundControl_GenerateRequest {
  TDataSet* DataSet = nullptr;
  TCompoundKey* Key = nullptr;
  std::string RequestText;
};
// Application: the message of a duplicate of a key without its own.
inline constexpr std::string_view kEvGetCompoundErrorDefaultMessage = "DHBHDNKKV";
struct TEvent_GetCompoundErrorDefaultMessage {
  TCompoundKey* Key = nullptr;
  std::string Message;
};

// Attributes. On a dataset: its posts are never checked ...
inline constexpr char kNoDuplicateControlAttr[] = "5H1V820TP";
// ... or not while the user's decision to store a duplicate is carried out.
inline constexpr char kDuplicateAttr[] = "Duplicate";
// On a connection: no duplicate control for its links; no check of the
// dictionary tables.
inline constexpr char kNoConnectionDuplicateControlAttr[] = "E9RP31DQ5";
inline constexpr char kNoDictionaryCheckAttr[] = "JYPPHVE99";

inline constexpr char _SCompoundKeyViolation[] =
    "Обнаружено нарушение уникальности составного ключа.\r\nПоля, входящие в составной ключ: %s.";

// Frees a search and clears the reference.
void FreeRequest(tRootReq*& Request);

// The year of the dataset's date field (0 for an empty date).
int16_t GetYearFromDate(TDataSet* DataSet, const std::string& FieldName);
// The limit of one item with the record's current value; the condition's
// field is QualifiedFieldName when not empty, else the item's.
void GenerateCompoundKeyFieldCondition(TDataSet* DataSet, TCompoundFieldSpec* Spec,
                                       const std::string& QualifiedFieldName, std::string& Text);
// Whether another record of the key's table has the record's key values;
// Request receives the search (the caller's; nil when an error passes).
// A record being edited is never its own duplicate. The search is a copy
// of the key's own request with its "$" parameters filled from the record,
// or one made from the limit text of kEvGenerateCompoundRequest. For a DB
// object (db_object_defs.h) that text tests each part's fields in a group
// reached from the base part along the parts' links, and the search runs
// over the base part's table.
bool AreDuplicatesExist(TDataSet* DataSet, TCompoundKey* Key, tRootReq*& Request);
// Sends kEvCheckCompoundKey when Force, when inserting, or when editing
// with a changed key field; otherwise nothing.
void CheckKeyDuplicates(TDataSet* DataSet, TCompoundKey* Key, bool Force);
