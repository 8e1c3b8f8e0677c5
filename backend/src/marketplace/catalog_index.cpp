#include "marketplace/catalog_index.hpp"

#include <string.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>

#include "marketplace/catalog_integrity.hpp"
#include "support/text.hpp"
#include "support/time.hpp"

namespace tessaline::marketplace {

namespace {

std::string lower(std::string_view text) {
  // ASCII has no multi-character or context-dependent mappings: most texts skip ICU.
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text::ascii_lower(text);
  return text::to_lower(text);
}

template <class Key>
CatalogOrder descending_order(const std::vector<Key>& keys) {
  CatalogOrder order(keys.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return keys[a] > keys[b]; });
  return order;
}

// Which optional members a packed project has.
enum Present : std::uint8_t {
  kHasClassId = 1,
  kHasLatestDate = 2,
  kHasDateCreated = 4,
  kHasThumbnail = 8,
};

// A category list as one text: each name after its length in four bytes.
std::string joined_categories(const std::vector<std::string>& categories) {
  std::string out;
  for (const auto& name : categories) {
    const auto size = static_cast<std::uint32_t>(name.size());
    out.append(reinterpret_cast<const char*>(&size), sizeof size);
    out += name;
  }
  return out;
}

std::vector<std::string> split_categories(std::string_view joined) {
  std::vector<std::string> out;
  while (joined.size() >= sizeof(std::uint32_t)) {
    std::uint32_t size = 0;
    std::memcpy(&size, joined.data(), sizeof size);
    joined.remove_prefix(sizeof size);
    out.emplace_back(joined.substr(0, size));
    joined.remove_prefix(std::min<std::size_t>(size, joined.size()));
  }
  return out;
}

bool class_name_is(const CatalogProject& project, std::string_view name) {
  return project.class_name && text::ascii_iequals(*project.class_name, name);
}

bool categories_contain(const CatalogProject& project, std::initializer_list<std::string_view> names) {
  for (const auto& category : project.categories)
    for (std::string_view name : names)
      if (category == name) return true;
  return false;
}

// The texts at positions 0 … count−1, lower-cased.
template <class TextAt>
TextColumn lower_column(std::size_t count, TextAt text_at) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += std::string_view(text_at(i)).size();
  TextColumn column;
  column.reserve(count, bytes + bytes / 16);
  for (std::size_t i = 0; i < count; ++i) column.push_back(lower(text_at(i)));
  column.shrink_to_fit();
  return column;
}

}  // namespace

void TextColumn::shrink_to_fit() {
  bytes_.shrink_to_fit();
  starts_.shrink_to_fit();
}

void TextColumn::reserve(std::size_t count, std::size_t bytes) {
  starts_.reserve(count + 1);
  bytes_.reserve(bytes);
}

void TextColumn::push_back(std::string_view text) {
  bytes_.append(text);
  starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

std::vector<std::string> TextColumn::to_vector() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

void TextColumn::mark_containing(std::string_view needle, std::vector<char>& hits) const {
  const char* base = bytes_.data();
  const std::size_t total = bytes_.size();
  std::size_t entry = 0;
  std::size_t from = 0;
  while (!needle.empty() && from + needle.size() <= total) {
    const void* found = ::memmem(base + from, total - from, needle.data(), needle.size());
    if (!found) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - base);
    while (starts_[entry + 1] <= at) ++entry;
    if (at + needle.size() <= starts_[entry + 1]) {
      hits[entry] = 1;
      from = starts_[entry + 1];  // one hit is enough: on to the next text
    } else {
      from = at + 1;  // the piece runs into the next text
    }
  }
}

struct PackedProjects::Interner {
  std::unordered_map<std::string, std::uint32_t> numbers;
};

PackedProjects::PackedProjects() : interner_(std::make_unique<Interner>()) {}
PackedProjects::PackedProjects(PackedProjects&&) noexcept = default;
PackedProjects& PackedProjects::operator=(PackedProjects&&) noexcept = default;
PackedProjects::~PackedProjects() = default;

std::uint32_t PackedProjects::shared(std::string_view text) {
  if (!interner_) interner_ = std::make_unique<Interner>();
  auto [at, added] = interner_->numbers.try_emplace(std::string(text), static_cast<std::uint32_t>(shared_texts_.size()));
  if (added) shared_texts_.push_back(text);
  return at->second;
}

