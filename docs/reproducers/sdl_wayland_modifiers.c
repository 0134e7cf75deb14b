/* SDL 2.26's native Wayland video crashing inside xkbcommon on a virtual keyboard's modifiers,
 * for a report against SDL: the smallest program that shows it, nothing of sunvarolmi's.
 *
 *   cc sdl_wayland_modifiers.c $(sdl2-config --cflags --libs) -o sdl_wayland_modifiers
 *   SDL_VIDEODRIVER=wayland ./sdl_wayland_modifiers &
 *   # with the window focused, from the same compositor's session (sway, headless or not):
 *   for i in $(seq 28); do wtype -k Shift_L -M alt -k Return -m alt; sleep 0.2; done
 *
 * Seen: a segmentation fault in xkb_keymap_key_get_syms_by_level (under SDL's keyboard
 * handling of the modifiers event) in about 8 runs of 28 on sway 1.7 with SDL 2.26.5;
 * expected: the key events printed and the program still running. The same on weston's
 * headless back end, which offers no seat: it crashes at start-up, before any key.
 * SDL_VIDEODRIVER=x11 (Xwayland) never crashes. The program ends after 60 s or at Escape.
 */
#include <SDL.h>
#include <stdio.h>

int main(void) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window *window = SDL_CreateWindow("modifiers", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 320, 240, 0);
    if (window == NULL) {
        fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_Surface *surface = SDL_GetWindowSurface(window);
    if (surface != NULL) {
        SDL_FillRect(surface, NULL, SDL_MapRGB(surface->format, 0, 0, 170));
        SDL_UpdateWindowSurface(window);
    }
    const Uint32 end = SDL_GetTicks() + 60000;
    int running = 1;
    while (running && SDL_GetTicks() < end) {
        SDL_Event event;
        while (SDL_WaitEventTimeout(&event, 100)) {
            if (event.type == SDL_QUIT) running = 0;
            if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) {
                printf("%s %s mod 0x%04x\n", event.type == SDL_KEYDOWN ? "down" : "up",
                       SDL_GetKeyName(event.key.keysym.sym), event.key.keysym.mod);
                fflush(stdout);
                if (event.key.keysym.sym == SDLK_ESCAPE) running = 0;
            }
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
