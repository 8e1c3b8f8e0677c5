#include "backup/providers/provider_config.hpp"

#include "backup/providers/dropbox.hpp"
#include "backup/providers/google_drive.hpp"
#include "backup/providers/onedrive.hpp"

namespace tessaline::backup {

namespace {

std::string origin(const std::string& address) {
  std::string out = address;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out;
}

}  // namespace

ProviderHosts ProviderHosts::from(const Endpoints& endpoints) {
  ProviderHosts hosts;
  auto take = [&](std::string_view name, std::string& slot) {
    const std::string& address = endpoints.get(name);
    if (!address.empty()) slot = origin(address);
  };
  take(provider_endpoint::kGoogleApis, hosts.google_apis);
  take(provider_endpoint::kMicrosoftGraph, hosts.microsoft_graph);
  take(provider_endpoint::kDropboxApi, hosts.dropbox_api);
  take(provider_endpoint::kDropboxContent, hosts.dropbox_content);
  take(provider_endpoint::kGoogleAccountInfo, hosts.google_account_info);
  take(provider_endpoint::kMicrosoftAccountInfo, hosts.microsoft_account_info);
  take(provider_endpoint::kDropboxAccountInfo, hosts.dropbox_account_info);
  return hosts;
}

ProviderHosts ProviderHosts::all_at(const std::string& address) {
  const std::string at = origin(address);
  return {at, at, at, at, at, at, at};
}

ProviderConfig ProviderConfig::standard(const Endpoints& endpoints) {
  ProviderConfig config;
  config.http = make_provider_http_client();
  config.hosts = ProviderHosts::from(endpoints);
  config.sleeper = std::make_shared<RealSleeper>();
  config.clock = system_clock();
  return config;
}

std::shared_ptr<const http::Client> make_provider_http_client() {
  return std::make_shared<const http::Client>(http::ClientOptions{});
}

std::shared_ptr<CloudStorageProvider> make_provider(ByosProvider kind, ProviderTokenSet access,
                                                    const ProviderConfig& config) {
  switch (kind) {
    case ByosProvider::google_drive: return std::make_shared<GoogleDriveBackend>(std::move(access), config);
    case ByosProvider::onedrive: return std::make_shared<OneDriveBackend>(std::move(access), config);
    case ByosProvider::dropbox: return std::make_shared<DropboxBackend>(std::move(access), config);
  }
  return nullptr;
}

}  // namespace tessaline::backup
