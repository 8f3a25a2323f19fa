// Small readers and writers of the engine: request heads, SOCKS5 requests,
// forms, rewrites, masked addresses, durations and HTML-safe JSON.
#include <gtest/gtest.h>

#include "Proxy/binding_params.h"
#include "Proxy/http_rewrite.h"
#include "Proxy/mask_ip.h"
#include "Proxy/records.h"
#include "lib/utils/form.h"
#include "lib/utils/go_text.h"
#include "lib/utils/http_framing.h"
#include "lib/utils/https5.h"
#include "socks/socks.h"
#include "support/test_servers.h"

namespace kiv::test {
namespace {

using namespace kiv::engine;

// An IPv4 address needs four parts, which are counted but not checked to be numbers: a.b.c.d is
// masked like one, while 1.2.3 becomes a bare star. With colons the cut comes after the last one,
// and nothing is shown if only that colon would remain.
TEST(MaskIp, ShowsOnlyTheNetworkPart) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"1.2.3.4", "1.2.3.*"}, {"1.2.3", "*"}, {"fe80::1", "fe80::*"},
      {":1", "*"}, {"a.b.c.d", "a.b.c.*"},
  };
  for (const auto& [ip, masked] : cases) EXPECT_EQ(proxy::maskIp(ip), masked) << ip;
  EXPECT_EQ(proxy::maskAfterLastDot("10.1.2.3"), "10.1.2.*");
  // A dot in first place has nothing before it to keep, and the text comes back as it was.
  EXPECT_EQ(proxy::maskAfterLastDot(".5"), ".5");
}

