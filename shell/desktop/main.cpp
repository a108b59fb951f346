// Desktop entry point. Until the rendering and runner layers land it opens an empty window.
#include <SDL.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("hospital 0.1.0\n");
            return 0;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "hospital: cannot start video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Hospital", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1024,
                                          768, SDL_WINDOW_RESIZABLE);
    if (!window) {
        std::fprintf(stderr, "hospital: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    bool running = true;
    while (running) {
        SDL_Event e;
        while (SDL_WaitEventTimeout(&e, 100)) {
            if (e.type == SDL_QUIT) running = false;
        }
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
