/*
 * Event files: the strict JSON reader under them, the lines that make an
 * event or hand the tagset something else and the ones that do not, with
 * the number of the bad line; a regular file checked and read again, a
 * pipe read as it comes.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "hostkernel/event_file.h"
#include "hostkernel/event_names.h"
#include "hostkernel/json.h"
#include "hostkernel/names.h"
#include "tests/hostkernel/output_fixture.h"

namespace {

namespace json = hk::json;

// Each text must be refused, and the message must contain the paired fragment. Since find looks
// for a substring, the wording around a fragment may change without touching the table.
TEST(Json, RefusesWhatIsNotStrictJson) {
  // The texts are std::string because the last one holds a zero byte: built with length 3, it
  // reaches the parser as '[', zero, ']', where a C string would end after the bracket. The three
  // UTF-8 rows fail for different reasons: 0xff occurs in no UTF-8 text, c0 af is an overlong form
  // of '/', and ed a0 80 encodes the surrogate U+D800. The 200 brackets are never closed either,
  // so the depth limit has to be reported before the parser gets to the end of the text.
  const std::pair<std::string, const char *> bad[] = {
      {"", "a value is missing"},
      {"{", "an object key must be a string"},
      {"{\"a\" 1}", "':' expected"},
      {"[1,]", "unexpected character"},
      {"{\"a\":1,}", "an object key must be a string"},
      {"[1 2]", "',' or ']' expected"},
      {"[1", "the array is not closed"},
      {"01", "leading zero"},
      {"1.", "a digit is expected after '.'"},
      {"-", "a digit is expected"},
      {"1e", "a digit is expected in the exponent"},
      {"1e999", "out of range"},
      {"99999999999999999999", "out of range"},
      {"NaN", "unexpected character 'N'"},
      {"tru", "unexpected character"},
      {"1 2", "unexpected text after the value"},
      {"\"abc", "the string is not closed"},
      {"\"a\tb\"", "a control character must be escaped"},
      {"\"\\x\"", "unknown escape '\\x'"},
      {"\"\\u12\"", "four hexadecimal digits"},
      {"\"\\ud800\"", "a high surrogate without a low one"},
      {"\"\\udc00\"", "a low surrogate without a high one"},
      {"\"\xff\"", "not valid UTF-8"},
      {"\"\xc0\xaf\"", "not valid UTF-8"},
      {"\"\xed\xa0\x80\"", "not valid UTF-8"},
      {"{\"a\":1,\"a\":2}", "the key \"a\" appears twice"},
      {std::string(200, '['), "nesting is deeper than 32"},
      {std::string("[\0]", 3), "unexpected character '\\x00'"},
  };
  for (const auto &[text, fragment] : bad) {
    // Fresh for each text, so a message left by the row before cannot satisfy the search below.
    json::value v;
    json::parse_error e;
    EXPECT_FALSE(json::parse(text, &v, &e)) << text;
    EXPECT_NE(e.message.find(fragment), std::string::npos) << text << " -> " << e.message;
  }
}

TEST(Json, ReadsValuesOfEveryKind) {
  json::value v;
  json::parse_error e;
  // The blanks before and after the object are part of the test: space around the value is
  // accepted, while other text after it is refused, as "1 2" is in the table above.
  ASSERT_TRUE(json::parse(
      " {\"i\": -12, \"z\": -0, \"d\": 1.5, \"x\": 1e2, \"b\": [true, false, null],"
      " \"s\": \"\\u00e9\\ud83d\\ude00\\n\\\"/\\/\", \"o\": {}} ",
      &v, &e))
      << e.message;
  EXPECT_EQ(v.find("i")->kind, json::kind::integer);
  EXPECT_EQ(v.find("i")->integer, -12);
  // The kind follows the way the number is written. -0 has no fraction or exponent, so it is an
  // integer, while 1e2 is a number although its value is the whole 100.
  EXPECT_EQ(v.find("z")->kind, json::kind::integer);
  EXPECT_EQ(v.find("d")->kind, json::kind::number);
  EXPECT_EQ(v.find("x")->kind, json::kind::number);
  EXPECT_EQ(v.find("x")->number, 100.0);
  // An ASSERT rather than an EXPECT, because items[2] is read next and a shorter array would be
  // indexed past its end.
  ASSERT_EQ(v.find("b")->items.size(), 3u);
  EXPECT_EQ(v.find("b")->items[2].kind, json::kind::null);
  EXPECT_EQ(v.find("s")->text, "\xc3\xa9\xf0\x9f\x98\x80\n\"//");
  EXPECT_EQ(v.find("o")->kind, json::kind::object);
  // The event tests below rely on this order too: they look up variables, options and values by
  // position, in the order the line wrote them.
  EXPECT_EQ(v.members.front().first, "i") << "members keep their order";
}

// Builds k0 to k99, all different, then repeats k7 at the end. The repeat comes 92 keys after the
// last one before it that it must be compared with, so a search among the nearest keys alone would
// miss it.
TEST(Json, LargeObjectsStillFindRepeatedKeys) {
  std::string text = "{";
  // Each member ends with a comma, the last one included, so the repeated key can be appended
  // directly and the object is refused for the repeat and not for its punctuation.
  for (int i = 0; i < 100; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += "\"k7\":0}";
  json::value v;
  json::parse_error e;
  EXPECT_FALSE(json::parse(text, &v, &e));
  EXPECT_NE(e.message.find("\"k7\" appears twice"), std::string::npos) << e.message;
}

// Gives the slot that a parsed variable should carry, so the tests can compare slots by name and
// need no slot numbers written into them.
int32_t var(const char *name) { return hk::event_variable_index(name); }
// An option's slot is found from its name id, not from the text, so the name goes through name_id
// first; variables and options have separate index functions, and their slots should not be
// compared with each other.
int32_t option(const char *name) {
  return hk::event_option_index(static_cast<uint32_t>(hk::name_id(name)));
}

TEST(EventLines, AnEventCarriesItsNameVariablesOptionsAndStyle) {
  hk::output_event e;
  std::string error;
  ASSERT_TRUE(hk::parse_event_line(
      R"({"event": "Table", "vars": {"state": "start", "colcount": 4, "scale": 2.5,)"
      R"( "hidden": false, "label": null}, "options": {"background": "#fff", "opacity": 1.0},)"
      R"( "style": "table"})",
      &e, &error))
      << error;
  EXPECT_EQ(e.name, "Table");
  EXPECT_EQ(e.style, "table");
  // Five variables are written and four are kept. The null one takes no place in the list, so
  // positions 0 to 3 are state, colcount, scale and hidden.
  ASSERT_EQ(e.vars.size(), 4u) << "null leaves a variable unset";
  EXPECT_EQ(e.vars[0].slot, var("state"));
  // std::get throws when the variant holds another type, so these lines check the type chosen as
  // well as the value: 4 must be an int32_t and 2.5 a double.
  EXPECT_EQ(std::get<std::string>(e.vars[0].value), "start");
  EXPECT_EQ(e.vars[1].slot, var("colcount"));
  EXPECT_EQ(std::get<int32_t>(e.vars[1].value), 4);
  EXPECT_EQ(std::get<double>(e.vars[2].value), 2.5);
  EXPECT_EQ(std::get<bool>(e.vars[3].value), false);
  ASSERT_EQ(e.options.size(), 2u);
  EXPECT_EQ(e.options[0].slot, option("background"));
  EXPECT_TRUE(std::holds_alternative<double>(e.options[1].value)) << "1.0 is a number, not an integer";
}

TEST(EventLines, RefusesWhatIsNoEventAndSaysWhy) {
  // Some rows differ from a good line by very little. 'State' is refused although 'state' is a
  // variable, so case counts in variable names. 2147483648 is one more than the largest int32_t.
  // 'state' is known as a variable but not as an option. In the last row the closing brace stands
  // where a key is due, and counted from one it is byte 15 of the line, which shows that the JSON
  // reader's position gets through to the message.
  const std::pair<const char *, const char *> bad[] = {
      {R"([1, 2])", "a line is an object, not an array"},
      {R"({"vars": {}})", "the event has no \"event\" name"},
      {R"({"event": 3})", "\"event\" must be a string"},
      {R"({"event": ""})", "\"event\" must be a string that is not empty"},
      {R"({"event": "x", "vars": {"colour": "red"}})", "unknown event variable 'colour'"},
      {R"({"event": "x", "vars": {"State": "start"}})", "unknown event variable 'State'"},
      {R"({"event": "x", "vars": {"event_name": "y"}})", "the event name is given as \"event\""},
      {R"({"event": "x", "vars": {"value": [1]}})", "the variable 'value' is an array"},
      {R"({"event": "x", "vars": {"value": {}}})", "the variable 'value' is an object"},
      {R"({"event": "x", "vars": {"row": 2147483648}})", "the variable 'row' is an integer outside"},
      {R"({"event": "x", "vars": []})", "\"vars\" must be an object"},
      {R"({"event": "x", "options": {"state": "start"}})", "unknown option 'state'"},
      {R"({"event": "x", "options": {"push_style": 1}})", "unknown option 'push_style'"},
      {R"({"event": "x", "options": {"just": true, "background": [1]}})", "the option 'background' is an array"},
      {R"({"event": "x", "style": ""})", "\"style\" must be a string that is not empty"},
      {R"({"event": "x", "styles": "a"})", "unknown key 'styles'"},
      {R"({"event": "x",})", "(at byte 15)"},
  };
  for (const auto &[line, fragment] : bad) {
    hk::output_event e;
    std::string error;
    EXPECT_FALSE(hk::parse_event_line(line, &e, &error)) << line;
    EXPECT_NE(error.find(fragment), std::string::npos) << line << " -> " << error;
  }
}

TEST(EventLines, TextsLongerThanAnItemHoldsAreRefused) {
  // 65536 bytes is the shortest text that must fail, one more than the 65535 that fit. The quotes
  // around it are not counted in the length the message gives.
  std::string line = R"({"event": "x", "vars": {"value": ")" + std::string(65536, 'a') + R"("}})";
  hk::output_event e;
  std::string error;
  EXPECT_FALSE(hk::parse_event_line(line, &e, &error));
  EXPECT_NE(error.find("the variable 'value' is too long: it has 65536 bytes, and at most 65535 fit"),
            std::string::npos)
      << error;
}

// Two lists are the same only if they have the same settings in the same order. The values are
// compared as variants, so an integer 1 and a double 1.0 differ, and a reader that picks the wrong
// number type is noticed.
bool same_settings(const std::vector<hk::event_setting> &a,
                   const std::vector<hk::event_setting> &b) {
  // Must come first: the loop runs over the length of a and indexes b with it.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].slot != b[i].slot || a[i].value != b[i].value) return false;
  return true;
}

// The counterpart of same_settings for entries that carry a name in place of a slot; names are
// compared exactly, with their case.
bool same_values(const std::vector<hk::named_value> &a, const std::vector<hk::named_value> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
  return true;
}

// Compares each field whatever the kind of the line. A plain event makes no use of stream_kind,
// ask or values, yet something left there from an earlier line makes the events differ, which is
// what the test with the reused event needs.
bool same_event(const hk::output_event &a, const hk::output_event &b) {
  return a.kind == b.kind && a.name == b.name && a.style == b.style &&
         same_settings(a.vars, b.vars) && same_settings(a.options, b.options) &&
         same_values(a.values, b.values) && a.stream_kind == b.stream_kind && a.ask == b.ask;
}

/* The lines of the common form are read without the full reader, and every
 * line, read or refused, comes out as the full reader makes it.  One event
 * is reused for all of them, as the file reader does. */
