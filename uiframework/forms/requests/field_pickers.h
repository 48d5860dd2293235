// Pickers over the schema field tree: a small window at the clicked place
// in which the user picks a field (a transfer path from the starting table),
// a table, or a group of fields of one table, and the rule objects that say
// which nodes may be picked.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/bus/sbase_class.h"
#include "descriptions/db_const.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/point.h"
#include "uiframework/forms/requests/field_viewer.h"
#include "uiframework/requests/req_utils.h"

class TAction;
class TCustomConnection;
class TForm;
class TStatusBar;
class TSubSchema;
class tIARecord;
class tRSCollection;

inline constexpr char kSelectFieldLayout[] = "{3282C202-F99D-4548-B203-992170C48BF2}";

// Sent to the viewer: may the node be picked (data: tEvent_CanPickNode)?
inline constexpr std::string_view kEvCanPickNode = "K85QR5YOM";
// Sent to the picker before it closes with OK (data: bool*, true at first).
inline constexpr std::string_view kEvCanAcceptPick = "8KGAACYXI";

struct tEvent_CanPickNode {
  tNodeAdapter* Node = nullptr;
  bool Result = false;
};

// Pictures of the picker's image list "imglFields": a field that may not be
// picked, a marked one, a linked table (by the key kind of its link field)
// and a key field.
inline constexpr char kImGrayCross[] = "imGrayCross";
inline constexpr char kImTick[] = "im_Tick";
inline constexpr char kImLinkedTable[] = "imGreenLetterT";
inline constexpr char kImLinkedByMainKey[] = "imGreenLetterTWithM";
inline constexpr char kImLinkedByUniqueKey[] = "imGreenLetterTWithU";
inline constexpr char kImMainKey[] = "imMainKey";
inline constexpr char kImUniqueKey[] = "imUniqKey";
// The join pickers' pictures: a table of the join with a request of its
// own, one without, and a field on the way to the join's tables.
inline constexpr char kImJoinRequest[] = "imRequest";
inline constexpr char kImJoinTable[] = "im_TableWindow";
inline constexpr char kImOnTheWay[] = "imSmallCurveArrow";

// The attribute of a table node that belongs to a join: the index of its
// join item (0 for the root table).
inline constexpr std::string_view kAttrJoinItem = "UN3W19NA";

// The position of a named picture in the viewer's named image list; -1 when
// it has none.
int32_t FieldPickerImage(tFieldViewer* Viewer, std::string_view Name);

class tSelectFieldForm : public TSBaseClass {
  KALO_CLASS(tSelectFieldForm, TSBaseClass)
 public:
  // Point in screen coordinates (both 0: centred); TableName the table the
  // tree starts at. Modal with a caption, or a popup without one.
  tSelectFieldForm(TCustomConnection* Connection, TPoint Point, const std::string& TableName,
                   bool ModalWithTitle, bool AllowLinks, const std::string& Caption);
  ~tSelectFieldForm() override;

  // Shows the window until the user picks (true) or cancels.
  bool Execute();
  // Closes with OK when the rules allow it; false when they do not.
  bool TryAccept();
  void Cancel();
  bool CanPick(tNodeAdapter* Node);
  // The path from the starting table to the selected node (its final field
  // -1 for a table); nil without a selection. The caller disposes of it.
  PTransferInfo SelectedPath();
  // Opens the tree along a path and selects its end; false when a step is
  // not found.
  bool GoToPath(const tTransferInfo* Path);

  tFieldViewer* Viewer() const { return viewer_; }
  TForm* Form() const { return form_; }
  TAction* LinkByType() const { return linkByType_; }
  TStatusBar* StatusBar() const { return status_; }

  // The window's rectangle for its size at Point inside the work area.
  static TRect Placement(TPoint Point, int32_t Width, int32_t Height, const TRect& WorkArea);

 private:
  void hnd_LinkByType(TObject* Sender);
  // A linked table the user's access level does not reach is not shown;
  // without links nothing opens.
  void hnd_Filter(TComEvent& Event);
  void hnd_KeyDown(TComEvent& Event);
  // A double click on the tree is swallowed; when the pick may be taken,
  // the mouse-up that follows takes it.
  void hnd_TreeMessage(TComEvent& Event);
  void hnd_TreeMouseUp(TComEvent& Event);
  // New nodes without a picture get the one of their key kind.
  void hnd_Created(TComEvent& Event);
  // The second status panel describes the selected node.
  void hnd_Idle(TComEvent& Event);
  TObject* TableObject(ITableSpec* Table) const;

