#include "support/zip_fixture.hpp"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace tessaline::testing {

namespace {

void put16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xff));
  out.push_back(static_cast<char>(value >> 8));
}

void put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

void put64(std::string& out, std::uint64_t value) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::string deflate_raw(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  std::string out(deflateBound(&stream, data.size()) + 16, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

}  // namespace

std::string raw_zip(const std::vector<ZipFixtureEntry>& entries) {
  std::string out;
  std::string directory;
  for (const ZipFixtureEntry& entry : entries) {
    const bool is_dir = !entry.name.empty() && entry.name.back() == '/';
    const bool deflated = entry.deflate && !is_dir;
    std::string stored = deflated ? deflate_raw(entry.data) : entry.data;
    if (entry.kept_bytes) stored.resize(std::min(stored.size(), *entry.kept_bytes));
    const auto crc = entry.declared_crc.value_or(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()))));
    const auto declared = static_cast<std::uint32_t>(entry.declared_size.value_or(entry.data.size()));
    const auto offset = static_cast<std::uint32_t>(out.size());
    const std::uint16_t method = deflated ? 8 : 0;

    put32(out, 0x04034b50);
    put16(out, 20);
    put16(out, 0x0800);  // names are UTF-8
    put16(out, method);
    put16(out, 0);
    put16(out, 0x21);
    put32(out, crc);
    put32(out, static_cast<std::uint32_t>(stored.size()));
    put32(out, declared);
    put16(out, static_cast<std::uint16_t>(entry.name.size()));
    put16(out, 0);
    out += entry.name;
    out += stored;

    put32(directory, 0x02014b50);
    put16(directory, 0x031e);  // made on Unix
    put16(directory, 20);
    put16(directory, 0x0800);
    put16(directory, method);
    put16(directory, 0);
    put16(directory, 0x21);
    put32(directory, crc);
    put32(directory, static_cast<std::uint32_t>(stored.size()));
    put32(directory, declared);
    put16(directory, static_cast<std::uint16_t>(entry.name.size()));
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put16(directory, 0);
    put32(directory, is_dir ? 0x41ed0010u : 0x81a40000u);
    put32(directory, offset);
    directory += entry.name;
  }
  const std::uint64_t directory_offset = out.size();
  out += directory;
  const std::uint64_t count = entries.size();
  if (count > 0xffff) {
    const std::uint64_t zip64_offset = out.size();
    put32(out, 0x06064b50);
    put64(out, 44);
    put16(out, 45);
    put16(out, 45);
    put32(out, 0);
    put32(out, 0);
    put64(out, count);
    put64(out, count);
    put64(out, directory.size());
    put64(out, directory_offset);
    put32(out, 0x07064b50);
    put32(out, 0);
    put64(out, zip64_offset);
    put32(out, 1);
  }
  const auto short_count = static_cast<std::uint16_t>(count > 0xffff ? 0xffff : count);
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, short_count);
  put16(out, short_count);
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, static_cast<std::uint32_t>(directory_offset));
  put16(out, 0);
  return out;
}

std::string libzip_zip(const std::vector<std::pair<std::string, std::string>>& files) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!target) throw std::runtime_error("zip_source_buffer_create");
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error(zip_error_strerror(&error));
  for (const auto& [name, data] : files) {
    if (!name.empty() && name.back() == '/') {
      if (zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error(zip_strerror(archive));
      continue;
    }
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
      throw std::runtime_error(zip_strerror(archive));
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close");
  std::string bytes;
  zip_stat_t stat;
  if (zip_source_stat(target, &stat) == 0 && zip_source_open(target) == 0) {
    bytes.resize(stat.size);
    if (zip_source_read(target, bytes.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) bytes.clear();
    zip_source_close(target);
  }
  zip_source_free(target);
  zip_error_fini(&error);
  if (bytes.empty()) throw std::runtime_error("reading the written archive");
  return bytes;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("write failed: " + path.string());
}

}  // namespace tessaline::testing
