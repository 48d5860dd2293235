/*
 * Searches the texts that related tables keep for the grid's records and offers them in a dialog.
 * The searcher's constructor collects descriptors, each naming a master field, a related table,
 * its link field and its text field; the dialog picks one and writes it with the options into
 * params_. From there Run either adds one request to the grid's own dataset or walks the grid, the
 * row filter querying a detail dataset for each record it tests. PrepareDetail has to run after
 * params_ changes and before Run, because the detail dataset is made for the chosen table.
 */
#include "uiframework/forms/grids/grid_memo_search.h"

#include "core/bus/bus.h"
#include "dblayer/bindata/tbd_names.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/schema_items.h"
#include "descriptions/schema/sub_schema.h"
#include "platform/classes/dataset.h"
#include "platform/classes/lists.h"
#include "platform/widgets/extctrls.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_entries.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/browser/table_browser.h"
#include "uiframework/forms/combo_box_history.h"
#include "uiframework/forms/forms_module.h"
#include "uiframework/forms/grids/mdbgrid.h"
#include "uiframework/forms/simple_dialog.h"
#include "uiframework/requests/temp_requests.h"
#include "uiframework/shell/authorization.h"

namespace {

// The name of the grid dataset's table and its connection, or false.
bool GridTable(TDataSet* DataSet, TCustomConnection*& Connection, std::string& Table) {
  // Both out parameters keep the caller's values when the dataset is null or lacks the interface.
  // A dataset that has the interface but no connection still sets Table, yet the result is false.
  ComPtr<IDataSetWithConnection> intf;
  if (DataSet == nullptr || !TryGetIDataSetWithConnection(DataSet, intf)) return false;
  Connection = intf->GetDBConnection();
  Table = intf->GetTableName();
  return Connection != nullptr;
}

// The connection's schema, or nil.
TSchemaDef* SchemaOf(TCustomConnection* Connection) {
  ComPtr<IMeridConnection> merid;
  if (Connection == nullptr || !TryGetIConnection(Connection, merid)) return nullptr;
  return dynamic_cast<TSchemaDef*>(merid->GetDBSchemaSpecObject());
}

// Table of the schema, or nil.
TSubSchema* TableOf(TSchemaDef* Schema, const std::string& Name) {
  // A null schema is treated like an unknown name, index -1, so callers may pass the result of
  // SchemaOf on without testing it.
  const int t = Schema != nullptr ? Schema->FindSubSchemaByName(Name) : -1;
  return t >= 0 ? Schema->get_SubSchema(t) : nullptr;
}

// A field without a field spec counts as not indexed.
bool IndexedText(tpSubSchemaField* Field) {
  return Field->FieldSpec() != nullptr && Field->FieldSpec()->HasFulltextIndex;
}

bool IsText(tpSubSchemaField* Field) {
  return Field->get_SchemaField()->GetFieldType() == indMemo || IndexedText(Field);
}

// The last memo or indexed field of Table, or nil.
tpSubSchemaField* LastTextField(TSubSchema* Table) {
  // Later fields overwrite earlier ones, so with text fields A and C in the order A, B, C the
  // result is C.
  tpSubSchemaField* last = nullptr;
  for (tpSubSchemaField* field : Table->Fields())
    if (IsText(field)) last = field;
  return last;
}

int CountRequestsStartingWith(TStringList* List, std::string_view Prefix) {
  int count = 0;
  for (int i = 0; i < List->Count(); ++i)
    if (List->Get(i).starts_with(Prefix)) ++count;
  return count;
}

// Counts down because a deletion shifts the entries behind it; the indexes still to be visited
// stay valid. Every entry of that name goes, and a missing name is no error.
void DeleteNamedEntry(TStringList* List, const std::string& Name) {
  for (int i = List->Count() - 1; i >= 0; --i)
    if (List->Get(i) == Name) DeleteRequestEntry(List, i);
}

}  // namespace

