/*
 * Streams and the output-data object: writing text and bytes, reading a
 * stream back, new output files (confined to the output folder, handed to
 * the tagset), closing, flushing and the body stream's own file, and the
 * column information.
 */
#include <cstring>

#include "frame/item_list.h"
#include "host/ids.h"
#include "host/services.h"
#include "hostkernel/classes/column_info.h"
#include "hostkernel/classes/event_output.h"
#include "hostkernel/classes/output_data.h"
#include "hostkernel/classes/output_layer.h"
#include "hostkernel/classes/streams.h"
#include "hostkernel/event_names.h"
#include "hostkernel/host_strings.h"
#include "tests/hostkernel/output_fixture.h"

namespace {

using vek::host_arg_item;

/* A stand-in tagset that records the streams it is given. */
struct attached {
  int32_t kind;
  void *stream;
};
// These are globals because record_attach is a plain function with no way to reach the fixture.
// SetUp clears the list and the nested pointer, so one test's attachments do not count in the
// next.
std::vector<attached> attachments;
void *nested_output_data = nullptr;
vek::status_t nested_status = 0;

// make_tagset installs this as the tagset's attach method. The items are read by position, the
// kind first and the stream second, so a call with another count is turned away before either is
// touched.
vek::status_t record_attach(void *, vek::method_binding *, int64_t, int64_t count,
                            host_arg_item *items) {
  if (count != 2) return vek::status_bad_request;
  attachments.push_back({items[0].value.i, items[1].value.ptr});
  // With nested_output_data set, a second file is requested while the first request is still
  // running. Its status is kept apart and this method still answers ok, so the outer request is
  // judged on its own.
  if (nested_output_data) {
    host_arg_item again[1] = {vek::item_text(vek::attr_path, "again.txt")};
    nested_status = vek::kernel_call_method(nested_output_data, nullptr, hk::method_new_output_file,
                                            1, again);
  }
  return vek::status_ok;
}

class Streams : public outtest::OutputTest {
 protected:
  // The output data must exist before its body stream can be fetched. Tests end only the output
  // data and never the body pointer, which is borrowed from it.
  void SetUp() override {
    attachments.clear();
    nested_output_data = nullptr;
    ASSERT_EQ(hk::make_output_data(&oda), vek::status_ok);
    ASSERT_EQ(hk::output_data_stream(oda, hk::stream_kind_body, &body), vek::status_ok);
  }
  void TearDown() override {
    // A test that ends the output data itself sets the pointer to null, which keeps it from being
    // ended a second time here.
    if (oda) vek::object_term(oda);
  }
  // The attach method is installed on the class before an object is created from it. The new
  // object comes back in the third item, which goes in holding null.
  void *make_tagset() {
    hk::host_class *c = s.objects().define("TEST", "TAGSET", "BASE.OBJECT", 0, 0, nullptr);
    s.objects().install(c, hk::method_attach_stream, record_attach, vek::install_kind_method);
    host_arg_item items[] = {vek::item_text(vek::attr_family, "test"),
                             vek::item_text(vek::attr_class, "tagset"),
                             vek::item_object(vek::attr_out, nullptr)};
    EXPECT_EQ(vek::kernel_call_method(s.class_manager(), nullptr, vek::method_create_object, 3,
                                      items),
              vek::status_ok);
    return items[2].value.ptr;
  }
  vek::status_t write(void *stream, const char *text) {
    return call(stream, hk::method_write, {vek::item_text(0, text)});
  }
  vek::status_t flush() { return call(oda, hk::method_flush_output, {}); }
  // The path is placed first and the extra items follow it. With no extra items the request names
  // no stream kind, and the tests show that it then applies to the body.
  vek::status_t new_file(const char *name, std::vector<host_arg_item> more = {}) {
    std::vector<host_arg_item> items{vek::item_text(vek::attr_path, name)};
    items.insert(items.end(), more.begin(), more.end());
    return call(oda, hk::method_new_output_file, items);
  }
  /* Reads with method 136: the bytes read and the status. */
  std::pair<std::string, vek::status_t> read(void *stream, int32_t capacity) {
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1);
    // The byte count goes in as -1, so an answer that was never written can be told from a count
    // of zero. The clamp to 0 below keeps a negative count from turning into a huge string length.
    vek::status_t status =
        call(stream, vek::method_read,
             {vek::item_pointer(hk::attr_buffer, buffer.data()),
              vek::item_int(hk::attr_buffer_capacity, capacity), vek::item_int(hk::attr_byte_count, -1)});
    // The answers are read from last, because call() moves the items there and passes that array
    // to the method.
    EXPECT_EQ(last[2].type, vek::item_type_int);
    return {std::string(buffer.data(), static_cast<size_t>(std::max(0, last[2].value.i))), status};
  }

