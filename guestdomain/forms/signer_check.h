// The presence and version check of the outside signing program, which signs
// the export's files. Where it lives and what its files are called are
// settings of the database (SETTINGS), with these defaults:
//
//   signer.folder                 the folder "SIGNER" of the default storage folder
//   signer.executable             "signer"
//   signer.library                "7z.so"
//   signer.download_page          "" (the help then tells to ask the administrator)
//   signer.executable.lo_version  "" (no version check)
//
// The default names are those of the signer's Linux build: its program and
// the archiver library it packs with.
//
// A missing file or a version below the lowest one shows the install or the
// update help in the rich-text message box.
#pragma once

class TCustomConnection;

inline constexpr char kSignerFolderKey[] = "signer.folder";
inline constexpr char kSignerExecutableKey[] = "signer.executable";
inline constexpr char kSignerLibraryKey[] = "signer.library";
inline constexpr char kSignerDownloadPageKey[] = "signer.download_page";
inline constexpr char kSignerLowVersionKey[] = "signer.executable.lo_version";
inline constexpr char kDefaultSignerExecutable[] = "signer";
inline constexpr char kDefaultSignerLibrary[] = "7z.so";

void CheckForSignerExists(TCustomConnection* Connection);
