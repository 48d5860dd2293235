// A list of field paths on a list view: the column and sort lists of the
// grid view settings. Each list item carries its path (tFieldAttributes,
// which lives exactly as long as the item) and is found by the path's key
// (field_path.h). The item's pictures, the Del key, a double click and the
// insertion check are asked of the visualiser's listeners on the bus, so the
// dialog that owns both lists decides what they show.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/bus/sbase_class.h"
#include "core/exceptions/exceptions.h"
#include "platform/classes/persistent.h"
#include "platform/widgets/views.h"
#include "uiframework/forms/grids/field_path.h"

class TImageList;
class tFieldVisualiser;
class tSelectedItems;
class tFieldAttributes;

// Before a field enters a list (on the visualiser, data:
// TEvent_FieldVisualiser_CheckInsertField); a handler refuses by raising.
inline constexpr std::string_view kEvFieldVisualiserCheckInsertField = "L1MZHGQ3G";
struct TEvent_FieldVisualiser_CheckInsertField {
  ComPtr<IFieldSpec> Field;
};
// The pictures of an item (on the visualiser, data:
// tEvent_FieldVisualiser_ItemImages, preset with the item's present ones;
// the item takes both afterwards). Cached.
inline constexpr std::string_view kEvFieldVisualiserItemImages = "5G0R64LP3";
struct tEvent_FieldVisualiser_ItemImages {
  tFieldPath* Path = nullptr;
  int32_t ImageIndex = -1;
  int32_t StateIndex = -1;
};
// A double click on a selected item (on the visualiser, data: the item's
// tFieldPath*, which handlers may change). Cached.
inline constexpr std::string_view kEvFieldVisualiserDblClick = "W1LA926V";
// Deleting the selected items (on the visualiser, data: tSelectedItems*;
// default: the list view's selected items go and the focused item becomes
// the selected one). Cached.
inline constexpr std::string_view kEvFieldVisualiserDeleteSelected = "AA32J2VPZ";
// Sent on a list item: its settings answer (data: tFieldAttributes**,
// preset nil).
inline constexpr std::string_view kEvFieldVisualiserGetAttributes = "2O3XFT89J";

inline constexpr char _SFieldVisualiserNoListView[] =
    "tFieldVisualiser: Не установлено свойство \"ListView\".";
inline constexpr char _SFieldVisualiserItemExists[] =
    "tFieldVisualiser.InsertItem: Элемент списка соответствующий полю уже существует.";
inline constexpr char _SFieldVisualiserNoAttributes[] =
    "tFieldVisualiser.GetFieldAttributes: Элемент \"%s\" не содержит установочных данных.";
inline constexpr char _SFieldVisualiserSetTextFailed[] =
    "Не удалось установить текст для редактирования имени колонки (WM_SETTEXT failed)";

class EFieldVisualiser : public Exception {
  KALO_EXCEPTION(EFieldVisualiser, Exception)
 public:
  using Exception::Exception;
};

// The settings of one list item: a copy of its path. Made by the visualiser
// on an item; frees itself when the item is destroyed.
class tFieldAttributes : public TSBaseClass {
  KALO_CLASS(tFieldAttributes, TSBaseClass)
 public:
  tFieldAttributes(TListItem* Item, const tFieldPath& Path);

  tFieldPath& Path() { return path_; }
  const tFieldPath& Path() const { return path_; }

 private:
  void hnd_GetAttributes(TComEvent& Event);

  tFieldPath path_;
};

// Walks the items of a visualiser in list order (or only the selected
// ones). The list must not change during the walk.
class tFieldEnumerator : public TObject {
  KALO_CLASS(tFieldEnumerator, TObject)
 public:
  tFieldEnumerator(tFieldVisualiser* Visualiser, bool SelectedOnly);
  // Steps to the next item; false past the last one.
  bool MoveNext();
  // The current item's key; empty before the first step and after the last.
  std::string GetCurrent() const;
  TListItem* GetCurrentItem() const { return item_; }

 private:
  TListItem* item_ = nullptr;
  tFieldVisualiser* visualiser_;
  int next_ = 0;
  bool selectedOnly_;
};

// The selected items of a visualiser, handed out only as enumerators.
class tSelectedItems : public TObject {
  KALO_CLASS(tSelectedItems, TObject)
 public:
  explicit tSelectedItems(tFieldVisualiser* Visualiser) : visualiser_(Visualiser) {}
  tFieldVisualiser* Visualiser() const { return visualiser_; }
  Owned<tFieldEnumerator> GetEnumerator() const;

 private:
  tFieldVisualiser* visualiser_;
};

