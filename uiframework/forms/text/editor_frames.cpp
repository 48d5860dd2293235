#include "uiframework/forms/text/editor_frames.h"

#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <vector>

#include "descriptions/components/component_utils.h"
#include "platform/classes/actions.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/allowed_components.h"
#include "uiframework/forms/forms_module.h"

namespace {
constexpr int32_t kBarHeight = 26;

// A button shows its picture, when its item has one, beside its text.
void ShowCaptions(TControl* Bar) {
  if (auto* qbar = qobject_cast<QToolBar*>(Bar->Widget())) {
    qbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    qbar->setMovable(false);
  }
}

// A key of Frame's widget: it works while the focus is inside Frame.
QShortcut* KeyInFrame(TWinControl* Frame, uint16_t ShortCut) {
  auto* shortcut = new QShortcut(KeySequenceOf(ShortCut), Frame->Widget());
  shortcut->setContext(Qt::WidgetWithChildrenShortcut);
  return shortcut;
}

}  // namespace

void LoadEditorFrame(TComponent* Frame, const char* Resource, const TObjectXMLClasses& Classes,
                     std::initializer_list<const char*> Required) {
  LoadAllowedComponentFromResource(Frame, FormsModule(), Resource, Classes);
  std::vector<const TComponent*> found;
  for (const char* name : Required) found.push_back(TryFindComponentByName(Frame, name, true));
  ValidateComponentRefs(found);
}

void ArrangeBarsInRows(TWinControl* Dock, int32_t Width) {
  Width = std::max<int32_t>(Width, 1);
  int32_t x = 0, y = 0;
  for (int i = 0; i < Dock->ControlCount(); ++i) {
    TControl* bar = Dock->Controls(i);
    ShowCaptions(bar);
    // A bar wider than the dock keeps its last buttons behind its arrow.
    const int32_t w = std::min<int32_t>(bar->Widget()->sizeHint().width(), Width);
    if (x > 0 && x + w > Width) {
      x = 0;
      y += kBarHeight;
    }
    bar->SetBounds(x, y, w, kBarHeight);
    x += w;
  }
  Dock->SetHeight(y + kBarHeight);
}

void PlaceTextBar(TWinControl* Bar, int32_t Left) {
  ShowCaptions(Bar);
  Bar->SetBounds(Left, 0, Bar->Widget()->sizeHint().width(), kBarHeight);
}

void BindActionKeys(TWinControl* Frame, std::initializer_list<TActionKey> Keys) {
  for (const TActionKey& key : Keys) {
    auto* action = As<TBasicAction>(Frame->FindComponent(key.Name));
    Contract(action != nullptr, "Нет действия для клавиши");
    QObject::connect(KeyInFrame(Frame, key.ShortCut), &QShortcut::activated,
                     [action] { action->Execute(); });
  }
}

void BindHiddenItemKeys(TWinControl* Frame, TMenuItem* Items) {
  for (int i = 0; i < Items->Count(); ++i) {
    TMenuItem* item = Items->Items(i);
    BindHiddenItemKeys(Frame, item);
    if (item->Visible() || item->ShortCut() == 0) continue;
    QShortcut* shortcut = KeyInFrame(Frame, item->ShortCut());
    // The key goes with its item.
    QObject::connect(item->QtAction(), &QObject::destroyed, shortcut, &QObject::deleteLater);
    QObject::connect(shortcut, &QShortcut::activated, item->QtAction(), [item] { item->Click(); });
  }
}
