/*
 * QEL.LUAC's compile method (4087): loads Lua source from a fileref or a
 * stream object in a Lua state of its own, over a pool of its own, and
 * writes the loaded chunk's byte code to a fileref or a stream object.
 *
 * An output fileref is opened only once the source has loaded, so a
 * source that does not compile leaves whatever the fileref names as it
 * was.  Only a failure status stops the writing; a warning does not.
 */
#include <algorithm>
#include <cstring>

#include "frame/dispatch.h"
#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "script/host_file.h"
#include "script/host_pool.h"
#include "script/luac.h"
#include "script/luac_dump.h"
#include "script/script_protect.h"

namespace vek {

namespace {

// Each call settles on one source and one destination, and compile fills a compile_context with
// the reader and writer callbacks that suit them. compile_step then runs under lua_cpcall, pulling
// the source in through lua_load and sending the byte code out through luac_dump. The callbacks
// cannot hand a host status back through Lua, so they leave it in the context, where compile_step
// and compile look for it. The context and its buffers live in compile's frame, and
// compile_resources releases the files, the Lua state and the pool on return.
constexpr int32_t fileref_limit = 8;
constexpr int32_t stream_block = 256;
constexpr int64_t pool_initial_size = 16384;
constexpr int64_t pool_increment = 16384;
constexpr char stream_chunk_name[] = "(STREAM)";

constexpr uint32_t input_open_mode = 4113;
constexpr uint32_t input_record_format = 1;
constexpr size_t input_open_word6 = 24;      /* byte offset of the descriptor's seventh word */
constexpr uint32_t output_open_mode = 4114;
constexpr uint32_t output_record_format = 2;

/* Items of a stream's read method. */
constexpr uint16_t read_buffer_item = 504;
constexpr uint16_t read_capacity_item = 937;
constexpr uint16_t read_count_item = 939;

/* The options of one call; the last item of an id wins. */
struct compile_options {
  // A length of 0 means that there is no fileref, whatever the pointer holds; compile sets it to 0
  // to drop a fileref that loses to a stream.
  const char *input_fileref = nullptr;
  int32_t input_length = 0;
  void *input_stream = nullptr;
  void *output_stream = nullptr;
  const char *output_fileref = nullptr;
  int32_t output_length = 0;
  bool strip = false;
};

/* A fileref as the file services take it: 8 blank-padded characters. */
struct fileref_field {
  char text[fileref_limit + 1];
  // "ABC" becomes ABC and five blanks, a longer name is cut to 8 characters, and a null name gives
  // 8 blanks. A zero byte follows in each case.
  fileref_field(const char *name, int32_t length) {
    std::memset(text, ' ', fileref_limit);
    text[fileref_limit] = '\0';
    if (name) std::memcpy(text, name, static_cast<size_t>(std::clamp(length, 0, fileref_limit)));
  }
};

// Handed as user data to the reader, the writer and compile_step, so it must outlive the
// lua_cpcall. source and destination are only borrowed; input_file and output_file are the handles
// this call opened and has to close.
struct compile_context {
  void *source = nullptr;             /* the open input file or the input stream */
  void *destination = nullptr;        /* the open output file or the output stream */
  char *input_buffer = nullptr;
  int32_t input_capacity = 0;
  char *output_buffer = nullptr;
  // Bytes waiting in output_buffer. It is below stream_block whenever stream_writer returns, and
  // compile sends what is left at the end.
  int32_t output_fill = 0;
  int32_t strip = 0;
  lua_Reader reader = nullptr;
  lua_Writer writer = nullptr;
  status_t status = status_ok;
  // Room for the '@', eight characters and the zero byte; "(STREAM)" is exactly eight characters
  // long as well.
  char chunk_name[1 + fileref_limit + 1] = {};
  /* The output fileref, opened once the source has loaded. */
  void *env = nullptr;
  const char *output_fileref = nullptr;
  void *input_file = nullptr;
  void *output_file = nullptr;
};

compile_options read_options(int64_t count, host_arg_item *items) {
  compile_options o;
  for_each_item(items, static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)),
                [&](host_arg_item &item) {
                  switch (item.id) {
                    case luac_input_fileref:
                      o.input_fileref = item_text_pointer(item);
                      // A null text pointer forces the length to 0, so compile can go by the
                      // length alone.
                      o.input_length = o.input_fileref ? item_text_length(item) : 0;
                      break;
                    case luac_input_stream: o.input_stream = item.value.ptr; break;
                    case luac_output_stream: o.output_stream = item.value.ptr; break;
                    case luac_output_fileref:
                      o.output_fileref = item_text_pointer(item);
                      o.output_length = o.output_fileref ? item_text_length(item) : 0;
                      break;
                    case luac_strip: o.strip = item_boolean(item); break;
                    default: break;
                  }
                });
  // set_chunk_name relies on this cap, since it copies the length it is given without a check of
  // its own.
  o.input_length = std::min(o.input_length, fileref_limit);
  o.output_length = std::min(o.output_length, fileref_limit);
  return o;
}

