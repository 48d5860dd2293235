/*
 * Turns an action manager's item trees into Qt actions and menus on its bars. A rebuild first asks
 * the items' actions and the bars to tell the manager when they are freed, then each bar deletes
 * the Qt objects of its last build and makes new ones. The Qt actions hold raw pointers to the
 * actions they run, so when an action is freed the manager clears it from the items and rebuilds
 * before the pointer can be used again.
 */
#include "platform/widgets/actnbars.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "platform/widgets/forms.h"
#include "platform/widgets/imglist.h"
#include "platform/widgets/published.h"
#include "platform/widgets/qt_text.h"
#include "platform/widgets/widget_classes.h"

// --- items ---------------------------------------------------------------------

TActionClientItem::TActionClientItem() : items_(MakeOwned<TActionClients>()) {}
TActionClientItem::~TActionClientItem() = default;

void TActionClientItem::SetItems(TActionClients* Value) { items_->Assign(Value); }

// Only a TCustomAction has a caption to lend; with another kind of action, or none, the result is
// empty.
std::string TActionClientItem::ShownCaption() const {
  if (!caption_.empty()) return caption_;
  auto* action = As<TCustomAction>(action_);
  return action != nullptr ? action->Caption() : std::string();
}

// The manager is found as the owner of the collection that holds this item. Outside such a
// collection nobody is asked to watch the bar, so its pointer is just stored.
void TActionBarItem::SetActionBar(TCustomActionBar* Value) {
  actionBar_ = Value;
  auto* manager = Collection() != nullptr ? As<TActionManager>(Collection()->Owner()) : nullptr;
  if (Value != nullptr && manager != nullptr) Value->FreeNotification(manager);
}

TActionBars::TActionBars(TActionManager* Owner)
    : TCollection(TActionBarItem::StaticClass(), Owner) {}

// --- TActionManager ------------------------------------------------------------

TActionManager::TActionManager(TComponent* AOwner)
    : TActionList(AOwner), bars_(MakeOwned<TActionBars>(this)) {}

// The bars lose their items: they hold the actions, which go with the
// manager.
TActionManager::~TActionManager() {
  // Setting no images does not rebuild, so the bars are not filled again just before they are
  // emptied below.
  SetImages(nullptr);
  for (int i = 0; i < bars_->Count(); ++i)
    if (TCustomActionBar* bar = bars_->Items(i)->ActionBar()) bar->Build(nullptr, nullptr);
}

void TActionManager::SetImages(TImageList* Value) {
  if (Value == images_) return;
  SetImageList(images_, Value, this, TNotifyEvent());
  if (images_ != nullptr) RebuildBars();
}

void TActionManager::Loaded() {
  TActionList::Loaded();
  RebuildBars();
}

// Watches before it builds, so that each action a bar points to is already reported on when freed.
// Items without a bar still have their actions watched.
void TActionManager::RebuildBars() {
  for (int i = 0; i < bars_->Count(); ++i) {
    TActionBarItem* item = bars_->Items(i);
    WatchActions(item->Items(), nullptr);
    if (TCustomActionBar* bar = item->ActionBar()) {
      bar->FreeNotification(this);
      bar->Build(item->Items(), images_);
    }
  }
}

// One walk does two jobs, chosen by Freed: null registers for the free notice of each action,
// otherwise the items holding Freed are cleared and the result says whether there were any.
bool TActionManager::WatchActions(TActionClients* Clients, TComponent* Freed) {
  bool found = false;
  for (int i = 0; i < Clients->Count(); ++i) {
    TActionClientItem* client = Clients->Items(i);
    if (Freed != nullptr && client->Action() == Freed) {
      client->SetAction(nullptr);
      found = true;
    }
    if (Freed == nullptr && client->Action() != nullptr) client->Action()->FreeNotification(this);
    // The |= evaluates the call even when found is already true, so every item holding the freed
    // action is cleared, not just the first.
    found |= WatchActions(client->Items(), Freed);
  }
  return found;
}

