// The local catalogue query on a seeded 50,000-project catalogue, against SQLite in memory with
// the same rows (lower-cased name and description columns, indexes for the three orders, the
// same filter in SQL with a registered function for the random key), and an FTS5 trigram table
// for information. Also the index build against SQLite's load, and the index's memory.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <new>

#include "catalog_fixture.hpp"
#include "marketplace/catalog_index.hpp"
#include "marketplace/catalog_integrity.hpp"
#include "marketplace/catalog_query.hpp"
#include "marketplace/catalog_state.hpp"
#include "marketplace/catalog_store.hpp"
#include "ratio_reporter.hpp"
#include "support/text.hpp"

// ------------------------------------------------------------------ allocation tracking

namespace {
std::atomic<std::int64_t> g_live{0};
std::atomic<std::int64_t> g_peak{0};

void* tracked_alloc(std::size_t size, std::size_t align = 0) {
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (size + align - 1) / align * align)
                                              : std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  const auto now = g_live.fetch_add(static_cast<std::int64_t>(malloc_usable_size(p))) +
                   static_cast<std::int64_t>(malloc_usable_size(p));
  auto peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void tracked_free(void* p) {
  if (!p) return;
  g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) { return tracked_alloc(size); }
void* operator new[](std::size_t size) { return tracked_alloc(size); }
void* operator new(std::size_t size, std::align_val_t align) { return tracked_alloc(size, std::size_t(align)); }
void* operator new[](std::size_t size, std::align_val_t align) { return tracked_alloc(size, std::size_t(align)); }
void operator delete(void* p) noexcept { tracked_free(p); }
void operator delete[](void* p) noexcept { tracked_free(p); }
void operator delete(void* p, std::size_t) noexcept { tracked_free(p); }
void operator delete[](void* p, std::size_t) noexcept { tracked_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { tracked_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { tracked_free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { tracked_free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { tracked_free(p); }

namespace tessaline {
namespace {

using namespace marketplace;

std::string lower(std::string_view text) { return text::to_lower(text); }

// ------------------------------------------------------------------ the SQLite reference

void random_key_function(sqlite3_context* context, int, sqlite3_value** values) {
  const auto* id = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
  const int length = sqlite3_value_bytes(values[0]);
  const auto seed = static_cast<std::uint32_t>(sqlite3_value_int64(values[1]));
  sqlite3_result_int64(context, catalog_random_key(std::string_view(id ? id : "", length), seed));
}

void check(int status, sqlite3* db) {
  if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
}

class SqliteCatalog {
 public:
  explicit SqliteCatalog(const std::vector<CatalogProject>& input, bool fts = false) {
    check(sqlite3_open(":memory:", &db_), db_);
    exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    check(sqlite3_create_function(db_, "rkey", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &random_key_function,
                                  nullptr, nullptr),
          db_);
    exec("CREATE TABLE p (pos INTEGER PRIMARY KEY, id TEXT, name TEXT, description TEXT, lname TEXT, ldesc TEXT,"
         " class_name TEXT, class_id INTEGER, cats TEXT, downloads INTEGER, updated INTEGER, newest INTEGER)");
    if (fts) exec("CREATE VIRTUAL TABLE f USING fts5(lname, ldesc, tokenize='trigram', content='')");

    // The same preparation as the index: id order, lower-cased texts, date keys.
    projects_ = input;
    auto& projects = projects_;
    sort_catalog_projects(projects);
    const auto updated = catalog_updated_keys(projects);
    const auto newest = catalog_newest_keys(projects, updated);
    const auto lnames = lowercase_project_names(projects);
    const auto ldescs = lowercase_project_descriptions(projects);
    exec("BEGIN");
    sqlite3_stmt* insert = prepare("INSERT INTO p VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* insert_fts = fts ? prepare("INSERT INTO f (rowid, lname, ldesc) VALUES (?,?,?)") : nullptr;
    for (std::size_t i = 0; i < projects.size(); ++i) {
      const auto& p = projects[i];
      const std::string_view lname = lnames[i];
      const std::string_view ldesc = ldescs[i];
      std::string cats = "\x1f";
      for (const auto& c : p.categories) cats += c + "\x1f";
      sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(i));
      bind_text(insert, 2, p.id);
      bind_text(insert, 3, p.name);
      bind_text(insert, 4, p.description);
      bind_text(insert, 5, lname);
      bind_text(insert, 6, ldesc);
      if (p.class_name) bind_text(insert, 7, *p.class_name);
      else sqlite3_bind_null(insert, 7);
      if (p.class_id) sqlite3_bind_int64(insert, 8, *p.class_id);
      else sqlite3_bind_null(insert, 8);
      bind_text(insert, 9, cats);
      sqlite3_bind_int64(insert, 10, static_cast<sqlite3_int64>(p.downloads_count));
      sqlite3_bind_int64(insert, 11, updated[i]);
      sqlite3_bind_int64(insert, 12, newest[i]);
      check(sqlite3_step(insert), db_);
      sqlite3_reset(insert);
      if (insert_fts) {
        sqlite3_bind_int64(insert_fts, 1, static_cast<sqlite3_int64>(i));
        bind_text(insert_fts, 2, lname);
        bind_text(insert_fts, 3, ldesc);
        check(sqlite3_step(insert_fts), db_);
        sqlite3_reset(insert_fts);
      }
    }
    sqlite3_finalize(insert);
    if (insert_fts) sqlite3_finalize(insert_fts);
    exec("CREATE INDEX by_downloads ON p (downloads DESC, pos)");
    exec("CREATE INDEX by_updated ON p (updated DESC, pos)");
    exec("CREATE INDEX by_newest ON p (newest DESC, pos)");
    exec("COMMIT");
  }
  ~SqliteCatalog() { sqlite3_close(db_); }

  struct Answer {
    std::uint64_t total = 0;
    std::vector<std::string> ids;
  };

  // The same filter and order as the local query, as SQL.
  Answer page(const MarketplaceProjectsQuery& q) {
    const std::string search = lower(text::trim(q.search));
    const std::string category = lower(text::trim(q.category));
    std::string where = "1";
    if (!search.empty()) where += " AND (instr(lname, :s) > 0 OR instr(ldesc, :s) > 0)";
    auto has = [](std::initializer_list<const char*> names) {
      std::string out;
      for (const char* n : names) out += std::string(out.empty() ? "" : " OR ") + "instr(cats, '\x1f" + n + "\x1f') > 0";
      return out;
    };
    if (category == "addon") where += " AND (class_id = 4984 OR lower(class_name) = 'addons')";
    if (category == "world")
      where += " AND (class_id = 6913 OR lower(class_name) IN ('worlds', 'maps') OR " +
               has({"Map", "Maps", "World", "Worlds"}) + ")";
    if (category == "texture")
      where += " AND (class_id = 6929 OR lower(class_name) = 'texture packs' OR " +
               has({"Shader", "Shaders", "Texture Pack", "Texture Packs", "Resource Pack", "Resource Packs"}) + ")";
    if (category == "script")
      where += " AND (lower(class_name) IN ('scripts', 'scripting') OR " + has({"Script", "Scripts", "Scripting"}) + ")";
    if (category == "skin")
      where += " AND (lower(class_name) = 'skins' OR " + has({"Skin", "Skins", "Skin Pack", "Skin Packs"}) + ")";
    std::string order = "downloads DESC, pos";
    if (q.sort_by == "updated") order = "updated DESC, pos";
    if (q.sort_by == "newest") order = "newest DESC, pos";
    if (q.sort_by == "random") order = "rkey(id, :seed), pos";

    Answer answer;
    sqlite3_stmt* count = statement("SELECT count(*) FROM p WHERE " + where);
    bind_query(count, search, q);
    check(sqlite3_step(count), db_);
    answer.total = static_cast<std::uint64_t>(sqlite3_column_int64(count, 0));
    sqlite3_reset(count);

    // The page's reply objects are made as the local query makes them.
    sqlite3_stmt* rows = statement("SELECT id, pos FROM p WHERE " + where + " ORDER BY " + order +
                                   " LIMIT :limit OFFSET :offset");
    bind_query(rows, search, q);
    sqlite3_bind_int64(rows, sqlite3_bind_parameter_index(rows, ":limit"), q.page_size);
    sqlite3_bind_int64(rows, sqlite3_bind_parameter_index(rows, ":offset"),
                       static_cast<sqlite3_int64>(std::max<std::uint32_t>(q.page, 1) - 1) * q.page_size);
    while (sqlite3_step(rows) == SQLITE_ROW) {
      answer.ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(rows, 0)));
      benchmark::DoNotOptimize(catalog_project_to_json(projects_[sqlite3_column_int64(rows, 1)], clock_));
    }
    sqlite3_reset(rows);
    return answer;
  }

  std::uint64_t fts_count(const std::string& word) {
    sqlite3_stmt* s = statement("SELECT count(*) FROM f WHERE f MATCH :w");
    const std::string phrase = "\"" + word + "\"";
    bind_text(s, sqlite3_bind_parameter_index(s, ":w"), phrase);
    check(sqlite3_step(s), db_);
    auto n = static_cast<std::uint64_t>(sqlite3_column_int64(s, 0));
    sqlite3_reset(s);
    return n;
  }

 private:
  void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }
  sqlite3_stmt* prepare(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr), db_);
    return s;
  }
  // Statements are prepared once per text and kept, as an application would.
  sqlite3_stmt* statement(const std::string& sql) {
    auto& slot = statements_[sql];
    if (!slot) slot = std::shared_ptr<sqlite3_stmt>(prepare(sql), &sqlite3_finalize);
    sqlite3_clear_bindings(slot.get());
    return slot.get();
  }
  static void bind_text(sqlite3_stmt* s, int i, std::string_view v) {
    sqlite3_bind_text(s, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  static void bind_query(sqlite3_stmt* s, const std::string& search, const MarketplaceProjectsQuery& q) {
    if (int i = sqlite3_bind_parameter_index(s, ":s")) bind_text(s, i, search);
    if (int i = sqlite3_bind_parameter_index(s, ":seed")) sqlite3_bind_int64(s, i, q.seed.value_or(0));
  }

  sqlite3* db_ = nullptr;
  std::vector<CatalogProject> projects_;  // in id order: row `pos` is projects_[pos]
  FakeClock clock_;
  std::map<std::string, std::shared_ptr<sqlite3_stmt>> statements_;
};

// ------------------------------------------------------------------ cases

struct Fixture {
  std::vector<CatalogProject> projects = bench::generate_catalog(50'000);
  CatalogIndex index = build_catalog_index(projects, 1);
  SqliteCatalog sqlite{projects};
  FakeClock clock;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Case {
  const char* name;
  MarketplaceProjectsQuery query;
  bool search;  // a search case, held to the 0.6 goal
};

const std::vector<Case>& cases() {
  static const std::vector<Case> list = {
      {"NoSearchPage1", {.page = 1}, false},
      {"NoSearchPage300", {.page = 300}, false},
      {"Category", {.category = "texture", .page = 2}, false},
      {"CommonWord", {.search = "castle", .sort_by = "updated"}, true},
      {"RareWord", {.search = "zx919q1"}, true},
      {"TwoLetters", {.search = "ca", .sort_by = "newest", .page = 3}, true},
      {"RandomWithSearch", {.search = " Dragon ", .sort_by = "random", .seed = 12345, .page = 2}, true},
  };
  return list;
}

void Ours(benchmark::State& state, const Case& c) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(local_marketplace_page(f.index, c.query, f.clock));
}

void Sqlite(benchmark::State& state, const Case& c) {
  auto& f = fixture();
  for (auto _ : state) benchmark::DoNotOptimize(f.sqlite.page(c.query));
}

void BuildIndex(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CatalogProject> copy = f.projects;
    state.ResumeTiming();
    benchmark::DoNotOptimize(build_catalog_index(std::move(copy), 1));
  }
}

void SqliteLoad(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) SqliteCatalog loaded(f.projects);
}

void Fts5TrigramLoad(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) SqliteCatalog loaded(f.projects, true);
}

void Fts5TrigramCommonWord(benchmark::State& state) {
  auto& f = fixture();
  static SqliteCatalog fts(f.projects, true);
  for (auto _ : state) benchmark::DoNotOptimize(fts.fts_count("castle"));
}

bool same_answers() {
  auto& f = fixture();
  bool same = true;
  for (const auto& c : cases()) {
    auto ours = local_marketplace_page(f.index, c.query, f.clock);
    auto theirs = f.sqlite.page(c.query);
    std::vector<std::string> ids;
    for (const auto& p : ours.projects) ids.push_back(p["id"].get<std::string>());
    std::cout << c.name << ": total " << ours.total << ", page of " << ids.size() << "\n";
    if (ours.total != theirs.total || ids != theirs.ids) {
      std::cout << "  differs from SQLite: total " << theirs.total << ", page of " << theirs.ids.size() << "\n";
      same = false;
    }
  }
  return same;
}

// A line of /proc/self/status in KiB ("VmRSS:", "VmHWM:").
long status_kib(std::string_view name) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(name)) return std::atol(line.c_str() + name.size());
  return 0;
}

