#include "fakes/release_host_fake.hpp"

#include <sodium.h>
#include <sys/stat.h>
#include <zip.h>

#include <stdexcept>

#include <fmt/format.h>

#include "support/encoding.hpp"
#include "updater/minisign.hpp"
#include "updater/release_manifest.hpp"

namespace tessaline::testing {
namespace {

std::string bytes_of(const auto& array) { return std::string(reinterpret_cast<const char*>(array.data()), array.size()); }

void ensure_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium failed to initialise");
}

}  // namespace

MinisignKeyPair MinisignKeyPair::generate() {
  ensure_sodium();
  MinisignKeyPair keys;
  crypto_sign_keypair(keys.public_key.data(), keys.secret_key.data());
  randombytes_buf(keys.key_id.data(), keys.key_id.size());
  return keys;
}

std::string MinisignKeyPair::public_key_text() const {
  const std::string raw = "Ed" + bytes_of(key_id) + bytes_of(public_key);
  const std::string file = fmt::format("untrusted comment: minisign public key {}\n{}\n", updater::key_id_text(key_id),
                                       encoding::base64_encode(raw));
  return encoding::base64_encode(file);
}

std::string MinisignKeyPair::sign(std::string_view bytes, bool prehashed, std::string_view trusted_comment) const {
  ensure_sodium();
  std::string message(bytes);
  if (prehashed) {
    unsigned char digest[crypto_generichash_BYTES_MAX];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                       nullptr, 0);
    message.assign(reinterpret_cast<const char*>(digest), sizeof digest);
  }
  unsigned char signature[crypto_sign_BYTES];
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       secret_key.data());
  const std::string signature_bytes(reinterpret_cast<const char*>(signature), sizeof signature);
  const std::string covered = signature_bytes + std::string(trusted_comment);
  unsigned char global[crypto_sign_BYTES];
  crypto_sign_detached(global, nullptr, reinterpret_cast<const unsigned char*>(covered.data()), covered.size(),
                       secret_key.data());
  const std::string raw = std::string(prehashed ? "ED" : "Ed") + bytes_of(key_id) + signature_bytes;
  const std::string file = fmt::format(
      "untrusted comment: signature from minisign secret key\n{}\ntrusted comment: {}\n{}\n",
      encoding::base64_encode(raw), trusted_comment,
      encoding::base64_encode(std::string(reinterpret_cast<const char*>(global), sizeof global)));
  return encoding::base64_encode(file);
}

std::string zip_package(const std::vector<PackageFile>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) throw std::runtime_error("zip_source_buffer_create");
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error(zip_error_strerror(&error));
  for (const auto& file : files) {
    zip_int64_t index;
    std::uint32_t type = S_IFREG;
    if (!file.name.empty() && file.name.back() == '/') {
      index = zip_dir_add(archive, file.name.c_str(), ZIP_FL_ENC_UTF_8);
      type = S_IFDIR;
    } else {
      zip_source_t* source = zip_source_buffer(archive, file.content.data(), file.content.size(), 0);
      index = source ? zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
      if (file.link) type = S_IFLNK;
    }
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    const zip_uint8_t system = file.unix_attributes ? ZIP_OPSYS_UNIX : ZIP_OPSYS_DOS;
    const zip_uint32_t attributes = file.unix_attributes ? (type | file.mode) << 16 : 0;
    if (zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, system, attributes) != 0)
      throw std::runtime_error(zip_strerror(archive));
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string bytes;
  zip_stat_t stat;
  if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
    bytes.resize(stat.size);
    if (zip_source_read(target, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) bytes.clear();
    zip_source_close(target);
  }
  zip_source_free(target);
  zip_error_fini(&error);
  if (bytes.empty()) throw std::runtime_error("reading the written archive");
  return bytes;
}

