// `tRWFExec` runs one report (report_model.h): it walks the node tree
// record by record, lets the fields take their data, chooses the next print
// line and hands the lines to a paged document (abs_doc.h) whose output goes
// to a text stream (the ".RPT" result). It knows nothing of databases: every
// data operation of a node is an event sent to the node's run-time item
// (rwf_events.h), answered by the data provider.
//
// A run, step by step (PrintRpForm with kDocBody):
//   1. the data advance (TuningSubTree): a node whose lines still hold data
//      waits; a node whose current record is held by its children lets them
//      advance first; otherwise it reads its next record (or closes its set)
//      and its children are built for the new record;
//   2. every field of a body line whose managing node brought the field's
//      event in this step takes its data (tFFElDS::Fill) and holds the node
//      until its line is printed;
//   3. the step marks are cleared (a set event whose fields hold the node
//      holds the chief's record as well);
//   4. one line is printed: the first body line, in line order, with a
//      field holding data.
// The run ends when no node has an open record set and no field holds data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/objects/sobject.h"
#include "lib/progress/progress.h"
#include "uiframework/reports/abs_doc.h"
#include "uiframework/reports/prn_data.h"
#include "uiframework/reports/report_model.h"

typedef struct _object PyObject;
class tRWFCalcCtx;
class TCustomConnection;
class TStream;
class TEventInfo;
class tIARecord;

inline constexpr char _SHeadDoesNotFit[] =
    "Заголовок формы и/или страницы не помещается на странице.";
inline constexpr char _SClusterDoesNotFit[] = "Неразрывный текст формы не помещается на странице!";
inline constexpr char _SPagingError[] = "Ошибка при форматировании на страницы. Код %d";
inline constexpr char _SPartValueNoSource[] =
    "Поле \"Часть значения\". Не найден источник данных. Возможно, поле-источник находится в "
    "отчёте после данного.\rСтрока %d, поле %d.";
inline constexpr char _SSubReportError[] = "Ошибка при выполнении(открытии) подотчета %s.\r";
inline constexpr char _SSubReportTooDeep[] = "Вложенность подотчетов превышает %d уровней.";
inline constexpr char _SParamTypeMismatch[] =
    "Тип параметра \"%s\" основного отчета не совпадает с типом параметра вложенного отчета.";
inline constexpr char _SParamConvertFailed[] =
    "Не удалось конвертировать параметр\"%s\" основного отчета в параметр вложенного отчета.";
inline constexpr char _SConditionError[] =
    "Ошибка при вычислении условия печати поля №%d, в строке №%d:\r\n";
inline constexpr char _SCalcError[] = "Ошибка при вычислении поля №%d, в строке №%d:\r\n%s";
inline constexpr char _SRunStatus[] = "Формирование печатной формы";

// How deep sub-reports may nest (a report that names itself would else
// open executors until the stack runs out). A setting; 16 unless changed.
int MaxSubReportDepth();
void SetMaxSubReportDepth(int Depth);

// Item state bits.
inline constexpr uint16_t kItemSetOpen = 0x01;
inline constexpr uint16_t kItemHasRecord = 0x02;
inline constexpr uint16_t kItemNewRecord = 0x04;
inline constexpr uint16_t kItemNewSet = 0x08;
inline constexpr uint16_t kItemSetEnded = 0x10;
inline constexpr uint16_t kItemHoldsChief = 0x8000;

class tRWFExec;

// The run-time state of one node; the data provider keeps its current
// record (Record, any object of its own) and running number.
class tFDItemDS : public TSBaseClass {
  KALO_CLASS(tFDItemDS, TSBaseClass)
 public:
  tFDItemDS(tRWFExec* Exec, tFDItem* Node) : Exec(Exec), Node(Node) {}

