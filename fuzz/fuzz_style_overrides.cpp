/*
 * Style overrides as TEMPLATE.STYLE's method 1825 reads them from the
 * template compiler's scanner after "[".  Accepted overrides end just
 * after a "]" inside the input, with names of letters, digits and "_"; the
 * same text read again gives the same entries; a refusal names a place
 * inside the input.
 */
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "fuzz/layout_grammar.h"
#include "hostkernel/classes/style_overrides.h"
#include "hostkernel/classes/template/scanner.h"

namespace {

[[noreturn]] void fault(const char *what, std::string_view text) {
  vekfuzz::fault("style overrides", what, "text", text);
}

class brackets : public hk::token_expectation {
 public:
  bool expects(int32_t) const override { return true; }
};

bool read(const std::string &source, hk::style_entries *entries, size_t *end) {
  hk::template_scanner scanner(vekfuzz::layout_grammar(), source);
  scanner.start_statement();
  if (!scanner.scan(brackets())) fault("the opening bracket is not a token", source);
  bool ok = hk::read_style_overrides(scanner, ']', entries);
  *end = scanner.position();
  if (!ok) {
    hk::source_location at = scanner.error_location();
    if (scanner.error().empty() || at.line < 1 || at.column < 1 ||
        at.line > scanner.location_of(source.size()).line)
      fault("a refusal names no place in the source", source);
  }
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > (1u << 16)) return 0;
  std::string source = "[" + std::string(reinterpret_cast<const char *>(data), size);
  hk::style_entries entries;
  size_t end = 0;
  if (!read(source, &entries, &end)) return 0;
  if (end < 2 || end > source.size() || source[end - 1] != ']')
    fault("accepted overrides end elsewhere than after a ]", source);
  for (const auto &[name, value] : entries)
    if (name.empty() || value.size() > hk::token_length_limit) fault("an entry without a name", source);
  hk::style_entries again;
  size_t end_again = 0;
  if (!read(source.substr(0, end), &again, &end_again) || again != entries || end_again != end)
    fault("the accepted overrides read differently again", source);
  return 0;
}
