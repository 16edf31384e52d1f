// Text over SDL_ttf. A line is rendered once per (text, size, colour, wrapping) and kept as a
// texture; the cache is bounded, dropping what was drawn longest ago, because texts such as a
// running timer would otherwise fill it without end.
#include "front/desktop/text_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "store/services.h"

namespace platform::desktop {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";
constexpr std::size_t kTextCacheCapacity = 256;
// Each size of each face is one open font; the interface uses a handful, so this is a safety net.
constexpr std::size_t kFontCacheCapacity = 32;

bool fileReadable(const std::string& path) {
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
    return true;
  }
  return false;
}

Uint8 channelByte(float value) {
  return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

int wrappedAlign(TextAlign align) {
  switch (align) {
    case TextAlign::Left:
      return TTF_WRAPPED_ALIGN_LEFT;
    case TextAlign::Right:
      return TTF_WRAPPED_ALIGN_RIGHT;
    case TextAlign::Centre:
      break;
  }
  return TTF_WRAPPED_ALIGN_CENTER;
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, Services& services)
    : renderer_(renderer), services_(services) {
  if (TTF_Init() != 0) {
    services_.warn(std::string("Text is not drawn: SDL_ttf cannot start (") + TTF_GetError() + ")");
    fontMissing_ = true;
    return;
  }
  ttfStarted_ = true;
  regularPath_ = std::string(kFontFolder) + "DejaVuSans.ttf";
  const std::string bold = std::string(kFontFolder) + "DejaVuSans-Bold.ttf";
  boldPath_ = fileReadable(bold) ? bold : regularPath_;
}

TextRenderer::~TextRenderer() {
  for (auto& [key, rendered] : cache_) SDL_DestroyTexture(rendered.texture);
  cache_.clear();
  for (auto& [key, openFont] : fonts_) TTF_CloseFont(openFont);
  fonts_.clear();
  if (ttfStarted_) TTF_Quit();
}

TTF_Font* TextRenderer::font(int pixelSize, bool bold) {
  if (!ttfStarted_ || fontMissing_) return nullptr;
  const auto key = std::make_pair(pixelSize, bold);
  if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  TTF_Font* opened = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), pixelSize);
  if (opened == nullptr && bold) return font(pixelSize, false);
  if (opened == nullptr) {
    // Said once: the font will not appear between frames, and the log must stay readable.
    services_.warn("Text is not drawn: the font " + regularPath_ + " cannot be opened (" +
                   TTF_GetError() + ")");
    fontMissing_ = true;
    return nullptr;
  }
  if (fonts_.size() >= kFontCacheCapacity) {
    // Textures already rendered stay valid without their font, so the fonts can all go.
    for (auto& [oldKey, oldFont] : fonts_) TTF_CloseFont(oldFont);
    fonts_.clear();
  }
  fonts_.emplace(key, opened);
  return opened;
}

float TextRenderer::pixelScale() const {
  float scaleX = 1.0f, scaleY = 1.0f;
  SDL_RenderGetScale(renderer_, &scaleX, &scaleY);
  const float scale = std::min(scaleX, scaleY);
  return scale > 0.01f ? scale : 1.0f;
}

void TextRenderer::evictLeastRecentlyUsed() {
  auto oldest = cache_.end();
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (oldest == cache_.end() || it->second.lastUsed < oldest->second.lastUsed) oldest = it;
  }
  if (oldest == cache_.end()) return;
  SDL_DestroyTexture(oldest->second.texture);
  cache_.erase(oldest);
}

float TextRenderer::measureWidth(const std::string& text, float fontSize, bool bold) {
  if (text.empty()) return 0.0f;
  const float scale = pixelScale();
  TTF_Font* face = font(std::max(1, static_cast<int>(std::lround(fontSize * scale))), bold);
  if (face == nullptr) return 0.0f;
  int width = 0, height = 0;
  if (TTF_SizeUTF8(face, text.c_str(), &width, &height) != 0) return 0.0f;
  return static_cast<float>(width) / scale;
}

float TextRenderer::lineHeight(float fontSize, bool bold) {
  const float scale = pixelScale();
  TTF_Font* face = font(std::max(1, static_cast<int>(std::lround(fontSize * scale))), bold);
  if (face == nullptr) return 0.0f;
  return static_cast<float>(TTF_FontLineSkip(face)) / scale;
}

TextBounds TextRenderer::draw(const std::string& text, float fontSize, Colour colour, bool bold,
                              TextAlign align, float x, float y, float w, float h) {
  if (text.empty() || fontSize <= 0.0f || colour.a <= 0.0f) return {};
  const float scale = pixelScale();
  const int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * scale)));
  TTF_Font* face = font(pixelSize, bold);
  if (face == nullptr) return {};

  // Wrapping: -1 for one line; 0 for breaking at newlines only; else the width to wrap at.
  int wrapWidth = -1;
  const bool hasNewline = text.find('\n') != std::string::npos;
  if (w > 0.0f) {
    int lineWidth = 0, lineHeight = 0;
    TTF_SizeUTF8(face, text.c_str(), &lineWidth, &lineHeight);
    const int available = std::max(1, static_cast<int>(std::floor(w * scale)));
    if (hasNewline || lineWidth > available) wrapWidth = available;
  } else if (hasNewline) {
    wrapWidth = 0;
  }

  const TextKey key{text,
                    pixelSize,
                    (std::uint32_t{channelByte(colour.r)} << 24) |
                        (std::uint32_t{channelByte(colour.g)} << 16) |
                        (std::uint32_t{channelByte(colour.b)} << 8) | channelByte(colour.a),
                    bold,
                    wrapWidth,
                    wrapWidth >= 0 ? wrappedAlign(align) : 0};
  auto found = cache_.find(key);
  if (found == cache_.end()) {
    // Glyphs are rendered opaque and the alpha applied when drawn, which blends the same.
    const SDL_Color solid{channelByte(colour.r), channelByte(colour.g), channelByte(colour.b), 255};
    SDL_Surface* surface = nullptr;
    if (wrapWidth >= 0) {
      TTF_SetFontWrappedAlign(face, wrappedAlign(align));
      surface =
          TTF_RenderUTF8_Blended_Wrapped(face, text.c_str(), solid, static_cast<Uint32>(wrapWidth));
    } else {
      surface = TTF_RenderUTF8_Blended(face, text.c_str(), solid);
    }
    if (surface == nullptr) return {};
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    const int width = surface->w, height = surface->h;
    SDL_FreeSurface(surface);
    if (texture == nullptr) return {};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    if (cache_.size() >= kTextCacheCapacity) evictLeastRecentlyUsed();
    found = cache_.emplace(key, RenderedText{texture, width, height, 0}).first;
  }
  RenderedText& rendered = found->second;
  rendered.lastUsed = ++useCounter_;

  const float drawnW = static_cast<float>(rendered.width) / scale;
  const float drawnH = static_cast<float>(rendered.height) / scale;
  float left = x + (w - drawnW) * 0.5f;
  if (align == TextAlign::Left) left = x;
  if (align == TextAlign::Right) left = x + w - drawnW;
  float top = y + (h - drawnH) * 0.5f;
  // On whole window pixels the texture is copied one to one, without a blur from resampling.
  left = std::round(left * scale) / scale;
  top = std::round(top * scale) / scale;
  SDL_SetTextureAlphaMod(rendered.texture, channelByte(colour.a));
  const SDL_FRect destination{left, top, drawnW, drawnH};
  SDL_RenderCopyF(renderer_, rendered.texture, nullptr, &destination);
  return {left, top, drawnW, drawnH};
}

}  // namespace platform::desktop
