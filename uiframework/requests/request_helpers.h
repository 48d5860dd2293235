// Request helpers: for each kind of request, which datasets it depends on
// and how it is pointed at the dataset that it filters. Three helpers are
// registered, in this order: every request node that is no user request,
// the user kinds that never look at a window (days of the week, field
// comparison, technical information), and the group match, whose
// additional constraint is a request of its own. Main thread only.
#pragma once

#include <string>

#include "core/bus/sbase_class.h"

class TDataSet;
class TStrings;

inline constexpr char _SNoHelperForType[] =
    "Не удалось получить вспомогательный объект по запросу. Тип запроса - \"%s\".";
inline constexpr char _SNoHelperForNil[] =
    "Не удалось получить вспомогательный объект по запросу. Запрос - nil.";

class tRequestHelper : public TSBaseClass {
  KALO_CLASS(tRequestHelper, TSBaseClass)
 public:
  virtual bool IsHelperOfRequest(TObject* Request) = 0;
  virtual bool RequestUsesDataSet(TObject* Request, TDataSet* DataSet) = 0;
  virtual void SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet) = 0;
};

// A request node that is no user request: it uses a dataset when one of its
// window-bound limits does (following the masters' own requests); setting
// the detail reaches every such limit and every user request of the tree.
class tStdRequestHelper : public tRequestHelper {
  KALO_CLASS(tStdRequestHelper, tRequestHelper)
 public:
  bool IsHelperOfRequest(TObject* Request) override;
  bool RequestUsesDataSet(TObject* Request, TDataSet* DataSet) override;
  void SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet) override;
};

class tNoExternDSUserRequestHelper : public tRequestHelper {
  KALO_CLASS(tNoExternDSUserRequestHelper, tRequestHelper)
 public:
  bool IsHelperOfRequest(TObject* Request) override;
  bool RequestUsesDataSet(TObject*, TDataSet*) override { return false; }
  void SetRequestDetailDataSet(TObject*, TDataSet*) override {}
};

class tGrProjRequestHelper : public tRequestHelper {
  KALO_CLASS(tGrProjRequestHelper, tRequestHelper)
 public:
  bool IsHelperOfRequest(TObject* Request) override;
  bool RequestUsesDataSet(TObject* Request, TDataSet* DataSet) override;
  void SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet) override;
};

// The first registered helper that serves Request; a logged EError
// _SNoHelperForType (its class name) or _SNoHelperForNil otherwise.
tRequestHelper* GetRequestHelper(TObject* Request);
// The list owns its helpers.
void RegisterRequestHelper(tRequestHelper* Helper);
// Takes Helper out of the list (the caller owns it again).
void UnregisterRequestHelper(tRequestHelper* Helper);

// False for nil; else its helper's answer. Two windows that are each
// other's master do not loop: a master already being looked at counts as
// not using the dataset.
bool RequestUsesDataSet(TObject* Request, TDataSet* DataSet);
// Whether any request (the objects of Requests) uses the dataset.
bool RequestsUsesDataSet(TStrings* Requests, TDataSet* DataSet);
// Nothing for nil; else its helper points it at DataSet and it is set up
// again.
void SetRequestDetailDataSet(TObject* Request, TDataSet* DataSet);

// Adds a deep copy of each request of Source, in order and under its name,
// to Dest.
void CopyRequests(TStrings* Source, TStrings* Dest);
