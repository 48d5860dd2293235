// The request editor: carries out the edit that a click on a link of a
// request tree asks for. The designer finds the link's edit code and calls
// EditItem with the node, the code and the screen point of the link; the
// editor opens the popup or dialog there and changes the tree. Nothing to
// do, a refusal and a cancel raise the silent abort (EAbort), which callers
// swallow.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "platform/widgets/point.h"
#include "uiframework/requests/condition_edits.h"
#include "uiframework/requests/master_links.h"

class TCustomConnection;
class TDataSet;
class TTreeView;
class tLimit;
class tLimitReq;
class tRequest;
class tRootReq;

inline constexpr char kOracleOptionsFrame[] = "{212E7ABA-81E7-4FFC-943C-551D3A08BD51}";

// One limit as the limit edits see it: a condition's first or second limit,
// or a limit of a user request kind.
struct tLimitSlot {
  tLimit* Limit = nullptr;           // the current one; none for none
  std::function<void(tLimit*)> Put;  // takes a new limit over and frees the old
  RequestType Op = slNone;           // the comparison it serves
  DataType Type = indNone;           // its value type and size (0: free)
  int Size = 0;
  bool High = false;  // the second limit
  // The schema field that names a typed value and widens it; none: "1".
  TObject* Table = nullptr;
  int Field = 0;
  // A new query parameter is named so (typed: a parameter of its own, not
  // the schema field of that name).
  std::string ParamName;
  bool ParamTyped = true;
};

// Designer flags the editor reads.
inline constexpr uint16_t kReqMasters = 0x02;       // limits may take master values
inline constexpr uint16_t kReqParams = 0x04;        // the root's parameter record
inline constexpr uint16_t kReqGlobalParams = 0x08;  // global parameters
inline constexpr uint16_t kReqNewParams = 0x40;     // parameter fields may be made

class tReqEditor : public TSBaseClass {
  KALO_CLASS(tReqEditor, TSBaseClass)
 public:
  tReqEditor(TTreeView* Tree, uint16_t Flags);

  // The edited root: a root request or a condition's sub-request.
  void SetRootRequest(tRequest* Request) { root_ = Request; }
  tRequest* EditedRoot() const { return root_; }
  // The root request that owns the parameter record and the global
  // parameters: the edited root's own root.
  tRootReq* GetRootRequest() const;
  void SetConnection(TCustomConnection* Connection) { connection_ = Connection; }
  // The master link sources (flag 2) and the dataset the requests filter.
  void SetLinkSources(const tLinkSources& Sources) { links_ = Sources; }
  const tLinkSources& LinkSources() const { return links_; }
  void SetDataSet(TDataSet* DataSet) { dataSet_ = DataSet; }
  TDataSet* DataSet() const { return dataSet_; }
  // The dataset's connection when it names one, else the designer's.
  TCustomConnection* GetDBConnection() const;
  uint16_t Flags() const { return flags_; }

  // The dispatch by edit code; the root is reset after every handled code.
  // A node below the user's access level is not edited, except for the
  // root's own menu (code 1 on the root).
  void EditItem(TObject* Node, int Code, TPoint Point);

  // The node menu at the point (code 1).
  void EditItemNumber(TObject* Node, TPoint Point);
  // The operation of a list (code 2): a list that is no OR loses its
  // Oracle option.
  void EditLogicRequest(TObject* Node, TPoint Point);
  // The transfer path of a list without children (code 32).
  void EditLogicPath(TObject* Node, TPoint Point);
  // The list's Oracle option in its OK/Cancel dialog (code 36).
  void EditOracleLogicRequestOptions(TObject* Node);
  // The sub-request of a condition in the join editor (code 33); OK
  // corrects the limits.
  void EditReqLimit(TObject* Node);

  // One condition. The kind (code 34), the field or the group fields
  // (code 3; a sub-request's join offers its own fields), the function
  // field of a group (code 35, in the join or the condition's table, until
  // it passes the group check), the comparison (code 4), the kind of the first or second
  // limit (codes 8 and 24) and its value (codes 5 to 10 and 21 to 26): a
  // typed value in the dialog "Введите значение", a relative date in its
  // form, a parameter or a global parameter from a list, a master's field
  // or (codes 7 and 23, the link's source part) the master itself.
  void EditTypeOp(TObject* Node, TPoint Point);
  void EditFields(TObject* Node, TPoint Point);
  void EditFunField(TObject* Node, TPoint Point);
  void EditLimitOp(TObject* Node, TPoint Point);
  void EditLimitType(TObject* Node, bool High, TPoint Point);
  void EditLimit(TObject* Node, bool High, int Code, TPoint Point);
  // The same over any limit: its kind among those EnabledLimitType allows
  // with the sources of the designer flags (choosing the current kind or
  // cancelling: EAbort), and its value by kind (SourcePart: a master
  // limit's source rather than its field).
  void EditLimitType(tLimitSlot& Slot, TPoint Point);
  void StdEditLimit(tLimitSlot& Slot, bool SourcePart, TPoint Point);

  // The parameter record's fields that pass the type test (0 without the
  // parameter flag).
  int CheckParam(DataType Type, int Size) const;
  // The link sources whose dataset offers a field of the type and size (for
  // the list comparisons: whose table does), in their order; none without
  // the master flag.
  std::vector<TDataSource*> UsableLinks(DataType Type, int Size, bool List) const;
  int CheckLinks(DataType Type, int Size, bool List) const {
    return static_cast<int>(UsableLinks(Type, Size, List).size());
  }
  // The sources the designer flags open to the limits.
  tLimitSources Sources() const;

 private:
  // The condition's first or second limit.
  tLimitSlot ConditionSlot(tLimitReq* Condition, bool High) const;
  // The new typed value the user entered for the slot's limit; cancel: EAbort.
  tLimit* EnterValue(const tLimitSlot& Slot) const;
  // The default limit of a kind; a query parameter is found or (flag 0x40)
  // made through the parameter dialog. None when there is no source.
  tLimit* NewLimit(const tLimitSlot& Slot, LimitStyle Kind);
  // A master limit's source (SourcePart) or field in their popups.
  void EditMasterLimit(tLimitSlot& Slot, bool SourcePart, TPoint Point);

  TTreeView* tree_;
  uint16_t flags_;
  tRequest* root_ = nullptr;
  TCustomConnection* connection_ = nullptr;
  tLinkSources links_;
  TDataSet* dataSet_ = nullptr;
};
