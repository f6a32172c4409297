/*
 * The rendering and reading routines of the format table, by family.
 */
#ifndef VEK_HOSTKERNEL_FORMATS_RENDERERS_H
#define VEK_HOSTKERNEL_FORMATS_RENDERERS_H

#include <cstdint>
#include <string_view>

namespace hk::formats {

/* ---- shared by the renderers ---- */

/* Puts n bytes right-aligned in width (blanks before); false when n > width. */
bool right_align(const char *text, int n, int width, char *out);
/* width asterisks: the value does not fit. */
void fill_stars(int width, char *out);
/* The missing value: a period, right-aligned. */
void render_missing(int width, char *out);

/* ---- numbers (numeric_formats.cpp) ---- */
void render_plain(double value, int width, int decimals, char *out);   /* w.d */
void render_best(double value, int width, int decimals, char *out);    /* BESTw. */
void render_comma(double value, int width, int decimals, char *out);   /* COMMAw.d */
void render_dollar(double value, int width, int decimals, char *out);  /* DOLLARw.d */
void render_e(double value, int width, int decimals, char *out);       /* Ew. */
void render_percent(double value, int width, int decimals, char *out); /* PERCENTw.d */
void render_z(double value, int width, int decimals, char *out);       /* Zw.d */
void render_hex(double value, int width, int decimals, char *out);     /* HEXw. */

/* ---- dates and times (date_formats.cpp) ---- */
void render_date(double value, int width, int decimals, char *out);      /* DATEw. */
void render_datetime(double value, int width, int decimals, char *out);  /* DATETIMEw.d */
void render_time(double value, int width, int decimals, char *out);      /* TIMEw.d */
void render_yymmdd(double value, int width, int decimals, char *out);    /* YYMMDDw. */
void render_mmddyy(double value, int width, int decimals, char *out);    /* MMDDYYw. */
void render_ddmmyy(double value, int width, int decimals, char *out);    /* DDMMYYw. */

/* ---- texts (character_formats.cpp) ---- */
int render_text_plain(const char *text, int length, int width, char *out, int capacity);
int render_text_upcase(const char *text, int length, int width, char *out, int capacity);
int render_text_quote(const char *text, int length, int width, char *out, int capacity);
int render_text_hex(const char *text, int length, int width, char *out, int capacity);

/* ---- reading numbers (numeric_informats.cpp) ---- */
int32_t read_plain(const char *text, int length, int decimals, double *value);   /* w.d, BEST, E */
int32_t read_comma(const char *text, int length, int decimals, double *value);   /* COMMA, DOLLAR */
int32_t read_percent(const char *text, int length, int decimals, double *value); /* PERCENT */
int32_t read_hex(const char *text, int length, int decimals, double *value);     /* HEX */

/* ---- reading dates and times (date_informats.cpp) ---- */
int32_t read_date(const char *text, int length, int decimals, double *value);
int32_t read_datetime(const char *text, int length, int decimals, double *value);
int32_t read_time(const char *text, int length, int decimals, double *value);
int32_t read_yymmdd(const char *text, int length, int decimals, double *value);
int32_t read_mmddyy(const char *text, int length, int decimals, double *value);
int32_t read_ddmmyy(const char *text, int length, int decimals, double *value);
int32_t read_any_date(const char *text, int length, int decimals, double *value);
int32_t read_any_datetime(const char *text, int length, int decimals, double *value);

/* ---- reading texts (character_formats.cpp) ---- */
int read_text_plain(const char *text, int length, char *out, int capacity);   /* $w. */
int read_text_char(const char *text, int length, char *out, int capacity);    /* $CHARw. */
int read_text_upcase(const char *text, int length, char *out, int capacity);  /* $UPCASEw. */
int read_text_quote(const char *text, int length, char *out, int capacity);   /* $QUOTEw. */

}  // namespace hk::formats

#endif
