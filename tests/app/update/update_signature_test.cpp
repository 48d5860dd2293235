/*
 * Runs the install code on packages and set-up programs in temporary folders and checks that a
 * pinned public key decides what may start. The first two tests pin the publisher's key with
 * Install, present files with a missing or wrong signature, then sign the same file properly and
 * let it through. Refusal is judged by the message raised and by what did not happen: no file
 * changed, no record written, gShutdowns still 0. The last test takes the key text itself, first
 * through DecodePublicKey and then through CheckFileSignature.
 */
#include "app/update/update_signature.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/update/update_handover.h"
#include "core/exceptions/exceptions.h"
#include "platform/rtl/format.h"
#include "tests/app/update/update_fixture.h"
#include "tests/support/shown_messages.h"

namespace {

using updatetest::gShutdowns;

class UpdateSignature : public updatetest::UpdateFixture {
 protected:
  // The message of what Work raised ("" for nothing).
  static std::string ErrorOf(const std::function<void()>& Work) {
    // Only Exception and types derived from it become text; anything else passes through to the
    // caller.
    try {
      Work();
    } catch (const Exception& e) {
      return e.Message();
    }
    return {};
  }
};

// With the publisher's key pinned, a package that is not signed, changed
// after signing, signed with another key or whose signature is cut is
// refused naming it: nothing is taken out of it, copied or started. A signed
// one goes on to the update program.
TEST_F(UpdateSignature, UnverifiedPackagesAreRefusedBeforeAnythingIsCopied) {
  const std::string updates = Path("updates");
  const std::string program = Path("program");
  const std::string record = root_ / "update.ran";
  const std::string package = updates + "/a_kal.upd";
  testsupport::WriteFile(program + "/KaloInstUtils.dll", "library");
  testsupport::WriteFile(program + "/instadd.dll", "library");
  testsupport::WriteFile(program + "/update.exe", "installed");
  Install(publisher_.PublicBase64());
  const updatetest::KeyPair other;
  const auto build = [&] {
    Package(package, Dated(kEarlier),
            {{"db/exe/update.exe", updatetest::RecordingProgram(record)}});
    // A signature left by the previous case would outlive the rebuilt package. Removing one that
    // is not there is no error, so the first round passes too.
    std::filesystem::remove(package + kSignatureExt);
  };
  const struct {
    const char* name;
    std::function<void()> damage;
    const char* message;
  } kCases[] = {
      {"unsigned", [] {}, _SSignatureMissing},
      {"changed after signing",
       [&] {
         // Signing comes first, so the signature is whole and the publisher's own but belongs to
         // the content without the added "x".
         publisher_.Sign(package);
         testsupport::WriteFile(package, testsupport::ReadFile(package) + "x");
       },
       _SSignatureBad},
      {"another key", [&] { other.Sign(package); }, _SSignatureBad},
      {"signature cut",
       [&] {
         publisher_.Sign(package);
         const std::string signature = testsupport::ReadFile(package + kSignatureExt);
         testsupport::WriteFile(package + kSignatureExt, signature.substr(0, 63));
       },
       _SSignatureBad},
  };
  const auto before = updatetest::FolderListing(program);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    build();
    c.damage();
    ShownMessages shown(kMbResultNo);
    const std::string error = ErrorOf([&] {
      InstallDownloadedUpdates(db_.Connection(), program, updates, "", "KaloInstUtils.dll",
                               "*kal.upd", StartDirectory, "");
    });
    // Both sides are cut where the path begins: for a template "Bad %s." and an error "Bad
    // /t/a_kal.upd." each gives "Bad ". Without the path in the error, find gives npos and the
    // whole message is compared; the next check then reports the missing path.
    EXPECT_EQ(error.substr(0, error.find(package)),
              std::string(c.message).substr(0, std::string(c.message).find("%s")));
    EXPECT_NE(error.find(package), std::string::npos) << error;
    EXPECT_EQ(updatetest::FolderListing(program), before);
    EXPECT_TRUE(shown.texts.empty());  // not even the backup question
  }
  EXPECT_FALSE(std::filesystem::exists(record));
  EXPECT_EQ(gShutdowns, 0);

