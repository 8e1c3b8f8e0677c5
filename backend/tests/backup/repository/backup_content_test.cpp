#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <zlib.h>

#include "backup/repository/content.hpp"
#include "settings/settings.hpp"
#include "support/files.hpp"
#include "support/hostile_input.hpp"
#include "support/temp_dir.hpp"
#include "support/time.hpp"

namespace tessaline::backup {
namespace {

// A raw Deflate stream (window bits -15), or with the zlib wrapper (15).
std::string deflated(std::string_view bytes, int window_bits = -15) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, bytes.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

BackupFileEntry entry_of(std::string_view file) {
  BackupFileEntry entry;
  entry.size = file.size();
  entry.hash = sha256_hex(file);
  return entry;
}

TEST(BackupContent, HashesAreLowerCaseHexOfTheBytesWholeOrStreamed) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

  TempDir dir;
  std::string big(3 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 % 251);
  testing::write_file(dir.path() / "f.bin", big);
  EXPECT_EQ(sha256_file_hex(dir.path() / "f.bin"), sha256_hex(big));
  Sha256 pieces;
  pieces.update(std::string_view(big).substr(0, 1000));
  pieces.update(std::string_view(big).substr(1000));
  EXPECT_EQ(pieces.hex_digest(), sha256_hex(big));
  EXPECT_EQ(pieces.hex_digest(), sha256_hex(""));  // starts over
  EXPECT_EQ(sha256_file_hex(dir.path() / "none").error(), "No such file or directory (os error 2)");
}

TEST(BackupContent, BlobsDecodeByTheirMethod) {
  const std::string file = "the file's own bytes, repeated: " + std::string(500, 'x');
  EXPECT_EQ(inflate_blob(deflated(file), std::string("deflate")), file);
  EXPECT_EQ(inflate_blob("", std::nullopt), "");
  EXPECT_EQ(inflate_blob(file, std::nullopt), file);
  for (std::string method : {"Deflate", "", "gzip"})
    EXPECT_EQ(inflate_blob(file, method).error(), "Unsupported blob compression method: '" + method + "'");
  auto broken = inflate_blob("\xff\xff\xff", std::string("deflate"));
  ASSERT_FALSE(broken);
  EXPECT_TRUE(broken.error().starts_with("Failed to decompress deflate blob: ")) << broken.error();
  auto cut = inflate_raw_deflate(deflated(file).substr(0, 10));
  EXPECT_FALSE(cut);
}

TEST(BackupContent, VerifiedDecodingTriesTheStoredFormThenTheInflatedOne) {
  const std::string file = "level.dat and friends " + std::string(300, 'z');
  const BackupFileEntry entry = entry_of(file);
  EXPECT_EQ(decode_verified_blob(file, entry), file);
  EXPECT_EQ(decode_verified_blob(deflated(file), entry), file);
  // Only raw Deflate is decoded: the zlib wrapper and other content come back as given.
  const std::string wrapped = deflated(file, 15);
  EXPECT_EQ(decode_verified_blob(wrapped, entry), wrapped);
  EXPECT_FALSE(verify_blob_hash(wrapped, entry));
  const std::string other = deflated("something else");
  EXPECT_EQ(decode_verified_blob(other, entry), other);
  EXPECT_FALSE(verify_blob_hash(decode_verified_blob(other, entry), entry));

  // A file whose own bytes form a valid stream stays as it is.
  const std::string stream_file = deflated("inner");
  EXPECT_EQ(decode_verified_blob(stream_file, entry_of(stream_file)), stream_file);

  BackupFileEntry upper = entry;
  for (char& c : upper.hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(verify_blob_hash(file, upper));
  BackupFileEntry longer = entry;
  longer.size += 1;
  EXPECT_FALSE(verify_blob_hash(file, longer));
}

TEST(BackupContent, InflationOfRemoteBytesStopsPastTheRecordedSize) {
  // About 1 MiB of stream that inflates to 1 GiB of zeros.
  std::string bomb;
  {
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    const std::string zeros(1 << 20, '\0');
    std::string out(1 << 16, '\0');
    for (int i = 0; i < 1024; ++i) {
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      stream.avail_in = static_cast<uInt>(zeros.size());
      do {
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, i == 1023 ? Z_FINISH : Z_NO_FLUSH);
        bomb.append(out.data(), out.size() - stream.avail_out);
      } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
  }
  ASSERT_GT(bomb.size(), 512u << 10);
  BackupFileEntry entry;
  entry.size = 10;
  entry.hash = sha256_hex(std::string(10, '\0'));
  auto bounded = inflate_raw_deflate(bomb, 10);
  ASSERT_TRUE(bounded);
  EXPECT_EQ(bounded->size(), 11u);
  EXPECT_EQ(inflate_blob(bomb, std::string("deflate"), 10)->size(), 11u);
  EXPECT_EQ(decode_verified_blob(bomb, entry), bomb);
}

TEST(BackupContent, HostileBlobsGiveAnErrorOrBytes) {
  const std::vector<std::string> seeds = {deflated("abc"), deflated(std::string(5000, 'q') + "tail")};
  testing::for_each_hostile_input(seeds, 3000, 47, [](const std::string& bytes) {
    auto inflated = inflate_raw_deflate(bytes, 1 << 20);
    if (inflated) { EXPECT_LE(inflated->size(), (1u << 20) + 1); }
    (void)decode_verified_blob(bytes, entry_of("abc"));
  });
}

TEST(BackupContent, ContentTypesByExactExtension) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"skin.PNG", "application/octet-stream"}, {"skin.png", "image/png"},
      {"x.tar.zip", "application/zip"},         {".json", "application/octet-stream"},
      {"a\\b\\notes.txt", "text/plain"},        {"t.tga", "image/x-tga"},
      {"P.MCPACK", "application/octet-stream"}, {"name.", "application/octet-stream"},
      {"dir.d/file", "application/octet-stream"}, {"W.mcworld", "application/zip"},
      {"en_US.lang", "text/plain"},             {"a/..", "application/octet-stream"},
      {"s.ogg", "audio/ogg"},                   {"p.jpeg", "image/jpeg"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(content_type_for_path(path), type) << path;
}

TEST(BackupContent, ManifestKeysAndConnectedStatus) {
  SnapshotManifest manifest;
  manifest.items = {{"w1", BackupItemType::world, "A", "minecraftWorlds", "a", "uuid-1"},
                    {"w2", BackupItemType::world, "B", "minecraftWorlds", "b", "uuid-1"},
                    {"p", BackupItemType::resource, "P", "resource_packs", "P", "uuid-2"},
                    {"s", BackupItemType::skin, "S", "skins", "S.png", "custom:S"},
                    {"p", BackupItemType::resource, "P", "resource_packs", "P", "uuid-2"}};
  auto keys = backed_up_keys_of_manifest(manifest);
  std::sort(keys.addon_keys.begin(), keys.addon_keys.end());
  EXPECT_EQ(keys.addon_keys, (std::vector<std::string>{"p", "s"}));
  EXPECT_EQ(keys.world_uuids, std::vector<std::string>{"uuid-1"});
  EXPECT_TRUE(backed_up_keys_of_manifest({}).addon_keys.empty());

  EXPECT_EQ(is_connected_status("connected"), "connected");
  EXPECT_EQ(is_connected_status("Connected"), std::nullopt);
  EXPECT_EQ(is_connected_status(std::nullopt), std::nullopt);
}

TEST(BackupContent, ShortIdsProgressAndMarkers) {
  EXPECT_EQ(short_content_id("ABC"), "ba7816bf8f01");
  EXPECT_EQ(short_content_id("abc"), "ba7816bf8f01");
  EXPECT_EQ(short_content_id(""), "e3b0c44298fc");
  EXPECT_EQ(short_content_id("\xC3\x84"), short_content_id("\xC3\xA4"));  // Ä and ä

  const std::vector<std::pair<double, std::uint32_t>> percents = {
      {-5, 0}, {100.4, 100}, {42.5, 43}, {std::nan(""), 0}, {1e9, 100}, {0.49, 0}};
  for (const auto& [percent, stored] : percents)
    EXPECT_EQ(progress_status("backup", "uploading", percent, 3, 7),
              (ByosProgressStatus{"backup", "uploading", stored, 3, 7}))
        << percent;

  // The schedule's markers come from the toolkit, in the local time zone.
  const char* saved = std::getenv("TZ");
  const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
  ::setenv("TZ", "UTC0", 1);
  ::tzset();
  using namespace std::chrono;
  EXPECT_EQ(local_week_marker(SystemTime(sys_days(2027y / January / 1) + 12h)), "2026-W53");
  EXPECT_EQ(local_week_marker(SystemTime(sys_days(2027y / January / 3) + 12h)), "2026-W53");
  EXPECT_EQ(local_week_marker(SystemTime(sys_days(2024y / December / 30) + 12h)), "2025-W01");
  if (previous) ::setenv("TZ", previous->c_str(), 1);
  else ::unsetenv("TZ");
  ::tzset();
}

TEST(BackupContent, TheSelectionIsReadThroughTheSettingsPort) {
  ByosSettingsPort port;
  port.store_byos_item_scope({"Selected", {"a", "a", "b"}, {"c"}, {"d"}});
  auto selection = backup_runtime_snapshot(port);
  EXPECT_FALSE(selection.selected_scope);
  EXPECT_EQ(selection.selected, (std::unordered_set<std::string>{"a", "b"}));
  EXPECT_EQ(selection.included, (std::unordered_set<std::string>{"c"}));
  EXPECT_EQ(selection.excluded, (std::unordered_set<std::string>{"d"}));
  port.store_byos_item_scope({"selected", {}, {}, {}});
  EXPECT_TRUE(backup_runtime_snapshot(port).selected_scope);

  // Inside the application the settings record holds the selection.
  TempDir dir;
  auto settings = load_settings(dir.path());
  ASSERT_TRUE(settings->set_setting_value("byosItemScope", "selected"));
  ASSERT_TRUE(settings->set_setting_value("byosSelectedItems", Json::array({"x", "x"})));
  ASSERT_TRUE(settings->set_setting_value("byosExcludedItems", Json::array({"y"})));
  ByosSettingsPort attached(settings);
  attached.store_byos_item_scope({"all", {"ignored"}, {}, {}});
  auto read = backup_runtime_snapshot(attached);
  EXPECT_TRUE(read.selected_scope);
  EXPECT_EQ(read.selected, (std::unordered_set<std::string>{"x"}));
  EXPECT_EQ(read.excluded, (std::unordered_set<std::string>{"y"}));
  EXPECT_TRUE(read.included.empty());
}

}  // namespace
}  // namespace tessaline::backup
