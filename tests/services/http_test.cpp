// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP client against loopback stand-ins: bodies, failures and their French phrases, limits,
// headers, redirects, aborts, and the router's 4xx answers kept as answers.
#include "services/http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include <zlib.h>

#include "services/curl/transfer_phrase.h"
#include "services/http_date.h"
#include "services/http_errors.h"
#include "services/place_search.h"
#include "realmap/tiles.h"
#include "services/service_pause.h"
#include "support/tile_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Reads each request, then misbehaves below HTTP, as no HTTP library will: hangs up without a word,
// hangs up halfway through the announced body, resets the connection, or answers in another protocol.
class RawServer {
 public:
  enum class Act { HangUp, HalfBody, Reset, NotHttp };

  explicit RawServer(Act act) : act_(act) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      ADD_FAILURE() << "loopback socket: " << std::strerror(errno);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawServer() {
    stop_ = true;
    thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  void serve() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      const auto say = [c](std::string_view bytes) { (void)!send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
      if (act_ == Act::HalfBody) say("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n[1, 2");
      if (act_ == Act::NotHttp) say("SSH-2.0-OpenSSH_9.2\r\n");
      if (act_ == Act::Reset) {
        const linger abrupt{1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
      }
      close(c);
    }
  }

  Act act_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(Http, ReadsTheWholeBody) {
  TileServer server;
  Result<std::string> r = http_get(server.base() + "hello");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), "bonjour");
}

TEST(Http, StatusFromFourHundredOnIsAnErrorTextNotABody) {
  for (int code : {400, 404, 429, 500, 503}) {
    TileServer server;  // a 429 pauses its host: each status has a host of its own
    Result<std::string> r = http_get(server.base() + "status/" + std::to_string(code));
    ASSERT_FALSE(r) << code;
    EXPECT_EQ(r.error(), "erreur HTTP " + std::to_string(code));
  }
  TileServer server;
  EXPECT_TRUE(http_get(server.base() + "status/204"));
}

// However the server sends it, a body one byte over the limit is refused, and one at the limit is read:
// the general limit, and a tile's.
TEST(Http, BodyLimitInEveryTransferShape) {
  TileServer server;
  EXPECT_EQ(HttpOptions{}.max_body, 30'000'000u);
  EXPECT_EQ(tile_http({}).max_body, 1'048'576u);
  for (const HttpOptions& options : {HttpOptions{}, tile_http({})}) {
    const size_t limit = options.max_body;
    for (const char* shape : {"length", "close", "chunked"}) {
      for (size_t n : {limit, limit + 1}) {
        Result<std::string> r = http_get(server.base() + "bytes/" + std::to_string(n) + "/" + shape, options);
        if (n == limit) {
          ASSERT_TRUE(r) << shape << ": " << r.error();
          EXPECT_EQ(r.value().size(), n) << shape;
        } else {
          ASSERT_FALSE(r) << shape << " " << n;
          EXPECT_EQ(r.error(), "réponse trop volumineuse") << shape << " " << n;
        }
      }
    }
  }
}

// Host is required by HTTP/1.1; nothing else goes with the two headers, not even curl's "Accept".
TEST(Http, SendsExactlyTheTwoHeaders) {
  TileServer server;
  ASSERT_TRUE(http_get(server.base() + "hello"));
  std::vector<TileServer::Request> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  const httplib::Headers expected{{"Host", "127.0.0.1:" + std::to_string(server.port())},
                                  {"User-Agent", "Ravelune/0.1 (application de navigation de bureau)"},
                                  {"Accept-Language", "fr"}};
  EXPECT_EQ(seen[0].headers, expected);
}