// Starts the peak resident memory afresh; false when the system does not allow it.
bool reset_peak_rss() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

void memory_report() {
  auto& f = fixture();
  const auto file = std::filesystem::temp_directory_path() / ("catalog_query_bench_" + std::to_string(::getpid()) + ".json");
  StoredCatalog stored{.schema_version = 1, .version = 1, .checksum = catalog_checksum(f.projects), .projects = f.projects};
  // The save, as an update writes the catalogue it installs: what it holds beyond the projects.
  {
    give_back_freed_memory();
    const long rss_before = status_kib("VmRSS:");
    const bool peak_reset = reset_peak_rss();
    const std::int64_t before = g_live.load();
    g_peak.store(before);
    if (!save_catalog(file, stored)) throw std::runtime_error("cannot write the catalogue file");
    const double heap_peak = static_cast<double>(g_peak.load() - before);
    const double rss_peak = static_cast<double>(status_kib("VmHWM:") - rss_before) * 1024.0;
    const double size = static_cast<double>(std::filesystem::file_size(file));
    std::cout << "save_catalog of " << stored.projects.size() << " projects, " << size / (1024.0 * 1024.0)
              << " MiB: peak heap beyond the projects " << heap_peak / (1024.0 * 1024.0) << " MiB = " << heap_peak / size
              << "x";
    if (peak_reset)
      std::cout << ", peak resident memory (RSS) beyond them " << rss_peak / (1024.0 * 1024.0)
                << " MiB = " << rss_peak / size << "x";
    std::cout << "\n";
  }
  stored = {};
  const double file_size = static_cast<double>(std::filesystem::file_size(file));

  // The load alone, as a start reads the saved file: what it holds at its peak beyond what was
  // held before, against the file's size.
  {
    give_back_freed_memory();
    const long rss_before = status_kib("VmRSS:");
    const bool peak_reset = reset_peak_rss();
    const std::int64_t before = g_live.load();
    g_peak.store(before);
    std::size_t loaded = 0;
    {
      auto saved = load_saved_catalog(file);
      if (!saved) throw std::runtime_error("the catalogue file did not load");
      loaded = saved->projects.size();
    }
    const double heap_peak = static_cast<double>(g_peak.load() - before);
    const double rss_peak = static_cast<double>(status_kib("VmHWM:") - rss_before) * 1024.0;
    std::cout << "load_saved_catalog of " << loaded << " projects, " << file_size / (1024.0 * 1024.0)
              << " MiB: peak heap " << heap_peak / (1024.0 * 1024.0) << " MiB = " << heap_peak / file_size << "x";
    if (peak_reset)
      std::cout << ", peak resident memory (RSS) " << rss_peak / (1024.0 * 1024.0) << " MiB = " << rss_peak / file_size
                << "x (goal at most 2.5x)";
    std::cout << "\n";
  }

  give_back_freed_memory();
  const long rss_before = status_kib("VmRSS:");
  const bool peak_reset = reset_peak_rss();
  const std::int64_t before = g_live.load();
  g_peak.store(before);
  std::shared_ptr<const CatalogIndex> index;
  {
    auto saved = load_saved_catalog(file);  // as the first use does: load, build, give back
    if (!saved) throw std::runtime_error("the catalogue file did not load");
    index = std::make_shared<const CatalogIndex>(build_catalog_index(std::move(saved->projects), saved->version));
  }
  give_back_freed_memory();
  const double peak = static_cast<double>(g_peak.load() - before);
  const double resident = static_cast<double>(g_live.load() - before);
  const double rss = static_cast<double>(status_kib("VmRSS:") - rss_before) * 1024.0;
  const double rss_peak = static_cast<double>(status_kib("VmHWM:") - rss_before) * 1024.0;
  std::filesystem::remove(file);
  std::cout << "marketplace-catalog.json: " << file_size / 1e6 << " MB\n"
            << "index resident (heap): " << resident / 1e6 << " MB = " << resident / file_size << "x (goal at most 3x)\n"
            << "resident memory (RSS) the load added: " << rss / 1e6 << " MB = " << rss / file_size
            << "x (goal at most 3x)\n"
            << "peak during load and build (heap): " << peak / 1e6 << " MB = " << peak / file_size << "x\n";
  if (peak_reset)
    std::cout << "peak resident memory (RSS) during load and build: " << rss_peak / 1e6 << " MB = " << rss_peak / file_size
              << "x\n";
}

}  // namespace
}  // namespace tessaline

int main(int argc, char** argv) {
  using namespace tessaline;
  benchmark::Initialize(&argc, argv);
  if (!same_answers()) {
    std::cerr << "the local query and SQLite disagree\n";
    return 1;
  }
  memory_report();
  for (const auto& c : cases()) {
    benchmark::RegisterBenchmark((std::string("Ours") + c.name).c_str(), Ours, c)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Sqlite") + c.name).c_str(), Sqlite, c)->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("BuildIndex", BuildIndex)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SqliteLoad", SqliteLoad)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Fts5TrigramLoad", Fts5TrigramLoad)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Fts5TrigramCommonWord", Fts5TrigramCommonWord)->Unit(benchmark::kMicrosecond);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const auto& c : cases()) {
    if (const auto ratio = reporter.ratio(std::string("Ours") + c.name, std::string("Sqlite") + c.name))
      std::cout << c.name << ": ours / SQLite = " << *ratio << (c.search ? " (goal at most 0.6)" : "") << "\n";
  }
  if (const auto ratio = reporter.ratio("BuildIndex", "SqliteLoad"))
    std::cout << "build_catalog_index / SQLite load = " << *ratio << " (goal at most 1.0)\n";
  benchmark::Shutdown();
  return 0;
}
