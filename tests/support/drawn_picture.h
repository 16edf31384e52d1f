// The picture the desktop renderer draws of a scene, for tests that look at what a player sees:
// drawn by SDL's software renderer into memory at the canvas's size, one canvas pixel a pixel,
// with a way to find where the board's cells lie in it.
#pragma once

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "front/desktop/canvas_geometry.h"
#include "front/desktop/scene_queries.h"
#include "front/desktop/scene_renderer.h"
#include "engine/engine.h"

namespace testing_support {

// An RGB colour of the picture, as bytes.
struct Pixel {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Pixel&) const = default;
};

// The byte colour a renderer draws an opaque colour in.
inline Pixel pixelOf(platform::Colour colour) {
  const auto byte = [](float value) { return static_cast<std::uint8_t>(std::lround(value * 255)); };
  return {byte(colour.r), byte(colour.g), byte(colour.b)};
}

class DrawnPicture {
 public:
  // Draws `engine`'s scene as the window would, at the time of its last frame.
  explicit DrawnPicture(platform::Engine& engine) {
    const platform::CanvasSize canvas = engine.canvas();
    width_ = static_cast<int>(canvas.width);
    height_ = static_cast<int>(canvas.height);
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ == nullptr) throw std::runtime_error(SDL_GetError());
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface_);
    if (renderer == nullptr) throw std::runtime_error(SDL_GetError());
    {
      platform::desktop::SceneRenderer scene(renderer, engine.services());
      scene.draw(engine, nullptr);
      SDL_RenderPresent(renderer);
    }
    SDL_DestroyRenderer(renderer);
    if (const platform::Camera* camera = platform::desktop::activeCamera(engine)) {
      view_ = platform::desktop::viewOf(*camera);
    }
  }
  ~DrawnPicture() { SDL_FreeSurface(surface_); }
  DrawnPicture(const DrawnPicture&) = delete;
  DrawnPicture& operator=(const DrawnPicture&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  Pixel at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch;
    const std::uint32_t value = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
            static_cast<std::uint8_t>(value)};
  }
  // Canvas pixels per cell of the board.
  float cellPixels() const { return view_.scale; }
  // Where a point of the world (cell centres are whole numbers) lies in the picture.
  platform::desktop::CanvasPoint canvasPoint(platform::Vec3 world) const {
    return view_.toCanvas(world);
  }

 private:
  int width_ = 0, height_ = 0;
  SDL_Surface* surface_ = nullptr;
  platform::desktop::WorldView view_;
};

}  // namespace testing_support
