// What report fields write into the ".RPT" text: record values cut into
// display lines (the overflow mark, lines in consecutive steps, escaped
// data), font and position commands, the picture command and the block of
// an embedded object.
#include "uiframework/reports/field_output.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>

#include "lib/checksum/base64.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/uiframework/reports/report_fixture.h"
#include "uiframework/reports/photo_tables.h"
#include "uiframework/reports/report_open.h"
#include "uiframework/reports/rwf_factories.h"
#include "kalo_test_paths.h"

namespace {

using namespace reporttest;

// Tests that build and run whole reports share this fixture, which installs the factory answer
// before each of them. The FieldCommands tests call the command functions directly and do without
// it.
class FieldOutputTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallReportFactoryAnswer(); }

  // The guests' names through a record-value field of width 10, with one
  // more guest named Name, in a report without pages.
  static std::string Names(const std::string& name, uint32_t flags) {
    // A new database for each call keeps the guest added by one case out of the next.
    Hotel hotel;
    // The new guest follows the three guests already in the table, so its text comes last in the
    // output and a case has to spell out only that ending.
    dbtest::EngineDb::Add(hotel.db.Table("GUESTS"), {{"ID", 4}, {"ROOM", 201}},
                          {{"NAME", name.c_str()}});
    auto r = MakeOwned<tFSCol>();
    r->Flags = efNoPaging;
    tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
    AddRecordValue(AddLine(r.get(), vRegStr), guests, "NAME", 10, flags);
    return RunReport(hotel, r.get());
  }
};

TEST_F(FieldOutputTest, RecordValuesAreCutIntoDisplayLines) {
  const std::string first = "Ivanov    \r\nPetrova   \r\nSidorov   \r\n";
  struct Case {
    const char* name;
    std::string guest;
    uint32_t flags;
    std::string last;
  };
  // The long name has 25 characters. At width 10 it is cut after "Alexandrov"; the overflow mark
  // takes the tenth place, leaving nine letters; with fvNoVTrunc it runs over lines of 10, 10 and
  // 5 characters, and no mark appears because nothing is lost. In the command case the width
  // applies to the raw data: ten characters are kept, and only then does the leading "#" become
  // "#SPC#".
  for (const Case& c : std::vector<Case>{
           {"cut", "Alexandrova-Konstantinova", 0, "Alexandrov\r\n"},
           {"overflow mark", "Alexandrova-Konstantinova", fvOverflow, "Alexandro\x10\r\n"},
           {"three lines", "Alexandrova-Konstantinova", fvNoVTrunc | fvOverflow,
            "Alexandrov\r\na-Konstant\r\ninova     \r\n"},
           {"short text no mark", "Orlov", fvOverflow, "Orlov     \r\n"},
           {"right-aligned", "Orlov", fvRightTrim, "     Orlov\r\n"},
           {"no padding", "Orlov", fvShrinkEmpty, "Orlov\r\n"},
           {"data is no command", "#IMG0,0,/x#", 0, "#SPC#IMG0,0,/x\r\n"},
           {"invisible: no text, no line", "Orlov", fvInVisible, ""},
       }) {
    // The flags belong to the field and not to one guest, so the lines of the three existing
    // guests change with them too.
    std::string expected = first + c.last;
    if ((c.flags & fvShrinkEmpty) != 0) expected = "Ivanov\r\nPetrova\r\nSidorov\r\n" + c.last;
    if ((c.flags & fvRightTrim) != 0)
      expected = "    Ivanov\r\n   Petrova\r\n   Sidorov\r\n" + c.last;
    if ((c.flags & fvInVisible) != 0) expected.clear();
    EXPECT_EQ(Names(c.guest, c.flags), expected) << c.name;
  }
}

