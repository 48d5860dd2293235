// The rules of the field editor without its window: the kinds and their
// texts, what a kind change sets, the presets of a value field from the
// schema, the names the lists offer and the checks of group totals.
#include "uiframework/reports/field_kinds.h"

#include <gtest/gtest.h>

#include "dblayer/records/mem_record.h"
#include "platform/os/codepage.h"
#include "tests/support/error_text.h"
#include "tests/uiframework/reports/bills_fixture.h"
#include "uiframework/reports/report_storage.h"

namespace {

using namespace reporttest;

// Each row is checked in both directions: kind to text and back, then kind to a new field object
// and back. The loop walks only this table, so a kind without a row here goes unchecked.
TEST(FieldKinds, EveryKindWithItsTextClassPrintEventAndNode) {
  struct Case {
    tFieldKind kind;
    const char* text;
    int event;  // -1: none
    tKindPrintNode node;
  };
  const Case cases[] = {
      {fkValue, "Значение", neNewCurRec, kpnSource},
      {fkStr, "Строка", -1, kpnKeep},
      {fkShName, "Короткое имя", neWithStr, kpnKeep},
      {fkFlName, "Полное имя", neWithStr, kpnKeep},
      {fkTotal, "Итог", neNewRecSet, kpnSource},
      {fkParam, "Значение параметра", neNewCurRec, kpnRoot},
      {fkNumber, "Номер записи", neNewCurRec, kpnSource},
      {fkCalc, "Формула", neNewCurRec, kpnRoot},
      {fkReport, "Отчет", neNewCurRec, kpnSource},
      {fkException, "Исключение", -1, kpnKeep},
      {fkPicture, "Изображение", -1, kpnKeep},
      {fkPartValue, "Часть значения", neNewCurRec, kpnRoot},
      {fkNull, "Пусто", -1, kpnKeep},
      {fkPageBreak, "Разрыв страницы", -1, kpnKeep},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FieldKindText(c.kind), c.text);
    EXPECT_EQ(FieldKindOfText(c.text), c.kind);
    // The object's own type name is OEM text while the table holds ANSI text, hence the conversion
    // before they are compared.
    Owned<tARField> field(NewFieldOfKind(c.kind));
    // The class built names itself by the same text.
    EXPECT_EQ(field->FieldTypeName(), os::AnsiToOem(c.text));
    EXPECT_EQ(KindOfField(field.get()), c.kind);
    // No row expects neEndRecSet, so a KindPrintEvent that returned true without setting the event
    // would fail the comparison below.
    tNodeEvent event = neEndRecSet;
    EXPECT_EQ(KindPrintEvent(c.kind, event), c.event >= 0) << c.text;
    if (c.event >= 0) {
      EXPECT_EQ(event, c.event) << c.text;
    }
    EXPECT_EQ(KindPrintNode(c.kind), c.node) << c.text;
  }
  // An unknown kind text raises an error that repeats the text. There is no fallback kind, unlike
  // PrintEventOfText, which answers an unknown text with neEndRecSet.
  EXPECT_EQ(ErrorText<EError>([] { FieldKindOfText("Картинка"); }),
            "Неизвестный тип поля отчета Картинка");
}

TEST(FieldKinds, PrintEventsAlignmentAndTheFieldWord) {
  // Casting the counter relies on the events being consecutive from neWithStr to neEndRecSet. Two
  // events sharing one text would break the round trip.
  for (int e = neWithStr; e <= neEndRecSet; ++e)
    EXPECT_EQ(PrintEventOfText(PrintEventText(static_cast<tNodeEvent>(e))), e);
  EXPECT_EQ(PrintEventText(neNewCurRec), "при смене записи");
  EXPECT_EQ(PrintEventOfText("что-то"), neEndRecSet);
  // When both alignment bits are set, centring wins over right alignment.
  EXPECT_EQ(AlignText(fvCenter | fvRightTrim), "по центру");
  EXPECT_EQ(AlignText(fvRightTrim), "вправо");
  EXPECT_EQ(AlignText(0), "влево");
  // The text supplies the alignment bit, the other flags pass through unchanged, and the last
  // argument decides whether fvWrite is added.
  EXPECT_EQ(FieldWordOf("вправо", fvPoint | fvNoReturn, true), fvRightTrim | fvPoint | fvNoReturn | fvWrite);
  // An empty text counts as left and sets fvLeftTrim explicitly, although AlignText also reads a
  // word with no alignment bit as left.
  EXPECT_EQ(FieldWordOf("", 0, false), fvLeftTrim);
}

