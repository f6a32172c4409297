/*
 * The typed-argument call: mixed integer, double, block and text arguments
 * reach a prototyped and a variadic callee as the callee declares them, in
 * registers and on the stack; results come back; a call that cannot be
 * placed fails without being made.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame/typed_call.h"

namespace {

using namespace vek;

/* Builds a typed_call record whose values stay where they are. */
class typed_call_builder {
 public:
  explicit typed_call_builder(void *function, uint32_t result_type = typed_int32) {
    function_ = function;
    result_type_ = result_type;
  }
  void add_int(int32_t v) { add(typed_int32, &ints_.emplace_back(v)); }
  void add_double(double v) { add(typed_double, &doubles_.emplace_back(v)); }
  void add_float(float v) { add(typed_float, &floats_.emplace_back(v)); }
  void add_word(uint32_t type, uint64_t v) { add(type, &words_.emplace_back(v)); }
  void add_text(const std::string &t) {
    const char *&p = texts_.emplace_back(strings_.emplace_back(t).c_str());
    add(typed_text, &p);
  }
  void add_block(const void *data, uint64_t size) {
    add(typed_block, &blocks_.emplace_back(typed_block_value{data, size}));
  }
  void add_raw(uint32_t type, const void *value) { add(type, value); }

  typed_call *record() {
    storage_.assign((typed_call_size(arguments_.size()) + 7) / 8, 0);
    auto call = reinterpret_cast<typed_call *>(storage_.data());
    call->function = function_;
    call->result_type = result_type_;
    call->argument_count = static_cast<uint32_t>(arguments_.size());
    std::copy(arguments_.begin(), arguments_.end(), typed_call_arguments(call));
    return call;
  }

 private:
  void add(uint32_t type, const void *value) { arguments_.push_back({type, 0, value}); }

  void *function_;
  uint32_t result_type_;
  std::vector<typed_argument> arguments_;
  std::deque<int32_t> ints_;
  std::deque<double> doubles_;
  std::deque<float> floats_;
  std::deque<uint64_t> words_;
  std::deque<std::string> strings_;
  std::deque<const char *> texts_;
  std::deque<typed_block_value> blocks_;
  std::vector<uint64_t> storage_;
};

/* ---- the mixed arguments of the case tables ------------------------------ */

/* Argument i has kind i % 5: a 32-bit integer, a double, a 6-byte block, a
 * 24-byte block or a text, each with a value of its own. */
enum arg_kind { k_int, k_double, k_small_block, k_large_block, k_text, kind_count };
constexpr size_t small_size = 6, large_size = 24;

arg_kind kind_of(size_t i) { return static_cast<arg_kind>(i % kind_count); }
int32_t int_value(size_t i) { return static_cast<int32_t>(i * 37) - 500; }
double double_value(size_t i) { return (i % 2 ? -1.0 : 1.0) * (static_cast<double>(i) + 0.25); }
std::vector<unsigned char> block_bytes(size_t i, size_t size) {
  std::vector<unsigned char> b(size);
  for (size_t k = 0; k < size; ++k) b[k] = static_cast<unsigned char>(i * 3 + k + 1);
  return b;
}
std::string text_value(size_t i) { return "text " + std::to_string(i); }

std::string hex(const void *data, size_t size) {
  std::string out;
  char buf[4];
  for (size_t k = 0; k < size; ++k) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<const unsigned char *>(data)[k]);
    out += buf;
  }
  return out;
}

/* What a callee saw, one text per argument. */
std::vector<std::string> seen;

void record(int32_t v) { seen.push_back("i" + std::to_string(v)); }
void record(double v) { seen.push_back("d" + std::to_string(v)); }
void record(uint64_t word) { seen.push_back("w" + hex(&word, sizeof word)); }
void record(const unsigned char *p) { seen.push_back("b" + hex(p, large_size)); }
void record(const char *t) { seen.push_back("t" + std::string(t)); }

/* The same texts, made from the values themselves. */
std::vector<std::string> expected_seen(size_t count) {
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    switch (kind_of(i)) {
      case k_int: out.push_back("i" + std::to_string(int_value(i))); break;
      case k_double: out.push_back("d" + std::to_string(double_value(i))); break;
      case k_small_block: {
        /* six bytes in a word whose upper two bytes are zero */
        auto b = block_bytes(i, small_size);
        b.resize(8, 0);
        out.push_back("w" + hex(b.data(), 8));
        break;
      }
      case k_large_block: {
        auto b = block_bytes(i, large_size);
        out.push_back("b" + hex(b.data(), large_size));
        break;
      }
      case k_text: out.push_back("t" + text_value(i)); break;
      default: break;
    }
  }
  return out;
}

/* The blocks of a call live as long as the test's call does. */
std::deque<std::vector<unsigned char>> block_store;

