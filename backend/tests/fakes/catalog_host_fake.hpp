#pragma once

// The static marketplace catalogue host on 127.0.0.1: files by path (v1/manifest.json,
// v1/snapshots/*.json.gz, v1/deltas/*.json.gz, v1/details/<id>.json), 404 for the rest, and any
// path's reply replaceable for faults (status, stall, chunked or slow body). Tests make gzip
// bytes and digests themselves, or publish a whole catalogue in one call.
//
// Control paths for browser tests: POST /__fake/catalog {"version", "projects", "localBrowsing"}
// publishes a catalogue; POST /__fake/file {"path", "body" (text), "status"} serves one file.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "fakes/fake_server.hpp"
#include "marketplace/catalog_records.hpp"

namespace tessaline::testing {

// One gzip member holding the bytes.
std::string gzip_bytes(std::string_view bytes);

class CatalogHostFake final : public FakeService {
 public:
  CatalogHostFake();

  std::string base_url() const override { return server_.url(); }
  std::vector<std::pair<std::string, std::string>> endpoints() const override { return {{"catalog", base_url()}}; }
  FakeServer& server() { return server_; }

  // Serves the bytes at a path relative to the base ("v1/manifest.json") with status 200.
  void put(const std::string& path, std::string bytes);
  // Serves JSON text gzip-compressed at the path; gives the served bytes' SHA-256 (lower case).
  std::string put_gzip(const std::string& path, std::string_view json_text);
  // Replaces the reply of one path whatever file it holds.
  void reply(const std::string& path, Reply reply);
  void remove(const std::string& path);

  struct Catalog {
    std::uint64_t version = 1;
    std::vector<marketplace::CatalogProject> projects;
    std::vector<marketplace::CatalogDeltaRef> deltas;
    bool local_browsing = true;
  };
  // Serves the projects as the snapshot v1/snapshots/<version>.json.gz and a manifest that names
  // it with its digest, count and checksum (and the deltas given); gives the manifest.
  marketplace::CatalogManifest publish(const Catalog& catalog);
  // Serves a manifest as given.
  void put_manifest(const marketplace::CatalogManifest& manifest);

  // The relative paths of the GET requests so far, in order.
  std::vector<std::string> fetched() const;

 private:
  FakeServer server_;
  mutable std::mutex mutex_;
  std::map<std::string, std::string> files_;
};

}  // namespace tessaline::testing