TEST(Durations, ReadLikeTheLogsHaveAlwaysShownThem) {
  using std::chrono::nanoseconds;
  // Below a second the largest fitting unit is used, and trailing zeros of the fraction go: 1500
  // ns is 1.5µs. From a minute on, units are joined: 60.5 s is 1m0.5s, and 3723 s = 3600 + 120 + 3
  // is 1h2m3s.
  const std::pair<long long, const char*> cases[] = {
      {0, "0s"},          {850, "850ns"},         {850000, "850µs"},  {1500, "1.5µs"},
      {1200000, "1.2ms"}, {2004000000, "2.004s"}, {60500000000, "1m0.5s"}, {3723000000000, "1h2m3s"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(formatDuration(nanoseconds(value)), text) << value;
}

TEST(Numbers, AreStrictDecimals) {
  EXPECT_EQ(parseDecimal("45000"), 45000);
  EXPECT_EQ(parseDecimal("+5"), 5);
  EXPECT_EQ(parseDecimal("-1"), -1);
  // The smallest value has no positive counterpart in 64 bits, so a reader that builds the number
  // first and negates it afterwards would overflow here.
  EXPECT_EQ(parseDecimal("-9223372036854775808"), INT64_MIN);
  // Blanks, a lone sign, trailing text and exponents are refused rather than skipped;
  // 9223372036854775808 is one above the largest value.
  for (const char* bad : {"", " 5", "5 ", "x", "+", "5x", "9223372036854775808", "1e3"}) {
    EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
  }
  // Unreadable text and a real 0 look alike here; callers who must tell them apart need
  // parseDecimal.
  EXPECT_EQ(numberOrZero("x"), 0);
}

TEST(Forms, UrlEncodedAndMultipart) {
  // One body holds all the cases, so it also shows that a refused pair leaves its neighbours
  // intact.
  const auto form = parseUrlEncoded("a=1&b=x+y&c=%2B&d=%zz&e&a=2&f=1;2");
  EXPECT_EQ(form.value("a"), "1") << "the first value wins";
  EXPECT_EQ(form.value("b"), "x y");
  EXPECT_EQ(form.value("c"), "+");
  EXPECT_FALSE(form.find("d")) << "a bad escape drops its pair only";
  // A key without an equals sign is present with an empty value, which find can tell from a
  // missing key.
  EXPECT_EQ(form.find("e"), std::optional<std::string>(""));
  // A semicolon doesn't separate pairs; it makes the whole pair unreadable.
  EXPECT_FALSE(form.find("f"));

  // The line break before a boundary belongs to the boundary and not to the value: data keeps the
  // break between its lines but not the one after line2.
  const std::string body =
      "--XB\r\nContent-Disposition: form-data; name=\"port\"\r\n\r\n45000\r\n"
      "--XB\r\nContent-Disposition: form-data; name=\"file\"; filename=\"a.txt\"\r\n\r\nignored\r\n"
      "--XB\r\nContent-Disposition: form-data; name=\"data\"\r\nContent-Type: text/plain\r\n\r\nline1\r\nline2\r\n"
      "--XB--\r\n";
  const auto fields = parseFormBody("multipart/form-data; boundary=XB", body);
  EXPECT_EQ(fields.value("port"), "45000");
  EXPECT_EQ(fields.value("data"), "line1\r\nline2");
  // A part with a file name counts as an upload and gives no field.
  EXPECT_FALSE(fields.find("file"));
  // A part that never reaches the end of its headers gives no fields, not an error.
  EXPECT_TRUE(parseFormBody("multipart/form-data; boundary=XB", "--XB\r\nbroken").empty());
  const auto headerless = parseFormBody("multipart/form-data; boundary=XB",
                                        "--XB\r\n\r\nno headers\r\n"
                                        "--XB\r\nContent-Disposition: form-data; name=\"port\"\r\n\r\n45000\r\n"
                                        "--XB--\r\n");
  EXPECT_EQ(headerless.size(), 1u) << "a part without headers has no name of its own";
  EXPECT_EQ(headerless.value("port"), "45000");
  // The content type decides, not the look of the body.
  EXPECT_TRUE(parseFormBody("application/json", "a=1").empty());
  // The type is compared without regard to case, and parameters after it are ignored.
  EXPECT_EQ(parseFormBody("Application/X-WWW-Form-Urlencoded; charset=utf-8", "a=1").value("a"), "1");
}

TEST(ProxyHeads, RecognisesMethodWords) {
  // Only the beginning is compared, so PATCHY passes as PATCH. The word may be all capitals or all
  // small letters.
  for (const char* yes : {"GET /", "get /", "CONNECT x:443", "PATCHY", "DELETE", "options *"}) {
    EXPECT_TRUE(IsHTTP(yes)) << yes;
  }
  // Mixed case is not recognised. The three bytes are how a TLS handshake record begins, which
  // must not be taken for a plain request.
  for (const char* no : {"Get /", "\x16\x03\x01", "G", ""}) EXPECT_FALSE(IsHTTP(no)) << no;
}

TEST(ProxyHeads, ParsesTargets) {
  struct Case {
    const char* head;
    const char* method;
    const char* host;
    const char* url;
  };
  // A missing port becomes 443 for CONNECT and 80 otherwise. A target that is only a path takes
  // its host from the Host header and gets an absolute URL; CONNECT leaves the URL empty. Without
  // a Host header the head still parses, with the bare host ":80".
  const Case cases[] = {
      {"CONNECT 10.1.2.3 HTTP/1.1\r\n\r\n", "CONNECT", "10.1.2.3:443", ""},
      {"GET http://10.1.2.3/x HTTP/1.1\r\n\r\n", "GET", "10.1.2.3:80", "http://10.1.2.3/x"},
      {"GET /x HTTP/1.1\r\nHost: 10.1.2.3:8080\r\n\r\n", "GET", "10.1.2.3:8080", "http://10.1.2.3:8080/x"},
      {"CONNECT [::1] HTTP/1.1\r\n\r\n", "CONNECT", "[::1]:443", ""},
      {"connect example.com:8443 HTTP/1.1\r\n\r\n", "CONNECT", "example.com:8443", ""},
      {"GET /x HTTP/1.1\r\n\r\n", "GET", ":80", ""},
  };
  for (const auto& c : cases) {
    auto outcome = parseHttpHead(c.head);
    // Stops the test here, since the value read below exists only after a successful parse.
    ASSERT_TRUE(outcome.request) << c.head;
    EXPECT_EQ(outcome.request.value().Method, c.method) << c.head;
    EXPECT_EQ(outcome.request.value().Host, c.host) << c.head;
    EXPECT_EQ(outcome.request.value().URL, c.url) << c.head;
  }
}

TEST(ProxyHeads, RejectsHeadsWithoutALineOrTarget) {
  auto noLine = parseHttpHead("GET /x HTTP/1.1");
  ASSERT_FALSE(noLine.request);
  // The excerpt in the message leaves out the last character of a short head: "HTTP/1.1" ends as
  // "HTTP/1.". The texts are compared exactly, so a change of wording or excerpt shows up here.
  EXPECT_EQ(noLine.request.error(), "http decoder data line err:GET /x HTTP/1.");
  EXPECT_TRUE(noLine.closeConnection);
  auto noTarget = parseHttpHead("GET\r\n\r\n");
  ASSERT_FALSE(noTarget.request);
  EXPECT_EQ(noTarget.request.error(), "http decoder data err:GET\r\n\r");
  // A long head is cut to 50 characters.
  EXPECT_EQ(headExcerpt(std::string(60, 'a')), std::string(50, 'a'));
}

TEST(ProxyHeads, FindsHeadersLoosely) {
  HTTPRequest request;
  // The name differs in case from the one asked for, and the value has blanks on both sides, which
  // are trimmed.
  request.HeadBuf = "GET / HTTP/1.1\r\nhost:  a.b \r\nX: 1\r\n\r\n";
  EXPECT_EQ(request.getHeader("HOST"), "a.b");
  // A missing header gives an empty text, so it can't be told from an empty one.
  EXPECT_EQ(request.getHeader("missing"), "");
}

TEST(Rewrite, AbsoluteUrisBecomeOriginForm) {
  const std::pair<const char*, const char*> cases[] = {
      {"GET http://10.1.2.3/a/b HTTP/1.1\r\n", "GET /a/b HTTP/1.1\r\n"},
      {"get http://10.1.2.3/a HTTP/1.1\r\n", "get /a HTTP/1.1\r\n"},
      {"POST HTTP://h:8080/p?q=1 HTTP/1.1\r\n", "POST /p?q=1 HTTP/1.1\r\n"},
      {"OPTIONS http://h/ HTTP/1.1\r\n", "OPTIONS / HTTP/1.1\r\n"},
      {"GET http://10.1.2.3 HTTP/1.1\r\nHost: x\r\n", "GET / HTTP/1.1\r\nHost: x\r\n"},
      {"GET http://h?x=1 HTTP/1.1\r\n", "GET /?x=1 HTTP/1.1\r\n"},
      {"PUT http://10.1.2.3/a HTTP/1.1\r\n", "PUT http://10.1.2.3/a HTTP/1.1\r\n"},
      {"GET /already HTTP/1.1\r\n", "GET /already HTTP/1.1\r\n"},
      {"GET ftp://h/x HTTP/1.1\r\n", "GET ftp://h/x HTTP/1.1\r\n"},
      {"GET xhttp://h/x HTTP/1.1\r\n", "GET xhttp://h/x HTTP/1.1\r\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(proxy::rewriteAbsoluteRequest(in), out) << in;
}

TEST(Rewrite, PlainRequestsGoUpstreamWithConnectionClose) {
  // Every Connection header goes, whatever its case and even with a blank before the colon, and a
  // single one is added as the last header. Connection-Token stays, because the whole name is
  // compared. The added line ends like the others, so a head with bare line feeds gets no carriage
  // return.
  const std::pair<const char*, const char*> cases[] = {
      {"GET / HTTP/1.1\r\nHost: a\r\n\r\n",
       "GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"},
      {"GET / HTTP/1.1\r\nconnection : keep-alive\r\nHost: a\r\nConnection: Upgrade\r\n\r\n",
       "GET / HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n"},
      {"GET / HTTP/1.1\nHost: a\nConnection-Token: 1\n\n",
       "GET / HTTP/1.1\nHost: a\nConnection-Token: 1\nConnection: close\n\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(proxy::withConnectionClose(in), out) << in;
}

// Where a request body ends, fed in pieces as it arrives.
TEST(BodyFramings, FindTheEndOfABody) {
  struct Case {
    const char* name;
    std::string head;
    std::vector<std::string> pieces;
    // Counts what take() accepts, with chunk sizes, line ends and trailers, not just the payload.
    std::size_t bodyLength;  // of all the pieces together
    bool complete;
  };
  // Chunked is the last of two codings and capitalised, so the header has to be read as a list and
  // without regard to case.
  const std::string chunked = "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n";
  const std::string withLength = "POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\n";
  // The extension case takes 12 bytes for its first chunk, then 15 for the ten-byte chunk (size
  // A), 3 for the last chunk, 6 for the trailer and 2 for the empty line: 38. In the split case 1
  // and 0 join to hexadecimal 10, which is 16 bytes: 4 + 18 + 5 = 27. Had the size been read per
  // piece, the body would have ended wrongly.
  const Case cases[] = {
      {"no body", "GET / HTTP/1.1\r\n\r\n", {"GET /next"}, 0, true},
      {"a length, in pieces", withLength, {"ab", "cdeGET"}, 5, true},
      {"a length not yet reached", withLength, {"abc"}, 3, false},
      {"chunks with an extension and a trailer",
       chunked,
       {"3;x=1\r\nabc\r\n", "A\r\n0123456789\r\n0\r\nX: y\r\n\r\nGET /next"},
       38,
       true},
      {"a chunk size split across pieces",
       chunked,
       {"1", "0\r\n0123456789abcdef\r\n0\r\n\r\n"},
       27,
       true},
      {"bare line feeds", chunked, {"2\nab\n0\n\nrest"}, 8, true},
      {"the last chunk without its empty line", chunked, {"0\r\n"}, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One object sees all pieces of a case, since it has to remember where the previous piece
    // stopped.
    BodyFraming framing = BodyFraming::of(c.head);
    std::size_t taken = 0;
    // take() returns how much of the piece belongs to the body. The rest, such as "GET" after the
    // fifth byte, is the start of the next request.
    for (const auto& piece : c.pieces) taken += framing.take(piece);
    EXPECT_EQ(taken, c.bodyLength);
    EXPECT_EQ(framing.complete(), c.complete);
    EXPECT_FALSE(framing.failed());
  }
  BodyFraming unreadable = BodyFraming::of(chunked);
  // zz is no hexadecimal size. That is a failure, unlike a body that merely hasn't ended yet.
  unreadable.take("zz\r\n");
  EXPECT_TRUE(unreadable.failed());
}

TEST(Socks5Requests, AreReadByTheirLengths) {
  struct Case {
    const char* name;
    std::string bytes;
    socks::ParseState state;
    std::string target;
    std::size_t length;
  };
  // Four bytes come first, then the address and two bytes of port, high byte first: 1, 0xBB is 256
  // + 187 = 443. That makes 4 + 4 + 2 = 10 for IPv4 and 4 + 16 + 2 = 22 for IPv6. A name has a
  // length byte before it, so abc takes 4 + 1 + 3 + 2 = 10 and the two bytes after it are left for
  // the tunnel. An unknown address type is malformed at once, as its length can't be known.
  const Case cases[] = {
      {"IPv4", bytes({5, 1, 0, 1, 10, 1, 2, 3, 0, 80}), socks::ParseState::kComplete, "10.1.2.3:80", 10},
      {"name with data after it", bytes({5, 1, 0, 3, 3, 'a', 'b', 'c', 1, 0xBB, 'G', 'E'}),
       socks::ParseState::kComplete, "abc:443", 10},
      {"IPv6", bytes({5, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}),
       socks::ParseState::kComplete, "[::1]:80", 22},
      {"short", bytes({5, 1, 0, 1, 10, 1}), socks::ParseState::kNeedMore, "", 0},
      {"short name", bytes({5, 1, 0, 3, 5, 'a'}), socks::ParseState::kNeedMore, "", 0},
      {"empty name", bytes({5, 1, 0, 3, 0, 0, 80}), socks::ParseState::kComplete, ":80", 7},
      {"unknown address type", bytes({5, 1, 0, 9, 0, 80}), socks::ParseState::kMalformed, "", 0},
      {"version 4", bytes({4, 1, 0, 1}), socks::ParseState::kMalformed, "", 0},
  };
  for (const auto& c : cases) {
    const auto parse = socks::parseSocks5Request(c.bytes);
    EXPECT_EQ(parse.state, c.state) << c.name;
    // Target and length are compared only for a complete request.
    if (c.state == socks::ParseState::kComplete) {
      EXPECT_EQ(parse.request.target, c.target) << c.name;
      EXPECT_EQ(parse.request.length, c.length) << c.name;
    }
  }
  // The wording is compared as it is, so correcting its spelling would fail this test.
  EXPECT_EQ(socks::parseSocks5Request(bytes({4, 1, 0, 1})).error, "sosck version supported");
  // The reply code is passed through, and the address type follows from the text: 1 for IPv4, 4
  // for a bracketed IPv6 address.
  EXPECT_EQ(socks::NewReply(9, "0.0.0.0:0"), bytes({5, 9, 0, 1, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(socks::NewReply(0, "[::1]:80"), bytes({5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 80}));
  EXPECT_TRUE(socks::isSocks5Greeting(bytes({5, 2, 0, 2})));
  // The second byte announces one method but two follow; a greeting must have exactly the
  // announced length. The next one offers no method.
  EXPECT_FALSE(socks::isSocks5Greeting(bytes({5, 1, 0, 5})));
  EXPECT_FALSE(socks::isSocks5Greeting(bytes({5, 0})));
}

TEST(LineRecords, ReadLenientlyButTypeStrictly) {
  std::string error;
  // Keys match in any case, and unknown ones such as extra are skipped whatever they hold.
  auto ok = proxy::readHttpResponseLine(
      R"({"CODE":0,"Msg":"ok","data":[{"IP":"1.2.3.4","Port":5,"is_online":true,"extra":[1]}]})", error);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->Data[0].Ip, "1.2.3.4");
  EXPECT_EQ(ok->Data[0].Port, 5);
  // A number in quotes, a 1 for a boolean and a fraction for a port are refused, not converted.
  EXPECT_FALSE(proxy::readHttpResponseLine(R"({"code":"0"})", error));
  EXPECT_FALSE(proxy::readHttpResponseLine(R"({"code":0,"data":[{"is_online":1}]})", error));
  EXPECT_FALSE(proxy::readHttpResponseLine(R"({"code":0,"data":[{"port":1.5}]})", error));
  EXPECT_FALSE(proxy::readHttpResponseLine("not json", error));
  // Numbers beyond a double: passed over under keys a record lacks, refused in its fields.
  const std::pair<std::string, bool> huge[] = {
      {R"({"code":0,"msg":"ok","data":[],"build":1e999})", true},
      {R"({"code":0,"data":[{"ip":"1.2.3.4","extra":[-1E+400, "1e999"]}]})", true},
      {R"({"code":0,"data":[{"port":1e999}]})", false},
      {R"({"code":0,"data":[1e999]})", false},
      {R"({"code":0,"data":[],"x":)" + std::string(400, '9') + "}", true},
  };
  for (const auto& [text, readable] : huge) {
    EXPECT_EQ(proxy::readHttpResponseLine(text, error).has_value(), readable) << text;
  }
  auto lines = proxy::readLineInfoList(R"([{"area":"US-a-b","port":1},null])", error);
  ASSERT_TRUE(lines);
  // null counts as an element, so positions in the list stay those of the input.
  EXPECT_EQ(lines->size(), 2u);
  EXPECT_FALSE(proxy::readLineInfoList(R"({"area":"x"})", error));
  // 8E2282 is a number with an exponent, far beyond a double; under an unknown key it does no
  // harm.
  EXPECT_TRUE(proxy::readLineInfoList(R"([{"area":"US-a-b","note":8E2282}])", error));
  EXPECT_FALSE(proxy::readLineInfoList(R"([{"port":8E2282}])", error));
  EXPECT_FALSE(proxy::readLineInfoList("", error));
  EXPECT_EQ(htmlSafeJson(proxy::toJson(proxy::IpPort{"127.0.0.1", 50000})), R"({"ip":"127.0.0.1","port":50000})");
}

TEST(HtmlSafeJson, EscapesWhatAPageWouldReadAsMarkupAndRepairsBadText) {
  // The two separators U+2028 and U+2029 are escaped while the euro sign, three bytes as well,
  // stays as it is. An invalid byte becomes U+FFFD, and a sequence cut after two bytes becomes one
  // such character, not two.
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"},
      {"a<b>&c", R"("a\u003cb\u003e\u0026c")"},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", R"("line\u2028para\u2029")"},
      {"euro \xE2\x82\xAC", "\"euro \xE2\x82\xAC\""},
      {"bad \xFF end", "\"bad \xEF\xBF\xBD end\""},
      {"cut \xE2\x80", "\"cut \xEF\xBF\xBD\""},
      {"q\"b\\n\n\x01", R"("q\"b\\n\n\u0001")"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(htmlSafeJsonString(text), written) << text;
    // The same text inside a document: the dump of nlohmann's library throws on invalid UTF-8 by
    // default, so the bad texts check that this path repairs them too.
    EXPECT_EQ(htmlSafeJson(nlohmann::ordered_json{{"k", text}}), "{\"k\":" + written + "}") << text;
  }
}

// Server, session id, serial and user session appear only as lengths ("secret" as 6) and the
// client address masked, so the output doesn't reveal them. The remaining fields are written out,
// with the escapes and repairs of the HTML-safe writer.
TEST(BindingParams, ShowSortedKeysLengthsAndEscapedTexts) {
  proxy::LineInfo item;
  item.Area = "US-<x>-\"q\"";
  item.CheckType = 2;
  item.ClientIp = "10.1.2.3";
  item.ExpiredTime = -1;
  item.FlowLimit = 1024;
  item.Operator = "op\xE2\x80\xA8";
  item.PoolTag = "0";
  item.Port = 45000;
  item.Region = "\xFF";
  item.Server = "server";
  // An empty text isn't left out; it appears as length 0.
  item.SessionId = "";
  item.Sn = "abc";
  item.UserSession = "secret";
  item.UserType = 3;
  // Compared as one text, so key order and spacing count as well. The region piece is an ordinary
  // literal because a raw one would not turn the three hexadecimal escapes into bytes.
  EXPECT_EQ(
      proxy::bindingParamsJson(item),
      R"({"area":"US-\u003cx\u003e-\"q\"","check_type":2,"client_ip_masked":"10.1.2.*",)"
      R"("expired_time":-1,"flow_limit":1024,"operator":"op\u2028","pool_tag":"0","port":45000,)"
      "\"region\":\"\xEF\xBF\xBD\",\"server_len\":6,\"session_id_len\":0,\"sn_len\":3,"
      R"("user_session_len":6,"user_type":3})");
}

}  // namespace
}  // namespace kiv::test
