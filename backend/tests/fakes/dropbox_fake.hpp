#pragma once

// A loopback Dropbox (API v2 files endpoints, API and content paths on one server): paths
// compared without case, parents made on upload, uploads by their write mode ("update" refused
// with path/conflict while the file's rev is another, unless it holds the same bytes, and with
// strict_conflict also then and when the file is gone; "add" refused while a file is there,
// unless it holds the same bytes), recursive listings in pages with cursors, upload sessions that answer a wrong offset with "incorrect_offset" and the right one and, once
// committed, anything more with "closed", files' metadata with their content hash, and the
// service's refusal of an argument header holding bytes above 0x7E. A deletion of a path that
// holds more files than a limit is refused with "too_many_files", as the service does for large
// folders; delete_batch (at most 1000 entries) runs as a job that delete_batch/check reports "in
// progress" a set number of times before it completes. Stands in for the endpoint entries
// "dropbox-api" and "dropbox-content".

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/provider_fake.hpp"

namespace tessaline::testing {

// Dropbox's 409 too_many_write_operations, which its reference says to retry, in the form of the
// call at `path` (files/upload nests it under "path"; upload_session/finish and delete_v2 name it
// at the top).
ProviderFault dropbox_too_many_write_operations(std::string method, std::string path);

class DropboxFake final : public ProviderFake {
 public:
  explicit DropboxFake(std::vector<std::string> tokens = {kFakeAccessToken});
  ~DropboxFake() override;

  std::pair<std::string, std::string> identity_route() const override { return {"POST", "/2/users/get_current_account"}; }

  std::vector<std::pair<std::string, std::string>> endpoints() const override {
    return {{"dropbox-api", base_url()}, {"dropbox-content", base_url()}, {"dropbox-account-info", base_url()}};
  }

  // The model, for tests: paths start with "/", any letter case.
  void put_file(const std::string& path, const std::string& content);
  void put_folder(const std::string& path);
  // A deleted entry that listings include, as the service does for paths deleted earlier.
  void add_deleted_entry(const std::string& path);
  std::optional<std::string> content_at(const std::string& path) const;
  // The display path of every stored file, sorted.
  std::vector<std::string> file_paths() const;
  // The listing pages hold at most this many entries (and at most the "limit" asked for).
  void set_page_size(std::size_t entries);
  // A delete_v2 (or a batch entry) of a path holding more than this many files is refused with
  // "too_many_files" (10000 at first).
  void set_delete_file_limit(std::size_t files);
  // How many checks of a delete_batch job answer "in_progress" before it completes (1 at first).
  void set_batch_checks_in_progress(int checks);
  // Files made by files/copy_v2.
  int copies() const;

 protected:
  Reply model(const RecordedRequest& request, const Effects& effects) override;
  Reply unauthorized() const override;
  // The "path" of the argument header (content calls) or of the JSON body (API calls).
  std::optional<std::string> file_of(const RecordedRequest& request) const override;

 private:
  struct Entry {
    std::string path_display;
    bool folder = false;
    std::string content;
    std::string id;
    std::string rev;  // a new one with every write of a file
  };
  struct Session {
    std::string received;
    bool committed = false;
  };
  struct Listing {
    std::vector<Json> remaining;
  };
  struct BatchJob {
    std::vector<std::string> paths;
    int checks_left = 0;
  };

  // Caller holds the model lock.
  void make_parents(const std::string& path);
  // A file entry holding the content, with a fresh rev.
  Entry file_entry(std::string path_display, std::string content, std::string id);
  Json metadata(const Entry& entry) const;
  Reply content_call(const RecordedRequest& request, const std::string& call, const Effects& effects);
  Reply api_call(const RecordedRequest& request, const std::string& call);
  Reply commit(const Json& commit_argument, std::string content);
  Reply page(std::vector<Json> entries, std::size_t limit);
  std::size_t files_under(const std::string& lower_path) const;
  // One deletion's outcome: the deleted entry's metadata, else the DeleteError object.
  std::pair<Json, bool> delete_entry(const std::string& path);

  std::map<std::string, Entry> entries_;  // by lower-cased path
  std::vector<std::string> deleted_;      // display paths
  int copies_ = 0;
  std::map<std::string, Session> sessions_;
  std::map<std::string, Listing> listings_;
  std::size_t page_size_ = 2000;
  std::size_t delete_file_limit_ = 10000;
  int batch_checks_in_progress_ = 1;
  std::map<std::string, BatchJob> batch_jobs_;
  int next_id_ = 0;
};

}  // namespace tessaline::testing
