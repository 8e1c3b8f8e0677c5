// Sound bank streams through the local-file scheme: each stream of a file version is decoded
// once, every request gets the same bytes, and byte ranges of separate requests join into the
// whole file. The cache itself: eviction by size and one decode for requests that overlap.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <fmt/format.h>

#include "packs/fsb_decoder.hpp"
#include "shell/local_file.hpp"
#include "shell/sound_bank_cache.hpp"
#include "support/files.hpp"
#include "support/fsb_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// Counts the decodes that reach the real decoder.
class CountingDecoder final : public SoundBankDecoder {
 public:
  explicit CountingDecoder(std::atomic<int>& count) : count_(count) {}
  Result<std::uint64_t> choose(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) override {
    return choose_fsb_stream(bank, stream);
  }
  Result<DecodedAudio> decode(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) override {
    ++count_;
    return decode_fsb_stream(bank, stream);
  }

 private:
  std::atomic<int>& count_;
};

std::string vorbis_bank(double seconds, double pitch) {
  constexpr long kRate = 44100;
  const auto frames = static_cast<std::size_t>(seconds * kRate);
  auto samples = testing::tone(2, frames, kRate / pitch);
  auto first = testing::encode_bank_vorbis(samples, kRate, 0.4f);
  auto second = testing::encode_bank_vorbis(testing::tone(2, frames / 2, kRate), kRate, 0.4f);
  testing::FixtureBank bank;
  bank.codec = 15;
  for (const auto* encoded : {&first, &second})
    bank.streams.push_back({.data = encoded->packets,
                            .rate = kRate,
                            .channels = 2,
                            .num_samples = encoded->num_samples,
                            .vorbis_setup_id = encoded->setup_id});
  return testing::write_fsb5(bank);
}

class SoundBankServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game = temp.path() / "com.mojang";
    bank = game / "resource_packs" / "Pack" / "sounds" / "music.fsb";
    testing::write_file(bank, vorbis_bank(3.0, 1.0));
    roots = local_file_roots(std::make_shared<FixedRootsProvider>(std::vector{game}).get(), std::nullopt);
  }

  LocalFileResponse get(SoundBankDecoder& decoder, const std::string& extra = "",
                        std::optional<std::string> range = std::nullopt) {
    LocalFileRequest request;
    request.uri = "local-file://localhost/file?path=" + bank.string() + extra;
    request.header = [range](std::string_view name) -> std::optional<std::string> {
      if (name == "Range") return range;
      return std::nullopt;
    };
    return serve_local_file(request, roots, &decoder);
  }

  CachingSoundBankDecoder fresh_cache() { return CachingSoundBankDecoder(std::make_unique<CountingDecoder>(decodes)); }

  TempDir temp;
  fs::path game, bank;
  std::vector<fs::path> roots;
  std::atomic<int> decodes {0};
};

TEST_F(SoundBankServeTest, AStreamIsDecodedOnceAndServedWithTheSameBytes) {
  auto cache = fresh_cache();
  auto first = get(cache);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.header("Content-Type"), "audio/ogg");
  auto again = get(cache);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(again.header("ETag"), first.header("ETag"));
  EXPECT_EQ(decodes, 1) << "the second request comes from the cache";

  // A new cache (another run of the program) decodes again and still writes the same file.
  auto other = fresh_cache();
  EXPECT_EQ(get(other).body, first.body);
  EXPECT_EQ(decodes, 2);

  auto second_stream = get(cache, "&stream=1");
  EXPECT_NE(second_stream.body, first.body);
  EXPECT_EQ(get(cache, "&stream=1").body, second_stream.body);
  EXPECT_EQ(decodes, 3);
  EXPECT_EQ(cache.kept_streams(), 2u);
}

TEST_F(SoundBankServeTest, IndexesThatFallBackToTheFirstStreamShareItsEntry) {
  auto cache = fresh_cache();
  const std::string first = get(cache).body;
  for (const char* extra : {"&stream=7", "&stream=8", "&stream=9", "&stream=0", "&stream=x"})
    EXPECT_EQ(get(cache, extra).body, first) << extra;
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(cache.kept_streams(), 1u);
  EXPECT_EQ(cache.kept_bytes(), first.size());
}

TEST_F(SoundBankServeTest, RangesOfSeparateRequestsJoinIntoAValidOggFile) {
  // Each range through its own cache: the halves come from two separate decodes.
  auto one = fresh_cache();
  auto two = fresh_cache();
  const std::string whole = get(one).body;
  ASSERT_GT(whole.size(), 10000u);
  const std::size_t cut = whole.size() / 2 + 1234;  // inside an Ogg page
  auto head = get(one, "", fmt::format("bytes=0-{}", cut - 1));
  auto tail = get(two, "", fmt::format("bytes={}-", cut));
  ASSERT_EQ(head.status, 206);
  ASSERT_EQ(tail.status, 206);
  EXPECT_EQ(tail.header("Content-Range"), fmt::format("bytes {}-{}/{}", cut, whole.size() - 1, whole.size()));
  const std::string joined = head.body + tail.body;
  EXPECT_EQ(joined, whole);

  const fs::path file = temp.path() / "joined.ogg";
  testing::write_file(file, joined);
  auto [output, status] = testing::run_command("ogginfo '" + file.string() + "'");
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
  EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
  EXPECT_NE(output.find("Vorbis stream 1"), std::string::npos) << output;
  EXPECT_EQ(output.find("stream 2"), std::string::npos) << "one logical stream: " << output;
}

