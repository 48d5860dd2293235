// The card layout and its cache; see edit_form_layout.h.
#include "uiframework/forms/layouts/edit_form_layout.h"

#include <QWidget>
#include <algorithm>

#include "core/bus/bus.h"
#include "core/streams/cache_routines.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/rtl/text_compare.h"
#include "uiframework/datasets/merid_db_intf.h"
#include "uiframework/forms/cards/view_edit_form.h"
#include "uiframework/forms/form_utils.h"
#include "uiframework/forms/layouts/form_resizer.h"
#include "uiframework/forms/layouts/layout_manager.h"
#include "uiframework/forms/sections/section_list.h"
#include "uiframework/forms/sections/section_page_control.h"

namespace {

// The cache's temporary file: 16 pages of 2048 bytes in memory.
constexpr int32_t kCachePages = 16;
constexpr int32_t kCachePageSize = 2048;

// The pointer doubles as the installed flag: InstallEditFormLayouts creates and frees the cache,
// and null means that layouts are not installed.
TCacheFormLayout* gCache = nullptr;

}  // namespace

// The states are bit flags and several may be set at once. A window that is both maximised and
// minimised counts as maximised, and any other combination without these two as normal.
TWindowState GetWindowState(TCustomForm* Form) {
  const Qt::WindowStates state = Form->Widget()->windowState();
  if ((state & Qt::WindowMaximized) != 0) return wsMaximized;
  if ((state & Qt::WindowMinimized) != 0) return wsMinimized;
  return wsNormal;
}

// The table is indexed by the state itself, so its order must follow the values of TWindowState:
// normal, minimised, maximised.
void SetWindowState(TCustomForm* Form, TWindowState State) {
  static const Qt::WindowState kQt[] = {Qt::WindowNoState, Qt::WindowMinimized,
                                        Qt::WindowMaximized};
  Form->Widget()->setWindowState(kQt[State]);
}

// ---- the layout ----

// The section part: the first list's region height, one child per list,
// and the height of the tabs of the last list that has an open tab.
TSectionLayout::TSectionLayout(tCommonViewEditForm* Form) : TCustomSectionLayout(nullptr) {
  TSectionList* first = FindSectionList(Form, 0);
  if (first != nullptr && first->Parent() != nullptr) sectionHeight_ = first->Parent()->Height();
  // Lists are numbered without gaps: the first missing index ends the loop.
  for (int i = 0;; ++i) {
    TSectionList* list = FindSectionList(Form, i);
    if (list == nullptr) break;
    auto* child = new TSectionListLayout(list);
    list->SaveLayout(child);
    // Children are inserted in the order of the lists. Apply matches them by position alone, so
    // this order must not change.
    InsertComponent(child);
    // Each later list with an open tab overwrites the height, so the last one's remains; Apply
    // gives it back to the last open list.
    if (child->PresentOpenSection()) sectionPageHeight_ = list->GetPageControl()->Height();
  }
}

// The stored children are collected first, because whether any tab is open must be known before
// the card's heights are touched. Lists on the card beyond the stored ones keep their state.
void TSectionLayout::Apply(tCommonViewEditForm* Form) {
  std::vector<TSectionListLayout*> lists;
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* child = As<TSectionListLayout>(Components(i))) lists.push_back(child);
  const bool anyOpen = std::any_of(lists.begin(), lists.end(),
                                   [](TSectionListLayout* l) { return l->PresentOpenSection(); });
  if (anyOpen) {
    // The tabs fill later; the card keeps the stored size meanwhile.
    AllowResizingState(Form, false);
    AllowScaling(Form, false);
  }
  TSectionList* first = FindSectionList(Form, 0);
  // A height of zero means none was recorded, and the region then keeps its present one.
  if (first != nullptr && first->Parent() != nullptr && sectionHeight_ > 0)
    first->Parent()->SetHeight(sectionHeight_);
  TSectionList* lastOpen = nullptr;
  for (size_t i = 0; i < lists.size(); ++i) {
    TSectionList* list = FindSectionList(Form, static_cast<int>(i));
    // The card may have fewer lists than the layout; the remaining stored children are ignored.
    if (list == nullptr) break;
    list->SetLayout(lists[i]);
    if (lists[i]->PresentOpenSection()) lastOpen = list;
  }
  if (lastOpen != nullptr) {
    TSectionPageControl* pages = lastOpen->GetPageControl();
    // The height is set before building starts, so the page is built at its stored size.
    pages->SetHeight(sectionPageHeight_);
    pages->StartBuildForm();
  }
}