  // The last case left a cut signature, so the package is made afresh before the publisher signs
  // it.
  build();
  publisher_.Sign(package);
  ShownMessages shown(kMbResultNo);
  InstallDownloadedUpdates(db_.Connection(), program, updates, "", "KaloInstUtils.dll", "*kal.upd",
                           StartDirectory, "");
  // Waiting for the record comes before the checks below, as the started program writes it in its
  // own time.
  EXPECT_EQ(AwaitRecord(record), StartDirectory + "\n\n");
  EXPECT_EQ(testsupport::ReadFile(program + "/update.exe"), updatetest::RecordingProgram(record));
  EXPECT_EQ(gShutdowns, 1);
}

// With the key pinned only a signed program named "setup.exe" starts.
TEST_F(UpdateSignature, OnlyTheSignedSetUpProgramStarts) {
  const std::string downloads = Path("downloads");
  const std::string record = root_ / "setup.ran";
  Install(publisher_.PublicBase64());
  const auto run = [&](const std::string& Program) {
    return ErrorOf([&] {
      ShownMessages shown(kMbResultNo);
      RunSetupUpdate(db_.Connection(), Program, root_ / "db", root_ / "tmp", "");
    });
  };
  const std::string setup = downloads + "/setup.exe";
  const std::string other = downloads + "/install.exe";
  Executable(setup, updatetest::RecordingProgram(record));
  Executable(other, updatetest::RecordingProgram(record));
  // The wrongly named program gets the good signature, so its refusal below can come only from its
  // name.
  publisher_.Sign(other);
  EXPECT_EQ(run(setup), Format(_SSignatureMissing, setup.c_str(), (setup + ".sig").c_str()));
  EXPECT_EQ(run(other), Format(_SSetupProgramRefused, other.c_str(), "setup.exe"));
  // A passing key pair signs here, which turns the missing signature into a bad one.
  updatetest::KeyPair().Sign(setup);
  EXPECT_EQ(run(setup), Format(_SSignatureBad, setup.c_str()));
  EXPECT_FALSE(std::filesystem::exists(downloads + "/setup_params.ini"));
  EXPECT_EQ(gShutdowns, 0);

  publisher_.Sign(setup);
  EXPECT_EQ(run(setup), "");
  EXPECT_EQ(AwaitRecord(record), StartDirectory + "\n/AUTOUPDATE\n");
  EXPECT_EQ(gShutdowns, 1);
}

// A pinned key that is no 32-byte standard Base64 text verifies nothing.
TEST_F(UpdateSignature, MalformedKeysRefuseEveryFile) {
  const std::string good = publisher_.PublicBase64();
  std::string key;
  // A blank before the key and a carriage return after it are tolerated.
  EXPECT_TRUE(DecodePublicKey(" " + good + "\r", key));
  EXPECT_EQ(key, std::string(reinterpret_cast<const char*>(publisher_.publicKey), 32));
  std::string urlSafe = good;
  for (char& c : urlSafe) c = c == '+' ? '-' : c == '/' ? '_' : c;
  // 32 bytes make 44 characters of Base64. Dropping the last four leaves 40, which hold only 30
  // bytes; 44 signs of "=" have the right length but no data.
  for (const std::string& text :
       {std::string(), std::string("abc"), good.substr(0, good.size() - 4), good + "AAAA",
        good.substr(0, 10) + "*" + good.substr(11), std::string(44, '='), good + "\x01"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(DecodePublicKey(text, key));
  }
  // A key with neither "+" nor "/" reads the same in both alphabets and is valid, so it is left
  // out.
  if (urlSafe != good) EXPECT_FALSE(DecodePublicKey(urlSafe, key));

  const std::string file = root_ / "setup.exe";
  testsupport::WriteFile(file, "program");
  publisher_.Sign(file);
  // The same file passes with the good key, so the refusal below is due to the key text alone.
  EXPECT_NO_THROW(CheckFileSignature(file, good));
  try {
    CheckFileSignature(file, "abc");
    ADD_FAILURE();
  } catch (const EError& e) {
    EXPECT_EQ(e.Message(), Format(_SBadPublicKey, kInstallPublicKey));
  }
}

}  // namespace
