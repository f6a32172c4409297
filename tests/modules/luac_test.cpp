/*
 * The script compiler: vekhost luac as a user runs it, and QEL.LUAC's
 * compile method with filerefs and stream objects, its option checks and
 * its writes.
 */
#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/streams.h"
#include "hostkernel/files.h"
#include "hostkernel/objects.h"
#include "hostkernel/service_tables.h"
#include "tests/modules/module_fixture.h"
#include "tests/modules/script_test_fixture.h"
#include "tests/support/file_text.h"

namespace vektest {
namespace {

using vek::host_arg_item;
using vek::status_t;

// The method number and option ids that compile() passes to QEL.LUAC. Input and output can each be
// given as a fileref or as a stream object, with an id for either form.
constexpr uint32_t method_compile = 4087;
constexpr uint16_t input_fileref = 5088;
constexpr uint16_t input_stream = 5089;
constexpr uint16_t output_stream = 5090;
constexpr uint16_t output_fileref = 5091;
constexpr uint16_t strip = 5092;

// The place of the stream write function in the host's service tables, which count_stream_writes()
// swaps for a counting one.
constexpr int stream_table = 374;
constexpr int stream_write_slot = 7;

// The first two have the high bit clear and are warnings: they are logged while the compile still
// succeeds. The other three have it set and are what a failed compile answers.
constexpr status_t two_inputs = vek::status_code(0x001223A9u);
constexpr status_t two_outputs = vek::status_code(0x001223AAu);
constexpr status_t no_input = vek::status_code(0x801223ABu);
constexpr status_t no_output = vek::status_code(0x801223ACu);
constexpr status_t not_compiled = vek::status_code(0x801223ADu);

using vektest::read_file;

/* ---- vekhost luac ------------------------------------------------------------ */

class VekhostLuac : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/vekhost-luac-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root = pattern;
  }
  void TearDown() override {
    // With an error code remove_all reports a failed cleanup there instead of throwing out of
    // TearDown.
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  void write(const fs::path &path, const std::string &text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // vekhost starts.
    std::ofstream(path, std::ios::binary) << text;
  }
  run_result luac(std::vector<std::string> args) {
    args.insert(args.begin(), "luac");
    return run_vekhost(args);
  }
  fs::path root;
};

TEST_F(VekhostLuac, ByteCodeRunsAndAStrippedChunkHasNoLineInformation) {
  write(root / "hello.lua",
        "local options = ...\n"
        "print('hello from byte code')\n"
        "error('boom')\n");
  struct Case {
    bool strip;
    std::string first_error;
    std::string traceback;
  };
  for (const Case &c : {Case{false, "ERROR: The script prog failed: hello:3: boom\n",
                             "    hello:3: in main chunk\n"},
                        Case{true, "ERROR: The script prog failed: boom\n",
                             "    ?: in main chunk\n"}}) {
    SCOPED_TRACE(c.strip ? "stripped" : "with debug information");
    fs::create_directories(root / "run");
    // The byte code goes to a file called prog.lua while its source is hello.lua, so the messages
    // show where each name comes from: prog is the file that was run, hello the name kept inside
    // the chunk.
    std::vector<std::string> args{(root / "hello.lua").string(),
                                  (root / "run" / "prog.lua").string()};
    if (c.strip) args.push_back("--strip");
    run_result compiled = luac(args);
    ASSERT_EQ(compiled.exit_status, 0) << compiled.out << compiled.err;
    EXPECT_EQ(compiled.out, "");
    const std::string code = read_file(root / "run" / "prog.lua");
    // Escape followed by Lua is the signature that opens every precompiled Lua chunk, so the
    // output is byte code even though the file ends in .lua.
    EXPECT_EQ(code.compare(0, 4, "\x1bLua"), 0);
    // The source name has to be present without --strip and absent with it; one comparison covers
    // both cases.
    EXPECT_EQ(code.find("@hello") != std::string::npos, !c.strip);

    run_result ran = run_vekhost({"run", (root / "run" / "prog.lua").string()});
    EXPECT_EQ(ran.exit_status, 1);
    // Everything before the traceback is compared whole. Of the traceback itself just the main
    // chunk's line is looked for, which reads hello:3 with debug information and ? without.
    EXPECT_EQ(ran.out.substr(0, ran.out.find("stack traceback")),
              "hello from byte code\n" + c.first_error);
    EXPECT_NE(ran.out.find(c.traceback), std::string::npos) << ran.out;
    // Removing the folder makes sure that the second case runs byte code of its own and not what
    // the first one left.
    fs::remove_all(root / "run");
  }
}

/* The README's byte-code commands, run as written from a fresh folder:
 * each succeeds, and the byte code greets. */
TEST_F(VekhostLuac, TheReadmesCommandsRunAsWritten) {
  std::ifstream in(std::string(VEK_TEST_SOURCE_DIR) + "/README.md", std::ios::binary);
  std::vector<std::vector<std::string>> commands;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    // Each second-level heading switches the flag, so the section ends at the next one. Inside it,
    // lines indented by four blanks are the commands.
    if (line.rfind("## ", 0) == 0) inside = line == "## Byte code";
    if (!inside || line.rfind("    ", 0) != 0) continue;
    std::istringstream words(line);
    std::vector<std::string> command;
    for (std::string w; words >> w;) {
      // Paths under examples/ are taken from the source tree and those under out/ from the
      // temporary folder, so the commands work from any current folder and write nothing into the
      // source tree.
      if (w.rfind("examples/", 0) == 0) w = std::string(VEK_TEST_SOURCE_DIR) + "/" + w;
      if (w.rfind("out/", 0) == 0) w = (root / w).string();
      command.push_back(w);
    }
    commands.push_back(command);
  }
  // Without this a renamed heading or a changed indent would leave no commands, and the loop would
  // have nothing to check.
  ASSERT_GE(commands.size(), 2u);
  run_result last;
  for (const std::vector<std::string> &command : commands) {
    SCOPED_TRACE(command.front() + " " + command[1]);
    // mkdir is carried out here instead of by a shell. It has to be three words with the folder
    // last, and that folder already points into the temporary one.
    if (command.front() == "mkdir") {
      ASSERT_EQ(command.size(), 3u);
      fs::create_directories(command[2]);
      continue;
    }
    ASSERT_EQ(command.front(), "build/bin/vekhost");
    last = run_vekhost({command.begin() + 1, command.end()});
    EXPECT_EQ(last.exit_status, 0) << last.out << last.err;
  }
  // The greeting is looked for in the output of the last command, so the section has to end with
  // the one that runs the byte code.
  EXPECT_EQ(last.out.rfind("Hello, Bytes!", 0), 0u) << last.out;
}

