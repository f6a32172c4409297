/*
 * The range text of an HTTP get.  The text lies in a block of exactly its
 * bytes, so that a read past either end is caught.  It is accepted exactly
 * when a plain reader written here accepts it: items split at commas,
 * empty items skipped, each trimmed of blanks and made of digits around
 * one '-' with at least one side given, numbers that fit 64 bits, at most
 * ten items.  The records of an accepted text are that reader's, linked in
 * order; printed back as a Range header and read again they are the same.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fault.h"
#include "script/lib/http_range.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("http range", what, "range text", text);
}

struct plain_range {
  uint32_t kind;
  uint64_t first, second;
};

std::optional<uint64_t> number(std::string digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  /* Leading zeros are digits like any other. */
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  if (digits.size() > 20) return std::nullopt;
  if (digits.size() == 20 && digits > "18446744073709551615") return std::nullopt;
  return std::stoull(digits);
}

/* 0 accepted, 1 malformed, 2 too many. */
int plain_read(const std::string &text, std::vector<plain_range> *out) {
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(',', start);
    std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!item.empty()) {
      if (out->size() == 10) return 2;
      size_t a = item.find_first_not_of(' ');
      if (a == std::string::npos) return 1;
      item = item.substr(a, item.find_last_not_of(' ') - a + 1);
      size_t dash = item.find('-');
      if (dash == std::string::npos) return 1;
      std::string left = item.substr(0, dash), right = item.substr(dash + 1);
      plain_range r{};
      if (left.empty()) {
        auto n = number(right);
        if (!n) return 1;
        r = {2, 0, *n};
      } else if (right.empty()) {
        auto n = number(left);
        if (!n) return 1;
        r = {1, *n, 0};
      } else {
        auto f = number(left), s = number(right);
        if (!f || !s) return 1;
        r = {0, *f, *s};
      }
      out->push_back(r);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (out->empty()) out->push_back({0, 0, 0});
  return 0;
}

std::string header_of(const vek::http_byte_range *r) {
  std::string out;
  for (; r != nullptr; r = r->next) {
    if (!out.empty()) out += ',';
    if (r->kind != vek::http_range_last) out += std::to_string(r->first);
    out += '-';
    if (r->kind != vek::http_range_from) out += std::to_string(r->second);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  std::unique_ptr<char[]> block(new char[size == 0 ? 1 : size]);
  if (size > 0) std::memcpy(block.get(), data, size);
  vek::http_byte_range records[vek::http_max_ranges];
  int count = -1;
  const vek::range_parse_result result = vek::parse_range_list(block.get(), size, records, &count);
  std::vector<plain_range> plain;
  const int verdict = plain_read(text, &plain);
  const int got = result == vek::range_parse_result::ok ? 0 : result == vek::range_parse_result::malformed ? 1 : 2;
  if (got != verdict) fault("the verdict is not the plain reader's", text);
  if (verdict != 0) return 0;
  if (count != static_cast<int>(plain.size())) fault("the count is not the plain reader's", text);
  const vek::http_byte_range *r = records;
  for (const plain_range &p : plain) {
    if (r == nullptr) fault("the list ends early", text);
    if (r->kind != p.kind || r->first != p.first || r->second != p.second || r->zero != 0)
      fault("a record is not the plain reader's", text);
    r = r->next;
  }
  if (r != nullptr) fault("the list runs past its records", text);
  if (plain.size() == 1 && plain[0].kind == 0 && plain[0].first == 0 && plain[0].second == 0) return 0;
  const std::string header = header_of(records);
  vek::http_byte_range again[vek::http_max_ranges];
  int again_count = -1;
  if (vek::parse_range_list(header.data(), header.size(), again, &again_count) != vek::range_parse_result::ok ||
      header_of(again) != header)
    fault("the records printed back read differently", text);
  return 0;
}
