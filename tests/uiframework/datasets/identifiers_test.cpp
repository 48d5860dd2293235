// The interface GUIDs and event identifiers are protocol constants between
// libraries: each is checked against its text once here.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "uiframework/datasets/app_services.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/db_transactions.h"
#include "uiframework/datasets/handle_post_error.h"
#include "uiframework/datasets/object_descriptions.h"
#include "uiframework/datasets/record_cache.h"
#include "uiframework/datasets/sconnection.h"

namespace {

TEST(DataLayerIdentifiers, InterfaceGuids) {
  struct Case {
    TGUID iid;
    const char* text;
  };
  // Each row sets the constant a library is built with against a text written out by hand, so
  // changing either alone fails the test. The table cannot tell that an interface is missing: a
  // new one needs its own row.
  const Case cases[] = {
      {IMeridConnection::IID, "{644BE624-76FD-472D-94CA-451482798DD1}"},
      {IDataSetWithConnection::IID, "{AE888DED-5735-4255-9AC4-CE2B01298DB5}"},
      {IDataSetRecId::IID, "{0F1140C4-54C8-4CF5-972B-9FCEF3B0C15D}"},
      {IDataSetSafeRefresh::IID, "{6AE4E41B-8F75-44AB-8C81-2743909B5324}"},
      {IMeridDataSet::IID, "{1F5691C8-77DA-4F8B-AB38-BD70F873BFB3}"},
      {ISDataSetLayout::IID, "{44C7797D-E46C-47DC-A812-AE30661FF219}"},
      {IMeridRequests::IID, "{37849B14-83C7-42DC-A989-9E3717A18AA3}"},
      {IScrollSynchronize::IID, "{338AD005-666D-40A3-A3CF-1F2C7B7A76F6}"},
      {IMeridSQLDataSet::IID, "{A8D5E58F-5ABE-4C63-819D-E731475D88AA}"},
      {ISQLParameters::IID, "{BF332CC3-76E9-41FF-B68A-42A0CDB0D4D9}"},
      {ISQLParameter::IID, "{8C9CDA9C-3CC0-49E8-929E-C42413F33CFD}"},
      {IMeridSQLConnection::IID, "{B8917147-728F-4E3F-96D0-3CDCC31A575D}"},
      {ISQLSupport::IID, "{D6B68CC1-198C-46DC-9E6B-C2F34615AF85}"},
      {ISQLCommand::IID, "{460D2A17-9C20-469E-9123-B8ACE4892683}"},
      {IMeridOracleDataSet::IID, "{EC6F200B-22C3-4F09-98B7-FEAD14AF03B7}"},
      {INeedCalcRecordCount::IID, "{FD8CBEEE-5B3C-4CD3-A228-D3E06CA579DB}"},
      {IConnectionSupportReadOlnyTransaction::IID, "{4BF89EC6-E39E-4927-905A-5D6900D6EFF6}"},
      {ITriggerContainer::IID, "{7353A99D-590F-42B6-A566-503334F49D4A}"},
      {ICommitDataChange::IID, "{0FB9A31D-8326-4A59-B4CB-69BF2DD0BA6B}"},
      {IDBTransaction::IID, "{C10C3257-7397-4268-A298-ADFF2D0E01F8}"},
      {IPostClosure::IID, "{019CBC61-11AB-4ED3-83D9-6F3B6AC27306}"},
      {IPostWrapper::IID, "{AF0BB023-EEAF-4F15-B4DC-1962CB056347}"},
  };
  // GUIDToString writes braces and upper-case digits, so the texts above must have the same form.
  // A failure prints both texts, and the expected one is enough to find the row.
  for (const Case& c : cases) EXPECT_EQ(GUIDToString(c.iid), c.text);
}

TEST(DataLayerIdentifiers, EventIdsAndNames) {
  struct Case {
    // Comparing a string_view with a character pointer compares the characters. Two plain pointers
    // would be compared as addresses, which says nothing about the text.
    std::string_view id;
    const char* text;
  };
  // Not only events are listed: the last rows also hold names of attributes and of a parameter,
  // and the cache's record identifier. They are compared to the last character, letter case
  // included, so the closing underscore of kOneChangeAttrMark belongs to its value.
  const Case cases[] = {
      {kEvCreateDataSet, "HJ67PX03V"},         {kEvFindConnections, "1L24YPJX4"},
      {kEvGetDataBaseConnection, "6F47VFBTK"}, {kEvIsDataExists, "F2LG7RL4"},
      {kEvRequeryDataSet, "6FD8C3FYW"},        {kEvDataSetRequestChanged, "7A4DBVD7C"},
      {kEvDataSetRebuilt, "KMYLGMPQY"},        {kEvExtractFieldSpecFromField, "I4HJGNDFT"},
      {kEvPrepareSchemaSpec, "3XXC1HFTQ"},     {kEvPrepareDBLink, "KYP01N1Y6"},
      {kEvPrepareDBSession, "38S3JGXR2"},      {kEvPrepareDBFeature, "RGAQGC66"},
      {kEvStartTransaction, "IHHSKKUXO"},      {kEvFinishTransaction, "759SGJBMK"},
      {kEvGetNextSequenceValue, "1LTFG28H9"},  {kEvGeneralTrigger, "4ZY07TMFF"},
      {kEvTableTrigger, "5CPEE04P7"},          {kEvFlushTrigger, "BFXU4O65O"},
      {kOneChangeAttrMark, "HT9IAYOJY_"},      {kTransactionManagerAttr, "6VBUA2N1A"},
      {kEvHandlePostError, "B6D6WTL1A"},       {kEvGetObjectDescription, "8Y3NRH0Z0"},
      {TRecordCache::name_RecId, "5VLFYJP71"}, {kDBFeaturesParam, "DBFeatures"},
      {kForcedModificationAttr, "1JEGPEOEK"},
  };
  // The comparison checks each row by itself; that no two identifiers share a text is not tested
  // here and has to be watched when one is added.
  for (const Case& c : cases) EXPECT_EQ(c.id, c.text);
}

}  // namespace
