/*
 * vekhttp requests against the test server, run by vekhost: bodies as curl
 * reads them, header lines, ranges as the server receives them, request
 * bodies echoed byte for byte, header texts sent and refused, statuses,
 * and failures that never reach a server.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/modules/vekhttp_fixture.h"

namespace vektest {
namespace {

std::string hex(const std::string &bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string pattern(size_t n, size_t from = 0) {
  std::string out;
  for (size_t i = from; i < from + n; ++i) out += static_cast<char>(i % 251);
  return out;
}

/* Helpers of the scripts: hex of a text, and a get or post whose body is
 * gathered piece by piece. */
constexpr char prelude[] =
    "local options = ...\n"
    "local base = options.url\n"
    "local function hex(s) return (s:gsub('.', function(c) return string.format('%02x', c:byte()) end)) end\n"
    "local function gather(c, method, opts)\n"
    "  local parts, finals, after = {}, 0, 0\n"
    "  opts.response = function(p, piece, last)\n"
    "    assert(p == opts, 'response_parms')\n"
    "    if finals > 0 then after = after + 1 end\n"
    "    if last then finals = finals + 1; assert(piece == '') else parts[#parts + 1] = piece end\n"
    "  end\n"
    "  opts.response_parms = opts\n"
    "  local status, reason = c[method](c, opts)\n"
    "  return status, reason, table.concat(parts), finals, after\n"
    "end\n";

run_result run_script(const http_server &server, const std::string &code) {
  temp_folder dir("vekhttp-request");
  return run_http_script(dir, std::string(prelude) + code, server.url(""));
}

std::string output_of(const http_server &server, const std::string &code) {
  run_result r = run_script(server, code);
  EXPECT_EQ(r.exit_status, 0) << r.out << r.err;
  return r.out;
}

TEST(VekhttpRequests, GetBodiesAreWhatCurlReads) {
  http_server server;
  const char *paths[] = {"/bytes/0", "/bytes/1", "/bytes/1000", "/bytes/1200000", "/chunked/10000/7",
                         "/chunked/0/1", "/status/404"};
  for (const char *path : paths) {
    SCOPED_TRACE(path);
    std::string out = output_of(server,
                                "local c = vekhttp.create(base .. '" + std::string(path) + "')\n"
                                "local status, reason, body, finals, after = gather(c, 'get', {})\n"
                                "print(status, finals, after)\n"
                                "print(hex(body))\n");
    std::istringstream lines(out);
    std::string first, body;
    std::getline(lines, first);
    std::getline(lines, body);
    const std::string expected_status = std::string(path) == "/status/404" ? "404" : "200";
    EXPECT_EQ(first, expected_status + " 1 0");
    EXPECT_EQ(body, hex(curl_body(server.url(path))));
  }
}

TEST(VekhttpRequests, HeadGivesEachHeaderLineWithoutItsLineEnd) {
  http_server server;
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/bytes/50')\n"
                              "local lines = {}\n"
                              "local status, reason = c:head({header_out = function(p, line, first)\n"
                              "  assert(p == 'parms')\n"
                              "  assert(not line:find('[\\r\\n]'))\n"
                              "  if not line:find('^Date:') then lines[#lines + 1] = tostring(first) .. ' ' .. line end\n"
                              "end, header_out_parms = 'parms'})\n"
                              "print(status, reason)\n"
                              "for _, l in ipairs(lines) do print(l) end\n");
  std::string expected = "200 OK\ntrue HTTP/1.1 200 OK\n";
  std::istringstream curl(run_program("/usr/bin/curl", {"-s", "-I", server.url("/bytes/50")}).out);
  bool status_line = true;
  for (std::string line; std::getline(curl, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (status_line) {
      status_line = false;
      continue;
    }
    if (line.empty() || line.rfind("Date:", 0) == 0) continue;
    expected += "false " + line + "\n";
  }
  EXPECT_EQ(out, expected);
}

