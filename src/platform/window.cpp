// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/window.h"

#define GL_GLEXT_PROTOTYPES
#define GLFW_INCLUDE_GLEXT
#include <GLFW/glfw3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/atlas_file.h"
#include "kit/fonts.h"
#include "kit/frame_schedule.h"
#include "kit/picture_hash.h"
#include "platform/frame_log.h"
#include "platform/shortcut_key.h"
#include "platform/window_icon.h"

namespace {

std::string last_glfw_error;

void on_glfw_error(int, const char* description) { last_glfw_error = description ? description : "unknown"; }

// Framebuffer pixels per point: fonts are rasterized at this scale to stay sharp on HiDPI screens.
float pixel_scale(GLFWwindow* window) {
  int win_w = 0, win_h = 0, fb_w = 0, fb_h = 0;
  glfwGetWindowSize(window, &win_w, &win_h);
  glfwGetFramebufferSize(window, &fb_w, &fb_h);
  float scale = win_w > 0 ? static_cast<float>(fb_w) / static_cast<float>(win_w) : 1.0f;
  float xs = 1, ys = 1;
  glfwGetWindowContentScale(window, &xs, &ys);
  return std::max(scale, std::max(xs, ys));
}

// Letter keys reach the interface as the layout prints them (Ctrl+Q, Ctrl+F, a field's Ctrl+A…).
void on_key(GLFWwindow* window, int key, int scancode, int action, int mods) {
  const bool printable = key >= GLFW_KEY_SPACE && key <= GLFW_KEY_WORLD_2;
  ImGui_ImplGlfw_KeyCallback(window, printable ? shortcut_key(key, glfwGetKeyName(key, scancode)) : key, scancode,
                             action, mods);
}

bool scale_changed = false;
void on_content_scale(GLFWwindow*, float, float) { scale_changed = true; }

// The window's contents were lost (uncovered, mapped again): the next frame is drawn whatever it shows.
bool damaged = true;
void on_refresh(GLFWwindow*) { damaged = true; }

// Lets other threads ask for a repaint for as long as the window lives, and not a moment longer.
struct RepaintGate {
  std::mutex mutex;
  bool alive = true;
  void request() {
    std::lock_guard lock(mutex);
    if (alive) glfwPostEmptyEvent();
  }
  void shut() {
    std::lock_guard lock(mutex);
    alive = false;
  }
};

// xdg-open with the address as its one argument, started without a shell and waited for on a thread of
// its own, so that no child is left unreaped. Only http(s) addresses go.
void open_in_browser(const std::string& url) {
  if (!url.starts_with("https://") && !url.starts_with("http://")) return;
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

class GlfwHost final : public Host {
 public:
  explicit GlfwHost(GLFWwindow* window) : window_(window), gate_(std::make_shared<RepaintGate>()) {}

  void request_screenshot(CaptureCallback deliver) override { pending_capture_ = std::move(deliver); }
  void close() override { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
  void open_url(const std::string& url) override { open_in_browser(url); }

  ImTextureID create_texture(const uint8_t* rgba, int width, int height) override {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(id));
  }

  void release_texture(ImTextureID texture) override {
    GLuint id = static_cast<GLuint>(reinterpret_cast<intptr_t>(texture));
    glDeleteTextures(1, &id);
  }

  std::function<void()> repaint_handle() override {
    std::shared_ptr<RepaintGate> gate = gate_;
    return [gate] { gate->request(); };
  }

  // Reads the frame just rendered, before the swap; GL rows come bottom-up.
  void deliver_capture(int fb_width, int fb_height) {
    if (!pending_capture_) return;
    CapturedImage image;
    image.width = fb_width;
    image.height = fb_height;
    image.rgba.resize(static_cast<size_t>(fb_width) * static_cast<size_t>(fb_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, fb_width, fb_height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    const size_t row = static_cast<size_t>(fb_width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < fb_height / 2; ++y) {
      uint8_t* top = image.rgba.data() + static_cast<size_t>(y) * row;
      uint8_t* bottom = image.rgba.data() + static_cast<size_t>(fb_height - 1 - y) * row;
      std::memcpy(tmp.data(), top, row);
      std::memcpy(top, bottom, row);
      std::memcpy(bottom, tmp.data(), row);
    }
    CaptureCallback deliver = std::move(pending_capture_);
    pending_capture_ = nullptr;
    deliver(std::move(image));
  }

  void declare_need(const FrameNeed& need) override { need_ = need; }
  const FrameNeed& need() const { return need_; }
  bool capture_pending() const { return static_cast<bool>(pending_capture_); }

  void shut() { gate_->shut(); }

 private:
  GLFWwindow* window_;
  std::shared_ptr<RepaintGate> gate_;
  CaptureCallback pending_capture_;
  FrameNeed need_;
};

}  // namespace

FontBake::~FontBake() {
  if (thread.joinable()) thread.join();
}

namespace {

// The atlas is alpha alone, and Dear ImGui's OpenGL 3 backend would upload it as RGBA, four bytes a texel of
// which three are white (8 MB for the interface's 1024 × 2048). It goes up as one byte a texel instead, read
// through a swizzle as white with that alpha: the same texels for the shader, a quarter of the upload.
GLuint upload_atlas(ImFontAtlas& atlas) {
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&alpha, &width, &height);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint white_with_alpha[] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, white_with_alpha);
  GLint unpack = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpack);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, alpha);
  glPixelStorei(GL_UNPACK_ALIGNMENT, unpack);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)));
  return texture;
}