// Link and master field are matched by their shared schema field object, so both names in a
// descriptor come out equal. Orders with main field OrderId and Notes with a key field over the
// same schema field and a memo Body give (OrderId, Notes, OrderId, Body). The inner loop covers
// the whole schema, Table itself included.
std::vector<TMemoFieldRec> FindMemoSearchFields(TCustomConnection* Connection,
                                                const std::string& Table) {
  std::vector<TMemoFieldRec> fields;
  TSchemaDef* schema = SchemaOf(Connection);
  TSubSchema* own = TableOf(schema, Table);
  if (own == nullptr) return fields;
  // The connection is known to be usable here: without its interface SchemaOf would have given
  // null and own would have been null too.
  ComPtr<IMeridConnection> merid = GetIConnection(Connection);
  TAuthorization* authorization = nullptr;
  const bool checked = TryGetAuthorization(Connection, authorization);
  for (tpSubSchemaField* master : own->Fields()) {
    if ((master->GetFieldFlag() & (kSfUnique | kSfMain)) == 0) continue;
    for (int t = 0; t < schema->get_SubSchemaCount(); ++t) {
      TSubSchema* related = schema->get_SubSchema(t);
      tpSubSchemaField* text = LastTextField(related);
      // A table without a memo or indexed field still counts when the connection knows it as a
      // text table; its text field then gets the fixed name kTextFieldName.
      if (text == nullptr && !merid->IsTBDSubSchema(related)) continue;
      const std::string& name = related->GetSubSchemaName();
      // The view right is asked only when the connection has an authorization; without one no
      // table is left out on this ground.
      if (checked && !TTableRight::GetRight(authorization, name, kRightKindView)) continue;
      for (tpSubSchemaField* link : related->Fields()) {
        if ((link->GetFieldFlag() & kSfKey) == 0 ||
            link->get_SchemaField() != master->get_SchemaField())
          continue;
        fields.push_back({master->get_SchemaField()->GetFieldName(), name,
                          link->get_SchemaField()->GetFieldName(),
                          text != nullptr ? text->get_SchemaField()->GetFieldName()
                                          : std::string(kTextFieldName)});
      }
    }
  }
  return fields;
}

// The walk's condition: the record's related table holds a matching text.
class tMemoSearchRowFilter : public tAbstractRowFilter {
  KALO_CLASS(tMemoSearchRowFilter, tAbstractRowFilter)
 public:
  explicit tMemoSearchRowFilter(tDBGridMemoSearcher* Searcher) : s_(Searcher) {}

  bool IsEmptySearch() override { return s_->params_.Text.empty(); }
  bool IsBackward() override { return s_->params_.Orientation == foUp; }
  void GetSearchCaption(std::string& Text) override { Text = "Поиск по тексту"; }
  void MarkFound() override {}
  void PrepareStart(bool FromStart, int& Row) override {
    // A continued search standing on the last hit has to leave it first, or it would find the same
    // record again. With the hit in row 7 the walk starts at 8, or at 6 when it goes up.
    if (!FromStart && Row == s_->foundRow_) Row += IsBackward() ? -1 : 1;
  }
  bool SearchInRow(int Row, int Step) override;

  Owned<TDataSet> detail;

 private:
  tDBGridMemoSearcher* s_;
};

