/*
 * Attribute items: the 24-byte record in which every method argument, every
 * method result and every attribute of a host request travels.
 */
#ifndef VEK_HOST_ITEM_H
#define VEK_HOST_ITEM_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vek {

/* Item type codes. */
enum item_type : uint16_t {
  item_type_char = 1,
  item_type_short = 2,
  item_type_int = 3,
  item_type_int_alias = 4,          /* read as 3 */
  item_type_double = 5,
  item_type_cstring = 6,
  item_type_u64_ref = 7,
  item_type_object = 12,
  item_type_boolean = 13,
  item_type_function_ref = 14,
  item_type_query = 15,
  item_type_pointer = 17,
  item_type_text = 20,
  item_type_list = 28,
  item_type_text_alias = 32,        /* read as 20 */
  item_type_float = 53,
  item_type_char_alias = 55,        /* read as 1 */
  item_type_cstring_alias = 56,     /* read as 6 */
  item_type_uint = 57,
  item_type_ushort = 59,
  item_type_uint_number = 61,       /* unsigned 32-bit, a number to scripts */
  item_type_host_string = 66,
};

/* The type a reader acts on: the four alias codes fold onto their bases. */
constexpr uint16_t item_type_canonical(uint16_t type) {
  switch (type) {
    case item_type_int_alias: return item_type_int;
    case item_type_text_alias: return item_type_text;
    case item_type_char_alias: return item_type_char;
    case item_type_cstring_alias: return item_type_cstring;
    default: return type;
  }
}

/* The missing value of a double item. */
constexpr uint64_t missing_double_bits = 0xFFFFD10000000000ull;

struct host_arg_item {
  uint16_t id;          /* attribute, option, method or event id; 0 positional */
  uint16_t type;        /* item_type */
  uint32_t reserved;    /* 0 */
  union {
    uint8_t bytes[8];
    int8_t c;
    int16_t s;
    int32_t i;
    uint32_t u;
    uint16_t us;
    float f;
    double d;
    uint64_t u64;
    void *ptr;
    const char *cstr;
    struct {
      uint16_t unused;
      uint16_t length;  /* text length (20) or list count (28) */
      uint32_t boolean; /* type 13 */
    } counted;
  } value;
  void *pointer;        /* text of type 20, item array of type 28 */
};

static_assert(sizeof(host_arg_item) == 24);
static_assert(offsetof(host_arg_item, id) == 0);
static_assert(offsetof(host_arg_item, type) == 2);
static_assert(offsetof(host_arg_item, reserved) == 4);
static_assert(offsetof(host_arg_item, value) == 8);
static_assert(offsetof(host_arg_item, value.counted.length) == 10);
static_assert(offsetof(host_arg_item, value.counted.boolean) == 12);
static_assert(offsetof(host_arg_item, pointer) == 16);

/* Small builders for items a module hands to the host. */

/* An item with an id and a type, everything else zero. */
inline host_arg_item item_of(uint16_t id, uint16_t type) {
  host_arg_item it{};
  it.id = id;
  it.type = type;
  return it;
}

/* A counted item: a text (type 20) or a list (type 28). */
inline host_arg_item item_counted(uint16_t id, uint16_t type, void *pointer, uint16_t count) {
  host_arg_item it = item_of(id, type);
  it.value.counted.length = count;
  it.pointer = pointer;
  return it;
}

inline host_arg_item item_text(uint16_t id, const char *text, uint16_t length) {
  return item_counted(id, item_type_text, const_cast<char *>(text), length);
}

inline host_arg_item item_text(uint16_t id, const char *text) {
  return item_text(id, text, static_cast<uint16_t>(std::strlen(text)));
}

inline host_arg_item item_list(uint16_t id, host_arg_item *items, uint16_t count) {
  return item_counted(id, item_type_list, items, count);
}

/* An item whose value is a pointer: an object (12), a pointer (17) or a
 * value by reference (7). */
inline host_arg_item item_address(uint16_t id, uint16_t type, void *p) {
  host_arg_item it = item_of(id, type);
  it.value.ptr = p;
  return it;
}

inline host_arg_item item_object(uint16_t id, void *object) {
  return item_address(id, item_type_object, object);
}

inline host_arg_item item_pointer(uint16_t id, void *p) {
  return item_address(id, item_type_pointer, p);
}

inline host_arg_item item_u64_ref(uint16_t id, void *p) {
  return item_address(id, item_type_u64_ref, p);
}

inline host_arg_item item_int(uint16_t id, int32_t v) {
  host_arg_item it = item_of(id, item_type_int);
  it.value.i = v;
  return it;
}

inline host_arg_item item_double(uint16_t id, double v) {
  host_arg_item it = item_of(id, item_type_double);
  it.value.d = v;
  return it;
}

inline host_arg_item item_boolean(uint16_t id, bool v) {
  host_arg_item it = item_of(id, item_type_boolean);
  it.value.counted.boolean = v ? 1u : 0u;
  return it;
}

inline host_arg_item item_query(uint16_t id) { return item_of(id, item_type_query); }

}  // namespace vek

#endif