// The backend's shaders and buffers, made now: its own upload of the atlas is given a one-texel stand-in.
void create_renderer_objects(ImGuiIO& io) {
  ImFontAtlas stand_in;
  stand_in.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  stand_in.TexPixelsRGBA32[0] = 0xFFFFFFFFu;
  stand_in.TexWidth = stand_in.TexHeight = 1;
  ImFontAtlas* atlas = io.Fonts;
  io.Fonts = &stand_in;
  ImGui_ImplOpenGL3_CreateDeviceObjects();
  io.Fonts = atlas;
}

}  // namespace

std::unique_ptr<FontBake> start_font_bake(std::string atlas_folder) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing is saved between runs
  io.LogFilename = nullptr;
  auto bake = std::make_unique<FontBake>();
  bake->atlas_folder = std::move(atlas_folder);
  // An atlas baked by an earlier start is read here, in three milliseconds, for the font files it names,
  // unchanged since: beside the windowing system's start, whose libraries map and relocate meanwhile, any
  // thread of the process slows it by more than that. Asking fontconfig (7 ms) waits for the first frame.
  if (!bake->atlas_folder.empty())
    if (std::optional<FontFiles> named = atlas_file_fonts(atlas_file_path(bake->atlas_folder, bake->scale)))
      if (FontLoad read = read_baked_fonts(io, bake->scale, *named, bake->atlas_folder); read.fonts) {
        bake->fonts = std::move(read);
        bake->unconfirmed = std::move(named);
        return bake;
      }
  FontBake* b = bake.get();
  b->thread = std::thread([&io, b] {
    FontFiles files;
    b->fonts = locate_fonts(files);
    if (b->fonts.error.empty()) b->fonts = bake_fonts(io, b->scale, files, b->atlas_folder);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    if (b->fonts.fonts) io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);  // the atlas built here, not in the window
  });
  return bake;
}