// The detail request is made for the current master value: the grid's
// record is current here, the walk having moved it.
bool tMemoSearchRowFilter::SearchInRow(int /*Row*/, int /*Step*/) {
  // Called for a row after the walk has made it current, since the link condition reads the master
  // field's value from the grid's dataset. Without a detail dataset or a usable text no row
  // matches.
  TDataSet* ds = s_->DataSet();
  RequestType kind;
  std::string text;
  if (detail == nullptr || !s_->TextCondition(kind, text)) return false;
  const TMemoFieldRec& f = s_->params_.Field;
  TStringList* requests = GetIRequests(detail.get())->GetRequests();
  // The previous row's condition must go before the new one is added; otherwise the detail would
  // be bound to two master values at once.
  DeleteNamedEntry(requests, kMemoDetailRequest);
  // Both parts go into one request: the link field equals the current master value, and the text
  // field meets the text condition. A single remaining detail record is enough for a match.
  AddReqStr(detail.get(), kMemoDetailRequest,
            GetSelectStr(f.LinkField, slEqual, ds, f.MasterField) +
                GetSelectStr(f.TextField, kind, text));
  // The detail starts closed, so the first tested row opens it and the later rows only requery it.
  if (detail->Active()) {
    RequeryDataSet(detail.get());
  } else {
    detail->Open();
  }
  return !detail->IsEmpty();
}

// A dataset without a usable connection leaves the descriptor list empty. The event is sent even
// then, so its handlers can still supply entries of their own. The event data only borrows the
// list; the searcher keeps ownership.
tDBGridMemoSearcher::tDBGridMemoSearcher(TMDBGrid* Grid)
    : tDBGridRowByRowSearcher(Grid), descriptors_(MakeOwned<TStringList>()) {
  rowFilter_.reset(new tMemoSearchRowFilter(this));
  if (GridTable(DataSet(), connection_, table_)) {
    for (const TMemoFieldRec& field : FindMemoSearchFields(connection_, table_))
      descriptors_->Add(field.GetAsString());
    if (TSchemaDef* schema = SchemaOf(connection_)) engine_ = schema->GetFullTextEngine();
  }
  TEvent_MemoSearchFields data{Grid, descriptors_.get()};
  SendEvent(GetAppEventList(), kEvMemoSearchFields, &data);
}

tDBGridMemoSearcher::~tDBGridMemoSearcher() = default;

// Decides between a full-text query and a fragment search, both for the request and for the layout
// of the dialog. The first field with the descriptor's name settles it; an unknown table or field
// counts as not indexed.
bool tDBGridMemoSearcher::IsFullText(const TMemoFieldRec& Field) const {
  if (Field.TextField == kTextFieldName) return false;
  TSubSchema* table = TableOf(SchemaOf(connection_), Field.Table);
  if (table == nullptr) return false;
  for (tpSubSchemaField* field : table->Fields())
    if (field->get_SchemaField()->GetFieldName() == Field.TextField) return IndexedText(field);
  return false;
}

// Combines the index state of the chosen field, the schema's engine and the parameters into a
// request kind and a text. An empty text is the sign that there is nothing to search for, which
// both SearchInRow and SelectRecords test.
bool tDBGridMemoSearcher::TextCondition(RequestType& Kind, std::string& Text) const {
  PrepareTextCondition(IsFullText(params_.Field), engine_, params_, Kind, Text);
  return !Text.empty();
}

// PrepareDetail is not called here because AskSearchParams has already done it for the confirmed
// parameters.
void tDBGridMemoSearcher::DoStartSearch() {
  if (descriptors_->Count() == 0 || !AskSearchParams()) return;
  Run();
}

// Takes the place of the dialog for callers that have their parameters ready, so the detail
// dataset has to be prepared here before the run.
void tDBGridMemoSearcher::StartSearch(const TMemoSearchParams& Params) {
  params_ = Params;
  PrepareDetail();
  Run();
}

// The remembered hit is cleared first; a new search must not step over a record only because an
// earlier one stopped there.
void tDBGridMemoSearcher::Run() {
  ClearFound();
  if (params_.SelectRecords) {
    SelectRecords();
  } else {
    DoSearchNext(true);
  }
}

// The cast relies on the constructor, which puts a tMemoSearchRowFilter into rowFilter_. The old
// dataset is dropped first because the new descriptor may name another table. Without a connection
// the detail stays null, and SearchInRow then matches nothing.
void tDBGridMemoSearcher::PrepareDetail() {
  auto* filter = static_cast<tMemoSearchRowFilter*>(rowFilter_.get());
  filter->detail.reset();
  if (connection_ != nullptr)
    filter->detail.reset(CreateDataSet(connection_, params_.Field.Table, nullptr, false));
}

