// SPDX-License-Identifier: GPL-3.0-or-later
// The screenshot step of a --screenshot run, driven headless with a host that records the capture request.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/offline_services.h"
#include "shell/ravelune_app.h"
#include "shell/screenshot.h"
#include "support/headless_ui.h"

namespace {

TEST(Screenshot, StraightAlphaKeepsTransparentAndOpaquePixelsExactly) {
  std::vector<uint8_t> px = {
      10, 20, 30, 0,      // transparent: untouched
      10, 20, 30, 255,    // opaque: untouched
      64, 32, 0, 128,     // half: doubled, rounded
      100, 100, 100, 50,  // over-bright premultiplied: clamped
  };
  to_straight_alpha(px);
  EXPECT_EQ(px, (std::vector<uint8_t>{10, 20, 30, 0, 10, 20, 30, 255, 128, 64, 0, 128, 255, 255, 255, 50}));
}

TEST(Screenshot, WritesPngWhateverTheExtensionAndCreatesFolders) {
  std::string dir = testing::TempDir() + "shot-folders";
  std::filesystem::remove_all(dir);
  std::string path = dir + "/a/b/picture.jpg";
  CapturedImage img{2, 1, {1, 2, 3, 255, 4, 5, 6, 0}};
  ASSERT_EQ(write_png(path, img), std::nullopt);
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(stbi_info(path.c_str(), &w, &h, &n), 1);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 8), img.rgba);
  stbi_image_free(data);

  std::optional<std::string> err = write_png("/proc/no-such-place/x.png", img);
  ASSERT_TRUE(err);
  EXPECT_FALSE(err->empty());
}

TEST(Screenshot, SimulatedCitySceneIsCapturedAtFrame120ThenSavedAndClosed) {
  HeadlessUi ui;
  std::string path = testing::TempDir() + "headless-shot/city.png";
  std::filesystem::remove_all(testing::TempDir() + "headless-shot");
  auto app = RaveluneApp::create(path, StartupEnv{std::string("city"), std::nullopt}, offline_services());
  EXPECT_EQ(app->sim.next_spawn, 1e9);
  EXPECT_EQ(app->sim.map_rect.max.x, 1020.0f);
  auto frame = [&](const FrameContext& f) { app->ui(f); };
  ui.frames(119, frame);
  EXPECT_TRUE(ui.host.screenshot_requests.empty());
  ui.frame(frame);
  ASSERT_EQ(ui.host.screenshot_requests.size(), 1u);
  ui.frames(5, frame);  // the request is sent once
  EXPECT_EQ(ui.host.screenshot_requests.size(), 1u);
  EXPECT_EQ(ui.host.close_requests, 0);

  ui.host.screenshot_requests[0](CapturedImage{1, 1, {128, 64, 0, 128}});
  testing::internal::CaptureStderr();
  ui.frame(frame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot saved to " + path + "\n");
  EXPECT_EQ(ui.host.close_requests, 1);
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 4), (std::vector<uint8_t>{255, 128, 0, 128}));
  stbi_image_free(data);
}

