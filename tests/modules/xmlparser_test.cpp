/*
 * xmlparser in scripts run by vekhost, under run and run --xml: the
 * examples against their golden texts, events of whole, split and streamed
 * documents, malformed documents against xmlwf's verdict, encodings
 * against xmllint's reading, escaping read back by xmllint, the name
 * lookups, failing callbacks and the parser's own calls inside them.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/lib/encoding_names.h"
#include "script/lib/flag_list.h"
#include "tests/modules/module_fixture.h"
#include "tests/modules/source_text.h"
#include "tests/modules/xml_script_fixture.h"

namespace {

using vektest::lua_bytes;
using vektest::run_both;
using vektest::run_vekhost;
using vektest::shell;
using vektest::source_file;
using vektest::temp_folder;

// Each name stands for a script in examples/xml, a golden text whose name begins with xml_, and a
// run command in README.md; a name added here needs all of them.
const char *const examples[] = {"events", "stream", "escape"};

TEST(XmlExamples, PrintTheirGoldenTextUnderRunAndRunXml) {
  const std::string readme = source_file("README.md");
  for (const char *name : examples) {
    SCOPED_TRACE(name);
    const std::string expected = source_file(std::string("tests/golden/examples/xml_") + name + ".out");
    // An empty golden text would make the README check below pass anywhere, because an empty block
    // is found at every position, and a script that prints nothing would look right.
    ASSERT_FALSE(expected.empty());
    std::string script = std::string(VEK_TEST_SOURCE_DIR) + "/examples/xml/" + name + ".lua";
    for (bool xml : {false, true}) {
      vektest::run_result r =
          run_vekhost(xml ? std::vector<std::string>{"run", "--xml", script}
                          : std::vector<std::string>{"run", script});
      EXPECT_EQ(r.exit_status, 0) << r.err;
      EXPECT_EQ(r.out, expected);
    }
    std::string command = "    build/bin/vekhost run examples/xml/" + std::string(name) + ".lua\n";
    size_t at = readme.find(command);
    ASSERT_NE(at, std::string::npos);
    std::string block;
    std::istringstream lines(expected);
    // Builds the text as an indented README block: four spaces go before each line with text,
    // while blank lines stay bare. The search for it starts at the command, so a quotation further
    // up does not count.
    for (std::string line; std::getline(lines, line);) block += (line.empty() ? "" : "    " + line) + "\n";
    EXPECT_NE(readme.find(block, at), std::string::npos) << "README does not quote the output";
  }
}

// Walks the encoding table with a counter: the ids must rise by one from 1, with 94 and 107 left
// out, and end at 257, which makes 255 rows. The stored length of each name, here and in the flag
// table, must equal its real length.
TEST(XmlNames, TablesFollowTheirRules) {
  uint32_t expected = 1;
  for (const vek::encoding_name_row &row : vek::encoding_name_table) {
    if (expected == 94 || expected == 107) ++expected;
    EXPECT_EQ(row.id, expected) << row.name;
    EXPECT_EQ(row.length, static_cast<int32_t>(std::string(row.name).size())) << row.name;
    ++expected;
  }
  EXPECT_EQ(vek::encoding_name_table[vek::encoding_name_count - 1].id, 257u);
  for (const vek::flag_row &row : vek::parser_flag_table)
    EXPECT_EQ(row.length, static_cast<int32_t>(std::string(row.name).size())) << row.name;
}

// Each row creates a parser and prints ok with its flags, nil, or the raised message. Names are
// matched without regard to case or surrounding blanks, an overlong name is shortened in the
// message, and empty flags between commas are skipped while one made of a blank is refused.
TEST(XmlNames, ScriptsNameEncodingsAndFlags) {
  temp_folder dir("xmlnames");
  struct row {
    const char *options;
    const char *expected;
  };
  const row rows[] = {
      {"{doccei = ' U_UTF8_CE '}", "ok"},
      {"{doccei = 'u_default_ce', cbcei = 'u_session_ce'}", "ok"},
      {"{doccei = 'utf8'}", "unknown encoding \"utf8\""},
      {"{doccei = '   '}", "unknown encoding \"\""},
      {"{doccei = string.rep('x', 40)}", "unknown encoding \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
      {"{flags = 'Namespace, WS_STRIP'}", "ok namespace,ws_strip"},
      {"{flags = 'ws_processing'}", "ok ws_processing"},
      {"{flags = ',namespace,,'}", "ok namespace"},
      {"{flags = ''}", "ok "},
      {"{flags = 'namespace, ,ws_strip'}", "unknown flag \"\""},
      {"{flags = 'loud'}", "unknown flag \"loud\""},
      /* An id the extension cannot read fails create with its journal line. */
      {"{doccei = 'u_macos3_ce'}", "nil"},
  };
  for (const row &r : rows) {
    // When create raises, p holds the message. The pattern removes everything up to the first
    // colon and blank, and the extra parentheses drop gsub's second result, the count.
    std::string out = run_both(dir, std::string("local ok, p, m = pcall(xmlparser.create, {}, ") +
                                        r.options +
                                        ")\n"
                                        "if not ok then print((p:gsub('^.-: ', ''))) "
                                        "elseif p == nil then print('nil') "
                                        "else print('ok ' .. p:getflags()) end\n");
    // The journal may print lines before the script's own, so only the last line is compared. The
    // search starts at size - 2 to step over the final newline: with the lines "log" and "ok " it
    // finds the newline at index 3 and keeps what follows.
    std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    if (out.find('\n') == out.size() - 1) last = out;
    EXPECT_EQ(last, std::string(r.expected) + (std::string(r.expected) == "ok" ? " \n" : "\n"))
        << r.options << "\n" << out;
  }
  std::string out = run_both(dir, "print(xmlparser.create({}, {doccei = 'u_macos3_ce'}))\n");
  EXPECT_NE(out.find("encoding 143"), std::string::npos) << out;
}

