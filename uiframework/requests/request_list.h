// TRequestList: request trees by name. The names are kept sorted and
// compared without regard to case (Latin and Cyrillic letters folded, as
// every case-insensitive string list compares); a name occurs once. The
// list owns its requests: a replaced, deleted or cleared request is freed,
// and so is a request it refuses.
//
// TDataSetRequestList: the request list of one dataset. A request it
// adopts is moved onto the dataset's table and its limits bound to a
// window get the dataset as their detail; every change is told to the
// dataset.
#pragma once

#include <string>
#include <string_view>

#include "core/exceptions/exceptions.h"
#include "platform/classes/lists.h"

class TDataSet;

inline constexpr char _SReqListNoName[] = "Попытка добавить безымянный запрос.";
inline constexpr char _SReqListNoRequest[] = "Попытка добавить не существующий запрос \"%s\".";
inline constexpr char _SReqListBadType[] = "Тип запроса \"%s\" не поддерживается.";

// Sent to the list after a change outside an update (no data).
inline constexpr std::string_view kEvRequestListChanged = "AO4JFJW80";

class ERequestList : public EError {
  KALO_EXCEPTION(ERequestList, EError)
 public:
  using EError::EError;
};

class TRequestList : public TStringList {
  KALO_CLASS(TRequestList, TStringList)
 public:
  TRequestList();
  ~TRequestList() override;

  // BeforeAddObject; then a present name takes Request (the old request is
  // freed unless it is Request itself) and a change is reported, and a new
  // name is inserted at its place. Request belongs to the list from the
  // call on: it is freed when anything fails.
  int AddObject(const std::string& Name, TObject* Request) override;
  // Frees every request inside one update, then reports one change.
  void Clear() override;
  // AddObject; nil deletes the entry of that name when there is one.
  void SetRequestByName(const std::string& Name, TObject* Request);

 protected:
  // ERequestList for an empty name, a nil request or one that is no
  // TSBaseClass.
  virtual void BeforeAddObject(const std::string& Name, TObject* Request);
  void Changed() override;
};

class TDataSetRequestList : public TRequestList {
  KALO_CLASS(TDataSetRequestList, TRequestList)
 public:
  explicit TDataSetRequestList(TDataSet* DataSet);
  ~TDataSetRequestList() override;
  TDataSet* DataSet() const { return dataSet_; }

 protected:
  // The checks, then the request moves onto the dataset's table (a request
  // that does not fit is marked there, not refused) and its helper sets the
  // dataset as the detail of its window-bound limits. A request of a kind
  // no helper serves raises GetRequestHelper's EError.
  void BeforeAddObject(const std::string& Name, TObject* Request) override;
  // Also sends the dataset's request-changed event.
  void Changed() override;

 private:
  TDataSet* dataSet_;
  bool notify_ = true;
};
