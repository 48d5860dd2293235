// A table of stored files: the file name the save dialog suggests, the file
// fields a loaded file fills (with the number "S_FILETP" keeps for its
// extension), and the providers' content types.
#include "uiframework/input/file_document.h"

#include <gtest/gtest.h>

#include <string>

#include "core/bus/bus.h"
#include "platform/os/codepage.h"
#include "tests/dblayer/tables/engine_db.h"
#include "tests/support/db_test_connection.h"
#include "uiframework/datasets/dataset_utils.h"
#include "uiframework/datasets/key_lookups.h"
#include "uiframework/input/blob_content.h"

namespace {

// S_FILETP: Расширение (text 8, unique key), Тип файла (long).
// FILES: ID (long, main), ИмяФайла (text 60), Расширение, Тип файла.
TSchemaDef* FilesSchema(const std::string& folder) {
  TSchemaDef* d = dbtest::NewHotelSchema(folder);
  tpSchemaField* id = dbtest::AddSchemaField(d, new tpSchemaField(d), "ID", "", indLongInt, 11);
  // Extension and type are described once and used by both tables below, so a change of length or
  // data type here affects the lookup table and the file table together.
  tpSchemaField* ext =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "Расширение", "", indASCII, 8);
  tpSchemaField* type =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "Тип файла", "", indLongInt, 11);
  tpSchemaField* name =
      dbtest::AddSchemaField(d, new tpSchemaField(d), "ИмяФайла", "", indASCII, 60);
  TSubSchema* types = dbtest::AddTable(d, "S_FILETP", "Типы файлов", kSubKindEngine);
  // The extension is the unique key of this table, which gives each extension a single type
  // number.
  dbtest::Use(types, ext, kSfKey | kSfUnique);
  dbtest::Use(types, type, kSfData);
  types->PutModeOpen(7);
  TSubSchema* files = dbtest::AddTable(d, "FILES", "Файлы", kSubKindEngine);
  dbtest::Use(files, id, kSfMain | kSfUnique);
  dbtest::Use(files, name, kSfData);
  dbtest::Use(files, ext, kSfData);
  dbtest::Use(files, type, kSfData);
  files->PutModeOpen(7);
  return d;
}

class FileDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    // These two rows are all the extensions the tests know: PDF has number 3 and JPG number 7.
    // Both are stored in capitals.
    tTabSelect* types = db.Table("S_FILETP");
    dbtest::EngineDb::Add(types, {{"Тип файла", 3}}, {{"Расширение", "PDF"}});
    dbtest::EngineDb::Add(types, {{"Тип файла", 7}}, {{"Расширение", "JPG"}});
    record.reset(CreateDBRec(&connection, {"ИмяФайла", "Расширение", "Тип файла"}, "FILES"));
    source->SetDataSet(record.get());
    // Completes the chain from link to source to record, through which a helper holding the link
    // gets at the current row.
    link.SetDataSource(source.get());
  }
  // Lets go of the source while source and record are both still alive; the members are destroyed
  // after this.
  void TearDown() override { link.SetDataSource(nullptr); }

  std::string Suggested() {
    // Sent to the input itself, where the helper answers. With no answer FileName would keep its
    // initial value.
    TEvent_DBInputBLOB_GetDialogFileName data;
    data.BLOBInput = input.get();
    SendEvent(input.get(), kEvDBInputBLOBGetDialogFileName, &data);
    return data.FileName;
  }

  // The order of these members matters: connection is built from db, and record from connection in
  // SetUp. They are destroyed in reverse, so the record goes before the connection it came from.
  dbtest::EngineDb db{&FilesSchema};
  TDBTestConnection connection{db.db};
  Owned<TMeridDB_Record> record;
  Owned<TDataSource> source = MakeOwned<TDataSource>();
  TDataLink link;
  Owned<TComponent> input = MakeOwned<TComponent>(nullptr);
};