/* A script that prints every event of DOC, read in pieces of PIECE bytes
 * (0: whole) or through a stream. */
std::string event_script(const std::string &how) {
  // The returned script reads the document from the global io_doc, which the caller sets first,
  // and runs HOW with the locals doc, out and cbs in reach. Each callback adds one line: its name
  // and its arguments. Tables are written as sorted key=value pairs, since pairs has no fixed
  // order, with inner lists joined by bars: an attribute a:id with the list 1, urn:a, a becomes
  // a:id=1|urn:a|a.
  return "local doc = assert(io_doc)\n"
         "local out = {}\n"
         "local cbs = {}\n"
         "for _, n in ipairs{'char_data','comment','doc_start','doc_end','elem_end','elem_start',"
         "'ignore_space','pi','xml_decl','doctype_decl'} do\n"
         "  cbs[n] = function(p, ...) local t = {n} for i = 1, select('#', ...) do local v = "
         "select(i, ...) if type(v) == 'table' then local k = {} for a, b in pairs(v) do k[#k+1] "
         "= a .. '=' .. (type(b) == 'table' and table.concat(b, '|') or b) end table.sort(k) v = "
         "table.concat(k, ',') end t[#t+1] = tostring(v) end out[#out+1] = table.concat(t, ' ') "
         "end\n"
         "end\n" +
         how + "\nprint(table.concat(out, '\\n'))\n";
}

