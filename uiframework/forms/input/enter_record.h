// Entry dialogs of an in-memory record of the data layer (the user
// parameters of a request): the record is shown through a record dataset,
// so its fields get the same input frames, date presets and related-object
// choices as a table's card. The dialog grows with its fields up to three
// quarters of the work area and scrolls beyond.
#pragma once

#include <string>
#include <vector>

#include "core/bus/sbase_class.h"
#include "platform/widgets/graphics.h"

class TComponent;
class TCustomConnection;
class TCustomForm;
class TDBEditFrame;
class TDBObjectChoiceController;
class TDataSource;
class TMeridDB_Record;
class TScrollBox;
class tIARecord;

// The context of a parameter entry: the related-object choice neither hides
// nor refuses records marked as not to be shown or chosen.
inline constexpr char kEnterParamContext[] = "G2QBWLLVX";

class TEnterRecordHandler : public TSBaseClass {
  KALO_CLASS(TEnterRecordHandler, TSBaseClass)
 public:
  ~TEnterRecordHandler() override;

  // Edits the record in the modal dialog; true for OK (the record posted).
  bool ShowForm();

  TCustomForm* Form() const { return form_; }
  TMeridDB_Record* DataSet() const { return dataSet_; }
  TDataSource* DataSource() const { return dataSource_; }
  TScrollBox* WorkSpace() const { return workSpace_; }

 protected:
  // Marks the record's editable fields (attribute bits 0 and 1), presets an
  // empty date or time field with attribute bit 5 to now and binds a record
  // dataset. Record is not owned. The descendant's constructor ends with
  // Build, so that the form is made by its own overrides.
  TEnterRecordHandler(TCustomConnection* Connection, tIARecord* Record);
  // Lays the input frames out in the work space; their bounding rectangle.
  virtual TRect ArrangeFields();
  // Descendants' last step of preparation.
  virtual void prepare_Form() {}
  virtual void CreateForm(const std::string& Caption);
  // CreateForm, the related-object choices take typed keys, the dataset is
  // posted on OK and cancelled otherwise, then prepare_Form.
  void Build(const std::string& Caption);
  // For a CreateForm of a descendant that makes the form its own way; the
  // handler owns Form from then on.
  void SetForm(TCustomForm* Form) { form_ = Form; }

 private:
  TCustomForm* form_ = nullptr;
  tIARecord* record_;
  TMeridDB_Record* dataSet_ = nullptr;
  TCustomConnection* connection_;
  TScrollBox* workSpace_ = nullptr;
  TDataSource* dataSource_ = nullptr;
};

// Request parameters: one column of frames, captions left, one caption
// width for all.
class TEnterParamRecordHandler : public TEnterRecordHandler {
  KALO_CLASS(TEnterParamRecordHandler, TEnterRecordHandler)
 public:
  TEnterParamRecordHandler(TCustomConnection* Connection, const std::string& Caption,
                           tIARecord* Record);

 protected:
  TRect ArrangeFields() override;
};

// True at once for a record without editable fields; otherwise the
// parameter dialog (with the parameter context and Contexts) and whether
// the user confirmed.
bool EnterUserParamWithContext(TCustomConnection* Connection, tIARecord* Record,
                               const std::vector<std::string>& Contexts);
bool EnterUserParamDialog(TCustomConnection* Connection, tIARecord* Record);

// A related-object field of an entry dialog holds a typed key, not a
// record's meaning: its chooser accepts keys that name no record and, left
// to decide by itself, edits the key. Frame's chooser controller, nil when
// the frame has none.
TDBObjectChoiceController* AcceptTypedKeys(TDBEditFrame* Frame);