TEST(EventLines, TheShortWayReadsWhatTheFullReaderReads) {
  // The flag says whether the short way takes the line, not whether the line is good: the "by"
  // line is marked false here, and the next test parses one like it. Option names show two cases:
  // "Background" alone is taken, so case does not matter there, but "background" together with
  // "BACKGROUND" is left to the full reader, as repeated keys are. A new row needs the right flag
  // only; the verdict and message to expect come from the full reader.
  const std::pair<const char *, bool> lines[] = {
      {R"({"event": "row", "vars": {"state": "start", "row": 1, "name": "t1"}})", true},
      {R"({"event": "data", "vars": {"state": "finish", "row": 2, "name": "t1", "value": "cell 2"}})", true},
      {R"({"event": "row"})", true},
      {R"(  {"style":"table","event":"Table","vars":{},"options":{}}  )", true},
      {R"({"event": "x", "vars": {"colcount": -0, "scale": -2.5e-3, "hidden": true, "label": null}})", true},
      {R"({"event": "x", "vars": {"row": 2147483647, "colcount": -2147483648, "scale": 1E+2}})", true},
      {R"({"event": "x", "options": {"background": "#fff", "opacity": 1.0, "just": false}})", true},
      {R"({"event": "x", "vars": {"value": "a long text that does not fit in a small string"}})", true},
      {R"({"event": "x", "vars": {"value": 7}, "style": "s"})", true},
      {"{\"event\":\t\"x\",\r\n\"vars\": {\"row\" : 3 } }", true},
      /* Left to the full reader. */
      {R"({"event": "x", "vars": {"value": "a\"b"}})", false},
      {R"({"event": "x", "vars": {"value": "\u00e9"}})", false},
      {"{\"event\": \"x\", \"vars\": {\"value\": \"\xc3\xa9\"}}", false},
      {"{\"event\": \"x\", \"vars\": {\"value\": \"\xc3\"}}", false},
      {"{\"event\": \"x\", \"vars\": {\"value\": \"a\tb\"}}", false},
      {R"({"ev\u0065nt": "x"})", false},
      {R"({"event": "x", "vars": {"row": 1, "row": 2}})", false},
      {R"({"event": "x", "vars": {"row": null, "row": 2}})", false},
      {R"({"event": "x", "event": "y"})", false},
      {R"({"event": "x", "vars": {}, "vars": {}})", false},
      {R"({"event": "x", "options": {"background": "a", "BACKGROUND": "b"}})", false},
      {R"({"event": "x", "options": {"Background": "a"}})", true},
      {R"({"event": "x", "vars": {"row": 2147483648}})", false},
      {R"({"event": "x", "vars": {"row": 012}})", false},
      {R"({"event": "x", "vars": {"row": 1.}})", false},
      {R"({"event": "x", "vars": {"row": -}})", false},
      {R"({"event": "x", "vars": {"scale": 1e999}})", false},
      {R"({"event": "x", "vars": {"hidden": tru}})", false},
      {R"({"event": "x", "vars": {"hidden": truex}})", false},
      {R"({"event": "x", "vars": {"value": [1]}})", false},
      {R"({"event": "x", "vars": {"value": {"a": 1}}})", false},
      {R"({"event": "x", "vars": {"colour": 1}})", false},
      {R"({"event": "x", "vars": {"event_name": "y"}})", false},
      {R"({"event": "x", "options": {"state": 1}})", false},
      {R"({"event": "x", "vars": []})", false},
      {R"({"event": "x", "vars": {"row": 1,}})", false},
      {R"({"event": "x",})", false},
      {R"({"event": "x"} x)", false},
      {R"({"event": "x")", false},
      {R"({"event": ""})", false},
      {R"({"event": 3})", false},
      {R"({"vars": {"row": 1}})", false},
      {R"({"event": "x", "style": ""})", false},
      {R"({"event": "x", "styles": "a"})", false},
      {R"({})", false},
      {R"([1])", false},
      {R"("event")", false},
      {R"({"by": {"region": "North"}})", false},
      {R"({"push_stream": "body"})", false},
      {R"({"event": "after_push"})", true},
  };
  // Declared outside the loop on purpose. Whatever one line leaves behind is still there when the
  // next is parsed, and shows up as a difference from the fresh event the full reader fills.
  hk::output_event reused, scratch;
  for (const auto &[line, short_way] : lines) {
    // Fresh for each line: full is the reference for the others, and probe shows what the short
    // way fills in by itself.
    hk::output_event probe, full;
    // The text "unchanged" matches no real message, so a refused line passes below only if
    // parse_event_line has replaced it.
    std::string full_error, error = "unchanged", check_error;
    EXPECT_EQ(hk::parse_simple_event_line(line, &probe), short_way) << line;
    EXPECT_EQ(hk::check_simple_event_line(line), short_way) << line;
    // The full reader runs first because its verdict, event and message are what parse_event_line
    // and check_event_line are measured against.
    bool full_ok = hk::parse_event_line_fully(line, &full, &full_error);
    EXPECT_EQ(hk::parse_event_line(line, &reused, &error), full_ok) << line;
    EXPECT_EQ(hk::check_event_line(line, &scratch, &check_error), full_ok) << line;
    // Checking a line has to give the verdict and the message of parsing it. What it leaves in
    // scratch is not looked at, so callers should not count on finding the event there.
    if (!full_ok) {
      EXPECT_EQ(check_error, full_error) << line;
    }
    if (full_ok) {
      EXPECT_TRUE(same_event(reused, full)) << line;
      // probe is compared only when the short way took the line; after a refusal nothing is
      // expected of its contents.
      if (short_way) {
        EXPECT_TRUE(same_event(probe, full)) << line;
      }
    } else {
      EXPECT_EQ(error, full_error) << line;
    }
  }
}