/* The state's allocator, over the call's pool. */
void *compile_allocator(void *ud, void *block, size_t old_size, size_t new_size) {
  // Follows Lua's allocator contract: a new size of 0 frees the block and gives null, a null block
  // is a fresh allocation, and an existing block is resized. A request above INT32_MAX gets null,
  // which Lua takes as out of memory.
  if (new_size > static_cast<size_t>(INT32_MAX)) return nullptr;
  const int64_t old_bytes = static_cast<int32_t>(old_size);
  if (new_size != 0) {
    if (old_size != 0 && block != nullptr)
      return host_pool_realloc(ud, block, old_bytes, static_cast<int64_t>(new_size), 0);
    return pool_allocate(ud, static_cast<int64_t>(new_size), pool_state_block);
  }
  if (block != nullptr) pool_free(ud, block, old_bytes, old_bytes < 0 ? pool_size_unknown : 0);
  return nullptr;
}

/* --- readers ------------------------------------------------------------------ */

const char *file_reader(lua_State *, void *data, size_t *size) {
  auto ctx = static_cast<compile_context *>(data);
  const char *record = nullptr;
  int32_t length = ctx->input_capacity;
  uint8_t carriage_control = 0;
  ctx->status = host_file_read(ctx->source, &record, &length, &carriage_control);
  // Any status other than status_ok ends the chunk here. compile_step then decides by ctx->status
  // whether that was a failure or just the end of the source.
  if (ctx->status != status_ok || record == nullptr || length <= 0) {
    *size = 0;
    return nullptr;
  }
  *size = static_cast<size_t>(length);
  // The host's record is handed on without a copy, so it has to stay valid until Lua calls the
  // reader again.
  return record;
}

const char *stream_reader(lua_State *, void *data, size_t *size) {
  auto ctx = static_cast<compile_context *>(data);
  // The count starts at 0, so a read that leaves it unset is taken as empty.
  host_arg_item items[3] = {item_pointer(read_buffer_item, ctx->input_buffer),
                            item_int(read_capacity_item, ctx->input_capacity),
                            item_int(read_count_item, 0)};
  ctx->status = kernel_call_method(ctx->source, nullptr, method_read, 3, items);
  *size = 0;
  // The end-of-data status is let through because it may come with the last bytes, which still
  // have to reach Lua.
  if (ctx->status != status_ok && status_condition(ctx->status) != condition_end_of_data) {
    host_report_rc(nullptr, ctx->status);
    return nullptr;
  }
  // The reported count is capped at the buffer's capacity, so Lua is not pointed past its end; a
  // count of 0 or less ends the source.
  const int32_t count = std::min(items[2].value.i, ctx->input_capacity);
  if (count <= 0) return nullptr;
  *size = static_cast<size_t>(count);
  return ctx->input_buffer;
}

/* --- writers ------------------------------------------------------------------ */

int file_writer(lua_State *, const void *piece, size_t size, void *data) {
  auto ctx = static_cast<compile_context *>(data);
  // The host's write takes a 32-bit length, so a larger piece is refused rather than cut. By Lua's
  // writer convention a nonzero return means an error.
  if (size > static_cast<size_t>(INT32_MAX)) {
    ctx->status = status_bad_request;
    return 1;
  }
  ctx->status = host_file_write(ctx->destination, static_cast<const char *>(piece),
                                static_cast<int32_t>(size), 0);
  return status_failed(ctx->status) ? 1 : 0;
}