  TCustomConnection* connection_;
  TForm* form_;
  tFieldViewerFrame* frame_;
  tFieldViewer* viewer_;
  TAction* linkByType_;
  TStatusBar* status_;
  bool modal_;
  bool allowLinks_;
  int result_ = 0;  // 0 open, 1 OK, 2 cancelled
  bool acceptOnMouseUp_ = false;
};

// Rules; each frees itself with the object it listens to.
class thAcceptField : public TSBaseClass {
  KALO_CLASS(thAcceptField, TSBaseClass)
 public:
  // An empty set accepts every field; fields outside it show the grey
  // cross when they are made.
  thAcceptField(tFieldViewer* Viewer, const TItemSet& Types);

 private:
  bool Accepts(tNodeAdapter* Node) const;
  void hnd_CanPick(TComEvent& Event);
  void hnd_Created(TComEvent& Event);
  tFieldViewer* viewer_;
  TItemSet types_;
};

class thAcceptTable : public TSBaseClass {
  KALO_CLASS(thAcceptTable, TSBaseClass)
 public:
  explicit thAcceptTable(tFieldViewer* Viewer);

 private:
  void hnd_CanPick(TComEvent& Event);
};

// Space, or the right button released over the tree, marks or unmarks the
// selected field; only a field that may be picked is marked. A mark shows
// the tick; unmarking gives the node its picture back.
class thFieldViewerMark : public TSBaseClass {
  KALO_CLASS(thFieldViewerMark, TSBaseClass)
 public:
  explicit thFieldViewerMark(tFieldViewer* Viewer);
  void Toggle(tNodeAdapter* Node);
  const std::vector<tNodeAdapter*>& Marked() const { return marked_; }
  tFieldViewer* Viewer() const { return viewer_; }

 private:
  void hnd_Key(TComEvent& Event);
  void hnd_MouseUp(TComEvent& Event);
  void hnd_NodeGone(TComEvent& Event);
  tFieldViewer* viewer_;
  std::vector<tNodeAdapter*> marked_;
  std::vector<int32_t> pictures_;  // at marked_'s places: the pictures before
};

// Every mark in one table: refuses a field whose parent differs from a
// marked one's, after the other rules have answered.
class thMarkInOneTable : public TSBaseClass {
  KALO_CLASS(thMarkInOneTable, TSBaseClass)
 public:
  explicit thMarkInOneTable(thFieldViewerMark* Mark);

 private:
  void hnd_CanPick(TComEvent& Event);
  thFieldViewerMark* mark_;
};

// Length limits: after the other rules have answered, a field node is
// refused unless its size is below Length (the group form: its size plus
// the sizes of every marked field). They narrow what the other rules
// accept and accept nothing themselves.
class thAcceptFieldByLen : public TSBaseClass {
  KALO_CLASS(thAcceptFieldByLen, TSBaseClass)
 public:
  thAcceptFieldByLen(tFieldViewer* Viewer, int32_t Length);

 private:
  void hnd_CanPick(TComEvent& Event);
  int32_t length_;
};

class thAcceptGroupFieldsByLen : public TSBaseClass {
  KALO_CLASS(thAcceptGroupFieldsByLen, TSBaseClass)
 public:
  thAcceptGroupFieldsByLen(thFieldViewerMark* Mark, int32_t Length);

 private:
  void hnd_CanPick(TComEvent& Event);
  thFieldViewerMark* mark_;
  int32_t length_;
};

class thAcceptForm : public TSBaseClass {
  KALO_CLASS(thAcceptForm, TSBaseClass)
 public:
  explicit thAcceptForm(tSelectFieldForm* Picker);

 private:
  void hnd_Accept(TComEvent& Event);
  tSelectFieldForm* picker_;
};

class thAcceptFormWithMark : public TSBaseClass {
  KALO_CLASS(thAcceptFormWithMark, TSBaseClass)
 public:
  thAcceptFormWithMark(tSelectFieldForm* Picker, thFieldViewerMark* Mark);

 private:
  void hnd_Accept(TComEvent& Event);
  thFieldViewerMark* mark_;
};

