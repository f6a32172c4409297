/*
 * xmlparser streams and parser options in scripts run by vekhost: the
 * stream functions' calls and failures, chunks of any length, entities
 * served by resolve or new_stream, white-space flags, the callback
 * encoding, and values escaped into a file that xmllint reads back.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/modules/xml_script_fixture.h"

namespace {

using vektest::lua_bytes;
using vektest::run_both;
using vektest::shell;
using vektest::temp_folder;

/* A stream over a text in pieces of n bytes, printing its calls. */
constexpr char stream_helper[] =
    "local function over(name, text, n, resolve)\n"
    "  local at = 1\n"
    "  local roles = {function(s, a, b) print('open ' .. s.__name .. ' [' .. a .. '] [' .. b .. ']')"
    " at = 1 end,\n"
    "    function(s) print('close ' .. s.__name) end,\n"
    "    function(s) if at > #text then return nil end\n"
    "      local piece = text:sub(at, at + n - 1) at = at + n return piece end, resolve}\n"
    "  return xmlparser.newstream({__name = name}, unpack(roles))\n"
    "end\n";

TEST(XmlStreams, FunctionsRolesNamesAndChunks) {
  temp_folder dir("xmlstreams");
  struct row {
    const char *code;
    const char *expected;
  };
  const row rows[] = {
      {"local s = over('s', '<a/>', 1)\n"
       "print(tostring(s), s:getresolvestream(), type(s:getopenstream()), type(s:getreadstream()),"
       " type(s:getclosestream()))\n"
       "local function none() end\n"
       "print(tostring(xmlparser.newstream({}, none, none, none)))",
       "s nil function function function\nXML stream\n"},
      {"print(pcall(xmlparser.newstream, {}, print, print))",
       "false bad argument #4 to '?' (function expected, got no value)\n"},
      {"print(pcall(xmlparser.newstream, 1, print, print, print))",
       "false bad argument #1 to '?' (table expected, got number)\n"},
      /* A chunk of any length reaches the parser whole; text comes in runs
       * cut at each full MiB only. */
      {"local big = string.rep('x', 65281) .. string.rep('y', 1048576)\n"
       "local sizes = {}\n"
       "local p = xmlparser.create({char_data = function(_, t) sizes[#sizes+1] = #t end},\n"
       "  {stream = over('big', '<a>' .. big .. '</a>', 70000)})\n"
       "print(p:parse(), table.concat(sizes, ','))",
       "open big [] []\nclose big\ntrue 1048576,65281\n"},
      /* Empty chunks are no end; a parser reads its stream once. */
      {"local n = 0\n"
       "local s = xmlparser.newstream({}, function() end, function() print('closed') end,\n"
       "  function() n = n + 1 if n < 3 then return '' elseif n == 3 then return '<e/>' end end)\n"
       "local p = xmlparser.create({elem_end = function(_, e, empty) print(e, empty) end}, {stream = s})\n"
       "print(p:parse()) p:close()",
       "e true\nclosed\ntrue\n"},
      {"local s = xmlparser.newstream({}, function() return ' u_utf8_ce ' end, function() end,\n"
       "  function() return nil end)\n"
       "local p = xmlparser.create({}, {stream = s}) print(p:parse())",
       "nil The XML document could not be parsed; the log shows why.\n"},
      {"local s = xmlparser.newstream({}, function() return 'utf8' end, function() end, function() end)\n"
       "local p = xmlparser.create({}, {stream = s}) print(pcall(p.parse, p))",
       "false unknown encoding \"utf8\"\n"},
  };
  for (const row &r : rows) {
    std::string out = run_both(dir, std::string(stream_helper) + r.code + "\n");
    EXPECT_NE(out.find(r.expected), std::string::npos) << r.code << "\n---\n" << out;
  }
}

TEST(XmlStreams, EachFailingFunctionIsNamedAndStopsTheParse) {
  temp_folder dir("xmlstreamfail");
  for (const char *role : {"open", "read", "close", "resolve"}) {
    SCOPED_TRACE(role);
    std::string fail = std::string("function() error('") + role + " fails') end";
    auto pick = [&](const char *r, const char *normal) {
      return std::string(role) == r ? fail : std::string(normal);
    };
    std::string code =
        "local entity = xmlparser.newstream({}, function() end, function() end,\n"
        "  (function() local done return function() if done then return nil end done = true "
        "return 'E' end end)())\n"
        "local doc = \"<!DOCTYPE a [<!ENTITY e SYSTEM 'e.xml'>]><a>&e;</a>\"\n"
        "local at = 1\n"
        "local s = xmlparser.newstream({}, " + pick("open", "function() end") + ", " +
        pick("close", "function() end") + ",\n  " +
        pick("read", "function() if at > #doc then return nil end at = #doc + 1 return doc end") +
        ", " + pick("resolve", "function() return entity end") + ")\n"
        "local p = xmlparser.create({char_data = function(_, t) print('text ' .. t) end}, "
        "{stream = s})\n"
        "print(p:parse())\n";
    std::string out = run_both(dir, code);
    std::string name = std::string(role) + "Stream";
    EXPECT_NE(out.find("The XML parser's " + name + " callback failed: case.lua"), std::string::npos)
        << out;
    if (std::string(role) == "resolve") {
      EXPECT_NE(out.find("true"), std::string::npos) << out;   /* unresolved: skipped */
    } else if (std::string(role) != "close") {
      EXPECT_NE(out.find("nil A script error occurred"), std::string::npos) << out;
    }
  }
}

