// Window factories of data forms: captured from an open form, kept in a
// desktop file and made into the window again on another desktop.
#include "uiframework/forms/browser/abstract_db_form_factory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bus/bus.h"
#include "descriptions/components/fields_layout.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/db_table_dataset.h"
#include "uiframework/datasets/dataset_layout.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/datasets/request_text.h"
#include "uiframework/forms/shell/docking_desktop.h"
#include "uiframework/requests/req_factories.h"
#include "uiframework/shell/desktop_file.h"

namespace {

// A window kind of these tests: a form with the data source "DataSource" on
// a dataset of the test connection; its factory stores two requests.
class TRoomsFormFactory : public TAbstractDBFormFactory {
  KALO_CLASS(TRoomsFormFactory, TAbstractDBFormFactory)
 public:
  TRoomsFormFactory() : TRoomsFormFactory(nullptr) {}
  explicit TRoomsFormFactory(TComponent* Owner) : TAbstractDBFormFactory(Owner) {
    SetForm(NewForm(this));
  }
  TRoomsFormFactory(TComponent* Owner, TCustomForm* Form) : TAbstractDBFormFactory(Owner) {
    Capture(Form);
  }
  static TForm* NewForm(TComponent* Owner) {
    auto* form = new TForm(Owner);
    auto* source = new TDataSource(form);
    source->SetName("DataSource");
    source->SetDataSet(new TDBTableDataSet(form));
    return form;
  }

  TDataSet* GetDataSet() override { return GetDataSource()->DataSet(); }
  TDataSource* GetDataSource() override {
    return As<TDataSource>(Form()->FindComponent("DataSource"));
  }
  std::vector<std::string> GetRequestsNames() override { return {"UserRequest", "AdminRequest"}; }
  void SetupForm(TCustomConnection* Connection, double XScale, double YScale) override {
    if (failSetup) throw EError("setup refused");
    auto* dataSet = static_cast<TDBTableDataSet*>(GetDataSet());
    dataSet->SetDBConnection(Connection);
    dataSet->SetTableName(TableName());
    TAbstractDBFormFactory::SetupForm(Connection, XScale, YScale);
  }
  static inline bool failSetup = false;
};

const bool kRegistered = [] {
  RegisterDBFormFactory(TRoomsFormFactory::StaticClass());
  return true;
}();

std::vector<std::string> RequestNames(TStringList* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->Count(); ++i) names.push_back(list->Get(i));
  return names;
}

class DBFormFactory : public WidgetsTest {
 protected:
  void SetUp() override {
    RegisterRequestFactoryClasses();
    TRoomsFormFactory::failSetup = false;
    form_.reset(TRoomsFormFactory::NewForm(nullptr));
    form_->SetCaption("Номера");
    form_->SetBounds(10, 20, 300, 200);
    auto* dataSet = static_cast<TDBTableDataSet*>(
        As<TDataSource>(form_->FindComponent("DataSource"))->DataSet());
    dataSet->SetDBConnection(&connection_);
    dataSet->SetTableName("MAIN");
    dataSet_ = dataSet;
    AddReqStr(dataSet_, "UserRequest", GetSelectStr("ID", slEqual, 1));
    AddReqStr(dataSet_, "AdminRequest", "");
    AddReqStr(dataSet_, "OtherRequest", GetSelectStr("ID", slEqual, 2));
  }

  // The captured factory written into a desktop file and read back.
  Owned<TDesktopFactory> ThroughDesktopFile() {
    auto desktop = MakeOwned<TDesktopFactory>();
    desktop->SetWidth(500);
    desktop->SetHeight(400);
    new TRoomsFormFactory(desktop.get(), form_.get());
    std::string binary = DesktopFactoryToBinary(desktop.get());
    TMemoryStream in;
    in.WriteBuffer(binary.data(), int32_t(binary.size()));
    in.SetPosition(0);
    std::string file = DesktopBinaryToFile(in);
    std::string back = DesktopFileToBinary(file);
    TMemoryStream stored;
    stored.WriteBuffer(back.data(), int32_t(back.size()));
    stored.SetPosition(0);
    return Owned<TDesktopFactory>(DesktopFactoryFromBinary(stored));
  }
  void MakeWindows(TDesktopFactory* desktop, double scaleX) {
    TEvent_CreateDesktopWindow make;
    make.Owner = windows_.get();
    make.Parent = host_.get();
    make.Connection = &connection_;
    make.ScaleX = scaleX;
    for (int i = 0; i < desktop->ComponentCount(); ++i)
      SendEvent(desktop->Components(i), kEvCreateDesktopWindow, &make);
  }

  dbtest::EngineDb db_;
  TDBSelectConnection connection_{db_.db};
  Owned<TForm> form_;
  TDataSet* dataSet_ = nullptr;
  Owned<TComponent> windows_ = MakeOwned<TComponent>(nullptr);
  // A plain control as the new windows' parent: no window manager moves
  // them.
  Owned<TPanel> host_ = MakeOwned<TPanel>(nullptr);
};