TEST_F(VekhostLuac, ASourceThatDoesNotCompileLeavesTheOutputAsItWas) {
  write(root / "broken.lua", "local x =\n");
  write(root / "kept.luac", "earlier contents");
  run_result kept = luac({(root / "broken.lua").string(), (root / "kept.luac").string()});
  EXPECT_EQ(kept.exit_status, 1);
  EXPECT_EQ(kept.out,
            "ERROR: The Lua source could not be compiled: broken:2: unexpected symbol near "
            "'<eof>'\n");
  EXPECT_EQ(read_file(root / "kept.luac"), "earlier contents");

  // The same source with an output that does not exist yet: a failed compile must not leave an
  // empty file behind either.
  run_result none = luac({(root / "broken.lua").string(), (root / "new.luac").string()});
  EXPECT_EQ(none.exit_status, 1);
  EXPECT_FALSE(fs::exists(root / "new.luac"));
}

TEST_F(VekhostLuac, BadUsageAndUnusablePathsAreRefused) {
  write(root / "ok.lua", "return 1\n");
  const std::string ok = (root / "ok.lua").string();
  // Status 2 stands for a wrong command line, 1 for a path that cannot be read or written. Two of
  // the refused commands name a.luac as their output, which the check after the loop relies on.
  struct Case {
    std::vector<std::string> args;
    int exit_status;
    std::string message;
  };
  for (const Case &c : {
           Case{{}, 2, "name the source and the output file"},
           Case{{ok}, 2, "name the source and the output file"},
           Case{{ok, (root / "a.luac").string(), "--fast"}, 2, "unknown option --fast"},
           Case{{(root / "absent.lua").string(), (root / "a.luac").string()}, 1, "cannot read"},
           Case{{ok, (root / "no_folder" / "a.luac").string()}, 1, "cannot write"},
       }) {
    run_result r = luac(c.args);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(root / "a.luac"));
}

