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
#include "shell/byte_range.hpp"
#include "support/eventually.hpp"
#include "support/files.hpp"
#include "support/fsb_fixture.hpp"
#include "support/gate.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {
namespace fs = std::filesystem;

// The real decoder, counting the table reads and decodes that reach it.
class CountingDecoder final : public SoundBankDecoder {
 public:
  explicit CountingDecoder(std::atomic<int>& count, std::atomic<int>* tables = nullptr)
      : count_(count), tables_(tables) {}
  Result<std::uint64_t> tables_memory(const SoundBankBytes& bank) override { return real_.tables_memory(bank); }
  Result<std::shared_ptr<const SoundBankTables>> read_tables(const SoundBankBytes& bank) override {
    if (tables_) ++*tables_;
    return real_.read_tables(bank);
  }
  Result<SoundBankPlan> plan(const SoundBankTables& tables, std::optional<std::uint64_t> stream) override {
    return real_.plan(tables, stream);
  }
  Result<DecodedAudio> decode(const SoundBankTables& tables, const SoundBankBytes& bank,
                              std::optional<std::uint64_t> stream) override {
    ++count_;
    return real_.decode(tables, bank, stream);
  }

 private:
  FsbSoundBankDecoder real_;
  std::atomic<int>& count_;
  std::atomic<int>* tables_;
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
  EXPECT_EQ(again.read_body(), first.read_body());
  EXPECT_EQ(again.header("ETag"), first.header("ETag"));
  EXPECT_EQ(decodes, 1) << "the second request comes from the cache";

  // A new cache (another run of the program) decodes again and still writes the same file.
  auto other = fresh_cache();
  EXPECT_EQ(get(other).read_body(), first.read_body());
  EXPECT_EQ(decodes, 2);

  auto second_stream = get(cache, "&stream=1");
  EXPECT_NE(second_stream.read_body(), first.read_body());
  EXPECT_EQ(get(cache, "&stream=1").read_body(), second_stream.read_body());
  EXPECT_EQ(decodes, 3);
  EXPECT_EQ(cache.kept_streams(), 2u);
}

TEST_F(SoundBankServeTest, IndexesThatFallBackToTheFirstStreamShareItsEntry) {
  auto cache = fresh_cache();
  const std::string first = get(cache).read_body();
  for (const char* extra : {"&stream=7", "&stream=8", "&stream=9", "&stream=0", "&stream=x"})
    EXPECT_EQ(get(cache, extra).read_body(), first) << extra;
  EXPECT_EQ(decodes, 1);
  EXPECT_EQ(cache.kept_streams(), 1u);
  EXPECT_EQ(cache.kept_bytes(), first.size());
}

TEST_F(SoundBankServeTest, RangesOfSeparateRequestsJoinIntoAValidOggFile) {
  // Each range through its own cache: the halves come from two separate decodes.
  auto one = fresh_cache();
  auto two = fresh_cache();
  const std::string whole = get(one).read_body();
  ASSERT_GT(whole.size(), 10000u);
  const std::size_t cut = whole.size() / 2 + 1234;  // inside an Ogg page
  auto head = get(one, "", fmt::format("bytes=0-{}", cut - 1));
  auto tail = get(two, "", fmt::format("bytes={}-", cut));
  ASSERT_EQ(head.status, 206);
  ASSERT_EQ(tail.status, 206);
  EXPECT_EQ(tail.header("Content-Range"), fmt::format("bytes {}-{}/{}", cut, whole.size() - 1, whole.size()));
  const std::string joined = head.read_body() + tail.read_body();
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
  const std::string before = get(cache).read_body();
  testing::write_file(bank, vorbis_bank(2.0, 2.0));
  fs::last_write_time(bank, fs::last_write_time(bank) + std::chrono::seconds(5));
  const std::string after = get(cache).read_body();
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

std::string patterned(std::size_t size, int seed) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>((i * 31 + i / 253 + seed) & 0xFF);
  return out;
}