  // Sends the prepare event (once per run).
  void BuildDataPrepare();
  // Opens the record set for the chief's current record: the set is marked
  // built, the state gets kItemSetOpen, kItemHasRecord and kItemNewSet, the
  // count starts at 0; with record users the first record is read (an
  // empty set then has no current record).
  void BuildData();
  // Reads the next record (nothing once the set ended): a record read sets
  // kItemNewRecord and counts; the last one sets kItemSetEnded. True when a
  // record was read.
  bool ItemScan();
  int64_t ItemNum();
  int64_t GetRowId();
  void CalcAggrFunc(tFDItemDS* Group, int Field, void* Result, FunCalcType Func);
  void RegisterUsedField(const std::string& FieldName);
  // The address of field Field of the current record (nil: none).
  char* FieldAddr(int Field);
  // Only when built: the mark goes, the state keeps bits 0x7FF0, the holds
  // are zeroed and the provider frees the set.
  void FreeData();
  void LockOwnerRec();
  void UnLockOwnerRec();
  tFDItemDS* ChiefItem() const;

  void EventListChange(const std::string& id, TEventInfo* entry) override;

  tRWFExec* Exec;
  tFDItem* Node;
  int Descendants = 0;
  uint16_t State = 0;
  int HoldCount = 0;   // children holding its current record
  int FieldHolds = 0;  // fields holding data of it
  TObject* Record = nullptr;
  int64_t RunNumber = 0;
  bool Built = false;

 private:
  void Send(TEventInfo* entry, void* data);
  TEventInfo* prepare_ = nullptr;
  TEventInfo* build_ = nullptr;
  TEventInfo* scan_ = nullptr;
  TEventInfo* num_ = nullptr;
  TEventInfo* rowId_ = nullptr;
  TEventInfo* free_ = nullptr;
  TEventInfo* aggregate_ = nullptr;
  TEventInfo* useField_ = nullptr;
  TEventInfo* fieldAddr_ = nullptr;
};

// The run-time state of one line.
class tFFStrDS : public objlib::tSObject {
  KALO_CLASS(tFFStrDS, objlib::tSObject)
 public:
  explicit tFFStrDS(tFFStr* Line) : Line(Line) {}
  tFFStr* Line;
  bool Printed = false;
  bool Marked = false;
};

// The run-time state of one field: its data as text, cut into display
// lines of VisLen at print time. Kinds fill by their data: constant texts,
// parameters, record values and titles, running numbers, totals and
// sub-reports; data from records and users is written escaped, so that it
// never acts as markup. Formulas and pictures print blank.
class tFFElDS : public objlib::tSObject {
  KALO_CLASS(tFFElDS, objlib::tSObject)
 public:
  tFFElDS(tRWFExec* Exec, tARField* Field) : Exec(Exec), Field(Field) {}
  ~tFFElDS() override;

  // Start of a run: no data, no hold.
  virtual void Reset();
  // Takes the field's data now (Fill, then Text becomes Data). A field
  // that feeds part values keeps its whole data in Parts and prints its
  // first part.
  void Refill();
  // The kind's filling of Text (and FromData).
  virtual void Fill();
  // The field's text of this line (an exception field raises its message,
  // or EAbort when it has none): one part of VisLen of Data (the whole
  // rest with fvNoTrunc, width 0 or a sub-report's lines), a CR LF ending
  // the part early. With data left, fvOverflow and not fvNoVTrunc, a part
  // not only of spaces is padded and its last character becomes
  // kOverflowMark. Without fvNoVTrunc the rest is dropped. Not padded.
  std::string GetFieldStr();
  // Data are left other than spaces.
  bool HasMore() const { return !Data.Empty(); }
  // The print condition (ExistDataIf; empty holds): a number holds when not
  // 0, a text when not empty, else the value's truth. An error raises
  // _SConditionError with the field's and line's numbers.
  bool PrintCondition();
  // A formula's value as text: null and (without fvNull) numeric 0 give an
  // empty text; an error raises _SCalcError.
  std::string FormulaText(const tRFCalc& Formula);
  // The bytes of the picture file named by Field's text, relative to the
  // report's folder; empty when it cannot be read.
  std::string PictureBytes(const tRFPicture& Field);
  // The binary data of the source node's current record: a picture's bytes
  // into Picture, a text (in code page 866) into Data. Nothing without
  // data.
  void FillBinData(const tARFDBField& Field);
  // The data was printed: the hold on the managing node and a sub-report
  // executor are let go.
  virtual void Consumed();

