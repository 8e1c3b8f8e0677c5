#include "backup/state_store.hpp"

#include <algorithm>
#include <unordered_set>

#include "support/log.hpp"

namespace tessaline::backup {
namespace fs = std::filesystem;

namespace {

// Reader errors may quote a value of the file, and the file holds tokens: the log line that
// goes with the kept copy names the place of the fault, not the text found there.
std::string without_quoted_values(std::string_view error) {
  std::string out;
  out.reserve(error.size());
  bool quoted = false;
  for (std::size_t i = 0; i < error.size(); ++i) {
    char c = error[i];
    if (quoted) {
      if (c == '\\') ++i;
      else if (c == '"') {
        quoted = false;
        out += "…\"";
      }
      continue;
    }
    out += c;
    if (c == '"') quoted = true;
  }
  return out;
}

std::string secret_text(std::string_view access_token, std::string_view refresh_token) {
  Json value = Json::object();
  value["accessToken"] = std::string(access_token);
  value["refreshToken"] = std::string(refresh_token);
  return json::to_compact(value);
}

std::string_view provider_text(ByosProvider provider) { return json::enum_text(provider); }

// ------------------------------------------------------------------ journal

using Keys = std::vector<std::string>;
using Items = std::unordered_map<std::string, BackedUpItemRecord>;

struct KeyListMember {
  std::string_view name;
  Keys BackupStoreState::*field;
};
constexpr KeyListMember kKeyLists[] = {
    {"retentionPendingDeletes", &BackupStoreState::retention_pending_deletes},
    {"uncommittedUploads", &BackupStoreState::uncommitted_uploads},
    {"backedUpAddonKeys", &BackupStoreState::backed_up_addon_keys},
    {"backedUpWorldUuids", &BackupStoreState::backed_up_world_uuids},
};
constexpr std::string_view kItemsMember = "backedUpItems";
constexpr std::string_view kSequenceMember = "journalSequence";
// A journal is written whole again once appending would take it past twice its last whole
// record, and never below this size.
constexpr std::uint64_t kSmallestRewrite = 1 << 20;
constexpr std::uint64_t kJournalReadLimit = std::uint64_t{1} << 30;

// Moves the journal's members from one state to another.
void move_journaled_part(BackupStoreState& to, BackupStoreState& from) {
  for (const auto& member : kKeyLists) to.*member.field = std::move(from.*member.field);
  to.backed_up_items = std::move(from.backed_up_items);
}

bool holds_journaled_part(const BackupStoreState& state) {
  for (const auto& member : kKeyLists)
    if (!(state.*member.field).empty()) return true;
  return !state.backed_up_items.empty();
}

Json whole_image(const BackupStoreState& state) {
  Json out = Json::object();
  for (const auto& member : kKeyLists) out[std::string(member.name)] = json::encode(state.*member.field);
  out[std::string(kItemsMember)] = json::encode(state.backed_up_items);
  return out;
}

// A key list changes by the keys that went and those added at its end, or is given again whole
// when that is shorter or its order moved.
Json keys_change(const Keys& before, const Keys& after) {
  if (before == after) return nullptr;
  const std::unordered_set<std::string_view> staying(after.begin(), after.end());
  std::unordered_set<std::string_view> went;
  Keys erased;
  for (const auto& key : before)
    if (!staying.contains(key) && went.insert(key).second) erased.push_back(key);
  std::size_t kept = 0;
  bool in_order = true;
  for (const auto& key : before) {
    if (went.contains(key)) continue;
    if (kept == after.size() || after[kept] != key) {
      in_order = false;
      break;
    }
    ++kept;
  }
  Json out = Json::object();
  if (!in_order || erased.size() + (after.size() - kept) >= after.size()) {
    out["replace"] = json::encode(after);
    return out;
  }
  if (!erased.empty()) out["erase"] = json::encode(erased);
  if (kept < after.size())
    out["append"] = json::encode(Keys(after.begin() + static_cast<std::ptrdiff_t>(kept), after.end()));
  return out;
}

// The items change by the keys that went, the records that are new or changed, and, since a run
// gives every item it confirmed the same time, by that time given once for all the others.
Json items_change(const Items& before, const Items& after) {
  auto same_but_time = [](const BackedUpItemRecord& a, const BackedUpItemRecord& b) {
    return a.mtime_ms == b.mtime_ms && a.files_digest == b.files_digest;
  };
  std::unordered_map<std::string_view, std::size_t> retimed;
  for (const auto& [key, record] : after)
    if (auto old = before.find(key);
        old != before.end() && old->second.at != record.at && same_but_time(old->second, record))
      ++retimed[record.at];
  std::optional<std::string> time;
  std::size_t most = 0;
  for (const auto& [at, count] : retimed)
    if (count > most) most = count, time = std::string(at);
  // Worth it only when it stands for more keys than it excepts.
  if (most * 2 <= after.size()) time.reset();

  Json erase = Json::array();
  for (const auto& [key, record] : before)
    if (!after.contains(key)) erase.push_back(key);
  Items set;
  Json except = Json::array();
  for (const auto& [key, record] : after) {
    auto old = before.find(key);
    if (old != before.end() && old->second == record) {
      if (time) except.push_back(key);
      continue;
    }
    if (time && old != before.end() && record.at == *time && same_but_time(old->second, record)) continue;
    set.emplace(key, record);
  }
  if (erase.empty() && set.empty() && !time) return nullptr;
  Json out = Json::object();
  if (!erase.empty()) out["erase"] = std::move(erase);
  if (time) out["retime"] = Json{{"at", *time}, {"except", std::move(except)}};
  if (!set.empty()) out["set"] = json::encode(set);
  return out;
}

Status apply_keys_change(Keys& keys, const Json& change) {
  if (!change.is_object()) return fail("a key list change is not an object");
  if (auto replace = change.find("replace"); replace != change.end()) {
    auto value = json::decode<Keys>(*replace);
    if (!value) return fail(std::move(value.error()));
    keys = std::move(*value);
    return ok();
  }
  auto erase = change.find("erase");
  auto append = change.find("append");
  if (erase == change.end() && append == change.end()) return fail("a key list change names nothing");
  if (erase != change.end()) {
    auto value = json::decode<Keys>(*erase);
    if (!value) return fail(std::move(value.error()));
    const std::unordered_set<std::string> went(value->begin(), value->end());
    std::erase_if(keys, [&](const std::string& key) { return went.contains(key); });
  }
  if (append != change.end()) {
    auto value = json::decode<Keys>(*append);
    if (!value) return fail(std::move(value.error()));
    keys.insert(keys.end(), std::make_move_iterator(value->begin()), std::make_move_iterator(value->end()));
  }
  return ok();
}

Status apply_items_change(Items& items, const Json& change) {
  if (!change.is_object()) return fail("an item change is not an object");
  if (auto erase = change.find("erase"); erase != change.end()) {
    auto keys = json::decode<Keys>(*erase);
    if (!keys) return fail(std::move(keys.error()));
    for (const auto& key : *keys) items.erase(key);
  }
  if (auto retime = change.find("retime"); retime != change.end()) {
    if (!retime->is_object() || !retime->contains("at") || !(*retime)["at"].is_string())
      return fail("an item change's time is not a text");
    auto except = json::decode<Keys>(retime->value("except", Json::array()));
    if (!except) return fail(std::move(except.error()));
    const std::unordered_set<std::string> kept(except->begin(), except->end());
    const std::string at = (*retime)["at"].get<std::string>();
    for (auto& [key, record] : items)
      if (!kept.contains(key)) record.at = at;
  }
  if (auto set = change.find("set"); set != change.end()) {
    auto records = json::decode<Items>(*set);
    if (!records) return fail(std::move(records.error()));
    for (auto& [key, record] : *records) items.insert_or_assign(key, std::move(record));
  }
  return ok();
}

Status apply_record(BackupStoreState& part, const Json& record) {
  if (auto whole = record.find("whole"); whole != record.end()) {
    if (!whole->is_object()) return fail("a whole record is not an object");
    BackupStoreState read;
    for (const auto& member : kKeyLists) {
      auto value = json::decode<Keys>(whole->value(std::string(member.name), Json::array()));
      if (!value) return fail(std::move(value.error()));
      read.*member.field = std::move(*value);
    }
    auto items = json::decode<Items>(whole->value(std::string(kItemsMember), Json::object()));
    if (!items) return fail(std::move(items.error()));
    read.backed_up_items = std::move(*items);
    part = std::move(read);
    return ok();
  }
  auto changes = record.find("changes");
  if (changes == record.end() || !changes->is_object()) return fail("a record holds no changes");
  for (const auto& member : kKeyLists)
    if (auto change = changes->find(std::string(member.name)); change != changes->end())
      if (auto applied = apply_keys_change(part.*member.field, *change); !applied) return applied;
  if (auto change = changes->find(std::string(kItemsMember)); change != changes->end())
    if (auto applied = apply_items_change(part.backed_up_items, *change); !applied) return applied;
  return ok();
}

std::optional<std::uint64_t> record_sequence(const Json& record) {
  if (!record.is_object()) return std::nullopt;
  auto sequence = record.find("sequence");
  if (sequence == record.end() || !sequence->is_number_unsigned()) return std::nullopt;
  return sequence->get<std::uint64_t>();
}

}  // namespace

class StateJournal {
 public:
  // One record to write: appended, or the whole journal through its temporary file.
  struct Write {
    std::string line;
    bool whole = false;
    std::uint64_t sequence = 0;
  };