  void *oda = nullptr;
  void *body = nullptr;
};

// The body stream is already open after SetUp, yet no file exists until text arrives. The flush is
// needed before reading, since written text may still be held in the stream.
TEST_F(Streams, BodyWritesBodyOutOnlyOnceWrittenTo) {
  EXPECT_FALSE(outtest::exists(out / "body.out"));
  ASSERT_EQ(write(body, "<p>one</p>\n"), vek::status_ok);
  ASSERT_EQ(write(body, "<p>two</p>\n"), vek::status_ok);
  ASSERT_EQ(flush(), vek::status_ok);
  EXPECT_EQ(outtest::read_file(out / "body.out"), "<p>one</p>\n<p>two</p>\n");
}

TEST_F(Streams, WriteTakesExactlyOneText) {
  // The three lists cover a missing text, an item of the wrong type and one text too many. All
  // must give the same status, with a message that names the write method.
  const std::vector<std::vector<host_arg_item>> wrong = {
      {},
      {vek::item_int(0, 42)},
      {vek::item_text(0, "a"), vek::item_text(0, "b")},
  };
  for (const auto &items : wrong) {
    vek::status_t status = call(body, hk::method_write, items);
    EXPECT_EQ(status, hk::status_stream_argument);
    EXPECT_NE(status_message(status).find("write"), std::string::npos);
  }
  // A flush after nothing but refused writes must not create the file, which shows that a refusal
  // does not count as a first write.
  ASSERT_EQ(flush(), vek::status_ok);
  EXPECT_FALSE(outtest::exists(out / "body.out"));
}

TEST_F(Streams, ByteWritesThroughTheService) {
  // The zero byte sits after four others, so a write that stopped at a terminator would lose the
  // last two of the six bytes.
  const char bytes[] = {'\x1b', 'L', 'u', 'a', '\0', 'Q'};
  ASSERT_EQ(host_stream_write(body, "*b", 6, bytes), vek::status_ok);
  // Both letters of this format write four bytes in the machine's own order. The file therefore
  // holds 6 + 4 + 4 = 14 bytes.
  ASSERT_EQ(host_stream_write(body, "il", int32_t{7}, int32_t{-1}), vek::status_ok);
  // An unknown format letter and a negative length are refused whole. The exact comparison at the
  // end shows that neither added a byte to the stream.
  EXPECT_EQ(host_stream_write(body, "x", 1), vek::status_bad_request);
  EXPECT_EQ(host_stream_write(body, "*b", -1, bytes), vek::status_bad_request);
  ASSERT_EQ(flush(), vek::status_ok);
  std::string expected(bytes, 6);
  int32_t seven = 7, minus_one = -1;
  expected.append(reinterpret_cast<char *>(&seven), 4);
  expected.append(reinterpret_cast<char *>(&minus_one), 4);
  EXPECT_EQ(outtest::read_file(out / "body.out"), expected);
}

TEST_F(Streams, ReadGivesBackWhatWasWrittenThenTheEnd) {
  ASSERT_EQ(write(body, "hello"), vek::status_ok);
  // Reading keeps its own position: a capacity of 3 takes "hel", and the next read starts at the
  // fourth byte. Getting fewer bytes than the capacity is still plain ok.
  EXPECT_EQ(read(body, 3), std::make_pair(std::string("hel"), vek::status_ok));
  EXPECT_EQ(read(body, 256), std::make_pair(std::string("lo"), vek::status_ok));
  // The end is reported only by a read that finds nothing left. It is a condition and not a
  // failure, so callers have to test for it separately from status_failed.
  auto [rest, at_end] = read(body, 256);
  EXPECT_EQ(rest, "");
  EXPECT_EQ(vek::status_condition(at_end), vek::condition_end_of_data);
  EXPECT_FALSE(vek::status_failed(at_end));
  // The end is not final. Text written later is found by the next read, which returns just the new
  // part and not "hello" again.
  ASSERT_EQ(write(body, " again"), vek::status_ok);
  EXPECT_EQ(read(body, 256).first, " again");
}