// The capture may be delivered from another thread while frames go on: the picture is saved once, whole.
TEST(Screenshot, CaptureDeliveredFromAnotherThreadIsSavedOnce) {
  HeadlessUi ui;
  const std::string path = testing::TempDir() + "threaded-shot.png";
  std::filesystem::remove(path);
  auto app = RaveluneApp::create(path, StartupEnv{std::string("city"), std::nullopt}, offline_services());
  auto frame = [&](const FrameContext& f) { app->ui(f); };
  ui.frames(120, frame);
  ASSERT_EQ(ui.host.screenshot_requests.size(), 1u);
  std::thread deliver([cb = ui.host.screenshot_requests[0]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    cb(CapturedImage{64, 48, std::vector<uint8_t>(64 * 48 * 4, 255)});
  });
  testing::internal::CaptureStderr();
  for (int i = 0; i < 400 && ui.host.close_requests == 0; ++i) {
    ui.frame(frame);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  deliver.join();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot saved to " + path + "\n");
  EXPECT_EQ(ui.host.close_requests, 1);
  int w = 0, h = 0, n = 0;
  ASSERT_EQ(stbi_info(path.c_str(), &w, &h, &n), 1);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
}

TEST(Screenshot, GivesUpWhenTheCaptureNeverArrives) {
  HeadlessUi ui;
  auto app = RaveluneApp::create(testing::TempDir() + "never.png", StartupEnv{std::string("city"), std::nullopt},
                                 offline_services());
  auto frame = [&](const FrameContext& f) { app->ui(f); };
  ui.frames(2400, frame);
  EXPECT_EQ(ui.host.close_requests, 0);
  testing::internal::CaptureStderr();
  ui.frame(frame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "screenshot never arrived\n");
  EXPECT_EQ(ui.host.close_requests, 1);
  EXPECT_TRUE(app->shot->failed) << "the run ends with status 1";
}

// The picture that cannot be written is a failure of the run; one written is not. A link planted at
// the path is replaced by the picture, and what it pointed to stays as it was.
TEST(Screenshot, AFailedSaveFailsTheRunAndALinkAtThePathIsReplaced) {
  struct Case {
    std::string path;
    bool saved;
  };
  const std::string dir = testing::TempDir() + "shot-outcome";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/victim") << "the victim's own bytes";
  std::filesystem::create_symlink(dir + "/victim", dir + "/linked.png");
  for (const Case& c : {Case{dir + "/plain.png", true}, Case{dir + "/linked.png", true},
                        Case{"/proc/no-such-place/x.png", false}}) {
    HeadlessUi ui;
    auto app = RaveluneApp::create(c.path, StartupEnv{std::string("city"), std::nullopt}, offline_services());
    auto frame = [&](const FrameContext& f) { app->ui(f); };
    ui.frames(120, frame);
    ASSERT_EQ(ui.host.screenshot_requests.size(), 1u);
    ui.host.screenshot_requests[0](CapturedImage{1, 1, {128, 64, 0, 255}});
    testing::internal::CaptureStderr();
    ui.frame(frame);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ui.host.close_requests, 1) << c.path;
    EXPECT_EQ(app->shot->failed, !c.saved) << c.path << ": " << err;
    EXPECT_EQ(err.rfind(c.saved ? "screenshot saved to " : "screenshot failed: ", 0), 0u) << err;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(dir + "/linked.png")));
  std::ifstream victim(dir + "/victim");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "the victim's own bytes");
  std::filesystem::remove_all(dir);
}

// A router that takes the connection and never answers: the demonstration waits for ever.
struct SilentRouter {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int port = 0;
  SilentRouter() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 8);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~SilentRouter() { close(fd); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

TEST(Screenshot, TheRealMapIsLeftAtFrame901WhileItCannotBeReady) {
  HeadlessUi ui;
  SilentRouter router;
  ServiceUrls urls = offline_services();
  urls.router = router.url();
  auto app = RaveluneApp::create(testing::TempDir() + "real.png", StartupEnv{}, urls);
  EXPECT_TRUE(app->realmap.demo_pending);
  auto frame = [&](const FrameContext& f) { app->ui(f); };
  ui.frames(900, frame);
  EXPECT_TRUE(app->real_mode);
  ui.frame(frame);
  EXPECT_FALSE(app->real_mode);
  ui.frame(frame);
  EXPECT_EQ(ui.host.screenshot_requests.size(), 1u);  // frame 902, the next one
}

TEST(Screenshot, AFailedDemonstrationLeavesTheRealMapAtOnce) {
  HeadlessUi ui;
  auto app = RaveluneApp::create(testing::TempDir() + "failed.png", StartupEnv{},
                                 offline_services());
  auto frame = [&](const FrameContext& f) { app->ui(f); };
  for (int i = 0; i < 500 && app->real_mode; ++i) {
    ui.frame(frame);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(app->real_mode);
  EXPECT_TRUE(app->realmap.demo_failed);
  EXPECT_TRUE(app->realmap.demo_pending);  // a later itinerary would still start it
  ASSERT_TRUE(app->realmap.route_error);
  EXPECT_EQ(app->realmap.route_error->rfind("Itinéraire impossible : ", 0), 0u);
}

}  // namespace
