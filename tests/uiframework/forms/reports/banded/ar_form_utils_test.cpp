// The banded grid's window places in its settings file and its pictures by
// name through the cache.
#include "uiframework/forms/reports/banded/ar_form_utils.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/bus/bus.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "lib/streams/stream_errors.h"
#include "platform/widgets/forms.h"
#include "tests/platform/widgets/widgets_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "uiframework/forms/forms_module.h"

namespace {

class ARFormUtils : public WidgetsTest {
 protected:
  void SetUp() override {
    folder_ = dir_.path();
    SetupAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&Answer), true);
  }
  void TearDown() override {
    SetupAppEventHandler(kEvGetLocalDirName, ProcToEventHandler(&Answer), false);
    FreeARBitmapCache();
  }
  static void Answer(void*, TComEvent& event) {
    auto* data = static_cast<TEvent_GetLocalDirName*>(event.Data);
    data->Result = folder_ + "/local/" + data->DirName;
    event.Handled = true;
  }
  static inline std::string folder_;
  TempDir dir_;
};

TEST_F(ARFormUtils, APlaceIsKeptPerSectionOfTheSettingsFile) {
  EXPECT_EQ(ARPlacesFileName(), dir_.path() + "/local/Interpretator.ini");
  TForm editor, preview;
  editor.SetBounds(10, 20, 400, 250);
  preview.SetBounds(-5, 7, 640, 480);
  SavePlace(&editor, "TARTemplateEditor");
  SavePlace(&preview, "Preview");
  EXPECT_EQ(testsupport::ReadFile(ARPlacesFileName()),
            "[TARTemplateEditor]\r\nLeft=10\r\nTop=20\r\nWidth=400\r\nHeight=250\r\n"
            "[Preview]\r\nLeft=-5\r\nTop=7\r\nWidth=640\r\nHeight=480\r\n");
  TForm restored;
  RestorePlace(&restored, "tartemplateeditor");
  EXPECT_EQ(
      std::vector<int32_t>({restored.Left(), restored.Top(), restored.Width(), restored.Height()}),
      std::vector<int32_t>({10, 20, 400, 250}));
  // A section never written, or values that are no numbers: the defaults.
  testsupport::WriteFile(ARPlacesFileName(),
                         "[Odd]\r\nLeft=x\r\nTop=99999999999\r\nWidth=\r\nHeight=150\r\n");
  RestorePlace(&restored, "Odd");
  EXPECT_EQ(
      std::vector<int32_t>({restored.Left(), restored.Top(), restored.Width(), restored.Height()}),
      std::vector<int32_t>({0, 0, 300, 150}));
  RestorePlace(&restored, "Missing");
  EXPECT_EQ(
      std::vector<int32_t>({restored.Left(), restored.Top(), restored.Width(), restored.Height()}),
      std::vector<int32_t>({0, 0, 300, 200}));
}

TEST_F(ARFormUtils, ABitmapComesFromTheCacheOnceLoaded) {
  Owned<TBitmap> first = GetBitmap("im_ThreeLines");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Width(), 16);
  EXPECT_EQ(first->Height(), 16);
  EXPECT_TRUE(first->Transparent());
  // The bottom-left pixel's colour is the clear one.
  EXPECT_EQ(qAlpha(first->Image().pixel(0, 15)), 0);
  // Each call gives a bitmap of its own; the resource is read only once,
  // so a picture registered later under the name is not seen.
  std::string original;
  ASSERT_TRUE(FindModuleResource(FormsModule(), RT_BITMAP, "im_ThreeLines", &original));
  RegisterModuleResource(FormsModule(), RT_BITMAP, "im_ThreeLines", "no picture");
  Owned<TBitmap> second;
  EXPECT_NO_THROW(second = GetBitmap("IM_THREELINES"));
  RegisterModuleResource(FormsModule(), RT_BITMAP, "im_ThreeLines", original);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second.get(), first.get());
  EXPECT_EQ(second->Image(), first->Image());
  EXPECT_THROW(GetBitmap("im_NoSuchPicture"), EResNotFound);
}

}  // namespace
