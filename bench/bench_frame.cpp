// Cost of one whole interface frame without a GPU: NewFrame, the application's ui, Render.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "app/fonts.h"
#include "app/ravelune_app.h"

namespace {

class NullHost final : public Host {
 public:
  void paint_while_hidden() override {}
  void request_screenshot(CaptureCallback) override {}
  void close() override {}
  void request_repaint() override {}
  ImTextureID create_texture(const uint8_t*, int, int) override { return nullptr; }
  void release_texture(ImTextureID) override {}
  std::function<void()> repaint_handle() override { return [] {}; }
};

struct Headless {
  ImGuiContext* ctx = ImGui::CreateContext();
  FontLoad fonts;
  Headless() {
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1360, 840);
    io.DeltaTime = 1.0f / 60.0f;
    fonts = load_fonts(io, 1.0f);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  ~Headless() { ImGui::DestroyContext(ctx); }
};

void run_frames(benchmark::State& state, RaveluneApp& app) {
  NullHost host;
  double time = 0;
  for (int i = 0; i < 3; ++i) {  // let auto-sized cards settle
    ImGui::NewFrame();
    app.ui(FrameContext{time += 1.0 / 60, 1.0f / 60, host});
    ImGui::Render();
  }
  for (auto _ : state) {
    ImGui::NewFrame();
    app.ui(FrameContext{time += 1.0 / 60, 1.0f / 60, host});
    ImGui::Render();
  }
  const ImDrawData* dd = ImGui::GetDrawData();
  int commands = 0;
  for (int i = 0; i < dd->CmdListsCount; ++i) commands += dd->CmdLists[i]->CmdBuffer.Size;
  state.counters["vertices"] = dd->TotalVtxCount;
  state.counters["commands"] = commands;
}

void BM_FrameDriveScene(benchmark::State& state) {
  Headless h;
  auto app = RaveluneApp::create(std::string("/dev/null"), StartupEnv{std::string("drive"), std::nullopt}, ServiceUrls{});
  app->shot.reset();  // the staged scene, without the capture
  run_frames(state, *app);
}
BENCHMARK(BM_FrameDriveScene)->Unit(benchmark::kMicrosecond);

void BM_FrameWholeParisWithStreetNames(benchmark::State& state) {
  Headless h;
  auto app = RaveluneApp::create(std::nullopt, StartupEnv{std::string("city"), std::nullopt}, ServiceUrls{});
  ImGui::GetIO().DisplaySize = ImVec2(3200, 2000);  // the whole city at a zoom above 0.45
  app->zoom = 0.46f;
  app->view_center = Vec2{app->city.width / 2, app->city.height / 2};
  run_frames(state, *app);
}
BENCHMARK(BM_FrameWholeParisWithStreetNames)->Unit(benchmark::kMicrosecond);

}  // namespace
