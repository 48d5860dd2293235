/*
 * Builds a record card in stages. BuildCard connects the data sources, makes the contents, adds
 * the technical page and the menu and restricts a one-record card; CreateDataChangeForm and
 * CreateDataViewForm then hide the insert button or lock record controllers, and attach the
 * notifier. The data sources must be connected before the contents are made, because the automatic
 * arrangement reads the fields through them. An Owned pointer holds the card until the final
 * release, so an exception at a stage frees it.
 */
#include "uiframework/forms/cards/card_builder.h"

#include "core/bus/bus.h"
#include "descriptions/components/component_utils.h"
#include "platform/rtl/format.h"
#include "platform/widgets/dbctrls.h"
#include "uiframework/forms/cards/automatic_card.h"
#include "uiframework/forms/cards/form_rec_notify.h"
#include "uiframework/forms/cards/page_control_menu.h"
#include "uiframework/forms/cards/tech_data_page.h"
#include "uiframework/input/record_control.h"
#include "uiframework/input/row_commands.h"
#include "uiframework/shell/row_command_access.h"

namespace {

bool HasAttr(TDataSet* DataSet, const char* Name) {
  // The attribute's presence decides, whatever its value; a null dataset counts as having none.
  return DataSet != nullptr && !DataSet->get_Attr(Name).IsNull();
}

bool IsSingleRecordCard(TDataSet* ScrollingDataSet, TDataSet* DataSet) {
  return HasAttr(ScrollingDataSet, kSingleRecordCardAttr) ||
         HasAttr(DataSet, kSingleRecordCardAttr);
}

void HideNavigatorButtons(TDBNavigator* Navigator, TNavButtonSet Buttons) {
  Navigator->SetVisibleButtons(Navigator->VisibleButtons() & ~Buttons);
  Navigator->SetWidth(0);
}

// The contents frame may name the card's dataset and data source while it
// is read; the names leave the global name space whatever happens.
class TMainNames {
 public:
  TMainNames(TDataSet* DataSet, TDataSource* Source) : entries_{DataSet, Source} {
    Contract(GlobalNameSpace() != nullptr, "Cards are built after the component loader starts");
    GlobalNameSpace()->Add(DataSet, "DataSet_Main");
    GlobalNameSpace()->Add(Source, "DataSource_Main");
  }
  ~TMainNames() { GlobalNameSpace()->Delete(entries_); }
  TMainNames(const TMainNames&) = delete;
  TMainNames& operator=(const TMainNames&) = delete;

 private:
  std::vector<TComponent*> entries_;
};

// The part both kinds of card share; Card is freed when it fails.
template <class T>
Owned<T> BuildCard(TDataSet* ScrollingDataSet, TDataSet* DataSet, const std::string& LayoutName) {
  Owned<T> card(new T(Application()));
  {
    // The names last for this block only, which covers reading the layout and adding the technical
    // page.
    TMainNames names(DataSet, card->DataSource);
    card->DataSource->SetDataSet(DataSet);
    card->DataSource_Scrolling->SetDataSet(ScrollingDataSet);
    if (!LayoutName.empty()) {
      Owned<TComponent> contents(LoadComponent(nullptr, LayoutName));
      auto* control = As<TWinControl>(contents.get());
      if (control == nullptr) throw EInvalidCast();
      card->SetContents(control);
      // Given up only after SetContents returns, so that until then an exception, such as the
      // EInvalidCast for a root that is not a windowed control, frees the loaded component.
      contents.release();
    } else {
      BuildAutomaticCard(card.get());
    }
    AppendTechDataFrame(card.get());
  }
  InstallPageControlMenu(card.get());
  if (IsSingleRecordCard(ScrollingDataSet, DataSet)) {
    card->DBNavigator_Scrolling->SetVisible(false);
    card->Edit_RecNo->SetEnabled(false);
    HideNavigatorButtons(card->DBNavigator_Editting, (1u << nbInsert) | (1u << nbDelete));
  }
  return card;
}

bool InsertRefused(TDataSet* DataSet) {
  // Received but not shown: the caller only hides a button.
  std::string message;
  return !CheckRowCommandAccess(DataSet, ROW_INSERT, message, true);
}

// Gives the view-only state back to the controllers a view card took it
// from, when the card goes.
class TViewOnlyUndo : public TSBaseClass {
  KALO_CLASS(TViewOnlyUndo, TSBaseClass)
 public:
  // The object frees itself: the card's before-free event runs Undo, which restores the
  // controllers and ends with FreeObject. Each dataset is watched as well, so that one freed
  // before the card leaves the list and is not touched later.
  TViewOnlyUndo(tCommonViewEditForm* Card, std::vector<TDataSet*> DataSets)
      : dataSets_(std::move(DataSets)) {
    InstallEventHandler(Card, kEvBeforeFree, TComEventHandler::Bind<&TViewOnlyUndo::Undo>(this));
    for (TDataSet* d : dataSets_)
      InstallEventHandler(d, kEvBeforeFree, TComEventHandler::Bind<&TViewOnlyUndo::Forget>(this));
  }