TEST(FieldKinds, PresetsAndNamesOfAValueFieldComeFromTheSchema) {
  Bills db;
  Owned<TSBaseClass> link = MakeRoomsAPhotoTable(db);
  Owned<tFSCol> report(NewEmptyReport());
  tFDItem* rooms = AddNode(report.get(), db, nullptr, "ROOMS");
  tFDItem* bills = AddNode(report.get(), db, nullptr, "BILLS");
  EXPECT_EQ(NodeFieldNames(&db.connection, rooms), (std::vector<std::string>{"ROOM", "FLOOR", "Фото"}));
  EXPECT_EQ(NodeFieldNames(&db.connection, bills), (std::vector<std::string>{"NOTE", "SUM"}));
  // The root node and a null node both give an empty list, not an error.
  EXPECT_TRUE(NodeFieldNames(&db.connection, Root(report.get())).empty());
  EXPECT_TRUE(NodeFieldNames(&db.connection, nullptr).empty());

  struct Case {
    tFDItem* node;
    const char* field;
    bool photo, decimals;
    int length, places;
  };
  // DecimalEnabled is expected only for SUM, the one row with decimal places. The photo row
  // expects length 0, so no text width is preset for it.
  for (const Case& c : {Case{bills, "NOTE", false, false, 30, 0},  // 60 cut to 30
                        Case{bills, "SUM", false, true, 12, 2},
                        Case{rooms, "ROOM", false, false, 11, 0},
                        Case{rooms, "Фото", true, false, 0, 0}}) {
    const tValuePresets p = ValueFieldPresets(&db.connection, c.node->Table(), c.field);
    EXPECT_EQ(p.Photo, c.photo) << c.field;
    EXPECT_EQ(p.DecimalEnabled, c.decimals) << c.field;
    EXPECT_EQ(p.Length, c.length) << c.field;
    EXPECT_EQ(p.Decimals, c.places) << c.field;
  }
  // "Фото" of a table that holds no photos is an unknown field.
  EXPECT_FALSE(ValueFieldPresets(&db.connection, bills->Table(), "Фото").Photo);
}

TEST(FieldKinds, ParametersAndPartValuesOnlyWithAParameterRecord) {
  Owned<tFSCol> report = MakeOwned<tFSCol>();
  // Lines and fields count from 0 here: three lines with two plain string fields each.
  for (int l = 0; l < 3; ++l) {
    tFFStr* line = report->AddLine(new tFFStr());
    for (int f = 0; f < 2; ++f) line->AddField(new tRFStr());
  }
  report->Line(2)->Field(1)->FieldName = "Итого";
  report->Line(0)->Field(0)->FieldName = "Сам";
  // The part value gets a name and a source, so its absence from the choices below comes from its
  // kind and not from an empty name.
  auto* part = new tRFPartValue();
  part->FieldName = "Часть";
  part->SrcField = report->Line(2)->Field(1);
  report->Line(1)->AddField(part);
  // Without a parameter record both lists stay empty, even though the report already holds named
  // fields and no edited field is given to exclude.
  EXPECT_TRUE(ReportParamNames(report.get()).empty());
  EXPECT_TRUE(PartValueChoices(report.get(), nullptr).empty());

  // The fields are added before AllocateRecord, and the record is attached to the nodes only when
  // it is complete.
  auto* params = new tMemRecord(2, "Отбор", "");
  params->AddField(indInteger, 0, "ОТ", "От", "");
  params->AddField(indInteger, 0, "ДО", "До", "");
  params->AllocateRecord();
  report->Nodes()->SetParamRec(params);
  const std::vector<std::string> names = ReportParamNames(report.get());
  // Stops the test before end() - 2 could reach in front of a shorter list. Only the last two
  // names are compared, so other names may precede them.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()),
            (std::vector<std::string>{"ОТ", "ДО"}));
  // Neither the edited field nor a part value is offered.
  const auto choices = PartValueChoices(report.get(), report->Line(0)->Field(0));
  ASSERT_EQ(choices.size(), 1u);
  // The numbers in the text are the field and then the line, both counted from 1: Field(1) of
  // Line(2) becomes 2:3.
  EXPECT_EQ(choices[0].Text, "Итого(2:3)");
  EXPECT_EQ(choices[0].Field, report->Line(2)->Field(1));
}

TEST(FieldKinds, GroupTotalsAreCheckedAsTheEditorRefusesThem) {
  Hotel db;
  Owned<tFSCol> report(NewEmptyReport());
  tFDItem* root = Root(report.get());
  tFDItem* rooms = AddNode(report.get(), db, nullptr, "ROOMS");
  // GUESTS hangs under ROOMS, linked by ROOM on both sides, while FLOORS stands beside ROOMS. That
  // makes ROOMS a valid group for the guests and FLOORS an unrelated one.
  tFDItem* guests = AddNode(report.get(), db, rooms, "GUESTS", "ROOM", "ROOM");
  tFDItem* floors = AddNode(report.get(), db, nullptr, "FLOORS");
  struct Case {
    tFDItem* source;
    tFDItem* group;
    const char* function;
    const char* field;
    std::string refusal;
  };
  // The first four rows keep a usable function and field, so only the nodes can cause the refusal.
  // The later rows keep valid nodes and vary the rest: the function name ignores case, a count
  // needs no field, and a maximum accepts the text field NAME that a sum refuses.
  for (const Case& c : std::vector<Case>{
           {nullptr, rooms, "Сумма", "ID", "Не указан узел"},
           {guests, nullptr, "Сумма", "ID", "Не указан управляющий узел"},
           {guests, root, "Сумма", "ID",
            "Узел \"База данных\" нельзя использовать в качестве управляющего"},
           {guests, floors, "Сумма", "ID", "Указанный узел не является подчиненным управляющего узла"},
           {guests, rooms, "Сумма", "NAME", "Для поля \"NAME\" не поддерживается вычисление суммы"},
           {guests, rooms, "сумма", "ID", ""},
           {guests, rooms, "Количество", "", ""},
           {guests, rooms, "Максимум", "NAME", ""},
           {guests, rooms, "Среднее", "НЕТ",
            "Для поля \"НЕТ\" не поддерживается вычисление функционала"},
       }) {
    // An empty string means the total is accepted; any other result is the message of the refusal.
    EXPECT_EQ(GroupTotalRefusal(c.source, c.group, c.function, c.field), c.refusal)
        << c.function << " " << c.field;
  }
}

}  // namespace