TEST_F(Streams, ReadWithoutAResultItemIsRefused) {
  char buffer[8];
  // The buffer and capacity are given but the byte count item is left out, so the method would
  // have nowhere to answer and refuses the call.
  EXPECT_EQ(call(body, vek::method_read,
                 {vek::item_pointer(hk::attr_buffer, buffer), vek::item_int(hk::attr_buffer_capacity, 8)}),
            hk::status_stream_argument);
}

TEST_F(Streams, NewOutputFileRedirectsTheKindsStreamAndHandsItToTheTagset) {
  // The tagset has to be set before the first request, because a stream is handed over during the
  // new-file call itself.
  hk::output_data_set_tagset(oda, make_tagset());
  ASSERT_EQ(new_file("sales.csv", {vek::item_int(hk::attr_stream_kind, 1)}), vek::status_ok);
  // The body pointer from SetUp stays in use after the redirect: the file behind the stream
  // changes, not the stream object. The attachment check below relies on the same identity.
  ASSERT_EQ(write(body, "a,b\n"), vek::status_ok);
  // A kind may also be given as a word. "Data " matches despite its capital and trailing blank,
  // and selects the same stream as the number 7 used below.
  ASSERT_EQ(new_file("notes.txt", {vek::item_text(hk::attr_stream_kind, "Data ")}), vek::status_ok);
  void *data = nullptr;
  ASSERT_EQ(hk::output_data_stream(oda, 7, &data), vek::status_ok);
  ASSERT_EQ(write(data, "note"), vek::status_ok);
  ASSERT_EQ(flush(), vek::status_ok);

  EXPECT_EQ(outtest::read_file(out / "sales.csv"), "a,b\n");
  EXPECT_EQ(outtest::read_file(out / "notes.txt"), "note");
  // Nothing was written to the body before it was redirected, so its own file was never created.
  EXPECT_FALSE(outtest::exists(out / "body.out"));
  ASSERT_EQ(attachments.size(), 2u);
  EXPECT_EQ(attachments[0].kind, 1);
  EXPECT_EQ(attachments[0].stream, body);
  EXPECT_EQ(attachments[1].kind, 7);
  EXPECT_EQ(attachments[1].stream, data);
}

TEST_F(Streams, NewOutputFileOutsideTheFolderIsRefusedAndChangesNothing) {
  hk::output_data_set_tagset(oda, make_tagset());
  // The third name goes into a, back out, and then one level above the folder, so looking only at
  // how a name begins would let it through. The empty name is refused with the same status.
  for (const char *name : {"../escape.csv", "/tmp/escape.csv", "a/../../escape.csv", ""}) {
    vek::status_t status = new_file(name);
    EXPECT_EQ(status, hk::status_output_path_refused) << name;
    // For the empty name this check passes with any message, since an empty text is found at
    // position 0.
    EXPECT_NE(status_message(status).find(name), std::string::npos) << name;
  }
  EXPECT_TRUE(attachments.empty());
  // The refused requests must leave the body on its own file. Had one of them redirected it, this
  // text would be missing from body.out.
  ASSERT_EQ(write(body, "still body"), vek::status_ok);
  ASSERT_EQ(flush(), vek::status_ok);
  EXPECT_EQ(outtest::read_file(out / "body.out"), "still body");
}

TEST_F(Streams, NewOutputFileOfAKindThatIsNoneIsRefused) {
  // Numbers and words that match no kind share one status, so a caller does not need to know in
  // which form the kind was given.
  for (host_arg_item kind : {vek::item_int(hk::attr_stream_kind, 0), vek::item_int(hk::attr_stream_kind, 10),
                             vek::item_text(hk::attr_stream_kind, "sidebar")})
    EXPECT_EQ(new_file("x.txt", {kind}), hk::status_bad_stream_kind);
}

TEST_F(Streams, ATagsetAskingForAFileWhileBeingGivenOneIsRefused) {
  hk::output_data_set_tagset(oda, make_tagset());
  // record_attach asks again on every call it receives, so a nested request that reached the
  // tagset would recurse. The refusal has to come before the hand-over, which the single
  // attachment confirms.
  nested_output_data = oda;
  EXPECT_EQ(new_file("first.txt"), vek::status_ok);
  EXPECT_EQ(nested_status, hk::status_output_file_nested);
  EXPECT_EQ(attachments.size(), 1u);
}