TEST_F(DBFormFactory, CaptureKeepsTheListedRequestsThatLimitSomething) {
  Owned<TComponent> holder = MakeOwned<TComponent>(nullptr);
  auto* factory = new TRoomsFormFactory(holder.get(), form_.get());
  EXPECT_EQ(factory->Name(), "RoomsFormFactory1");
  EXPECT_EQ(factory->TableName(), "MAIN");
  EXPECT_EQ(factory->Caption(), "Номера");
  EXPECT_EQ(factory->FormName().rfind("uid_", 0), 0u);
  EXPECT_EQ(form_->Name(), factory->FormName());
  EXPECT_EQ(
      (std::vector<int32_t>{factory->Left(), factory->Top(), factory->Width(), factory->Height()}),
      (std::vector<int32_t>{10, 20, 300, 200}));
  // The empty request and the one not listed stay behind.
  std::vector<std::string> children;
  for (int i = 0; i < factory->ComponentCount(); ++i)
    children.push_back(factory->Components(i)->Name());
  EXPECT_EQ(children, (std::vector<std::string>{"UserRequest"}));
  EXPECT_EQ(factory->DataSetLayout(), nullptr);
  EXPECT_EQ(factory->Form(), form_.get());

  // A second capture is named apart; joins or sorts make a dataset layout.
  auto* sorts = new TSortInfo;
  (new tSortItem(sorts))->SetField("NAME");
  SetDataSetSortInfo(dataSet_, sorts);
  auto* second = new TRoomsFormFactory(holder.get(), form_.get());
  EXPECT_EQ(second->Name(), "RoomsFormFactory2");
  ASSERT_NE(second->DataSetLayout(), nullptr);
  EXPECT_EQ(second->DataSetLayout()->Name(), "DataSetLayout");
}

TEST_F(DBFormFactory, DataSourceAndDataSetAreNamedThroughTheFactoryInStreams) {
  Owned<TComponent> holder = MakeOwned<TComponent>(nullptr);
  auto* factory = new TRoomsFormFactory(holder.get(), form_.get());
  TDataSource* source = factory->GetDataSource();
  TMemoryStream stream;
  TWriter writer(&stream);
  EXPECT_EQ(writer.GetComponentValue(source), "RoomsFormFactory1.DataSource");
  EXPECT_EQ(writer.GetComponentValue(dataSet_), "RoomsFormFactory1.DataSet");
  EXPECT_EQ(FindNestedComponent(factory, "DataSource"), source);
  EXPECT_EQ(FindNestedComponent(factory, "DataSet"), dataSet_);
  EXPECT_EQ(FindNestedComponent(factory, "datasource"), nullptr);
}

TEST_F(DBFormFactory, ReadFactoryMakesItsWindowOnceScaledToTheNewDesktop) {
  auto* sorts = new TSortInfo;
  (new tSortItem(sorts))->SetField("NAME");
  SetDataSetSortInfo(dataSet_, sorts);
  Owned<TDesktopFactory> desktop = ThroughDesktopFile();
  ASSERT_EQ(desktop->ComponentCount(), 1);
  auto* factory = As<TRoomsFormFactory>(desktop->Components(0));
  ASSERT_NE(factory, nullptr);
  ASSERT_NE(factory->Form(), nullptr);

  // A screen twice as wide: left and width double, top and height stay.
  MakeWindows(desktop.get(), 2.0);
  MakeWindows(desktop.get(), 2.0);
  ASSERT_EQ(windows_->ComponentCount(), 1);
  auto* window = As<TCustomForm>(windows_->Components(0));
  EXPECT_EQ(factory->Form(), nullptr);
  EXPECT_EQ(window->Caption(), "Номера");
  EXPECT_EQ(window->Name(), factory->FormName());
  EXPECT_EQ(
      (std::vector<int32_t>{window->Left(), window->Top(), window->Width(), window->Height()}),
      (std::vector<int32_t>{20, 20, 600, 200}));
  TDataSet* made = As<TDataSource>(window->FindComponent("DataSource"))->DataSet();
  EXPECT_EQ(RequestNames(GetIRequests(made)->GetRequests()),
            (std::vector<std::string>{"UserRequest"}));
  ASSERT_NE(GetDataSetSortInfo(made), nullptr);
  EXPECT_EQ(GetDataSetSortInfo(made)->Items().at(0)->Field(), "NAME");
}

TEST_F(DBFormFactory, FailedSetupFreesTheWindowAndIsNotRepeated) {
  Owned<TDesktopFactory> desktop = ThroughDesktopFile();
  TRoomsFormFactory::failSetup = true;
  EXPECT_THROW(MakeWindows(desktop.get(), 1.0), EError);
  EXPECT_EQ(As<TAbstractDBFormFactory>(desktop->Components(0))->Form(), nullptr);
  EXPECT_EQ(windows_->ComponentCount(), 0);
  EXPECT_NO_THROW(MakeWindows(desktop.get(), 1.0));
}

}  // namespace
