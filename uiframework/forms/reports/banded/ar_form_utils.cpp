/*
 * Keeps window bounds in an ini file and hands out the library's bitmaps by name. SavePlace and
 * RestorePlace share the file name and the four keys, so what one writes the other finds.
 * GetBitmap fills a process-wide image cache on first use; FreeARBitmapCache drops it, and a later
 * GetBitmap starts a new one.
 */
#include "uiframework/forms/reports/banded/ar_form_utils.h"

#include <map>
#include <memory>

#include "core/sys/ini_sections.h"
#include "core/sys/paths.h"
#include "core/sys/resources.h"
#include "lib/streams/stream_errors.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/format.h"
#include "platform/rtl/number_text.h"
#include "platform/rtl/text_compare.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "uiframework/forms/forms_module.h"

std::string ARPlacesFileName() { return AddBackSlash(GetLocalDir("")) + "Interpretator.ini"; }

namespace {

// Paired by index with the value arrays in SavePlace and RestorePlace, so all three must keep the
// same order.
constexpr const char* kPlaceKeys[] = {"Left", "Top", "Width", "Height"};

}  // namespace

void SavePlace(TCustomForm* Form, const std::string& Section) {
  const int32_t values[] = {Form->Left(), Form->Top(), Form->Width(), Form->Height()};
  TIniPairs pairs;
  for (size_t i = 0; i < 4; ++i) pairs.emplace_back(kPlaceKeys[i], std::to_string(values[i]));
  const std::string file = ARPlacesFileName();
  if (int err = WriteIniSection(file, Section, pairs); err != 0)
    throw EFCreateError(
        Format("Не удалось записать файл \"%s\": %s", file.c_str(), SysErrorMessage(err).c_str()));
}

void RestorePlace(TCustomForm* Form, const std::string& Section) {
  int32_t values[] = {0, 0, 300, 200};
  for (const auto& [key, value] : ReadIniSection(ARPlacesFileName(), Section)) {
    for (size_t i = 0; i < 4; ++i) {
      int64_t n = 0;
      // Text that is no number or does not fit 32 bits leaves the default in place, so one bad key
      // does not spoil the others.
      if (SameText(key, kPlaceKeys[i]) && TryStrToInt64(value, n) && n >= INT32_MIN &&
          n <= INT32_MAX)
        values[i] = static_cast<int32_t>(n);
    }
  }
  Form->SetBounds(values[0], values[1], values[2], values[3]);
}

namespace {

struct BitmapCache {
  TImageList images;
  std::map<std::string, int> indexes;  // by the resource's upper-case name
};

std::unique_ptr<BitmapCache>& Cache() {
  static std::unique_ptr<BitmapCache> cache;
  return cache;
}

}  // namespace

Owned<TBitmap> GetBitmap(const std::string& Name) {
  auto& cache = Cache();
  if (cache == nullptr) cache = std::make_unique<BitmapCache>();
  const std::string key = UpperResourceName(Name);
  auto found = cache->indexes.find(key);
  if (found == cache->indexes.end()) {
    std::string bytes;
    // A missing name raises before anything is cached, so it is looked up again next time.
    if (!FindModuleResource(FormsModule(), RT_BITMAP, Name, &bytes))
      throw EResNotFound(Format(_SResNotFound, Name.c_str()));
    TBitmap loaded;
    loaded.LoadFromBytes(bytes);
    // This colour becomes the mask, so the bottom-left pixel must belong to the background.
    const TColor clear = loaded.Pixel(0, loaded.Height() - 1);
    found = cache->indexes.emplace(key, cache->images.AddMasked(loaded, clear)).first;
  }
  Owned<TBitmap> bitmap(new TBitmap);
  bitmap->SetImage(cache->images.Image(found->second));
  bitmap->SetTransparent(true);
  return bitmap;
}

void FreeARBitmapCache() { Cache().reset(); }