TEST_F(SoundBankServeTest, PcmStreamsGoOutFromTheBankFileWithoutBeingDecoded) {
  struct Bank {
    const char* name;
    std::uint32_t codec, flags;
  } banks[] = {{"Pcm16 with big-endian samples", 2, 1}, {"Pcm16", 2, 0}, {"Pcm8", 1, 0}};
  // Ranges from the start, inside the header, from an odd place of the samples (inside a pair),
  // across a block and at the end.
  const char* ranges[] = {nullptr, "bytes=0-0", "bytes=10-50", "bytes=45-", "bytes=44-65580", "bytes=-3"};
  for (const auto& b : banks) {
    testing::FixtureBank fixture;
    fixture.codec = b.codec;
    fixture.flags = b.flags;
    fixture.streams = {{.data = patterned(70001, 1), .channels = 2},
                       {.data = patterned(3, 2), .rate = 22050},
                       {.data = patterned(1000, 3), .rate = 44100}};
    const std::string bytes = testing::write_fsb5(fixture);
    testing::write_file(bank, bytes);
    auto cache = fresh_cache();
    for (std::uint64_t stream = 0; stream < 3; ++stream) {
      // The file the decoder makes of the stream in memory.
      const std::string wav = decode_fsb_stream(bytes, stream).value().bytes;
      for (const char* range : ranges) {
        auto response = get(cache, fmt::format("&stream={}", stream), range ? std::optional<std::string>(range) : std::nullopt);
        const auto part = range ? parse_byte_range(range, wav.size()) : std::pair<std::uint64_t, std::uint64_t>{0, wav.size() - 1};
        ASSERT_TRUE(part) << range;
        EXPECT_EQ(response.status, range ? 206 : 200) << b.name << " " << stream << " " << (range ? range : "");
        EXPECT_EQ(response.header("Content-Type"), "audio/wav");
        EXPECT_TRUE(response.body.empty());
        EXPECT_EQ(response.read_body(), wav.substr(part->first, part->second - part->first + 1))
            << b.name << ", stream " << stream << ", " << (range ? range : "whole");
      }
    }
    EXPECT_EQ(decodes, 0) << b.name;
    EXPECT_EQ(cache.kept_streams(), 0u) << "nothing of the samples is held";
  }
}

TEST_F(SoundBankServeTest, ABanksTablesAreReadOnceForAllItsStreams) {
  testing::FixtureBank fixture;
  fixture.codec = 2;
  for (int i = 0; i < 16; ++i) fixture.streams.push_back({.data = patterned(64, i), .name = fmt::format("s{}", i)});
  testing::write_file(bank, testing::write_fsb5(fixture));
  std::atomic<int> tables{0};
  CachingSoundBankDecoder cache(std::make_unique<CountingDecoder>(decodes, &tables));
  // One byte of each stream, asked at once as a page of previews does.
  std::vector<LocalFileResponse> answers(16);
  std::vector<std::thread> requests;
  for (std::size_t i = 0; i < answers.size(); ++i)
    requests.emplace_back([&, i] { answers[i] = get(cache, fmt::format("&stream={}", i), "bytes=0-0"); });
  for (auto& request : requests) request.join();
  for (const auto& answer : answers) {
    EXPECT_EQ(answer.status, 206);
    EXPECT_EQ(answer.read_body(), "R");
  }
  EXPECT_EQ(get(cache, "&stream=5", "bytes=44-").read_body(), patterned(64, 5));
  EXPECT_EQ(tables, 1);
  EXPECT_EQ(cache.kept_tables(), 1u);

  // Another version of the file has tables of its own.
  fixture.streams[5].data = patterned(64, 50);
  testing::write_file(bank, testing::write_fsb5(fixture));
  fs::last_write_time(bank, fs::last_write_time(bank) + std::chrono::seconds(5));
  EXPECT_EQ(get(cache, "&stream=5", "bytes=44-").read_body(), patterned(64, 50));
  EXPECT_EQ(tables, 2);
}