TEST(VekhttpRequests, RangesReachTheServerAsOneRangeHeader) {
  http_server server;
  struct row {
    const char *range;
    const char *header;
  };
  const row rows[] = {
      {"0-99", "bytes=0-99"},
      {"-200", "bytes=-200"},
      {"990-", "bytes=990-"},
      {"  0-9  ,  20-29  ", "bytes=0-9,20-29"},
      {"0-9,,20-29", "bytes=0-9,20-29"},
      {"", "bytes=0-0"},
      {"0-1,2-3,4-5,6-7,8-9,10-11,12-13,14-15,16-17,18-19",
       "bytes=0-1,2-3,4-5,6-7,8-9,10-11,12-13,14-15,16-17,18-19"},
      {"5000000000-5000000099", "bytes=5000000000-5000000099"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.range);
    std::string out = output_of(server,
                                "local c = vekhttp.create(base .. '/headers')\n"
                                "local status, reason, body = gather(c, 'get', {range = '" +
                                    std::string(r.range) + "'})\n"
                                "print(status, body:match('Range: ([^\\n]*)'))\n");
    EXPECT_EQ(out, std::string("200 ") + r.header + "\n");
  }
}

TEST(VekhttpRequests, RangedBodiesAreTheBytesAskedFor) {
  http_server server;
  struct row {
    const char *range;
    std::string body;
  };
  const row rows[] = {
      {"0-99", pattern(100)},
      {"-200", pattern(200, 800)},
      {"990-", pattern(10, 990)},
      {"", pattern(1)},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.range);
    std::string out = output_of(server,
                                "local c = vekhttp.create(base .. '/bytes/1000')\n"
                                "local status, reason, body = gather(c, 'get', {range = '" +
                                    std::string(r.range) + "'})\n"
                                "print(status, hex(body))\n");
    EXPECT_EQ(out, "206 " + hex(r.body) + "\n");
  }
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/bytes/1000')\n"
                              "local status, reason, body = gather(c, 'get', {range = ' 0-9 , 20-29 '})\n"
                              "local _, parts = body:gsub('Content%-Range: bytes ', '')\n"
                              "print(status, parts)\n");
  EXPECT_EQ(out, "206 2\n");
}

TEST(VekhttpRequests, RequestBodiesAreSentByteForByte) {
  http_server server;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  const std::string bodies[] = {"", "a", "a\n", "a\nb\n", "a\r\nb\r\n", "\n\n", std::string("a\0b", 3),
                                all, all + all + "\n"};
  for (const std::string &body : bodies) {
    SCOPED_TRACE(hex(body));
    std::string out = output_of(server,
                                "local c = vekhttp.create(base .. '/echo')\n"
                                "local status, reason, echoed = gather(c, 'post', {request = " +
                                    lua_literal(body) +
                                    ", content_type = 'application/x-test'})\n"
                                "print(status, hex(echoed))\n");
    EXPECT_EQ(out, "200 " + hex(body) + "\n");
  }
}

TEST(VekhttpRequests, AFunctionBodyOfOneMebibyteIsSentWhole) {
  http_server server;
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/echo')\n"
                              "local piece = string.rep('0123456789abcdef', 4096)\n"
                              "local calls = 0\n"
                              "local status, reason, echoed = gather(c, 'post', {request = function(p)\n"
                              "  assert(p == 'r')\n"
                              "  calls = calls + 1\n"
                              "  if calls <= 16 then return piece end\n"
                              "end, request_parms = 'r'})\n"
                              "print(status, #echoed, echoed == string.rep(piece, 16), calls)\n"
                              "calls = 0\n"
                              "status, reason, echoed = gather(c, 'post', {request = function() return nil end})\n"
                              "print(status, #echoed)\n");
  EXPECT_EQ(out, "200 1048576 true 17\n200 0\n");
}

TEST(VekhttpRequests, PutDeleteAndTraceReachTheServer) {
  http_server server;
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/echo')\n"
                              "print(c:put({request = 'put body\\n', content_type = 'text/plain'}))\n"
                              "local d = vekhttp.create(base .. '/thing')\n"
                              "print(d:delete({}))\n"
                              "local t = vekhttp.create(base .. '/traced')\n"
                              "local status, reason, echoed = gather(t, 'trace', {header_in = 'X-Trace: one'})\n"
                              "print(status, echoed:match('^[^\\r]*'), echoed:find('X-Trace: one', 1, true) ~= nil)\n");
  EXPECT_EQ(out, "200 OK\n200 OK\n200 TRACE /traced HTTP/1.1 true\n");
}

