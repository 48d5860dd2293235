// The visual layer for tests: started once for the test program (windows
// are drawn off screen), stopped at its end.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/component_text.h"
#include "platform/classes/filer.h"
#include "platform/classes/memory_stream.h"
#include "platform/widgets/forms.h"

class WidgetsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { StartWidgets(); }
};

// A binary "TPF0" stream made from its text form.
inline Owned<TMemoryStream> FormStream(const std::string& text) {
  auto in = MakeOwned<TMemoryStream>();
  in->WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  in->SetPosition(0);
  auto out = MakeOwned<TMemoryStream>();
  ObjectTextToBinary(*in, *out);
  out->SetPosition(0);
  return out;
}

// The text form of what a component writes of itself.
inline std::string FormText(TComponent* root) {
  auto binary = MakeOwned<TMemoryStream>();
  WriteComponentToStream(binary.get(), root);
  binary->SetPosition(0);
  auto text = MakeOwned<TMemoryStream>();
  ObjectBinaryToText(*binary, *text);
  return std::string(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size()));
}

// The component of that name and class on a form (nil otherwise).
template <class T>
T* Find(TComponent* root, const char* name) {
  return As<T>(root->FindComponent(name));
}

// Records what a test's controls report, by the sender's name.
class ClickLog : public TObject {
 public:
  std::vector<std::string> calls;
  void hnd_Click(TComEvent& event) {
    calls.push_back("bus " + static_cast<TEvent_Control_Click*>(event.Data)->Control->Name());
  }
  void OnClick(TObject* Sender) { calls.push_back(As<TComponent>(Sender)->Name()); }
  void OnExecute(TObject*) { calls.push_back("execute"); }
  void OnPopup(TObject*) { calls.push_back("popup"); }
};
