/*
 * The XML extension jvexml: how a module loads it, the records it is
 * handed (the create options, the callback array, attributes, streams),
 * the operations of the extension and of its parser instances, and how it
 * calls the module's callbacks and streams back.
 *
 * A callback array and a stream record begin with host callback handles
 * (host_make_callback); the extension calls the routine behind a handle
 * with the array or the record first.
 */
#ifndef VEK_HOST_XML_H
#define VEK_HOST_XML_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

namespace vek {

/* Host handle slot 9: (handle, UTF-16 name, its length in units, journal
 * or null) -> extension object, or null. */
using handle_load_extension_fn = void *(*)(void *handle, const char16_t *name, int64_t length,
                                           void *journal);

inline constexpr char16_t xml_extension_name[] = u"jvexml";
inline constexpr int64_t xml_extension_name_length = 6;

/* ---- the extension and its instances ------------------------------------ */

enum xml_extension_slot : size_t {
  xml_ext_release = 2,         /* (extension) */
  xml_ext_create_parser = 9,   /* xml_create_parser_fn */
};

enum xml_instance_slot : size_t {
  xml_instance_release = 2,      /* (instance) -> status */
  xml_instance_parse = 4,        /* xml_parse_fn */
  xml_instance_get_base = 5,     /* xml_get_base_fn */
  xml_instance_pos_second = 6,   /* (instance) -> int32: the column, from 0 */
  xml_instance_pos_first = 7,    /* (instance) -> int32: the line, from 1 */
  xml_instance_escape_attr = 9,  /* xml_escape_attr_fn */
  xml_instance_escape_elem = 10, /* xml_escape_elem_fn */
};

/* The record handed to the create operation; zero wherever nothing is set.
 * It lives only while the operation runs. */
struct xml_parser_options {
  uint32_t document_encoding;   /* 0: the declaration's or the BOM's */
  uint32_t zero0;
  uint32_t callback_encoding;   /* 0: the session encoding */
  uint32_t zero1;
  const char16_t *base;         /* UTF-16, or null */
  uint32_t base_length;         /* in units */
  uint32_t flags;
  uint8_t zero2[16];
  void *callbacks;              /* the callback array */
  void *stream;                 /* a stream record, or null */
  uint8_t zero3[24];
};
static_assert(sizeof(xml_parser_options) == 88);
static_assert(offsetof(xml_parser_options, callback_encoding) == 8);
static_assert(offsetof(xml_parser_options, base) == 16);
static_assert(offsetof(xml_parser_options, base_length) == 24);
static_assert(offsetof(xml_parser_options, flags) == 28);
static_assert(offsetof(xml_parser_options, callbacks) == 48);
static_assert(offsetof(xml_parser_options, stream) == 56);

/* The flag bits the extension acts on (the flag list names them). */
inline constexpr uint32_t xml_flag_namespace = 0x80000000u;
inline constexpr uint32_t xml_flag_ws_strip = 0x04000000u;
inline constexpr uint32_t xml_flag_ws_compress = 0x02000000u;
inline constexpr uint32_t xml_flag_skip_dtd = 0x00400000u;

/* Bytes of the name area handed to the create operation. */
inline constexpr size_t xml_name_area_size = 35;

using xml_create_parser_fn = void *(*)(void *extension, const xml_parser_options *options,
                                       void *journal, char *name_area);
using xml_release_fn = status_t (*)(void *instance);
using xml_parse_fn = status_t (*)(void *instance, const char *text, int64_t length,
                                  uint8_t more_follows);
using xml_get_base_fn = void (*)(void *instance, const char **text, uint32_t *length);
using xml_position_fn = int32_t (*)(void *instance);
using xml_escape_attr_fn = status_t (*)(void *instance, const char *text, int64_t length,
                                        uint8_t quote, const char **result, uint32_t *length_out);
using xml_escape_elem_fn = status_t (*)(void *instance, uint8_t quotes, const char *text,
                                        int64_t length, const char **result,
                                        uint32_t *length_out);

/* The statuses of the extension's journal range: (status & 0x3FF800) is
 * at least 0x3FC000. */
inline constexpr uint32_t xml_journal_range_mask = 0x3FF800u;
inline constexpr uint32_t xml_journal_range_floor = 0x3FC000u;
constexpr bool xml_journal_range(status_t s) {
  return (static_cast<uint32_t>(s) & xml_journal_range_mask) >= xml_journal_range_floor;
}
/* The document is not well-formed (the journal says where and why). */
inline constexpr status_t status_xml_malformed = status_code(0x803FC065u);
/* The parser was asked for something it cannot do (the journal says what). */
inline constexpr status_t status_xml_refused = status_code(0x803FC066u);
static_assert(xml_journal_range(status_xml_malformed) && xml_journal_range(status_xml_refused));

/* The module's statuses about the extension. */
inline constexpr status_t status_xml_parse_failed = status_code(0x80122461u);
inline constexpr status_t status_journal_failed = status_code(0x80122462u);
inline constexpr status_t status_xml_extension_failed = status_code(0x8012246Bu);

/* ---- callbacks ------------------------------------------------------------ */

/* The callback array: one handle per callback, null when not registered. */
enum xml_callback : size_t {
  xml_cb_char_data,
  xml_cb_comment,
  xml_cb_doc_end,
  xml_cb_doc_start,
  xml_cb_elem_end,
  xml_cb_elem_start,
  xml_cb_ignore_space,
  xml_cb_new_stream,
  xml_cb_pi,
  xml_cb_xml_decl,
  xml_cb_doctype_decl,
  xml_callback_count,
};

/* One attribute of elem_start. */
struct xml_attribute_text {
  const char *text;
  uint32_t length;
  uint32_t unused;
};
struct xml_attribute_record {
  xml_attribute_text namespace1;   /* the namespace name */
  xml_attribute_text namespace2;   /* the prefix */
  xml_attribute_text name;
  xml_attribute_text value;
};
static_assert(sizeof(xml_attribute_text) == 16);
static_assert(sizeof(xml_attribute_record) == 64);
static_assert(offsetof(xml_attribute_record, namespace2) == 16);
static_assert(offsetof(xml_attribute_record, name) == 32);
static_assert(offsetof(xml_attribute_record, value) == 48);

/* Every callback gets the callback array first and returns 0 to go on. */
using xml_text_flag_fn = status_t (*)(void *callbacks, const char *text, int64_t length,
                                      uint8_t flag);                        /* char_data, ignore_space */
using xml_text_fn = status_t (*)(void *callbacks, const char *text, int64_t length);   /* comment, doc_start */
using xml_doc_end_fn = status_t (*)(void *callbacks);
using xml_elem_end_fn = status_t (*)(void *callbacks, const char *ns1, uint32_t ns1_length,
                                     const char *ns2, uint32_t ns2_length, const char *name,
                                     uint32_t name_length, uint8_t empty_tag);
using xml_elem_start_fn = status_t (*)(void *callbacks, const char *ns1, uint32_t ns1_length,
                                       const char *ns2, uint32_t ns2_length, const char *name,
                                       uint32_t name_length, uint8_t has_attributes,
                                       uint8_t is_root, uint32_t attribute_count, void *unused,
                                       const xml_attribute_record *const *attributes);
using xml_new_stream_fn = status_t (*)(void *callbacks, const char *text1, uint32_t length1,
                                       const char *text2, uint32_t length2, void **stream);
using xml_two_texts_fn = status_t (*)(void *callbacks, const char *target, uint32_t target_length,
                                      const char *data, uint32_t data_length);   /* pi */
using xml_four_texts_fn = status_t (*)(void *callbacks, const char *t1, uint32_t l1,
                                       const char *t2, uint32_t l2, const char *t3, uint32_t l3,
                                       const char *t4, uint32_t l4);   /* xml_decl, doctype_decl */

/* ---- streams ------------------------------------------------------------- */

/* A stream record begins with four handles, in this order; resolve may be
 * null. */
enum xml_stream_handle : size_t {
  xml_stream_close,
  xml_stream_open,
  xml_stream_read,
  xml_stream_resolve,
  xml_stream_handle_count,
};

using xml_stream_close_fn = status_t (*)(void *stream);
using xml_stream_open_fn = status_t (*)(void *stream, const char *text1, uint32_t length1,
                                        const char *text2, uint32_t length2, uint32_t *encoding);
/* 0 with a chunk (valid until the next read), status_stream_end at the end. */
using xml_stream_read_fn = status_t (*)(void *stream, const char **data, uint64_t *length);
/* A stream record, or null. */
using xml_stream_resolve_fn = void *(*)(void *stream, const char *text1, uint32_t length1,
                                        const char *text2, uint32_t length2);

}  // namespace vek

#endif
