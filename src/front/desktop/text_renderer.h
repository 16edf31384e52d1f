// Text on the desktop canvas over SDL_ttf, with rendered lines kept in a bounded cache.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

#include "engine/math.h"
#include "engine/ui.h"

namespace platform {

class Services;

namespace desktop {

// Where a piece of text was drawn, in canvas pixels.
struct TextBounds {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
};

// Draws text with the DejaVu fonts. Text is rendered at the window's real pixel size and drawn
// back at canvas size, so it stays sharp however far the canvas is scaled. Without a font it logs
// once and draws nothing.
class TextRenderer {
 public:
  // Draws through `renderer`, which must outlive it; a missing font is logged to `services`.
  TextRenderer(SDL_Renderer* renderer, Services& services);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  // Draws `text` inside the canvas rectangle (x, y, w, h): aligned across it, centred up and
  // down; text wider than the rectangle wraps onto more lines. Answers where it went (empty when
  // nothing was drawn).
  TextBounds draw(const std::string& text, float fontSize, Colour colour, bool bold,
                  TextAlign align, float x, float y, float w, float h);
  // The width in canvas pixels of `text` on one line, or 0 without a font.
  float measureWidth(const std::string& text, float fontSize, bool bold);
  // The height in canvas pixels of one line of text, which is also how far wrapped lines are
  // apart, or 0 without a font.
  float lineHeight(float fontSize, bool bold);

 private:
  // Everything that changes the pixels of a rendered piece of text.
  struct TextKey {
    std::string text;
    int pixelSize;
    std::uint32_t rgba;
    bool bold;
    int wrapWidth;  // 0: one line
    int align;
    // Spelt out rather than defaulted: the browser build's library has no <=> for strings.
    bool operator<(const TextKey& other) const {
      return std::tie(text, pixelSize, rgba, bold, wrapWidth, align) <
             std::tie(other.text, other.pixelSize, other.rgba, other.bold, other.wrapWidth,
                      other.align);
    }
  };
  // A rendered piece of text: its texture, its size in window pixels and when it was last drawn.
  struct RenderedText {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    std::uint64_t lastUsed = 0;
  };

  // The font at a pixel size, opened on first use; nullptr when there is none.
  TTF_Font* font(int pixelSize, bool bold);
  // Canvas pixels to window pixels: text is rendered at this many pixels per canvas pixel.
  float pixelScale() const;
  void evictLeastRecentlyUsed();

  SDL_Renderer* renderer_;
  Services& services_;
  bool ttfStarted_ = false;
  bool fontMissing_ = false;  // no usable font: logged once, text skipped from then on
  std::string regularPath_;
  std::string boldPath_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::map<TextKey, RenderedText> cache_;
  std::uint64_t useCounter_ = 0;
};

}  // namespace desktop
}  // namespace platform