// Shows a join in a viewer that shows its root and links by type: the
// root table and the tables on the paths of the join's items, each table
// of the join marked with its item. Only fields of the join's tables may
// be picked; the viewer's hiding of secret fields does not apply below the
// root. The join must outlive the rule.
class thJoinedFields : public TSBaseClass {
  KALO_CLASS(thJoinedFields, TSBaseClass)
 public:
  thJoinedFields(tFieldViewer* Viewer, tRSCollection* Join);
  // The join item a table node stands for; -1 for none.
  static int ItemOf(tNodeAdapter* Node);
  // The table node of a join item; nil while it has none.
  tNodeAdapter* NodeOf(int Item) const;

 private:
  // One link of an item's path: from table Prev through its field Link to
  // Table, arriving at its field Arrive (empty: any).
  struct Step {
    std::string Prev, Link, Table, Arrive;
  };
  // Whether a table node under the field node Through (its table TableSpec,
  // arriving at Arrive) is step Index of Item's path.
  bool IsStep(int Item, size_t Index, tNodeAdapter* Through, ITableSpec* Table,
              IFieldSpec* Arrive) const;
  void hnd_Filter(TComEvent& Event);
  void hnd_Created(TComEvent& Event);
  void hnd_CanPick(TComEvent& Event);
  tFieldViewer* viewer_;
  tRSCollection* join_;
  std::vector<std::vector<Step>> steps_;  // at the items' places
  std::vector<int> parents_;              // each item's parent item
  std::vector<tNodeAdapter*> nodes_;      // at the items' places; nil until shown
};

// The in/out record of the group picker.
struct tFieldGroupData {
  PTransferInfo Path = nullptr;
  tFieldList* Fields = nullptr;
};

// A new path to the picked node (owned by the caller), nil when cancelled.
PTransferInfo SelectFieldFromTree(TCustomConnection* Connection, TPoint Point,
                                  const std::string& TableName, int FieldNumber,
                                  const TItemSet& Types, const tTransferInfo* StartPath,
                                  bool AcceptTables, bool ModalWithTitle, bool AllowLinks,
                                  const std::string& Caption);
// A new path to the picked table (its final field -1), nil when cancelled.
// Links are always allowed; ShowRoot shows the starting table as a root.
PTransferInfo SelectTableFromTree(TCustomConnection* Connection, TPoint Point,
                                  const std::string& TableName, const tTransferInfo* StartPath,
                                  bool ShowRoot, bool ModalWithTitle);
// The table picked from a list of every table of the schema (the given one
// selected first), nil when cancelled.
TSubSchema* SelectTableFromList(TCustomConnection* Connection, TPoint Point,
                                const std::string& TableName, bool ModalWithTitle);
// The number (from 1) of the record's field picked from the popup list of
// the fields that pass TestDataType with Size; negative when cancelled.
int SelectRecordField(TPoint Point, tIARecord* Record, int FieldNumber, const TItemSet& Types,
                      int Size);
// The same by name; empty when cancelled.
std::string SelectRecordField(TPoint Point, tIARecord* Record, const std::string& FieldName,
                              const TItemSet& Types, int Size);
// The fields of the dataset's table that pass TestTypeField with Size, then
// (unless TableOnly), when the dataset has a layout, those of each joined
// table as qualified names ("[alias].FIELD", the alias the join
// introduces), in a popup list at Point with FieldName's entry selected.
// True when one was picked: FieldName then holds its text; a cancelled list
// leaves FieldName alone.
bool SelectDataSetField(TPoint Point, TObject* DataSet, std::string& FieldName,
                        const TItemSet& Types, int Size, bool TableOnly = false);

// True when confirmed: Data then holds a new path to the table (its final
// field -1) and a new list of the marked fields; the previous ones are the
// caller's.
bool SelectFieldGroup(tFieldGroupData& Data, TCustomConnection* Connection, TPoint Point,
                      const std::string& TableName, const TItemSet& Types, bool ModalWithTitle,
                      bool AllowLinks, const std::string& Caption);

// The join pickers: a popup over the join's tables at Point. Field numbers
// are the join's own (a field's number in its item's table plus the field
// counts of the items before it).
// True when confirmed: Fields then points to a new list (owned by the
// caller, for the join's root table) of the marked fields in marking
// order; the previous list, whose fields come marked, is the caller's.
bool SelectFieldsFromJoin(TCustomConnection* Connection, TPoint Point, tRSCollection* Join,
                          PFieldList& Fields);
// True when confirmed: FieldNumber then holds the picked field's number;
// the picker starts at the given one.
bool SelectFieldFromJoin(TCustomConnection* Connection, TPoint Point, tRSCollection* Join,
                         int16_t& FieldNumber);
