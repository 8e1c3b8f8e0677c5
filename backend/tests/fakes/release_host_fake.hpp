#pragma once

// The release host on 127.0.0.1: the signed release manifest at /releases/latest-stable.json and
// the packages it names under /releases/. The fake holds a minisign key pair of its own (made
// with libsodium) and signs what it publishes; tests replace any reply for faults.
//
// Control path for browser tests: POST /__fake/release {"version", "notes", "programVersion"}
// publishes a package of that version whose bin/tessaline is a script: `--version` prints the
// version (or programVersion when given), any other start writes its arguments, one a line, to
// launched-with.txt in the install folder.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"
#include "support/json.hpp"

namespace tessaline::testing {

// A minisign key pair made with libsodium; signs as minisign does.
struct MinisignKeyPair {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> public_key{};
  std::array<std::uint8_t, 64> secret_key{};

  static MinisignKeyPair generate();
  // Base64 of the public-key file (152 characters).
  std::string public_key_text() const;
  // Base64 of the signature file; "ED" (hash signed) unless `prehashed` is false ("Ed").
  std::string sign(std::string_view bytes, bool prehashed = true,
                   std::string_view trusted_comment = "timestamp:1700000000\tfile:package.zip") const;
};

// One entry of a package ZIP.
struct PackageFile {
  std::string name;      // as stored; a trailing "/" makes a folder
  std::string content;   // a link's target for links
  std::uint32_t mode = 0644;
  bool link = false;
  bool unix_attributes = true;  // false: stored as from a system without Unix modes
};
std::string zip_package(const std::vector<PackageFile>& files);
// bin/tessaline as a shell script answering --version with `version` and recording its
// arguments in <install folder>/launched-with.txt; the marker; and a small data file. With
// `version_waits_for`, --version answers only once that file exists (an install held midway).
std::vector<PackageFile> script_package_files(std::string_view version, std::string_view version_waits_for = {});

class ReleaseHostFake final : public FakeService {
 public:
  ReleaseHostFake();

  std::string base_url() const override { return server_.url(); }
  std::vector<std::pair<std::string, std::string>> endpoints() const override;
  void limit_recorded_bodies(std::size_t bytes) override { server_.set_record_body_limit(bytes); }
  FakeServer& server() { return server_; }
  const MinisignKeyPair& keys() const { return keys_; }

  static constexpr std::string_view kManifestPath = "/releases/latest-stable.json";
  std::string manifest_url() const { return server_.url(std::string(kManifestPath)); }

  struct Release {
    std::string version;
    std::optional<std::string> notes;
    std::string package;                   // the package's bytes
    std::optional<std::string> signature;  // signed by the fake's key when absent
    bool per_platform = true;              // under "platforms", else at the top level
  };
  // Serves the package at /releases/tessaline-<version>.zip and a manifest naming it; gives the
  // package's path.
  std::string publish(const Release& release);
  // Serves this manifest as it is.
  void put_manifest(const Json& manifest);
  // Replaces the reply of one path.
  void reply(const std::string& path, Reply reply);

  // GET requests of the package paths so far.
  std::size_t package_requests() const;
  std::size_t manifest_requests() const;

 private:
  FakeServer server_;
  MinisignKeyPair keys_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
};

}  // namespace tessaline::testing