TEST_F(Streams, ClosedFilesAreAppendedToAndTheBodyGoesBackToItsOwnFile) {
  // This text goes to body.out. The next request names no kind and moves the body to t.txt, so the
  // two files fill in turn from one stream.
  ASSERT_EQ(write(body, "one "), vek::status_ok);
  ASSERT_EQ(new_file("t.txt"), vek::status_ok);
  ASSERT_EQ(write(body, "in t"), vek::status_ok);
  // Closing makes the file complete on disk but leaves the stream pointed at it. The next write
  // opens t.txt again and must append: "in t" becomes "in t, more".
  ASSERT_EQ(call(oda, hk::method_close_output_file, {vek::item_int(hk::attr_stream_kind, 1)}),
            vek::status_ok);
  EXPECT_EQ(outtest::read_file(out / "t.txt"), "in t");
  ASSERT_EQ(write(body, ", more"), vek::status_ok);
  // Resetting sends the body back to body.out. That file is continued, not started afresh, so "one
  // " is followed by "two".
  ASSERT_EQ(call(oda, hk::method_reset_body, {}), vek::status_ok);
  ASSERT_EQ(write(body, "two"), vek::status_ok);
  // With no kind item the close covers the body stream, so body.out can be read straight
  // afterwards without a flush.
  ASSERT_EQ(call(oda, hk::method_close_output_file, {}), vek::status_ok);
  EXPECT_EQ(outtest::read_file(out / "t.txt"), "in t, more");
  EXPECT_EQ(outtest::read_file(out / "body.out"), "one two");
}

TEST_F(Streams, TheEventOutputObjectWritesTheBodyStream) {
  // The event output object is borrowed from the output data, so the test does not end it. It
  // takes the same write method as a stream, and its text lands in the body's file.
  void *eo = hk::output_data_event_output(oda);
  ASSERT_NE(eo, nullptr);
  ASSERT_EQ(write(eo, "through the event output"), vek::status_ok);
  ASSERT_EQ(flush(), vek::status_ok);
  EXPECT_EQ(outtest::read_file(out / "body.out"), "through the event output");
}

TEST_F(Streams, AStreamMadeByNameWritesItsOwnFileAndAnswersItsAttributes) {
  void *stream = nullptr;
  // The name includes a subfolder that the fresh output folder does not have yet. The file is
  // still written, so making a stream also has to provide the folders on its path.
  ASSERT_EQ(hk::make_stream(oda, 6, "code/chunk.luac", &stream), vek::status_ok);
  ASSERT_EQ(host_stream_write(stream, "*b", 3, "abc"), vek::status_ok);
  host_arg_item q[2] = {vek::item_query(hk::attr_stream_kind), vek::item_query(vek::attr_path)};
  ASSERT_EQ(vek::object_call_fixed(stream, vek::method_get_attributes, 2, q), vek::status_ok);
  EXPECT_EQ(q[0].value.i, 6);
  // The path is answered as counted text, so the string is built from its length and does not
  // depend on a terminator.
  EXPECT_EQ(std::string(static_cast<const char *>(q[1].pointer), q[1].value.counted.length),
            "code/chunk.luac");
  // Ending the stream is what completes the file here, as no flush or close comes before the read.
  vek::object_term(stream);
  EXPECT_EQ(outtest::read_file(out / "code/chunk.luac"), "abc");
  void *refused = nullptr;
  EXPECT_EQ(hk::make_stream(oda, 6, "../chunk.luac", &refused), hk::status_output_path_refused);
  // A refused name leaves the caller's pointer null, so there is no half-made stream to end.
  EXPECT_EQ(refused, nullptr);
}

TEST_F(Streams, FilesAreWrittenOutWhenTheOutputDataEnds) {
  ASSERT_EQ(write(body, "kept"), vek::status_ok);
  // The output data is ended early to show that buffered text reaches the file without a flush.
  // Setting the pointer to null then stops TearDown from ending it again.
  vek::object_term(oda);
  oda = nullptr;
  EXPECT_EQ(outtest::read_file(out / "body.out"), "kept");
  EXPECT_EQ(s.states().size(), 0u) << "the output layer's objects are all ended";
}