// A bank of three streams whose each stream is `size` bytes naming it, made after an optional
// pause.
class SizedDecoder final : public SoundBankDecoder {
 public:
  SizedDecoder(std::atomic<int>& count, std::size_t size, std::chrono::milliseconds pause = {})
      : count_(count), size_(size), pause_(pause) {}
  struct Tables final : SoundBankTables {
    std::size_t memory() const override { return 16; }
  };
  Result<std::uint64_t> tables_memory(const SoundBankBytes&) override { return 16; }
  Result<std::shared_ptr<const SoundBankTables>> read_tables(const SoundBankBytes&) override {
    return std::make_shared<const Tables>();
  }
  Result<SoundBankPlan> plan(const SoundBankTables&, std::optional<std::uint64_t> stream) override {
    return SoundBankPlan{.stream = index(stream), .mime = "audio/ogg", .decode_memory = size_};
  }
  Result<DecodedAudio> decode(const SoundBankTables&, const SoundBankBytes&, std::optional<std::uint64_t> stream) override {
    ++count_;
    std::this_thread::sleep_for(pause_);
    return DecodedAudio{std::string(size_, static_cast<char>('0' + index(stream))), "audio/ogg"};
  }

 private:
  static std::uint64_t index(std::optional<std::uint64_t> stream) { return stream.value_or(0) < 3 ? stream.value_or(0) : 0; }
  std::atomic<int>& count_;
  std::size_t size_;
  std::chrono::milliseconds pause_;
};

TEST(CachingSoundBankDecoder, KeepsTheRecentlyUsedStreamsWithinItsCapacity) {
  std::atomic<int> decodes {0};
  CachingSoundBankDecoder cache(std::make_unique<SizedDecoder>(decodes, 100), nullptr, 250);
  const FileVersion file {"/packs/a.fsb", 10, 1};
  const MemoryBankBytes bank("bank");
  // The decodes a request costs: 0 when it is answered from what is kept.
  auto decodes_of = [&](const FileVersion& version, std::uint64_t stream) {
    const int before = decodes;
    EXPECT_TRUE(cache.answer(version, bank, stream));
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
  CachingSoundBankDecoder small(std::make_unique<SizedDecoder>(decodes, 300), nullptr, 250);
  auto big = small.answer(file, bank, 0);
  ASSERT_TRUE(big);
  EXPECT_EQ(big->audio->bytes.size(), 300u);
  EXPECT_EQ(small.kept_streams(), 0u);
}

TEST(CachingSoundBankDecoder, OverlappingRequestsShareOneDecode) {
  std::atomic<int> decodes {0};
  CachingSoundBankDecoder cache(std::make_unique<SizedDecoder>(decodes, 64, std::chrono::milliseconds(200)));
  const FileVersion file {"/packs/a.fsb", 10, 1};
  std::vector<std::shared_ptr<const DecodedAudio>> results(4);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] {
      auto answer = cache.answer(file, MemoryBankBytes("bank"), std::nullopt);
      if (answer) results[i] = answer->audio;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(decodes, 1);
  for (const auto& audio : results) {
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(audio, results[0]);
  }
}

TEST(CachingSoundBankDecoder, DecodesWaitTheirTurnWithinTheBudget) {
  std::atomic<int> decodes {0};
  // Each decode holds 100 bytes: one at a time fits.
  auto budget = std::make_shared<MemoryBudget>(150);
  CachingSoundBankDecoder cache(std::make_unique<SizedDecoder>(decodes, 100), budget);
  testing::Gate gate;
  budget->on_taken([&](std::uint64_t bytes) {
    if (bytes == 100) gate.pass();
  });
  const FileVersion file {"/packs/a.fsb", 10, 1};
  std::vector<Result<SoundBankAnswer>> answers(3, fail("not answered"));
  std::vector<std::thread> requests;
  for (std::size_t i = 0; i < answers.size(); ++i)
    requests.emplace_back([&, i] { answers[i] = cache.answer(file, MemoryBankBytes("bank"), i); });
  ASSERT_TRUE(testing::eventually([&] { return gate.entered() == 1 && budget->waiting() == 2; }));
  gate.let_through();
  for (auto& request : requests) request.join();
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ASSERT_TRUE(answers[i]) << i;
    EXPECT_EQ(answers[i]->audio->bytes, std::string(100, static_cast<char>('0' + i)));
  }
  EXPECT_EQ(decodes, 3);
  EXPECT_EQ(budget->peak(), 100u) << "the decodes never ran side by side";
}

}  // namespace
}  // namespace tessaline