TEST(Http, FollowsRedirectsToHttpOnlyAndAtMostTen) {
  TileServer server;
  struct Case {
    std::string path;
    bool ok;
  };
  const Case cases[] = {
      {"redirect/1", true},
      {"redirect/10", true},
      {"redirect/11", false},
      {"redirect-to?url=" + server.base() + "hello", true},
      {"redirect-to?url=file:///etc/hostname", false},
  };
  for (const Case& c : cases) {
    Result<std::string> r = http_get(server.base() + c.path);
    EXPECT_EQ(r.ok(), c.ok) << c.path << (r ? "" : ": " + r.error());
    if (r) {
      EXPECT_EQ(r.value(), "bonjour") << c.path;
    }
  }
}

TEST(Http, UnreachableServiceGivesAnErrorTextAtOnce) {
  const auto start = Clock::now();
  Result<std::string> r = http_get("http://127.0.0.1:1/");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_LT(Clock::now() - start, 2s);
}

TEST(Http, TimeOutCoversAStalledAnswer) {
  TileServer server;
  const auto start = Clock::now();
  Result<std::string> r = http_get(server.base() + "stall", HttpOptions{300ms});
  const auto took = Clock::now() - start;
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "délai dépassé (1 s)");
  EXPECT_GE(took, 250ms);
  EXPECT_LT(took, 2s);
}

// A caller's stop flag, with a wake-up, ends a transfer that would otherwise wait for its time-out.
TEST(Http, CancelFlagAbortsAStalledTransferAtOnce) {
  TileServer server;
  std::atomic<bool> cancel{false};
  std::thread stopper([&] {
    while (server.requests().empty()) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    cancel = true;
    interrupt_transfers();
  });
  HttpOptions options;
  options.cancel = &cancel;
  Result<std::string> r = Failure{""};
  auto took = Clock::duration::max();
  {
    const auto start = Clock::now();
    r = http_get(server.base() + "stall", options);
    took = Clock::now() - start;
  }
  stopper.join();
  EXPECT_FALSE(r);
  EXPECT_LT(took, 500ms);
  // A set flag refuses new transfers without touching the network.
  EXPECT_FALSE(http_get(server.base() + "hello", options));
  EXPECT_EQ(server.requests().size(), 1u);
}

// A JSON answer downloaded and read, as the search thread does it (places_from_answer over http_get).
TEST(HttpJson, ParsesOneDocument) {
  TileServer server;
  server.answer("/doc", 200, R"([{"lat": "48.85", "lon": "2.35"}, 3])", "application/json");
  Result<std::vector<PlaceHit>> r = places_from_answer(http_get(server.base() + "doc"));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r.value().size(), 1u);
  EXPECT_NEAR(lat_of(r.value()[0].pos), 48.85, 1e-9);
  EXPECT_NEAR(lon_of(r.value()[0].pos), 2.35, 1e-9);
}

TEST(HttpJson, ABodyThatIsNotJsonIsUnreadable) {
  TileServer server;
  for (std::string body : {"<html>oups</html>", "{\"a\": 1", "", "[1] [2]", "\xff\xfe"}) {
    server.answer("/doc", 200, body, "application/json");
    Result<std::vector<PlaceHit>> r = places_from_answer(http_get(server.base() + "doc"));
    ASSERT_FALSE(r) << body;
    EXPECT_EQ(r.error(), "réponse illisible") << body;
  }
}

TEST(HttpJson, TransferErrorPassesThroughUnchanged) {
  TileServer server;
  Result<std::vector<PlaceHit>> r = places_from_answer(http_get(server.base() + "status/404"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), http_get(server.base() + "status/404").error());
}

