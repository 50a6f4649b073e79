// The HTTP client against the loopback stand-in: bodies, failures, limits, headers, redirects, aborts.
#include "realmap/http.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

#include "support/tile_server.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(Http, ReadsTheWholeBody) {
  TileServer server;
  Result<std::string> r = http_get(server.base() + "hello");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value(), "bonjour");
}

TEST(Http, StatusFromFourHundredOnIsAnErrorTextNotABody) {
  TileServer server;
  for (int code : {400, 404, 429, 500, 503}) {
    Result<std::string> r = http_get(server.base() + "status/" + std::to_string(code));
    ASSERT_FALSE(r) << code;
    EXPECT_NE(r.error().find(std::to_string(code)), std::string::npos) << r.error();
  }
  EXPECT_TRUE(http_get(server.base() + "status/204"));
}

// However the server sends it, a body one byte over the limit is refused, and one at the limit is read.
TEST(Http, BodyLimitInEveryTransferShape) {
  TileServer server;
  for (const char* shape : {"length", "close", "chunked"}) {
    for (size_t n : {max_body_bytes, max_body_bytes + 1}) {
      Result<std::string> r = http_get(server.base() + "bytes/" + std::to_string(n) + "/" + shape);
      if (n == max_body_bytes) {
        ASSERT_TRUE(r) << shape << ": " << r.error();
        EXPECT_EQ(r.value().size(), n) << shape;
      } else {
        ASSERT_FALSE(r) << shape;
        EXPECT_NE(r.error().find("30000000"), std::string::npos) << r.error();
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
  EXPECT_NE(r.error().find("imed out"), std::string::npos) << r.error();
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

TEST(HttpJson, ParsesOneDocument) {
  TileServer server;
  server.answer("/doc", 200, R"([{"lat": "48.85", "lon": "2.35"}, 3])", "application/json");
  Result<nlohmann::json> r = http_json(server.base() + "doc");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r.value()[0]["lat"], "48.85");
  EXPECT_EQ(r.value()[1], 3);
}

TEST(HttpJson, InvalidJsonGivesTheParsersText) {
  TileServer server;
  for (std::string body : {"<html>oups</html>", "{\"a\": 1", ""}) {
    server.answer("/doc", 200, body, "application/json");
    std::string parser_text;
    try {
      nlohmann::json parsed = nlohmann::json::parse(body);
      ADD_FAILURE() << "parsed: " << parsed.dump();
    } catch (const nlohmann::json::exception& e) {
      parser_text = e.what();
    }
    Result<nlohmann::json> r = http_json(server.base() + "doc");
    ASSERT_FALSE(r) << body;
    EXPECT_EQ(r.error(), parser_text);
  }
}

TEST(HttpJson, TransferErrorPassesThroughUnchanged) {
  TileServer server;
  Result<nlohmann::json> r = http_json(server.base() + "status/404");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), http_get(server.base() + "status/404").error());
}

}  // namespace