  StateJournal(fs::path file, std::shared_ptr<StoreFileSystem> fs) : file_(std::move(file)), fs_(std::move(fs)) {}

  fs::path temporary_file() const { return fs::path(file_.string() + ".tmp"); }
  std::uint64_t sequence() const { return sequence_; }

  // Reads into `state` the records up to the one the state file names. A state file that names
  // none keeps the members it holds itself (written before the journal, or by an older copy of
  // the program), and the journal is written whole at the next change.
  void load(std::uint64_t sequence, BackupStoreState& state) {
    std::optional<std::string> text;
    // A whole write whose state file landed but whose rename did not: its record is the journal.
    if (auto pending = fs_->read(temporary_file()); pending.state == StoreFileSystem::ReadState::ok) {
      const std::string_view first = std::string_view(pending.bytes).substr(0, pending.bytes.find('\n'));
      auto record = json::parse_text(first);
      if (sequence > 0 && record && record->contains("whole") && record_sequence(*record) == sequence) {
        text = std::move(pending.bytes);
        rewrite_ = true;
      } else {
        (void)fs_->remove(temporary_file());
      }
    }
    if (!text) {
      auto read = fs_->read(file_);
      if (read.state == StoreFileSystem::ReadState::failed) {
        blocked_ = true;
        logf("[BYOS] {} cannot be read and will not be overwritten: {}", file_.string(), read.error);
        return;
      }
      text = std::move(read.bytes);
      if (text->size() > kJournalReadLimit) text->clear(), rewrite_ = true;
    }
    bytes_ = text->size();
    if (!text->empty() && text->back() != '\n') rewrite_ = true;  // cut short while it was written
    if (sequence == 0) {
      if (!text->empty() || holds_journaled_part(state)) rewrite_ = true;
      return;
    }
    BackupStoreState part;
    std::uint64_t reached = 0;
    std::size_t start = 0;
    while (start < text->size()) {
      std::size_t end = text->find('\n', start);
      if (end == std::string::npos) end = text->size();
      const std::string_view line = std::string_view(*text).substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      auto record = json::parse_text(line);
      const auto number = record ? record_sequence(*record) : std::nullopt;
      // A record past the state file's is one whose state file never landed.
      if (!number || *number > sequence || *number <= reached) {
        rewrite_ = true;
        break;
      }
      if (auto applied = apply_record(part, *record); !applied) {
        logf("[BYOS] {} holds a record that does not read: {}", file_.string(), applied.error());
        rewrite_ = true;
        break;
      }
      if (record->contains("whole")) whole_bytes_ = line.size() + 1;
      reached = *number;
    }
    if (reached != sequence) {
      logf("[BYOS] {} ends before the record the state file names; items may be backed up again",
           file_.string());
      rewrite_ = true;
    }
    move_journaled_part(state, part);
    sequence_ = sequence;
  }

