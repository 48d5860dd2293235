// What a prolongation says it leaves behind: the list of the warning by the
// flags of the review, in the order the clerk reads them.
#include "app/cards/registry_prolong.h"

#include <gtest/gtest.h>

#include "platform/rtl/format.h"

namespace {

TEST(RegistryProlong, TheObsoleteDataAreListedInOrder) {
  const std::string identity = " - документа, удостоверяющего личность (истёк срок действия)";
  const std::string residence =
      " - документа, подтверждающего право на пребывание (проживание) в РФ (истёк срок действия)";
  struct Case {
    TProlongFlags flags;
    std::string list;
  };
  TProlongFlags all;
  all.IdentityExpired = all.ResidenceExpired = all.AddressObsolete = all.HostSideObsolete =
      all.CompanyObsolete = true;
  TProlongFlags missing;
  missing.IdentityMissing = true;
  TProlongFlags residenceOnly;
  residenceOnly.ResidenceExpired = true;
  TProlongFlags parties;
  parties.HostSideObsolete = parties.CompanyObsolete = true;
  const Case cases[] = {
      {{}, ""},
      {missing, ""},  // a missing document has its own message
      {residenceOnly, residence},
      {parties, " - ответственного лица,\r\n - организации"},
      {all, identity + ",\r\n" + residence +
                ",\r\n - адреса места пребывания,\r\n - ответственного лица,\r\n - организации"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeObsoleteData(c.flags), c.list);
  EXPECT_EQ(Format(_SObsoleteData, " - организации"),
            "В регистрации используются неактуальные данные:\r\n - организации.\r\nЭти сведения "
            "не будут перенесены в новую регистрацию.");
}

}  // namespace