TEST(VekhttpRequests, HeaderLinesFromStringsFunctionsAndParmsAreSent) {
  http_server server;
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/headers')\n"
                              "local function sent(opts)\n"
                              "  local status, reason, body = gather(c, 'get', opts)\n"
                              "  local mine = {}\n"
                              "  for line in body:gmatch('X%-[^\\n]*') do mine[#mine + 1] = line end\n"
                              "  print(status, table.concat(mine, ' / '))\n"
                              "end\n"
                              "sent({header_in = 'X-One: 1\\nX-Two: two words\\r\\n\\nX-Three: 3\\n'})\n"
                              "local lines = {'X-A: a', '', 'X-B: b\\r'}\n"
                              "local at = 0\n"
                              "sent({header_in = function(p) at = at + 1; return p[at] end, header_in_parms = lines})\n"
                              "sent({header_in = function() return nil end})\n"
                              "sent({header_in = 'X-Cafe: \\195\\169t\\195\\169'})\n");
  EXPECT_EQ(out,
            "200 X-One: 1 / X-Two: two words / X-Three: 3\n"
            "200 X-A: a / X-B: b\n"
            "200 \n"
            "200 X-Cafe: \xc3\xa9t\xc3\xa9\n");
}

/* A loopback listener that never answers: a client that connects to it
 * leaves a connection waiting to be accepted. */
