#include "fakes/catalog_host_fake.hpp"

#include <zlib.h>

#include <stdexcept>

#include "marketplace/catalog_integrity.hpp"

namespace tessaline::testing {

std::string gzip_bytes(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&z, bytes.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
  return out;
}

CatalogHostFake::CatalogHostFake() {
  server_.otherwise([this](const RecordedRequest& request) {
    if (request.method == "GET" && request.path.size() > 1) {
      std::lock_guard lock(mutex_);
      if (auto found = files_.find(request.path.substr(1)); found != files_.end())
        return Reply::text(200, found->second, "application/octet-stream");
    }
    return Reply::text(404, "Not Found");
  });
  server_.control("catalog", [this](const RecordedRequest& request) {
    Json body = request.json();
    Catalog catalog;
    if (!body.is_object()) return Reply::json(400, {{"message", "expected {version, projects}"}});
    catalog.version = body.value("version", std::uint64_t{1});
    catalog.local_browsing = body.value("localBrowsing", true);
    auto projects = json::decode<std::vector<marketplace::CatalogProject>>(body.value("projects", Json::array()));
    if (!projects) return Reply::json(400, {{"message", projects.error()}});
    catalog.projects = std::move(*projects);
    publish(catalog);
    return Reply::empty(204);
  });
  server_.control("file", [this](const RecordedRequest& request) {
    Json body = request.json();
    if (!body.is_object() || !body.contains("path") || !body["path"].is_string())
      return Reply::json(400, {{"message", "expected {path, body, status}"}});
    const std::string path = body["path"].get<std::string>();
    const Json& content = body.value("body", Json(""));
    put(path, content.is_string() ? content.get<std::string>() : json::to_compact(content));
    if (int status = body.value("status", 200); status != 200) reply(path, Reply::text(status, ""));
    return Reply::empty(204);
  });
}

void CatalogHostFake::put(const std::string& path, std::string bytes) {
  std::lock_guard lock(mutex_);
  files_[path] = std::move(bytes);
}

std::string CatalogHostFake::put_gzip(const std::string& path, std::string_view json_text) {
  std::string bytes = gzip_bytes(json_text);
  std::string digest = marketplace::catalog_sha256_hex(bytes);
  put(path, std::move(bytes));
  return digest;
}

void CatalogHostFake::reply(const std::string& path, Reply reply) { server_.on("GET", "/" + path, std::move(reply)); }

void CatalogHostFake::remove(const std::string& path) {
  std::lock_guard lock(mutex_);
  files_.erase(path);
}

marketplace::CatalogManifest CatalogHostFake::publish(const Catalog& catalog) {
  marketplace::CatalogSnapshotFile snapshot{.schema_version = 1, .version = catalog.version, .projects = catalog.projects};
  marketplace::CatalogManifest manifest;
  manifest.schema_version = 1;
  manifest.version = catalog.version;
  manifest.count = catalog.projects.size();
  manifest.checksum = marketplace::catalog_checksum(catalog.projects);
  manifest.snapshot.path = "v1/snapshots/" + std::to_string(catalog.version) + ".json.gz";
  manifest.snapshot.sha256 = put_gzip(manifest.snapshot.path, json::to_compact(json::encode(snapshot)));
  manifest.deltas = catalog.deltas;
  manifest.local_browsing = catalog.local_browsing;
  put_manifest(manifest);
  return manifest;
}

void CatalogHostFake::put_manifest(const marketplace::CatalogManifest& manifest) {
  put(std::string(marketplace::kManifestPath), json::to_compact(json::encode(manifest)));
}

std::vector<std::string> CatalogHostFake::fetched() const {
  std::vector<std::string> paths;
  for (const auto& request : server_.requests())
    if (request.method == "GET") paths.push_back(request.path.substr(1));
  return paths;
}

}  // namespace tessaline::testing
