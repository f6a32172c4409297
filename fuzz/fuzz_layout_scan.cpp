/*
 * The template compiler's scanner over the layout language's tables.  The
 * input's first byte picks what the parser is taken to expect (its bits
 * select groups of tokens) and the scanner's options; the rest is the
 * source, scanned token by token to the end.  Every token lies inside the
 * source (or is an empty end token), scanning moves forward, a token
 * scanned again after mode 1 is the same token, and an error names a
 * place inside the source.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "fuzz/layout_grammar.h"
#include "hostkernel/classes/template/scanner.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view source) {
  vekfuzz::fault("layout scan", what, "source", source);
}

class picked : public hk::token_expectation {
 public:
  picked(const hk::grammar_view &g, uint8_t bits) : g_(g), bits_(bits) {}
  bool expects(int32_t t) const override {
    int16_t kind = g_.kind(t);
    if (kind == hk::token_kind_keyword) return (bits_ & (1u << (t % 4))) != 0;
    if (kind == hk::token_kind_class) return (bits_ & 0x10) != 0 || (t + bits_) % 3 == 0;
    return (bits_ & 0x20) != 0;
  }

 private:
  const hk::grammar_view &g_;
  uint8_t bits_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1u << 18)) return 0;
  const hk::grammar_view &g = vekfuzz::layout_grammar();
  std::string source(reinterpret_cast<const char *>(data) + 1, size - 1);
  picked expected(g, data[0]);
  hk::template_scanner scanner(g, source);
  scanner.set_option(hk::scanner_option_keywords_are_names, (data[0] & 0x40) != 0);
  scanner.set_option(hk::scanner_option_split_paths, (data[0] & 0x80) != 0);
  const char *begin = source.data();
  const char *end = source.data() + source.size();
  while (scanner.start_statement()) {
    for (int i = 0;; ++i) {
      size_t before = scanner.position();
      if (!scanner.scan(expected)) {
        hk::source_location at = scanner.error_location();
        if (scanner.error().empty() || at.line < 1 || at.column < 1 ||
            scanner.location_of(source.size()).line < at.line)
          fault("an error names no place in the source", source);
        return 0;
      }
      const vek::scan_token &t = scanner.token();
      if (t.length > 0 && (t.text < begin || t.text + t.length > end))
        fault("a token lies outside the source", source);
      if (!g.is_token(t.token_class)) fault("a token of no class", source);
      if (scanner.position() < before) fault("scanning went back", source);
      std::string first(t.text, t.length);
      int16_t kind = t.token_class;
      scanner.set_mode(1);
      if (!scanner.scan(expected) || scanner.token().token_class != kind ||
          std::string(scanner.token().text, scanner.token().length) != first)
        fault("a token scanned again differs", source);
      if (g.kind(kind) == hk::token_kind_end) break;
      if (i > static_cast<int>(source.size()) + 2) fault("the statement never ends", source);
    }
  }
  if (scanner.failed() && scanner.error_location().line < 1) fault("a bad error place", source);
  return 0;
}