/* The lines that hand the tagset something other than an event. */
TEST(EventLines, OtherKindsCarryTheirNamesAndValuesInTheOrderWritten) {
  // One event serves the whole test, so each parse also has to replace the kind, names and values
  // of the line before.
  hk::output_event e;
  std::string error;
  ASSERT_TRUE(hk::parse_event_line(R"({"by": {"region": "North", "year": 2024, "share": 0.25}})",
                                   &e, &error))
      << error;
  EXPECT_EQ(e.kind, hk::line_kind::by_variables);
  ASSERT_EQ(e.values.size(), 3u);
  EXPECT_EQ(e.values[0].name, "region");
  EXPECT_EQ(std::get<std::string>(e.values[0].value), "North");
  EXPECT_EQ(e.values[1].name, "year");
  EXPECT_EQ(std::get<int32_t>(e.values[1].value), 2024);
  EXPECT_EQ(std::get<double>(e.values[2].value), 0.25);

  ASSERT_TRUE(hk::parse_event_line(R"({"merge_options": {"Doc": "help", "width": 80}})", &e,
                                   &error));
  EXPECT_EQ(e.kind, hk::line_kind::merge_options);
  ASSERT_EQ(e.values.size(), 2u);
  // Unlike variables and options, these entries are not turned into slots, so the spelling of the
  // name is all that identifies them.
  EXPECT_EQ(e.values[0].name, "Doc") << "names are kept as written";
  EXPECT_EQ(std::get<int32_t>(e.values[1].value), 80);

  // A stream kind can be given by name or by number. "Fundamental " is found in spite of its
  // capital and its trailing blank, and a number such as 7 is kept as it is.
  const std::pair<const char *, int32_t> streams[] = {
      {R"({"push_stream": "contents"})", 2}, {R"({"push_stream": "Fundamental "})", 9},
      {R"({"detach_stream": 7})", 7}};
  for (const auto &[line, kind] : streams) {
    ASSERT_TRUE(hk::parse_event_line(line, &e, &error)) << line << ": " << error;
    EXPECT_EQ(e.stream_kind, kind) << line;
  }
  // Looks at the last line of the loop only, the one with "detach_stream"; the loop itself
  // compares the stream numbers and not the kinds.
  EXPECT_EQ(e.kind, hk::line_kind::detach_stream);

  // "ask" is written first here, yet the line is an event_object: the kind depends on which keys
  // are present, not on their order. Without "event_object", as in the "title" line below, the
  // same key makes a line of kind ask.
  ASSERT_TRUE(hk::parse_event_line(R"({"ask": ["label", "style"], "event_object": "total"})",
                                   &e, &error));
  EXPECT_EQ(e.kind, hk::line_kind::event_object);
  EXPECT_EQ(e.name, "total");
  EXPECT_EQ(e.ask, (std::vector<std::string>{"label", "style"}));
  ASSERT_TRUE(hk::parse_event_line(R"({"event_object": "total"})", &e, &error));
  // The line before asked for two attributes, so an empty list here means that parsing cleared
  // them.
  EXPECT_TRUE(e.ask.empty());
  ASSERT_TRUE(hk::parse_event_line(R"({"ask": ["title"]})", &e, &error));
  EXPECT_EQ(e.kind, hk::line_kind::ask);
  EXPECT_EQ(e.ask, std::vector<std::string>{"title"});
  /* A reused event holds only what the line gave. */
  ASSERT_TRUE(hk::parse_event_line(R"({"event": "row"})", &e, &error));
  EXPECT_EQ(e.kind, hk::line_kind::event);
  EXPECT_TRUE(e.ask.empty());
  EXPECT_TRUE(e.values.empty());
}

