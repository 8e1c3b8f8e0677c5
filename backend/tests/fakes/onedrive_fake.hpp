#pragma once

// A loopback Microsoft Graph drive (v1.0, OneDrive): items addressed by path below the drive
// root, names compared without case, parents made on upload, folder listings in pages linked by
// absolute "@odata.nextLink" addresses, and upload sessions whose address refuses the bearer
// token as the service does; fragments but the last must be whole multiples of 320 KiB.
// Copies report on a monitor address without a token: 202 while in progress, then 303 to the
// new item. Writes honour If-Match (412 resourceModified for another eTag) and the
// conflictBehavior "fail" (409 nameAlreadyExists). Stands in for the endpoint entry
// "microsoft-graph".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/provider_fake.hpp"

namespace tessaline::testing {

class OneDriveFake final : public ProviderFake {
 public:
  explicit OneDriveFake(std::vector<std::string> tokens = {kFakeAccessToken});
  ~OneDriveFake() override;

  std::pair<std::string, std::string> identity_route() const override { return {"GET", "/v1.0/me"}; }

  std::vector<std::pair<std::string, std::string>> endpoints() const override {
    return {{"microsoft-graph", base_url()}, {"microsoft-account-info", base_url()}};
  }

  // The model, for tests: "/"-separated paths from the drive root, any letter case.
  void put_file(const std::string& path, const std::string& content);
  void put_folder(const std::string& path);
  std::optional<std::string> content_at(const std::string& path) const;
  bool exists(const std::string& path) const;
  // The listing pages hold at most this many entries (and at most what "$top" asks for).
  void set_page_size(std::size_t entries);
  // The bodies that opened upload sessions, in order.
  std::vector<Json> session_requests() const;
  // Items made by driveItem copy.
  int copies() const;
  // How many polls of each later copy's monitor answer "in progress" before it is done (0 at first).
  void set_copy_polls_in_progress(int polls);

 protected:
  Reply model(const RecordedRequest& request, const Effects& effects) override;
  Reply unauthorized() const override;
  bool needs_token(const RecordedRequest& request) const override;

 private:
  struct Item {
    std::string id;
    std::string name;
    std::string parent_id;
    bool folder = false;
    std::string content;
    int revision = 1;  // counts the item's writes; its eTag and cTag name it
  };
  struct Session {
    std::vector<std::string> path;
    std::string conflict_behavior;
    std::uint64_t total = 0;
    std::string received;
    std::optional<std::string> stored_id;
  };

  // Graph's eTag form: it changes with the item's metadata or content.
  static std::string etag_of(const Item& item);
  // Caller holds the model lock.
  Item* child(const std::string& parent_id, const std::string& name);
  Item* at_path(const std::vector<std::string>& segments);
  Item* make_path(const std::vector<std::string>& folders);
  std::uint64_t size_of(const Item& item) const;
  Json item_json(const Item& item, const std::vector<std::string>& select) const;
  Reply write_file(const std::vector<std::string>& segments, std::string content, const std::string& conflict);
  void remove_tree(const std::string& id);
  Reply children(const RecordedRequest& request, const std::string& id);
  Reply copy(const RecordedRequest& request, const Item* source);
  Reply session_request(const RecordedRequest& request, const std::string& id, const Effects& effects);

  std::map<std::string, Item> items_;     // by id
  std::vector<std::string> order_;        // ids in creation order
  std::map<std::string, Session> sessions_;
  std::vector<Json> session_requests_;
  std::size_t page_size_ = 200;
  int next_id_ = 0;
  struct Monitor {
    std::string item_id;
    int polls_in_progress = 0;
  };
  std::map<std::string, Monitor> monitors_;
  int copy_polls_in_progress_ = 0;
  int copies_ = 0;
};

}  // namespace tessaline::testing