// What the user reads for each way a request can fail, as the panel's lines take it from a search.
// Every case fails at once but the time-out, and none leaves the machine: the unknown host has a
// label longer than DNS allows, which the resolver refuses without asking any server.
TEST(HttpPhrases, EachFailureOfARealTransferReadsAsItsFrenchPhrase) {
  TileServer server;
  RawServer hang_up(RawServer::Act::HangUp), half_body(RawServer::Act::HalfBody), reset(RawServer::Act::Reset),
      not_http(RawServer::Act::NotHttp);
  server.answer("/garbage", 200, "<html>portail captif</html>", "text/html");
  server.answer("/huge", 200, std::string(max_body_bytes + 1, ' '), "application/json");
  const std::atomic<bool> cancelled{true};
  HttpOptions quick;
  quick.timeout = 300ms;
  HttpOptions abandoned;
  abandoned.cancel = &cancelled;
  struct Case {
    std::string url;
    HttpOptions options;
    std::string phrase;
  } cases[] = {
      {"http://127.0.0.1:1/", {}, "serveur injoignable"},
      {"http://" + std::string(64, 'a') + ".invalid/", {}, "serveur introuvable"},
      {server.base() + "stall", quick, "délai dépassé (1 s)"},
      {server.base() + "status/404", {}, "erreur HTTP 404"},
      {server.base() + "status/500", {}, "erreur HTTP 500"},
      {server.base() + "garbage", {}, "réponse illisible"},
      {server.base() + "huge", {}, "réponse trop volumineuse"},
      {server.base() + "redirect/11", {}, "trop de redirections"},
      {server.base() + "redirect-to?url=file:///etc/hostname", {}, "redirection refusée"},
      {"https://127.0.0.1:" + std::to_string(server.port()) + "/hello", {}, "connexion sécurisée impossible"},
      {hang_up.base(), {}, "aucune réponse du serveur"},
      {half_body.base(), {}, "réponse incomplète"},
      {reset.base(), {}, "connexion interrompue"},
      {not_http.base(), {}, "protocole non pris en charge"},
      {"ftp://127.0.0.1:1/", {}, "protocole non pris en charge"},
      {"http://[::1/", {}, "adresse du service invalide"},
      {server.base() + "hello", abandoned, "requête annulée"},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    Result<std::vector<PlaceHit>> r = places_from_answer(http_get(c.url, c.options));
    const auto took = Clock::now() - start;
    ASSERT_FALSE(r) << c.url;
    EXPECT_EQ(r.error(), c.phrase) << c.url;
    EXPECT_LT(took, 2s) << c.url;
  }
}