TEST_F(FieldOutputTest, PartValuesContinueTheirSourceField) {
  Hotel hotel;
  dbtest::EngineDb::Add(hotel.db.Table("GUESTS"), {{"ID", 4}, {"ROOM", 201}},
                        {{"NAME", "Alexandrova-Konstantinova"}});
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
  tFFStr* line = AddLine(r.get(), vRegStr);
  tRFValue* name = AddRecordValue(line, guests, "NAME", 4);
  // Both parts name the same source, and each goes on where the field before it stopped: "Alex" at
  // width 4, "and" at width 3, "rova-Kon" at width 8. Only the second part has fvNoVTrunc, so the
  // rest wraps under it, indented by 4 + 3 = 7 blanks.
  for (auto [width, flags] : {std::pair{3, 0u}, {8, fvNoVTrunc}}) {
    auto* part = new tRFPartValue();
    part->SrcField = name;
    part->ManNode = guests;
    part->EventType = neNewCurRec;
    part->VisLen = static_cast<uint8_t>(width);
    part->VisFlag = flags;
    line->AddField(part);
  }
  EXPECT_EQ(RunReport(hotel, r.get()),
            "Ivanov         \r\nPetrova        \r\nSidorov        \r\n"
            "Alexandrova-Kon\r\n       stantino\r\n       va      \r\n");
}

// Rooms are photo tables of the guests; each record's binary data is the
// text "<table>:<key>".
TEST_F(FieldOutputTest, TextAndPhotoFieldsPrintTheRecordsBinaryData) {
  // Answers the request for a record's binary data with a new stream handed over in Result, so the
  // expected text can be worked out from the record's key.
  auto bytes = ProcToEventHandler([](void*, TComEvent& event) {
    auto* data = static_cast<tEvent_GetBinDataStream*>(event.Data);
    auto* record = static_cast<tIARecord*>(data->Record);
    // Guests have a NAME field and rooms do not. A field number of 0 or less means not found,
    // which tells the two tables apart.
    const bool room = record->FieldFromName("NAME") <= 0;
    std::string key = mdbapi::FieldToStr(record, record->FieldFromName(room ? "ROOM" : "NAME"));
    // Blanks around the key are removed so that they do not reach the encoded data. A key of
    // blanks only becomes empty here, and the next line then leaves it empty.
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    auto* stream = new TMemoryStream;
    const std::string text = (room ? "room:" : "Гость ") + key;
    stream->Write(text.data(), static_cast<int32_t>(text.size()));
    data->Result = stream;
    event.Handled = true;
  });
  InstallAppEventHandler(kEvGetBinDataStream, bytes);
  Hotel hotel;
  // Links GUESTS as the object table to ROOMS as the photo table, with ROOM as the key on both
  // sides. The row has to exist before BuildPhotoInfo is called for this connection.
  dbtest::EngineDb::Add(hotel.db.Table("PHOTOTAB"), {{"ID", 1}},
                        {{"Таб.Объект", "GUESTS"},
                         {"Таб.Фото", "ROOMS"},
                         {"КлючОбъект", "ROOM"},
                         {"КлючФото", "ROOM"}});
  Owned<TSBaseClass> link = MakeOwned<TSBaseClass>();
  BuildPhotoInfo(&hotel.connection, link.get());
  auto r = MakeOwned<tFSCol>();
  r->Flags = efNoPaging;
  tFDItem* rooms = AddNode(r.get(), hotel, nullptr, "ROOMS");
  tFDItem* guests = AddNode(r.get(), hotel, rooms, "GUESTS", "ROOM", "ROOM");
  tRFValue* photo = AddRecordValue(AddLine(r.get(), vRegStr), rooms, "Фото", 0);
  // Sizes are in hundredths of the unit written to the text: 1000 by 500 appears as
  // 10.000000,5.000000 in the #IMG command.
  photo->FieldSizeX = 1000;
  photo->FieldSizeY = 500;
  // Below the base line the picture needs no vertical shift, so the expected text has no #LFF
  // around #IMG.
  photo->PosType = rfpBelowBaseLine;
  // "Гость Ivanov" has 12 characters and fills two lines of width 7: "Гость I" and "vanov" with
  // two blanks.
  AddRecordValue(AddLine(r.get(), vRegStr), guests, "текст", 7, fvNoVTrunc);
  // "Фото" of a table that is no photo table is a plain field.
  AddRecordValue(AddLine(r.get(), vRegStr), guests, "Фото", 3);
  std::string text = os::OemToAnsi(RunReport(hotel, r.get()));
  // The handler has to stay installed until the report has run, and is removed here so that it
  // does not answer later tests.
  RemoveAppEventHandler(kEvGetBinDataStream, bytes);
  // Each object has a temporary name that stands in its #CNT line and again in #IMG, so every
  // occurrence is replaced. The inner search does not step past the replacement; it ends because
  // "OBJ" does not contain the name.
  for (size_t at = 0; (at = text.find("#CNT", at)) != std::string::npos; at += 4) {
    const std::string name = text.substr(at + 4, text.find('#', at + 4) - at - 4);
    for (size_t k = 0; (k = text.find(name, k)) != std::string::npos;)
      text.replace(k, name.size(), "OBJ");
  }
  std::string block101, block102, block201;
  Base64Encode("room:101", block101);
  Base64Encode("room:102", block102);
  Base64Encode("room:201", block201);
  // Every object block comes before the #IMG that refers to it. Room 101 prints two guests, room
  // 102 none and room 201 one; the line of three blanks under each guest is the plain field of
  // width 3.
  EXPECT_EQ(text, "#CNTOBJ#\r\n#BIN" + block101 +
                      "#\r\n#END#\r\n"
                      "#IMG10.000000,5.000000,%EMBEDED%\\OBJ#\r\n"
                      "Гость I\r\nvanov  \r\n   \r\nГость P\r\netrova \r\n   \r\n"
                      "#CNTOBJ#\r\n#BIN" +
                      block102 +
                      "#\r\n#END#\r\n"
                      "#IMG10.000000,5.000000,%EMBEDED%\\OBJ#\r\n"
                      "#CNTOBJ#\r\n#BIN" +
                      block201 +
                      "#\r\n#END#\r\n"
                      "#IMG10.000000,5.000000,%EMBEDED%\\OBJ#\r\n"
                      "Гость S\r\nidorov \r\n   \r\n")
      << os::Cp1251ToUtf8(text);
}

