// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/host.h"

// The capture callback may run outside the frame, so the delivered image waits behind a mutex.
struct ImageSlot {
  std::mutex mutex;
  std::optional<CapturedImage> image;

  void put(CapturedImage img) {
    std::lock_guard lock(mutex);
    image = std::move(img);
  }
  std::optional<CapturedImage> take() {
    std::lock_guard lock(mutex);
    std::optional<CapturedImage> out = std::move(image);
    image.reset();
    return out;
  }
};

// The pending screenshot of a --screenshot run.
struct Shot {
  std::string path;
  std::shared_ptr<ImageSlot> slot = std::make_shared<ImageSlot>();
  uint32_t frames = 0;
  bool requested = false;
  // The run ended without its picture ("screenshot failed: …", "screenshot never arrived"): the process
  // exits with status 1.
  bool failed = false;
  // What the run's frames may still spend waiting for their tiles (RealMap::settle_tiles): a tile service
  // that stalls costs the run this much once, not a wait in every frame.
  std::chrono::milliseconds tile_wait_left{10'000};
};
