/*
 * Answers whether a key is down and translates SDL key codes into Windows virtual-key codes. The
 * two state queries go to the backend layer. The two translators share one table: the scancode one
 * first tries the current layout through the keycode one, then falls back on the key's position.
 * Both return 0 for a key they cannot map.
 */
#include "platform/input.h"

#include <SDL.h>

#include "platform/backend_impl.h"

namespace plat {

// Left and right codes are folded to the generic one first, matching what the key table yields.
// Asking for VK_LSHIFT or VK_RSHIFT therefore gives the same answer.
bool KeyDown(int vk) {
  if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
  if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
  if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
  return detail::MessageKeyState(vk);
}

// Unlike KeyDown, this passes vk on unfolded, so a left or right code reaches the backend as it
// is.
bool KeyHeldNow(int vk) { return detail::Backend().KeyHeldNow(vk); }

namespace {

struct KeyPair {
  SDL_Keycode sdl;
  int vk;
};

// Keys that are not letters or digits. Left and right modifiers both give the generic code, as
// key messages carry it.
constexpr KeyPair kKeys[] = {
    {SDLK_BACKSPACE, VK_BACK},     {SDLK_TAB, VK_TAB},          {SDLK_CLEAR, VK_CLEAR},
    {SDLK_RETURN, VK_RETURN},      {SDLK_KP_ENTER, VK_RETURN},  {SDLK_RETURN2, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},       {SDLK_RSHIFT, VK_SHIFT},     {SDLK_LCTRL, VK_CONTROL},
    {SDLK_RCTRL, VK_CONTROL},      {SDLK_LALT, VK_MENU},        {SDLK_RALT, VK_MENU},
    {SDLK_PAUSE, VK_PAUSE},        {SDLK_CAPSLOCK, VK_CAPITAL}, {SDLK_ESCAPE, VK_ESCAPE},
    {SDLK_SPACE, VK_SPACE},        {SDLK_PAGEUP, VK_PRIOR},     {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},            {SDLK_HOME, VK_HOME},        {SDLK_LEFT, VK_LEFT},
    {SDLK_UP, VK_UP},              {SDLK_RIGHT, VK_RIGHT},      {SDLK_DOWN, VK_DOWN},
    {SDLK_PRINTSCREEN, VK_SNAPSHOT}, {SDLK_INSERT, VK_INSERT},  {SDLK_DELETE, VK_DELETE},
    {SDLK_LGUI, VK_LWIN},          {SDLK_RGUI, VK_RWIN},        {SDLK_APPLICATION, VK_APPS},
    {SDLK_KP_0, VK_NUMPAD0},       {SDLK_KP_1, VK_NUMPAD0 + 1}, {SDLK_KP_2, VK_NUMPAD0 + 2},
    {SDLK_KP_3, VK_NUMPAD0 + 3},   {SDLK_KP_4, VK_NUMPAD0 + 4}, {SDLK_KP_5, VK_NUMPAD0 + 5},
    {SDLK_KP_6, VK_NUMPAD0 + 6},   {SDLK_KP_7, VK_NUMPAD0 + 7}, {SDLK_KP_8, VK_NUMPAD0 + 8},
    {SDLK_KP_9, VK_NUMPAD9},       {SDLK_KP_MULTIPLY, VK_MULTIPLY}, {SDLK_KP_PLUS, VK_ADD},
    {SDLK_KP_MINUS, VK_SUBTRACT},  {SDLK_KP_PERIOD, VK_DECIMAL}, {SDLK_KP_DIVIDE, VK_DIVIDE},
    {SDLK_F1, VK_F1},              {SDLK_F2, VK_F2},            {SDLK_F3, VK_F3},
    {SDLK_F4, VK_F4},              {SDLK_F5, VK_F5},            {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},              {SDLK_F8, VK_F8},            {SDLK_F9, VK_F9},
    {SDLK_F10, VK_F10},            {SDLK_F11, VK_F11},          {SDLK_F12, VK_F12},
    {SDLK_NUMLOCKCLEAR, VK_NUMLOCK}, {SDLK_SCROLLLOCK, VK_SCROLL},
    {SDLK_SEMICOLON, VK_OEM_1},    {SDLK_EQUALS, VK_OEM_PLUS},  {SDLK_COMMA, VK_OEM_COMMA},
    {SDLK_MINUS, VK_OEM_MINUS},    {SDLK_PERIOD, VK_OEM_PERIOD}, {SDLK_SLASH, VK_OEM_2},
    {SDLK_BACKQUOTE, VK_OEM_3},    {SDLK_LEFTBRACKET, VK_OEM_4}, {SDLK_BACKSLASH, VK_OEM_5},
    {SDLK_RIGHTBRACKET, VK_OEM_6}, {SDLK_QUOTE, VK_OEM_7},
};

}  // namespace

int VirtualKeyFromSdlKeycode(int32_t sdlKeycode) {
  // SDL letter keycodes are lower-case ASCII while virtual keys use upper case: 'c' is 2 past 'a'
  // and gives 'C'.
  if (sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z) {
    return 'A' + (sdlKeycode - SDLK_a);
  }
  if (sdlKeycode >= SDLK_0 && sdlKeycode <= SDLK_9) {
    return '0' + (sdlKeycode - SDLK_0);
  }
  for (const auto& k : kKeys) {
    if (k.sdl == sdlKeycode) {
      return k.vk;
    }
  }
  return 0;
}

int VirtualKeyFromSdlScancode(int sdlScancode) {
  // The range check comes before the cast and the SDL lookup, which both need a real scancode.
  if (sdlScancode <= SDL_SCANCODE_UNKNOWN || sdlScancode >= SDL_NUM_SCANCODES) {
    return 0;
  }
  const auto sc = static_cast<SDL_Scancode>(sdlScancode);
  // The key the current layout puts there (needs SDL video); letters and digits by position
  // without it.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // A 0 here falls through to the position rules: if the layout puts é on the 2 key, the table
    // has no entry and the key still gives '2'.
    if (const int vk = VirtualKeyFromSdlKeycode(SDL_GetKeyFromScancode(sc))) {
      return vk;
    }
  }
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
  // SDL numbers the digit row 1 to 9 and then 0, so zero needs its own test.
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return '0';
  // These keys have character keycodes (Return is '\r'), which the scancode conversion below
  // cannot produce.
  switch (sc) {
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    default: break;
  }
  // The macro sets the scancode bit, which matches table entries such as the arrows, function keys
  // and keypad.
  return VirtualKeyFromSdlKeycode(SDL_SCANCODE_TO_KEYCODE(sc));
}

}  // namespace plat