// The defaults leave name, interval and colour equal in both fonts, so a case that passes only a
// style tests the style bits alone.
tRepFont Font(uint16_t style, const std::string& name = "", double interval = 0,
              const std::string& color = "") {
  return tRepFont{style, name, interval, color};
}

TEST(FieldCommands, FontChangesWriteOnlyTheirCommands) {
  const uint16_t bold = 0x10, italic = 0x20, condensed = 0x01;
  struct Case {
    const char* name;
    tRepFont current, field;
    std::string commands;
  };
  // Styles switched on are written before those switched off: #EMP# precedes #CIT# although italic
  // is the higher bit. Colour, interval and font name follow in that order, and values that have
  // not changed write nothing.
  for (const Case& c : std::vector<Case>{
           {"unchanged", Font(bold, "Courier", 1, "red"), Font(bold, "Courier", 1, "red"), ""},
           {"bold on, italic off", Font(italic), Font(bold), "#EMP##CIT#"},
           {"two on, highest first", Font(0), Font(bold | condensed), "#EMP##CND#"},
           {"everything", Font(italic, "Arial", 1, "red"), Font(bold, "Courier", 1.5, "blue"),
            "#EMP##CIT##CLRblue##INT1.500##FNTCourier#"},
           {"default style writes nothing", Font(italic), Font(fsDefault | bold), ""},
       }) {
    // FontCommands updates the current font in place, so it works on a copy of the constant case.
    tRepFont current = c.current;
    EXPECT_EQ(FontCommands(current, c.field), c.commands) << c.name;
    // After a normal change the current font equals the field's font, and the next field is
    // compared with that. With fsDefault no command is written, and the state is not checked.
    if ((c.field.Style & fsDefault) == 0) {
      EXPECT_EQ(current, c.field) << c.name;
    }
  }
}

