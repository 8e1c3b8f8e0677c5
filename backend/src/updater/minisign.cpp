#include "updater/minisign.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "support/unique_fd.hpp"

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

namespace {

Status check_signer(const MinisignPublicKey& key, const MinisignSignature& signature) {
  if (!sodium_ready()) return fail("the signature check cannot start: libsodium failed to initialise");
  if (signature.key_id != key.key_id)
    return fail(fmt::format("the update was signed with another key ({}) than the configured one ({})",
                            key_id_text(signature.key_id), key_id_text(key.key_id)));
  return ok();
}

// `message`: the package's hash for a prehashed signature, else the package.
Status check_signed(const MinisignPublicKey& key, const MinisignSignature& signature, const unsigned char* message,
                    std::size_t size) {
  if (crypto_sign_verify_detached(signature.signature.data(), message, size, key.key.data()) != 0)
    return fail("the update's signature does not match its contents");
  // The global signature binds the trusted comment to the signature.
  std::string covered(reinterpret_cast<const char*>(signature.signature.data()), signature.signature.size());
  covered += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                                  key.key.data()) != 0)
    return fail("the update signature's trusted comment does not match its global signature");
  return ok();
}

}  // namespace

Status verify_signature(const MinisignPublicKey& key, const MinisignSignature& signature, std::string_view bytes) {
  if (auto signer = check_signer(key, signature); !signer) return signer;
  const auto* message = reinterpret_cast<const unsigned char*>(bytes.data());
  if (!signature.prehashed) return check_signed(key, signature, message, bytes.size());
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash(digest, sizeof digest, message, bytes.size(), nullptr, 0);
  return check_signed(key, signature, digest, sizeof digest);
}

struct PackageVerifier::State {
  MinisignPublicKey key;
  MinisignSignature signature;
  crypto_generichash_state hash;
};

PackageVerifier::PackageVerifier(std::unique_ptr<State> state) : state_(std::move(state)) {}
PackageVerifier::PackageVerifier(PackageVerifier&&) noexcept = default;
PackageVerifier& PackageVerifier::operator=(PackageVerifier&&) noexcept = default;
PackageVerifier::~PackageVerifier() = default;

Result<PackageVerifier> PackageVerifier::start(std::string_view public_key_base64, std::string_view signature_base64) {
  auto key = parse_public_key(public_key_base64);
  if (!key) return fail(std::move(key.error()));
  auto signature = parse_signature(signature_base64);
  if (!signature) return fail(std::move(signature.error()));
  if (auto signer = check_signer(*key, *signature); !signer) return fail(std::move(signer.error()));
  auto state = std::make_unique<State>();
  state->key = *key;
  state->signature = std::move(*signature);
  crypto_generichash_init(&state->hash, nullptr, 0, crypto_generichash_BYTES_MAX);
  return PackageVerifier(std::move(state));
}

void PackageVerifier::update(std::string_view piece) {
  if (!state_->signature.prehashed) return;
  crypto_generichash_update(&state_->hash, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
}

Status PackageVerifier::finish(std::string_view whole) {
  State& s = *state_;
  if (!s.signature.prehashed)
    return check_signed(s.key, s.signature, reinterpret_cast<const unsigned char*>(whole.data()), whole.size());
  unsigned char digest[crypto_generichash_BYTES_MAX];
  crypto_generichash_final(&s.hash, digest, sizeof digest);
  return check_signed(s.key, s.signature, digest, sizeof digest);
}

bool PackageVerifier::needs_whole() const { return !state_->signature.prehashed; }

Result<CheckedPackageFile> check_package_file(const std::filesystem::path& file, std::string_view public_key_base64,
                                              const std::optional<std::string>& signature_base64) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return fail("cannot open " + file.string());
  (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::optional<Result<PackageVerifier>> verifier;
  if (signature_base64) verifier = PackageVerifier::start(public_key_base64, *signature_base64);
  const bool streamed = verifier && *verifier && !(*verifier)->needs_whole();
  // Blocks small enough to stay in the cache between the read and the hash.
  constexpr std::size_t kBlock = 256 * 1024;
  std::string block;
  std::string whole;  // only for a signature over the bytes themselves
  CheckedPackageFile checked;
  auto read_block = [&](std::string& into) -> Result<std::size_t> {
    const std::size_t filled = into.size();
    ssize_t got = 0;
    into.resize_and_overwrite(filled + kBlock, [&](char* data, std::size_t) {
      do got = ::read(fd.get(), data + filled, kBlock);
      while (got < 0 && errno == EINTR);
      return filled + static_cast<std::size_t>(std::max<ssize_t>(got, 0));
    });
    if (got < 0) return fail("cannot read " + file.string());
    return static_cast<std::size_t>(got);
  };
  if (!streamed && verifier && *verifier) {
    // The whole package in one buffer of the file's size, grown only if the file grows meanwhile.
    struct stat info {};
    if (::fstat(fd.get(), &info) == 0) whole.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + kBlock);
  }
  while (true) {
    std::string& into = streamed || !verifier || !*verifier ? block : whole;
    if (&into == &block) block.clear();
    auto got = read_block(into);
    if (!got) return fail(std::move(got.error()));
    if (*got == 0) break;
    checked.size += *got;
    if (streamed) (*verifier)->update(block);
  }
  if (!verifier) checked.verified = fail("it has no signature");
  else if (!*verifier) checked.verified = fail(std::move(verifier->error()));
  else checked.verified = (*verifier)->finish(whole);
  return checked;
}

Status verify_package(std::string_view public_key_base64, std::string_view signature_base64, std::string_view bytes) {
  auto key = parse_public_key(public_key_base64);
  if (!key) return fail(std::move(key.error()));
  auto signature = parse_signature(signature_base64);
  if (!signature) return fail(std::move(signature.error()));
  return verify_signature(*key, *signature, bytes);
}

}  // namespace tessaline::updater