class silent_listener {
 public:
  silent_listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a);
    listen(fd_, 8);
    socklen_t n = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr *>(&a), &n);
    port_ = ntohs(a.sin_port);
  }
  ~silent_listener() { close(fd_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  bool connected() {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0) return false;
    close(c);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(VekhttpRequests, HeaderTextsThatWouldAddLinesAreRefusedAndNothingIsSent) {
  const char *refused_line = "HTTP header line refused: it holds a CR, LF or NUL byte";
  const char *refused_name = "HTTP header line refused: it does not begin with \"Name:\"";
  const char *refused_type = "HTTP content type refused: it holds a CR, LF or NUL byte";
  struct row {
    const char *call;
    const char *message;
  };
  const row rows[] = {
      {"c:get({header_in = 'X-A: 1\\rX-B: 2'})", refused_line},
      {"c:get({header_in = 'X-A: 1\\0X-B: 2'})", refused_line},
      {"c:head({header_in = 'X-A: 1\\nno colon'})", refused_name},
      {"c:head({header_in = ': value'})", refused_name},
      {"c:delete({header_in = 'Bad Name: 1'})", refused_name},
      {"c:get({header_in = function() return 'X-A: 1\\nX-B: 2' end})", refused_line},
      {"c:get({header_in = function() return 'X-A: 1\\r\\nX-B: 2' end})", refused_line},
      {"c:get({header_in = function() return 'no colon' end})", refused_name},
      {"c:post({content_type = 'text/plain\\r\\nX-B: 2', request = 'x'})", refused_type},
      {"c:put({content_type = 'text/plain\\0', request = 'x'})", refused_type},
  };
  temp_folder dir("vekhttp-inject");
  for (const row &r : rows) {
    SCOPED_TRACE(r.call);
    silent_listener listener;
    run_result out = run_http_script(dir,
                                     "local options = ...\n"
                                     "local c = vekhttp.create(options.url .. '/x')\n"
                                     "print(" + std::string(r.call) + ")\n",
                                     listener.url());
    EXPECT_EQ(out.out, std::string("nil ") + r.message + "\n");
    EXPECT_FALSE(listener.connected());
  }
}

TEST(VekhttpRequests, StatusesAndReasons) {
  http_server server;
  std::string out = output_of(server,
                              "for _, code in ipairs({200, 404, 418, 503, 599}) do\n"
                              "  local c = vekhttp.create(base .. '/status/' .. code)\n"
                              "  local status, reason = c:get({})\n"
                              "  print(type(status), status, type(reason), reason)\n"
                              "end\n");
  EXPECT_EQ(out,
            "number 200 string Reason 200\n"
            "number 404 string Reason 404\n"
            "number 418 string Reason 418\n"
            "number 503 string Reason 503\n"
            "number 599 string 599\n");
}

TEST(VekhttpRequests, FailuresThatReachNoServerGiveNilAndAMessage) {
  int closed_port;
  {
    silent_listener listener;
    closed_port = std::stoi(listener.url().substr(17));
  }
  temp_folder dir("vekhttp-fail");
  const std::string urls[] = {"http://127.0.0.1:" + std::to_string(closed_port) + "/",
                              "file:///etc/passwd", "ftp://127.0.0.1:" + std::to_string(closed_port) + "/x",
                              "not a url"};
  for (const std::string &url : urls) {
    SCOPED_TRACE(url);
    run_result r = run_http_script(dir,
                                   "local options = ...\n"
                                   "local ok, c = pcall(vekhttp.create, options.url)\n"
                                   "if not ok then print('create failed') return end\n"
                                   "local got = {}\n"
                                   "local status, message = c:get({response = function(_, piece) got[#got + 1] = piece end})\n"
                                   "print(status, type(message), #message > 0, #got)\n",
                                   url);
    const bool refused = r.out.find("create failed") != std::string::npos ||
                         r.out.find("nil string true 0\n") != std::string::npos;
    EXPECT_TRUE(refused) << r.out;
    EXPECT_EQ(r.out.find("root:"), std::string::npos);
  }
}

/* The SHA-256 of bytes in hex, as sha256sum reads them. */
std::string sha256(const std::string &bytes) {
  temp_folder dir("vekhttp-digest");
  const std::string path = dir.write("body", bytes).string();
  const std::string out = run_program("/usr/bin/sha256sum", {path}).out;
  return out.substr(0, out.find(' '));
}

TEST(VekhttpRequests, PutAndPostBodiesArriveWithTheirLengthAndDigest) {
  http_server server;
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  struct row {
    const char *method;
    std::string body;
  };
  const row rows[] = {
      {"put", "a\nb\n"}, {"put", "a\r\nb\r\n"}, {"put", std::string("\0\0a\0", 4)}, {"put", all},
      {"put", "trailing\n"}, {"put", ""}, {"post", all + "\n\n"},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.method) + " " + hex(r.body));
    std::string out = output_of(server,
                                "local c = vekhttp.create(base .. '/echo')\n"
                                "local seen = {}\n"
                                "local status = c:" + std::string(r.method) + "({request = " +
                                    lua_literal(r.body) +
                                    ", header_out = function(_, line)\n"
                                    "  local name, value = line:match('^X%-Body%-(%a+): (.*)$')\n"
                                    "  if name then seen[name] = value end\n"
                                    "  local coding = line:match('^X%-Transfer%-Coding: (.*)$')\n"
                                    "  if coding then seen.Coding = coding end\n"
                                    "end})\n"
                                    "print(status, seen.Length, seen.Digest, seen.Coding)\n");
    EXPECT_EQ(out, "200 " + std::to_string(r.body.size()) + " " + sha256(r.body) + " length\n");
  }
  const std::string piece = pattern(65536);
  std::string whole;
  for (int i = 0; i < 16; ++i) whole += piece;
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/echo')\n"
                              "local piece = ''\n"
                              "for i = 0, 65535 do piece = piece .. string.char(i % 251) end\n"
                              "local n, seen = 0, {}\n"
                              "local status = c:put({request = function() n = n + 1; if n <= 16 then return piece end end,\n"
                              "  header_out = function(_, line)\n"
                              "    seen[#seen + 1] = line:match('^X%-Body%-Digest: (.*)$') or line:match('^X%-Transfer%-Coding: (.*)$')\n"
                              "  end})\n"
                              "print(status, table.concat(seen, ' '))\n");
  EXPECT_EQ(out, "200 " + sha256(whole) + " chunked\n");
}

TEST(VekhttpRequests, BasicAndBearerAuthentication) {
  http_server server;
  struct row {
    const char *path;
    const char *options;
    int status;
  };
  const row rows[] = {
      {"/basic/alice/s3cret", "{username = 'alice', password = 's3cret'}", 200},
      {"/basic/alice/s3cret", "{username = 'alice', password = 'wrong'}", 401},
      {"/basic/alice/s3cret", "{}", 401},
      {"/bearer/tok123", "{password = 'tok123', tokenauth = true}", 200},
      {"/bearer/tok123", "{password = 'tok123', tokenauth = 1}", 200},
      {"/bearer/tok123", "{password = 'tok123'}", 401},
      {"/bearer/tok123", "{password = 'tok123', tokenauth = false}", 401},
      {"/bearer/tok123", "{password = 'other', tokenauth = true}", 401},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.path) + " " + r.options);
    std::string out = output_of(server,
                                "local c = vekhttp.create(base .. '" + std::string(r.path) + "', " +
                                    r.options + ")\n"
                                "print((c:get({})))\n");
    EXPECT_EQ(out, std::to_string(r.status) + "\n");
  }
}