/* ---- QEL.LUAC through the host ---------------------------------------------- */

/* Counts the stream writes and answers each with a chosen status. */
using stream_write_fn = status_t (*)(void *, const char *, ...);
// These are globals because the service table holds a plain function pointer, which has no way to
// reach the test object. SetUp resets the count and the answer for each test.
stream_write_fn host_stream_write_fn = nullptr;
int stream_writes = 0;
status_t stream_write_answer = vek::status_ok;

/* The compiler writes "*b" pieces only. */
status_t counting_stream_write(void *stream, const char *format, ...) {
  // A variadic call cannot be passed on as it stands, so the count and the pointer are read out in
  // the order that "*b" takes them and handed over again. Another format would be misread here.
  va_list args;
  va_start(args, format);
  int32_t count = va_arg(args, int32_t);
  const void *bytes = va_arg(args, const void *);
  va_end(args);
  ++stream_writes;
  // The real write comes first, so the bytes reach the stream even when the chosen answer is a
  // failure. A real failure takes precedence over the chosen answer.
  status_t status = host_stream_write_fn(stream, format, count, bytes);
  return vek::status_failed(status) ? status : stream_write_answer;
}

class luac_test : public script_test {
 protected:
  void SetUp() override {
    script_test::SetUp();
    stream_writes = 0;
    stream_write_answer = vek::status_ok;
  }
  void TearDown() override {
    // Streams end before the output data they were made from, and both before the base class takes
    // down its own part.
    for (void *s : streams_) vek::object_term(s);
    if (output_data_) vek::object_term(output_data_);
    script_test::TearDown();
  }

  void *compiler() { return create(nullptr, "qel", "luac"); }

  // Each call uses a new compiler object, so nothing carries over from one compile to the next.
  // The options are taken by value because the kernel call wants a pointer it may write through.
  status_t compile(std::vector<host_arg_item> options) {
    void *c = compiler();
    if (c == nullptr) return vek::status_bad_request;
    return vek::kernel_call_method(c, nullptr, method_compile, static_cast<int32_t>(options.size()),
                                   options.data());
  }

  /* A fileref of the output folder. */
  void assign(const std::string &fileref, const std::string &file) {
    // The name is handed over as eight characters filled with blanks, so SRC becomes SRC and five
    // blanks; anything past the eighth character is dropped.
    char name[9] = "        ";
    std::memcpy(name, fileref.data(), std::min<size_t>(fileref.size(), 8));
    ASSERT_EQ(session().files().assign(name, nullptr, output_dir() + "/" + file, false),
              vek::status_ok);
  }

  /* A stream object over a file of the output folder. */
  void *stream(const std::string &file) {
    // The output data object is made for the first stream and shared by later ones. A null result
    // means that it or the stream could not be made, so callers assert on it.
    if (output_data_ == nullptr && hk::make_output_data(&output_data_) != vek::status_ok)
      return nullptr;
    void *s = nullptr;
    if (hk::make_stream(output_data_, 1, file, &s) != vek::status_ok) return nullptr;
    streams_.push_back(s);
    return s;
  }

  // Tests call this before they read a stream's file. Clearing the list keeps TearDown from ending
  // the same objects a second time.
  void end_streams() {
    for (void *s : streams_) vek::object_term(s);
    streams_.clear();
  }

  void count_stream_writes() {
    // set gives back the entry it replaces, which serves both for the real writes and for
    // restoring. Calling this twice without a restore would save the counting function as the
    // host's, and it would then call itself without end.
    host_stream_write_fn = reinterpret_cast<stream_write_fn>(session().services().set(
        stream_table, stream_write_slot, reinterpret_cast<void *>(&counting_stream_write)));
  }
  void restore_stream_writes() {
    session().services().set(stream_table, stream_write_slot,
                             reinterpret_cast<void *>(host_stream_write_fn));
  }

  std::string output(const std::string &file) { return read_file(output_dir() + "/" + file); }

  // Gives the nonzero statuses logged after the mark, in log order; records with status 0 are left
  // out.
  std::vector<int32_t> statuses_since(size_t mark) {
    std::vector<int32_t> statuses;
    for (const hk::log_record &r : log_since(mark))
      if (r.status) statuses.push_back(r.status);
    return statuses;
  }

