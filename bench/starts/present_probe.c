/* Loaded into the game by the scene-start bench (LD_PRELOAD): after every presented frame it
   writes "frame presented <monotonic ns>" to standard output, between the game's own log lines,
   so that the bench can count and time the frames around them. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

typedef void (*SwapWindow)(void*);

void SDL_GL_SwapWindow(void* window) {
    static SwapWindow real;
    if (!real) real = (SwapWindow)dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length = snprintf(line, sizeof line, "frame presented %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(stdout);  /* the log lines written so far stay before this frame's */
    if (write(STDOUT_FILENO, line, (size_t)length) < 0) return;
}