TEST(FieldCommands, PositionsAreWrittenAndUndoneWithAPoint) {
  // Commands keep a decimal point whatever the locale.
  const char* locale = std::setlocale(LC_ALL, "ru_RU.UTF-8");
  struct Case {
    const char* name;
    tRFPosType pos;
    bool noShift, picture, doubleHeight;
    int32_t x, y;
    std::string before, after;
  };
  // Offsets are divided by 100: x 150 and y 250 give 1.5 and 2.5. A picture above the base line
  // moves by its whole height, 2000 / 100 = 20. The way back undoes only the vertical shift; an
  // absolute position undoes nothing, and a kept position is restored with #RCP# in place of an
  // opposite shift.
  for (const Case& c : std::vector<Case>{
           {"above the base line", rfpAboveBaseLine, false, false, false, 0, 0, "", ""},
           {"below", rfpBelowBaseLine, false, false, false, 0, 0, "#LFF3.175000#",
            "#LFF-3.175000#"},
           {"centred, double height", rfpCenterBaseLine, false, false, true, 0, 0, "#LFF3.175000#",
            "#LFF-3.175000#"},
           {"picture", rfpAboveBaseLine, false, true, false, 0, 0, "#LFF-20.000000#",
            "#LFF20.000000#"},
           {"moved", rfpAboveBaseLine, false, false, false, 150, 250, "#LFF2.500000##CFF1.500000#",
            "#LFF-2.500000#"},
           {"absolute", rfpAbsolute, false, false, false, 0, 100, "#ZCP##LFF1.000000#", ""},
           {"kept position", rfpBelowBaseLine, true, false, false, 0, 0, "#SCP##LFF3.175000#",
            "#RCP#"},
       }) {
    tARFieldData f;
    f.PosType = c.pos;
    f.NoShiftCP = c.noShift;
    f.FieldPosX = c.x;
    f.FieldPosY = c.y;
    f.FieldSizeX = 3000;
    f.FieldSizeY = 2000;
    // PositionCommands stores the vertical shift here and BackPositionCommands reads it, so the
    // two calls must stay in this order with the same variable.
    double shift = 0;
    EXPECT_EQ(PositionCommands(f, c.picture, c.doubleHeight, shift), c.before) << c.name;
    EXPECT_EQ(BackPositionCommands(f, c.picture, shift), c.after) << c.name;
  }
  tARFieldData f;
  f.FieldSizeX = 3050;
  f.FieldSizeY = 2000;
  // EmbeddedReference puts the %EMBEDED% prefix before the object's name. The width 3050 keeps its
  // fraction as 30.500000, with a point.
  EXPECT_EQ(PictureCommand(f, EmbeddedReference("kx1.tmp")),
            "#IMG30.500000,20.000000,%EMBEDED%\\kx1.tmp#");
  // setlocale returns null when the system lacks the requested locale. The locale is then
  // unchanged and there is nothing to restore.
  if (locale != nullptr) std::setlocale(LC_ALL, "C");
}

TEST(FieldCommands, AnEmbeddedObjectIsWrittenInBase64Lines) {
  std::string bytes(2500, '\0');
  // As 7 is odd, the pattern runs through all 256 byte values, including zero, line ends and "#",
  // none of which may appear raw inside a command.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  const std::string block = EmbeddedBlock("kx1.tmp", bytes);
  ASSERT_EQ(block.rfind("#CNTkx1.tmp#\r\n", 0), 0u);
  // Guards the subtraction below: 7 is the length of "#END#" with its line end.
  ASSERT_GE(block.size(), 7u);
  EXPECT_EQ(block.substr(block.size() - 7), "#END#\r\n");
  // 1024, 1024 and 452 bytes: 18, 18 and 8 lines.
  std::vector<size_t> lines;
  std::string decoded, encoded;
  // Starts behind the #CNT line, so the loop sees only #BIN lines up to #END#.
  size_t at = block.find("\r\n") + 2;
  for (size_t end; (end = block.find("\r\n", at)) != std::string::npos; at = end + 2) {
    const std::string line = block.substr(at, end - at);
    if (line == "#END#") break;
    ASSERT_EQ(line.substr(0, 4), "#BIN");
    ASSERT_EQ(line.back(), '#');
    // The frame of "#BIN" and the closing "#" takes 5 characters; the rest is Base64 text, at most
    // 76 characters a line.
    EXPECT_LE(line.size() - 5, 76u);
    lines.push_back(line.size() - 5);
    encoded += line.substr(4, line.size() - 5);
  }
  // 1024 bytes give 342 groups of 4 characters, 1368 in all, which is exactly 18 lines of 76. The
  // last 452 bytes give 604 characters: 7 full lines and one of 72. Together that makes 18 + 18 +
  // 8 = 44.
  EXPECT_EQ(lines.size(), 44u);
  EXPECT_EQ(lines[17], 76u);
  EXPECT_EQ(lines[18], 76u);
  // Chunks are padded on their own; the lines decode back to the bytes.
  for (size_t chunk = 0; chunk < 3; ++chunk) {
    const size_t first = chunk * 18, count = chunk < 2 ? 18 : 8;
    std::string text;
    // Becomes the chunk's offset in the joined Base64 text, the sum of all earlier line lengths:
    // 1368 for the second chunk.
    size_t skip = 0;
    for (size_t i = 0; i < first; ++i) skip += lines[i];
    for (size_t i = first; i < first + count; ++i)
      text += encoded.substr(skip, lines[i]), skip += lines[i];
    // 1024 is not a multiple of 3, so each full chunk ends in padding. Decoding the joined text in
    // one go would meet that padding in the middle.
    Base64Decode(text, decoded);
    // substr stops at the end of the data, so the last chunk is compared with the remaining 452
    // bytes.
    EXPECT_EQ(decoded, bytes.substr(chunk * 1024, 1024)) << chunk;
  }
}

}  // namespace

