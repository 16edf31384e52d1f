/* The least an SDL2 window can do at 60 frames a second: it opens as the game's window does (the
 * same flags and renderer choice), and every frame it handles its events, clears the picture and
 * presents it. tools/rest-cost.sh measures the game's window against this, built and run in the
 * same run on the same display.
 *   bare_loop WIDTH HEIGHT */
#include <SDL.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const int width = argc > 2 ? atoi(argv[1]) : 540;
  const int height = argc > 2 ? atoi(argv[2]) : 960;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    SDL_Log("bare_loop: SDL cannot start: %s", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow(
      "Bare loop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
  if (window == NULL) {
    SDL_Log("bare_loop: no window: %s", SDL_GetError());
    return 1;
  }
  /* The game's window asks for the same, in the same order. */
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == NULL) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == NULL) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == NULL) {
    SDL_Log("bare_loop: no renderer: %s", SDL_GetError());
    return 1;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) SDL_Log("bare_loop: renderer %s", info.name);

  const double ticksPerSecond = (double)SDL_GetPerformanceFrequency();
  double due = (double)SDL_GetPerformanceCounter() / ticksPerSecond;
  for (;;) {
    SDL_Event event;
    /* Waits for the next frame as the game's loop does: for events, until the frame is due. */
    for (;;) {
      const double left = due - (double)SDL_GetPerformanceCounter() / ticksPerSecond;
      if (left <= 0.0) break;
      if (SDL_WaitEventTimeout(&event, (int)(left * 1000.0 + 0.999)) != 0) {
        do {
          if (event.type == SDL_QUIT) return 0;
        } while (SDL_PollEvent(&event) != 0);
      }
    }
    const double now = (double)SDL_GetPerformanceCounter() / ticksPerSecond;
    due = due + 1.0 / 60.0 < now ? now + 1.0 / 60.0 : due + 1.0 / 60.0;
    SDL_SetRenderDrawColor(renderer, 19, 20, 26, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
  }
}