// The font size is recorded with the bounds because they were measured at that size; Apply scales
// the card to it before using them.
TCommonViewEditFormLayout::TCommonViewEditFormLayout(tCommonViewEditForm* Form)
    : TSectionLayout(Form),
      left_(Form->Left()),
      top_(Form->Top()),
      width_(Form->Width()),
      height_(Form->Height()),
      windowState_(GetWindowState(Form)),
      fontSize_(Form->Font()->Size()) {}

// The order matters: scaling changes the card's size, so the stored bounds follow it. The sections
// are restored inside those bounds, and the window state comes last so that the bounds are set
// before a maximised state.
void TCommonViewEditFormLayout::Apply(tCommonViewEditForm* Form) {
  // From here on the layout dies with the card, whatever happens next.
  InstallEventHandler(Form, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  InstallEventHandler(Form, kEvFormShow,
                      TComEventHandler::Bind<&TCommonViewEditFormLayout::hnd_FormShow>(this));
  // The destructor shows the card again on every way out, including an exception, if it was
  // visible before. Hiding it keeps the intermediate sizes off the screen.
  struct Visibility {
    TCustomForm* form;
    bool was;
    ~Visibility() {
      if (was) form->SetVisible(true);
    }
  } visibility{Form, Form->Visible()};
  if (visibility.was) Form->SetVisible(false);
  // A layout saved at size 10 for a card now at 8 scales it by 10/8.
  ScaleForm(Form, fontSize_, Form->Font()->Size(), true);
  Form->SetBounds(left_, top_, width_, height_);
  TSectionLayout::Apply(Form);
  ::SetWindowState(Form, windowState_);
}

// PassEvent runs the remaining handlers inside this call, while the flags are zero. A handler such
// as TResizeApplication::DoShow then neither scales nor fits the card. The guard puts the flags
// back even if a handler throws.
void TCommonViewEditFormLayout::hnd_FormShow(TComEvent& event) {
  // The stored bounds hold while the card is shown: no resizing to its
  // contents, no centring.
  auto* form = As<TCustomForm>(EventObject(event));
  const uint8_t saved = form->GetResizeFlags();
  form->SetResizeFlags(0);
  struct Restore {
    TCustomForm* form;
    uint8_t flags;
    ~Restore() { form->SetResizeFlags(flags); }
  } restore{form, saved};
  PassEvent(event);
}

KALO_PUBLISHED(TCustomSectionLayout) {
  p.Property<const std::string&>("Caption", &TCustomSectionLayout::Caption,
                                 &TCustomSectionLayout::SetCaption);
  p.Property("PageIndex", &TCustomSectionLayout::PageIndex, &TCustomSectionLayout::SetPageIndex);
}

KALO_PUBLISHED(TSectionLayout) {
  p.Property("SectionHeight", &TSectionLayout::SectionHeight, &TSectionLayout::SetSectionHeight);
  p.Property("SectionPageHeight", &TSectionLayout::SectionPageHeight,
             &TSectionLayout::SetSectionPageHeight);
}

// Stored layouts refer to these values by name, so a renamed property no longer matches layouts
// saved earlier.
KALO_PUBLISHED(TCommonViewEditFormLayout) {
  using L = TCommonViewEditFormLayout;
  p.Property("Left", &L::Left, &L::SetLeft);
  p.Property("Top", &L::Top, &L::SetTop);
  p.Property("Width", &L::Width, &L::SetWidth);
  p.Property("Height", &L::Height, &L::SetHeight);
  p.Property("WindowState", &L::WindowState, &L::SetWindowState);
  p.Property("FontSize", &L::FontSize, &L::SetFontSize);
}

// ---- the cache ----

TCacheFormLayout::TCacheFormLayout() : cache_(CreateTempFileStream(kCachePages, kCachePageSize)) {}

TCacheFormLayout::~TCacheFormLayout() { FreeObject(cache_); }

// The entries go first, since their positions refer to the old file. The new file is created
// before the old one is freed, so a failure to create it leaves a usable stream and an empty
// index.
void TCacheFormLayout::Empty() {
  entries_.clear();
  TStream* fresh = CreateTempFileStream(kCachePages, kCachePageSize);
  FreeObject(cache_);
  cache_ = fresh;
}

// Each call builds a new component from the cached bytes, and the caller owns it. A missing name,
// bytes that cannot be read and a component of another class all give null; a read error is also
// reported to the application.
TComponent* TCacheFormLayout::GetLayout(const std::string& TableName) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const TCacheLayoutRecord& e) { return e.Name == TableName; });
  if (it == entries_.end()) return nullptr;
  Owned<TComponent> layout;
  try {
    TMemoryStream bytes;
    cache_->SetPosition(it->Position);
    bytes.CopyFrom(cache_, it->Size);
    bytes.SetPosition(0);
    layout.reset(ReadStoredLayout(bytes));
  } catch (...) {
    Application()->HandleException(nullptr);
    return nullptr;
  }
  if (As<TCommonViewEditFormLayout>(layout.get()) == nullptr) return nullptr;
  return layout.release();
}

