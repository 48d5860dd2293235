/*
 * Drives an import from its start to its protocol: Execute lets Prepare set up the file source,
 * then repeats Next, ProcessFile and SetCurrentFileState until no file is left, and ends in
 * WriteToLog. FileSource must exist by then, so CreateFileSource has to run before Execute.
 */
#include "guestdomain/import/base_xml_importer.h"

#include "core/sys/identity.h"
#include "core/sys/paths.h"
#include "guestdomain/common/file_utils.h"
#include "lib/progress/progress.h"
#include "platform/rtl/date_time.h"

TBaseXMLImporter::TBaseXMLImporter(TObject* ConnectionObject, const std::string& LogFileName)
    : Connection(ConnectionObject), Log(MakeOwned<TLogWriter>(ExchangeRoot() + LogFileName)) {}

void TBaseXMLImporter::CreateFileSource(const std::string& InDirName,
                                        const std::string& SaveDirName,
                                        const std::string& ErrorDirName) {
  FileSource = InstanceFileSource(InDirName, SaveDirName, ErrorDirName);
  FileSource->Limits = ReadImportArchiveLimits(Connection);
}

Owned<TImportFileSource> TBaseXMLImporter::InstanceFileSource(const std::string& InDirName,
                                                              const std::string& SaveDirName,
                                                              const std::string& ErrorDirName) {
  return MakeOwned<TImportFileSource>(InDirName, SaveDirName, ErrorDirName);
}

bool TBaseXMLImporter::Prepare(tProgress* Progress) {
  return FileSource->Initialize(Progress, StartTime);
}

void TBaseXMLImporter::Execute() {
  // Taken before Prepare, which passes it on to the file source.
  StartTime = Now();
  Owned<tProgress> progress = CreateProgressWindowDef(Title, std::string(), false, 2000);
  if (progress) progress->SetAskBeforeCancel(false);
  const auto setText = [&](const std::string& text) {
    if (progress) progress->SetText(text);
  };
  const auto finish = [&] {
    setText("Формирование протокола");
    WriteToLog();
  };
  try {
    setText("Подготовка к приёму");
    // With nothing to import the loop is skipped, but the protocol is still written.
    if (Prepare(progress.get())) {
      setText("Обработка файлов");
      while (FileSource->Next())
        FileSource->SetCurrentFileState(ProcessFile(FileSource->GetCurrentFileName()));
    }
  } catch (...) {
    // A second failure while writing the protocol is swallowed, so that the rethrow below passes
    // on the first one.
    try {
      finish();
    } catch (...) {
    }
    throw;
  }
  // Stands outside the try block, otherwise a failing WriteToLog would be run a second time by the
  // handler.
  finish();
}

void TBaseXMLImporter::WriteFileSourceErrors() {
  for (const std::string& message : FileSource->Messages()) Log->WriteItem(message);
  if (!FileSource->Messages().empty()) Log->Write(" ");
}

void TBaseXMLImporter::WriteLogWith(const std::function<void()>& Body) {
  Log->Open();
  try {
    Body();
  } catch (...) {
    try {
      Log->Close();
    } catch (...) {
    }
    throw;
  }
  // Reached only when Body succeeded, so a failure to close does go to the caller here.
  Log->Close();
}