// Filters the grid's dataset itself instead of walking it, so the detail dataset plays no part
// here.
void tDBGridMemoSearcher::SelectRecords() {
  TDataSet* ds = DataSet();
  RequestType kind;
  std::string text;
  if (busy_ || params_.Text.empty() || ds == nullptr || ds->State() == dsInsert ||
      !TextCondition(kind, text))
    return;
  const TMemoFieldRec& f = params_.Field;
  // The transfer info leads from the grid's table over the master and link fields to the related
  // table, so a condition on the related text can limit the grid's own records.
  const std::string limits = GetSelectStr(
      f.TextField, kind, text, GetTransferInfo({table_, f.MasterField, f.LinkField, f.Table}));
  TStringList* requests = GetIRequests(ds)->GetRequests();
  // The number is one more than the count of temporary requests already in the list: with two of
  // them the new name ends in 3.
  const std::string name =
      kMemoSelectionRequest +
      std::to_string(CountRequestsStartingWith(requests, kTempRequestPrefix) + 1);
  AddReqStr(ds, name, limits);
  try {
    // The request is already in the list when the requery runs, so a failure must take it out
    // again; otherwise every later requery would carry the same failing condition. The error is
    // shown only after the dataset has been requeried without it. If that second requery throws as
    // well, its exception goes to the caller.
    RequeryDataSet(ds);
  } catch (...) {
    DeleteNamedEntry(requests, name);
    RequeryDataSet(ds);
    Application()->HandleException(nullptr);
  }
}

// ---- the dialog ------------------------------------------------------------------

// The controller of the search dialog: the frame's controls, filled from
// and read into the searcher's parameters.
class TSearchParamsForm : public TSBaseClass {
  KALO_CLASS(TSearchParamsForm, TSBaseClass)
 public:
  TSearchParamsForm(tDBGridMemoSearcher* Searcher, const TMemoSearchParams& Params);
  TCustomForm* Dialog() const { return dialog_.get(); }
  // The parameters of the confirmed dialog; false without a descriptor.
  bool Read(TMemoSearchParams& Params) const;

 private:
  template <class T>
  T* Find(TComponent* Frame, const char* Name) {
    return As<T>(FindComponentByName(Frame, Name, true));
  }
  TMemoFieldRec Chosen() const;
  void MemoChange(TObject*);
  void ModeClick(TObject*);

  // Not owned: the form is a local of AskSearchParams, so the searcher outlives it. The control
  // pointers below are borrowed as well and point into the frame shown in dialog_.
  tDBGridMemoSearcher* searcher_;
  Owned<TCustomForm> dialog_;
  TLabel* searchLabel_ = nullptr;
  TComboBox* cbMemo_ = nullptr;
  TComboBox* cbText_ = nullptr;
  TGroupBox* options_ = nullptr;
  TCheckBox* chCaseSensitive_ = nullptr;
  TCheckBox* chWholeWord_ = nullptr;
  TCheckBox* chSelectRecords_ = nullptr;
  TRadioGroup* rgOrientation_ = nullptr;
  TRadioGroup* rgStartPosition_ = nullptr;
  TGroupBox* ftsGroup_ = nullptr;
  TRadioGroup* ftsModes_ = nullptr;
  TCheckBox* chWordsOccurence_ = nullptr;
};

