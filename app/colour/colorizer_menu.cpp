/*
 * Adds an action-backed entry to the browser's popup menu for each request of a colouring handler,
 * making the submenu and the menu's picture list when they are absent. Each action carries its
 * request's index in Tag, and hnd_Execute fetches the item by that index, so the handler's items
 * must keep their order and number once the menu is built.
 */
#include "app/colour/colorizer_menu.h"

#include "app/colour/colorizer_handlers.h"
#include "core/bus/bus.h"
#include "dblayer/requests/req_api_exec.h"
#include "dblayer/requests/requests.h"
#include "platform/classes/actions.h"
#include "platform/classes/dataset.h"
#include "platform/rtl/format.h"
#include "platform/widgets/menus.h"
#include "uiframework/datasets/intf_accessors.h"
#include "uiframework/forms/pictures/image_list.h"
#include "uiframework/requests/request_list.h"

namespace {

constexpr char kEntryNamePrefix[] = "KA2PEC6GH_";

TMenuItem* FindSubmenu(TMenuItem* Items) {
  for (int i = 0; i < Items->Count(); ++i)
    if (Items->Items(i)->Caption() == kShowRegistrationsCaption) return Items->Items(i);
  return nullptr;
}

// The picture list of the browser's menu; the menu gets one of its own
// when it has none.
TSImageList* MenuImages(TComponent* Owner, TPopupMenu* Menu) {
  if (Menu->Images() == nullptr) {
    auto* images = new TSImageList(Owner);
    images->SetTransparentMode(tmAuto);
    Menu->SetImages(images);
  }
  return As<TSImageList>(Menu->Images());
}

}  // namespace

TColorizerHandlerMenu::TColorizerHandlerMenu(TBaseMultiColorRequestHandler* Handler)
    : handler_(Handler), images_(new TSImageList(nullptr)) {
  // handler_ is a plain pointer that hnd_Execute follows, so this object closes as soon as the
  // handler announces its own end.
  InstallEventHandler(Handler, kEvBeforeFree,
                      TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  images_->SetTransparentMode(tmAuto);
  images_->BeginUpdate();
  for (int i = 0; i < Handler->Count(); ++i) images_->AddItem(Handler->Items(i)->Icon());
  images_->EndUpdate();

  TTableBrowser* browser = Handler->Browser();
  TPopupMenu* menu = browser->Menu();
  TSImageList* menuImages = MenuImages(browser, menu);
  TMenuItem* submenu = FindSubmenu(menu->Items());
  int at = 0;
  if (submenu == nullptr) {
    submenu = new TMenuItem(browser);
    submenu->SetCaption(kShowRegistrationsCaption);
    menu->Items()->Add(submenu);
  } else if (submenu->Count() > 0) {
    // New entries go after those already there: with two present, request 0 is inserted at 2 and
    // request 1 at 3. An unnamed last entry is first named after its index, here 1.
    at = submenu->Count();
    TMenuItem* last = submenu->Items(at - 1);
    if (last->Name().empty()) last->SetName(Format("%s%d", kEntryNamePrefix, at - 1));
  }
  for (int i = 0; i < Handler->Count(); ++i) {
    TRequestListItem* item = Handler->Items(i);
    auto* action = new TAction(browser);
    action->SetCaption(item->Caption());
    action->SetTag(i);
    // The action needs an index into the menu's own list, not into images_; it stays at -1 when
    // that list is not a TSImageList.
    action->SetImageIndex(menuImages != nullptr ? PictureIndexIn(images_, i, menuImages) : -1);
    InstallEventHandler(action, kEvActionExecute,
                        TComEventHandler::Bind<&TColorizerHandlerMenu::hnd_Execute>(this));
    auto* entry = new TMenuItem(browser);
    entry->SetAction(action);
    submenu->Insert(at++, entry);
  }
}

// images_ was created without an owner, so it is freed here; the actions and entries belong to the
// browser.
TColorizerHandlerMenu::~TColorizerHandlerMenu() { FreeObject(images_); }

void TColorizerHandlerMenu::hnd_Execute(TComEvent& Event) {
  Event.Handled = true;
  auto* action = As<TAction>(*static_cast<TObject**>(Event.Data));
  if (action == nullptr) return;
  TRequestListItem* item = handler_->Items(action->Tag());
  TDataSet* dataSet = handler_->DataSet();
  if (item->Request() == nullptr || dataSet == nullptr) return;
  auto* list = As<TRequestList>(GetIRequests(dataSet)->GetRequests());
  // The list gets a copy because the handler's item keeps owning its request. All entries set the
  // same request name.
  if (list != nullptr) list->SetRequestByName(kColourSelectionRequest, CopyReq(item->Request()));
}
