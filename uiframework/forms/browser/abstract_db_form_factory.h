// TAbstractDBFormFactory: the storable description of a window that shows a
// dataset, the base of the window factories that desktops and presentations
// keep (table browsers, text boxes). A factory is either captured from an
// open form, when a desktop is saved, or read from a component stream, when
// one is loaded; asked to create its window ("1SPI9UY07") it sets its form
// up again (requests, joins and sorts, caption, bounds scaled to the
// current desktop) and hands it over once.
//
// In a stream the factory holds its published properties, one request
// factory per stored request (named after the request) and, when the
// dataset had joins or sorts, the child "DataSetLayout". References to the
// form's data source and dataset inside it (window-bound request limits)
// are written as "<factory>.DataSource" and "<factory>.DataSet" and resolve
// back through the factory while it is read.
#pragma once

#include <string>
#include <vector>

#include "descriptions/components/factory.h"

class TCustomConnection;
class TCustomForm;
class TDataSet;
class TDataSetLayout;
class TDataSource;

class TAbstractDBFormFactory : public factory::tSComponent {
  KALO_CLASS(TAbstractDBFormFactory, factory::tSComponent)
 public:
  // The constructor of reading: the factory answers "create your window"
  // and resolves "DataSource" and "DataSet" in its stream. A derived class
  // creates its empty form here (SetForm).
  explicit TAbstractDBFormFactory(TComponent* AOwner = nullptr);

  virtual TDataSet* GetDataSet() = 0;
  virtual TDataSource* GetDataSource() = 0;
  // The names of the dataset's requests that the factory stores.
  virtual std::vector<std::string> GetRequestsNames() = 0;
  // Names the form, rebuilds the stored requests on the dataset (problems
  // go to the log), applies the stored joins and sorts, opens the dataset
  // at idle time, makes the form dockable and gives it the caption and the
  // bounds scaled by the factors (kept when the form is shown). Derived
  // classes check their layouts and bind their form to Connection first,
  // then call this.
  virtual void SetupForm(TCustomConnection* Connection, double XScale, double YScale);

  std::string TableName() const { return tableName_; }
  void SetTableName(const std::string& Value) { tableName_ = Value; }
  std::string FormName() const { return formName_; }
  void SetFormName(const std::string& Value) { formName_ = Value; }
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& Value) { caption_ = Value; }
  int32_t Left() const { return left_; }
  void SetLeft(int32_t Value) { left_ = Value; }
  int32_t Top() const { return top_; }
  void SetTop(int32_t Value) { top_ = Value; }
  int32_t Width() const { return width_; }
  void SetWidth(int32_t Value) { width_ = Value; }
  int32_t Height() const { return height_; }
  void SetHeight(int32_t Value) { height_ = Value; }
  // The stored joins and sorts; nil when the dataset had none.
  TDataSetLayout* DataSetLayout() const { return dataSetLayout_; }
  // Takes Layout as the stored joins and sorts (a layout built by code for
  // a saved desktop); the one held before is freed.
  void TakeDataSetLayout(TDataSetLayout* Layout);
  // The form the factory holds until it hands it over; nil afterwards.
  TCustomForm* Form() const { return form_; }

  void Loaded() override;
  // Every owned component but the form.
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  // The capture, which a derived class's capturing constructor calls once
  // its own members are ready (GetDataSet and GetDataSource must answer
  // for Form): a unique component name within the owner, the table name,
  // the listed non-empty requests as request factories, a unique form
  // name that the form takes too, caption and bounds, the stream names of
  // the data source and dataset, and the joins and sorts when the dataset
  // has any. The form stays its owner's.
  void Capture(TCustomForm* Form);
  // Makes Child an owned child of the factory under Name.
  void Adopt(TComponent* Child, const std::string& Name);
  // Sets the form held (one the derived class created for reading).
  void SetForm(TCustomForm* Form);
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void hnd_CreateWindow(TComEvent& Event);
  void hnd_FindNested(TComEvent& Event);
  void hnd_DataSourceName(TComEvent& Event);
  void hnd_DataSetName(TComEvent& Event);

  std::string tableName_;
  std::string formName_;
  std::string caption_;
  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_ = 0;
  int32_t height_ = 0;
  TDataSetLayout* dataSetLayout_ = nullptr;  // owned child
  TCustomForm* form_ = nullptr;
};

// Makes a factory class creatable from desktop files, together with the
// request factories and dataset layouts that such factories hold.
void RegisterDBFormFactory(TClass Class);

// Name for a new component of Class within Owner: the class name without
// its leading "T" followed by the smallest number from 1 that no component
// of Owner carries ("TableBrowserFormFactory1").
std::string DesignUniqueName(TComponent* Owner, const std::string& ClassName);
