/*
 * The records of member streams and library references (service table 39).
 */
#ifndef VEK_HOST_MEMBER_STREAM_H
#define VEK_HOST_MEMBER_STREAM_H

#include <cstddef>
#include <cstdint>

namespace vek {

/* The block handed to host_xc_open, zeroed before use; names blank-padded. */
struct member_stream_parameters {
  char library[8];              /* 0: blank: none (the library SCRATCH) */
  uint8_t reserved0[24];
  int16_t member_length;        /* 32 */
  char member[32];              /* 34 */
  char type[8];                 /* 66: upper-cased */
  uint8_t reserved1[6];
  uint32_t mode;                /* 80 */
  uint32_t one;                 /* 84: 1 */
  uint8_t reserved2[80];
  int32_t buffer_count;         /* 168 */
  int32_t buffer_size;          /* 172 */
  uint8_t reserved3[8];
  void *environment;            /* 184 */
  uint8_t reserved4[48];
};
static_assert(sizeof(member_stream_parameters) == 240);
static_assert(offsetof(member_stream_parameters, member_length) == 32);
static_assert(offsetof(member_stream_parameters, member) == 34);
static_assert(offsetof(member_stream_parameters, type) == 66);
static_assert(offsetof(member_stream_parameters, mode) == 80);
static_assert(offsetof(member_stream_parameters, one) == 84);
static_assert(offsetof(member_stream_parameters, buffer_count) == 168);
static_assert(offsetof(member_stream_parameters, buffer_size) == 172);
static_assert(offsetof(member_stream_parameters, environment) == 184);

/* A library reference's information, zero-filled by the caller with the
 * libref name in its first 8 bytes. */
struct libref_info_record {
  char name[8];                 /* 0 */
  char engine[8];               /* 8 */
  const char *physical_name;    /* 16 */
  uint8_t reserved0[8];
  int32_t physical_length;      /* 32 */
  uint32_t attributes;          /* 36: 0x1 concatenated, 0x10, 0x100, 0x1000 read-only, 0x8000 */
  uint64_t identity;            /* 40: equal for the same folders */
  char format[8];               /* 48 */
  int32_t levels;               /* 56 */
  uint8_t reserved1[4];
  uint64_t level_list;          /* 64 */
  uint8_t reserved2[200];
};
static_assert(sizeof(libref_info_record) == 272);
static_assert(offsetof(libref_info_record, engine) == 8);
static_assert(offsetof(libref_info_record, physical_name) == 16);
static_assert(offsetof(libref_info_record, physical_length) == 32);
static_assert(offsetof(libref_info_record, attributes) == 36);
static_assert(offsetof(libref_info_record, identity) == 40);
static_assert(offsetof(libref_info_record, format) == 48);
static_assert(offsetof(libref_info_record, levels) == 56);
static_assert(offsetof(libref_info_record, level_list) == 64);

enum libref_attribute : uint32_t {
  libref_concatenated = 0x1,
  libref_read_only = 0x1000,
};

}  // namespace vek

#endif