  static host_arg_item text(uint16_t id, const char *value) { return vek::item_text(id, value); }

 private:
  void *output_data_ = nullptr;
  std::vector<void *> streams_;
};

TEST_F(luac_test, TheClassHasItsConstructorAndCompileMethodAndKeepsNothing) {
  void *c = compiler();
  ASSERT_NE(c, nullptr);
  hk::host_class *k = session().objects().find("QEL", "LUAC");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->module_code, "VEKRUN  ");
  ASSERT_NE(k->parent, nullptr);
  EXPECT_EQ(k->parent->full_name(), "BASE.OBJECT");
  EXPECT_EQ(k->flags, 0u);
  EXPECT_TRUE(k->installs(3u));
  EXPECT_TRUE(k->installs(method_compile));
  EXPECT_TRUE(k->attributes.empty());
}

TEST_F(luac_test, MissingInputsAndOutputsAreRefusedInputFirst) {
  struct Case {
    std::vector<host_arg_item> options;
    status_t status;
  };
  // The first case lacks both sides and answers no_input, which shows that the input is checked
  // first. A fileref of length 0 counts as not given.
  for (const Case &c : {
           Case{{}, no_input},
           Case{{text(output_fileref, "OUT")}, no_input},
           Case{{vek::item_text(input_fileref, "", 0), text(output_fileref, "OUT")}, no_input},
           Case{{text(input_fileref, "IN")}, no_output},
           Case{{text(input_fileref, "IN"), vek::item_text(output_fileref, "", 0)}, no_output},
       }) {
    EXPECT_EQ(compile(c.options), c.status);
  }
}

TEST_F(luac_test, AStreamAndAFilerefTogetherGiveAWarningAndTheStreamIsUsed) {
  write_file(output_dir() + "/stream_source.lua", "return 'from the stream'\n");
  write_file(output_dir() + "/file_source.lua", "return 'from the file'\n");
  assign("SRC", "file_source.lua");
  assign("OUT", "out.luac");
  void *in = stream("stream_source.lua");
  void *out = stream("stream_out.luac");
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);

  size_t mark = log_mark();
  EXPECT_EQ(compile({text(input_fileref, "SRC"), vek::item_object(input_stream, in),
                     text(output_fileref, "OUT"), vek::item_object(output_stream, out)}),
            vek::status_ok);
  // The input warning is logged before the output one, while the compile itself still answers
  // status_ok.
  EXPECT_EQ(statuses_since(mark), (std::vector<int32_t>{two_inputs, two_outputs}));
  end_streams();
  const std::string code = output("stream_out.luac");
  // A source read from a stream has no fileref to be named after, so its chunk is called (STREAM).
  EXPECT_NE(code.find("@(STREAM)"), std::string::npos);
  EXPECT_NE(code.find("from the stream"), std::string::npos);
  EXPECT_FALSE(fs::exists(output_dir() + "/out.luac"));
}

TEST_F(luac_test, TheStreamGetsWholeBlocksAndOnlyARealRemainder) {
  /* A chunk of exactly two blocks, and one of a byte more. */
  assign("SIZER", "sizer.lua");
  assign("SIZED", "sized.luac");
  auto source = [](size_t n) { return "return '" + std::string(n, 'x') + "'\n"; };
  write_file(output_dir() + "/sizer.lua", source(100));
  ASSERT_EQ(compile({text(input_fileref, "SIZER"), text(output_fileref, "SIZED"),
                     vek::item_boolean(strip, true)}),
            vek::status_ok);
  // A stripped chunk of a 100 character text is 100 bytes of text plus a fixed rest. That rest has
  // to be below 512, or total - base would wrap around; the size check at the end of the loop
  // confirms that it also holds for longer texts.
  const size_t base = output("sized.luac").size() - 100;
  ASSERT_LT(base, 512u);

  for (size_t total : {size_t{512}, size_t{513}}) {
    SCOPED_TRACE(total);
    write_file(output_dir() + "/sizer.lua", source(total - base));
    const std::string name = "blocks" + std::to_string(total) + ".luac";
    void *out = stream(name);
    ASSERT_NE(out, nullptr);
    count_stream_writes();
    ASSERT_EQ(compile({text(input_fileref, "SIZER"), vek::item_object(output_stream, out),
                       vek::item_boolean(strip, true)}),
              vek::status_ok);
    restore_stream_writes();
    // Blocks are 256 bytes, rounded up: 512 gives 767 / 256 = 2 writes and 513 gives 768 / 256 =
    // 3. A third write for 512 would be an empty remainder.
    EXPECT_EQ(stream_writes, static_cast<int>((total + 255) / 256));
    end_streams();
    EXPECT_EQ(output(name).size(), total);
    stream_writes = 0;
  }
}