  tRWFExec* Exec;
  tARField* Field;
  // What Fill produced, before it becomes Data.
  std::string Text;
  // The data printed part by part.
  tPrnData Data;
  // Text comes from records or users: escaped when printed.
  bool FromData = false;
  bool Pending = false;
  tFDItemDS* Holds = nullptr;
  // A sub-report executor checked out while its output is held.
  tRWFExec* SubExec = nullptr;
  std::string SubName;
  // The value's type and buffer where the kind has one (parameters,
  // numbers, totals).
  uint8_t Type = 0;
  std::vector<char> Value;
  // A formula's result is written whole (the line part does not cut it).
  bool Whole = false;
  // A picture's bytes (an empty picture prints nothing).
  std::string Picture;
  // The field prints a picture (a picture field, or a photo field of a
  // photo table), or a record's binary data as text ("Текст", "TextData").
  bool ShowsPicture = false;
  bool ShowsText = false;
  // Part values take their data from this field's Parts, one part of
  // their width each (the whole rest with fvNoVTrunc).
  bool FeedsParts = false;
  tPrnData Parts;
  // The compiled formula and print condition, made on first use.
  PyObject* Compiled = nullptr;
  PyObject* CondCompiled = nullptr;

 private:
  // Field's kind as Fill tells the kinds apart, looked up once for the
  // field it was found for (a line's fields are filled for every record).
  enum class tKind : uint8_t;
  tKind Kind();
  const tARField* kindOf_ = nullptr;
  uint8_t kind_ = 0;
  // The number of Field's source field in its node's table (0: none), its
  // type and length there, looked up again only when the table or the
  // field's name changes.
  int SourceField(const tARFDBField& Source);
  const TObject* sourceTable_ = nullptr;
  std::string sourceName_;
  int sourceField_ = 0;
  DataType sourceType_ = indNone;
  size_t sourceLength_ = 0;
};

class tRWFExec : public TSBaseClass {
  KALO_CLASS(tRWFExec, TSBaseClass)
 public:
  // Flag: handed on to sub-report executors.
  explicit tRWFExec(uint8_t Flag = 0);
  ~tRWFExec() override;

  // The report to run (owned when Owns; otherwise it must outlive the
  // executor, whose states point into it) and the connection.
  void SetReport(tFSCol* Report, bool Owns);
  tFSCol* Report() const { return report_; }
  TCustomConnection* Connection = nullptr;
  uint8_t Flag;
  // Where the text goes (the caller's); nil for a sub-report writing into
  // its field.
  TStream* Output = nullptr;
  // The depth of sub-reports (0 for a main report).
  int Depth = 0;

  // The progress window "Подождите" of the run (ratio display on).
  void CreateDefVis();
  void PrepareExec();
  void StartExec();
  void Execute();
  // Counts the runs started (StartExec): a provider that keeps what it
  // read for the length of one run tells the runs apart by it.
  uint64_t RunSerial() const { return runSerial_; }
  // CreateDefVis, PrepareExec, StartExec and Execute.
  void ExecuteOnce();
  void PrintRpForm(uint16_t Phase);
  void WriteLine(const std::string& Text);
  // The report's file name with the extension ".RPT".
  std::string GetDefaultResultName() const;
  // The font the text written so far ends in.
  tRepFont CurFont;
  void ClearFieldsValues();