// The code table itself, with the codes a loopback stand-in cannot bring about.
TEST(HttpPhrases, EveryCurlCodeAndStatus) {
  struct Case {
    CURLcode code;
    long status;
    std::chrono::milliseconds timeout;
    const char* phrase;
  } cases[] = {
      {CURLE_HTTP_RETURNED_ERROR, 404, 20s, "erreur HTTP 404"},
      {CURLE_HTTP_RETURNED_ERROR, 0, 20s, "erreur HTTP"},
      {CURLE_OK, 503, 20s, "erreur HTTP 503"},
      {CURLE_OPERATION_TIMEDOUT, 0, 20s, "délai dépassé (20 s)"},
      {CURLE_OPERATION_TIMEDOUT, 200, 1500ms, "délai dépassé (2 s)"},
      {CURLE_OPERATION_TIMEDOUT, 0, 300ms, "délai dépassé (1 s)"},
      {CURLE_COULDNT_RESOLVE_HOST, 0, 20s, "serveur introuvable"},
      {CURLE_COULDNT_CONNECT, 0, 20s, "serveur injoignable"},
      {CURLE_COULDNT_RESOLVE_PROXY, 0, 20s, "proxy introuvable"},
      {CURLE_PROXY, 0, 20s, "erreur du proxy"},
      {CURLE_PEER_FAILED_VERIFICATION, 0, 20s, "connexion sécurisée impossible"},
      {CURLE_SSL_CACERT_BADFILE, 0, 20s, "connexion sécurisée impossible"},
      {CURLE_SSL_CERTPROBLEM, 0, 20s, "connexion sécurisée impossible"},
      {CURLE_SEND_ERROR, 0, 20s, "connexion interrompue"},
      {CURLE_HTTP2_STREAM, 200, 20s, "connexion interrompue"},
      {CURLE_PARTIAL_FILE, 200, 20s, "réponse incomplète"},
      {CURLE_GOT_NOTHING, 0, 20s, "aucune réponse du serveur"},
      {CURLE_FILESIZE_EXCEEDED, 200, 20s, "réponse trop volumineuse"},
      {CURLE_WEIRD_SERVER_REPLY, 0, 20s, "réponse illisible"},
      {CURLE_BAD_CONTENT_ENCODING, 200, 20s, "réponse illisible"},
      {CURLE_TOO_MANY_REDIRECTS, 302, 20s, "trop de redirections"},
      {CURLE_UNSUPPORTED_PROTOCOL, 301, 20s, "redirection refusée"},
      {CURLE_UNSUPPORTED_PROTOCOL, 0, 20s, "protocole non pris en charge"},
      {CURLE_URL_MALFORMAT, 0, 20s, "adresse du service invalide"},
      {CURLE_ABORTED_BY_CALLBACK, 0, 20s, "requête annulée"},
      {CURLE_OUT_OF_MEMORY, 0, 20s, "client réseau indisponible"},
      {CURLE_FAILED_INIT, 0, 20s, "client réseau indisponible"},
      {CURLE_REMOTE_ACCESS_DENIED, 0, 20s, "erreur réseau 9"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(transfer_phrase(c.code, c.status, c.timeout), c.phrase) << c.code << " " << c.status;
}

// A loaded host's refusal pauses it: every request to it fails at once, unsent, for the time its
// Retry-After names (seconds or an HTTP date), or 60 s without one; another host is asked as usual. A
// 503 that names no time is a failure like any other.
TEST(HttpPause, ARefusalPausesItsHostAndNothingMoreIsSentToIt) {
  const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch()).count();
  struct Case {
    int status;
    std::string retry_after;
    std::optional<double> pause;  // seconds; none: not paused
  } cases[] = {
      {429, "120", 120},
      {429, format_http_date(now + 120), 120},
      {429, "", 60},
      {429, "bientôt", 60},
      {503, "30", 30},
      {503, format_http_date(now + 30), 30},
      {503, "", std::nullopt},
  };
  TileServer elsewhere;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " " << c.retry_after);
    TileServer server;
    server.refuse_tiles(c.status, c.retry_after);
    Result<std::string> first = http_get(server.base() + "12/2048/1361.png");
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error(), "erreur HTTP " + std::to_string(c.status));
    const std::optional<double> left = pause_left(server.base());
    ASSERT_EQ(left.has_value(), c.pause.has_value());
    if (c.pause) {
      EXPECT_GT(*left, *c.pause - 2.5);  // an HTTP date counts whole seconds
      EXPECT_LE(*left, *c.pause);
    }

    server.refuse_tiles(0);
    const auto start = Clock::now();
    Result<std::string> second = http_get(server.base() + "12/2048/1362.png");
    if (c.pause) {
      ASSERT_FALSE(second);
      EXPECT_EQ(second.error(), "service saturé");
      EXPECT_EQ(second.kind(), FailureKind::Refused);
      EXPECT_LT(Clock::now() - start, 50ms);
      EXPECT_EQ(server.requests().size(), 1u);
      // The router's getter, which keeps 4xx answers, is paused alike.
      EXPECT_EQ(http_get_with_status(server.base() + "hello").error(), "service saturé");
      EXPECT_EQ(server.requests().size(), 1u);
    } else {
      EXPECT_TRUE(second) << second.error();
      EXPECT_EQ(server.requests().size(), 2u);
    }
    EXPECT_TRUE(http_get(elsewhere.base() + "hello"));
  }
}

// The pause ends at its time; the router's 429 is a refusal, not an answer to read.
TEST(HttpPause, EndsWhenItsTimeHasCome) {
  TileServer server;
  server.answer("/busy", 429, R"({"code":"TooBig","message":"Too many requests"})", "application/json");
  server.answer_headers("/busy", {{"Retry-After", "1"}});
  Result<HttpAnswer> refused = http_get_with_status(server.base() + "busy");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "erreur HTTP 429");
  EXPECT_EQ(http_get(server.base() + "hello").error(), "service saturé");
  std::this_thread::sleep_for(1050ms);
  Result<std::string> again = http_get(server.base() + "hello");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again.value(), "bonjour");
  EXPECT_EQ(server.requests().size(), 2u);
}