// New bytes are appended at the end: with 3000 bytes in the file, a layout of 500 gets position
// 3000 and size 500. A repeated name reuses its entry, and the space of replaced layouts is
// regained only by Empty.
void TCacheFormLayout::AddLayoutToCache(TStream* Stream, const std::string& Name) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const TCacheLayoutRecord& e) { return e.Name == Name; });
  if (it == entries_.end()) it = entries_.insert(entries_.end(), TCacheLayoutRecord{Name});
  // The older bytes stay in the file; the entry points at the new ones
  // only once they are all written.
  const int64_t position = cache_->Size();
  cache_->SetPosition(position);
  // A count of 0 asks CopyFrom for the whole source from its start, so the caller need not rewind
  // the stream. An empty source is handled apart.
  const int64_t size = Stream->Size() == 0 ? 0 : cache_->CopyFrom(Stream, 0);
  it->Position = position;
  it->Size = size;
}

void TCacheFormLayout::AddLayoutToCache(TComponent* Layout, const std::string& Name) {
  TMemoryStream bytes;
  WriteComponentToStream(&bytes, Layout);
  AddLayoutToCache(&bytes, Name);
}

// Entries are keyed by table name alone, so they hold for one user only and are dropped when the
// name changes. Case is ignored in the comparison. A data set without a suitable connection leaves
// the cache as it is.
void TCacheFormLayout::CheckUser(TDataSet* DataSet) {
  ComPtr<IDataSetWithConnection> withConnection;
  ComPtr<IMeridConnection> merid;
  if (!Supports(DataSet, IDataSetWithConnection::IID, withConnection) ||
      !Supports(withConnection->GetDBConnection(), IMeridConnection::IID, merid))
    return;
  const std::string user = merid->UserName();
  if (SameText(user, userName_)) return;
  userName_ = user;
  Empty();
}

// The path is supplied by whichever handler answers the event; it stays empty when none does.
std::string TCacheFormLayout::GetUserPath(TCustomConnection* Connection,
                                          const std::string& TableName) {
  TEvent_GetFormLayoutPath data{Connection, TableName, std::string()};
  SendEvent(GetAppEventList(), kEvGetFormLayoutPath, &data);
  return data.Path;
}

// Connection may be filled in even when the result is false, so callers use it only after true.
bool TCacheFormLayout::TryGetLayoutsConnection(TDataSet* DataSet, TCustomConnection*& Connection) {
  ComPtr<IDataSetWithConnection> withConnection;
  if (DataSet == nullptr || !Supports(DataSet, IDataSetWithConnection::IID, withConnection))
    return false;
  Connection = withConnection->GetDBConnection();
  return LayoutManagementSupported(Connection);
}