int stream_writer(lua_State *, const void *piece, size_t size, void *data) {
  auto ctx = static_cast<compile_context *>(data);
  auto bytes = static_cast<const char *>(piece);
  // Gathers pieces of any size into blocks of 256 bytes. With 200 bytes waiting, a piece of 100
  // gives 56 to fill and send the block, and the other 44 start the next one.
  while (size > 0) {
    const size_t take = std::min(size, static_cast<size_t>(stream_block - ctx->output_fill));
    std::memcpy(ctx->output_buffer + ctx->output_fill, bytes, take);
    ctx->output_fill += static_cast<int32_t>(take);
    bytes += take;
    size -= take;
    if (ctx->output_fill == stream_block) {
      ctx->status = host_stream_write(ctx->destination, "*b", stream_block, ctx->output_buffer);
      ctx->output_fill = 0;
      if (status_failed(ctx->status)) return 1;
    }
  }
  return 0;
}

/* --- the compile step, under lua_cpcall ------------------------------------------ */

/* Opens the output fileref, when the output is one. */
status_t open_destination(compile_context *ctx) {
  // A stream destination was already set by compile, so there is nothing to open.
  if (ctx->output_fileref == nullptr) return status_ok;
  file_open_descriptor parameters{};
  parameters.mode = output_open_mode;
  parameters.record_format = output_record_format;
  status_t status = host_file_open(&ctx->output_file, ctx->env, ctx->output_fileref, &parameters);
  if (status_failed(status)) {
    // Cleared so that compile_resources does not close a file that was not opened.
    ctx->output_file = nullptr;
    return status;
  }
  ctx->destination = ctx->output_file;
  return status;
}

int compile_step(lua_State *L) {
  // An error that Lua raises in here ends at the lua_cpcall in compile instead of reaching the
  // state's panic function.
  auto ctx = static_cast<compile_context *>(lua_touserdata(L, 1));
  const int loaded = lua_load(L, ctx->reader, ctx, ctx->chunk_name);
  /* A source that could not be read to its end is reported as such, not
   * by what the loader made of the part it got. */
  if (status_failed(ctx->status)) return 0;
  if (loaded == LUA_ERRMEM) {
    ctx->status = status_out_of_memory;
    return 0;
  }
  if (loaded != 0) {
    size_t length = 0;
    const char *message = lua_tolstring(L, -1, &length);
    host_set_message_inserts(1, message ? message : "", static_cast<int64_t>(length));
    ctx->status = status_luac_not_compiled;
    return 0;
  }
  ctx->status = open_destination(ctx);
  if (status_failed(ctx->status)) return 0;
  // Drops a warning left by the open, so that what compile sees afterwards comes from the writer
  // alone.
  ctx->status = status_ok;
  luac_dump(L, ctx->writer, ctx, ctx->strip);
  return 0;
}

/* --- the call ------------------------------------------------------------------ */

/* What one call made, released on every way out. */
struct compile_resources {
  void *pool = nullptr;
  lua_State *state = nullptr;
  compile_context *ctx = nullptr;
  // The order matters: lua_close frees the state's blocks into the pool, so the pool has to go
  // last. Only what was really made is released, as the other members are still null.
  ~compile_resources() {
    if (ctx && ctx->input_file) host_file_close(ctx->input_file);
    if (ctx && ctx->output_file) host_file_close(ctx->output_file);
    if (state) lua_close(state);
    if (pool) host_pool_destroy(pool);
  }
};

void set_chunk_name(compile_context &ctx, const char *name, int32_t length) {
  // A leading '@' tells Lua that the chunk name is a file name, so messages show it as it stands:
  // MYPROG is stored as @MYPROG. The length must not exceed 8.
  ctx.chunk_name[0] = '@';
  std::memcpy(ctx.chunk_name + 1, name, static_cast<size_t>(length));
  ctx.chunk_name[1 + length] = '\0';
}