TEST(VekhttpRequests, ProxiesByUrlOrByHostAndPortWithTheirCredentials) {
  http_server server;
  const std::string port = std::to_string(server.port());
  struct row {
    const char *path;
    std::string options;
    std::string expected;
  };
  const row rows[] = {
      {"/bytes/10", "{proxyurl = base}", "200 yes "},
      {"/bytes/10", "{proxyhost = '127.0.0.1', proxyport = " + port + "}", "200 yes "},
      {"/bytes/10", "{proxyurl = 'http://127.0.0.1:1', proxyhost = '127.0.0.1', proxyport = " + port + "}",
       "200 yes "},
      {"/proxy-auth", "{proxyurl = base}", "407 yes "},
      /* "pu:pp" */
      {"/proxy-auth", "{proxyurl = base, proxyusername = 'pu', proxypassword = 'pp'}", "200 yes Basic cHU6cHA="},
      {"/proxy-auth", "{proxyhost = '127.0.0.1', proxyport = " + port +
                          ", proxyusername = 'pu', proxypassword = 'pp'}",
       "200 yes Basic cHU6cHA="},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.options);
    std::string out = output_of(server,
                                "local c = vekhttp.create('http://origin.invalid" + std::string(r.path) +
                                    "', " + r.options + ")\n"
                                "local proxied = 'no'\n"
                                "local status, reason, body = gather(c, 'get', {header_out = function(_, line)\n"
                                "  if line == 'X-Proxied: yes' then proxied = 'yes' end\n"
                                "end})\n"
                                "print(status, proxied, status == 200 and body:match('^Basic') and body or '')\n");
    EXPECT_EQ(out, r.expected + "\n");
  }
}

TEST(VekhttpRequests, ARedirectReachesTheScriptAndIsNotFollowed) {
  http_server server;
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/redirect/10')\n"
                              "local location\n"
                              "local status, reason, body = gather(c, 'get', {header_out = function(_, line)\n"
                              "  location = line:match('^Location: (.*)$') or location\n"
                              "end})\n"
                              "print(status, reason, location, body)\n"
                              "local h = vekhttp.create(base .. '/hits')\n"
                              "local _, _, hits = gather(h, 'get', {})\n"
                              "print(hits)\n");
  EXPECT_EQ(out, "302 Found /bytes/10 moved\n1\n");
}

TEST(VekhttpRequests, NoSecretReachesTheLog) {
  http_server server;
  int closed_port;
  {
    silent_listener listener;
    closed_port = std::stoi(listener.url().substr(17));
  }
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port);
  const std::string secrets[] = {"pw-s3cret", "url-s3cret", "proxy-s3cret", "token-s3cret"};
  const std::string code =
      "local targets = {base .. '/status/599', '" + closed + "/x',\n"
      "  'http://someone:url-s3cret@127.0.0.1:" + std::to_string(server.port()) + "/status/599'}\n"
      "for _, url in ipairs(targets) do\n"
      "  for _, opts in ipairs({\n"
      "      {username = 'someone', password = 'pw-s3cret', proxyusername = 'p', proxypassword = 'proxy-s3cret'},\n"
      "      {password = 'token-s3cret', tokenauth = true}}) do\n"
      "    local c = vekhttp.create(url, opts)\n"
      "    print(c:get({}))\n"
      "    print(c:head({}))\n"
      "  end\n"
      "end\n";
  run_result r = run_script(server, code);
  EXPECT_EQ(r.exit_status, 0) << r.out;
  EXPECT_NE(r.out.find("599 599"), std::string::npos) << r.out;
  for (const std::string &secret : secrets) {
    EXPECT_EQ(r.out.find(secret), std::string::npos) << secret << "\n" << r.out;
    EXPECT_EQ(r.err.find(secret), std::string::npos) << secret;
  }
}

