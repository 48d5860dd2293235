/*
 * Checks that, between StartLib and StopLib, a link made by method name tells a watching component
 * once that its source was destroyed.
 */
#include "lib/lib_unit.h"

#include <gtest/gtest.h>

#include "core/core_unit.h"
#include "lib/components/links.h"
#include "lib/components/list.h"

namespace {

class TWatcher : public tSComponent {
  KALO_CLASS(TWatcher, tSComponent)
 public:
  void hnd_Destroyed(TObject*) { ++destroyed; }
  int destroyed = 0;
};

KALO_PUBLISHED(TWatcher) { p.Method<tNotifyEvent, &TWatcher::hnd_Destroyed>("hnd_Destroyed"); }

TEST(LibUnitTest, StartedLinkerTellsOfDestructionsAndStopsCleanly) {
  StartCore();
  StartLib(false);
  Owned<TWatcher> watcher(new TWatcher);
  // A plain pointer, because FreeObject below destroys the source itself; an owner would free it
  // twice.
  auto* source = new tSComponent;
  nCreateObjectLink(source, watcher.get(), "OnDestroy", "hnd_Destroyed");
  FreeObject(source);
  EXPECT_EQ(watcher->destroyed, 1);
  StopLib();
  StopCore();
}

}  // namespace