TEST(EventLines, OtherKindsRefuseWhatTheyCannotHandOverAndSayWhy) {
  // One byte more than the 65535 that fit; used for both "by" and "merge_options", which have to
  // apply the same limit.
  const std::string long_text(65536, 'a');
  // The lines are std::string because some are put together from pieces: a char pointer into such
  // a temporary would dangle once the table is built. Limits are tested one step past the edge:
  // 2147483648 for a 32-bit integer, 33 bytes for an attribute name of at most 32, and stream kind
  // 10, where 9 is accepted above. With "ask" and "by" together the line counts as a "by" line, so
  // "ask" is the key reported as unknown.
  const std::pair<std::string, const char *> bad[] = {
      {R"({"by": {"region": true}})", "'region' in \"by\" is a boolean; give a string or a number"},
      {R"({"by": {"region": null}})", "'region' in \"by\" is null"},
      {R"({"by": ["North"]})", "\"by\" must be an object"},
      {R"({"by": {"year": 2147483648}})", "integer outside the 32-bit range"},
      {R"({"by": {"": 1}})", "a name in \"by\" must be 1 to 65535 bytes long"},
      {R"({"by": {"region": ")" + long_text + R"("}})", "is too long: it has 65536 bytes, and at most 65535 fit"},
      {R"({"merge_options": {"doc": [1]}})", "is an array; give a string or a number"},
      {R"({"merge_options": {"wide": true}})", "is a boolean; give a string or a number"},
      {R"({"merge_options": {"doc": ")" + long_text + R"("}})", "is too long: it has 65536 bytes, and at most 65535 fit"},
      {R"({"by": {}, "event": "x"})", "not both \"by\" and \"event\""},
      {R"({"by": {}, "style": "x"})", "unknown key 'style' (a \"by\" line holds nothing else)"},
      {R"({"push_stream": "side"})", "\"push_stream\" names no stream kind"},
      {R"({"detach_stream": 10})", "\"detach_stream\" names no stream kind"},
      {R"({"event_object": ""})", "\"event_object\" must be a string that is not empty"},
      {R"({"event_object": "t", "ask": []})", "\"ask\" must be an array of attribute names"},
      {R"({"ask": ["title", 3]})", "an attribute name in \"ask\" must be a string of 1 to 32"},
      {R"({"ask": [")" + std::string(33, 'n') + R"("]})", "must be a string of 1 to 32 bytes"},
      {R"({"ask": ["title"], "by": {}})", "unknown key 'ask'"},
      {R"({})", "the line has none of \"event\", \"merge_options\", \"by\""},
  };
  for (const auto &[line, fragment] : bad) {
    hk::output_event e;
    std::string error;
    // Only the first 80 bytes are printed, or a failure on one of the long texts would put more
    // than 65000 bytes into the output.
    EXPECT_FALSE(hk::parse_event_line(line, &e, &error)) << line.substr(0, 80);
    EXPECT_NE(error.find(fragment), std::string::npos) << line.substr(0, 80) << " -> " << error;
  }
}

