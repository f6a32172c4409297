/*
 * The host vector that mcn_main receives, and the host records reached from
 * it: the session record, the national-language record, the host handle and
 * the host's interface objects (pools, journals, transcoders, ...).
 */
#ifndef VEK_HOST_HOST_VECTOR_H
#define VEK_HOST_HOST_VECTOR_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* Words of the host vector that the modules read. */
enum host_vector_word : size_t {
  hv_service_tables = 0,     /* entry T points to service table T */
  hv_flag_bytes = 1,         /* one flag byte per service table */
  hv_session = 4,            /* session record; its word 34 the default environment */
  hv_layout_pool = 5,        /* a memory pool */
  hv_upper_table = 6,        /* 256 bytes */
  hv_lower_table = 7,        /* 256 bytes */
  hv_class_table = 8,        /* 256 bytes: char_class_* bits */
  hv_encoding = 13,          /* session encoding object */
  hv_graph_pool = 19,        /* a memory pool */
  hv_nls = 33,               /* nls_record */
  hv_startup = 62,           /* start-up record */
  hv_host_handle = 82,       /* host handle */
  hv_word_count = 83,
};

constexpr size_t session_default_environment_word = 34;

/* Character-class bits of the session table. */
enum char_class : uint8_t {
  char_class_upper = 0x01,
  char_class_lower = 0x02,
  char_class_digit = 0x04,
  char_class_space = 0x08,
  char_class_punct = 0x10,
  char_class_control = 0x40,
  char_class_xdigit = 0x80,
};

/* Session encoding object: word 3 points to a record whose byte 72 > 0 for a
 * multi-byte encoding. */
constexpr size_t encoding_info_word = 3;
constexpr size_t encoding_multibyte_byte = 72;

/* The session's national-language record: the fields the modules read. */
enum nls_offset : size_t {
  nls_session_encoding = 0x14,
  nls_external_encoding = 0x24,
  nls_real_session_encoding = 0x2C,
  nls_real_external_encoding = 0x30,
  nls_compiler_encoding = 0x34,
  nls_to_utf16 = 19007 * 8,      /* transcoder session -> UTF-16 */
  nls_from_utf16 = 19008 * 8,    /* transcoder UTF-16 -> session */
  nls_to_utf8 = 19009 * 8,       /* transcoder session -> UTF-8 */
  nls_record_size = 19010 * 8,
};
static_assert(nls_to_utf16 == 0x251F8);
static_assert(nls_from_utf16 == 0x25200);
static_assert(nls_to_utf8 == 0x25208);

/*
 * A host interface object: leading words are functions, each called with the
 * object itself first.  Slot 2 releases the object (not the host handle).
 */
constexpr size_t interface_release_slot = 2;

/* Word k of a host interface object (a function, or a plain word). */
inline void *interface_word(void *object, size_t slot) {
  return static_cast<void **>(object)[slot];
}

/* Call slot k of a host interface object with the object first. */
template <typename R, typename... A>
inline R interface_call(void *object, size_t slot, A... args) {
  auto fn = reinterpret_cast<R (*)(void *, A...)>(interface_word(object, slot));
  return fn(object, args...);
}

/* Slots of the host handle. */
enum host_handle_slot : size_t {
  handle_create_event = 2,
  handle_create_journal = 5,
  handle_create_pool = 6,
  handle_load_extension = 9,
  handle_current_task = 11,
  handle_get_setting = 14,
  handle_nls_services = 27,
  handle_standin_task_word = 180,   /* a word, not a function */
  handle_system_services = 185,
  host_handle_slot_count = 186,
};

/* Transcoder slots. */
enum transcoder_slot : size_t {
  transcoder_release = 2,
  transcoder_convert = 4,
};

/* A memory pool's slots (a host interface object) and its environment word. */
enum pool_word : size_t {
  pool_release = 2,
  pool_environment = 5,
};

/* Host file records. */
struct file_open_descriptor {
  uint32_t mode;
  uint32_t record_format;
  int32_t record_length;
  uint8_t rest[28];
};
static_assert(sizeof(file_open_descriptor) == 40);
static_assert(offsetof(file_open_descriptor, record_format) == 4);
static_assert(offsetof(file_open_descriptor, record_length) == 8);

/* The three words of a file handle that the modules read. */
enum host_file_handle_offset : size_t {
  file_handle_device_context = 0x20,
  file_handle_device_table = 0x28,
  file_handle_own_table = 0x60,
};

enum file_operation_slot : size_t {
  device_read = 1,
  device_write = 2,
  device_note = 3,
  device_point = 4,
  own_read = 5,
  own_write = 6,
};

/* The operations behind the slots: the device's take its context first,
 * the handle's own take the handle.  A read's length is the maximum in and
 * the record's length out; its carriage control is one byte read back. */
using file_read_fn = int32_t (*)(void *context, const char **record, int32_t *length,
                                 uint8_t *carriage_control);
using file_write_fn = int32_t (*)(void *context, const char *data, int32_t length,
                                  int32_t carriage_control);
using file_position_fn = int32_t (*)(void *context, void *position);

/* The words of a host file handle that the modules read; the rest is the
 * host's.  Operation tables are arrays of function pointers by slot. */
struct host_file_handle {
  uint8_t host0[0x20];
  void *device_context;           /* 0x20 */
  void *const *device_table;      /* 0x28 */
  uint8_t host1[0x30];
  void *const *own_table;         /* 0x60: or null */
};
static_assert(offsetof(host_file_handle, device_context) == file_handle_device_context);
static_assert(offsetof(host_file_handle, device_table) == file_handle_device_table);
static_assert(offsetof(host_file_handle, own_table) == file_handle_own_table);

struct file_info_record {
  const char *path;               /* 0 */
  int32_t path_length;            /* 8 */
  uint32_t record_format;         /* 12 */
  int32_t data_length;            /* 16 */
  char device_type[8];            /* 20: blank-padded */
  uint32_t reserved;              /* 28 */
  double size;                    /* 32 */
  int32_t note_size;              /* 40 */
  uint32_t type_bits;             /* 44 */
  uint32_t mode;                  /* 48 */
  uint32_t reserved2;             /* 52 */
  double modified;                /* 56: host datetime */
};
static_assert(sizeof(file_info_record) == 64);
static_assert(offsetof(file_info_record, path_length) == 8);
static_assert(offsetof(file_info_record, record_format) == 12);
static_assert(offsetof(file_info_record, data_length) == 16);
static_assert(offsetof(file_info_record, device_type) == 20);
static_assert(offsetof(file_info_record, size) == 32);
static_assert(offsetof(file_info_record, note_size) == 40);
static_assert(offsetof(file_info_record, type_bits) == 44);
static_assert(offsetof(file_info_record, mode) == 48);
static_assert(offsetof(file_info_record, modified) == 56);

enum file_type_bits : uint32_t {
  file_type_directory = 0x2,
  file_type_file = 0x4,
  file_type_exists = 0x8,
};

enum file_info_mask : uint32_t {
  info_path = 1,
  info_data_length = 4,
  info_note_size = 32,
  info_type = 64,
  info_path_and_type = 65,
  info_directory_entry = 25,
  info_everything = 1023,
};

}  // namespace vek

#endif