std::optional<std::string> PackedProjects::shared_text(std::uint32_t number) const {
  if (number == kAbsent) return std::nullopt;
  return std::string(shared_texts_[number]);
}

void PackedProjects::reserve(const std::vector<CatalogProject>& projects) {
  const auto reserve_column = [&projects](TextColumn& column, auto text_of) {
    std::size_t bytes = 0;
    for (const auto& project : projects) bytes += text_of(project).size();
    column.reserve(projects.size(), bytes);
  };
  const auto or_empty = [](const std::optional<std::string>& text) {
    return text ? std::string_view(*text) : std::string_view();
  };
  reserve_column(ids_, [](const CatalogProject& p) { return std::string_view(p.id); });
  reserve_column(names_, [](const CatalogProject& p) { return std::string_view(p.name); });
  reserve_column(descriptions_, [](const CatalogProject& p) { return std::string_view(p.description); });
  reserve_column(thumbnails_, [&](const CatalogProject& p) { return or_empty(p.thumbnail_url); });
  reserve_column(latest_dates_, [&](const CatalogProject& p) { return or_empty(p.latest_date); });
  reserve_column(dates_created_, [&](const CatalogProject& p) { return or_empty(p.date_created); });
  shared_.reserve(projects.size());
  downloads_.reserve(projects.size());
  class_ids_.reserve(projects.size());
  present_.reserve(projects.size());
}

void PackedProjects::push_back(const CatalogProject& p) {
  ids_.push_back(p.id);
  names_.push_back(p.name);
  descriptions_.push_back(p.description);
  thumbnails_.push_back(p.thumbnail_url.value_or(std::string()));
  latest_dates_.push_back(p.latest_date.value_or(std::string()));
  dates_created_.push_back(p.date_created.value_or(std::string()));
  Shared numbers;
  numbers.creator = shared(p.creator_name);
  numbers.latest_version = shared(p.latest_version);
  if (p.class_name) numbers.class_name = shared(*p.class_name);
  if (p.media_revision) numbers.media_revision = shared(*p.media_revision);
  numbers.categories = shared(joined_categories(p.categories));
  shared_.push_back(numbers);
  downloads_.push_back(p.downloads_count);
  class_ids_.push_back(p.class_id.value_or(0));
  std::uint8_t present = 0;
  if (p.class_id) present |= kHasClassId;
  if (p.latest_date) present |= kHasLatestDate;
  if (p.date_created) present |= kHasDateCreated;
  if (p.thumbnail_url) present |= kHasThumbnail;
  present_.push_back(present);
}

void PackedProjects::finish() {
  interner_.reset();
  for (TextColumn* column : {&ids_, &names_, &descriptions_, &thumbnails_, &latest_dates_, &dates_created_, &shared_texts_})
    column->shrink_to_fit();
  shared_.shrink_to_fit();
  downloads_.shrink_to_fit();
  class_ids_.shrink_to_fit();
  present_.shrink_to_fit();
}

CatalogProject PackedProjects::operator[](std::size_t i) const {
  const std::uint8_t present = present_[i];
  const Shared& numbers = shared_[i];
  CatalogProject p;
  p.id = ids_[i];
  p.name = names_[i];
  p.description = descriptions_[i];
  p.creator_name = *shared_text(numbers.creator);
  p.categories = split_categories(shared_texts_[numbers.categories]);
  p.class_name = shared_text(numbers.class_name);
  if (present & kHasClassId) p.class_id = class_ids_[i];
  p.latest_version = *shared_text(numbers.latest_version);
  if (present & kHasLatestDate) p.latest_date = std::string(latest_dates_[i]);
  if (present & kHasDateCreated) p.date_created = std::string(dates_created_[i]);
  p.downloads_count = downloads_[i];
  if (present & kHasThumbnail) p.thumbnail_url = std::string(thumbnails_[i]);
  p.media_revision = shared_text(numbers.media_revision);
  return p;
}

std::vector<CatalogProject> PackedProjects::to_vector() const {
  std::vector<CatalogProject> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.push_back((*this)[i]);
  return out;
}