// Each test gets a new fixture object and with it a folder of its own, so the fixed file name used
// by write cannot clash between tests.
class EventFile : public ::testing::Test {
 protected:
  // Returns the path of a file that is ready to be read: the unnamed stream is destroyed at the
  // end of its statement, which flushes and closes it before the return. A second call in the same
  // test replaces the first text, as the name is fixed.
  std::string write(const std::string &text) {
    std::string path = folder / "events.jsonl";
    // Binary mode keeps the bytes as given, so a test can rely on its "\r\n" and on a missing last
    // new line.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  outtest::temp_folder folder;
};

TEST_F(EventFile, ReadsEventsSkippingBlankLinesAndReportsTheBadLine) {
  hk::event_file_reader reader;
  std::string error;
  // Five lines: an event ended by "\r\n", an empty line, a line of three blanks, a good event and
  // a bad one.
  ASSERT_TRUE(reader.open(write("{\"event\": \"a\"}\r\n\n   \n{\"event\": \"b\"}\n{\"event\": 1}\n"), &error));
  hk::output_event e;
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read);
  EXPECT_EQ(e.name, "a");
  EXPECT_EQ(reader.line(), 1);
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read);
  EXPECT_EQ(e.name, "b");
  EXPECT_EQ(reader.line(), 4);
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::bad_line);
  EXPECT_EQ(reader.line(), 5);
  EXPECT_NE(error.find("\"event\" must be a string"), std::string::npos) << error;
}

