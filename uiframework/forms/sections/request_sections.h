// Sections that show data of another table: each carries a request whose
// limits read the card's current record and builds its own dataset on the
// card's connection with it (named "Section_Request"). A linked-record
// section shows one related record in a nested card; a browser section
// shows the related records in a table browser. Datasets begotten by such a
// section are recognised by IsSectionDataSet and TryGetSection.
//
// The request is streamed as a child request factory named "Request".
#pragma once

#include <string>
#include <string_view>

#include "platform/classes/custom_connection.h"
#include "platform/classes/dataset.h"
#include "platform/widgets/dbctrls.h"
#include "uiframework/forms/sections/section.h"

class TTextForm;

// The section prepared a dataset with its request (on the section; data:
// TDataSet*). Handlers may adjust the dataset further.
inline constexpr std::string_view kEvSectionDataSetPrepared = "HWTWOAVZX";
// The name of the section's request on its datasets.
inline constexpr char kSectionRequestName[] = "Section_Request";

class TSection_RequestLimited : public TSection {
  KALO_CLASS(TSection_RequestLimited, TSection)
 public:
  TSection_RequestLimited() : TSection_RequestLimited(nullptr) {}
  explicit TSection_RequestLimited(TComponent* AOwner);
  ~TSection_RequestLimited() override;

  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& Value) { tableName_ = Value; }
  TCustomConnection* Connection() const { return connection_; }
  // Not owned; forgotten when the connection is freed.
  void set_Connection(TCustomConnection* Value);
  // The section's request (owned), nil when none.
  TObject* Request() const { return request_; }
  // Takes Value over; a dataset of the section gets a copy as its named
  // request; the status goes back to UNDEFINED.
  void set_Request(TObject* Value);
  TDataSet* DataSet() const { return dataSet_; }
  // After each post or delete of the dataset a section in a tab is
  // checked again.
  void set_DataSet(TDataSet* Value);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool Value) { readOnly_ = Value; }
  // While the card's record is inserted the section counts as empty unless
  // its own open tab shows data.
  bool EmptyOnMasterInsert = true;

  // Without the view right of TableName the section is hidden.
  void CheckVisible() override;
  bool DataExists(bool Full) override;
  // With a dataset: prepared (a copy of the request as "Section_Request",
  // bound to the dataset, the section recorded as its begetter,
  // kEvSectionDataSetPrepared). Without: a new dataset of TableName on the
  // connection, prepared and (with Open) opened; freed on failure.
  virtual TDataSet* OpenDataSet(TDataSet* DataSet, bool Open);
  // A copy of Request with a copy of the section's request attached by
  // AND; Request itself without a section request.
  TObject* AttachRequest(TObject* Request);

  void WriteState(TWriter* Writer) override;

 protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void PrepareDataSet(TDataSet* DataSet);

 private:
  void hnd_CommitDataChange(TComEvent& event);
  void hnd_DataSetFree(TComEvent& event);

  TObject* request_ = nullptr;
  TCustomConnection* connection_ = nullptr;
  std::string tableName_;
  TDataSet* dataSet_ = nullptr;
  bool readOnly_ = false;
};

// The last BLOB field of DataSet when every other field is never enabled
// (for editing nor inserting), so that its record is only text; nil
// otherwise.
TField* TextOnlyBLOBField(TDataSet* DataSet);
// The window of such a record: 750 x 550, Field's text over a data source
// of its own on DataSet, Caption without its accelerator marks, a font
// resizer and the keyboard closer.
TTextForm* CreateRecordTextForm(TDataSet* DataSet, TField* Field, const std::string& Caption);

// One related record in a nested card: an insert card when it does not
// exist yet, a modify card otherwise, a view card when read-only; a record
// that is only text opens in a text window of 750 x 550 instead.
class TSection_LinkedRecord : public TSection_RequestLimited {
  KALO_CLASS(TSection_LinkedRecord, TSection_RequestLimited)
 public:
  using TSection_RequestLimited::TSection_RequestLimited;
  TCustomForm* CreateForm() override;
  // The request's presets and a joint-change handler come with the dataset:
  // a tab changes the record jointly with the card's, a window presets a
  // new record from the card's.
  TDataSet* OpenDataSet(TDataSet* DataSet, bool Open) override;
  void SetShowInTab(bool Value) override;
  // Towards a window the card's pending edits are posted first.
  void BeforeCloseSheet(bool ToWindow) override;
  void UpdateSheetState() override;
  factory::tSComponent* DoGetLayout() override;
  // An edited and modified record counts as existing, an inserted one as
  // missing.
  bool DataExists(bool Full) override;
  // Before a button of the nested card's editing navigator acts: a deletion
  // first asks the card whether the record may go (EAbort when another
  // card shows it); then the card's own preparation.
  void hnd_DBNavigator_Editting_Click(TObject* Sender, TNavigateBtn Button);

 private:
  // The card's own action before a navigator button acts.
  TNavClickEvent cardBeforeAction_;
};

// The related records in a table browser; its tab shows their count.
class TSection_Browser : public TSection_RequestLimited {
  KALO_CLASS(TSection_Browser, TSection_RequestLimited)
 public:
  using TSection_RequestLimited::TSection_RequestLimited;
  // The stored browser layout to use.
  const std::string& LayoutId() const { return layoutId_; }
  void SetLayoutId(const std::string& Value) { layoutId_ = Value; }
  TCustomForm* CreateBrowserForm();
  TCustomForm* CreateForm() override;
  void UpdateSheetState() override;
  TModalResult DoShowModalForm() override;
  // The tab with the look of its browser (tSectionBrowserLayout).
  factory::tSComponent* DoGetLayout() override;

 private:
  std::string layoutId_;
};

// Keeps a form class identifier only; it makes no form.
class TSection_CustomForm : public TSection {
  KALO_CLASS(TSection_CustomForm, TSection)
 public:
  using TSection::TSection;
  const std::string& FormClassId() const { return formClassId_; }
  void SetFormClassId(const std::string& Value) { formClassId_ = Value; }

 private:
  std::string formClassId_;
};

// Whether a request-limited section of a record card begot the dataset,
// directly or through the datasets begotten from its own: a row command of
// a section's list works on a dataset begotten by the list's dataset, and
// belongs to the section as much as the list does.
bool IsSectionDataSet(TDataSet* DataSet);
bool TryGetSection(TDataSet* DataSet, TSection_RequestLimited*& Section);
// The table of the card that holds the section; whether a section was
// found. Contract: the section's list has a data source.
bool TryGetSectionCardTableName(TDataSet* DataSet, std::string& Name);
