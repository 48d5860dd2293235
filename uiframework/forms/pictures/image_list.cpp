/*
 * Keeps a list of picture names and the images loaded from them in step. TIdList reports each
 * change to its owner; a changed name, a changed transparency rule, an assignment and the end of
 * loading lead to Rebuild, which empties the images and loads them again in name order. Two guards
 * work here: assigning_ holds back the rebuild itself, while updateCount_ gathers the notices to
 * clients into one.
 */
#include "uiframework/forms/pictures/image_list.h"

#include <QIcon>
#include <QWidget>

#include "platform/rtl/number_text.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/widget_classes.h"
#include "uiframework/forms/pictures/resource_pictures.h"

// The names list: every change asks its image list to rebuild.
class TSImageList::TIdList : public TStringList {
 public:
  explicit TIdList(TSImageList* owner) : owner_(owner) {}
  void Put(int Index, const std::string& S) override {
    TStringList::Put(Index, S);
    owner_->DataChanged();
  }
  void InsertObject(int Index, const std::string& S, TObject* AObject) override {
    TStringList::InsertObject(Index, S, AObject);
    owner_->DataChanged();
  }
  void Insert(int Index, const std::string& S) override { InsertObject(Index, S, nullptr); }
  // Goes through InsertObject, so an added name asks for one rebuild. The index is taken
  // beforehand, while it still equals the count.
  int Add(const std::string& S) override {
    int index = Count();
    InsertObject(index, S, nullptr);
    return index;
  }
  void Delete(int Index) override {
    TStringList::Delete(Index);
    owner_->DataChanged();
  }
  void Clear() override {
    TStringList::Clear();
    owner_->DataChanged();
  }

 private:
  TSImageList* owner_;
};

TSImageList::TSImageList(TComponent* AOwner)
    : TImageList(AOwner), resourceIds_(new TIdList(this)) {}

TSImageList::~TSImageList() = default;

TStrings* TSImageList::ResourceIds() const { return resourceIds_.get(); }

void TSImageList::SetTransparentMode(TSImageListTransparentMode Value) {
  if (Value == transparentMode_) return;
  transparentMode_ = Value;
  Rebuild();
}

void TSImageList::SetTransparentColor(TColor Value) {
  if (Value == transparentColor_) return;
  transparentColor_ = Value;
  if (transparentMode_ == tmColor) Rebuild();
}

void TSImageList::SetResourceIds(TStrings* Value) {
  if (!Value || Value == resourceIds_.get()) return;
  // Held while the names are copied, so that changes reported on the way do not rebuild; ten names
  // then cost one rebuild, at the end. It is cleared on an exception too, or no later change would
  // rebuild the images.
  assigning_ = true;
  try {
    resourceIds_->Assign(Value);
  } catch (...) {
    assigning_ = false;
    throw;
  }
  assigning_ = false;
  Rebuild();
}

int TSImageList::AddItem(const std::string& Name) {
  int index = resourceIds_->IndexOf(Name);
  return index >= 0 ? index : resourceIds_->Add(Name);
}

void TSImageList::BeginUpdate() {
  if (updateCount_++ == 0) changed_ = false;
}

void TSImageList::EndUpdate() {
  // For the calls Begin, Begin, End, End the count goes 1, 2, 1, 0, and clients hear once, at the
  // 0, if anything changed. An EndUpdate too many is ignored.
  if (updateCount_ > 0 && --updateCount_ == 0 && changed_) TImageList::Changed();
}

void TSImageList::Changed() {
  changed_ = true;
  if (updateCount_ == 0) TImageList::Changed();
}

void TSImageList::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TSImageList*>(Source);
  if (!source) {
    TImageList::Assign(Source);
    return;
  }
  BeginUpdate();
  assigning_ = true;
  try {
    Clear();
    resourceIds_->Assign(source->ResourceIds());
    // Set directly and not through the setters, because one rebuild follows below for all of it.
    transparentMode_ = source->transparentMode_;
    transparentColor_ = source->transparentColor_;
    SetWidth(source->Width());
    SetHeight(source->Height());
  } catch (...) {
    assigning_ = false;
    EndUpdate();
    throw;
  }
  assigning_ = false;
  EndUpdate();
  Rebuild();
}

void TSImageList::Loaded() {
  TImageList::Loaded();
  // Follows the inherited call, since Rebuild does nothing while csLoading is set; names read from
  // the stream have had no images until now.
  Rebuild();
}

void TSImageList::DataChanged() { Rebuild(); }

void TSImageList::Rebuild() {
  if (assigning_ || (ComponentState() & csLoading)) return;
  BeginUpdate();
  try {
    Clear();
    for (int i = 0; i < resourceIds_->Count(); ++i) {
      std::string name = TrimmedText(resourceIds_->Get(i));
      if (name.empty()) continue;
      TBitmap bitmap;
      try {
        if (!LoadBitMap(name, bitmap)) continue;
      } catch (const Exception&) {
        // A damaged picture is left out like a missing one.
        continue;
      }
      if (bitmap.Empty() || bitmap.Width() <= 0 || bitmap.Height() <= 0) continue;
      TColor mask = clNone;
      // Rows count from the top, so the bottom-left pixel of a 16 by 16 picture is at (0, 15).
      if (transparentMode_ == tmAuto) mask = bitmap.Pixel(0, bitmap.Height() - 1);
      if (transparentMode_ == tmColor) mask = transparentColor_;
      AddMasked(bitmap, mask);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

KALO_PUBLISHED(TSImageList) {
  p.Property("TransparentMode", &TSImageList::TransparentMode, &TSImageList::SetTransparentMode)
      .Default(tmColor);
  p.OrdProperty(
       "TransparentColor", &kColorType,
       [](const TObject* o) {
         return int64_t(static_cast<const TSImageList*>(o)->TransparentColor());
       },
       [](TObject* o, int64_t v) { static_cast<TSImageList*>(o)->SetTransparentColor(TColor(v)); })
      .Default(clFuchsia);
  p.Property("ResourceIds", &TSImageList::ResourceIds, &TSImageList::SetResourceIds);
}

KALO_WIDGET_CLASS(TSImageList);

void SetFormIcon(TCustomForm* Form, const TSImageList* Images, const std::string& Name) {
  const int index = Images->ResourceIds()->IndexOf(Name);
  if (index < 0 || index >= Images->Count()) return;
  Form->Widget()->setWindowIcon(Images->Icon(index));
}

int32_t PictureIndexIn(const TSImageList* From, int32_t Index, TSImageList* To) {
  // With the names a and b in From and only b in To, index 1 gives 0, while index 0 appends a to
  // To, which rebuilds its images, and gives 1.
  if (Index < 0 || Index >= From->ResourceIds()->Count()) return -1;
  return To->AddItem(From->ResourceIds()->Get(Index));
}
