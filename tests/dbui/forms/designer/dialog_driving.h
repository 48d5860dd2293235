// Driving the designer's dialogs in tests: their parts by name, a list's
// choice as the user makes it, and the shown window drawn to a picture.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <string>

#include "descriptions/components/component_utils.h"
#include "platform/widgets/forms.h"
#include "platform/widgets/stdctrls.h"

template <class T>
T* Part(TComponent* Form, const std::string& Name) {
  return As<T>(FindComponentByName(Form, Name, true));
}

inline void Save(TCustomForm* form, const std::string& path) {
  EXPECT_TRUE(form->Widget()->grab().toImage().save(QString::fromStdString(path)));
}

inline void Choose(TListBox* list, int index) {
  list->SetItemIndex(index);
  list->Click();
}