  // The page title of page Page (the calculation context's "__pagetitle__").
  virtual std::string PageTitle(int Page);
  // The run's calculation context, made on first use; a new run starts a
  // new one.
  tRWFCalcCtx* GetCalcCtx();
  // Writes Bytes as an embedded object ahead of the line being formed
  // (field_output.h) under a reserved temporary name, deleted when the
  // executor goes, and gives the reference the picture command names.
  std::string EmbedBinaryStream(const std::string& Bytes);
  // The numbers (from 1) of Field's line and of Field in it.
  void FieldPlace(const tARField* Field, int& Line, int& Number) const;
  // Runs the sub-report of Field's state (the field's Fill calls it).
  void RunSubReport(tFFElDS* State);
  // Gives a checked-out sub-report executor back (or frees it).
  void ReturnSubExec(const std::string& Name, tRWFExec* Sub);

  const std::vector<Owned<tFDItemDS>>& Items() const { return items_; }
  grTAbsDoc* Document() const { return doc_.get(); }
  tProgress* Progress() const { return progress_; }
  void SetProgress(tProgress* Progress, bool Ratio) {
    progress_ = Progress;
    ratio_ = Ratio;
  }
  int FormWidth() const { return formWidth_; }
  bool Finished() const { return finished_; }
  // Where a sub-run writes instead of a stream.
  std::string* TextSink = nullptr;

  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  tFDItemDS* ItemOf(const tFDItem* Node) const;
  // The node whose children are the first level of the walk: the root
  // when it has no table of its own, else none (the root is read itself).
  const tFDItem* TopNode() const;
  void FreeStates();
  void BuildFDNode(tFDItemDS* Item);
  // Advances the items below Parent (nil: the first level).
  void TuningSubTree(tFDItemDS* Parent);
  bool BodyLine(const tFFStr* Line) const;
  void TuningData();
  void ClearStepMarks();
  bool FormOneStr();
  void DoFormStr(tFFStr* Line, bool Force);
  void PrintLinesOf(uint16_t Phase);
  void CheckDocument();
  void Tick();
  bool AnySetOpen() const;
  void CopyParams(tFSCol* Sub, const std::string& Name);
  void SetFieldParams(tRWFExec* Sub);

  tFSCol* report_ = nullptr;
  bool ownsReport_ = false;
  std::vector<Owned<tFDItemDS>> items_;
  std::vector<Owned<tFFStrDS>> lines_;
  std::vector<Owned<tFFElDS>> fields_;
  Owned<grTAbsDoc> doc_;
  std::unique_ptr<tRWFCalcCtx> calc_;
  std::vector<std::string> embedded_;  // reserved temporary files
  std::string pending_;
  bool hasPending_ = false;
  std::string lineText_;  // the line being printed, kept for its storage
  // Set while the last line of a page head or foot is formed: the font it
  // switches back to at its end.
  const tRepFont* restoreFont_ = nullptr;
  int formWidth_ = 0;
  int firstPage_ = 1;
  Owned<tProgress> ownProgress_;
  tProgress* progress_ = nullptr;
  bool ratio_ = false;
  int64_t total_ = 0, done_ = 0;
  uint64_t runSerial_ = 0;
  bool activated_ = false;
  bool finished_ = false;
  // Sub-report executors not in use, by file name.
  std::vector<std::pair<std::string, tRWFExec*>> subs_;
  TEventInfo* itemMade_ = nullptr;
  TEventInfo* subMade_ = nullptr;
  TEventInfo* subRun_ = nullptr;
  TEventInfo* runStart_ = nullptr;
};

// The binary data of Record, a provider's record object (kEvGetBinDataStream;
// the default: a data-layer record's binary-data stream); nil when it has
// none. The caller owns the stream.
TStream* RwfExecGetBinDataStream(TObject* Record);

// Asks the application ("FZSMWG10P") for an executor bound to Connection;
// nil when nobody answers. The caller owns it.
tRWFExec* CreateDataBaseRwfExec(TCustomConnection* Connection);