// Loads the frame, looks up its controls, wraps it in a dialog and fills it from Params. The
// change handlers are connected only after the filling.
TSearchParamsForm::TSearchParamsForm(tDBGridMemoSearcher* Searcher,
                                     const TMemoSearchParams& Params)
    : searcher_(Searcher) {
  // The class names the loader is given for this frame. A control of a further class added to the
  // frame needs its name here as well.
  static const TObjectXMLClasses classes{"TFrame",    "TLabel",      "TComboBox",
                                         "TGroupBox", "TCheckBox",   "TRadioGroup",
                                         "TButton",   "TComboBoxHistory"};
  auto* frame = As<TFrame>(
      LoadAllowedComponentFromResource(nullptr, FormsModule(), kMemoSearchFrame, classes));
  TComboBoxHistory* history = nullptr;
  try {
    searchLabel_ = Find<TLabel>(frame, "SearchLabel");
    cbMemo_ = Find<TComboBox>(frame, "cbMemo");
    cbText_ = Find<TComboBox>(frame, "cbText");
    options_ = Find<TGroupBox>(frame, "SearchOptionsGroupBox");
    chCaseSensitive_ = Find<TCheckBox>(frame, "chCaseSensitive");
    chWholeWord_ = Find<TCheckBox>(frame, "chWholeWord");
    chSelectRecords_ = Find<TCheckBox>(frame, "chSelectRecords");
    rgOrientation_ = Find<TRadioGroup>(frame, "rgOrientation");
    rgStartPosition_ = Find<TRadioGroup>(frame, "rgStartPosition");
    ftsGroup_ = Find<TGroupBox>(frame, "FTSSearchModesGroupBox");
    ftsModes_ = Find<TRadioGroup>(frame, "FTSSearchModesRadioGroup");
    chWordsOccurence_ = Find<TCheckBox>(frame, "chWordsOccurence");
    history = Find<TComboBoxHistory>(frame, "ComboBoxHistory");
  } catch (...) {
    // No dialog holds the frame yet, so it has to be freed here when a lookup throws.
    FreeObject(frame);
    throw;
  }
  dialog_.reset(BuildSimpleDialogWithFrame(frame, "Поиск"));
  new TComboBoxHistoryUpdater(
      history, {As<TControl>(FindComponentByName(dialog_.get(), "AcceptButton", true))});

  TStringList* list = searcher_->Descriptors();
  int chosen = 0;
  // Each descriptor adds exactly one item, so an item's index is also the descriptor's index;
  // Chosen depends on this. An entry must not be skipped or sorted here alone. When no descriptor
  // equals the one in Params, the first is preselected.
  for (int i = 0; i < list->Count(); ++i) {
    TMemoFieldRec field;
    field.SetAsString(list->Get(i));
    TSubSchema* table = TableOf(SchemaOf(searcher_->Connection()), field.Table);
    // A table that the schema does not know, for example one added by an event handler, is shown
    // under its plain name.
    const std::string title = table != nullptr ? table->GetSubSchemaTitle() : field.Table;
    cbMemo_->Items()->Add(field.TextField + "(" + title + ")");
    if (list->Get(i) == Params.Field.GetAsString()) chosen = i;
  }
  cbMemo_->SetItemIndex(chosen);
  cbText_->SetText(Params.Text);
  chCaseSensitive_->SetChecked((Params.Options & fptCaseSensitive) != 0);
  chWholeWord_->SetChecked((Params.Options & fptWholeWord) != 0);
  rgOrientation_->SetItemIndex(Params.Orientation == foUp ? 1 : 0);
  rgStartPosition_->SetItemIndex(Params.StartPos == fpFromStart ? 1 : 0);
  chSelectRecords_->SetChecked(Params.SelectRecords);
  // Index 0 is the first mode, which Read turns into FullTextMode 1.
  ftsModes_->SetItemIndex(0);
  cbMemo_->SetOnChange(TNotifyEvent::Bind<&TSearchParamsForm::MemoChange>(this));
  ftsModes_->SetOnClick(TNotifyEvent::Bind<&TSearchParamsForm::ModeClick>(this));
  // Called by hand once, so that the captions, the visible groups and the enabled state fit the
  // preselected entries before the user changes anything.
  MemoChange(nullptr);
  ModeClick(nullptr);
}

