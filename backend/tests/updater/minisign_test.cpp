// Release signatures: keys and signatures made with libsodium, and once with Debian's minisign
// tool to prove the file formats both ways.

#include <gtest/gtest.h>

#include <chrono>

#include "fakes/release_host_fake.hpp"
#include "platform/processes.hpp"
#include "support/encoding.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"
#include "updater/minisign.hpp"

namespace tessaline::updater {
namespace {
using namespace std::chrono_literals;
using testing::MinisignKeyPair;

std::string decoded(std::string_view base64) { return encoding::base64_decode(base64).value(); }

TEST(Minisign, KeysAndSignaturesOfBothKindsVerify) {
  const auto keys = MinisignKeyPair::generate();
  const std::string key = keys.public_key_text();
  EXPECT_EQ(key.size(), 152u);
  const std::string package = "PK\x03\x04 a release package";
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    const std::string signature = keys.sign(package, prehashed);
    EXPECT_TRUE(verify_package(key, signature, package));
    // One byte more, one byte less, one byte changed.
    EXPECT_FALSE(verify_package(key, signature, package + "x"));
    EXPECT_FALSE(verify_package(key, signature, package.substr(0, package.size() - 1)));
    std::string changed = package;
    changed[3] ^= 1;
    EXPECT_FALSE(verify_package(key, signature, changed));
  }
}

TEST(Minisign, RefusesAnotherKeyAndAnAlteredTrustedComment) {
  const auto keys = MinisignKeyPair::generate();
  const auto other = MinisignKeyPair::generate();
  const std::string package = "bytes";
  auto by_other = verify_package(keys.public_key_text(), other.sign(package), package);
  ASSERT_FALSE(by_other);
  EXPECT_NE(by_other.error().find("another key"), std::string::npos) << by_other.error();

  // The same key id with other key bytes: the signature itself fails.
  auto impostor = other;
  impostor.key_id = keys.key_id;
  EXPECT_FALSE(verify_package(keys.public_key_text(), impostor.sign(package), package));

  // A changed trusted comment no longer matches the global signature.
  std::string file = decoded(keys.sign(package, true, "timestamp:1\tfile:a.zip"));
  file.replace(file.find("file:a.zip"), 10, "file:b.zip");
  auto altered = verify_package(keys.public_key_text(), encoding::base64_encode(file), package);
  ASSERT_FALSE(altered);
  EXPECT_NE(altered.error().find("trusted comment"), std::string::npos) << altered.error();
}

TEST(Minisign, MalformedKeysAndSignaturesAreErrors) {
  const auto keys = MinisignKeyPair::generate();
  const std::string key_file = decoded(keys.public_key_text());
  const std::string signature_file = decoded(keys.sign("x"));
  auto b64 = [](std::string_view text) { return encoding::base64_encode(text); };
  const std::string cut_key = b64(key_file.substr(0, key_file.size() / 2));
  struct Case {
    const char* name;
    std::string key;
    std::string signature;
  } cases[] = {
      {"key not base64", "not base64!", keys.sign("x")},
      {"key cut short", cut_key, keys.sign("x")},
      {"key without comment line", b64(key_file.substr(key_file.find('\n') + 1)), keys.sign("x")},
      {"empty key", "", keys.sign("x")},
      {"signature not base64", keys.public_key_text(), "@@@@"},
      {"signature of two lines", keys.public_key_text(), b64(signature_file.substr(0, signature_file.find("trusted")))},
      {"unknown algorithm", keys.public_key_text(), [&] {
         std::string file = signature_file;
         const std::size_t line = file.find('\n') + 1;
         std::string raw = decoded(file.substr(line, file.find('\n', line) - line));
         raw[1] = 'X';
         file.replace(line, file.find('\n', line) - line, encoding::base64_encode(raw));
         return b64(file);
       }()},
      {"empty signature", keys.public_key_text(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(verify_package(c.key, c.signature, "x"));
  }
}

// A package checked as it streams: in pieces as a download delivers it, and read from a kept file
// in blocks. Only the whole, unchanged package passes; a changed or missing tail is refused.
TEST(Minisign, StreamedChecksRefuseAChangedOrMissingTail) {
  const auto keys = MinisignKeyPair::generate();
  const std::string key = keys.public_key_text();
  // Past one read block, so the file is hashed in several.
  std::string package(2'500'000, '\0');
  for (std::size_t i = 0; i < package.size(); ++i) package[i] = static_cast<char>((i * 131) >> 3);
  std::string changed_tail = package;
  changed_tail.back() ^= 1;
  const std::string cut_tail = package.substr(0, package.size() - 1);
  TempDir temp;
  const auto file = temp.path() / "package.zip";
  for (bool prehashed : {true, false}) {
    SCOPED_TRACE(prehashed ? "ED" : "Ed");
    const std::string signature = keys.sign(package, prehashed);
    auto streamed = [&](const std::string& bytes, std::size_t piece) {
      auto verifier = PackageVerifier::start(key, signature);
      EXPECT_TRUE(verifier) << verifier.error();
      if (!verifier) return Status(fail(verifier.error()));
      for (std::size_t at = 0; at < bytes.size(); at += piece)
        verifier->update(std::string_view(bytes).substr(at, piece));
      return verifier->finish(bytes);
    };
    for (std::size_t piece : {std::size_t{1} << 20, std::size_t{16384}, std::size_t{7777}}) {
      EXPECT_TRUE(streamed(package, piece)) << piece;
      EXPECT_FALSE(streamed(changed_tail, piece)) << piece;
      EXPECT_FALSE(streamed(cut_tail, piece)) << piece;
    }
    for (const std::string* bytes : std::initializer_list<const std::string*>{&package, &changed_tail, &cut_tail}) {
      testing::write_file(file, *bytes);
      auto read = check_package_file(file, key, signature);
      ASSERT_TRUE(read) << read.error();
      EXPECT_EQ(read->size, bytes->size());
      EXPECT_EQ(bool(read->verified), bytes == &package);
    }
  }
  auto unsigned_read = check_package_file(file, key, std::nullopt);
  ASSERT_TRUE(unsigned_read);
  EXPECT_EQ(unsigned_read->verified, Status(fail("it has no signature")));
  // A key that cannot be used refuses, as the one-piece check does; a missing file cannot be read.
  EXPECT_FALSE(PackageVerifier::start("not base64!", keys.sign("x")));
  EXPECT_FALSE(check_package_file(temp.path() / "missing.zip", key, keys.sign("x")));
}

// Debian's minisign tool: its key and signature files are read here, and its -V accepts what the
// release host's signer writes.
TEST(Minisign, MatchesTheMinisignToolFormats) {
  TempDir temp;
  const auto pub = temp.path() / "release.pub";
  const auto sec = temp.path() / "release.key";
  const auto package = temp.path() / "package.zip";
  testing::write_file(package, "a release package\n");
  auto generated = platform::run_command({"minisign", "-G", "-W", "-p", pub.string(), "-s", sec.string()}, 30s);
  ASSERT_TRUE(generated) << generated.error() << " (scripts/setup installs minisign)";
  ASSERT_EQ(generated->exit_status, 0) << generated->stderr_bytes;

  const std::string pub_file = testing::read_file(pub);
  const std::string key = encoding::base64_encode(pub_file);
  // The comment line's key id is printed without leading zeros; the key line is fixed: "Ed", id, key.
  const std::size_t line = pub_file.find('\n') + 1;
  EXPECT_EQ(decoded(pub_file.substr(line, pub_file.find('\n', line) - line)).size(), 42u);
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy" : "prehashed");
    std::vector<std::string> sign = {"minisign", "-S", "-s", sec.string(), "-m", package.string()};
    if (legacy) sign.push_back("-l");
    auto signed_ = platform::run_command(sign, 30s);
    ASSERT_TRUE(signed_ && signed_->exit_status == 0) << (signed_ ? signed_->stderr_bytes : signed_.error());
    const std::string signature = encoding::base64_encode(testing::read_file(package.string() + ".minisig"));
    EXPECT_TRUE(verify_package(key, signature, testing::read_file(package)));
    EXPECT_FALSE(verify_package(key, signature, "another package\n"));
  }

  // The other way round: the release host's signer, checked by the tool.
  const auto keys = MinisignKeyPair::generate();
  testing::write_file(pub, decoded(keys.public_key_text()));
  for (bool prehashed : {true, false}) {
    testing::write_file(package.string() + ".minisig", decoded(keys.sign("a release package\n", prehashed)));
    auto verified = platform::run_command({"minisign", "-V", "-p", pub.string(), "-m", package.string()}, 30s);
    ASSERT_TRUE(verified);
    EXPECT_EQ(verified->exit_status, 0) << verified->stderr_bytes;
  }
}

}  // namespace
}  // namespace tessaline::updater