namespace {

// The interface is not checked here: call this only after TryGetLayoutsConnection has accepted the
// same card's data set.
std::string MainTableName(tCommonViewEditForm* Card) {
  ComPtr<IDataSetWithConnection> withConnection;
  Supports(Card->MainDataSet(), IDataSetWithConnection::IID, withConnection);
  return withConnection->GetTableName();
}

}  // namespace

// The user is checked before the cache is touched. The layout is stored first and cached second,
// so an exception while storing leaves the cached copy unchanged. The cache takes only bytes, and
// the layout object is freed on return.
void TCacheFormLayout::hnd_SaveLayout(TComEvent& event) {
  auto* card = static_cast<tCommonViewEditForm*>(event.Data);
  TCustomConnection* connection = nullptr;
  if (!TryGetLayoutsConnection(card->MainDataSet(), connection)) return;
  CheckUser(card->MainDataSet());
  const std::string table = MainTableName(card);
  Owned<TCommonViewEditFormLayout> layout = MakeOwned<TCommonViewEditFormLayout>(card);
  layout->SetCaption(table);
  SaveTableLayout(connection, GetUserPath(connection, table), std::string(), layout.get());
  AddLayoutToCache(layout.get(), table);
}

void TCacheFormLayout::hnd_LoadLayout(TComEvent& event) {
  auto* card = static_cast<tCommonViewEditForm*>(event.Data);
  TCustomConnection* connection = nullptr;
  if (!TryGetLayoutsConnection(card->MainDataSet(), connection)) return;
  CheckUser(card->MainDataSet());
  // The event is claimed in advance and given back below if no layout is found.
  event.Handled = true;
  const std::string table = MainTableName(card);
  // GetLayout has already checked the class, so the static cast holds.
  if (auto* cached = static_cast<TCommonViewEditFormLayout*>(GetLayout(table))) {
    cached->Apply(card);  // it belongs to the card now
    return;
  }
  Owned<TComponent> stored(GetTableLayout(connection, GetUserPath(connection, table), ""));
  auto* layout = As<TCommonViewEditFormLayout>(stored.get());
  if (layout == nullptr) {
    event.Handled = false;  // the card keeps its built-in look
    return;
  }
  AddLayoutToCache(layout, table);
  // Ownership is given up before Apply, which ties the layout's life to the card. Keeping it here
  // would free the layout twice.
  stored.release();
  layout->Apply(card);
}

// Null while the layouts are not installed.
TCacheFormLayout* FormLayoutCache() { return gCache; }

namespace {

// A new card window: components inserted later take its current font
// size, and its stored layout is applied.
void hnd_PrepareFormWindow(void*, TComEvent& event) {
  auto* card = As<tCommonViewEditForm>(static_cast<TObject*>(event.Data));
  if (card == nullptr) return;
  TResizeAbstract* resizer = nullptr;
  // The reset comes before the layout is loaded, because Apply changes the card's font size.
  if (TryGetFormResizer(card, resizer))
    if (auto* formResizer = As<TResizeForm>(resizer)) formResizer->Reset();
  SendEvent(GetAppEventList(), kEvLoadEditFormLayout, card);
}

}  // namespace

// A repeated call with the same value does nothing. The cache is created before its handlers are
// bound to it and freed only after they are removed, since removal needs the same pointer.
void InstallEditFormLayouts(bool Install) {
  if (Install == (gCache != nullptr)) return;
  if (Install) gCache = new TCacheFormLayout;
  SetupAppEventHandler(kEvSaveEditFormLayout,
                       TComEventHandler::Bind<&TCacheFormLayout::hnd_SaveLayout>(gCache), Install);
  SetupAppEventHandler(kEvLoadEditFormLayout,
                       TComEventHandler::Bind<&TCacheFormLayout::hnd_LoadLayout>(gCache), Install);
  SetupAppEventHandler(kEvPrepareFormWindow, ProcToEventHandler(&hnd_PrepareFormWindow), Install);
  if (!Install) FreeAndNil(gCache);
}