TEST(VekhttpRequests, NonAsciiHeaderLinesArriveAndLongReasonsAreCutBeforeACharacter) {
  http_server server;
  std::string e150;
  for (int i = 0; i < 150; ++i) e150 += "\xc3\xa9";
  struct row {
    const char *query;
    std::string line;
    std::string reason;
  };
  const row rows[] = {
      {"caf%C3%A9", "HTTP/1.1 200 caf\xc3\xa9", "caf\xc3\xa9"},
      {"E", "HTTP/1.1 200 " + e150, e150.substr(0, 200)},
      {"aE", "HTTP/1.1 200 a" + e150, "a" + e150.substr(0, 198)},
  };
  for (const row &r : rows) {
    SCOPED_TRACE(r.query);
    std::string out = output_of(server,
                                "local e = string.rep('%C3%A9', 150)\n"
                                "local q = ('" + std::string(r.query) + "'):gsub('E', function() return e end)\n"
                                "local c = vekhttp.create(base .. '/status/200?reason=' .. q)\n"
                                "local status, reason = c:get({header_out = function(_, line, first)\n"
                                "  if first then print(line) end\n"
                                "end})\n"
                                "print(reason)\n");
    EXPECT_EQ(out, r.line + "\n" + r.reason + "\n");
  }
  std::string out = output_of(server,
                              "local c = vekhttp.create(base .. '/echo')\n"
                              "print(pcall(c.post, c, {content_type = string.rep('a', 512), request = 'x'}))\n"
                              "print(pcall(c.post, c, {content_type = string.rep('a', 513), request = 'x'}))\n");
  EXPECT_EQ(out,
            "true 200 OK\n"
            "ERROR: A text of the HTTP client could not be converted.\n"
            "false A text of the HTTP client could not be converted.\n");
}

TEST(VekhttpRequests, SlowAndEndlessAnswersEndAtTheTimeLimit) {
  http_server server;
  temp_folder dir("vekhttp-slow");
  for (const char *path : {"/slow/4000", "/endless"}) {
    SCOPED_TRACE(path);
    run_result r = run_http_script(dir,
                                   "local options = ...\n"
                                   "local c = vekhttp.create(options.url .. '" + std::string(path) + "')\n"
                                   "local bytes = 0\n"
                                   "local status, message = c:get({response = function(_, p) bytes = bytes + #p end})\n"
                                   "print(status, type(message), #message > 0)\n"
                                   "print((vekhttp.create(options.url .. '/bytes/10'):head({})))\n",
                                   server.url(""), {}, {"--setting", "JVHTTP.TIMEOUT=1"});
    EXPECT_EQ(r.exit_status, 0) << r.out;
    EXPECT_EQ(r.out.substr(r.out.find("nil ")), "nil string true\n200\n") << r.out;
  }
}

TEST(VekhttpRequests, HttpsPeersAreVerifiedAgainstTheGivenAuthority) {
  temp_folder dir("vekhttp-tls");
  const std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
  run_result made = run_program("/usr/bin/openssl",
                                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key,
                                 "-out", cert});
  ASSERT_EQ(made.exit_status, 0) << made.err;
  http_server server({"--https", cert, key});
  const std::string url = "https://127.0.0.1:" + std::to_string(server.port());
  const std::string code =
      "local options = ...\n"
      "local c = vekhttp.create(options.url .. '/bytes/1000')\n"
      "local parts = {}\n"
      "local status, reason = c:get({response = function(_, p) parts[#parts + 1] = p end})\n"
      "local expected = {}\n"
      "for i = 0, 999 do expected[#expected + 1] = string.char(i % 251) end\n"
      "print(status, status and #table.concat(parts) or '', table.concat(parts) == table.concat(expected))\n";
  const std::string body = curl_body(url + "/bytes/1000", {"--cacert", cert});
  ASSERT_EQ(body, pattern(1000));
  run_result refused = run_http_script(dir, code, url);
  EXPECT_EQ(refused.out.rfind("nil ", 0), 0u) << refused.out;
  temp_folder scripts("vekhttp-tls-run");
  run_result accepted = run_http_script(scripts, code, url, {},
                                        {"--setting", "JVHTTP.CA_FILE=" + cert});
  EXPECT_EQ(accepted.out, "200 1000 true\n") << accepted.out;
}

}  // namespace
}  // namespace vektest