TEST_F(SoundBankServeTest, AChangedBankIsDecodedAgain) {
  auto cache = fresh_cache();
  const std::string before = get(cache).body;
  testing::write_file(bank, vorbis_bank(2.0, 2.0));
  fs::last_write_time(bank, fs::last_write_time(bank) + std::chrono::seconds(5));
  const std::string after = get(cache).body;
  EXPECT_EQ(decodes, 2);
  EXPECT_NE(after, before);
}

TEST_F(SoundBankServeTest, ABankThatDoesNotDecodeIsServedAsItIsEveryTime) {
  testing::write_file(bank, "FSB5 but nothing else");
  auto cache = fresh_cache();
  for (int i = 0; i < 2; ++i) {
    auto response = get(cache);
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(response.read_body(), "FSB5 but nothing else");
  }
  EXPECT_EQ(cache.kept_streams(), 0u) << "failures are not kept";
}

// A bank of three streams whose each stream is `size` bytes naming it, made after an optional
// pause.
class SizedDecoder final : public SoundBankDecoder {
 public:
  SizedDecoder(std::atomic<int>& count, std::size_t size, std::chrono::milliseconds pause = {})
      : count_(count), size_(size), pause_(pause) {}
  Result<std::uint64_t> choose(const SoundBankBytes&, std::optional<std::uint64_t> stream) override {
    return stream.value_or(0) < 3 ? stream.value_or(0) : 0;
  }
  Result<DecodedAudio> decode(const SoundBankBytes& bank, std::optional<std::uint64_t> stream) override {
    ++count_;
    std::this_thread::sleep_for(pause_);
    return DecodedAudio{std::string(size_, static_cast<char>('0' + *choose(bank, stream))), "audio/ogg"};
  }

 private:
  std::atomic<int>& count_;
  std::size_t size_;
  std::chrono::milliseconds pause_;
};

TEST(CachingSoundBankDecoder, KeepsTheRecentlyUsedStreamsWithinItsCapacity) {
  std::atomic<int> decodes {0};
  CachingSoundBankDecoder cache(std::make_unique<SizedDecoder>(decodes, 100), 250);
  const SoundBankFile file {"/packs/a.fsb", 10, 1};
  const MemoryBankBytes bank("bank");
  // The decodes a request costs: 0 when it is answered from what is kept.
  auto decodes_of = [&](const SoundBankFile& version, std::uint64_t stream) {
    const int before = decodes;
    EXPECT_TRUE(cache.decode_file(version, bank, stream));
    return decodes - before;
  };
  EXPECT_EQ(decodes_of(file, 0), 1);
  EXPECT_EQ(decodes_of(file, 1), 1);
  EXPECT_EQ(decodes_of(file, 0), 0);  // 0 is now the more recent
  EXPECT_EQ(decodes_of(file, 2), 1);
  EXPECT_EQ(cache.kept_bytes(), 200u);
  EXPECT_EQ(decodes_of(file, 0), 0);
  EXPECT_EQ(decodes_of(file, 2), 0);
  EXPECT_EQ(decodes_of(file, 1), 1) << "the least recently used went first";

  // Another version of the file is another bank; a stream larger than the cache is not kept.
  EXPECT_EQ(decodes_of({"/packs/a.fsb", 10, 2}, 1), 1);
  CachingSoundBankDecoder small(std::make_unique<SizedDecoder>(decodes, 300), 250);
  auto big = small.decode_file(file, bank, 0);
  ASSERT_TRUE(big);
  EXPECT_EQ((*big)->bytes.size(), 300u);
  EXPECT_EQ(small.kept_streams(), 0u);
}

TEST(CachingSoundBankDecoder, OverlappingRequestsShareOneDecode) {
  std::atomic<int> decodes {0};
  CachingSoundBankDecoder cache(std::make_unique<SizedDecoder>(decodes, 64, std::chrono::milliseconds(200)));
  const SoundBankFile file {"/packs/a.fsb", 10, 1};
  std::vector<std::shared_ptr<const DecodedAudio>> results(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      auto audio = cache.decode_file(file, MemoryBankBytes("bank"), std::nullopt);
      if (audio) results[i] = *audio;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(decodes, 1);
  for (const auto& audio : results) {
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio, results[0]);
  }
}

}  // namespace
}  // namespace tessaline
