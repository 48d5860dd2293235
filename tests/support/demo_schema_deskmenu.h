// The demo description's tables of the desk menu: DESKMENU, whose records
// are the items of the menus (desktops, requests, reports, list programs)
// in a tree of 8-level codes, and CHAP_REF, the kinds of items with the
// folder of each kind's files. The desk-menu tests describe their fixture
// databases with the same function, optionally without the menu number.
//
// Included by kst_test_util.h after its demo:: helpers; not on its own.
#pragma once

#include <string>

#include "descriptions/schema/schema_def.h"
#include "descriptions/schema/sub_schema.h"

namespace ksttest {

inline void AddDeskMenuTables(TSchemaDef* d, bool withMenuIndex) {
  using demo::EnsureField;
  using demo::Use;
  auto* code = EnsureField<TpSchemaSpecField>(d, "КодМеню", "Код элемента", indCode, 8, kVisLeft);
  code->PutCharacteristic(3);
  auto text = [&](const char* name, const char* title, uint16_t size) {
    return EnsureField(d, name, title, indASCII, size, kVisLeft);
  };
  auto byte = [&](const char* name, const char* title) {
    return EnsureField(d, name, title, indByte, 3, kVisRight);
  };
  auto flag = [&](const char* name, const char* title) {
    return EnsureField(d, name, title, indBoolean, 1, kVisCenter);
  };
  constexpr uint32_t kEdit = kSfCanInput | kSfCanEdit;
  TSubSchema* menu = demo::AddTable(d, "DESKMENU", "Меню обстановок", kSubKindEngine);
  Use(menu, code, kSfKey | kEdit | kSfShowInGrid);
  Use(menu, text("ИмяЭлемент", "Имя элемента", 60), kSfKey | kEdit | kSfShowInGrid);
  Use(menu, byte("Раздел", "Раздел"), kSfKey | kEdit | kSfShowInGrid);
  Use(menu, text("Обстановка", "Полное имя файла", 120), kSfData | kEdit | kSfShowInGrid);
  Use(menu, text("Подсказка", "Подсказка", 80), kSfData | kEdit);
  Use(menu, text("Таблица", "Таблица", 8), kSfKey | kEdit);
  if (withMenuIndex) Use(menu, byte("ИндексМеню", "Индекс меню"), kSfKey | kEdit);
  Use(menu, flag("НеВыбирать", "Не выбирать"), kSfKey | kEdit);
  Use(menu, flag("Изм.Отчет", "Изменять отчет"), kSfData | kEdit);
  Use(menu, flag("Сохр.Файл", "Сохранять файл"), kSfData | kEdit);
  Use(menu, flag("ПоВыборке", "По выборке"), kSfData | kEdit);
  Use(menu, flag("БезОбъект.", "Без объектов"), kSfData | kEdit);
  Use(menu, EnsureField(d, "Уровень", "Уровень доступа", indInteger, 5, kVisRight),
      kSfData | kEdit);
  Use(menu, flag("НеПоказыв.", "Не показывать"), kSfData | kEdit);

  TSubSchema* kinds = demo::AddTable(d, "CHAP_REF", "Разделы меню обстановок", kSubKindEngine);
  Use(kinds, d->FindFieldAddr("Раздел"), kSfPrimaryKey | kEdit | kSfShowInGrid);
  Use(kinds, text("Каталог", "Каталог", 60), kSfData | kEdit | kSfShowInGrid);
}

inline void AddDeskMenuDemoTables(TSchemaDef* d) { AddDeskMenuTables(d, true); }

}  // namespace ksttest