TEST(XmlStreams, EntitiesComeFromResolveBeforeNewStream) {
  temp_folder dir("xmlresolve");
  std::string code = std::string(stream_helper) +
                     "local doc = [[<!DOCTYPE a SYSTEM 'a.dtd'><a>&x;</a>]]\n"
                     "local s = over('doc', doc, 7, function(st, sys, pub)\n"
                     "  print('resolve [' .. sys .. '] [' .. pub .. ']')\n"
                     "  return over(sys, sys == 'a.dtd' and '<!ENTITY x SYSTEM \"x.txt\">' or 'served', 3)\n"
                     "end)\n"
                     "local p = xmlparser.create({\n"
                     "  new_stream = function() print('new_stream asked') end,\n"
                     "  char_data = function(_, t) print('text ' .. t) end}, {stream = s})\n"
                     "print(p:parse())\n";
  EXPECT_EQ(run_both(dir, code),
            "open doc [] []\nresolve [a.dtd] []\nopen a.dtd [a.dtd] []\nclose a.dtd\n"
            "resolve [x.txt] []\nopen x.txt [x.txt] []\nclose x.txt\ntext served\nclose doc\ntrue\n");
  /* With skip_dtd the external subset is not read; x stays unknown. */
  std::string skipped = run_both(dir, std::string(stream_helper) +
                                          "local s = over('doc', [[<!DOCTYPE a SYSTEM 'a.dtd'><a>t</a>]], 7,"
                                          " function() print('resolve asked') end)\n"
                                          "local p = xmlparser.create({}, {stream = s, flags = 'skip_dtd'})\n"
                                          "print(p:parse())\n");
  EXPECT_EQ(skipped, "open doc [] []\nclose doc\ntrue\n");
}

TEST(XmlOptions, WhiteSpaceFlagsAndTheCallbackEncoding) {
  temp_folder dir("xmloptions");
  struct row {
    const char *options;
    const char *doc;
    const char *expected;
  };
  const row rows[] = {
      {"{}", "<a>  x \n y  <b/>   </a>", "[  x \n y  ][   ]"},
      {"{flags = 'ws_strip'}", "<a>  x \n y  <b/>   </a>", "[x \n y]"},
      {"{flags = 'ws_compress'}", "<a>  x \n y  <b/>   </a>", "[ x y ][ ]"},
      {"{flags = 'ws_processing'}", "<a>  x \n y  <b/>   </a>", "[x y]"},
      {"{cbcei = 'u_latin1_ce'}", "<a>caf\xC3\xA9</a>", "[caf\xE9]"},
      {"{cbcei = 'u_latin1_ce'}", "<a>\xE2\x82\xAC</a>", "nil"},
      {"{doccei = 'u_latin1_ce'}", "<a>caf\xE9</a>", "[caf\xC3\xA9]"},
      {"{doccei = 'u_shift_jis_ce'}", "<a>\x93\xfa\x96\x7b</a>", "[\xE6\x97\xA5\xE6\x9C\xAC]"},
  };
  for (const row &r : rows) {
    std::string out = run_both(dir, std::string("local t = {}\n"
                                                "local p = xmlparser.create({char_data = function(_, s) "
                                                "t[#t+1] = '[' .. s .. ']' end}, ") +
                                        r.options + ")\n"
                                        "local ok = p:parse(" + lua_bytes(r.doc) + ")\n"
                                        "print('result ' .. (ok and table.concat(t) or 'nil'))\n");
    size_t at = out.find("result ");
    EXPECT_EQ(at == std::string::npos ? out : out.substr(at + 7), std::string(r.expected) + "\n")
        << r.options << " " << r.doc << "\n" << out;
  }
  std::string out = run_both(dir, "local p = xmlparser.create({char_data = true}, {cbcei = 'u_latin1_ce'})\n"
                                  "print(p:parse('<a>\\226\\130\\172</a>'))\n");
  EXPECT_NE(out.find("XML error at line 1, column 4: a character cannot be held by the callback encoding"),
            std::string::npos) << out;
}

TEST(XmlEscaping, EscapedValuesReadBackThroughXmllintAndTheParser) {
  temp_folder dir("xmlescape");
  const std::string value = "q\"a'p&l<g>t\tc\rn\n\xC3\xA9 \xE2\x82\xAC";
  std::string out = run_both(dir, "local v = " + lua_bytes(value) + "\n"
                                  "local p = xmlparser.create({})\n"
                                  "local a, b, e = p:escapeattrvalue(v), p:escapeattrvalue(v, \"'\"), p:escapeelemvalue(v)\n"
                                  "print('<r a=\"' .. a .. '\" b=\\'' .. b .. '\\'>' .. e .. '</r>') print('END')\n"
                                  "print(p:escapeattrvalue('\\1'), p:escapeelemvalue('\\192\\128'), p:escapeattrvalue(1.5))\n");
  std::string doc = out.substr(0, out.find("\nEND\n"));
  std::string path = dir.write("escaped.xml", doc + "\n").string();
  EXPECT_EQ(shell("xmllint --noout " + path + " 2>&1"), "");
  std::string attr = shell("xmllint --xpath 'string(/r/@a)' " + path);
  std::string elem = shell("xmllint --xpath 'string(/r)' " + path);
  EXPECT_EQ(attr, value + "\n");
  EXPECT_EQ(elem, value + "\n");
  EXPECT_NE(out.find("\nnil nil 1.5\n"), std::string::npos) << out;
}

}  // namespace
