#include "hostkernel/log.h"

namespace hk {

void log::put(const std::string &piece) {
  pending_ += piece;
  open_ = true;
}

void log::end_line() {
  if (!open_) return;
  log_record r;
  r.text = std::move(pending_);
  pending_.clear();
  open_ = false;
  emit(std::move(r));
}

void log::line(const std::string &text, int catalogue, int number,
               std::vector<std::string> inserts) {
  end_line();
  log_record r;
  r.catalogue = catalogue;
  r.number = number;
  r.inserts = std::move(inserts);
  r.text = text;
  emit(std::move(r));
}

void log::line(log_record record) {
  end_line();
  emit(std::move(record));
}

void log::flush() {
  if (sink_) std::fflush(sink_);
}

void log::emit(log_record r) {
  if (sink_) {
    std::fwrite(r.text.data(), 1, r.text.size(), sink_);
    std::fputc('\n', sink_);
    std::fflush(sink_);
  }
  records_.push_back(std::move(r));
}

void log::lines(std::string_view text, int level) {
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  size_t start = 0;
  for (;;) {
    size_t nl = text.find('\n', start);
    log_record r;
    r.text = std::string(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    r.level = level;
    line(std::move(r));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
}

std::string log::text() const {
  std::string all;
  for (const auto &r : records_) {
    all += r.text;
    all += '\n';
  }
  if (open_) all += pending_;
  return all;
}

void log::clear() {
  records_.clear();
  pending_.clear();
  open_ = false;
}

}  // namespace hk