std::string gzipped(const std::string& text) {
  z_stream zs{};
  deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);  // 16: a gzip wrapper
  std::string out(deflateBound(&zs, text.size()) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// JSON answers may come compressed when the caller says so, and are read decoded, within the size limit
// of the decoded body; by default nothing is said, and pictures are never asked for so.
TEST(Http, AsksForCompressedAnswersOnlyWhenTold) {
  TileServer server;
  std::string json(100'002, ' ');  // "[ … ]", which shrinks well
  json.front() = '[';
  json.back() = ']';
  server.answer("/doc", 200, gzipped(json), "application/json");
  server.answer_headers("/doc", {{"Content-Encoding", "gzip"}});
  HttpOptions compressed;
  compressed.accept_compressed = true;
  Result<std::string> r = http_get(server.base() + "doc", compressed);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), json);
  compressed.max_body = json.size() - 1;
  EXPECT_EQ(http_get(server.base() + "doc", compressed).error(), "réponse trop volumineuse");
  ASSERT_TRUE(http_get(server.base() + "hello"));
  const std::vector<TileServer::Request> seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  const auto coding = [](const TileServer::Request& request) {
    auto it = request.headers.find("Accept-Encoding");
    return it == request.headers.end() ? std::string("(none)") : it->second;
  };
  EXPECT_NE(coding(seen[0]).find("gzip"), std::string::npos) << coding(seen[0]);
  EXPECT_EQ(coding(seen[2]), "(none)");
}

// For the router: a refusal with a 4xx status comes back as an answer to read, within the same limits.
TEST(HttpWithStatus, ClientErrorsComeWithTheirBodyOthersStayFailures) {
  TileServer server;
  const std::string refusal = R"({"code":"NoRoute","message":"Impossible route between points"})";
  server.answer("/refused", 400, refusal, "application/json");
  server.answer("/gone", 404, "", "text/plain");
  server.answer("/broken", 500, R"({"code":"NoRoute"})", "application/json");
  server.answer("/broken-huge", 502, std::string(max_body_bytes + 1, ' '), "application/json");
  server.answer("/refused-huge", 400, std::string(max_body_bytes + 1, ' '), "application/json");
  HttpOptions quick;
  quick.timeout = 300ms;
  struct Case {
    std::string path;
    HttpOptions options;
    long status;  // 0: a failure
    std::string body_or_phrase;
  } cases[] = {
      {"refused", {}, 400, refusal},
      {"gone", {}, 404, ""},
      {"hello", {}, 200, "bonjour"},
      {"redirect/2", {}, 200, "bonjour"},
      {"broken", {}, 0, "erreur HTTP 500"},
      {"status/503", {}, 0, "erreur HTTP 503"},
      {"broken-huge", {}, 0, "erreur HTTP 502"},  // a server error's body is not read at all
      {"refused-huge", {}, 0, "réponse trop volumineuse"},
      {"stall", quick, 0, "délai dépassé (1 s)"},
  };
  for (const Case& c : cases) {
    Result<HttpAnswer> r = http_get_with_status(server.base() + c.path, c.options);
    if (c.status == 0) {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.error(), c.body_or_phrase) << c.path;
    } else {
      ASSERT_TRUE(r) << c.path << ": " << r.error();
      EXPECT_EQ(r.value().status, c.status) << c.path;
      EXPECT_EQ(r.value().body, c.body_or_phrase) << c.path;
    }
  }
  // The plain getter still refuses the same 4xx answer.
  EXPECT_EQ(http_get(server.base() + "refused").error(), "erreur HTTP 400");
}

}  // namespace
