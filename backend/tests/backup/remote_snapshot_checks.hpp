#pragma once

// Checks of what a backup run left on a provider's storage, read through the test's own access to
// the stored files.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "backup/repository/content.hpp"
#include "backup/repository/repository.hpp"

namespace tessaline::backup {

using RemoteRead = std::function<std::optional<std::string>(std::string_view)>;

// Every entry of the snapshot's manifest is stored where a restore reads it first (its version
// copy), with its size and hash, its file list where it names one, and the manifest covers
// `item_count` items.
inline void expect_snapshot_whole(const RemoteRead& remote, const std::string& snapshot_id, std::size_t item_count) {
  auto bytes = remote(fmt::format("v2/manifests/{}.json", snapshot_id));
  ASSERT_TRUE(bytes) << snapshot_id;
  auto manifest = parse_snapshot_manifest(*bytes);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->items.size(), item_count);
  ASSERT_FALSE(manifest->entries.empty());
  for (const auto& entry : manifest->entries) {
    const std::string key = entry.version_key.value_or(entry.object_key);
    auto object = remote(key);
    ASSERT_TRUE(object) << key;
    EXPECT_EQ(object->size(), entry.size) << key;
    EXPECT_EQ(sha256_hex(*object), entry.hash) << key;
    // A folder's file list lies under the hash of its own bytes.
    if (entry.files_key) {
      auto list = remote(*entry.files_key);
      ASSERT_TRUE(list) << *entry.files_key;
      EXPECT_EQ("versions/" + sha256_hex(*list) + ".json", *entry.files_key);
    }
  }
}

}  // namespace tessaline::backup