std::uint8_t catalog_category_mask(const CatalogProject& p) {
  std::uint8_t mask = 0;
  if (p.class_id == 4984 || class_name_is(p, "addons")) mask |= kCategoryAddon;
  if (p.class_id == 6913 || class_name_is(p, "worlds") || (p.class_name && class_name_is_maps(*p.class_name)) ||
      categories_contain(p, {"Map", "Maps", "World", "Worlds"}))
    mask |= kCategoryWorld;
  if (class_name_is(p, "scripts") || class_name_is(p, "scripting") ||
      categories_contain(p, {"Script", "Scripts", "Scripting"}))
    mask |= kCategoryScript;
  if (p.class_id == 6929 || class_name_is(p, "texture packs") ||
      categories_contain(p, {"Shader", "Shaders", "Texture Pack", "Texture Packs", "Resource Pack", "Resource Packs"}))
    mask |= kCategoryTexture;
  if (class_name_is(p, "skins") || categories_contain(p, {"Skin", "Skins", "Skin Pack", "Skin Packs"}))
    mask |= kCategorySkin;
  return mask;
}

std::int64_t catalog_instant_key(std::string_view text) {
  auto millis = parse_rfc3339_unix_millis(text);
  return millis ? *millis : kNoDateKey;
}

std::vector<std::int64_t> catalog_updated_keys(const std::vector<CatalogProject>& projects) {
  std::vector<std::int64_t> keys;
  keys.reserve(projects.size());
  for (const auto& project : projects)
    keys.push_back(project.latest_date ? catalog_instant_key(*project.latest_date) : kNoDateKey);
  return keys;
}

std::vector<std::int64_t> catalog_newest_keys(const std::vector<CatalogProject>& projects,
                                              const std::vector<std::int64_t>& updated_keys) {
  std::vector<std::int64_t> keys;
  keys.reserve(projects.size());
  for (std::size_t i = 0; i < projects.size(); ++i)
    keys.push_back(projects[i].date_created ? catalog_instant_key(*projects[i].date_created) : updated_keys[i]);
  return keys;
}

TextColumn lowercase_project_names(const std::vector<CatalogProject>& projects) {
  return lower_column(projects.size(), [&](std::size_t i) { return std::string_view(projects[i].name); });
}

TextColumn lowercase_project_descriptions(const std::vector<CatalogProject>& projects) {
  return lower_column(projects.size(), [&](std::size_t i) { return std::string_view(projects[i].description); });
}

CatalogIndex build_catalog_index(std::vector<CatalogProject> projects, std::uint64_t version) {
  CatalogIndex index;
  sort_catalog_projects(projects);
  const auto& list = projects;

  const std::vector<std::int64_t> updated = catalog_updated_keys(list);
  {
    std::vector<std::uint64_t> downloads;
    downloads.reserve(list.size());
    for (const auto& project : list) downloads.push_back(project.downloads_count);
    index.popularity_order = descending_order(downloads);
  }
  index.updated_order = descending_order(updated);
  index.newest_order = descending_order(catalog_newest_keys(list, updated));

  index.category_masks.reserve(list.size());
  for (const auto& project : list) index.category_masks.push_back(catalog_category_mask(project));
  // Each project's own strings go as soon as it is packed, so that the catalogue is not held
  // twice over, and the emptied records go before the columns are trimmed.
  index.projects.reserve(projects);
  for (auto& project : projects) {
    index.projects.push_back(project);
    project = CatalogProject();
  }
  projects = std::vector<CatalogProject>();
  index.projects.finish();
  // Lower-cased from the packed columns, once the records are gone: the same texts, not held
  // beside every record.
  const PackedProjects& packed = index.projects;
  index.lower_names = lower_column(packed.size(), [&](std::size_t i) { return packed.name(i); });
  index.lower_descriptions = lower_column(packed.size(), [&](std::size_t i) { return packed.description(i); });
  index.version = version;
  return index;
}

std::optional<CatalogProject> find_catalog_project(const CatalogIndex& index, std::string_view id) {
  // Positions are in id order; of equal ids the last counts.
  std::size_t low = 0, high = index.projects.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (compare_catalog_ids(index.projects.id(middle), id) <= 0) low = middle + 1;
    else high = middle;
  }
  if (low == 0 || index.projects.id(low - 1) != id) return std::nullopt;
  return index.projects[low - 1];
}

bool class_name_is_maps(std::string_view class_name) { return text::ascii_iequals(class_name, "maps"); }

}  // namespace tessaline::marketplace
