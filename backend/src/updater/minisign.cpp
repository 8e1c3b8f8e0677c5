#include "updater/minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "support/encoding.hpp"

namespace tessaline::updater {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// Key and signature files are a few hundred bytes; anything far larger is not one.
constexpr std::size_t kMaxFileBytes = 8192;

bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::vector<std::string_view> file_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

Result<std::string> decode_file(std::string_view base64_text, std::string_view what) {
  if (base64_text.size() > kMaxFileBytes * 2) return fail(fmt::format("the {} is too long", what));
  auto decoded = encoding::base64_decode(base64_text);
  if (!decoded) return fail(fmt::format("the {} is not base64 text: {}", what, decoded.error()));
  return decoded;
}

template <std::size_t N>
void copy_bytes(std::array<std::uint8_t, N>& to, std::string_view from) {
  std::memcpy(to.data(), from.data(), N);
}

}  // namespace

std::string key_id_text(const std::array<std::uint8_t, 8>& key_id) {
  std::string text;
  for (auto it = key_id.rbegin(); it != key_id.rend(); ++it) text += fmt::format("{:02X}", *it);
  return text;
}

Result<MinisignPublicKey> parse_public_key(std::string_view base64_text) {
  auto file = decode_file(base64_text, "release public key");
  if (!file) return fail(std::move(file.error()));
  const auto lines = file_lines(*file);
  const std::string refused = "the release public key is not a minisign public key";
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix)) return fail(refused);
  auto raw = encoding::base64_decode(lines[1]);
  if (!raw || raw->size() != 42 || raw->substr(0, 2) != "Ed") return fail(refused);
  MinisignPublicKey key;
  copy_bytes(key.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(key.key, std::string_view(*raw).substr(10, 32));
  return key;
}

Result<MinisignSignature> parse_signature(std::string_view base64_text) {
  auto file = decode_file(base64_text, "update signature");
  if (!file) return fail(std::move(file.error()));
  const auto lines = file_lines(*file);
  const std::string refused = "the update signature is not a minisign signature";
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return fail(refused);
  auto raw = encoding::base64_decode(lines[1]);
  auto global = encoding::base64_decode(lines[3]);
  if (!raw || raw->size() != 74 || !global || global->size() != 64) return fail(refused);
  MinisignSignature signature;
  const std::string_view algorithm = std::string_view(*raw).substr(0, 2);
  if (algorithm == "ED") signature.prehashed = true;
  else if (algorithm != "Ed") return fail("the update signature uses an unknown algorithm");
  copy_bytes(signature.key_id, std::string_view(*raw).substr(2, 8));
  copy_bytes(signature.signature, std::string_view(*raw).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
  copy_bytes(signature.global_signature, *global);
  return signature;
}

Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes) {
  if (!sodium_ready()) return fail("the signature check cannot start: libsodium failed to initialise");
  if (signature.key_id != key.key_id)
    return fail(fmt::format("the update was signed with another key ({}) than the configured one ({})",
                            key_id_text(signature.key_id), key_id_text(key.key_id)));
  const auto* message = reinterpret_cast<const unsigned char*>(bytes.data());
  int verified;
  if (signature.prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, message, bytes.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(signature.signature.data(), digest, sizeof digest, key.key.data());
  } else {
    verified = crypto_sign_verify_detached(signature.signature.data(), message, bytes.size(), key.key.data());
  }
  if (verified != 0) return fail("the update's signature does not match its contents");
  // The global signature binds the trusted comment to the signature.
  std::string covered(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  covered += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                                  key.key.data()) != 0)
    return fail("the update signature's trusted comment does not match its global signature");
  return ok();
}

Status verify_package(std::string_view public_key_base64, std::string_view signature_base64, std::string_view bytes) {
  auto key = parse_public_key(public_key_base64);
  if (!key) return fail(std::move(key.error()));
  auto signature = parse_signature(signature_base64);
  if (!signature) return fail(std::move(signature.error()));
  return verify_signature(*key, *signature, bytes);
}

}  // namespace tessaline::updater