// An index outside the descriptor list gives an empty descriptor instead of reading past the end.
TMemoFieldRec TSearchParamsForm::Chosen() const {
  TMemoFieldRec field;
  const int i = cbMemo_->ItemIndex();
  if (i >= 0 && i < searcher_->Descriptors()->Count())
    field.SetAsString(searcher_->Descriptors()->Get(i));
  return field;
}

// An indexed field takes a query, so the fragment options, the direction and the start position
// disappear and the mode group takes their place. Read later uses the visibility of options_ to
// tell the two cases apart.
void TSearchParamsForm::MemoChange(TObject*) {
  const bool fullText = searcher_->IsFullText(Chosen());
  searchLabel_->SetCaption(fullText ? "Поисковый запрос:" : "Искать фрагмент:");
  options_->SetVisible(!fullText);
  rgOrientation_->SetVisible(!fullText);
  rgStartPosition_->SetVisible(!fullText);
  ftsGroup_->SetVisible(fullText);
}

// The check box has a use only from the second mode on; with the first mode, index 0, it is
// disabled.
void TSearchParamsForm::ModeClick(TObject*) {
  chWordsOccurence_->SetEnabled(ftsModes_->ItemIndex() > 0);
}

// Params stays untouched when no descriptor is chosen.
bool TSearchParamsForm::Read(TMemoSearchParams& Params) const {
  if (cbMemo_->ItemIndex() < 0) return false;
  Params.Text = cbText_->Text();
  Params.Options = (chCaseSensitive_->Checked() ? fptCaseSensitive : 0) |
                   (chWholeWord_->Checked() ? fptWholeWord : 0);
  Params.Orientation = rgOrientation_->ItemIndex() == 1 ? foUp : foDown;
  Params.StartPos = rgStartPosition_->ItemIndex() == 1 ? fpFromStart : fpFromCurrent;
  // With a full-text field the options are hidden, and the search then selects records whatever
  // the hidden check box says.
  Params.SelectRecords = !options_->Visible() || chSelectRecords_->Checked();
  Params.Field = Chosen();
  // The modes count from 1 while the radio group counts from 0, so the third button gives 3.
  Params.FullTextMode = static_cast<uint8_t>(ftsModes_->ItemIndex() + 1);
  Params.WordParts = chWordsOccurence_->Checked();
  return true;
}

// The form lives until this method returns, so Read can still take the values from the controls
// after the dialog has closed. A cancelled dialog leaves both params_ and the detail dataset of
// the earlier search as they were.
bool tDBGridMemoSearcher::AskSearchParams() {
  TSearchParamsForm form(this, params_);
  if (form.Dialog()->ShowModal() != mrOk || !form.Read(params_)) return false;
  PrepareDetail();
  return true;
}

// ---- the command -----------------------------------------------------------------

void DBGridStartMemoSearch(TMDBGrid* Grid) {
  TDataSource* source = Grid->DataSource();
  if (source == nullptr || source->DataSet() == nullptr) return;
  auto* searcher = tDBGridSearcher::GetSelf<tDBGridMemoSearcher>(Grid);
  // Set before the dialog opens, so the grid remembers this searcher even when the user cancels.
  SetAttrAsObject(Grid, kLastGridSearcherAttr, searcher, false);
  searcher->DoStartSearch();
}

namespace {

// An event without a grid is left unhandled for other handlers. Otherwise it is marked as handled
// once the command returns, whether or not a search took place.
void hnd_GridStartMemoSearch(void*, TComEvent& event) {
  auto* grid = static_cast<TMDBGrid*>(event.Data);
  if (grid == nullptr) return;
  DBGridStartMemoSearch(grid);
  event.Handled = true;
}

}  // namespace

void InstallGridMemoSearch(bool Install) {
  SetupAppEventHandler(kEvGridStartMemoSearch, ProcToEventHandler(&hnd_GridStartMemoSearch),
                       Install);
}