/* Column information, as a BY-variable library asks for it. */
class Columns : public Streams {
 protected:
  // The variable's name must match exactly, because an unknown one gives slot -1. The local s is
  // the new setting and hides the fixture's session of that name.
  static void set(hk::output_event &e, const char *variable, hk::event_value value) {
    hk::event_setting &s = e.vars.emplace_back();
    s.slot = hk::event_variable_index(variable);
    s.value = std::move(value);
  }
  hk::output_event colspec(const char *name, const char *label, const char *type,
                           const char *format, int32_t width) {
    hk::output_event e;
    e.name = "colspec";
    set(e, "name", std::string(name));
    set(e, "label", std::string(label));
    set(e, "type", std::string(type));
    // An empty format or a zero width leaves the variable out of the event instead of setting it
    // to an empty value. This lets the tests describe columns that lack one.
    if (*format) set(e, "vekformat", std::string(format));
    if (width) set(e, "colwidth", width);
    return e;
  }
  hk::output_event table_start() {
    hk::output_event e;
    e.name = "table";
    set(e, "state", std::string("start"));
    return e;
  }
  // The length starts at -1, so a call that failed to set it would give an impossible string size
  // and not pass as empty text.
  std::string text(const host_arg_item &item) {
    const char *t = nullptr;
    int32_t n = -1;
    EXPECT_EQ(host_string_text(nullptr, item.value.ptr, &t, &n), vek::status_ok);
    return std::string(t ? t : "", static_cast<size_t>(n));
  }
  void *column_object() {
    host_arg_item q = vek::item_query(hk::attr_column_info_object);
    // The query's type is changed to object so that the answer arrives as a pointer in the same
    // item.
    q.type = vek::item_type_object;
    EXPECT_EQ(vek::object_call_fixed(oda, vek::method_get_attributes, 1, &q), vek::status_ok);
    return q.value.ptr;
  }
  vek::status_t ask(const char *name) {
    // Only the name goes in; the other five items receive the label, format, type, number and
    // length, in that order. The numbers start at -1 so that an answer left unwritten is visible.
    return call(column_object(), hk::method_column_info,
                {vek::item_text(vek::attr_name, name), vek::item_of(vek::attr_description, vek::item_type_host_string),
                 vek::item_of(hk::attr_column_format, vek::item_type_host_string), vek::item_int(hk::attr_column_type, -1),
                 vek::item_int(hk::attr_column_number, -1), vek::item_int(hk::attr_column_length, -1)});
  }
};

TEST_F(Columns, AnswersTheColumnsOfTheCurrentTable) {
  // Order matters here: the table start opens an empty column list, and the columns are numbered
  // as their events arrive, region as 1 and units as 2.
  hk::output_data_note_event(oda, table_start());
  hk::output_data_note_event(oda, colspec("region", "Region", "char", "", 16));
  hk::output_data_note_event(oda, colspec("units", "Units sold", "num", "comma8.", 0));

  // The column was noted as "units", so this also shows that names are matched without regard to
  // case.
  ASSERT_EQ(ask("UNITS"), vek::status_ok);
  EXPECT_EQ(text(last[1]), "Units sold");
  EXPECT_EQ(text(last[2]), "comma8.");
  EXPECT_EQ(last[3].value.i, hk::column_type_numeric);
  EXPECT_EQ(last[4].value.i, 2);

  // Region was described without a format, which is answered as empty text with an ok status. Its
  // width of 16 comes back as the length.
  ASSERT_EQ(ask("region"), vek::status_ok);
  EXPECT_EQ(text(last[2]), "");
  EXPECT_EQ(last[3].value.i, hk::column_type_character);
  EXPECT_EQ(last[4].value.i, 1);
  EXPECT_EQ(last[5].value.i, 16);

  EXPECT_EQ(ask("revenue"), hk::status_no_such_column);
  EXPECT_EQ(last[3].value.i, -1) << "a column not known leaves the answer items alone";

  // Columns belong to one table, so a second start event forgets units even though nothing ended
  // the first table.
  hk::output_data_note_event(oda, table_start());
  EXPECT_EQ(ask("units"), hk::status_no_such_column) << "a new table starts without columns";
}

TEST_F(Streams, HostStringsOfEqualTextsAreOneAndNullHasNoText) {
  void *a = host_make_string("Region", 6);
  // The length of 6 cuts off the exclamation mark, so both calls pass the text "Region" and must
  // get the same pointer.
  void *b = host_make_string("Region!", 6);
  EXPECT_EQ(a, b);
  // Both variables start with values that would be wrong as answers, so the checks prove that the
  // call overwrites them even for a null string.
  const char *t = "x";
  int32_t n = -1;
  EXPECT_EQ(host_string_text(nullptr, nullptr, &t, &n), vek::status_ok);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(n, 0);
}

}  // namespace