std::vector<PackageFile> script_package_files(std::string_view version, std::string_view version_waits_for) {
  const std::string wait =
      version_waits_for.empty() ? "" : fmt::format("while [ ! -e '{}' ]; do sleep 0.05; done; ", version_waits_for);
  const std::string script = fmt::format(
      "#!/bin/sh\n"
      "if [ \"$1\" = \"--version\" ]; then {}echo \"tessaline {}\"; exit 0; fi\n"
      "root=$(cd \"$(dirname \"$0\")/..\" && pwd)\n"
      "for arg in \"$@\"; do printf '%s\\n' \"$arg\"; done > \"$root/launched-with.txt\"\n",
      wait, version);
  return {
      {.name = ".tessaline-install", .content = "release\n"},
      {.name = "bin/", .mode = 0755},
      {.name = "bin/tessaline", .content = script, .mode = 0755},
      {.name = "share/tessaline/notes.txt", .content = fmt::format("Tessaline {}\n", version)},
  };
}

ReleaseHostFake::ReleaseHostFake() : keys_(MinisignKeyPair::generate()) {
  server_.otherwise([this](const RecordedRequest& request) {
    if (request.method == "GET") {
      std::lock_guard lock(mutex_);
      if (auto found = files_.find(request.path); found != files_.end()) {
        const bool manifest = request.path == kManifestPath;
        return Reply::text(200, found->second, manifest ? "application/json" : "application/octet-stream");
      }
    }
    return Reply::text(404, "Not Found");
  });
  server_.control("release", [this](const RecordedRequest& request) {
    Json body = request.json();
    if (!body.is_object() || !body.contains("version") || !body["version"].is_string())
      return Reply::json(400, {{"message", "expected {version, notes}"}});
    Release release;
    release.version = body["version"].get<std::string>();
    if (body.contains("notes") && body["notes"].is_string()) release.notes = body["notes"].get<std::string>();
    // "programVersion": what the packaged program answers to --version (an install then fails).
    std::string program = release.version;
    if (body.contains("programVersion") && body["programVersion"].is_string()) program = body["programVersion"].get<std::string>();
    // "versionWaitsFor": a file whose existence the packaged program waits for before it answers
    // --version, which holds an install midway.
    std::string waits_for;
    if (body.contains("versionWaitsFor") && body["versionWaitsFor"].is_string())
      waits_for = body["versionWaitsFor"].get<std::string>();
    release.package = zip_package(script_package_files(program, waits_for));
    publish(release);
    return Reply::empty(204);
  });
}

std::vector<std::pair<std::string, std::string>> ReleaseHostFake::endpoints() const {
  return {{"release-manifest", manifest_url()}, {"release-public-key", keys_.public_key_text()}};
}

std::string ReleaseHostFake::publish(const Release& release) {
  const std::string path = fmt::format("/releases/tessaline-{}.zip", release.version);
  const std::string signature = release.signature ? *release.signature : keys_.sign(release.package);
  Json entry = {{"url", server_.url(path)}, {"signature", signature}};
  Json manifest = {{"version", release.version}, {"pub_date", "2024-05-01T12:00:00Z"}};
  if (release.notes) manifest["notes"] = *release.notes;
  if (release.per_platform) {
    manifest["platforms"] = {{std::string(updater::platform_key()), entry}};
  } else {
    manifest["url"] = entry["url"];
    manifest["signature"] = entry["signature"];
  }
  {
    std::lock_guard lock(mutex_);
    files_[path] = release.package;
  }
  put_manifest(manifest);
  return path;
}

void ReleaseHostFake::put_manifest(const Json& manifest) {
  std::lock_guard lock(mutex_);
  files_[std::string(kManifestPath)] = json::to_compact(manifest);
}

void ReleaseHostFake::reply(const std::string& path, Reply reply) { server_.on("GET", path, std::move(reply)); }

std::size_t ReleaseHostFake::package_requests() const {
  std::size_t count = 0;
  for (const auto& request : server_.requests())
    if (request.method == "GET" && request.path.starts_with("/releases/") && request.path.ends_with(".zip")) ++count;
  return count;
}

std::size_t ReleaseHostFake::manifest_requests() const { return server_.requests("GET", kManifestPath).size(); }

}  // namespace tessaline::testing
