/*
 * The typed-argument call over libffi.  Every argument becomes one native
 * argument: 32-bit integers zero-extended to 64 bits, doubles and floats in
 * their own type, blocks of up to 8 bytes as one zeroed word holding their
 * bytes, larger blocks as the address of a copy, anything else as its
 * 8 bytes.  libffi places them in registers and on the stack and sets the
 * vector-register count that a variadic callee reads.
 *
 * The argument area lives on this function's stack, and so do block copies
 * while they fit in typed_call_inline_blocks bytes; copies beyond that come
 * from the heap and are released after the call.  Nothing here throws.
 */
#include "frame/typed_call.h"

#include <ffi.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace vek {

namespace {

constexpr size_t copy_alignment = 16;

/* Copies of by-value blocks for the duration of one call. */
class block_copies {
 public:
  block_copies() = default;
  block_copies(const block_copies &) = delete;
  block_copies &operator=(const block_copies &) = delete;
  ~block_copies() {
    while (heap_ != nullptr) {
      heap_block *next = heap_->next;
      std::free(heap_);
      heap_ = next;
    }
  }

  /* A copy of size bytes of data, or null when no room could be had. */
  void *copy(const void *data, uint64_t size) {
    if (size > SIZE_MAX - sizeof(heap_block) - copy_alignment) return nullptr;
    size_t rounded = (static_cast<size_t>(size) + copy_alignment - 1) & ~(copy_alignment - 1);
    void *place;
    if (rounded <= inline_.size() - inline_used_) {
      place = inline_.data() + inline_used_;
      inline_used_ += rounded;
    } else {
      auto block = static_cast<heap_block *>(std::malloc(sizeof(heap_block) + rounded));
      if (block == nullptr) return nullptr;
      block->next = heap_;
      heap_ = block;
      place = block + 1;
    }
    std::memcpy(place, data, static_cast<size_t>(size));
    return place;
  }

 private:
  struct alignas(copy_alignment) heap_block {
    heap_block *next;
  };

  alignas(copy_alignment) std::array<unsigned char, typed_call_inline_blocks> inline_;
  size_t inline_used_ = 0;
  heap_block *heap_ = nullptr;
};

/* The native form of the arguments: a type and a value word for each. */
struct argument_area {
  std::array<ffi_type *, typed_call_max_arguments> types;
  std::array<void *, typed_call_max_arguments> values;
  std::array<uint64_t, typed_call_max_arguments> words;
};

/* Puts argument i into the area; false for a value it cannot take. */
bool place_argument(const typed_argument &argument, size_t i, argument_area &area,
                    block_copies &copies, status_t *failure) {
  uint64_t &word = area.words[i];
  word = 0;
  area.values[i] = &word;
  if (argument.value == nullptr) {
    *failure = status_typed_call_bad_argument;
    return false;
  }
  switch (argument.type) {
    case typed_int32:
    case typed_int32_alt: {
      uint32_t v;
      std::memcpy(&v, argument.value, sizeof v);
      word = v;
      area.types[i] = &ffi_type_uint64;
      return true;
    }
    case typed_double:
      std::memcpy(&word, argument.value, sizeof(double));
      area.types[i] = &ffi_type_double;
      return true;
    case typed_float:
      std::memcpy(&word, argument.value, sizeof(float));
      area.types[i] = &ffi_type_float;
      return true;
    case typed_block: {
      typed_block_value block;
      std::memcpy(&block, argument.value, sizeof block);
      area.types[i] = &ffi_type_uint64;
      if (block.size == 0) return true;
      if (block.data == nullptr) {
        *failure = status_typed_call_bad_argument;
        return false;
      }
      if (block.size <= sizeof word) {
        std::memcpy(&word, block.data, static_cast<size_t>(block.size));
        return true;
      }
      void *copy = copies.copy(block.data, block.size);
      if (copy == nullptr) {
        *failure = status_out_of_memory;
        return false;
      }
      word = reinterpret_cast<uintptr_t>(copy);
      return true;
    }
    default:
      std::memcpy(&word, argument.value, sizeof word);
      area.types[i] = &ffi_type_uint64;
      return true;
  }
}

}  // namespace

status_t kernel_call_typed(typed_call *call) {
  if (call == nullptr || call->function == nullptr) return status_typed_call_bad_argument;
  const uint32_t count = call->argument_count;
  if (count > typed_call_max_arguments) return status_typed_call_too_many;

  argument_area area;
  block_copies copies;
  const typed_argument *arguments = typed_call_arguments(call);
  status_t failure = status_ok;
  for (uint32_t i = 0; i < count; ++i)
    if (!place_argument(arguments[i], i, area, copies, &failure)) return failure;

  const bool returns_double = call->result_type == typed_double;
  ffi_cif cif;
  if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, count,
                   returns_double ? &ffi_type_double : &ffi_type_uint64,
                   area.types.data()) != FFI_OK)
    return status_typed_call_bad_argument;

  /* libffi widens integer results to a full register word. */
  union {
    ffi_arg integer;
    double real;
  } result{};
  ffi_call(&cif, reinterpret_cast<void (*)()>(call->function), &result, area.values.data());
  if (returns_double) std::memcpy(&call->result, &result.real, sizeof result.real);
  else call->result = static_cast<uint64_t>(result.integer);
  return status_ok;
}

}  // namespace vek