// Every operation that touches the list view raises EFieldVisualiser
// (_SFieldVisualiserNoListView) while ListView is not set.
class tFieldVisualiser : public TComponent {
  KALO_CLASS(tFieldVisualiser, TComponent)
 public:
  tFieldVisualiser() : tFieldVisualiser(nullptr) {}
  explicit tFieldVisualiser(TComponent* AOwner);
  ~tFieldVisualiser() override;

  // Takes the view's OnDblClick and OnKeyDown and watches its messages (the
  // old view's are given back as nil); the view shows Images.
  TListView* ListView() const { return listView_; }
  void SetListView(TListView* Value);
  // Also the list view's small images.
  TImageList* Images() const { return images_; }
  void SetImages(TImageList* Value);

  // A new item for Path at Index (0 .. count) with its pictures asked.
  // Raises EFieldVisualiser (_SFieldVisualiserItemExists) when the key is
  // listed already; with Check, whatever CheckInsertField raises for the
  // own field (nothing is inserted then). An empty Caption becomes the
  // default title.
  TListItem* InsertItem(int Index, const tFieldPath& Path, bool Check);
  TListItem* AddItem(const tFieldPath& Path, bool Check);
  TListItem* FindItemById(const std::string& Key) const;
  // -1 when absent.
  int IndexOf(const std::string& Key) const;
  bool PresentItem(const std::string& Key) const;
  int GetCount() const;
  void Clear();

  // The key of the item before which a drop at the point (view
  // coordinates) inserts: the item under the point, or the next one below
  // the item's middle; empty past the last item or over no item.
  std::string GetItemAt(int32_t X, int32_t Y) const;
  bool ExistItemAt(int32_t X, int32_t Y) const;
  // Gathers the selected items, in list order, into one block before the
  // item with Key (at the end when absent); the block stays selected and
  // its last item gets the focus.
  void MoveSelectedTo(const std::string& Key);
  // The same before the item at Index (0 .. count).
  void MoveSelectedToIndex(int Index);
  // Whether some item's path goes on through the field Key names: its key
  // begins with Key and the separator.
  bool MergeExists(const std::string& Key) const;

  // By key; empty when none. Setting an absent key clears.
  std::string GetItemFocused() const;
  void SetItemFocused(const std::string& Key);
  std::string GetSelected() const;
  void SetSelected(const std::string& Key);
  // The item's Caption; empty when absent.
  std::string GetCaption(const std::string& Key) const;
  // The list view has the input focus.
  bool GetFocused() const;

  // Counted, never below 0: the items are locked meanwhile and their
  // pictures are asked again when the count returns to 0.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }
  void Invalidate();
  void RefreshImages();

  // The item's settings; raises EFieldVisualiser
  // (_SFieldVisualiserNoAttributes) for an item without them.
  tFieldAttributes* GetFieldAttributes(TListItem* Item) const;
  Owned<tFieldEnumerator> GetEnumerator();
  tSelectedItems* SelectedItems() const { return selected_; }
  // Through kEvFieldVisualiserDeleteSelected, when items are selected and
  // no caption is being edited.
  void DeleteSelected();
  // Sends kEvFieldVisualiserCheckInsertField on the visualiser.
  void CheckInsertField(IFieldSpec* Field);

  // Whether a caption may be edited now: set by a press in the list while
  // it already has the focus, cleared by a first press into it; a rename
  // command sets it before it opens the editor.
  bool LabelEditAllowed() const { return labelEditAllowed_; }
  void SetLabelEditAllowed(bool Value) { labelEditAllowed_ = Value; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void EventListChange(const std::string& id, TEventInfo* entry) override;

 private:
  TListView* CheckedListView() const;
  void Hook(bool On);
  // The item's text from its path: Caption + " (" + own name + ")", or the
  // name alone without a caption.
  static std::string ItemText(const tFieldPath& Path);
  void RefreshItemImages(TListItem* Item);
  // The first selected item; nil when none.
  TListItem* FirstSelected() const;
  void ListDblClick(TObject* Sender);
  void ListKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
  void hnd_ListMessage(TComEvent& Event);
  void LabelEdit(TComEvent& Event, const TLVDispInfo& Info);
  void default_DeleteSelected(TComEvent& Event);

  TEventInfo* deleteInfo_ = nullptr;
  TEventInfo* imagesInfo_ = nullptr;
  TEventInfo* dblClickInfo_ = nullptr;
  int updateCount_ = 0;
  bool labelEditAllowed_ = false;
  TImageList* images_ = nullptr;
  TListView* listView_ = nullptr;
  tSelectedItems* selected_;
};