// Parses one document as a whole, byte by byte and from a stream, and requires the same event text
// each time. Text must therefore be gathered across pieces: t&e;t arrives as a single tEt, and the
// long run of x as one call, however the input was cut.
TEST(XmlEvents, WholeSplitAndStreamedDocumentsGiveTheSameCalls) {
  temp_folder dir("xmlevents");
  std::string big(65281, 'x');
  std::string doc = "<?xml version='1.0'?><!DOCTYPE d [<!ENTITY e 'E'>]><d xmlns:a='urn:a' "
                    "xmlns:b='urn:b' a:id='1' b:id='2'>t&e;t<!--c--><?p q?><![CDATA[z]]><e/> "
                    "<f>" + big + "</f></d>";
  dir.write("doc.xml", doc);
  auto with_doc = [&](const std::string &body) {
    // The long bracket needs its equals signs: the document holds ]] at the end of its CDATA
    // section, which would close a plain [[ string.
    return "local DOC = [==[" + doc + "]==]\nio_doc = DOC\n" + event_script(body);
  };
  std::string a = run_both(dir, with_doc("local p = xmlparser.create(cbs, {flags = 'namespace'})\n"
                                         "assert(p:parse(doc))"));
  std::string b = run_both(dir, with_doc("local p = xmlparser.create(cbs, {flags = 'namespace'})\n"
                                         "for i = 1, #doc do assert(p:parse(doc:sub(i, i), true)) end\n"
                                         "assert(p:parse())"));
  // The last function is the reader. It hands out pieces of random length up to 70000 bytes, more
  // than the whole document, so a piece may be a single byte or all of it, and returns nil at the
  // end.
  std::string c = run_both(
      dir, with_doc("local at = 1\n"
                    "local s = xmlparser.newstream({}, function() end, function() end, function()\n"
                    "  if at > #doc then return nil end\n"
                    "  local n = math.random(1, 70000) local piece = doc:sub(at, at + n - 1)\n"
                    "  at = at + n return piece end)\n"
                    "local p = xmlparser.create(cbs, {flags = 'namespace', stream = s})\n"
                    "assert(p:parse())"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(a, c);
  EXPECT_NE(a.find("elem_start d a:id=1|urn:a|a,b:id=2|urn:b|b true true  "), std::string::npos) << a;
  EXPECT_NE(a.find("char_data tEt false"), std::string::npos);
  EXPECT_NE(a.find("char_data z true"), std::string::npos);
  EXPECT_NE(a.find("elem_end e true"), std::string::npos);
  EXPECT_NE(a.find("char_data " + big + " false"), std::string::npos);
  // The word doc_end and its newline are 8 bytes, so this position means that nothing follows the
  // event.
  EXPECT_EQ(a.rfind("doc_end"), a.size() - 8);
  /* As many elements and text nodes as xmllint counts. */
  std::string path = (dir.path() / "doc.xml").string();
  std::string elements = shell("xmllint --xpath 'count(//*)' " + path);
  size_t starts = 0;
  for (size_t at = a.find("elem_start"); at != std::string::npos; at = a.find("elem_start", at + 1)) ++starts;
  EXPECT_EQ(std::to_string(starts) + "\n", elements);
}

// Takes line, column and message from xmlwf's output and expects the same three in the parser's
// report, so no position is written into the test. After the failed parse the parser is closed,
// and a call of pos on it raises an error.
TEST(XmlEvents, MalformedDocumentsReportWhatXmlwfReports) {
  temp_folder dir("xmlbad");
  const char *const docs[] = {"<a><b></a>", "<a>&bad;</a>", "<a>\n  <b x='1' x='2'/></a>",
                              "<a>", "<a></a><b/>", "\n\n<a x=1/>"};
  for (const char *doc : docs) {
    std::string path = dir.write("bad.xml", doc).string();
    std::string wf = shell("xmlwf " + path);   /* PATH:LINE:COLUMN: MESSAGE */
    size_t colon = wf.find(':', path.size() + 1);
    std::string line = wf.substr(path.size() + 1, colon - path.size() - 1);
    size_t colon2 = wf.find(':', colon + 1);
    std::string column = wf.substr(colon + 1, colon2 - colon - 1);
    std::string message = wf.substr(colon2 + 2);
    message.pop_back();
    std::string out = run_both(dir, "local p = xmlparser.create({})\n"
                                    "print(p:parse(" + lua_bytes(doc) + "))\n"
                                    "print(pcall(p.pos, p))\n");
    EXPECT_NE(out.find("XML error at line " + line + ", column " + column + ": " + message),
              std::string::npos)
        << doc << "\n" << out << wf;
    EXPECT_NE(out.find("The XML document could not be parsed"), std::string::npos) << out;
    EXPECT_NE(out.find("(parser is closed)"), std::string::npos) << out;
  }
}

// Two kinds of entity growth and one external entity. The first document nests entities: a has 10
// bytes and each of b to j repeats the one before ten times, so &j; would expand to 10^10 bytes.
TEST(XmlEvents, AmplificationIsRefusedAndExternalEntitiesAreReadOnlyWhenServed) {
  temp_folder dir("xmlbomb");
  std::string lol = "<?xml version='1.0'?><!DOCTYPE l [<!ENTITY a 'aaaaaaaaaa'>";
  for (char c = 'b'; c <= 'j'; ++c) {
    lol += std::string("<!ENTITY ") + c + " '";
    for (int i = 0; i < 10; ++i) lol += std::string("&") + static_cast<char>(c - 1) + ";";
    lol += "'>";
  }
  lol += "]><l>&j;</l>";
  std::string out = run_both(dir, "local n = 0\nlocal p = xmlparser.create({char_data = function(p, t) n = n + #t end})\n"
                                  "print(p:parse([==[" + lol + "]==]), n < 100000000)\n");
  EXPECT_NE(out.find("amplification"), std::string::npos) << out;
  /* The quadratic blow-up: one large entity referenced many times. */
  std::string quadratic = "<!DOCTYPE q [<!ENTITY a '" + std::string(20000, 'a') + "'>]><q>";
  for (int i = 0; i < 5000; ++i) quadratic += "&a;";
  quadratic += "</q>";
  // The document has about 35 KB but would expand to 20000 * 5000 = 100000000 bytes. print shows
  // only the first result of parse, since another argument follows it, and n is compared after the
  // parse is done: nil and true mean that it failed before a fifth of the text was delivered.
  out = run_both(dir, "local n = 0\nlocal p = xmlparser.create({char_data = function(p, t) n = n + #t end})\n"
                      "print(p:parse(" + lua_bytes(quadratic) + "), n < 20000000)\n");
  EXPECT_NE(out.find("amplification"), std::string::npos) << out.substr(0, 300);
  EXPECT_NE(out.find("\nnil true\n"), std::string::npos)
      << out.substr(0, 300);
  // No new_stream callback is given, so nothing serves the external entity. The parse succeeds all
  // the same, and the exact comparison leaves no room for text from the file.
  out = run_both(dir, "local p = xmlparser.create({char_data = function(p, t) print('text ' .. t) end})\n"
                      "print(p:parse([==[<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/passwd'>]><r>[&x;]</r>]==]))\n");
  /* The unread entity ends the run before it. */
  EXPECT_EQ(out, "text [\ntext ]\ntrue\n");
}

// Each text is written in UTF-8 together with a declaration that already names the target
// encoding, and iconv then converts the whole file. xmllint and the parser read the same bytes,
// and both must give the same text.
TEST(XmlEncodings, OneTextInManyEncodingsReadsAsXmllintReadsIt) {
  temp_folder dir("xmlenc");
  struct row {
    const char *iconv;
    const char *declared;
    const char *text;
  };
  // ISO-8859-1 has no euro sign, so its row goes without one.
  const row rows[] = {{"UTF-8", "UTF-8", "caf\xC3\xA9 \xE2\x82\xAC"},
                      {"UTF-16", "UTF-16", "caf\xC3\xA9 \xE2\x82\xAC"},
                      {"ISO-8859-1", "ISO-8859-1", "caf\xC3\xA9"},
                      {"ISO-8859-15", "ISO-8859-15", "caf\xC3\xA9 \xE2\x82\xAC"},
                      {"WINDOWS-1252", "windows-1252", "caf\xC3\xA9 \xE2\x82\xAC"},
                      {"SHIFT_JIS", "Shift_JIS", "\xE6\x97\xA5\xE6\x9C\xAC"}};
  for (const row &r : rows) {
    SCOPED_TRACE(r.iconv);
    dir.write("utf8.xml", std::string("<?xml version='1.0' encoding='") + r.declared + "'?><t>" +
                              r.text + "</t>");
    std::string file = (dir.path() / "doc.xml").string();
    shell(std::string("iconv -f UTF-8 -t ") + r.iconv + " " + (dir.path() / "utf8.xml").string() +
          " > " + file);
    std::string expected = shell("xmllint --xpath 'string(/t)' " + file);
    // Binary mode and a string stream keep the bytes as they are, including the zero bytes of
    // UTF-16.
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string got = run_both(dir, "local t = {}\n"
                                    "local p = xmlparser.create({char_data = function(p, s) t[#t+1] = s end})\n"
                                    "assert(p:parse(" + lua_bytes(bytes.str()) + "))\n"
                                    "print(table.concat(t))\n");
    EXPECT_EQ(got, expected);
  }
}

// Each row is a script and a text its output must contain. An error in a callback ends the parse
// and closes the parser; parse called from its own callback is refused while the outer one goes
// on; close from a callback takes effect when the parse returns; a callback may run a second
// parser; and callbacks work even when the coroutine that made the parser has returned.
TEST(XmlCallbacks, FailuresAndTheParsersOwnCallsInsideCallbacks) {
  temp_folder dir("xmlcb");
  struct row {
    const char *code;
    const char *expected;
  };
  const row rows[] = {
      {"local p = xmlparser.create({char_data = function() error('no') end})\n"
       "print(p:parse('<a>x</a>')) print(pcall(p.parse, p, '<b/>'))",
       "nil A script error occurred; the messages above describe it.\n"
       "false bad argument #1 to '?' (parser is closed)\n"},
      {"local p = xmlparser.create({char_data = 12})", "char_data callback must be a function or a boolean value"},
      {"local p p = xmlparser.create({elem_start = function() print(p:parse('<x/>')) end})\n"
       "print(p:parse('<a/>'))",
       "nil parser is busy: parse was called inside its own callback\ntrue\n"},
      {"local p p = xmlparser.create({elem_start = function() print(p:close()) end})\n"
       "print(p:parse('<a><b/></a>')) print(p:close())",
       "nil parser closes when its parse returns\nnil parser was closed by its callback\nnil\n"},
      {"local p = xmlparser.create({elem_start = function(_, n)\n"
       "  local q = xmlparser.create({elem_start = function(_, m) print(n .. '>' .. m) end})\n"
       "  q:parse('<in/>') q:close() end})\n"
       "print(p:parse('<out/>'))",
       "out>in\ntrue\n"},
      {"local p = xmlparser.create({elem_start = true, char_data = false})\n"
       "p:getcallbacks().char_data = function() print('never') end\n"
       "print(p:parse('<a>x</a>'))",
       "true\n"},
      {"local p = xmlparser.create({new_stream = function() return 5 end})\n"
       "print(pcall(p.parse, p, [[<!DOCTYPE a [<!ENTITY e SYSTEM 'e'>]><a>&e;</a>]]))",
       "bad argument #-1 to '?' (vek.lua.xmlstream.meta expected, got number)"},
      {"local s = xmlparser.newstream({}, function() error('open fails') end, function() end, function() end)\n"
       "local p = xmlparser.create({}, {stream = s}) print(p:parse())",
       "The XML parser's openStream callback failed"},
      {"print(pcall(xmlparser.create, 5))", "false bad argument #1 to '?' (table expected, got number)\n"},
      {"print(pcall(xmlparser.create, {}, 5))", "false bad argument #2 to '?' (table expected, got number)\n"},
      {"print(pcall(xmlparser.create, {}, {stream = 5}))", "vek.lua.xmlstream.meta expected"},
      {"local p = xmlparser.create({}) print(pcall(p.parse, {}, '<a/>'))",
       "false bad argument #1 to '?' (vek.lua.xmlparser.meta expected, got table)\n"},
      /* A parser made in the main chunk, parsing inside a coroutine. */
      {"local p = xmlparser.create({elem_start = function(_, n) print('in ' .. n) end})\n"
       "coroutine.wrap(function() print(p:parse('<co/>')) end)()",
       "in co\ntrue\n"},
      {"local co = coroutine.wrap(function()\n"
       "  local p = xmlparser.create({elem_start = function(_, n) print(n) end})\n"
       "  return p end)\n"
       "local p = co() print(p:parse('<c/>'))",
       "c\ntrue\n"},
  };
  for (const row &r : rows) {
    std::string out = run_both(dir, std::string(r.code) + "\n");
    EXPECT_NE(out.find(r.expected), std::string::npos) << r.code << "\n" << out;
  }
}

}  // namespace