void TActionManager::Notification(TComponent* AComponent, TOperation Operation) {
  TActionList::Notification(AComponent, Operation);
  if (Operation != opRemove || bars_ == nullptr) return;
  // The bars are not rebuilt for freed images; the pointer is cleared so that a later build makes
  // no use of it.
  if (AComponent == images_) images_ = nullptr;
  bool held = false;
  for (int i = 0; i < bars_->Count(); ++i) {
    TActionBarItem* item = bars_->Items(i);
    if (item->ActionBar() == AComponent) item->BarFreed();
    held |= WatchActions(item->Items(), AComponent);
  }
  // The bars' buttons of the freed action go.
  if (held) RebuildBars();
}

// --- bars ----------------------------------------------------------------------

void TCustomActionBar::Build(TActionClients* Items, TImageList* Images) {
  // Actions and menus all have the bar's widget as parent, not the menu they appear in. Deleting a
  // menu therefore does not delete its entries, and each pointer in made_ is deleted once.
  for (QObject* o : made_) delete o;
  made_.clear();
  if (Items != nullptr) AddItems(Widget(), Items, Images);
}

void TCustomActionBar::AddItems(QWidget* Container, TActionClients* Items, TImageList* Images) {
  for (int i = 0; i < Items->Count(); ++i) {
    TActionClientItem* client = Items->Items(i);
    // A hidden item takes its whole subtree with it.
    if (!client->Visible()) continue;
    auto* qaction = new QAction(ToQString(client->ShownCaption()), Widget());
    made_.push_back(qaction);
    // A caption of "-", the item's own or its action's, makes a dividing line.
    qaction->setSeparator(client->ShownCaption() == "-");
    // Enabled, hint and picture are copied at build time.
    if (auto* action = As<TCustomAction>(client->Action())) {
      qaction->setEnabled(action->Enabled());
      qaction->setToolTip(ToQString(action->Hint()));
      if (Images != nullptr) qaction->setIcon(Images->Icon(action->ImageIndex()));
    }
    TBasicAction* action = client->Action();
    // The handler keeps the raw action pointer; Notification rebuilds the bar when that action is
    // freed, which removes this Qt action.
    if (action != nullptr) Connect(qaction, &QAction::triggered, [action] { action->Execute(); });
    if (client->Items()->Count() > 0) {
      auto* menu = new QMenu(Widget());
      made_.push_back(menu);
      // The entries go into the menu as their container but are recorded in the same made_, so one
      // loop in Build clears all levels.
      AddItems(menu, client->Items(), Images);
      qaction->setMenu(menu);
    }
    Container->addAction(qaction);
  }
}

TActionMainMenuBar::TActionMainMenuBar(TComponent* AOwner)
    : TCustomActionBar(AOwner, new QMenuBar) {
  SetTabStop(false);
}

TActionToolBar::TActionToolBar(TComponent* AOwner) : TCustomActionBar(AOwner, new QToolBar) {
  SetTabStop(false);
}

KALO_PUBLISHED(TActionClientItem) {
  p.Property("Action", &TActionClientItem::Action, &TActionClientItem::SetAction);
  p.Property("Caption", &TActionClientItem::Caption, &TActionClientItem::SetCaption);
  p.Property("Visible", &TActionClientItem::Visible, &TActionClientItem::SetVisible).Default(1);
  p.Property("Items", &TActionClientItem::Items, &TActionClientItem::SetItems);
}

KALO_PUBLISHED(TActionBarItem) {
  p.Property("Items", &TActionBarItem::Items, &TActionBarItem::SetItems);
  p.Property("ActionBar", &TActionBarItem::ActionBar, &TActionBarItem::SetActionBar);
}

KALO_PUBLISHED(TActionManager) {
  p.Property("ActionBars", &TActionManager::ActionBars, &TActionManager::SetActionBars);
  p.Property("Images", &TActionManager::Images, &TActionManager::SetImages);
}

KALO_WIDGET_CLASS(TActionManager);
KALO_WIDGET_CLASS(TActionMainMenuBar);
KALO_WIDGET_CLASS(TActionToolBar);