TEST_F(luac_test, AWarningWhileWritingDoesNotStopTheWritesAFailureDoes) {
  write_file(output_dir() + "/long.lua", "return '" + std::string(1000, 'y') + "'\n");
  assign("LONG", "long.lua");
  assign("WHOLE", "whole.luac");
  ASSERT_EQ(compile({text(input_fileref, "LONG"), text(output_fileref, "WHOLE")}), vek::status_ok);
  const std::string whole = output("whole.luac");
  // More than 768 bytes means at least four blocks, so there are writes left to skip after the
  // first. The reference is compiled from the same fileref, because its name becomes part of the
  // chunk.
  ASSERT_GT(whole.size(), 768u);

  struct Case {
    status_t answer;
    status_t result;
    bool complete;
  };
  const status_t warning = vek::status_code(0x00000801u);
  const status_t failure = vek::status_code(0x80001011u);
  int n = 0;
  // A warning is passed on as the result of the compile but the whole chunk is written; a failure
  // is passed on and ends the writing after one block.
  for (const Case &c : {Case{warning, warning, true}, Case{failure, failure, false}}) {
    SCOPED_TRACE(c.answer);
    const std::string name = "answered" + std::to_string(n++) + ".luac";
    void *out = stream(name);
    ASSERT_NE(out, nullptr);
    count_stream_writes();
    stream_write_answer = c.answer;
    /* The failing stream really fails: it is the answer the compiler sees. */
    EXPECT_EQ(compile({text(input_fileref, "LONG"), vek::item_object(output_stream, out)}),
              c.result);
    restore_stream_writes();
    stream_write_answer = vek::status_ok;
    end_streams();
    if (c.complete) {
      EXPECT_EQ(output(name), whole);
    } else {
      EXPECT_EQ(stream_writes, 1);
    }
    stream_writes = 0;
  }
}

TEST_F(luac_test, TheInputFilerefIsCutToEightCharactersAndNamesTheChunk) {
  write_file(output_dir() + "/named.lua", "return 1\n");
  assign("LONGNAME", "named.lua");
  assign("OUT", "named.luac");
  // LONGNAMEXYZ finds the file assigned to LONGNAME. The second search makes sure that the chunk
  // is named after the cut form and not after the text as given.
  EXPECT_EQ(compile({text(input_fileref, "LONGNAMEXYZ"), text(output_fileref, "OUT")}),
            vek::status_ok);
  const std::string code = output("named.luac");
  EXPECT_NE(code.find("@LONGNAME"), std::string::npos);
  EXPECT_EQ(code.find("@LONGNAMEX"), std::string::npos);
}

TEST_F(luac_test, ASyntaxErrorFailsWithTheLoadersMessageAndOpensNoOutput) {
  write_file(output_dir() + "/bad.lua", "x = = 1\n");
  assign("BAD", "bad.lua");
  assign("OUT", "never.luac");
  void *c = compiler();
  ASSERT_NE(c, nullptr);
  host_arg_item options[2] = {text(input_fileref, "BAD"), text(output_fileref, "OUT")};
  // The compiler object exists before the count is taken, which is why the compile() helper is not
  // used. The difference then covers the call alone, and a failed compile has to give back all it
  // took from the pool.
  const int64_t before = pool().live_bytes;
  EXPECT_EQ(vek::kernel_call_method(c, nullptr, method_compile, 2, options), not_compiled);
  EXPECT_EQ(session().inserts().take_for(not_compiled),
            std::vector<std::string>{"BAD:1: unexpected symbol near '='"});
  EXPECT_FALSE(fs::exists(output_dir() + "/never.luac"));
  EXPECT_EQ(pool().live_bytes - before, 0);
}

}  // namespace
}  // namespace vektest
