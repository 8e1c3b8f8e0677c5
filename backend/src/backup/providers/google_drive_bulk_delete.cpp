// Deleting every backup on Google Drive: one DELETE of the root folder "TessalineBackups"; when
// Drive refuses that because the app may not delete children it did not create
// (appNotAuthorizedToChild), the tree is listed breadth first and deleted level by level, the
// deepest first, up to eight items at a time, the root folder last.

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include <fmt/format.h>

#include "backup/repository/keys.hpp"
#include "backup/providers/drive_listing.hpp"
#include "backup/providers/rate_limits.hpp"
#include "backup/providers/google_drive.hpp"
#include "support/encoding.hpp"

namespace tessaline::backup {

namespace {

constexpr std::string_view kDeleteContext = "Google Drive backup delete failed";

// Whether a 403 body names appNotAuthorizedToChild.
bool refuses_children(std::string_view body) { return drive_error_reason_in(body, {"appNotAuthorizedToChild"}); }

// One level's deletions: at most `parallel` at a time, the last listed id first; after the first
// failure nothing new starts and the running ones are awaited.
class LevelDeletion {
 public:
  LevelDeletion(const ProviderConfig& config, std::string files_endpoint, std::string access_token)
      : config_(config), files_endpoint_(std::move(files_endpoint)), access_token_(std::move(access_token)) {}

  ProviderStatus run(const std::vector<std::string>& ids) {
    auto state = std::make_shared<State>();
    std::vector<std::thread> threads;
    const std::size_t parallel = std::max<std::size_t>(config_.drive_delete_tasks, 1);
    std::size_t next = ids.size();
    {
      std::unique_lock lock(state->mutex);
      while (true) {
        while (state->running < parallel && !state->failure && next > 0) {
          ++state->running;
          start(state, ids[--next], threads);
        }
        if (state->running == 0) break;
        const std::size_t seen = state->finished;
        state->changed.wait(lock, [&] { return state->finished != seen; });
      }
    }
    for (auto& thread : threads) thread.join();
    if (state->failure) return std::unexpected(*state->failure);
    return {};
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t running = 0;
    std::size_t finished = 0;
    std::optional<ProviderError> failure;
  };

  // Called with the state's lock held; the task takes it only once it has ended.
  void start(const std::shared_ptr<State>& state, const std::string& id, std::vector<std::thread>& threads) {
    auto task = [state, config = config_, files = files_endpoint_, token = access_token_, id] {
      ProviderStatus outcome;
      try {
        outcome = delete_backup_item_with_retry(config, files, token, id);
      } catch (const std::exception& error) {
        outcome = provider_fail(error.what());
      } catch (...) {
        outcome = provider_fail("A Google Drive delete task ended abnormally.");
      }
      std::lock_guard lock(state->mutex);
      if (!outcome && !state->failure) state->failure = outcome.error();
      --state->running;
      ++state->finished;
      state->changed.notify_all();
    };
    if (config_.blocking) {
      if (config_.blocking->post(task)) return;
      // A pool that is shutting down runs nothing more.
      if (!state->failure) state->failure = ProviderError{"The Google Drive delete could not be started.", {}, {}};
      --state->running;
      ++state->finished;
      return;
    }
    threads.emplace_back(std::move(task));
  }

  const ProviderConfig& config_;
  std::string files_endpoint_;
  std::string access_token_;
};

}  // namespace

ProviderStatus GoogleDriveBackend::delete_all_backups() {
  auto root = existing_root_folder_id();
  if (!root) return std::unexpected(root.error());
  if (!*root) return {};

  auto response = send(
      limited(drive_delete_request(files_endpoint_, access_.access_token, config_.request_time_limit, **root)));
  if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
  if (!response->ok() && response->status != 404) {
    if (response->status != 403 || !refuses_children(response->body))
      return std::unexpected(drive_http_error(*response, kDeleteContext));
    clear_caches();
    auto levels = list_backup_tree(**root);
    if (!levels) return std::unexpected(levels.error());
    if (auto deleted = delete_listed_levels(*levels); !deleted) return deleted;
  }
  clear_caches();
  forget_root_folder_id();
  return {};
}

ProviderResult<GoogleDriveBackend::BackupTreeLevels> GoogleDriveBackend::list_backup_tree(const std::string& root_id) {
  struct Queued {
    std::string id;
    std::size_t depth;
  };
  std::deque<Queued> queue{{root_id, 0}};
  BackupTreeLevels levels{{root_id}};
  std::unordered_set<std::string> seen{root_id};

  for (std::size_t position = 0; position < queue.size(); ++position) {
    const Queued folder = queue[position];
    const std::size_t child_depth = folder.depth + 1;
    const std::string query = "'" + drive_query_escape(folder.id) + "' in parents";
    std::optional<std::string> token;
    std::unordered_set<std::string> tokens;
    ListingPages pages;
    while (true) {
      std::vector<std::pair<std::string, std::string>> parameters = {
          {"q", query}, {"fields", "nextPageToken,incompleteSearch,files(id,mimeType)"}, {"pageSize", "1000"}};
      if (token) parameters.emplace_back("pageToken", *token);
      auto response = send(limited(authorized(http::get(files_endpoint_ + "?" + encoding::form_encode_pairs(parameters)))));
      if (!response) return std::unexpected(transport_error(response.error(), "Google Drive"));
      if (!response->ok()) return std::unexpected(drive_http_error(*response, "Google Drive backup listing failed"));
      auto page = drive::read_tree_page(response->body);
      if (!page) return std::unexpected(unreadable_reply("Google Drive", page.error()));
      if (page->incomplete_search) return provider_fail("Google Drive backup listing was incomplete.");
      for (const auto& file : page->files) {
        if (file.id.empty()) return provider_fail("Google Drive returned an empty file ID.");
        if (!seen.insert(file.id).second) continue;
        if (file.is_folder()) queue.push_back({file.id, child_depth});
        if (levels.size() <= child_depth) levels.resize(child_depth + 1);
        levels[child_depth].push_back(file.id);
      }
      if (!page->next_page_token) break;
      if (!tokens.insert(*page->next_page_token).second)
        return provider_fail("Google Drive repeated a backup listing page. Please try again.");
      if (!pages.take(page->files.size())) return std::unexpected(endless_listing_error("Google Drive"));
      token = page->next_page_token;
    }
  }
  return levels;
}

ProviderStatus GoogleDriveBackend::delete_listed_levels(const BackupTreeLevels& levels) {
  LevelDeletion deletion(config_, files_endpoint_, access_.access_token);
  for (auto level = levels.rbegin(); level != levels.rend(); ++level)
    if (auto deleted = deletion.run(*level); !deleted) return deleted;
  return {};
}

}  // namespace tessaline::backup