namespace {

// A guest list with a picture in its head, fonts and a formula, as a
// golden text; the embedded object's random name is written as "OBJ".
TEST(FieldOutputGolden, AGuestListWithAPictureEqualsTheGoldenText) {
  // This test does not use the fixture class, so it has to install the factory answer itself.
  InstallReportFactoryAnswer();
  Hotel hotel;
  TempDir dir;
  std::string logo(100, '\0');
  for (size_t i = 0; i < logo.size(); ++i) logo[i] = static_cast<char>(i * 13);
  testsupport::WriteFile(dir.path() + "/logo.bin", logo);
  auto r = MakeOwned<tFSCol>();
  // The picture below is named without a folder, and this path puts the report in the folder where
  // logo.bin was written.
  r->FileName = dir.path() + "/GUESTS.rwf";
  tFDItem* guests = AddNode(r.get(), hotel, nullptr, "GUESTS");
  tFFStr* head = AddLine(r.get(), vPageHlStr);
  auto* picture = new tRFPicture();
  picture->StrData = "logo.bin";
  picture->FieldSizeX = 3000;
  picture->FieldSizeY = 1500;
  head->AddField(picture);
  AddText(head, " Список гостей")->Font.Style = 0x10;  // bold
  tFFStr* body = AddLine(r.get(), vRegStr);
  auto* number = new tRFNumber();
  number->SrcNode = number->ManNode = guests;
  number->EventType = neNewCurRec;
  number->VisLen = 3;
  body->AddField(number);
  AddRecordValue(body, guests, "NAME", 12)->Font.Style = 0x20;  // italic
  tFFStr* foot = AddLine(r.get(), vUnderLnStr);
  auto* formula = new tRFCalc();
  // The slice keeps only the last ten characters of the result name, so the random temporary
  // folder stays out of the golden text. The parts add up to 7 + 1 + 2 + 10 = 20 characters, the
  // width set below.
  formula->StrData = os::AnsiToOem("'Итого: ' + str(2 + 1) + ', ' + getresultname()[-10:]");
  formula->VisLen = 20;
  formula->PosType = rfpBelowBaseLine;
  foot->AddField(formula);
  std::string text = RunReport(hotel, r.get());
  for (size_t at = 0; (at = text.find("#CNT", at)) != std::string::npos; at += 4) {
    const size_t end = text.find('#', at + 4);
    const std::string name = text.substr(at + 4, end - at - 4);
    for (size_t k = 0; (k = text.find(name, k)) != std::string::npos;)
      text.replace(k, name.size(), "OBJ");
  }
  const std::string golden = std::string(KALO_FIXTURES_DIR) + "/guest_list_picture.rpt";
  // With the variable set, the golden file is overwritten before the comparison reads it, so such
  // a run passes whatever the output is. Check the changed file by eye before keeping it.
  if (std::getenv("KALO_WRITE_FIXTURES") != nullptr) testsupport::WriteFile(golden, text);
  // The comparison is on the raw OEM bytes; only the failure message is converted to UTF-8 for
  // reading.
  EXPECT_EQ(text, testsupport::ReadFile(golden)) << os::Cp1251ToUtf8(os::OemToAnsi(text));
}

}  // namespace
