#include "uiframework/datasets/merid_parameters.h"

#include <gtest/gtest.h>

#include "core/exceptions/exceptions.h"
#include "tests/support/temp_dir.h"

namespace {

class SQLWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ExecSQLite(db_,
               "create table GUESTS (ID integer primary key, NAME text, RATE float, PHOTO blob);"
               "insert into GUESTS values (1, 'Иванов', 1.5, x'00ff');"
               "insert into GUESTS values (2, 'O''Brien', null, null);");
    query_.SetConnection(&db_);
  }
  TempDir dir_;
  TSQLiteConnection db_{dir_ / "q.db", false};
  TSQLiteQueryDataSet query_;
  ComPtr<TMeridSQLWrapper> sql_{new TMeridSQLWrapper(&query_)};
};

TEST_F(SQLWrapperTest, ParametersAreBoundNeverSpliced) {
  sql_->SetSQLText("select ID, NAME, RATE, PHOTO from GUESTS where NAME = :name or ID = :id");
  ASSERT_EQ(sql_->ParamCount(), 2);
  sql_->GetParametrs()->ParamByName("name")->SetAsString("O'Brien");
  sql_->ParamByName("id")->SetAsLargeInt(1);
  query_.Open();
  EXPECT_EQ(query_.RecordCount(), 2);
  EXPECT_EQ(query_.FieldByName("NAME")->AsString(), "Иванов");
  EXPECT_EQ(query_.FieldByName("RATE")->AsFloat(), 1.5);
  EXPECT_EQ(query_.FieldByName("PHOTO")->Value().ToBytes(), std::string("\x00\xFF", 2));
  query_.Next();
  EXPECT_EQ(query_.FieldByName("NAME")->AsString(), "O'Brien");
  EXPECT_TRUE(query_.FieldByName("RATE")->IsNull());

  query_.Close();
  sql_->ParamByName("name")->SetAsString("x' or 1=1 --");
  sql_->ParamByName("id")->SetAsVariant(Null());
  query_.Open();
  EXPECT_EQ(query_.RecordCount(), 0);
}

TEST_F(SQLWrapperTest, OneWrapperPerParameterWhileBothLive) {
  sql_->SetSQLText("select * from GUESTS where ID = :id");
  ComPtr<ISQLParameter> a = sql_->ParamByName("ID");
  ComPtr<ISQLParameter> b = sql_->ParamByName("id");
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(sql_->GetItem(0).get(), a.get());
  EXPECT_EQ(sql_->ParamByPosition(1).get(), a.get());
  EXPECT_EQ(a->GetPosition(), 1);
  EXPECT_THROW(sql_->ParamByName("missing"), EDatabaseError);

  // A new text frees the old parameters, and their wrappers with them.
  TParam* old = query_.Params()->Items(0);
  TMeridParameterWrapper* found = nullptr;
  ASSERT_TRUE(FindParameter(old, found));
  a = nullptr;
  b = nullptr;
  sql_->SetSQLText("select * from GUESTS where ID = :other");
  EXPECT_FALSE(FindParameter(query_.Params()->Items(0), found));
}

TEST_F(SQLWrapperTest, ForceFlagAndFetchOptions) {
  EXPECT_FALSE(sql_->GetForceSQLText());
  sql_->SetSQLText("");
  EXPECT_FALSE(sql_->GetForceSQLText());
  sql_->SetSQLText("select 1");
  EXPECT_TRUE(sql_->GetForceSQLText());
  sql_->SetSQLText("");
  EXPECT_TRUE(sql_->GetForceSQLText());
  EXPECT_EQ(sql_->GetSQLText(), "");

  sql_->SetSelectAllData(true);
  EXPECT_TRUE(sql_->GetSelectAllData());
  EXPECT_EQ(query_.FetchOptions().RecordCountMode, cmFetched);
  sql_->SetSelectAllData(false);
  EXPECT_FALSE(sql_->GetSelectAllData());
  EXPECT_EQ(query_.FetchOptions().RecordCountMode, cmVisible);
}

TEST_F(SQLWrapperTest, ParameterValuesByKind) {
  sql_->SetSQLText("select :v as V");
  ComPtr<ISQLParameter> v = sql_->ParamByName("v");
  v->SetAsWideString(u"Заря");
  EXPECT_EQ(v->GetAsString(), "Заря");
  EXPECT_EQ(v->GetAsWideString(), u"Заря");
  EXPECT_THROW(v->SetAsWideString(u"\u4e2d"), EConvertError);
  v->SetAsLargeInt(int64_t{1} << 40);
  query_.Open();
  EXPECT_EQ(query_.FieldByName("V")->Value().ToInt64(), int64_t{1} << 40);
  EXPECT_THROW(v->SetPosition(2), EDatabaseError);
}

TEST_F(SQLWrapperTest, OpeningFailuresLeaveItClosed) {
  sql_->SetSQLText("select * from NO_SUCH_TABLE");
  EXPECT_THROW(query_.Open(), EError);
  EXPECT_FALSE(query_.Active());
  TSQLiteQueryDataSet unconnected;
  unconnected.SetSQL("select 1");
  EXPECT_THROW(unconnected.Open(), EDatabaseError);
}

}  // namespace
