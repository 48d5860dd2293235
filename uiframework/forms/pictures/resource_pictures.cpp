#include "uiframework/forms/pictures/resource_pictures.h"

#include "core/bus/bus.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/imglist.h"

namespace {

// The picture of one module into Bitmap: a bitmap resource first, raw data
// second. True when it gave a picture with a width and a height.
bool LoadFromModule(TModuleHandle module, const std::string& name, TBitmap& bitmap) {
  std::string bytes;
  if (FindModuleResource(module, RT_BITMAP, name, &bytes)) {
    bitmap.LoadFromBytes(bytes);
  } else if (FindModuleResource(module, RT_RCDATA, name, &bytes)) {
    TMemoryStream stream;
    if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream.SetPosition(0);
    LoadSomePictureFromStream(&stream, bitmap);
  } else {
    return false;
  }
  return !bitmap.Empty() && bitmap.Width() > 0 && bitmap.Height() > 0;
}

void DefaultLoadBitMap(void*, TComEvent& event) {
  auto* data = static_cast<TEvent_LoadBitMapData*>(event.Data);
  for (TModuleHandle module : ResourceModules()) {
    Owned<TBitmap> created;
    if (!data->Bitmap) created.reset(new TBitmap);
    TBitmap& bitmap = data->Bitmap ? *data->Bitmap : *created;
    if (LoadFromModule(module, data->Name, bitmap)) {
      if (created) data->Bitmap = created.release();
      return;
    }
    bitmap.Clear();
  }
}

}  // namespace

Owned<TBitmap> LoadBitMap(const std::string& Name) {
  TEvent_LoadBitMapData data{Name, nullptr};
  SendEventEx(GetAppEventList(), kEvLoadBitMap, &data, ProcToEventHandler(&DefaultLoadBitMap));
  return Owned<TBitmap>(data.Bitmap);
}

bool LoadBitMap(const std::string& Name, TBitmap& Bitmap) {
  TEvent_LoadBitMapData data{Name, &Bitmap};
  SendEventEx(GetAppEventList(), kEvLoadBitMap, &data, ProcToEventHandler(&DefaultLoadBitMap));
  if (data.Bitmap && !data.Bitmap->Empty()) return true;
  Bitmap.Clear();
  return false;
}

void LoadSomePictureFromStream(TStream* Stream, TBitmap& Bitmap) {
  if (!Stream) return;
  const int64_t start = Stream->Position();
  try {
    Bitmap.LoadFromStream(*Stream);
  } catch (const EInvalidGraphic&) {
    Stream->SetPosition(start);
    TPNGImage png;
    png.LoadFromStream(*Stream);
    Bitmap.Assign(&png);
  }
}

Owned<TBitmap> CreateBitmapByResName(TModuleHandle Instance, int32_t Width, int32_t Height,
                                     const std::string& ResName) {
  std::string bytes;
  if (!FindModuleResource(Instance, RT_BITMAP, ResName, &bytes)) return nullptr;
  Owned<TBitmap> result(new TBitmap);
  result->LoadFromBytes(bytes);
  result->Stretch(Width, Height);
  result->SetTransparent(true);
  return result;
}

Owned<TBitmap> LoadGlyph(const std::string& Name) {
  Owned<TBitmap> bitmap = LoadBitMap(Name);
  if (bitmap != nullptr)
    bitmap->SetImage(MaskedImage(bitmap->Image(), bitmap->Pixel(0, bitmap->Height() - 1)));
  return bitmap;
}
