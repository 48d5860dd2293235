// Answering the popup choice list of the request editors in tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>
#include <string>
#include <vector>

#include "platform/widgets/qt_text.h"
#include "tests/uiframework/forms/requests/field_viewer_fixture.h"

namespace popuptest {

// Once the popup list is up: records its lines, saves it as Png (when
// given) and picks the line Pick (none: Escape).
inline void AnswerPopup(std::vector<std::string>* Lines, const std::string& Pick,
                        const std::string& Png = {}, const std::string& Dir = {}) {
  QTimer::singleShot(0, [=] {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    auto* list = popup->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int i = 0; i < list->count(); ++i) {
      const std::string line = FromQString(list->item(i)->text());
      Lines->push_back(line);
      if (line == Pick) row = i;
    }
    if (!Png.empty()) EXPECT_TRUE(viewertest::SavePng(popup, Dir, Png));
    if (row >= 0) list->setCurrentRow(row);
    QKeyEvent key(QEvent::KeyPress, row >= 0 ? Qt::Key_Return : Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popup->focusWidget(), &key);
  });
}

}  // namespace popuptest
