#pragma once

// Release packages are signed with minisign keys. The configured key and each package's signature
// arrive as base64 text of their files (the key file's two lines, the signature file's four).
// A signature is "Ed" (Ed25519 over the package) or "ED" (Ed25519 over its BLAKE2b-512 hash);
// its global signature covers the signature and the trusted comment, so that comment cannot be
// altered either.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/result.hpp"

namespace tessaline::updater {

struct MinisignPublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;  // "ED": the package's BLAKE2b-512 hash was signed
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;
  std::array<std::uint8_t, 64> global_signature{};
};

// The key from the base64 text of a public-key file.
Result<MinisignPublicKey> parse_public_key(std::string_view base64_text);
// The signature from the base64 text of a signature file.
Result<MinisignSignature> parse_signature(std::string_view base64_text);

// Whether the signature was made over these bytes by this key.
Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes);
// The same from the two texts.
Status verify_package(std::string_view public_key_base64, std::string_view signature_base64, std::string_view bytes);

// A signature check over bytes that arrive in pieces (a download, a file being read): the hash
// of a prehashed signature is taken as each piece arrives, so that nothing waits for the whole
// package before hashing starts.
class PackageVerifier {
 public:
  // Fails as verify_package does for a key or signature that cannot be used.
  static Result<PackageVerifier> start(std::string_view public_key_base64, std::string_view signature_base64);
  PackageVerifier(PackageVerifier&&) noexcept;
  PackageVerifier& operator=(PackageVerifier&&) noexcept;
  ~PackageVerifier();

  // The next piece of the package.
  void update(std::string_view piece);
  // Whether the signature matches. `whole` is every piece in order; it is read only for a
  // signature over the bytes themselves ("Ed"), which cannot be checked in pieces.
  Status finish(std::string_view whole);
  // Whether finish reads `whole`.
  bool needs_whole() const;

 private:
  struct State;
  explicit PackageVerifier(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A kept package file, checked in one pass.
struct CheckedPackageFile {
  std::uint64_t size = 0;  // the bytes read
  Status verified;         // refused when there is no signature
};
// Reads the file once and checks it. A prehashed signature ("ED") is checked as fixed blocks are
// hashed, so that no buffer of the package's size is made; one over the bytes themselves ("Ed")
// needs them all at once. Fails only when the file cannot be read.
Result<CheckedPackageFile> check_package_file(const std::filesystem::path& file, std::string_view public_key_base64,
                                              const std::optional<std::string>& signature_base64);

// The key id as minisign prints it: 16 upper-case hex digits, most significant byte first.
std::string key_id_text(const std::array<std::uint8_t, 8>& key_id);

}  // namespace tessaline::updater