  // What recording `next` takes after `recorded`, the state the journal holds: nothing when its
  // members are as recorded.
  std::optional<Write> plan(const BackupStoreState& recorded, const BackupStoreState& next) const {
    Json changes = Json::object();
    for (const auto& member : kKeyLists)
      if (Json change = keys_change(recorded.*member.field, next.*member.field); !change.is_null())
        changes[std::string(member.name)] = std::move(change);
    if (Json change = items_change(recorded.backed_up_items, next.backed_up_items); !change.is_null())
      changes[std::string(kItemsMember)] = std::move(change);
    if (changes.empty() && !rewrite_) return std::nullopt;
    Write write;
    write.sequence = sequence_ + 1;
    Json record = Json::object();
    record["sequence"] = write.sequence;
    if (!rewrite_) {
      record["changes"] = std::move(changes);
      write.line = json::to_compact(record) + "\n";
      if (bytes_ + write.line.size() <= std::max(kSmallestRewrite, 2 * whole_bytes_)) return write;
      record.erase("changes");
    }
    record["whole"] = whole_image(next);
    write.whole = true;
    write.line = json::to_compact(record) + "\n";
    return write;
  }

  // Before the state file.
  Status write(const Write& write) {
    if (blocked_) return fail(fmt::format("{} could not be read and is not overwritten", file_.string()));
    Status status = fs_->create_folders(file_.parent_path());
    if (status) status = write.whole ? fs_->write_synced(temporary_file(), write.line) : fs_->append_synced(file_, write.line);
    if (!status) logf("[BYOS] failed to save {}: {}", file_.string(), status.error());
    return status;
  }

