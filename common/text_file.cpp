#include "common/text_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/sjis.h"

namespace pavu {

FileError::FileError(std::string path, std::string failure)
    : std::runtime_error(sjis_to_utf8(path) + ": " + failure), path_(std::move(path)), failure_(std::move(failure)) {}

std::filesystem::path os_path(std::string_view sjis_path) {
  std::string utf8 = sjis_to_utf8(sjis_path);
  if (utf8.find("\xEF\xBF\xBD") != std::string::npos) return std::filesystem::path(std::string(sjis_path));
  return std::filesystem::path(utf8);
}

std::vector<std::string> read_lines(std::string_view sjis_path) {
  std::ifstream in(os_path(sjis_path), std::ios::binary);
  if (!in) {
    std::string failure = errno == ENOENT || errno == 0 ? std::string(kFileNotFound) : std::strerror(errno);
    throw FileError(std::string(sjis_path), failure);
  }
  // Read in large blocks: a day's horse-record file is a few hundred kilobytes, read for every run.
  std::string content;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0) content.append(block, static_cast<std::size_t>(in.gcount()));
  if (in.bad()) throw FileError(std::string(sjis_path), std::strerror(errno));
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::size_t stop = end;
    if (stop > start && content[stop - 1] == '\r') --stop;
    lines.emplace_back(content, start, stop - start);
    start = end + 1;
  }
  return lines;
}

namespace {
void write_file(std::string_view sjis_path, std::string_view text, const char* mode) {
  std::string path(sjis_path);
  std::FILE* file = std::fopen(os_path(sjis_path).c_str(), mode);
  if (!file) throw FileError(path, std::strerror(errno));
  std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
  int write_errno = errno;
  bool flushed = std::fflush(file) == 0;
  if (!flushed) write_errno = errno;
  bool closed = std::fclose(file) == 0;
  if (!closed && flushed) write_errno = errno;
  if (written != text.size() || !flushed || !closed) throw FileError(path, std::strerror(write_errno));
}
}  // namespace

void write_text_file(std::string_view sjis_path, std::string_view text) { write_file(sjis_path, text, "wb"); }
void append_text_file(std::string_view sjis_path, std::string_view text) { write_file(sjis_path, text, "ab"); }

}  // namespace pavu