void add_mixed(typed_call_builder &b, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    switch (kind_of(i)) {
      case k_int: b.add_int(int_value(i)); break;
      case k_double: b.add_double(double_value(i)); break;
      case k_small_block: {
        auto &bytes = block_store.emplace_back(block_bytes(i, small_size));
        b.add_block(bytes.data(), bytes.size());
        break;
      }
      case k_large_block: {
        auto &bytes = block_store.emplace_back(block_bytes(i, large_size));
        b.add_block(bytes.data(), bytes.size());
        break;
      }
      case k_text: b.add_text(text_value(i)); break;
      default: break;
    }
  }
}

/* A prototyped callee for every argument list of the pattern. */
using kind_types = std::tuple<int32_t, double, uint64_t, const unsigned char *, const char *>;
template <size_t I>
using arg_t = std::tuple_element_t<I % kind_count, kind_types>;

template <typename... A>
uint64_t prototyped_probe(A... a) {
  seen.clear();
  (record(a), ...);
  return 0xABCD000000000000ull + sizeof...(A);
}

template <size_t... I>
void *prototyped_for(std::index_sequence<I...>) {
  return reinterpret_cast<void *>(&prototyped_probe<arg_t<I>...>);
}

/* A variadic callee: the count, then the pattern's arguments. */
uint64_t variadic_probe(int32_t count, ...) {
  seen.clear();
  va_list ap;
  va_start(ap, count);
  for (int32_t i = 0; i < count; ++i) {
    switch (kind_of(static_cast<size_t>(i))) {
      case k_int: record(va_arg(ap, int32_t)); break;
      case k_double: record(va_arg(ap, double)); break;
      case k_small_block: record(va_arg(ap, uint64_t)); break;
      case k_large_block: record(va_arg(ap, const unsigned char *)); break;
      case k_text: record(va_arg(ap, const char *)); break;
      default: break;
    }
  }
  va_end(ap);
  return 0xABCD000000000000ull + static_cast<uint64_t>(count);
}

struct mixed_case {
  size_t count;
  void *prototyped;
};
void PrintTo(const mixed_case &c, std::ostream *os) { *os << c.count << " arguments"; }

class TypedCallMixed : public ::testing::TestWithParam<mixed_case> {
 protected:
  void TearDown() override { block_store.clear(); }
};

TEST_P(TypedCallMixed, ReachesPrototypedCallee) {
  const mixed_case &c = GetParam();
  typed_call_builder b(c.prototyped);
  add_mixed(b, c.count);
  seen.assign(1, "not called");
  typed_call *call = b.record();
  ASSERT_EQ(kernel_call_typed(call), status_ok);
  EXPECT_EQ(seen, expected_seen(c.count));
  EXPECT_EQ(call->result, 0xABCD000000000000ull + c.count);
}

TEST_P(TypedCallMixed, ReachesVariadicCallee) {
  const mixed_case &c = GetParam();
  typed_call_builder b(reinterpret_cast<void *>(&variadic_probe));
  b.add_int(static_cast<int32_t>(c.count));
  add_mixed(b, c.count);
  seen.assign(1, "not called");
  typed_call *call = b.record();
  ASSERT_EQ(kernel_call_typed(call), status_ok);
  EXPECT_EQ(seen, expected_seen(c.count));
  EXPECT_EQ(call->result, 0xABCD000000000000ull + c.count);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TypedCallMixed,
    ::testing::Values(mixed_case{0, prototyped_for(std::make_index_sequence<0>{})},
                      mixed_case{6, prototyped_for(std::make_index_sequence<6>{})},
                      mixed_case{7, prototyped_for(std::make_index_sequence<7>{})},
                      mixed_case{15, prototyped_for(std::make_index_sequence<15>{})},
                      mixed_case{200, prototyped_for(std::make_index_sequence<200>{})}),
    [](const ::testing::TestParamInfo<mixed_case> &info) {
      return std::to_string(info.param.count) + "_arguments";
    });

/* ---- results and the other placements -------------------------------------- */

double double_result(int32_t a, double b, float c, int32_t d, float e) {
  return a + b * 2 + static_cast<double>(c) * 4 + d * 8 + static_cast<double>(e) * 16;
}

TEST(TypedCall, DoubleResultAndFloatArguments) {
  typed_call_builder b(reinterpret_cast<void *>(&double_result), typed_double);
  b.add_int(1);
  b.add_double(0.5);
  b.add_float(0.25f);
  b.add_int(-2);
  b.add_float(1.5f);
  typed_call *call = b.record();
  ASSERT_EQ(kernel_call_typed(call), status_ok);
  double r;
  std::memcpy(&r, &call->result, sizeof r);
  EXPECT_DOUBLE_EQ(r, 1 + 1.0 + 1.0 - 16 + 24);
}