std::optional<std::string> run_window(const WindowOptions& options,
                                      const std::function<FrameFunction(Host&)>& create,
                                      std::unique_ptr<FontBake> bake) {
  // Baking the atlas takes longer than starting the windowing system and creating the window with its
  // GL context: it runs meanwhile.
  if (!bake) bake = start_font_bake();
  glfwSetErrorCallback(on_glfw_error);
  if (!glfwInit()) {
    if (bake->thread.joinable()) bake->thread.join();
    ImGui::DestroyContext();
    return last_glfw_error.empty() ? std::string("the windowing system could not start") : last_glfw_error;
  }

  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  if (options.screenshot_run) {
    glfwWindowHint(GLFW_FOCUSED, GLFW_FALSE);
    glfwWindowHint(GLFW_FOCUS_ON_SHOW, GLFW_FALSE);
  }
  // WM_CLASS, which desktops match to the menu entry's StartupWMClass: the program's name, not its title.
  glfwWindowHintString(GLFW_X11_INSTANCE_NAME, "ravelune");
  glfwWindowHintString(GLFW_X11_CLASS_NAME, "Ravelune");
  GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (bake->thread.joinable()) bake->thread.join();
  FontLoad fonts = std::move(bake->fonts);
  float scale = bake->scale;
  const std::string atlas_folder = bake->atlas_folder;
  const std::optional<FontFiles> unconfirmed = std::move(bake->unconfirmed);
  const std::string unconfirmed_file = atlas_file_path(atlas_folder, scale);
  bake.reset();
  ImGuiIO& io = ImGui::GetIO();
  if (!window) {
    std::string error = last_glfw_error.empty() ? "the window could not be created" : last_glfw_error;
    ImGui::DestroyContext();
    glfwTerminate();
    return error;
  }
  glfwSetWindowSizeLimits(window, options.min_width, options.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  set_window_icon(window);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  if (const float window_scale = pixel_scale(window); fonts.fonts && window_scale != scale) {
    scale = window_scale;
    fonts = load_fonts(io, scale, atlas_folder);
  }
  if (!fonts.fonts) {
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    return fonts.error;
  }

  ImGui_ImplGlfw_InitForOpenGL(window, true);
  glfwSetKeyCallback(window, on_key);  // in place of the backend's own, which it calls
  ImGui_ImplOpenGL3_Init("#version 330 core");
  create_renderer_objects(io);
  GLuint atlas_texture = upload_atlas(*io.Fonts);
  glfwSetWindowContentScaleCallback(window, on_content_scale);

  GlfwHost host(window);
  FrameFunction frame = create(host);
  glfwSetWindowRefreshCallback(window, on_refresh);
  FrameLog frame_log = FrameLog::create(std::getenv(frame_log_variable));

  using clock = std::chrono::steady_clock;
  const auto frame_budget = std::chrono::microseconds(16667);
  auto frame_start = clock::now();
  int fb_w = 0, fb_h = 0;
  long frames_shown = 0;
  std::thread font_check;
  // What the last frame left: its time, whether its picture differed from the one before, that
  // picture's fingerprint, and whether the maps were last told the window is seen.
  double last_frame_time = glfwGetTime();
  bool picture_changed = true;
  uint64_t last_picture = 0;
  bool told_shown = true;
  bool shown = true;  // as last seen
  double waited = 0;  // seconds waited by choice since the last frame
  bool events_came = false;  // input handled while the last frame was held back
  const auto window_shown = [&] {
    return options.screenshot_run ||
           (glfwGetWindowAttrib(window, GLFW_VISIBLE) && !glfwGetWindowAttrib(window, GLFW_ICONIFIED));
  };
  while (!glfwWindowShouldClose(window)) {
    // Frames at the display's rate while the picture moves; otherwise a wait until input, an answer
    // (a worker's repaint posts an empty event) or the next moment something is due.
    const FrameSchedule next = frame_schedule(FrameState{host.need(), glfwGetTime() - last_frame_time,
                                                         picture_changed, shown, options.screenshot_run});
    if (events_came) {
      events_came = false;  // handled while the last frame was held: this frame is theirs
    } else if (next.step == FrameStep::Wait) {
      const double before = glfwGetTime();
      if (std::isinf(next.wait))
        glfwWaitEvents();
      else
        glfwWaitEventsTimeout(next.wait);
      waited += glfwGetTime() - before;
    } else {
      glfwPollEvents();
    }
    if (glfwWindowShouldClose(window)) break;
    // A window nobody sees draws nothing; one frame, laid out only, tells the maps when it goes. (Each
    // look is a round trip to the X server: one a turn.)
    shown = window_shown();
    if (!shown && !told_shown) continue;
    if (shown && !told_shown) damaged = true;
    if (scale_changed) {
      // Moved to a screen of another density: bake the fonts again, between frames.
      scale_changed = false;
      if (float now_scale = pixel_scale(window); now_scale != scale) {
        glDeleteTextures(1, &atlas_texture);
        FontLoad rebuilt = load_fonts(io, now_scale, atlas_folder);
        if (rebuilt.fonts) {
          fonts = std::move(rebuilt);
          scale = now_scale;
        } else {
          fonts = load_fonts(io, scale, atlas_folder);
        }
        atlas_texture = upload_atlas(*io.Fonts);
      }
    }
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    // A staged scene must not depend on the machine's load: there the interface's clock, the toolkit's
    // own included, is the frame count × 1/60 s from the first frame.
    if (options.screenshot_run) {
      io.DeltaTime = 1.0f / 60.0f;
      // A staged scene is not the pointer's: wherever the X server left it, nothing is hovered or pressed.
      io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
      for (bool& down : io.MouseDown) down = false;
      io.MouseWheel = io.MouseWheelH = 0;
    }
    ImGui::NewFrame();
    const double clock_now = glfwGetTime();
    const double now = options.screenshot_run ? static_cast<double>(frames_shown) / 60.0 : clock_now;
    ++frames_shown;
    frame(FrameContext{now, io.DeltaTime, host, shown, waited});
    waited = 0;
    last_frame_time = clock_now;
    told_shown = shown;
    frame_log.laid_out();
    if (!shown) {
      ImGui::EndFrame();
      continue;
    }
    ImGui::Render();

    glfwGetFramebufferSize(window, &fb_w, &fb_h);
    // The same picture as the frame before is not drawn again, unless the window lost it or a capture
    // waits for it.
    const uint64_t picture = picture_hash(*ImGui::GetDrawData(), fb_w, fb_h);
    picture_changed = picture != last_picture || frames_shown <= 2;
    last_picture = picture;
    const bool present = picture_changed || damaged || host.capture_pending() || options.screenshot_run;
    if (present) {
      damaged = false;
      glViewport(0, 0, fb_w, fb_h);
      glClearColor(8 / 255.0f, 8 / 255.0f, 8 / 255.0f, 180 / 255.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
      host.deliver_capture(fb_w, fb_h);
      glfwSwapBuffers(window);
      frame_log.presented();
    }
    if (frames_shown == 1 && unconfirmed) {
      // The atlas came from its file without fontconfig: should it now name other fonts, the file goes,
      // and the next start bakes those.
      font_check = std::thread([&unconfirmed_file, files = *unconfirmed] {
        if (!fonts_still_located(files)) std::remove(unconfirmed_file.c_str());
      });
    }
    // The swap waits for the display where vsync works; where it returns early (Xvfb, some drivers) the
    // loop holds itself near 60 Hz, so frame counts keep tracking real time. The first frame is not held
    // back: the start-up ends once it is on screen, and the second frame begins then (main.cpp releases
    // the held library loads there; the start-up benchmark stops its clock there). After a picture that
    // was not drawn again (a button pressed, the same picture) input ends the hold at once: the release
    // that follows a press is drawn without waiting out the frame.
    const auto hold_until = frame_start + frame_budget;
    if (frames_shown > 1 && clock::now() < hold_until) {
      if (present) {
        std::this_thread::sleep_until(hold_until);
      } else {
        const double before = glfwGetTime();
        glfwWaitEventsTimeout(std::chrono::duration<double>(hold_until - clock::now()).count());
        events_came = clock::now() < hold_until;
        waited += glfwGetTime() - before;
      }
    }
    frame_start = clock::now();
  }

  if (font_check.joinable()) font_check.join();
  frame = nullptr;  // the application goes first: it may still own textures
  host.shut();
  glDeleteTextures(1, &atlas_texture);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  glfwDestroyWindow(window);
  glfwTerminate();
  return std::nullopt;
}
