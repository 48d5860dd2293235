// Steps of the report field editor's tests: its controls by name, the
// user's choices in its combos, the node window's and the message box's
// answers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"
#include "platform/widgets/views.h"
#include "uiframework/reports/report_model.h"

namespace fieldeditortest {

using Step = std::function<void(TCustomForm*)>;

template <class T>
T* Part(TComponent* Root, const char* Name) {
  auto* part = As<T>(FindComponentByName(Root, Name, true));
  EXPECT_NE(part, nullptr) << Name;
  return part;
}

// As the user picks an item: the combo's change follows.
inline void Pick(TComponent* Root, const char* Combo, const std::string& Text) {
  auto* combo = Part<TComboBox>(Root, Combo);
  const int index = combo->Items()->IndexOf(Text);
  ASSERT_GE(index, 0) << Text;
  combo->SetItemIndex(index);
}

inline std::vector<std::string> ItemsOf(TComponent* Root, const char* Combo) {
  std::vector<std::string> items;
  TStrings* list = Part<TComboBox>(Root, Combo)->Items();
  for (int i = 0; i < list->Count(); ++i) items.push_back(list->Get(i));
  return items;
}

// The node window's step: Node focused and taken.
inline Step TakeNode(const tFDItem* Node) {
  return [Node](TCustomForm* window) {
    auto* tree = Part<TTreeView>(window, "VirtualStringTree");
    for (int i = 0; i < tree->Items()->Count(); ++i)
      if (tree->Items()->Item(i)->Data() == Node) tree->SetSelected(tree->Items()->Item(i));
    window->SetModalResult(mrOk);
  };
}

// The message box's step: its text kept, the box closed.
inline Step Refusal(std::string& Text) {
  return [&Text](TCustomForm* box) {
    Text = Part<TLabel>(box, "Message")->Caption();
    box->SetModalResult(mrOk);
  };
}

inline void Accept(TCustomForm* Dialog) { Part<TButton>(Dialog, "OkButton")->Click(); }

}  // namespace fieldeditortest