 protected:
  ~TViewOnlyUndo() override {
    // Datasets that went earlier are no longer in the list, so only the remaining ones are called.
    for (TDataSet* d : dataSets_)
      RemoveEventHandler(d, kEvBeforeFree, TComEventHandler::Bind<&TViewOnlyUndo::Forget>(this));
  }

 private:
  void Undo(TComEvent&) {
    for (TDataSet* d : dataSets_) GetRecordController(d)->SetViewOnly(false);
    FreeObject(this);
  }
  void Forget(TComEvent& event) {
    std::erase(dataSets_, static_cast<TDataSet*>(EventObject(event)));
  }
  std::vector<TDataSet*> dataSets_;
};

// Every data source the card owns, at any depth, with a dataset other than
// the main one.
void CollectOtherDataSets(TComponent* Owner, TDataSet* Main, std::vector<TDataSet*>& Out) {
  for (int i = 0; i < Owner->ComponentCount(); ++i) {
    TComponent* c = Owner->Components(i);
    if (auto* source = As<TDataSource>(c)) {
      TDataSet* d = source->DataSet();
      // Several sources may share a dataset, which is listed once; the main one is left to the
      // caller.
      if (d != nullptr && d != Main && std::find(Out.begin(), Out.end(), d) == Out.end())
        Out.push_back(d);
    }
    CollectOtherDataSets(c, Main, Out);
  }
}

}  // namespace

tDataChangeForm* CreateDataChangeForm(TDataSet* ScrollingDataSet, TDataSet* DataSet,
                                      const std::string& LayoutName) {
  Owned<tDataChangeForm> card = BuildCard<tDataChangeForm>(ScrollingDataSet, DataSet, LayoutName);
  // BuildCard has already hidden insert on a one-record card. The access check comes last, so it
  // is skipped when an earlier test decides.
  if (!IsSingleRecordCard(ScrollingDataSet, DataSet) &&
      (GetRecordController(DataSet)->ViewOnly() || HasAttr(DataSet, kOneKeyForChangeAttr) ||
       InsertRefused(DataSet)))
    HideNavigatorButtons(card->DBNavigator_Editting, 1u << nbInsert);
  new TFHOpenRecInFormNotifier(card.get(), DataSet);
  return card.release();
}

tViewForm* CreateDataViewForm(TDataSet* ScrollingDataSet, TDataSet* DataSet,
                              const std::string& LayoutName) {
  Owned<tViewForm> card = BuildCard<tViewForm>(ScrollingDataSet, DataSet, LayoutName);
  std::vector<TDataSet*> taken;
  std::vector<TDataSet*> others;
  CollectOtherDataSets(card.get(), DataSet, others);
  others.insert(others.begin(), DataSet);
  for (TDataSet* d : others) {
    TDataSetRecordController* controller = GetRecordController(d);
    // Left out of taken, so that it stays view-only after the card goes: with datasets M, A and B
    // and A already view-only, taken holds M and B, and only those two are set back.
    if (controller->ViewOnly()) continue;
    controller->SetViewOnly(true);
    taken.push_back(d);
  }
  // Made before the notifier, so that if the notifier's constructor raises, freeing the card still
  // gives the controllers back.
  new TViewOnlyUndo(card.get(), std::move(taken));
  new TFHOpenRecInFormNotifier(card.get(), DataSet);
  return card.release();
}

tCommonViewEditForm* CreateFormByCommand(TDataSet* ScrollingDataSet, TDataSet* DataSet,
                                         const std::string& LayoutName, TRowCommand Command) {
  switch (Command) {
    case ROW_DOUBLE:
    case ROW_INSERT:
    case ROW_MODIFY:
      return CreateDataChangeForm(ScrollingDataSet, DataSet, LayoutName);
    case ROW_VIEW:
      return CreateDataViewForm(ScrollingDataSet, DataSet, LayoutName);
    default:
      throw ECreateFormByCommand_InvalidCommand(
          Format(_SInvalidCardCommand, GetRowCommandCaption(Command).c_str()));
  }
}