TEST_F(FileDocument, TheSuggestedNameTakesTheStoredExtensionWhenItHasNone) {
  // The pointer is not kept, because the helper lives and dies with the input it is given.
  new TFileDocumentHelper(input.get(), &link);
  struct Case {
    const char* name;
    const char* ext;
    // The cases cover the dot between name and extension: it is added when both lack it and not
    // doubled when either has one. A name with its own extension, "скан.jpg", stays as it is, and
    // two empty parts give no lone dot.
    const char* suggested;
  } cases[] = {
      {"паспорт", "pdf", "паспорт.pdf"},  {"паспорт", ".pdf", "паспорт.pdf"},
      {"паспорт.", "pdf", "паспорт.pdf"}, {"скан.jpg", "pdf", "скан.jpg"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    record->Edit();
    record->FieldByName("ИмяФайла")->SetAsString(c.name);
    record->FieldByName("Расширение")->SetAsString(c.ext);
    EXPECT_EQ(Suggested(), c.suggested) << c.name << " / " << c.ext;
  }
}

TEST_F(FileDocument, LoadingAFileFillsItsFieldsAndTheHelperDiesWithItsInput) {
  new TFileDocumentHelper(input.get(), &link);
  record->Edit();
  TEvent_DBInputBLOB_LoadFromFile data{input.get(), "/home/reception/scans/Паспорт.pdf"};
  bool defaultRan = false;
  // The handler passed last is the default action. The helper fills the fields but must not claim
  // the event, or this action would be skipped.
  SendEventEx(input.get(), kEvDBInputBLOBLoadFromFile, &data,
              ProcToEventHandler(&defaultRan, [](void* ran, TComEvent&) {
                *static_cast<bool*>(ran) = true;
              }));
  EXPECT_TRUE(defaultRan);  // the file itself is still loaded by the default
  // The path is cut down to its last part with the case kept, while the extension loses its dot
  // and is capitalised: "Паспорт.pdf" gives "PDF", which finds type 3.
  EXPECT_EQ(record->FieldByName("ИмяФайла")->AsString(), "Паспорт.pdf");
  EXPECT_EQ(record->FieldByName("Расширение")->AsString(), "PDF");
  EXPECT_EQ(record->FieldByName("Тип файла")->AsInteger(), 3);
  // An extension the table of types does not know leaves the type empty.
  SetDataSetOSFields(record.get(), "/tmp/list.xyz");
  // Emptied, not left alone: the 3 from the load above would otherwise describe a file of another
  // kind.
  EXPECT_TRUE(record->FieldByName("Тип файла")->IsNull());
  EXPECT_EQ(record->FieldByName("Расширение")->AsString(), "XYZ");
  input.reset();  // the helper goes with it (the sanitizer sees a leak otherwise)
}

TEST_F(FileDocument, ProvidersTellTheContentTypeAndItsExtension) {
  record->Edit();
  record->FieldByName("Расширение")->SetAsString("pdf");
  TFileDocumentContentTypeProvider files;
  std::string ext, type;
  files.GetExtention(record->FieldByName("ИмяФайла"), ext);
  // Returned as stored in the record; no capitals are applied here, unlike when a file is loaded.
  EXPECT_EQ(ext, "pdf");
  files.GetContentType(record->FieldByName("ИмяФайла"), type);
  EXPECT_EQ(type, "");  // not a BLOB: nothing is told from it
  TSimpleContentTypeProvider text(kContentTypeText);
  // Null is accepted because this provider answers from its fixed content type and needs no field.
  text.GetExtention(nullptr, ext);
  EXPECT_EQ(ext, "TXT");
  struct Case {
    const char* code;
    const char* ext;
  } cases[] = {{kContentTypeText, "TXT"}, {kContentTypeRTF, "RTF"}, {kContentTypeImage, "JPG"},
               {kContentTypeWord, "DOC"}, {kContentTypeExcel, "XLS"}, {kContentTypeOemPreview, ""},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(ContentTypeExtension(c.code), c.ext) << c.code;
  EXPECT_TRUE(IsGraphicExtension("tiff"));
  EXPECT_FALSE(IsGraphicExtension("pdf"));
  EXPECT_EQ(ContentOption({"x=1", "encoding=cp866"}, "encoding", "cp1251"), "cp866");
  // Option names have to match as a whole: "encodingx" merely starts with "encoding", so the
  // default is returned.
  EXPECT_EQ(ContentOption({"encodingx=1"}, "encoding", "cp1251"), "cp1251");
}

}  // namespace
