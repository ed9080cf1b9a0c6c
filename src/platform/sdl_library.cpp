// The SDL functions the game calls, each forwarding to the SDL library that
// is opened at the first call into it rather than when the program starts.
// SDL brings some sixty libraries (display servers, sound servers, codecs)
// whose loading cost more than half of a server run's own time, and a
// server run, like most tools, never opens a window or a sound device.
//
// A new call into SDL needs its line in the list below: without it the
// program does not link ("undefined reference to SDL_...").
#include <SDL.h>

#include "platform/deferred_library.h"

namespace {

// SDL 2's stable interface, as the linker would have recorded it.
DVX_DEFERRED_LIBRARY(SdlFunction, "libSDL2-2.0.so.0", "the SDL library cannot be loaded")

}  // namespace

// Each line below gives the parameter list twice, once with types for the forwarder's signature
// and once as the bare names passed on. The inner parentheses keep the commas of a list from
// splitting it into further macro arguments. A function without parameters therefore pairs (void)
// with (), since a call cannot pass void. The names must come in the same order in both lists:
// swapping w and h in the second list of SDL_CreateTexture would still compile, both being int,
// and would hand SDL a texture size with its sides exchanged.
#define DVX_SDL_FORWARD(result, name, parameters, arguments) \
  DVX_DEFERRED_FORWARD(SdlFunction, result, name, parameters, arguments)

// clang-format off
DVX_SDL_FORWARD(int, SDL_CaptureMouse, (SDL_bool enabled), (enabled))
DVX_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
DVX_SDL_FORWARD(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window* window, int index, Uint32 flags), (window, index, flags))
DVX_SDL_FORWARD(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer* renderer, Uint32 format, int access, int w, int h),
                (renderer, format, access, w, h))
DVX_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                (title, x, y, w, h, flags))
DVX_SDL_FORWARD(void, SDL_DestroyRenderer, (SDL_Renderer* renderer), (renderer))
DVX_SDL_FORWARD(void, SDL_DestroyTexture, (SDL_Texture* texture), (texture))
DVX_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window* window), (window))
DVX_SDL_FORWARD(void, SDL_free, (void* mem), (mem))
DVX_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window* window), (window))
DVX_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context))
DVX_SDL_FORWARD(SDL_GLContext, SDL_GL_GetCurrentContext, (void), ())
DVX_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window* window, int* w, int* h), (window, w, h))
DVX_SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window* window, SDL_GLContext context), (window, context))
DVX_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value))
DVX_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval))
DVX_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window* window), (window))
DVX_SDL_FORWARD(char*, SDL_GetClipboardText, (void), ())
DVX_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), ())
DVX_SDL_FORWARD(int, SDL_GetDesktopDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode))
DVX_SDL_FORWARD(int, SDL_GetNumDisplayModes, (int displayIndex), (displayIndex))
DVX_SDL_FORWARD(int, SDL_GetDisplayMode, (int displayIndex, int modeIndex, SDL_DisplayMode* mode),
                (displayIndex, modeIndex, mode))
DVX_SDL_FORWARD(int, SDL_SetWindowDisplayMode, (SDL_Window* window, const SDL_DisplayMode* mode), (window, mode))
DVX_SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window* window, Uint32 flags), (window, flags))
DVX_SDL_FORWARD(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
DVX_SDL_FORWARD(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect))
DVX_SDL_FORWARD(const char*, SDL_GetError, (void), ())
DVX_SDL_FORWARD(SDL_Keymod, SDL_GetModState, (void), ())
DVX_SDL_FORWARD(int, SDL_GetNumVideoDisplays, (void), ())
DVX_SDL_FORWARD(int, SDL_GetRendererInfo, (SDL_Renderer* renderer, SDL_RendererInfo* info), (renderer, info))
DVX_SDL_FORWARD(int, SDL_GetWindowDisplayIndex, (SDL_Window* window), (window))
DVX_SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window* window), (window))
DVX_SDL_FORWARD(Uint32, SDL_GetWindowID, (SDL_Window* window), (window))
DVX_SDL_FORWARD(void, SDL_GetWindowPosition, (SDL_Window* window, int* x, int* y), (window, x, y))
DVX_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window* window, int* w, int* h), (window, w, h))
DVX_SDL_FORWARD(const char*, SDL_GetWindowTitle, (SDL_Window* window), (window))
DVX_SDL_FORWARD(SDL_bool, SDL_HasClipboardText, (void), ())
DVX_SDL_FORWARD(void, SDL_HideWindow, (SDL_Window* window), (window))
DVX_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags))
DVX_SDL_FORWARD(void, SDL_LockAudioDevice, (SDL_AudioDeviceID dev), (dev))
DVX_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
                (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                 int allowed_changes),
                (device, iscapture, desired, obtained, allowed_changes))
DVX_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
DVX_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event* event), (event))
DVX_SDL_FORWARD(int, SDL_PushEvent, (SDL_Event* event), (event))
DVX_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
DVX_SDL_FORWARD(int, SDL_RenderCopy,
                (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),
                (renderer, texture, srcrect, dstrect))
DVX_SDL_FORWARD(void, SDL_RenderPresent, (SDL_Renderer* renderer), (renderer))
DVX_SDL_FORWARD(int, SDL_SetClipboardText, (const char* text), (text))
DVX_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
DVX_SDL_FORWARD(SDL_bool, SDL_SetHintWithPriority, (const char* name, const char* value, SDL_HintPriority priority),
                (name, value, priority))
DVX_SDL_FORWARD(void, SDL_SetWindowBordered, (SDL_Window* window, SDL_bool bordered), (window, bordered))
DVX_SDL_FORWARD(void, SDL_SetWindowPosition, (SDL_Window* window, int x, int y), (window, x, y))
DVX_SDL_FORWARD(void, SDL_SetWindowResizable, (SDL_Window* window, SDL_bool resizable), (window, resizable))
DVX_SDL_FORWARD(void, SDL_SetWindowSize, (SDL_Window* window, int w, int h), (window, w, h))
DVX_SDL_FORWARD(int, SDL_ShowSimpleMessageBox, (Uint32 flags, const char* title, const char* message, SDL_Window* window),
                (flags, title, message, window))
DVX_SDL_FORWARD(void, SDL_ShowWindow, (SDL_Window* window), (window))
DVX_SDL_FORWARD(void, SDL_StartTextInput, (void), ())
DVX_SDL_FORWARD(size_t, SDL_strlcpy, (char* dst, const char* src, size_t maxlen), (dst, src, maxlen))
DVX_SDL_FORWARD(void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID dev), (dev))
DVX_SDL_FORWARD(int, SDL_UpdateTexture, (SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch),
                (texture, rect, pixels, pitch))
DVX_SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event* event, int timeout), (event, timeout))
DVX_SDL_FORWARD(Uint32, SDL_WasInit, (Uint32 flags), (flags))
// clang-format on
