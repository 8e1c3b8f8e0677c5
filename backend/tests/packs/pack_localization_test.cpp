#include <gtest/gtest.h>

#include <fstream>

#include "packs/pack_localization.hpp"
#include "support/game_json.hpp"
#include "support/hostile_input.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

using Paths = std::vector<std::string>;

Paths group(const std::string& lang, const std::string& region) {
  std::string lower = region;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {"texts/" + lang + "_" + region + ".lang", "texts/" + lang + "_" + lower + ".lang",
          "texts/" + lang + "-" + region + ".lang", "texts/" + lang + "-" + lower + ".lang"};
}

Paths join(std::initializer_list<Paths> parts) {
  Paths out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

const Paths kEnglish = {"texts/en_US.lang", "texts/en_GB.lang", "texts/en.lang"};

void write_creating_folders(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(LanguageCandidates, FollowTheTagThenDefaultRegionsThenEnglish) {
  const std::pair<const char*, Paths> cases[] = {
      {"fr_CA", join({group("fr", "CA"), group("fr", "FR"), {"texts/fr.lang"}, kEnglish})},
      {"de-AT", join({group("de", "AT"), group("de", "DE"), {"texts/de.lang"}, kEnglish})},
      {"en-US", join({group("en", "US"), group("en", "GB"), {"texts/en.lang"}})},
      {"zh-Hant-TW", join({group("zh", "TW"), group("zh", "CN"), {"texts/zh.lang"}, kEnglish})},
      {"es-419", join({{"texts/es_419.lang", "texts/es-419.lang"}, group("es", "ES"), group("es", "MX"),
                       {"texts/es.lang"}, kEnglish})},
      {"fil-PH", join({group("fil", "PH"), {"texts/fil.lang"}, kEnglish})},
      {" PT_br ", join({group("pt", "BR"), group("pt", "PT"), {"texts/pt.lang"}, kEnglish})},
      {"ja", join({group("ja", "JP"), {"texts/ja.lang"}, kEnglish})},
      {"nl", join({{"texts/nl.lang"}, kEnglish})},
      {"e1", kEnglish},
      {"x", kEnglish},
      {"12-34", kEnglish},
      {"-", kEnglish},
  };
  for (const auto& [tag, expected] : cases) EXPECT_EQ(lang_file_candidates_for_tag(tag), expected) << tag;
}

TEST(LanguageCandidates, LanguageComesFromArgumentConfigSystemThenDefault) {
  TempDir dir;
  const fs::path config = dir.path() / "config.json";
  const fs::path missing = dir.path() / "missing.json";
  write_creating_folders(config, R"({"theme": "dark", "language": " pt-BR "})");
  const LanguageSources configured{config, {"de-AT"}};

  // A given language wins; "system" skips config.json; blank falls through to it.
  EXPECT_EQ(pack_lang_file_candidates("fr_CA", configured), lang_file_candidates_for_tag("fr_CA"));
  EXPECT_EQ(pack_lang_file_candidates(" SYSTEM ", configured), lang_file_candidates_for_tag("de-AT"));
  EXPECT_EQ(pack_lang_file_candidates("  ", configured), lang_file_candidates_for_tag("pt-BR"));
  EXPECT_EQ(pack_lang_file_candidates(std::nullopt, configured), lang_file_candidates_for_tag("pt-BR"));

  const std::pair<const char*, std::string> unusable_configs[] = {
      {"system", R"({"language": "System"})"},
      {"empty", R"({"language": ""})"},
      {"not a text", R"({"language": 5})"},
      {"not an object", R"(["fr"])"},
      {"not JSON", "language=fr"},
  };
  for (const auto& [name, text] : unusable_configs) {
    write_creating_folders(config, text);
    EXPECT_EQ(pack_lang_file_candidates(std::nullopt, configured), lang_file_candidates_for_tag("de-AT")) << name;
  }
  EXPECT_EQ(pack_lang_file_candidates(std::nullopt, LanguageSources{missing, {"de-AT"}}),
            lang_file_candidates_for_tag("de-AT"));
  EXPECT_EQ(pack_lang_file_candidates(std::nullopt, LanguageSources{missing, {}}), lang_file_candidates_for_tag("en-US"));
}

TEST(LanguageCandidates, DefaultConfigLivesInTheApplicationDataFolder) {
  TempDir dir;
  ScopedEnv env{{"APPDATA", dir.path().string()}, {"LANGUAGE", std::nullopt}, {"LC_ALL", std::nullopt},
                {"LC_MESSAGES", std::nullopt}, {"LANG", "C.UTF-8"}};
  write_creating_folders(dir.path() / "com.tessaline.app" / "config.json", R"({"language": "ko"})");
  EXPECT_EQ(pack_lang_file_candidates(std::nullopt), lang_file_candidates_for_tag("ko"));
  EXPECT_EQ(pack_lang_file_candidates("system"), lang_file_candidates_for_tag("en-US"));
}

TEST(LanguageCandidates, SystemLanguagesFromTheEnvironment) {
  struct Case {
    std::optional<std::string> language, lc_all, lc_messages, lang;
    Paths expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "de_AT.UTF-8", {"de_AT"}},
      {std::nullopt, std::nullopt, "fr_CA.UTF-8@euro", "de_AT.UTF-8", {"fr_CA"}},
      {std::nullopt, "es_419.UTF-8", "fr_CA.UTF-8", "de_AT.UTF-8", {"es_419"}},
      {"pt_BR:en::C", std::nullopt, std::nullopt, "de_DE.UTF-8", {"pt_BR", "en", "de_DE"}},
      // The C locale turns translations off, LANGUAGE included.
      {"pt_BR", "C", std::nullopt, "de_DE.UTF-8", {}},
      {std::nullopt, std::nullopt, std::nullopt, "POSIX", {}},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
  };
  for (const auto& c : cases) {
    ScopedEnv env{{"LANGUAGE", c.language}, {"LC_ALL", c.lc_all}, {"LC_MESSAGES", c.lc_messages}, {"LANG", c.lang}};
    EXPECT_EQ(system_preferred_languages(), c.expected) << c.lang.value_or("(unset)");
  }
}

TEST(LangFiles, ParseKeepsOnlyKeyValueLines) {
  const std::string text =
      "\xEF\xBB\xBF"
      "## Pack texts\r\n"
      "pack.name=My Pack\t## shown in menus\r\n"
      "\r\n"
      "  pack.description = A pack = with equals  \r\n"
      "key==value\n"
      "=value\n"
      "key.empty=\n"
      "; semicolon=comment\n"
      "// slashes=comment\n"
      "no equals sign\n"
      "dup=first\n"
      "dup=second\r\r\n"
      "last=no line break";
  const LanguageMap expected = {
      {"pack.name", "My Pack\t## shown in menus"},
      {"pack.description", "A pack = with equals"},
      {"key", "=value"},
      {"dup", "second"},
      {"last", "no line break"},
  };
  EXPECT_EQ(parse_lang_file(text), expected);
}

TEST(LangFiles, HostileTextGivesOnlyWholeNonEmptyPairs) {
  const std::vector<std::string> seeds = {"\xEF\xBB\xBFpack.name=A\r\n# c\n=x\nk==v\n", "a=b\n\n;c=d\n// e=f\n g = h \t"};
  testing::for_each_hostile_input(seeds, 5000, 5103, [](const std::string& input) {
    for (const auto& [key, value] : parse_lang_file(input)) {
      ASSERT_FALSE(key.empty()) << input;
      ASSERT_FALSE(value.empty()) << input;
      ASSERT_EQ(key.find('\n'), std::string::npos) << input;
      ASSERT_EQ(value.find('\n'), std::string::npos) << input;
    }
  });
}

TEST(LangFiles, KeysPastTheLimitAreIgnoredButKnownKeysStillChange) {
  // Short distinct lines: a few bytes each in the file, a map entry each when read.
  std::string text = "pack.name=First\n";
  for (std::size_t i = 1; i < kLangKeyLimit + 10; ++i) text += "k" + std::to_string(i) + "=v\n";
  text += "pack.name=Last\n";
  const LanguageMap map = parse_lang_file(text);
  EXPECT_EQ(map.size(), kLangKeyLimit);
  EXPECT_EQ(map.at("pack.name"), "Last");
  EXPECT_TRUE(map.contains("k" + std::to_string(kLangKeyLimit - 1)));
  EXPECT_FALSE(map.contains("k" + std::to_string(kLangKeyLimit)));
}

TEST(LangFiles, RelativePathsAndTheTextsFolderTest) {
  EXPECT_EQ(normalize_pack_relative_path("././texts\\en_US.lang\t"), "texts/en_US.lang");
  const std::pair<const char*, bool> cases[] = {
      {"texts/en_US.lang", true},  {"TEXTS/EN_US.LANG", true}, {"texts/sub/en_US.lang", false},
      {"texts/en_US.txt", false},  {"other/en_US.lang", false}, {"texts/.lang", true},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(is_lang_entry_path(path), expected) << path;
}

class PackLangMaps : public ::testing::Test {
 protected:
  fs::path pack(const std::vector<std::pair<std::string, std::string>>& files) {
    fs::path folder = dir_.path() / ("pack" + std::to_string(++count_));
    fs::create_directories(folder);
    for (const auto& [name, text] : files) write_creating_folders(folder / name, text);
    return folder;
  }
  std::vector<std::string> names_of(const std::optional<std::vector<LanguageMap>>& maps) {
    std::vector<std::string> out;
    if (maps)
      for (const auto& map : *maps) out.push_back(map.count("id") ? map.at("id") : "?");
    return out;
  }

  TempDir dir_;
  int count_ = 0;
};

TEST_F(PackLangMaps, PreferredFilesFirstThenEveryOtherAsLastResort) {
  const fs::path folder = pack({
      {"texts/zz_ZZ.lang", "id=zz\nonly.zz=Zed"},
      {"texts/EN_US.LANG", "id=en_US\npack.name=English name"},
      {"texts/fr_FR.lang", "id=fr\npack.name=Nom"},
      {"texts/de_DE.lang", "id=de"},
      {"texts/empty.lang", "# nothing here\n"},
      {"texts/latin1.lang", "id=latin\xe9"},
      {"texts/sub/fr_CA.lang", "id=nested"},
      {"texts/languages.json", "[\"fr_FR\"]"},
  });
  auto maps = load_pack_lang_maps_for(folder, lang_file_candidates_for_tag("fr-CA"));
  EXPECT_EQ(names_of(maps), (std::vector<std::string>{"fr", "en_US", "de", "zz"}));
  ASSERT_TRUE(maps.has_value());
  EXPECT_EQ(resolve_lang_text("pack.name", *maps), "Nom");
  EXPECT_EQ(resolve_lang_text("only.zz", *maps), "Zed");

  EXPECT_EQ(names_of(load_pack_lang_maps_for(folder, kEnglish)), (std::vector<std::string>{"en_US", "de", "fr", "zz"}));
  EXPECT_EQ(names_of(load_pack_lang_maps(folder, "en-GB")), (std::vector<std::string>{"en_US", "de", "fr", "zz"}));
}

TEST_F(PackLangMaps, PackInAnotherLanguageStillResolves) {
  auto maps = load_pack_lang_maps_for(pack({{"texts/fr_FR.lang", "pack.name=Mon pack"}}), kEnglish);
  ASSERT_TRUE(maps.has_value());
  EXPECT_EQ(resolve_lang_text("pack.name", *maps), "Mon pack");
}

TEST_F(PackLangMaps, NothingReadableIsAbsent) {
  EXPECT_FALSE(load_pack_lang_maps_for(pack({}), kEnglish).has_value());
  EXPECT_FALSE(load_pack_lang_maps_for(pack({{"texts/en_US.lang", "# only comments"}}), kEnglish).has_value());
  EXPECT_FALSE(load_pack_lang_maps_for(dir_.path() / "no_such_pack", kEnglish).has_value());
}

TEST_F(PackLangMaps, ResolvingTextsReadsTheFilesOneAtATimeAndStopsWhenAllAreFound) {
  const fs::path folder = pack({
      {"texts/en_US.lang", "pack.name=English\n%both%=Verbatim\nshared=From English"},
      {"texts/de_DE.lang", "pack.description=Beschreibung\nboth=Stripped\nshared=Aus Deutsch\n%late%=Late verbatim"},
      {"texts/fr_FR.lang", "late=Tard\nonly.fr=Seulement"},
  });
  auto budget = std::make_shared<MemoryBudget>(1u << 20);
  int files_read = 0;
  budget->on_taken([&](std::uint64_t) { ++files_read; });
  use_game_file_budget(budget);
  const auto maps = load_pack_lang_maps_for(folder, kEnglish);
  ASSERT_TRUE(maps);
  const std::vector<std::vector<std::string>> cases = {
      {"pack.name"},
      {"pack.name", "shared", "%both%"},
      {"pack.description", "%late%", "%only.fr%", "missing.key", "", "  ", "%"},
  };
  for (const auto& texts : cases) {
    files_read = 0;
    EXPECT_EQ(resolve_pack_lang_texts(folder, kEnglish, texts), resolve_lang_texts(texts, *maps)) << texts[0];
  }
  // The last case needed every file; the first found all in the first one.
  EXPECT_EQ(files_read, 3);
  files_read = 0;
  EXPECT_EQ(resolve_pack_lang_texts(folder, kEnglish, {"pack.name", "shared"}),
            (std::vector<std::string>{"English", "From English"}));
  EXPECT_EQ(files_read, 1);
  EXPECT_EQ(resolve_pack_lang_texts(dir_.path() / "no_such_pack", kEnglish, {"pack.name"}),
            std::vector<std::string>{"pack.name"});
  use_game_file_budget(nullptr);
  EXPECT_EQ(budget->used(), 0u);
}

TEST(ResolveLangText, KeysWithAndWithoutPercentSigns) {
  const std::vector<LanguageMap> maps = {
      {{"pack.name", "First"}, {"%both%", "Verbatim in first"}, {"%lead", "Lead kept"}},
      {{"%pack.name%", "Verbatim in second"}, {"pack.description", "Described"}, {"both", "Stripped"}},
  };
  const std::pair<const char*, const char*> cases[] = {
      {"pack.name", "First"},
      // The key as written comes before its stripped forms, whichever map holds it.
      {"%pack.name%", "Verbatim in second"},
      {"%pack.description%", "Described"},
      {"  pack.description\t", "Described"},
      {"%both%", "Verbatim in first"},
      {"%lead%", "Lead kept"},
      {"%", "%"},
      {"%%", "%%"},
      {"  missing.key ", "  missing.key "},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(resolve_lang_text(input, maps), expected) << input;
  EXPECT_EQ(resolve_lang_texts({"%pack.description%", "plain"}, maps), (std::vector<std::string>{"Described", "plain"}));
}

TEST(LangKeyTest, KeysAreDottedPercentOrSingleWords) {
  const std::pair<const char*, bool> cases[] = {
      {"pack.name", true},     {"%pack.name%", true}, {"  pack.name\t", true}, {"MyPack", true},
      {"my-pack_2", true},     {"%x", true},          {"My Pack", false},       {"Pack!", false},
      {"a. b", false},         {"", false},           {"   ", false},           {"Café", false},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(looks_like_lang_key(input), expected) << input;
}

}  // namespace
}  // namespace tessaline