status_t compile(void *object, int64_t count, host_arg_item *items) {
  compile_options options = read_options(count, items);
  // When both are given, the stream wins and the fileref is dropped with only a warning; the
  // output below follows the same rule.
  if (options.input_stream && options.input_length > 0) {
    host_report_rc(nullptr, status_luac_two_inputs);
    options.input_length = 0;
  }
  if (options.output_stream && options.output_length > 0) {
    host_report_rc(nullptr, status_luac_two_outputs);
    options.output_length = 0;
  }
  if (options.input_stream == nullptr && options.input_length == 0) return status_luac_no_input;
  if (options.output_stream == nullptr && options.output_length == 0) return status_luac_no_output;

  compile_context ctx;
  ctx.env = object_pool_environment(object);
  ctx.strip = options.strip ? 1 : 0;
  // Declared after ctx, so it is destroyed first and its destructor can still read the file
  // handles from there.
  compile_resources made;
  made.ctx = &ctx;

  status_t status =
      host_pool_create(&made.pool, pool_initial_size, pool_increment, 0, ctx.env);
  if (status_failed(status)) {
    made.pool = nullptr;
    return status;
  }
  made.state = lua_newstate(compile_allocator, made.pool);
  if (made.state == nullptr) return status_out_of_memory;

  // ctx keeps pointers to these blocks and to the padded output name. They are used inside the
  // lua_cpcall and, for the output block, in the final write, so they have to stay in this frame.
  char input_block[stream_block];
  char output_block[stream_block];
  const fileref_field input_fileref(options.input_fileref, options.input_length);
  const fileref_field output_fileref(options.output_fileref, options.output_length);

  if (options.input_stream) {
    ctx.source = options.input_stream;
    ctx.reader = stream_reader;
    ctx.input_buffer = input_block;
    ctx.input_capacity = stream_block;
    set_chunk_name(ctx, stream_chunk_name, static_cast<int32_t>(sizeof stream_chunk_name - 1));
  } else {
    file_open_descriptor parameters{};
    parameters.mode = input_open_mode;
    parameters.record_format = input_record_format;
    const uint32_t one = 1;
    std::memcpy(reinterpret_cast<char *>(&parameters) + input_open_word6, &one, sizeof one);
    status = host_file_open(&ctx.input_file, ctx.env, input_fileref.text, &parameters);
    if (status_failed(status)) {
      ctx.input_file = nullptr;
      return status;
    }
    ctx.source = ctx.input_file;
    ctx.reader = file_reader;
    // record_length starts at 0 and is not set here, so the capacity is what the open has left in
    // the descriptor.
    ctx.input_capacity = parameters.record_length;
    set_chunk_name(ctx, options.input_fileref, options.input_length);
  }

  if (options.output_stream) {
    ctx.destination = options.output_stream;
    ctx.writer = stream_writer;
    ctx.output_buffer = output_block;
  } else {
    ctx.output_fileref = output_fileref.text;
    ctx.writer = file_writer;
  }

  lua_State *L = made.state;
  // A nonzero result means that Lua raised an error past compile_step's own handling, for instance
  // for lack of memory while dumping. The error message is then on top of the stack.
  if (lua_cpcall(L, compile_step, &ctx) != 0) {
    size_t length = 0;
    const char *message = lua_tolstring(L, -1, &length);
    status_t inserts =
        host_set_message_inserts(2, options.input_fileref ? options.input_fileref : "",
                                 static_cast<int64_t>(options.input_length),
                                 message ? message : "", static_cast<int64_t>(length));
    return status_failed(inserts) ? inserts : status_luac_not_compiled;
  }
  status = ctx.status;
  // Sends the last partial block: of 600 bytes, two full blocks have gone out and 88 bytes remain.
  // After a failure nothing more is written.
  if (!status_failed(status) && options.output_stream && ctx.output_fill > 0)
    status = host_stream_write(ctx.destination, "*b", ctx.output_fill, ctx.output_buffer);
  return status;
}

}  // namespace

status_t luac_compile(void *object, method_binding *, int64_t, int64_t count,
                      host_arg_item *items) {
  return method_barrier([&] { return compile(object, count, items); });
}

}  // namespace vek