TEST_F(EventFile, TheLastLineNeedsNoNewLineAndLongLinesAreRead) {
  // Long enough that a reader with a small fixed line buffer would cut or split the value;
  // comparing the whole text finds both.
  std::string long_value(10000, 'v');
  hk::event_file_reader reader;
  std::string error;
  ASSERT_TRUE(reader.open(write("{\"event\": \"a\", \"vars\": {\"value\": \"" + long_value +
                                "\"}}\n{\"event\": \"end\"}"),
                          &error));
  hk::output_event e;
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read) << error;
  EXPECT_EQ(std::get<std::string>(e.vars.at(0).value), long_value);
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read) << error;
  EXPECT_EQ(e.name, "end");
  EXPECT_EQ(reader.next(&e, &error), hk::event_file_reader::end_of_file);
  // Reaching the end does not move the count: it stays at the last line read.
  EXPECT_EQ(reader.line(), 2);
}

TEST_F(EventFile, AFileThatCannotBeOpenedSaysSo) {
  hk::event_file_reader reader;
  std::string error;
  EXPECT_FALSE(reader.open(folder / "missing.jsonl", &error));
  EXPECT_NE(error.find("missing.jsonl"), std::string::npos);
  // On POSIX systems a folder can be opened for reading, and only reading from it fails, so the
  // reader has to find out by itself that the path is a folder and say so on open. A second reader
  // keeps this case apart from the failed open above.
  hk::event_file_reader of_folder;
  EXPECT_FALSE(of_folder.open(folder.path(), &error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
}

TEST_F(EventFile, ARegularFileIsCheckedThenReadAgainFromItsStart) {
  hk::event_file_reader reader;
  std::string error;
  ASSERT_TRUE(reader.open(write("{\"event\": \"a\"}\n{\"by\": {\"year\": 2024}}\n"
                                "{\"event\": \"c\", \"vars\": {\"colour\": 1}}\n"),
                          &error));
  EXPECT_TRUE(reader.regular());
  // check_next goes through the file as next does, with the same results and line count, but hands
  // back no event. Here it passes two good lines and stops at the third.
  EXPECT_EQ(reader.check_next(&error), hk::event_file_reader::event_read);
  EXPECT_EQ(reader.check_next(&error), hk::event_file_reader::event_read);
  ASSERT_EQ(reader.check_next(&error), hk::event_file_reader::bad_line);
  EXPECT_EQ(reader.line(), 3);
  EXPECT_NE(error.find("unknown event variable 'colour'"), std::string::npos) << error;
  ASSERT_TRUE(reader.rewind(&error)) << error;
  hk::output_event e;
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read);
  EXPECT_EQ(reader.line(), 1);
  EXPECT_EQ(e.name, "a");
  ASSERT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read);
  EXPECT_EQ(e.kind, hk::line_kind::by_variables);
}