  // The state file naming the record's sequence landed.
  void landed(const Write& write) {
    if (write.whole) {
      if (auto renamed = fs_->rename(temporary_file(), file_); renamed) {
        fs_->sync_folder(file_.parent_path());
        bytes_ = whole_bytes_ = write.line.size();
        rewrite_ = false;
      } else {
        // Loading finds the record in the temporary file; the next change writes it whole again.
        logf("[BYOS] failed to save {}: {}", file_.string(), renamed.error());
        rewrite_ = true;
      }
    } else {
      bytes_ += write.line.size();
    }
    sequence_ = write.sequence;
  }

  // The record, or the state file after it, did not land: the journal goes back to what it was.
  void abandon(const Write& write) {
    if (write.whole) {
      (void)fs_->remove(temporary_file());
      return;
    }
    if (!fs_->truncate_synced(file_, bytes_)) rewrite_ = true;
  }

 private:
  fs::path file_;
  std::shared_ptr<StoreFileSystem> fs_;
  std::uint64_t sequence_ = 0;
  std::uint64_t bytes_ = 0;        // the journal's length
  std::uint64_t whole_bytes_ = 0;  // of its last whole record
  bool rewrite_ = false;
  bool blocked_ = false;  // could not be read: never overwritten
};

namespace {

fs::path journal_file_for(const fs::path& state_file) {
  return state_file.parent_path() / std::string(kStateJournalFileName);
}

}  // namespace

std::string provider_token_secret_key(ByosProvider provider) {
  return "byos-tokens-" + std::string(provider_text(provider));
}

ByosStateStore::ByosStateStore(BackupStoreState state, std::shared_ptr<JsonFileStore> file,
                               std::shared_ptr<platform::SecretStore> secrets)
    : state_(std::move(state)), file_(std::move(file)), secrets_(std::move(secrets)) {}

ByosStateStore::~ByosStateStore() = default;

std::optional<fs::path> ByosStateStore::file() const {
  if (!file_) return std::nullopt;
  return file_->file();
}

BackupStoreState ByosStateStore::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

ByosStateStore::TokenMap ByosStateStore::tokens_of(const BackupStoreState& state) {
  TokenMap out;
  for (const auto& [provider, set] : state.tokens_by_provider) out[provider] = {set.access_token, set.refresh_token};
  return out;
}

Status ByosStateStore::store_secrets(const TokenMap& wanted, TokenMap& previous_values,
                                     std::map<ByosProvider, bool>& touched) {
  auto remember = [&](ByosProvider provider) {
    auto known = stored_tokens_.find(provider);
    touched[provider] = true;
    if (known != stored_tokens_.end()) previous_values[provider] = known->second;
  };
  Status status = ok();
  for (const auto& [provider, tokens] : wanted) {
    auto known = stored_tokens_.find(provider);
    if (known != stored_tokens_.end() && known->second == tokens) continue;
    remember(provider);
    status = secrets_->set(provider_token_secret_key(provider), secret_text(tokens.access_token, tokens.refresh_token));
    if (!status) break;
  }
  if (status) {
    for (const auto& [provider, tokens] : stored_tokens_) {
      if (wanted.contains(provider)) continue;
      remember(provider);
      status = secrets_->remove(provider_token_secret_key(provider));
      if (!status) break;
    }
  }
  if (!status) {
    logf("[BYOS] failed to store provider access in the secret store: {}", status.error());
    restore_secrets(touched, previous_values);
  }
  return status;
}

void ByosStateStore::restore_secrets(const std::map<ByosProvider, bool>& touched, const TokenMap& previous_values) {
  for (const auto& [provider, _] : touched) {
    const std::string key = provider_token_secret_key(provider);
    auto previous = previous_values.find(provider);
    Status status = previous == previous_values.end()
                        ? secrets_->remove(key)
                        : secrets_->set(key, secret_text(previous->second.access_token, previous->second.refresh_token));
    if (!status) logf("[BYOS] failed to restore provider access in the secret store: {}", status.error());
  }
}

Json ByosStateStore::file_image(BackupStoreState& state, std::uint64_t sequence) const {
  Json image;
  if (journal_) {
    // Encoded without what the journal holds, which is lent out meanwhile.
    BackupStoreState part;
    move_journaled_part(part, state);
    image = json::encode(state);
    move_journaled_part(state, part);
    for (const auto& member : kKeyLists) image.erase(std::string(member.name));
    image.erase(std::string(kItemsMember));
    if (sequence > 0) image[std::string(kSequenceMember)] = sequence;
  } else {
    image = json::encode(state);
  }
  if (secrets_) {
    // The file keeps each token set's shape; the token texts live in the secret store.
    for (auto& [provider, set] : image["tokensByProvider"].items()) {
      set["accessToken"] = "";
      set["refreshToken"] = "";
    }
  }
  return image;
}

Status ByosStateStore::update(const std::function<void(BackupStoreState&)>& change) {
  std::lock_guard lock(mutex_);
  BackupStoreState copy = state_;
  change(copy);
  if (file_) {
    TokenMap wanted;
    TokenMap previous_values;
    std::map<ByosProvider, bool> touched;
    if (secrets_) {
      wanted = tokens_of(copy);
      if (!store_secrets(wanted, previous_values, touched)) return fail(std::string(kSaveFailedText));
    }
    const auto write = journal_ ? journal_->plan(state_, copy) : std::nullopt;
    auto undo = [&] {
      if (write) journal_->abandon(*write);
      if (secrets_) restore_secrets(touched, previous_values);
      return fail(std::string(kSaveFailedText));
    };
    if (write && !journal_->write(*write)) return undo();
    if (!file_->save(file_image(copy, write ? write->sequence : journal_ ? journal_->sequence() : 0))) return undo();
    if (write) journal_->landed(*write);
    if (secrets_) stored_tokens_ = std::move(wanted);
  }
  state_ = std::move(copy);
  return ok();
}

void ByosStateStore::update_unsaved(const std::function<void(BackupStoreState&)>& change) {
  std::lock_guard lock(mutex_);
  change(state_);
}

std::shared_ptr<ByosStateStore> load_byos_state(const std::optional<fs::path>& file,
                                                std::shared_ptr<platform::SecretStore> secrets,
                                                std::shared_ptr<StoreFileSystem> fs) {
  if (!file) return std::make_shared<ByosStateStore>(BackupStoreState{}, nullptr, std::move(secrets));
  if (!fs) fs = real_store_file_system();
  auto json_file = std::make_shared<JsonFileStore>(
      *file, JsonFileStoreOptions{.log_tag = "[BYOS]", .layout = json::Layout::indented}, fs);
  std::uint64_t sequence = 0;
  BackupStoreState state = json_file->load_or<BackupStoreState>(
      BackupStoreState{}, [&sequence](std::string_view bytes) -> Result<BackupStoreState> {
        auto read = deserialize_backup_store_state(bytes);
        if (!read) return fail(without_quoted_values(read.error()));
        if (bytes.find(kSequenceMember) != std::string_view::npos)
          if (auto value = json::parse_text(bytes); value && value->is_object())
            if (auto number = value->find(std::string(kSequenceMember));
                number != value->end() && number->is_number_unsigned())
              sequence = number->get<std::uint64_t>();
        return read;
      });
  auto journal = std::make_unique<StateJournal>(journal_file_for(*file), fs);
  journal->load(sequence, state);
  auto store = std::make_shared<ByosStateStore>(std::move(state), json_file, secrets);
  store->journal_ = std::move(journal);
  if (!secrets) return store;

  for (auto& [provider, set] : store->state_.tokens_by_provider) {
    if (!set.access_token.empty() || !set.refresh_token.empty()) {
      // Tokens written in the clear by an older copy: the next save moves them to the secret
      // store and empties them in the file.
      continue;
    }
    // Until this provider's tokens change, nothing is written over what the secret store holds,
    // even when it could not be read now.
    store->stored_tokens_[provider] = {};
    auto stored = secrets->get(provider_token_secret_key(provider));
    if (!stored) {
      logf("[BYOS] could not read the stored access of {}: {}", provider_text(provider), stored.error());
      continue;
    }
    if (!*stored) continue;
    auto value = json::parse_text(**stored);
    if (!value || !value->is_object() || !(*value)["accessToken"].is_string() ||
        !(*value)["refreshToken"].is_string()) {
      logf("[BYOS] the stored access of {} is damaged and was not used", provider_text(provider));
      continue;
    }
    set.access_token = (*value)["accessToken"].get<std::string>();
    set.refresh_token = (*value)["refreshToken"].get<std::string>();
    store->stored_tokens_[provider] = {set.access_token, set.refresh_token};
  }
  return store;
}

Status update_byos_state(ByosStateStore& store, const std::function<void(BackupStoreState&)>& change) {
  return store.update(change);
}

}  // namespace tessaline::backup