uint64_t words_seen[3];
uint64_t take_words(uint64_t a, uint64_t b, uint64_t c) {
  words_seen[0] = a;
  words_seen[1] = b;
  words_seen[2] = c;
  return a;
}

TEST(TypedCall, IntegersAreZeroExtendedAndOtherCodesPassEightBytes) {
  typed_call_builder b(reinterpret_cast<void *>(&take_words));
  b.add_int(-1);
  b.add_word(typed_pointer, 0x0123456789ABCDEFull);
  b.add_word(42, 0xFEDCBA9876543210ull);  /* a code the table does not name */
  typed_call *call = b.record();
  ASSERT_EQ(kernel_call_typed(call), status_ok);
  EXPECT_EQ(words_seen[0], 0xFFFFFFFFull);
  EXPECT_EQ(words_seen[1], 0x0123456789ABCDEFull);
  EXPECT_EQ(words_seen[2], 0xFEDCBA9876543210ull);
  EXPECT_EQ(call->result, 0xFFFFFFFFull);
}

/* Two 4000-byte blocks: the first fits the inline area, the second does
 * not; both reach the callee whole, as copies. */
std::string big_seen[2];
int32_t take_big_blocks(unsigned char *a, unsigned char *b) {
  big_seen[0].assign(reinterpret_cast<char *>(a), 4000);
  big_seen[1].assign(reinterpret_cast<char *>(b), 4000);
  a[0] = b[0] = 0;   /* the caller's blocks stay as they were */
  return 7;
}

TEST(TypedCall, LargeBlocksArePassedAsCopies) {
  std::string first(4000, 'x'), second(4000, 'y');
  first[3999] = '1';
  second[3999] = '2';
  typed_call_builder b(reinterpret_cast<void *>(&take_big_blocks));
  b.add_block(first.data(), first.size());
  b.add_block(second.data(), second.size());
  typed_call *call = b.record();
  ASSERT_EQ(kernel_call_typed(call), status_ok);
  EXPECT_EQ(big_seen[0], first);
  EXPECT_EQ(big_seen[1], second);
  EXPECT_EQ(first[0], 'x');
  EXPECT_EQ(second[0], 'y');
  EXPECT_EQ(static_cast<int32_t>(call->result), 7);
}

/* ---- calls that cannot be placed ----------------------------------------- */

int calls_made = 0;
uint64_t count_call(int32_t, ...) { return static_cast<uint64_t>(++calls_made); }

TEST(TypedCall, AsManyArgumentsAsFitAreCalledOneMoreFails) {
  for (uint32_t count : {typed_call_max_arguments, typed_call_max_arguments + 1}) {
    SCOPED_TRACE(count);
    calls_made = 0;
    typed_call_builder b(reinterpret_cast<void *>(&count_call));
    for (uint32_t i = 0; i < count; ++i) b.add_int(static_cast<int32_t>(i));
    typed_call *call = b.record();
    call->result = 99;
    status_t rc = kernel_call_typed(call);
    if (count <= typed_call_max_arguments) {
      EXPECT_EQ(rc, status_ok);
      EXPECT_EQ(calls_made, 1);
    } else {
      EXPECT_EQ(rc, status_typed_call_too_many);
      EXPECT_EQ(calls_made, 0);
      EXPECT_EQ(call->result, 99u);
    }
  }
}

TEST(TypedCall, FailuresToPlaceAnArgumentMakeNoCall) {
  static const char some[32] = "some bytes";
  struct refusal {
    const char *what;
    std::function<void(typed_call_builder &)> add;
    status_t status;
  };
  const refusal refusals[] = {
      {"block whose copy cannot be allocated",
       [](typed_call_builder &b) { b.add_block(some, uint64_t{1} << 62); }, status_out_of_memory},
      {"block larger than memory",
       [](typed_call_builder &b) { b.add_block(some, UINT64_MAX - 4); }, status_out_of_memory},
      {"block without data", [](typed_call_builder &b) { b.add_block(nullptr, 16); },
       status_typed_call_bad_argument},
      {"argument without a value", [](typed_call_builder &b) { b.add_raw(typed_int32, nullptr); },
       status_typed_call_bad_argument},
  };
  for (const refusal &r : refusals) {
    SCOPED_TRACE(r.what);
    calls_made = 0;
    std::string first(5000, 'a');   /* a heap copy taken before the failure */
    typed_call_builder b(reinterpret_cast<void *>(&count_call));
    b.add_int(2);
    b.add_block(first.data(), first.size());
    r.add(b);
    EXPECT_EQ(kernel_call_typed(b.record()), r.status);
    EXPECT_EQ(calls_made, 0);
  }
  typed_call_builder none(nullptr);
  EXPECT_EQ(kernel_call_typed(none.record()), status_typed_call_bad_argument);
}

}  // namespace