/* A pipe's lines are read as they are written: the first one comes back
 * while the writer still holds the pipe open. */
TEST_F(EventFile, APipeIsReadAsItComesAndCannotBeReadAgain) {
  std::string path = folder / "events.fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::promise<void> first_read;
  // Taken before the thread starts, because the writer waits on this future through its reference
  // capture.
  std::future<void> first_seen = first_read.get_future();
  // A plain bool is enough: the writer sets it, and this thread reads it only after join, which
  // orders the two.
  bool writer_waited = false;
  // The writer needs its own thread: opening a pipe for writing blocks until a reader opens it,
  // and opening it for reading waits for the writer in the same way, so one thread doing both
  // would hang.
  std::thread writer([&] {
    std::ofstream out(path, std::ios::binary);
    out << "{\"event\": \"first\"}\n" << std::flush;
    // Keeps the pipe open until the first event has been read. The wait is limited so that a
    // reader that holds lines back until the pipe closes cannot hang the test: after 20 seconds
    // the writer goes on, closes the pipe and leaves writer_waited false.
    writer_waited = first_seen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    out << "{\"event\": \"second\"}\n";
  });
  hk::event_file_reader reader;
  std::string error;
  ASSERT_TRUE(reader.open(path, &error)) << error;
  EXPECT_FALSE(reader.regular());
  hk::output_event e;
  EXPECT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read);
  EXPECT_EQ(e.name, "first");
  // Lets the writer go on. It must come after the first read and before the second, since the
  // second line is not written until the writer wakes or its wait runs out.
  first_read.set_value();
  EXPECT_EQ(reader.next(&e, &error), hk::event_file_reader::event_read);
  EXPECT_EQ(e.name, "second");
  // The end is seen once the writer's stream is destroyed at the end of its function, since a pipe
  // ends only when no writer has it open.
  EXPECT_EQ(reader.next(&e, &error), hk::event_file_reader::end_of_file);
  writer.join();
  EXPECT_TRUE(writer_waited) << "the first line was read only once the pipe was closed";
  EXPECT_FALSE(reader.rewind(&error));
  EXPECT_NE(error.find("cannot be read again"), std::string::npos) << error;
}

}  // namespace
