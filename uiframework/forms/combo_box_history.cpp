#include "uiframework/forms/combo_box_history.h"

#include <algorithm>

#include "core/bus/bus.h"
#include "core/exceptions/exceptions.h"
#include "descriptions/components/component_utils.h"
#include "descriptions/components/object_attributes.h"
#include "platform/classes/lists.h"
#include "platform/widgets/forms.h"

KALO_PUBLISHED(TComboBoxHistory) {
  p.Property("ComboBox", &TComboBoxHistory::ComboBox, &TComboBoxHistory::SetComboBox);
  p.Property("HistoryID", &TComboBoxHistory::HistoryID, &TComboBoxHistory::SetHistoryID);
}

TComboBoxHistory::TComboBoxHistory(TComponent* AOwner)
    : TComponent(AOwner), historyID_(GetUniqueComponentName()) {}

TStringList* TComboBoxHistory::StoredList() const {
  if (!ApplicationExists() || historyID_.empty()) return nullptr;
  return As<TStringList>(GetAttrAsObject(Application(), historyID_));
}

void TComboBoxHistory::SetComboBox(TComboBox* Value) {
  if (Value == comboBox_) return;
  if (comboBox_ != nullptr) comboBox_->RemoveFreeNotification(this);
  comboBox_ = Value;
  if (comboBox_ == nullptr) return;
  comboBox_->FreeNotification(this);
  if (TStringList* list = StoredList()) comboBox_->SetItems(list);
}

void TComboBoxHistory::SetHistoryID(const std::string& Value) {
  if (Value == historyID_) return;
  if (!historyID_.empty() && ApplicationExists()) {
    // The attribute owns the list: freeing it deletes the attribute too.
    if (TStringList* list = StoredList()) FreeObject(list);
    Application()->DeleteAttr(historyID_);
  }
  historyID_ = Value;
}

void TComboBoxHistory::UpdateHistory() {
  if (!ApplicationExists()) return;
  TStringList* list = StoredList();
  if (list == nullptr) {
    list = new TStringList;
    SetAttrAsObject(Application(), historyID_, list, true);
  }
  if (comboBox_ == nullptr) return;
  std::string text = comboBox_->Text();
  if (!text.empty()) {
    int at = list->IndexOf(text);
    if (at >= 0) list->Delete(at);
    list->Insert(0, text);
  }
  comboBox_->SetItems(list);
  comboBox_->SetText(text);
}

void TComboBoxHistory::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == comboBox_) comboBox_ = nullptr;
}

TComboBoxHistoryUpdater::TComboBoxHistoryUpdater(TComboBoxHistory* History,
                                                 const std::vector<TControl*>& Controls)
    : history_(History) {
  Contract(History != nullptr, "Обновителю истории не дана история");
  Contract(std::any_of(Controls.begin(), Controls.end(), [](TControl* c) { return c != nullptr; }),
           "Обновителю истории не дан ни один элемент");
  InstallEventHandler(History, kEvBeforeFree, TComEventHandler::Bind<&TSBaseClass::CloseSelf>(this));
  for (TControl* control : Controls) {
    if (control != nullptr)
      InstallEventHandler(control, kEvControlClick,
                          TComEventHandler::Bind<&TComboBoxHistoryUpdater::hnd_Click>(this));
  }
}

void TComboBoxHistoryUpdater::hnd_Click(TComEvent&) { history_->UpdateHistory(); }
