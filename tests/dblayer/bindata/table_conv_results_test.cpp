// The direct path of a table conversion (one result-set transfer) against
// the record-by-record append: both give the same destination (values under
// a new key: table_convertor_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dblayer/bindata/table_convertor.h"
#include "tests/dblayer/bindata/conv_fixture.h"

namespace {

using namespace bindatatest;
using Reports = std::vector<std::pair<int32_t, int32_t>>;

class ConvResultsTest : public ConvTest, public ::testing::WithParamInterface<bool> {};

// The owner's records go in identifier order in both ways; 20's clusters
// are damaged and it is reported by its place in that order.
TEST_P(ConvResultsTest, ClusteredValuesFollowTheSortedSource) {
  const std::string v10 = Value(10, 15);
  Add("CLUST", {{"ИД", 10}, {"N кластера", 2}, {"РазмДанных", 5}}, {{"ДАННЫЕ", v10.substr(10)}});
  Add("CLUST", {{"ИД", 20}, {"N кластера", 1}, {"РазмДанных", 0}}, {{"ДАННЫЕ", ""}});
  Add("CLUST", {{"ИД", 10}, {"N кластера", 1}, {"РазмДанных", 10}},
      {{"ДАННЫЕ", v10.substr(0, 10)}});
  Add("OWNER", {{"ИД", 20}, {"ID", 2}});
  Add("OWNER", {{"ИД", 10}, {"ID", 1}});
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("OWNER", "COPY", false, errors, written, false, GetParam()), 1);
  EXPECT_EQ(errors.seen, (Reports{{kTcBinData, 2}}));
  EXPECT_EQ(Values("COPY"), (std::map<int32_t, std::string>{{1, v10}, {2, ""}}));
}

TEST_P(ConvResultsTest, RejectedRecordsLandInConvProb) {
  for (int32_t rid : {1, 2, 3}) dbtest::EngineDb::Add(e_.Table("REFS"), {{"RID", rid}, {"ID", 7}});
  Errors errors;
  int32_t written = -1;
  EXPECT_EQ(Convert("REFS", "UREFS", false, errors, written, false, GetParam()), 3);
  EXPECT_EQ(written, 1);
  EXPECT_EQ(errors.seen, (Reports{{kTcRejected, 0}}));
  EXPECT_EQ(e_.Table("UREFS")->tItemNum(), 1);
  EXPECT_TRUE(std::filesystem::exists(e_.Root() + "/ConvProb/UREFS.KSB"));
}

INSTANTIATE_TEST_SUITE_P(AppendOrDirect, ConvResultsTest, ::testing::Bool());

}  // namespace
